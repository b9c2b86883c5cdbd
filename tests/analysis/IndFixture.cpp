/*
 * Builds deterministic test data and the helpers the indicator tests share. Bar fills one
 * TKLineInfo, and DayBar and NextWeekday put bars on weekdays at 08:00. SmallFixture and
 * RandomWalk draw prices from TLcg and round them to cents, so every platform gets the same
 * series. ShippedCatalog loads the installed catalogue once, Compute sizes a TIndValues from a
 * record and runs the engine into it, and ExpectRowsMatch compares the result with reference rows.
 */
#include "IndFixture.h"

#include <cmath>

namespace {

// Rounds half away from zero to two decimals, for example 15.972 to 15.97 and 17.567 to 17.57.
double Cents(double v) {
    return std::round(v * 100) / 100;
}

TKLineInfo Bar(TDateTime t, double o, double h, double l, double c, int64_t vol) {
    TKLineInfo b;
    b.mTime = t;
    b.msOpen = static_cast<float>(o);
    b.msHigh = static_cast<float>(h);
    b.msLow = static_cast<float>(l);
    b.msClose = static_cast<float>(c);
    b.mi64Volume = vol;
    // Amount is volume times close, truncated toward zero; the average price is the close.
    b.mi64Amount = static_cast<int64_t>(vol * c);
    b.msAvg = static_cast<float>(c);
    return b;
}

// A small linear congruential generator: the same numbers on every platform.
struct TLcg {
    uint32_t state;
    double Next() {  // [0, 1)
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state divided by 2^24, so the result is a multiple of 1/16777216
        // below 1.
        return (state >> 8) / 16777216.0;
    }
};

}  // namespace

TKLineInfo DayBar(int y, int m, int d, double o, double h, double l, double c, int64_t vol) {
    return Bar(EncodeDate(y, m, d) + EncodeTime(8, 0, 0), o, h, l, c, vol);
}

// Moves at least one day and passes over the days DayOfWeek numbers 1 and 7; the time of day is
// kept.
TDateTime NextWeekday(TDateTime t) {
    do {
        t += 1;
    } while (DayOfWeek(t) == 1 || DayOfWeek(t) == 7);
    return t;
}

// 78 bars in six stretches, each aimed at a case indicators must handle: no range, a steady trend,
// a gap, one-price bars, a break in dates followed by zero volume, and noise.
std::vector<TKLineInfo> SmallFixture() {
    std::vector<TKLineInfo> out;
    TDateTime t = EncodeDate(2024, 1, 2) + EncodeTime(8, 0, 0);
    auto add = [&](double o, double h, double l, double c, int64_t v) {
        out.push_back(Bar(t, o, h, l, c, v));
        t = NextWeekday(t);
    };
    for (int i = 0; i < 15; ++i) add(10, 10, 10, 10, 100000);  // flat
    for (int k = 1; k <= 15; ++k) {                            // steady rise
        const double c = 10 + 0.1 * k;
        add(c - 0.05, c + 0.03, c - 0.07, c, 100000 + 5000 * k);
    }
    add(11.8, 12.2, 11.7, 12.0, 300000);  // gap up: the low is above the last high
    double c = 12.0;
    for (int k = 0; k < 4; ++k) {  // one-price limit-up boards
        // From 12.0 this gives 13.2, 14.52, 15.97 and 17.57. The 1e-9 lifts a product that lands a
        // hair below a half cent so that it rounds up.
        c = Cents(c * 1.1 + 1e-9);
        add(c, c, c, c, 20000);
    }
    // Only the date advances here: the next bar is dated ten weekdays after the last board.
    for (int k = 0; k < 10; ++k) t = NextWeekday(t);  // suspended: no bars for two weeks
    for (int k = 0; k < 3; ++k) add(c, c, c, c, 0);   // then bars without trades
    TLcg rng{12345};
    // Open within 2 % of the last close, close within 3 % of the open, high and low up to 2 %
    // beyond them. Rounding to cents keeps low <= open, close <= high.
    for (int k = 0; k < 40; ++k) {  // choppy
        const double o = Cents(c * (1 + (rng.Next() - 0.5) * 0.04));
        const double cl = Cents(o * (1 + (rng.Next() - 0.5) * 0.06));
        const double h = Cents(std::max(o, cl) * (1 + rng.Next() * 0.02));
        const double l = Cents(std::min(o, cl) * (1 - rng.Next() * 0.02));
        add(o, h, l, cl, 50000 + static_cast<int64_t>(rng.Next() * 200000));
        c = cl;
    }
    return out;
}

