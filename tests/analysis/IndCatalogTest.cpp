/*
 * Exercises the indicator catalogue loader. Each test builds a catalogue document with Doc and
 * Entry, loads it with TZBInterface::mInitialFromText, then checks the stored records, the lookups
 * by name and the problem lines left in mLoadProblems. Mentions lets a case assert which refusal
 * or repair took place by searching those lines for a phrase. ShippedCatalog is checked against
 * each built-in spec, and the last test runs every accepted record through mGetIndValsEx to show
 * that hostile parameters and row types still give finite output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "IndFixture.h"
#include "analysis/BuiltinInds.h"
#include "analysis/ZBInterface.h"

namespace {

// A catalogue document around the given indicator elements.
std::string Doc(const std::string& inds) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><indicators><inds>" + inds +
           "</inds></indicators>";
}

// One indicator element with `rows` float values and the given parameter defaults.
std::string Entry(
    const std::string& name, int rows, const std::vector<int>& defs,
    const std::string& coords = "<coordVals coordCnt=\"1\"><c value=\"0\"/></coordVals>",
    int type = 5) {
    // The describe, isMain and circle attributes are fixed. Every row gets the same type, 5 unless
    // the caller passes another, so a case can offer a type such as 14 that a built-in does not
    // accept.
    std::string s = "<ind name=\"" + name + "\" describe=\"d\" isMain=\"0\" circle=\"0\">";
    s += "<indVals valCnt=\"" + std::to_string(rows) + "\">";
    for (int k = 0; k < rows; ++k) {
        s += "<v name=\"R" + std::to_string(k) + "\" type=\"" + std::to_string(type) +
             "\" drawStyle=\"0\" lineStyle=\"0\" lineWeight=\"1\" color=\"255\"/>";
    }
    s += "</indVals><indVars varCnt=\"" + std::to_string(defs.size()) + "\">";
    // Every parameter declares min 1 and max 100, so defaults of 0, -5 or 1 << 30 given by a test
    // fall outside that range.
    for (size_t k = 0; k < defs.size(); ++k) {
        s += "<p name=\"P" + std::to_string(k) + "\" min=\"1\" max=\"100\" def=\"" +
             std::to_string(defs[k]) + "\"/>";
    }
    return s + "</indVars>" + coords + "</ind>";
}

// True when any load problem line contains the text; an empty problem list gives false.
bool Mentions(const TZBInterface& zb, const std::string& text) {
    const auto& p = zb.mLoadProblems();
    return std::any_of(p.begin(), p.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

// The shipped catalogue holds every built-in, in the order they are compared, each fit for
// its calculation without repairs.
TEST(IndCatalogTest, ShippedCatalogueServesEveryBuiltin) {
    TZBInterface& zb = ShippedCatalog();
    // gtest builds the streamed message only when the expectation fails, which here means the list
    // is not empty, so front() has an element to return.
    EXPECT_TRUE(zb.mLoadProblems().empty()) << zb.mLoadProblems().front();
    ASSERT_EQ(zb.mCount(), kBuiltinIndCount);
    for (int i = 0; i < kBuiltinIndCount; ++i) {
        // Record i must be the built-in whose calculation id is i, so the catalogue order matches
        // the enum order.
        const TBuiltinSpec& spec = BuiltinSpec(static_cast<TIndCalc>(i));
        const PTIndicator ind = zb.mIndicator(i);
        SCOPED_TRACE(spec.name);
        EXPECT_EQ(ind->mstrIndName, spec.name);
        EXPECT_EQ(ind->meCalc, spec.calc);
        EXPECT_EQ(ind->mbyValCount, spec.rows);
        // At least as many parameters as the calculation reads; a record may declare more.
        EXPECT_GE(ind->mbyVarCount, spec.params);
        for (int k = 0; k < spec.rows; ++k) {
            EXPECT_EQ(ind->maVal[static_cast<size_t>(k)].mbyValType, spec.RowType(k));
            EXPECT_FALSE(ind->maVal[static_cast<size_t>(k)].mstrValName.empty());
        }
        for (int k = 0; k < spec.params; ++k) {
            const TVarVal& v = ind->maDefVar[static_cast<size_t>(k)];
            EXPECT_LE(v.mwMin, v.mwDefault);
            EXPECT_LE(v.mwDefault, v.mwMax);
        }
    }
    EXPECT_EQ(zb.mGetIndIndex("MACD"), 2);
    EXPECT_EQ(zb.mGetPIndByName("飞龙在天"), zb.mIndicator(22));
    const PTIndicator kdj = zb.mGetPIndByName("KDJ");
    // maCoordVal[0] holds the number of guide lines and the lines follow it, so KDJ has three
    // lines, the first at 20 and the third at 80.
    EXPECT_EQ(kdj->maCoordVal[0], 3);
    EXPECT_EQ(kdj->maCoordVal[1], 20);
    EXPECT_EQ(kdj->maCoordVal[3], 80);
    EXPECT_EQ(zb.mGetPIndByName("BOLL")->mbMainAsis, true);
}

TEST(IndCatalogTest, LookupsAreExactAndFirstWins) {
    TZBInterface zb;
    ASSERT_TRUE(zb.mInitialFromText(Doc(Entry("MA", 6, {1, 2, 3, 4, 5, 6}) +
                                        Entry("七个汉字的名字A", 1, {}) +
                                        Entry("MA", 6, {7, 7, 7, 7, 7, 7})))
                    .ok());
    // The duplicate MA is still stored as a third record; only the lookups below prefer the first.
    ASSERT_EQ(zb.mCount(), 3);
    EXPECT_EQ(zb.mGetIndIndex("MA"), 0);
    EXPECT_EQ(zb.mGetPIndByName("MA")->maDefVar[0].mwDefault, 1);
    EXPECT_TRUE(Mentions(zb, "the first wins"));
    // Lookups compare names exactly, so a lowercase name finds nothing.
    EXPECT_EQ(zb.mGetIndIndex("ma"), kNoIndIndex);
    EXPECT_EQ(zb.mGetPIndByName("ma"), nullptr);
    EXPECT_EQ(zb.mGetPIndByName(""), nullptr);
    // Seven Chinese characters and a letter: 15 bytes in the catalogue's code page.
    const PTIndicator longest = zb.mGetPIndByName("七个汉字的名字A");
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->msdlen, 15);
    // An index equal to the count gives nullptr rather than a record.
    EXPECT_EQ(zb.mIndicator(3), nullptr);
}

TEST(IndCatalogTest, EmptyMissingAndMalformedDocuments) {
    TZBInterface zb;
    // A document with no inds element loads without error and holds zero records.
    EXPECT_TRUE(zb.mInitialFromText("<indicators><other/></indicators>").ok());
    EXPECT_EQ(zb.mCount(), 0);
    EXPECT_EQ(zb.mGetIndIndex("MA"), kNoIndIndex);

    ASSERT_TRUE(zb.mInitialFromText(Doc(Entry("MA", 6, {1, 2, 3, 4, 5, 6}))).ok());
    // The truncated document is reported as Corruption, and the records from the previous
    // successful load are cleared too.
    EXPECT_EQ(zb.mInitialFromText("<indicators><inds><ind name=\"MA\"").kind(),
              TStatus::Kind::Corruption);
    EXPECT_EQ(zb.mCount(), 0);  // a failed load leaves no stale records

    std::vector<std::string> traced;
    // mInitial reads from the folder given to the constructor; the trace callback must get exactly
    // one line for the missing folder.
    TZBInterface nowhere("/nonexistent-folder",
                         [&](std::string_view t) { traced.emplace_back(t); });
    EXPECT_EQ(nowhere.mInitial().kind(), TStatus::Kind::NotFound);
    EXPECT_EQ(nowhere.mCount(), 0);
    EXPECT_EQ(traced.size(), 1u);
}

// The first c value, not the coordCnt attribute, gives the line count. It is cut down to the
// number of values that follow, taken modulo 8, and the lines are sorted ascending; a value that
// is not a number reads as 0. For example, 5 followed by -100 and 100 stores count 2 and both
// lines.
TEST(IndCatalogTest, CoordinateLines) {
    struct TCase {
        const char* coords;
        std::vector<float> want;  // count, then the lines
    } cases[] = {
        {"<coordVals coordCnt=\"1\"><c value=\"0\"/></coordVals>", {0}},
        {"<coordVals coordCnt=\"4\"><c value=\"3\"/><c value=\"20\"/><c value=\"50\"/><c "
         "value=\"80\"/></coordVals>",
         {3, 20, 50, 80}},
        // More lines promised than values given: only those given.
        {"<coordVals coordCnt=\"3\"><c value=\"5\"/><c value=\"-100\"/><c "
         "value=\"100\"/></coordVals>",
         {2, -100, 100}},
        {"<coordVals coordCnt=\"3\"><c value=\"2\"/><c value=\"80\"/><c value=\"20\"/></coordVals>",
         {2, 20, 80}},
        {"<coordVals coordCnt=\"3\"><c value=\"2\"/><c value=\"x\"/><c value=\"20\"/></coordVals>",
         {2, 0, 20}},
        // Ten entries: only eight fit; a count of 9 is taken modulo 8.
        {"<coordVals coordCnt=\"10\"><c value=\"9\"/><c value=\"1\"/><c value=\"2\"/><c "
         "value=\"3\"/>"
         "<c value=\"4\"/><c value=\"5\"/><c value=\"6\"/><c value=\"7\"/><c value=\"8\"/><c "
         "value=\"9\"/></coordVals>",
         {1, 1}},
        {"", {0}},
    };
    for (const TCase& c : cases) {
        TZBInterface zb;
        // A fresh catalogue per case, so no earlier case's records affect the lookup of X.
        ASSERT_TRUE(zb.mInitialFromText(Doc(Entry("X", 1, {}, c.coords))).ok());
        const PTIndicator ind = zb.mGetPIndByName("X");
        ASSERT_NE(ind, nullptr) << c.coords;
        for (size_t k = 0; k < c.want.size(); ++k)
            EXPECT_EQ(ind->maCoordVal[k], c.want[k]) << c.coords;
    }
}

// Entries of built-in names that their calculation cannot use are refused or repaired,
// each with a problem line; nothing is ever stored past a record's room.
TEST(IndCatalogTest, DamagedEntriesAreRefusedOrRepaired) {
    // kept says whether the entry survives as a record, and mentions is a phrase that must appear
    // among the problem lines.
    struct TCase {
        const char* what;
        std::string entry;
        bool kept;
        const char* mentions;
    } cases[] = {
        {"too few rows", Entry("MACD", 2, {12, 26, 9}), false, "refused"},
        {"too few parameters", Entry("MACD", 3, {12, 26}), false, "refused"},
        {"no name", Entry("", 1, {}), false, "no name"},
        {"name of 16 bytes", Entry("八个汉字的名字哦", 1, {}), false, "longer than 15"},
        {"rows of the wrong type", Entry("MACD", 3, {12, 26, 9}, "", 14), true, "type 14 set to 5"},
        {"extra rows", Entry("MA", 7, {5, 10, 20, 30, 60, 120}), true, "dropped"},
        {"an empty window", Entry("KDJ", 3, {0, 3, 3}), true, "held to"},
        {"no indVals", "<ind name=\"X\" describe=\"\" isMain=\"0\" circle=\"0\"/>", true,
         "no \"indVals\""},
        {"counts past the room",
         "<ind name=\"X\"><indVals valCnt=\"200\"><v name=\"a\" type=\"5\"/><v name=\"b\" "
         "type=\"99\" "
         "drawStyle=\"42\" color=\"red\"/></indVals><indVars varCnt=\"9\"/></ind>",
         true, "cut to 100"},
        {"long value name",
         "<ind name=\"X\"><indVals valCnt=\"1\"><v name=\"一二三四五六七八九\" type=\"5\" "
         "drawStyle=\"0\" "
         "lineStyle=\"0\" lineWeight=\"1\" color=\"1\"/></indVals></ind>",
         true, "name cut to 16"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TZBInterface zb;
        ASSERT_TRUE(zb.mInitialFromText(Doc(c.entry)).ok());
        EXPECT_EQ(zb.mCount(), c.kept ? 1 : 0);
        EXPECT_TRUE(Mentions(zb, c.mentions))
            << (zb.mLoadProblems().empty() ? "" : zb.mLoadProblems()[0]);
        if (zb.mCount() == 0) continue;
        const PTIndicator ind = zb.mIndicator(0);
        // Only entries named after a built-in are reshaped: the row count and row types must equal
        // the spec and every read parameter default must be at least 1. Entries named X have no
        // calculation and skip these checks.
        if (ind->meCalc != TIndCalc::None) {
            const TBuiltinSpec& spec = BuiltinSpec(ind->meCalc);
            EXPECT_EQ(ind->mbyValCount, spec.rows);
            for (int k = 0; k < spec.rows; ++k)
                EXPECT_EQ(ind->maVal[static_cast<size_t>(k)].mbyValType, spec.RowType(k));
            for (int k = 0; k < spec.params; ++k)
                EXPECT_GE(ind->maDefVar[static_cast<size_t>(k)].mwDefault, 1);
        }
    }
    TZBInterface zb;
    // Depends on the order of cases: 8 is the over-counted X and 9 is the long value name. The
    // valCnt of 200 shrinks to the 2 v elements present, varCnt 9 with no p elements becomes 0,
    // type 99 becomes DNON, drawStyle 42 becomes dsJoinLine, and the value name is cut to its
    // first eight characters.
    ASSERT_TRUE(zb.mInitialFromText(Doc(cases[8].entry + cases[9].entry)).ok());
    const PTIndicator x = zb.mIndicator(0);
    EXPECT_EQ(x->mbyValCount, 2);
    EXPECT_EQ(x->mbyVarCount, 0);
    EXPECT_EQ(x->maVal[1].mbyValType, DNON);
    EXPECT_EQ(x->maValDrawStyle[1], dsJoinLine);
    EXPECT_EQ(zb.mIndicator(1)->maVal[0].mstrValName, "一二三四五六七八");
}

// Whatever the catalogue says, computing every accepted entry writes only inside the rows
// its record declares (the sanitizer build checks every write).
TEST(IndCatalogTest, NoCatalogueMakesTheEngineWritePastARow) {
    std::string inds;
    for (int i = 0; i < kBuiltinIndCount; ++i) {
        const TBuiltinSpec& spec = BuiltinSpec(static_cast<TIndCalc>(i));
        // Zero windows, negative windows and huge ones, and a row type the calculation
        // does not write.
        inds += Entry(spec.name, spec.rows,
                      std::vector<int>(spec.params, i % 3 == 0 ? 0 : (i % 3 == 1 ? -5 : 1 << 30)),
                      "", i % 2 ? 14 : 5);
    }
    TZBInterface zb;
    ASSERT_TRUE(zb.mInitialFromText(Doc(inds)).ok());
    ASSERT_EQ(zb.mCount(), kBuiltinIndCount);
    const std::vector<TKLineInfo> bars = SmallFixture();
    for (int i = 0; i < zb.mCount(); ++i) {
        TIndValues values;
        // Rows are sized from the record as loaded, so any repair to the row count is what the
        // engine writes into.
        values.mSetCount(zb.mIndicator(i), static_cast<int>(bars.size()));
        // The bars are also passed as their own index series, so built-ins that read an index have
        // one.
        zb.mGetIndValsEx(nullptr, 7, static_cast<uint16_t>(i), bars.data(),
                         static_cast<int>(bars.size()), values.mRows(), indRight, bars.data(),
                         static_cast<int>(bars.size()));
        for (int k = 0; k < values.mRowCount(); ++k) {
            for (int b = 0; b < values.mBars(); ++b) {
                // A row with no float array is a marker row, so its msTop is checked instead.
                const float v =
                    values.mValues(k) ? values.mValues(k)[b] : values.mMarks(k)[b].msTop;
                ASSERT_TRUE(std::isfinite(v)) << zb.mIndicator(i)->mstrIndName << " row " << k;
            }
        }
    }
}

}  // namespace
