// The exchanges' rules hold over a simulated history from 2019: every rule is checked on
// every bar of every share against an expectation computed here in exact integers, and
// counts its violations (zero). A few shares are planted so that each rule is exercised: a
// ChiNext share warned from the start, a STAR share warned for a while, a share below par.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "server/market/CompanyEvents.h"
#include "server/market/History.h"
#include "server/market/Market.h"
#include "server/market/Sessions.h"

namespace {

// Seed shared by the fixture's universe, its history, the StepDay context and AnnualEps, so the
// expectations here come from the same draw as the bars.
constexpr uint64_t kSeed = 3;
// The last date simulated; today() maps it to the China calendar's trading day on or before it.
constexpr uint32_t kToday = 20261210;

// Rounds num/den half up for non-negative num: ref 1235 units at +10 % gives num 135850, and
// (271700 + 100) / 200 = 1359 where plain division would give 1358.
int64_t HalfUp(int64_t num, int64_t den) {
    return (2 * num + den) / (2 * den);
}

// The limit in whole per cent that the rules give a share on a day; -1: no limit; 0 for
// the old first day (+44 %, -36 %), which the caller treats apart.
int ExpectedPct(const TSec& s, uint32_t date, int listed_days, bool warned) {
    const bool star = s.board == TShareBoard::Star, chinext = s.board == TShareBoard::ChiNext;
    // Registration-regime listings: every STAR IPO, ChiNext IPOs from 20200824 and any IPO from
    // 20230410.
    const bool registered =
        s.ipo && (star || (chinext && s.listDate >= 20200824) || s.listDate >= 20230410);
    // Such a share has no limit on listed days 0 to 4, so both limits of its bar must be zero.
    if (s.ipo && listed_days < 5 && registered) return -1;
    // Older IPOs get the special first-day band; from their second day they fall through to the
    // board rules.
    if (s.ipo && listed_days == 0) return 0;
    if (star) return 20;
    // ChiNext moved to 20 % on 20200824 for warned and unwarned shares alike; before that a warned
    // share had 5 %, so date 20200101 with a warning gives 5.
    if (chinext) return date >= 20200824 ? 20 : (warned ? 5 : 10);
    // Warned main-board shares go from 5 % to 10 % on 20250707.
    if (warned) return date >= 20250707 ? 10 : 5;
    return 10;
}

class ExchangeRulesTest : public ::testing::Test {
  protected:
    // One simulated share: its universe slot and its bars, where bars[i] is China day listDay + i;
    // the rights test relies on this to find the bar of an event.
    struct TShare {
        int slot = 0;
        std::vector<TDailyBar> bars;  // every day from the listing, halted days included
    };

