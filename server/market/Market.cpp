/*
 * Builds one simulated market and keeps the content it serves up to date. TMarketState sets up the
 * two trading calendars, the universe and the history pass, and restores that pass from a cache
 * file when the file matches the options. It then creates the live market and moves it to the
 * start time. Each later Move drives the live market and then RefreshContent, which rebuilds only
 * the outputs whose day or time window changed. TMarket forwards its queries to this state, and
 * List and Delist change the universe and then force a refresh.
 */
#include "server/market/Market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "server/market/MarketState.h"
#include "server/market/Sessions.h"

namespace {

// Both trading calendars are built from the history start up to this year.
constexpr int kLastCalendarYear = 2030;

}  // namespace

TMarketState::TMarketState(const TMarketOptions& opts, TSimTime start) : options(opts) {
    china = std::make_unique<TTradingCalendar>(TCalendarKind::China, options.historyStart,
                                               kLastCalendarYear, options.extraHolidays);
    weekdays = std::make_unique<TTradingCalendar>(TCalendarKind::Weekdays, options.historyStart,
                                                  kLastCalendarYear, std::vector<uint32_t>{});
    universe = std::make_unique<TUniverse>(options.seed, options.size, *china, *weekdays, 0);
    history = std::make_unique<THistory>(universe.get(), china.get(), weekdays.get(), options.seed);
    // The cache keeps the pass through the day before the one the market opens in, so that
    // any later start, before the open or after it, can go on from it.
    TSessionDay ses;
    // The same session scratch is passed to both DayAt calls; only the returned days are kept.
    const int day =
        TLiveMarket::DayAt(universe->Exchanges()[kExcSH].mpTradeTime[0], *china, start, &ses);
    const int fx_day =
        TLiveMarket::DayAt(universe->Exchanges()[kExcFE].mpTradeTime[0], *weekdays, start, &ses);
    // Requiring both days above 0 keeps day - 1 and fx_day - 1 valid day numbers for the cache.
    if (!options.cacheFile.empty() && day > 0 && fx_day > 0) {
        fromCache = LoadCache(day - 1, fx_day - 1);
        // The day is read before extending so the file is written only when the pass moved beyond
        // what was loaded or freshly built. For example, a cache ending on day 99 with the market
        // opening on day 101 extends to 100 and saves.
        const int cached_day = history->ChinaDay();
        history->ExtendTo(day - 1, fx_day - 1);
        if (history->ChinaDay() != cached_day) SaveCache();
    }
    live = std::make_unique<TLiveMarket>(universe.get(), history.get(), &signals, options.seed);
    // These vectors are indexed by exchange; the forced refresh in Move below builds every table.
    codeTables.resize(kExchangeCount);
    codeTableBytes.resize(kExchangeCount);
    codeTableDay.assign(kExchangeCount, -2);
    BuildTypeDocument();
    BuildMarketBase();
    Move(start, true);
}

namespace {

constexpr uint32_t kCacheMagic = 0x484D545A;  // "ZTMH"
constexpr uint32_t kCacheFormat = 1;

struct TCacheHeader {
    uint32_t magic;
    uint32_t format;
    uint64_t key;
    uint64_t size;
    uint64_t sum;
};

// A checksum of the file's body, a word at a time: the file is large, and damage is what
// it has to find.
uint64_t BodySum(const std::vector<uint8_t>& b) {
    // Seeding with the size makes bodies that differ only in length sum differently. memcpy reads
    // each 8-byte word in host byte order, and any tail bytes are folded in one at a time with
    // their own multiplier.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ b.size();
    size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, &b[i], 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    for (; i < b.size(); ++i) h = (h ^ b[i]) * 0x94D049BB133111EBull;
    return h;
}

}  // namespace

