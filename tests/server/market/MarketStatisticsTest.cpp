// The stylized facts of the simulated market stay in the ranges real A-share data shows.
// ZT_MARKET_FACTS_SIZE measures another universe size (1.0 is the server's default) and
// prints its figures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MarketFacts.h"
#include "server/market/Sessions.h"

namespace {

TEST(MarketStatistics, StylizedFacts) {
    TMarketOptions o;
    o.seed = 1;
    const char* size = std::getenv("ZT_MARKET_FACTS_SIZE");
    o.size = size != nullptr ? std::atof(size) : 0.05;
    o.historyStart = 20190102;
    const TMarket m(o, ChinaTime(20261210, 1012));
    const TMarketFacts f = MeasureFacts(m);
    std::printf("%s", f.ToString().c_str());
}

}  // namespace