// Same shape as the choppy stretch, with move setting every spread: open and close each move up to
// move / 2 either way, and high and low reach up to move / 2 beyond them. The series starts on
// 2010-01-04.
std::vector<TKLineInfo> RandomWalk(int n, uint32_t seed, double start, double move) {
    std::vector<TKLineInfo> out;
    TDateTime t = EncodeDate(2010, 1, 4) + EncodeTime(8, 0, 0);
    TLcg rng{seed};
    double c = start;
    for (int i = 0; i < n; ++i) {
        const double o = Cents(c * (1 + (rng.Next() - 0.5) * move));
        const double cl = Cents(o * (1 + (rng.Next() - 0.5) * move));
        const double h = Cents(std::max(o, cl) * (1 + rng.Next() * move / 2));
        const double l = Cents(std::min(o, cl) * (1 - rng.Next() * move / 2));
        // Volume runs from 1000 up to just under 1,001,000.
        out.push_back(Bar(t, o, h, l, cl, 1000 + static_cast<int64_t>(rng.Next() * 1e6)));
        t = NextWeekday(t);
        c = cl;
    }
    return out;
}

TZBInterface& ShippedCatalog() {
    // Made on the first call and never deleted, so every test shares one instance. A load failure
    // is recorded against whichever test calls first.
    static TZBInterface* zb = [] {
        auto* z = new TZBInterface(ZT_INSTALL_DIR);
        EXPECT_TRUE(z->mInitial().ok());
        return z;
    }();
    return *zb;
}

// The declared defaults in parameter order, including any beyond what the calculation reads.
std::vector<int> Params(PTIndicator ind) {
    std::vector<int> p;
    for (int k = 0; k < ind->mbyVarCount; ++k)
        p.push_back(ind->maDefVar[static_cast<size_t>(k)].mwDefault);
    return p;
}

void Compute(TZBInterface& zb, const std::string& name, const std::vector<TKLineInfo>& bars,
             TIndValues* out, int k_type, const std::vector<TKLineInfo>& index) {
    const uint16_t i = zb.mGetIndIndex(name);
    // An unknown name fails the test and returns before out is touched.
    ASSERT_NE(i, kNoIndIndex) << name;
    // Rows must be sized from the record before mGetIndValsEx writes into them.
    out->mSetCount(zb.mIndicator(i), static_cast<int>(bars.size()));
    zb.mGetIndValsEx(nullptr, static_cast<uint8_t>(k_type), i, bars.data(),
                     static_cast<int>(bars.size()), out->mRows(), indRight, index.data(),
                     static_cast<int>(index.size()));
}

void ExpectRowsMatch(const TIndValues& got, const std::vector<TRefRow>& want,
                     const std::string& label, double abs, double rel) {
    ASSERT_EQ(got.mRowCount(), static_cast<int>(want.size())) << label;
    for (int k = 0; k < got.mRowCount(); ++k) {
        const TRefRow& w = want[static_cast<size_t>(k)];
        int failures = 0;
        // Per row, the loop stops after three failing bars to keep the log readable.
        for (int i = 0; i < got.mBars() && failures < 3; ++i) {
            const auto b = static_cast<size_t>(i);
            const std::string where =
                label + " row " + std::to_string(k) + " bar " + std::to_string(i);
            bool ok = got.mValid(k)[i] == w.ok[b];
            EXPECT_EQ(got.mValid(k)[i], w.ok[b]) << where;
            auto near = [&](double g, double e, const char* what) {
                const bool close = std::isfinite(g) && std::fabs(g - e) <= abs + rel * std::fabs(e);
                EXPECT_TRUE(close) << where << " " << what << ": " << g << " vs " << e;
                ok = ok && close;
            };
            // Marker rows compare presence, then top and bottom where both have a marker; the
            // width must be 10 and the marker must not be hollow.
            if (w.marker) {
                ASSERT_NE(got.mMarks(k), nullptr) << where;
                const TStickMark& m = got.mMarks(k)[i];
                EXPECT_EQ(m.present(), w.has[b]) << where;
                ok = ok && m.present() == w.has[b];
                if (w.has[b] && m.present()) {
                    near(m.msTop, w.value[b], "top");
                    near(m.msBottom, w.bottom[b], "bottom");
                    EXPECT_EQ(m.msWidth, 10.0f) << where;
                    EXPECT_EQ(m.miHollow, 0) << where;
                }
            } else {
                ASSERT_NE(got.mValues(k), nullptr) << where;
                near(got.mValues(k)[i], w.value[b], "value");
            }
            // A bar counts once toward the limit however many of its checks failed.
            if (!ok) ++failures;
        }
    }
}