// The key is an FNV-1a hash fed eight bytes per value, lowest byte first. The security salts are
// included, so a cache written for a different universe is rejected. options.size goes in as its
// raw 8-byte pattern.
uint64_t TMarketState::CacheKey() const {
    // The options that shape the history and the universe they built.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    };
    mix(kCacheFormat);
    mix(options.seed);
    uint64_t size_bits = 0;
    std::memcpy(&size_bits, &options.size, sizeof size_bits);
    mix(size_bits);
    mix(options.historyStart);
    for (uint32_t d : options.extraHolidays) mix(d);
    mix(static_cast<uint64_t>(universe->SecCount()));
    for (const TSec& s : universe->Secs()) mix(s.salt);
    return h;
}

// Returns true only when the header, key and checksum match, the body restores, the restored pass
// does not go past the requested days, and Agrees holds. Failures before Restore leave the history
// untouched.
bool TMarketState::LoadCache(int china_day, int fx_day) {
    if (options.cacheFile.empty()) return false;
    std::ifstream in(options.cacheFile, std::ios::binary);
    TCacheHeader head{};
    if (!in || !in.read(reinterpret_cast<char*>(&head), sizeof head)) return false;
    if (head.magic != kCacheMagic || head.format != kCacheFormat || head.key != CacheKey() ||
        head.size > (1ull << 32)) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(head.size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size())) ||
        BodySum(bytes) != head.sum) {
        return false;
    }
    // A pass that already reaches past the day before the start cannot be used, because the pass
    // only runs forward.
    if (history->Restore(bytes) && history->ChinaDay() <= china_day && history->FxDay() <= fx_day &&
        history->Agrees()) {
        return true;
    }
    // Bytes that do not agree with this model: build the pass from the start.
    history = std::make_unique<THistory>(universe.get(), china.get(), weekdays.get(), options.seed);
    return false;
}

void TMarketState::SaveCache() const {
    if (options.cacheFile.empty()) return;
    const std::vector<uint8_t> bytes = history->Save();
    const TCacheHeader head{kCacheMagic, kCacheFormat, CacheKey(), bytes.size(), BodySum(bytes)};
    // Written beside and renamed over, so a reader never sees half a file.
    const std::string temp = options.cacheFile + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // If the write or flush fails, the temporary file is removed and any earlier cache stays
        // as it was.
        if (!out.flush()) {
            std::remove(temp.c_str());
            return;
        }
    }
    if (std::rename(temp.c_str(), options.cacheFile.c_str()) != 0) std::remove(temp.c_str());
}

void TMarketState::Move(TSimTime t, bool restart) {
    // The check runs only on a restart and only when the history has started. The history is
    // rebuilt only when the target day comes before the pass's current day.
    if (restart && history->ChinaDay() >= 0) {
        // Going back: the history pass only runs forward, so it starts again.
        TSessionDay ses;
        const TTradeTime& tt = universe->Exchanges()[kExcSH].mpTradeTime[0];
        const int day = live->DayAt(tt, *china, t, &ses);
        if (day < history->ChinaDay()) {
            // The new TLiveMarket counts its serial from 1 again. Adding the old serial to the
            // base keeps QuoteSerial and the change serial from going backwards.
            serialBase += live->Serial();
            history = std::make_unique<THistory>(universe.get(), china.get(), weekdays.get(),
                                                 options.seed);
            live = std::make_unique<TLiveMarket>(universe.get(), history.get(), &signals,
                                                 options.seed);
        }
    }
    live->MoveTo(t, restart);
    RefreshContent(restart);
}