    // Builds one universe and history for every test of the suite, because stepping each share
    // from 2019 is the costly part; all of it is on the heap and freed in TearDownTestSuite.
    static void SetUpTestSuite() {
        china_ = new TTradingCalendar(TCalendarKind::China, 20190102, 2030, {});
        weekdays_ = new TTradingCalendar(TCalendarKind::Weekdays, 20190102, 2030, {});
        // ZT_MARKET_RULES_SIZE checks another universe size (1.0 is the server's default).
        const char* size = std::getenv("ZT_MARKET_RULES_SIZE");
        universe_ =
            new TUniverse(kSeed, size != nullptr ? std::atof(size) : 0.08, *china_, *weekdays_, 0);
        // A ChiNext share warned from the start, and a main-board share below par.
        for (TSec& s : universe_->Secs()) {
            // Only the first share of each kind is planted, and its index (its distance from the
            // first element of Secs()) is kept so tests can assert that a plant happened. Both
            // plants are made before THistory is built from the universe.
            if (s.board == TShareBoard::ChiNext && !s.ipo && warned_ < 0) {
                s.riskAtStart = TRisk::StarSt;
                warned_ = static_cast<int>(&s - &universe_->Secs()[0]);
            } else if (s.board == TShareBoard::ShMain && !s.ipo && !s.famous && cheap_ < 0) {
                s.initPrice = 0.9;
                cheap_ = static_cast<int>(&s - &universe_->Secs()[0]);
            }
        }
        history_ = new THistory(universe_, china_, weekdays_, kSeed);
        // A STAR share warned for most of a year.
        for (TSec& s : universe_->Secs()) {
            // The STAR warning is added after the history object exists but before ExtendTo steps
            // the days, on a share with no risk spans listed more than 300 days before today; the
            // span runs from its 20th to its 270th day.
            if (s.board == TShareBoard::Star && s.risk.empty() && s.listDay + 300 < today()) {
                s.risk.push_back({s.listDay + 20, s.listDay + 270, TRisk::St});
                break;
            }
        }
        // Steps the history to today on both calendars; the weekdays index is the last weekday on
        // or before kToday.
        history_->ExtendTo(today(), weekdays_->IndexOnOrBefore(kToday));
        // StepDay reads factors, calendar and seed from this context; using kSeed again keeps the
        // bars those of the same model.
        TStepContext ctx;
        ctx.factors = &history_->Factors();
        ctx.calendar = china_;
        ctx.seed = kSeed;
        shares_ = new std::vector<TShare>;
        for (int slot = 0; slot < universe_->SecCount(); ++slot) {
            const TSec& s = universe_->Sec(slot);
            if (!s.IsShare() || s.listDay > today()) continue;
            TShare share;
            share.slot = slot;
            // A fresh cursor per share, carried from the listing day onwards, so each day is
            // stepped right after the one before it.
            TDailyCursor c;
            // Stops at lastDay for shares delisted before today.
            for (int d = s.listDay; d <= std::min(today(), s.lastDay); ++d)
                share.bars.push_back(StepDay(s, c, d, ctx));
            shares_->push_back(std::move(share));
        }
    }
    // Frees in reverse order of creation.
    static void TearDownTestSuite() {
        delete shares_;
        delete history_;
        delete universe_;
        delete weekdays_;
        delete china_;
    }
    static int today() { return china_->IndexOnOrBefore(kToday); }
    static const TSec& Sec(const TShare& s) { return universe_->Sec(s.slot); }

