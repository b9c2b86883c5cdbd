// The cached market files of the program folder, byte for byte: the market base
// ("marketbase.dat"), the code tables ("CD/<letters>.dat"), the finance file
// ("Finance/full.FIN") and the price-adjustment file ("Finance/full.PWR"). The terminal
// reads them; the server writes them with the same functions, so both agree on every byte.
//
// Decoders take a pointer and a size and never read past it. A file that is too short or
// damaged gives a Corruption status and no records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BaseTypes.h"
#include "NetTypes.h"
#include "Status.h"

// ---- Market base: exchange count, then one block per exchange ----
//   prefix u16; 2 bytes not read; mwMarketAttr u16; mbyDynaBSNum u8; set count u8;
//   per set: fragment count u8, then (open u16, close u16) per fragment.

TStatus DecodeMarketBase(const uint8_t* data, size_t size, std::vector<TExcInfo>* out);
std::vector<uint8_t> EncodeMarketBase(const std::vector<TExcInfo>& exchanges);

// ---- Code table cache: u16 count, then count TCODEITEM records ----

// A count that promises more records than the file holds is corruption.
TStatus DecodeCodeTableFile(const uint8_t* data, size_t size, std::vector<TCODEITEM>* out);
std::vector<uint8_t> EncodeCodeTableFile(const std::vector<TCODEITEM>& items);
// "CD/SH.dat" for the prefix of SH (relative to the program folder).
std::string CodeTableFileName(uint16_t prefix);

// ---- Finance file: magic, 4 bytes not read, then 238-byte TBASIC_FINANCE records ----

constexpr uint32_t kFinanceMagic = 0xA1CD97D3;
constexpr size_t kFinanceHeaderSize = 8;
inline constexpr const char* kFinanceFile = "Finance/full.FIN";

// Whole records only; a shorter tail is ignored.
// The header is whole and carries the magic.
bool FinanceHeaderOk(const uint8_t* data, size_t size);
TStatus DecodeFinanceFile(const uint8_t* data, size_t size, std::vector<TBASIC_FINANCE>* out);
std::vector<uint8_t> EncodeFinanceFile(const std::vector<TBASIC_FINANCE>& records);
// Prefix letters plus the code up to its first zero byte ("SH600000").
std::string FinanceFullCode(const TBASIC_FINANCE& rec);

// ---- Price-adjustment file: two magics, then 38-byte records ----
//   security record: 0xFFFFFFFF, prefix u16, code (32 bytes, ANSI, zero-padded)
//   event record: day as wire time u32, give, pei, pei price, profit (floats), 18 bytes unread

constexpr uint32_t kPowerMagic1 = 0xFE43C892;
constexpr uint32_t kPowerMagic2 = 0xFBCC83DD;
constexpr size_t kPowerHeaderSize = 8;
constexpr size_t kPowerRecordSize = 38;
constexpr uint32_t kPowerSecurityMark = 0xFFFFFFFF;
inline constexpr const char* kPowerFile = "Finance/full.PWR";

struct TPowerFileRecord {
    bool isSecurity = false;
    // Security record: the full code ("SZ000001").
    std::string fullCode;
    // Event record.
    uint32_t time = 0;  // wire time of the event day
    float give = 0, pei = 0, peiPrice = 0, profit = 0;
};

bool PowerHeaderOk(const uint8_t* data, size_t size);
// One record of kPowerRecordSize bytes.
TPowerFileRecord DecodePowerRecord(const uint8_t* record);
TStatus DecodePowerFile(const uint8_t* data, size_t size, std::vector<TPowerFileRecord>* out);
std::vector<uint8_t> EncodePowerFile(const std::vector<TPowerFileRecord>& records);

// The most a downloaded copy of each file may weigh; a larger one is refused before anything
// is written, since the program would load it whole at every start. Each is many times
// what a full market needs.
constexpr size_t kMaxTypeXmlBytes = 1u << 20;      // a few kilobytes in practice
constexpr size_t kMaxMarketBaseBytes = 64u << 10;  // a few hundred bytes
constexpr size_t kMaxFinanceBytes = 32u << 20;     // 238 bytes per security
constexpr size_t kMaxPowerBytes = 32u << 20;       // 38 bytes per security and event
constexpr size_t kMaxRollBytes = 1u << 20;         // ticker lines
// InvalidArgument naming `file` when `size` exceeds `limit`.
TStatus CheckDownloadSize(const char* file, size_t size, size_t limit);

// Other file names the service keeps in its folder.
inline constexpr const char* kMarketBaseFile = "marketbase.dat";
inline constexpr const char* kTypeXmlFile = "classdict.xml";
inline constexpr const char* kRollFile = "Info/rollinfo.txt";