void TMarketState::RefreshContent(bool force) {
    // Grows along with listings, so every slot has a static entry.
    statics.resize(static_cast<size_t>(universe->SecCount()));
    for (int exc = 0; exc < kExchangeCount; ++exc) {
        // A code table is rebuilt when its exchange's day differs from the day the table was built
        // for, or when the refresh is forced.
        if (force || codeTableDay[static_cast<size_t>(exc)] != universe->Day(exc))
            BuildCodeTable(exc);
    }
    // Each market keeps its own copy with the code tables' dates, so several markets in one
    // process never share one.
    exchanges = universe->Exchanges();
    for (TExcInfo& e : exchanges) e.mcDate = codeTables[static_cast<size_t>(e.miExc)].date;
    const int day = live->ChinaDay();
    if (force || day != filesDay) {
        filesDay = day;
        BuildFinance();
        BuildPower();
    }
    // The roll file is rebuilt once per 300-second window. For example, times 600 and 899 share
    // key 2, and 900 gives key 3.
    const int64_t key = live->Now() / 300;
    if (force || key != rollKey) {
        rollKey = key;
        BuildRoll();
    }
}

TSecKey TMarketState::KeyOf(int slot) const {
    // A negative position is turned into 0.
    return TSecKey{universe->Sec(slot).exc,
                   static_cast<uint16_t>(std::max(0, universe->PositionOf(slot)))};
}

int TMarketState::DayOf(int slot) const {
    const TLiveSec& l = live->Live(slot);
    return l.day;
}

// ---- TMarket ----

TMarket::TMarket(const TMarketOptions& options, TSimTime start)
    : state_(std::make_unique<TMarketState>(options, start)) {}

TMarket::~TMarket() = default;

TSimTime TMarket::Now() const {
    return state_->live->Now();
}

bool TMarket::BuiltFromCache() const {
    return state_->fromCache;
}

void TMarket::AdvanceTo(TSimTime t) {
    // Times at or before now are ignored, so advancing never restarts; SeekTo always restarts.
    if (t <= Now()) return;
    state_->Move(t, false);
}

void TMarket::SeekTo(TSimTime t) {
    state_->Move(t, true);
}

uint64_t TMarket::ChangeSerial() const {
    return state_->Serial();
}

uint64_t TMarket::QuoteSerial(TSecKey key) const {
    const int slot = state_->SlotOf(key);
    if (slot < 0) return 0;
    const uint64_t serial = state_->live->Live(slot).serial;
    // 0 stands for an unknown key or a security whose serial is still 0. Any other value is offset
    // by serialBase.
    return serial == 0 ? 0 : state_->serialBase + serial;
}

int TMarket::ExchangeCount() const {
    return static_cast<int>(state_->universe->Exchanges().size());
}

const TExcInfo& TMarket::Exchange(int exc) const {
    // An out-of-range exchange is clamped to the nearest valid one.
    return state_->exchanges[static_cast<size_t>(std::clamp(exc, 0, ExchangeCount() - 1))];
}

int TMarket::SecurityCount(int exc) const {
    if (exc < 0 || exc >= ExchangeCount()) return 0;
    return static_cast<int>(state_->universe->Order(exc).size());
}

std::optional<TSecKey> TMarket::Find(uint16_t prefix, std::string_view code) const {
    // Only the first exchange with a matching prefix is searched. A slot with no position is
    // treated as not found.
    for (int exc = 0; exc < ExchangeCount(); ++exc) {
        if (state_->universe->Exchanges()[static_cast<size_t>(exc)].mwPrefix != prefix) continue;
        const int slot = state_->universe->FindSlot(exc, code);
        if (slot < 0 || state_->universe->PositionOf(slot) < 0) return std::nullopt;
        return state_->KeyOf(slot);
    }
    return std::nullopt;
}

std::optional<TSecKey> TMarket::FindFullCode(std::string_view full_code) const {
    // The first two characters give the prefix and the rest is the code, so at least three
    // characters are needed.
    if (full_code.size() < 3) return std::nullopt;
    return Find(PrefixOfCode(full_code), full_code.substr(2));
}

const TStaticInfo* TMarket::Static(TSecKey key) const {
    const int slot = state_->SlotOf(key);
    return slot < 0 ? nullptr : &state_->statics[static_cast<size_t>(slot)];
}

