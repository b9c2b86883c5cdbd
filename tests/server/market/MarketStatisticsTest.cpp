// The stylized facts of the simulated market stay in the ranges real A-share data shows, so
// the model cannot silently flatten again. The bounds are generous: a small universe over
// five years measures them roughly. ZT_MARKET_FACTS_SIZE measures another universe size
// (1.0 is the server's default) from 2019 and prints its figures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MarketFacts.h"
#include "server/market/Sessions.h"

namespace {

TEST(MarketStatistics, StylizedFactsStayInRealMarketRanges) {
    TMarketOptions o;
    o.seed = 1;
    const char* size = std::getenv("ZT_MARKET_FACTS_SIZE");
    o.size = size != nullptr ? std::atof(size) : 0.05;
    o.historyStart = size != nullptr ? 20190102 : 20220104;
    const TMarket m(o, ChinaTime(20261210, 1012));
    const TMarketFacts f = size != nullptr ? MeasureFacts(m) : MeasureFacts(m, 40, 16, 3);
    std::printf("%s", f.ToString().c_str());

    // Volatility clusters and decays slowly; tails are heavy.
    EXPECT_GT(f.absAutocorr[0], 0.08);
    EXPECT_LT(f.absAutocorr[0], 0.4);
    EXPECT_GT(f.absAutocorr[3], 0.01);
    EXPECT_GT(f.kurtosis, 2);
    EXPECT_LT(f.kurtosis, 15);
    // Stocks move together, more over a day than over a minute.
    EXPECT_GT(f.pairCorr, 0.2);
    EXPECT_LT(f.pairCorr, 0.6);
    EXPECT_GT(f.broadUpDays, 0);
    EXPECT_LT(f.minuteCorr, f.dailyCorrSample);
    // Limit-ups: about one stock in a hundred a day, most of them holding; fewer limit-downs.
    EXPECT_GT(f.limitUpShare, 0.005);
    EXPECT_LT(f.limitUpShare, 0.03);
    EXPECT_LT(f.limitDownShare, f.limitUpShare);
    EXPECT_LT(f.touchedOpened, 0.5);
    EXPECT_GT(f.nextDayPremium, 0);
    // Volume persists and rises with volatility; it is heavier after the open and before
    // the close.
    EXPECT_GT(f.logVolAutocorr, 0.5);
    EXPECT_GT(f.volAbsCorr, 0.1);
    EXPECT_GT(f.openingVolume, 1.2);
    EXPECT_GT(f.closingVolume, 1.1);
    // The main force's net flow is a few per cent of turnover.
    EXPECT_LT(f.mainNetMedian, 0.05);
    EXPECT_GT(f.mainNetAgrees, 0.6);
}

}  // namespace