    static TTradingCalendar* china_;
    static TTradingCalendar* weekdays_;
    static TUniverse* universe_;
    static THistory* history_;
    static std::vector<TShare>* shares_;
    // Slots of the planted warned ChiNext share and the below-par share, -1 until SetUpTestSuite
    // finds one.
    static int warned_, cheap_;
};
TTradingCalendar* ExchangeRulesTest::china_ = nullptr;
TTradingCalendar* ExchangeRulesTest::weekdays_ = nullptr;
TUniverse* ExchangeRulesTest::universe_ = nullptr;
THistory* ExchangeRulesTest::history_ = nullptr;
std::vector<ExchangeRulesTest::TShare>* ExchangeRulesTest::shares_ = nullptr;
int ExchangeRulesTest::warned_ = -1;
int ExchangeRulesTest::cheap_ = -1;

// Each bar's limits must equal the expectation exactly in integer units; with no limit (pct -1)
// both expected limits stay 0. Highs and lows are held to the band only on traded, limited days.
// Each kind of failure prints at most four examples.
TEST_F(ExchangeRulesTest, EveryBarKeepsTheLimitsOfItsBoardDateWarningAndAge) {
    int64_t checked = 0, wrong_limit = 0, outside = 0;
    for (const TShare& share : *shares_) {
        const TSec& s = Sec(share);
        for (const TDailyBar& b : share.bars) {
            const int64_t ref = s.Units(b.ref);
            const int pct = ExpectedPct(s, china_->Date(b.day), s.ListedDays(b.day),
                                        s.RiskOn(b.day) != TRisk::None);
            int64_t up = 0, down = 0;
            if (pct == 0) {
                // Old first day: +44 % and -36 % of the reference, so ref 1000 units gives 1440
                // and 640.
                up = HalfUp(ref * 144, 100);
                down = HalfUp(ref * 64, 100);
            } else if (pct > 0) {
                up = HalfUp(ref * (100 + pct), 100);
                down = HalfUp(ref * (100 - pct), 100);
            }
            ++checked;
            if (s.Units(b.up) != up || s.Units(b.down) != down) {
                if (++wrong_limit < 5)
                    ADD_FAILURE() << s.code << " " << china_->Date(b.day) << " limits " << b.up
                                  << "/" << b.down;
            }
            if (up > 0 && !b.halted && (s.Units(b.high) > up || s.Units(b.low) < down)) {
                if (++outside < 5)
                    ADD_FAILURE() << s.code << " " << china_->Date(b.day) << " range " << b.low
                                  << ".." << b.high;
            }
        }
    }
    // Makes sure enough bars were checked for the zero counts to mean something.
    EXPECT_GT(checked, 300000);
    EXPECT_EQ(wrong_limit, 0);
    EXPECT_EQ(outside, 0);
}

// Since 20200824 a warned STAR or ChiNext share keeps the 20 % band; days with no limit (up 0) are
// skipped.
TEST_F(ExchangeRulesTest, WarnedSharesOnTheGrowthBoardsMoveTwentyPerCent) {
    int checked = 0, violations = 0;
    for (const TShare& share : *shares_) {
        const TSec& s = Sec(share);
        if (s.board != TShareBoard::Star && s.board != TShareBoard::ChiNext) continue;
        for (const TDailyBar& b : share.bars) {
            if (s.RiskOn(b.day) == TRisk::None || china_->Date(b.day) < 20200824 || b.up <= 0)
                continue;
            ++checked;
            violations += s.Units(b.up) != HalfUp(s.Units(b.ref) * 120, 100);
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(violations, 0);
}

TEST_F(ExchangeRulesTest, ChiNextMovedTenPerCentBeforeItsReform) {
    int checked = 0, violations = 0;
    for (const TShare& share : *shares_) {
        const TSec& s = Sec(share);
        if (s.board != TShareBoard::ChiNext) continue;
        for (const TDailyBar& b : share.bars) {
            // Halted days and the listing day are skipped; a warned share's 5 % band lies inside
            // the 10 % band checked here.
            if (china_->Date(b.day) >= 20200824 || b.halted || s.ListedDays(b.day) == 0) continue;
            ++checked;
            const int64_t ref = s.Units(b.ref);
            violations +=
                s.Units(b.high) > HalfUp(ref * 110, 100) || s.Units(b.low) < HalfUp(ref * 90, 100);
        }
    }
    EXPECT_GT(checked, 5000);
    EXPECT_EQ(violations, 0);
    // The warned ChiNext share was at 5 % then.
    ASSERT_GE(warned_, 0);
}

// Registration-regime listings carry no limit on bars 0 to 4 and a limit on bar 5, and their
// first-day returns close/ref - 1 must be heavy-tailed. Older listings must close at the first-day
// limit more than 80 % of the time, checked as old_at_limit * 10 > old_first * 8.
TEST_F(ExchangeRulesTest, NewSharesTradeFreelyForFiveDaysWithLargeFirstDays) {
    std::vector<double> first_days;
    int free_violations = 0, old_first = 0, old_at_limit = 0;
    for (const TShare& share : *shares_) {
        const TSec& s = Sec(share);
        if (!s.ipo || s.type != ctSTOCK || share.bars.size() < 6) continue;
        const bool registered = s.board == TShareBoard::Star ||
                                (s.board == TShareBoard::ChiNext && s.listDate >= 20200824) ||
                                s.listDate >= 20230410;
        if (registered) {
            for (int i = 0; i < 5; ++i)
                free_violations += share.bars[static_cast<size_t>(i)].up != 0;
            // The sixth bar must carry a limit again.
            free_violations += share.bars[5].up == 0;
            first_days.push_back(share.bars[0].close / share.bars[0].ref - 1);
        } else {
            ++old_first;
            old_at_limit += share.bars[0].close == share.bars[0].up;
        }
    }
    EXPECT_EQ(free_violations, 0);
    ASSERT_GT(first_days.size(), 20u);
    std::sort(first_days.begin(), first_days.end());
    // Large and heavy-tailed: a typical new share gains tens of per cent, some several times
    // their price, a few fall below it.
    EXPECT_GT(first_days[first_days.size() / 2], 0.3);
    EXPECT_GT(first_days.back(), 1.5);
    EXPECT_LT(first_days.front(), 0);
    ASSERT_GT(old_first, 5);
    EXPECT_GT(old_at_limit * 10, old_first * 8);
}

// The ex-rights reference is recomputed from the previous close in exact units; cash dividends
// must stay within 6 % of that close and follow a year of positive earnings.
TEST_F(ExchangeRulesTest, ExRightsReferenceIsExactAndDividendsFollowEarnings) {
    const int first_year = 2019;
    int events = 0, wrong_ref = 0, too_rich = 0, unearned = 0;
    for (const TShare& share : *shares_) {
        const TSec& s = Sec(share);
        for (const TRightsEvent& ev : s.rights) {
            // Events on or before the listing day, or after the last stepped day, have no pair of
            // bars to check.
            if (ev.day > std::min(today(), s.lastDay) || ev.day <= s.listDay) continue;
            const TDailyBar& bar = share.bars[static_cast<size_t>(ev.day - s.listDay)];
            const TDailyBar& prev = share.bars[static_cast<size_t>(ev.day - s.listDay - 1)];
            const int64_t close = s.Units(prev.close);
            // (close - cash + rights x price) / (1 + bonus + rights), half up, per 10 shares.
            const int64_t num = 10 * close - ev.cash10 + ev.pei10 * ev.peiPrice;
            const int64_t den = 10 + ev.give10 + ev.pei10;
            ++events;
            // For example close 1000 units, cash10 500, no bonus or rights: num 9500, den 10,
            // reference 950.
            if (s.Units(bar.ref) != HalfUp(num, den) || bar.ref <= 0) ++wrong_ref;
            // cash10 is per ten shares, so cash10 * 100 > close * 10 * 6 means more than 6 % per
            // share.
            if (ev.cash10 * 100 > close * 10 * 6) ++too_rich;  // more than 6 % of the price
            const int year = static_cast<int>(china_->Date(ev.day) / 10000);
            // A year's cash dividend needs positive AnnualEps for the year before; first_year is
            // passed as 2019.
            if (ev.cash10 > 0 && AnnualEps(s, kSeed, year - 1, first_year) <= 0) ++unearned;
        }
    }
    EXPECT_GT(events, 200);
    EXPECT_EQ(wrong_ref, 0);
    EXPECT_EQ(too_rich, 0);
    EXPECT_EQ(unearned, 0);
}

// Counts consecutive traded closes below 1.0; a halted day neither counts nor resets the run. The
// bar that completes a run of 20 must be the share's last stepped bar, and the universe must not
// list the share on the next day.
TEST_F(ExchangeRulesTest, SharesBelowParForTwentyDaysAreDelisted) {
    int delisted = 0, violations = 0;
    for (const TShare& share : *shares_) {
        const TSec& s = Sec(share);
        if (s.type != ctSTOCK) continue;
        int below = 0;
        for (size_t i = 0; i < share.bars.size(); ++i) {
            const TDailyBar& b = share.bars[i];
            if (b.halted) continue;  // suspended days do not count
            // The 1e-6 margin keeps a close of exactly 1.00 from counting as below par.
            below = b.close < 1.0 - 1e-6 ? below + 1 : 0;
            if (below < 20) continue;
            ++delisted;
            // The twentieth close below par is the last day: nothing trades or lists after.
            if (i + 1 != share.bars.size() || universe_->ActiveOn(share.slot, b.day + 1)) {
                ++violations;
                ADD_FAILURE() << s.code << " trades after " << china_->Date(b.day);
            }
            break;
        }
    }
    EXPECT_GE(delisted, 1);
    EXPECT_EQ(violations, 0);
    ASSERT_GE(cheap_, 0);
    // The planted 0.9 share must have left the market before today.
    EXPECT_LT(universe_->Sec(cheap_).lastDay, today());
}

// The universe must list new shares in each year from 2019 to 2026 and after, impose warnings
// after day 0, lift some and delist some.
TEST_F(ExchangeRulesTest, WarningsListingsAndDelistingsHappenOverTheYears) {
    std::map<int, int> listed_by_year;
    int warned_later = 0, lifted = 0, delisted = 0, listing_after_2026 = 0;
    for (int slot = 0; slot < universe_->SecCount(); ++slot) {
        const TSec& s = universe_->Sec(slot);
        if (s.type != ctSTOCK) continue;
        if (s.ipo) {
            // Listings are counted by year only when they fall within the calendar's days.
            if (s.listDay < china_->DayCount())
                ++listed_by_year[static_cast<int>(s.listDate / 10000)];
            listing_after_2026 += s.listDate > 20261231;
        }
        for (const TRiskSpan& r : s.risk) {
            // A span starting after day 0 is a warning imposed later; one ending before today was
            // lifted.
            warned_later += r.from > 0;
            lifted += r.to < today();
        }
        delisted += s.lastDay < today();
    }
    for (int year = 2019; year <= 2026; ++year) EXPECT_GT(listed_by_year[year], 0) << year;
    EXPECT_GT(listing_after_2026, 0);
    EXPECT_GT(warned_later, 3);
    EXPECT_GT(lifted, 3);
    EXPECT_GT(delisted, 3);
}

// The code table says so on the listing day: a new share under registration has no limit
// prices for its first five days.
TEST(ExchangeRules, CodeTableShowsNoLimitsForANewSharesFirstDays) {
    // A separate, larger market whose history starts at 20260601, so that a share lists inside it.
    TMarketOptions o;
    o.seed = kSeed;
    o.size = 0.12;
    o.historyStart = 20260601;
    const TTradingCalendar china(TCalendarKind::China, o.historyStart, 2030, {});
    const TTradingCalendar weekdays(TCalendarKind::Weekdays, o.historyStart, 2030, {});
    const TUniverse u(o.seed, o.size, china, weekdays, 0);
    const TSec* fresh = nullptr;
    for (const TSec& s : u.Secs()) {
        // The first IPO stock listing between mid-June and late November 2026.
        if (s.ipo && s.type == ctSTOCK && s.listDate > 20260615 && s.listDate < 20261120) {
            fresh = &s;
            break;
        }
    }
    ASSERT_NE(fresh, nullptr);
    // Exchange 0 gets the SH prefix, any other SZ.
    const std::string code = (fresh->exc == 0 ? "SH" : "SZ") + fresh->code;
    auto limits = [&](TMarket& m) {
        const auto key = m.FindFullCode(code);
        EXPECT_TRUE(key.has_value());
        const TStaticInfo* st = m.Static(*key);
        return std::make_pair(st->msAdvStop, st->msDecStop);
    };
    // Started at 10:00 on the listing day, the code table must show zero limit prices.
    TMarket m(o, ChinaTime(fresh->listDate, 1000));
    const auto first = limits(m);
    const bool registered = fresh->board == TShareBoard::Star ||
                            fresh->board == TShareBoard::ChiNext || fresh->listDate >= 20230410;
    ASSERT_TRUE(registered);
    EXPECT_EQ(first.first, 0);
    EXPECT_EQ(first.second, 0);
    // Five trading days after the listing is the sixth day, when the limits return.
    const int day = china.IndexOnOrAfter(fresh->listDate);
    m.SeekTo(ChinaTime(china.Date(day + 5), 1000));
    const auto sixth = limits(m);
    EXPECT_GT(sixth.first, 0);
    EXPECT_GT(sixth.second, 0);
}

}  // namespace