bool TMarket::InSession(TSecKey key) const {
    const int slot = state_->SlotOf(key);
    return slot >= 0 && state_->live->Live(slot).plan.session.InSession(Now());
}

uint16_t TMarket::TypeDocumentMark() const {
    return state_->typeMark;
}
const std::string& TMarket::TypeDocument() const {
    return state_->typeDocument;
}
uint16_t TMarket::MarketBaseMark() const {
    return state_->baseMark;
}
const std::vector<uint8_t>& TMarket::MarketBase() const {
    return state_->marketBase;
}

const TCodeTable& TMarket::CodeTable(int exc) const {
    static const TCodeTable kEmpty;
    if (exc < 0 || exc >= ExchangeCount()) return kEmpty;
    return state_->codeTables[static_cast<size_t>(exc)];
}

const TMarkedBytes& TMarket::FinanceFile() const {
    return state_->finance;
}
const TMarkedBytes& TMarket::PowerFile() const {
    return state_->power;
}
const TMarkedBytes& TMarket::RollFile() const {
    return state_->roll;
}

std::optional<TSecKey> TMarket::List(const TNewListing& listing) {
    TUniverse& u = *state_->universe;
    // Only exchanges up to SZ and six-digit numeric codes are accepted. An existing code returns
    // nullopt.
    if (listing.exc > kExcSZ || listing.code.size() != 6 ||
        listing.code.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int existing = u.FindSlot(listing.exc, listing.code);
    if (existing >= 0) return std::nullopt;
    std::string name = listing.name;
    // The default name uses the code's last three digits. A name longer than 31 bytes is refused.
    if (name.empty()) name = "新股" + listing.code.substr(3);
    if (name.size() > 31) return std::nullopt;
    const double price = listing.issuePrice > 0 ? listing.issuePrice : 10.0;
    // The day the exchange's code table shows; the live schedule's day is -1 while no
    // session is planned, which would list the new stock alone.
    const int day = u.Day(listing.exc);
    const TTradingCalendar& cal = *state_->china;
    // On the calendar's last day there is no next date, so 0 is passed.
    const uint32_t first_date = day + 1 < cal.DayCount() ? cal.Date(day + 1) : 0;
    const int slot = u.AddListing(listing.exc, listing.code, name, price, day, first_date);
    TSec& s = u.Sec(slot);
    s.py = "XG" + listing.code.substr(3);
    s.shortPy = s.py.substr(0, 2);
    // Listed from the next trading day; today it is in the code table without trading.
    s.rights.clear();
    s.recentCloses.assign(TSec::kCloseRing, 0.0f);
    s.cursor.started = true;
    s.cursor.day = day;
    s.cursor.close = s.cursor.lastTrade = s.RoundTick(price);
    s.cursor.totalShares = s.totalShares0;
    s.cursor.floatShares = s.floatShares0;
    TDailyBar bar;
    bar.day = day;
    bar.ref = static_cast<float>(s.cursor.close);
    bar.halted = true;
    bar.open = bar.high = bar.low = bar.close = bar.ref;
    s.recentBars.Push(bar);
    // History and live adopt the slot after the universe's day is set. The forced refresh then
    // rebuilds every code table so the new code appears.
    u.SetDay(listing.exc, day);
    state_->history->Adopt(slot);
    state_->live->Adopt(slot);
    state_->RefreshContent(true);
    // Raising the base changes every nonzero QuoteSerial and the change serial.
    ++state_->serialBase;
    return state_->KeyOf(slot);
}

bool TMarket::Delist(TSecKey key) {
    const int slot = state_->SlotOf(key);
    // An unknown key or a failed removal returns false and changes nothing.
    if (slot < 0 || !state_->universe->Remove(slot)) return false;
    state_->universe->SetDay(key.exc, state_->universe->Day(key.exc));
    state_->RefreshContent(true);
    ++state_->serialBase;
    return true;
}
