// TMarketCaches: the cached market files of the configuration and cache family: the finance
// file "Finance/full.FIN", the rights file "Finance/full.PWR" and the ticker file
// "Info/rollinfo.txt". Each is asked with the version mark of the cached copy (33013); a
// changed file is written atomically and its mark kept in "custom.xml". Finance and rights
// records are loaded into the securities of SH and SZ.
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <string_view>

#include "BaseTypes.h"
#include "ProtoStartup.h"

class TConfigStore;
class TSecurityTable;
class TServiceContext;

class TMarketCaches {
  public:
    TMarketCaches(TServiceContext& ctx, TConfigStore& config, TSecurityTable& securities);
    TMarketCaches(const TMarketCaches&) = delete;
    TMarketCaches& operator=(const TMarketCaches&) = delete;

    // kind: utFinance, utPower or utRoll; anything else sends nothing.
    void mAskFile(TDataUtilType kind, std::string_view fileName);
    // Writes the file of a 33013 answer when its mark changed. True when a new copy is on
    // disk; a failed write is reported and keeps the old mark, so the file is asked again.
    bool mStoreFile(TDataUtilType kind, const TFileAnswer& answer);
    // Keeps the mark of a file mStoreFile wrote.
    void mKeepMark(TDataUtilType kind, const TFileAnswer& answer);

    void mClearFinanceByExc(uint16_t prefix);
    void mClearPowerByExc(uint16_t prefix);
    // The cached files into the securities (a missing file changes nothing).
    void mLoadFinanceFile();
    void mLoadPowerFile();

  private:
    // Whether the cached copy is whole, so its mark may be sent.
    bool mCacheFileValid(TDataUtilType kind) const;

    TServiceContext& ctx_;
    TConfigStore& config_;
    TSecurityTable& securities_;
};
