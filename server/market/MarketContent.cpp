/*
 * Builds the versioned files the market serves: the type document, the market base, each
 * exchange's code table, the finance and rights files and the scrolling ticker. Each builder
 * serializes its content in full and then passes the bytes through NextMark, which gives a new
 * nonzero mark only when the bytes differ. Unchanged content therefore keeps its mark.
 * BuildCodeTable also refreshes the per-slot static records that quote encoding reads. The finance
 * and rights figures are derived from the security's seeded parameters and its share history, so
 * they repeat for a given seed and date.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/WireCodec.h"
#include "server/market/CompanyEvents.h"
#include "server/market/MarketState.h"
#include "server/market/Random.h"
#include "server/market/Sessions.h"
#include "server/market/UniverseTables.h"

namespace {

constexpr uint32_t kFinanceMagic = 0xA1CD97D3;
constexpr uint32_t kPowerMagic1 = 0xFE43C892;
constexpr uint32_t kPowerMagic2 = 0xFBCC83DD;

// The set table of the type document: id, name, class (TCommodityType), mode; grouped.
struct TSetRow {
    uint32_t id;
    const char* name;
    int cls;
    int mode;
};
struct TGroupRow {
    const char* area;
    const char* group;
    std::vector<TSetRow> sets;
};

const std::vector<TGroupRow>& SetTable() {
    static const std::vector<TGroupRow> kRows = {
        {"沪深",
         "沪深市场",
         {{1, "上证A股", 1, 0},
          {2, "深证A股", 1, 0},
          {3, "沪深A股", 1, 0},
          {4, "创业板", 1, 0},
          {5, "科创板", 1, 0},
          {6, "中小板", 1, 0},
          {7, "上证B股", 27, 0},
          {8, "深证B股", 27, 0},
          {9, "风险警示", 1, 0}}},
        {"沪深", "指数", {{20, "沪深指数", 0, 0}, {21, "上证指数", 0, 0}, {22, "深证指数", 0, 0}}},
        {"沪深",
         "基金债券",
         {{30, "上证基金", 2, 0},
          {31, "深证基金", 2, 0},
          {32, "ETF基金", 10, 0},
          {33, "LOF基金", 11, 0},
          {34, "上证债券", 3, 0},
          {35, "深证债券", 3, 0},
          {36, "可转债", 12, 0},
          {37, "国债回购", 15, 0}}},
        {"板块", "板块", {{50, "行业", 0, 3}, {51, "概念", 0, 3}, {52, "地域", 0, 3}}},
        {"期货",
         "期货",
         {{60, "中金期指", 8, 0},
          {61, "上海期货", 7, 0},
          {62, "大连期货", 7, 0},
          {63, "郑州期货", 7, 0}}},
        {"贵金属", "贵金属", {{70, "上海黄金", 16, 0}}},
        {"外汇", "外汇", {{80, "基本汇率", 6, 0}, {81, "交叉汇率", 6, 0}}},
    };
    return kRows;
}

// CRC-16 with initial value 0xFFFF and polynomial 0x1021. It takes bits most significant first and
// applies no final XOR. The result always fits in 16 bits, so the uint32_t return type only avoids
// casts at the callers.
uint32_t Crc16Of(const void* data, size_t size) {
    // CRC-16/CCITT: the 16-bit marks of the type document and the market base.
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(p[i]) << 8;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

// Stores a file's bytes under a mark that moves only when the content changes. A mark of 0 means
// nothing has been stored yet, so the first call always counts as a change. The version is
// overwritten on every call, even when the bytes and the mark stay the same.
void SetBytes(TMarkedBytes* out, std::vector<uint8_t> bytes, uint32_t version) {
    const bool changed = bytes != out->bytes || out->mark == 0;
    out->mark = NextMark(out->mark, changed, Crc32(bytes.data(), bytes.size()), 0xFFFFFFFF);
    if (changed) out->bytes = std::move(bytes);
    out->version = version;
}

struct TReport {
    uint32_t periodEnd;
    uint32_t published;
    int year;
    int quarter;
};

// Reports of a company published on or before `today`, newest first, at most four.
std::vector<TReport> PublishedReports(const TSec& s, uint64_t seed, uint32_t today,
                                      uint32_t listed) {
    std::vector<TReport> out;
    const int year = static_cast<int>(today / 10000);
    for (int y = year; y >= year - 2 && out.size() < 4; --y) {
        for (int q = 4; q >= 1 && out.size() < 4; --q) {
            // Month-day of each quarter's end. Index 0 is unused, so q can index the array
            // directly.
            static const uint32_t kEnd[] = {0, 331, 630, 930, 1231};
            const uint32_t end = static_cast<uint32_t>(y * 10000) + kEnd[q];
            const uint32_t pub = ReportDate(s, seed, y, q);
            if (pub <= today && end >= listed) out.push_back({end, pub, y, q});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const TReport& a, const TReport& b) { return a.periodEnd > b.periodEnd; });
    return out;
}

}  // namespace

// Keeps the old mark when nothing changed and a mark already exists. Otherwise it derives the mark
// from the CRC, so a change never yields 0 and never repeats the old mark. Example with mask
// 0xFFFF: old 0x1234 and CRC 0x1234 give 0x1235. Old 0xFFFF and CRC 0xFFFF wrap to 0, which
// becomes 1. If the old mark was 1, that wrap gives 2 instead.
uint32_t NextMark(uint32_t old_mark, bool changed, uint32_t crc, uint32_t mask) {
    if (!changed && old_mark != 0) return old_mark;
    uint32_t mark = crc & mask;
    if (old_mark != 0 && mark == old_mark) mark = (mark + 1) & mask;
    if (mark == 0) mark = old_mark == 1 ? 2 : 1;
    return mark;
}

void TMarketState::BuildTypeDocument() {
    // A type document supplied in the options replaces the generated one verbatim.
    std::string doc = options.typeDocument;
    if (doc.empty()) {
        doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<classdict>\n";
        std::string area;
        for (const TGroupRow& g : SetTable()) {
            if (g.area != area) {
                if (!area.empty()) doc += "  </area>\n";
                area = g.area;
                doc += "  <area name=\"" + area + "\">\n";
            }
            doc += std::string("    <group name=\"") + g.group + "\">\n";
            for (const TSetRow& s : g.sets) {
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              "      <set id=\"%u\" name=\"%s\" class=\"%d\" mode=\"%d\"/>\n", s.id,
                              s.name, s.cls, s.mode);
                doc += buf;
            }
            doc += "    </group>\n";
        }
        doc += "  </area>\n</classdict>\n";
    }
    // The 16-bit mark tracks the whole document text, so any edit to the options' document also
    // moves it.
    const bool changed = doc != typeDocument || typeMark == 0;
    typeMark =
        static_cast<uint16_t>(NextMark(typeMark, changed, Crc16Of(doc.data(), doc.size()), 0xFFFF));
    typeDocument = std::move(doc);
}

// Wire layout: a count byte, then for each exchange its prefix, a zero word, the market attribute,
// the book depth and the number of trade-time sets. Each set follows as a fragment count and
// open/close word pairs.
void TMarketState::BuildMarketBase() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    const auto& excs = universe->Exchanges();
    w.U8(static_cast<uint8_t>(excs.size()));
    for (const TExcInfo& e : excs) {
        w.U16(e.mwPrefix);
        w.U16(0);
        w.U16(e.mwMarketAttr);
        w.U8(e.mbyDynaBSNum);
        w.U8(e.mbyNumTradeTime());
        for (const TTradeTime& tt : e.mpTradeTime) {
            w.U8(tt.mbyFragNum());
            for (const TTimeFrag& f : tt.mpFrag) {
                w.U16(f.mwOpen);
                w.U16(f.mwClose);
            }
        }
    }
    const bool changed = body != marketBase || baseMark == 0;
    baseMark = static_cast<uint16_t>(
        NextMark(baseMark, changed, Crc16Of(body.data(), body.size()), 0xFFFF));
    marketBase = std::move(body);
}

// Assembles a security's code-table fields for its current day. When the live state names a source
// slot, such as the contract a continuous series follows, share counts and the fallback close come
// from that source.
TStaticInfo TMarketState::MakeStatic(int slot) const {
    const TSec& s = universe->Sec(slot);
    const TLiveSec& l = live->Live(slot);
    TStaticInfo st;
    // The position in the exchange's code table. A negative position, for a security not in the
    // table, is stored as 0.
    st.mwID = static_cast<uint16_t>(std::max(0, universe->PositionOf(slot)));
    st.mstrCode = s.code;
    st.mstrName = s.NameOn(l.day);
    st.mstrPY = s.PyOn(l.day);
    st.miExc = s.exc;
    st.mwExcPre = universe->Exchanges()[s.exc].mwPrefix;
    st.meCommType = s.type;
    st.mbyPrec = s.prec;
    st.mwVolUnit = s.lot;
    const int day = l.day;
    const TSec& src = universe->Sec(l.source >= 0 ? l.source : slot);
    // Previous close, in order of preference: for indexes and boards, the live index's previous
    // value. For others, the day plan's reference price when the plan is for today and positive.
    // Otherwise, the source's last historical close.
    if (s.IsIndexLike()) {
        st.msLastClose = static_cast<float>(live->Index(s.indexSlot).prev);
    } else if (l.plan.bar.day == day && l.plan.bar.ref > 0) {
        st.msLastClose = l.plan.bar.ref;
    } else {
        st.msLastClose = static_cast<float>(src.cursor.close);
    }
    st.msAdvStop = l.plan.up;
    st.msDecStop = l.plan.down;
    st.mi64TotalIssued = src.cursor.totalShares;
    st.mi64FloatIssued = src.cursor.floatShares;
    if (s.model == TModelKind::Future || s.model == TModelKind::IndexFuture) {
        // Futures carry the previous settlement (scaled) and the previous open interest.
        const TDailyBar prev = history->BarOf(l.source >= 0 ? l.source : slot, day - 1);
        st.msLastClose = prev.close > 0 ? prev.close : l.plan.bar.ref;
        // The reference price scaled to an integer by the precision. For example, prec 1 and ref
        // 3850.4 give 38504.
        st.mi64TotalIssued = std::llround(l.plan.bar.ref * std::pow(10.0, s.prec));
        st.mi64FloatIssued = l.plan.prevOpenInterest;
    }
    const TTradingCalendar& cal = history->CalendarOf(s);
    if (day >= 0 && day < cal.DayCount()) {
        const uint32_t date = cal.Date(day);
        // Close on the last trading day on or before `days` calendar days back. This is 0 when
        // that falls before the calendar starts.
        auto close_before = [&](int days) {
            const int d = cal.IndexOnOrBefore(AddDays(date, -days));
            return d < 0 ? 0.0f : history->CloseOn(slot, d);
        };
        st.ms7DayClose = close_before(7);
        st.ms30DayClose = close_before(30);
        st.ms365DayClose = close_before(365);
    }
    return st;
}

// Rebuilds one exchange's table from its current code order. As a side effect it refreshes
// statics[] for every listed slot, which QuoteContext and QuoteItems read as the previous close.
// The mark compares the raw item bytes, so a new name, close or limit price moves it. So does a
// listing, a delisting or a reordering.
void TMarketState::BuildCodeTable(int exc) {
    const auto& order = universe->Order(exc);
    TCodeTable table;
    std::vector<uint8_t> bytes;
    for (int slot : order) {
        const TStaticInfo st = MakeStatic(slot);
        statics[static_cast<size_t>(slot)] = st;
        TCodeItemFields f;
        f.code = st.mstrCode;
        f.name = st.mstrName;
        f.pinyin = st.mstrPY;
        f.commType = st.meCommType;
        f.prec = st.mbyPrec;
        f.volUnit = st.mwVolUnit;
        f.floatShares = st.mi64FloatIssued;
        f.totalShares = st.mi64TotalIssued;
        f.lastClose = st.msLastClose;
        f.advStop = st.msAdvStop;
        f.decStop = st.msDecStop;
        f.tradeTimeIndex = universe->Sec(slot).tradeTimeSet;
        f.close7Day = st.ms7DayClose;
        f.close30Day = st.ms30DayClose;
        f.close365Day = st.ms365DayClose;
        table.items.push_back(EncodeCodeItem(f));
    }
    bytes.resize(table.items.size() * sizeof(TCODEITEM));
    if (!table.items.empty()) std::memcpy(bytes.data(), table.items.data(), bytes.size());
    TCodeTable& old = codeTables[static_cast<size_t>(exc)];
    const bool changed = bytes != codeTableBytes[static_cast<size_t>(exc)] || old.mark == 0;
    table.mark = NextMark(old.mark, changed, Crc32(bytes.data(), bytes.size()), 0xFFFFFFFF);
    const int day = universe->Day(exc);
    // The exchange kExcFE is dated on the weekday calendar, all others on the China trading
    // calendar. The date is 0 when the exchange's day lies outside its calendar.
    const TTradingCalendar& cal = exc == kExcFE ? *weekdays : *china;
    table.date = day >= 0 && day < cal.DayCount() ? cal.Date(day) : 0;
    old = std::move(table);
    codeTableBytes[static_cast<size_t>(exc)] = std::move(bytes);
    codeTableDay[static_cast<size_t>(exc)] = day;
}

// Writes one record per published report for each security on SH and SZ that passes IsShare(). The
// file's version is the newest publication date it contains.
void TMarketState::BuildFinance() {
    const int day = std::max(0, live->ChinaDay());
    const uint32_t today = china->Date(day);
    const int first_year = static_cast<int>(china->Date(0) / 10000);
    std::vector<uint8_t> bytes;
    TWireWriter w(&bytes);
    w.U32(kFinanceMagic);
    w.U32(0);
    uint32_t newest = 0;
    for (int exc : {kExcSH, kExcSZ}) {
        for (int slot : universe->Order(exc)) {
            const TSec& s = universe->Sec(slot);
            if (!s.IsShare()) continue;
            // The listing day is clamped into the calendar, so listings before its start or after
            // its end still get a date.
            const uint32_t listed =
                china->Date(std::max(0, std::min(s.listDay, china->DayCount() - 1)));
            for (const TReport& r : PublishedReports(s, options.seed, today, listed)) {
                newest = std::max(newest, r.published);
                int64_t total = 0, flt = 0;
                history->SharesOn(slot, china->IndexOnOrBefore(r.periodEnd), &total, &flt);
                // Share counts from the history are scaled by the lot size to give shares.
                const double shares = static_cast<double>(total) * s.lot;  // shares
                const double wan = shares / 1e4;                           // 万股
                // The seeded annual EPS is rescaled by the initial share count over the share
                // count at period end. This keeps the year's total earnings steady across splits
                // and bonus issues.
                const double eps_year = AnnualEps(s, options.seed, r.year, first_year) *
                                        static_cast<double>(s.totalShares0) /
                                        std::max<double>(1.0, static_cast<double>(total));
                // Reports are cumulative for the year. Q2 carries half of the year's earnings, and
                // Q4 carries all of it.
                const double f = r.quarter / 4.0;
                const double net =
                    eps_year * shares * f *
                    (1 + 0.03 * rnd::Normal(rnd::Hash(options.seed, s.salt, r.periodEnd)));
                // Equity follows annual earnings over ROE but never drops below half a yuan per
                // share. For example, EPS 0.8 on 1e9 shares with ROE 0.1 gives 8e9. With an equity
                // ratio of 0.4, assets are then 2e10.
                const double equity = std::max(std::fabs(eps_year * shares) / s.roe, shares * 0.5);
                const double asset = equity / s.equityRatio;
                const double income = std::fabs(net) / s.netMargin + 1;
                TBASIC_FINANCE rec{};
                rec.m_wMarket = universe->Exchanges()[s.exc].mwPrefix;
                std::strncpy(rec.m_szLabel, s.code.c_str(), sizeof rec.m_szLabel - 1);
                rec.m_tPubTime = r.published;
                rec.m_tRepTime = r.periodEnd;
                rec.m_tFloatTime = listed;
                const double k = 1000;  // money in thousands of yuan
                rec.m_fEarnPS = static_cast<float>(net / shares);
                rec.m_fAssetPS = static_cast<float>(equity / shares);
                rec.m_fRONA = static_cast<float>(net / equity * 100);
                rec.m_fCashPS = static_cast<float>(net / shares * 1.1);
                rec.m_fAccuFundPS = static_cast<float>(equity * 0.3 / shares);
                rec.m_fUnapproProfitPS = static_cast<float>(equity * 0.35 / shares);
                rec.m_fRateOnEquity = static_cast<float>(s.equityRatio * 100);
                rec.m_fProfitInc = static_cast<float>(
                    6 + 12 * rnd::Normal(rnd::Hash(options.seed, s.salt, rnd::kFinance,
                                                   static_cast<uint64_t>(r.year))));
                rec.m_fIncomeInc = rec.m_fProfitInc * 0.8f;
                rec.m_fGrossProfit = static_cast<float>(s.grossMargin * 100);
                rec.m_fAdjAssetPS = rec.m_fAssetPS * 0.98f;
                rec.m_fAsset = static_cast<float>(asset / k);
                rec.m_fFloatAsset = static_cast<float>(asset * 0.55 / k);
                rec.m_fFixedAsset = static_cast<float>(asset * 0.25 / k);
                rec.m_fIntAsset = static_cast<float>(asset * 0.05 / k);
                rec.m_fAllDebet = static_cast<float>((asset - equity) / k);
                rec.m_fFloatDebet = rec.m_fAllDebet * 0.7f;
                rec.m_fLongDebet = rec.m_fAllDebet * 0.3f;
                rec.m_fHoderEquity = static_cast<float>(equity / k);
                rec.m_fCapitalFund = static_cast<float>(equity * 0.3 / k);
                rec.m_fCashFloat = static_cast<float>(net * 1.1 / k);
                rec.m_fInvestFloat = -rec.m_fCashFloat * 0.5f;
                rec.m_fRaiseFloat = -rec.m_fCashFloat * 0.2f;
                rec.m_fCashInc = rec.m_fCashFloat + rec.m_fInvestFloat + rec.m_fRaiseFloat;
                rec.m_fMainIncome = static_cast<float>(income * f / k);
                rec.m_fMainProfit = static_cast<float>(income * f * s.grossMargin / k);
                const double all = net / 0.8;
                rec.m_fAllProfit = static_cast<float>(all / k);
                rec.m_fTradeProfit = static_cast<float>(all * 0.95 / k);
                rec.m_fInvestProfit = static_cast<float>(all * 0.04 / k);
                rec.m_fOtherBalance = rec.m_fAllProfit - rec.m_fTradeProfit - rec.m_fInvestProfit;
                rec.m_fNetProfit = static_cast<float>(net / k);
                rec.m_fUnapproProfit = static_cast<float>(equity * 0.35 / k);
                rec.m_fTotalShare = static_cast<float>(wan);
                rec.m_fNoRestrictShare = static_cast<float>(static_cast<double>(flt) * s.lot / 1e4);
                (s.type == ctSTOCKB ? rec.m_fBShare : rec.m_fAShare) = rec.m_fNoRestrictShare;
                rec.m_fRestrictShare = rec.m_fTotalShare - rec.m_fNoRestrictShare;
                rec.m_fNatCorpShare = rec.m_fRestrictShare * 0.5f;
                rec.m_fDomestCorpShare = rec.m_fRestrictShare - rec.m_fNatCorpShare;
                w.Record(rec);
            }
        }
    }
    SetBytes(&finance, std::move(bytes), newest);
}

// Writes the rights events that have taken effect by the current China day. Each security with
// such events gets a header with a 0xFFFFFFFF marker, its exchange prefix and its code. The events
// follow, one record each. Securities without a due event write nothing.
void TMarketState::BuildPower() {
    const int day = std::max(0, live->ChinaDay());
    std::vector<uint8_t> bytes;
    TWireWriter w(&bytes);
    w.U32(kPowerMagic1);
    w.U32(kPowerMagic2);
    uint32_t newest = 0;
    for (int exc : {kExcSH, kExcSZ}) {
        for (int slot : universe->Order(exc)) {
            const TSec& s = universe->Sec(slot);
            bool named = false;
            for (const TRightsEvent& ev : s.rights) {
                if (ev.day > day || ev.day < 0) continue;
                if (!named) {
                    w.U32(0xFFFFFFFF);
                    w.U16(universe->Exchanges()[s.exc].mwPrefix);
                    w.ZeroPaddedField(s.code, 32, TTextEncoding::Ansi);
                    named = true;
                }
                const uint32_t date = china->Date(ev.day);
                newest = std::max(newest, date);
                // Terms per share, as the terminal adjusts prices by them.
                w.U32(static_cast<uint32_t>(DateStamp(date)));
                // Events store bonus and placement shares per ten shares; the file carries them
                // per share.
                w.F32(static_cast<float>(ev.give10 / 10.0));
                w.F32(static_cast<float>(ev.pei10 / 10.0));
                w.F32(static_cast<float>(s.Price(ev.peiPrice)));
                // Cash per ten shares in the security's integer price units is converted to yuan
                // per share.
                w.F32(static_cast<float>(static_cast<double>(ev.cash10) / (10 * s.unit)));
                w.Zeros(18);
            }
        }
    }
    SetBytes(&power, std::move(bytes), newest);
}

// Recomputes the ticker lines from the live indexes and stocks at the current moment. It then
// writes them as a UTF-8 file with a byte order mark, one id, tab and headline per line.
void TMarketState::BuildRoll() {
    ticker.clear();
    const TSimTime now = live->Now();
    const uint32_t date = ChinaDate(now);
    // The stamp is rounded down to five minutes. For example, 10:37:12 is second 38232, which
    // becomes 38100, or 10:35. Ids therefore read like date-1035-01, numbered in the order the
    // lines are added.
    const int sec = ChinaSecondOfDay(now) / 300 * 300;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%08u-%02d%02d", date, sec / 3600, sec / 60 % 60);
    auto add = [&](const std::string& text) {
        char id[48];
        std::snprintf(id, sizeof id, "%s-%02zu", stamp, ticker.size() + 1);
        ticker.push_back({id, text});
    };
    for (const char* code : {"SH000001", "SZ399001", "SZ399006"}) {
        const int idx = universe->IndexSlotOf(code);
        // An index missing from the universe simply contributes no line.
        if (idx < 0) continue;
        const TLiveIndex& x = live->Index(idx);
        const double change = x.prev > 0 ? (x.value - x.prev) / x.prev * 100 : 0;
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s%s%.2f%%，报%.2f点",
                      universe->Sec(universe->Indexes()[static_cast<size_t>(idx)].sec).name.c_str(),
                      change >= 0 ? "涨" : "跌", std::fabs(change), x.value);
        add(buf);
    }
    // Limit boards and the strongest industry.
    int limit_up = 0, limit_down = 0;
    int best = -1;
    double best_change = -1e9;
    for (int exc : {kExcSH, kExcSZ}) {
        for (int slot : universe->Order(exc)) {
            // Limit counts include only securities of type ctSTOCK. Other share types and funds
            // are left out.
            if (universe->Sec(slot).type != ctSTOCK) continue;
            limit_up += live->SealedUp(slot);
            limit_down += live->SealedDown(slot);
        }
    }
    // The strongest board of set 50 by change since the previous close. Boards without a previous
    // value are skipped, and with no candidates the line is omitted.
    for (int idx : universe->BoardsOf(50)) {
        const TLiveIndex& x = live->Index(idx);
        if (x.prev <= 0) continue;
        const double c = (x.value - x.prev) / x.prev;
        if (c > best_change) {
            best_change = c;
            best = idx;
        }
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, "两市%d只个股涨停，%d只跌停", limit_up, limit_down);
    add(buf);
    if (best >= 0) {
        std::snprintf(
            buf, sizeof buf, "%s板块领涨，涨幅%.2f%%",
            universe->Sec(universe->Indexes()[static_cast<size_t>(best)].sec).name.c_str(),
            best_change * 100);
        add(buf);
    }
    std::vector<uint8_t> bytes = {0xEF, 0xBB, 0xBF};
    for (const TTickerLine& line : ticker) {
        bytes.insert(bytes.end(), line.id.begin(), line.id.end());
        bytes.push_back('\t');
        bytes.insert(bytes.end(), line.headline.begin(), line.headline.end());
        bytes.push_back('\n');
    }
    // The version is the simulated time rounded down to five minutes. The mark moves whenever the
    // text or the stamp in the ids changes.
    SetBytes(&roll, std::move(bytes), static_cast<uint32_t>(now / 300 * 300));
}
