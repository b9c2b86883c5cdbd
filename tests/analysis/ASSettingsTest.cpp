// The K-line view's settings in "custom.xml": the shipped document gives daily candles with
// MA over VOL and MACD; written settings read back; a document without "AS", "Overly" or
// "ZS" is damaged; values out of range fall back.
#include <gtest/gtest.h>

#include "core/ASSettings.h"
#include "core/XmlDocument.h"

namespace {

// ZT_INSTALL_DIR has to expand to a string literal, because it is joined to "/custom.xml" by
// adjacent-literal concatenation.
void LoadShipped(TXmlDocument& doc) {
    ASSERT_TRUE(doc.Load(ZT_INSTALL_DIR "/custom.xml").ok());
}

TEST(ASSettings, ShippedDocumentShowsDailyMAOverVolAndMacd) {
    TXmlDocument doc;
    LoadShipped(doc);
    TASSettings s;
    // ReadASSettings returns false only for a damaged document (see the last test), so the shipped
    // file must read cleanly.
    ASSERT_TRUE(ReadASSettings(doc, &s));
    EXPECT_EQ(s.kLineType, 7);
    EXPECT_EQ(s.cqTag, 0);
    ASSERT_EQ(s.windows[0].inds.size(), 2u);
    // Slot 0 of the price window holds type 0 ahead of MA, and the last test shows that this entry
    // is always put first.
    EXPECT_EQ(s.windows[0].inds[0].type, 0);
    EXPECT_EQ(s.windows[0].inds[1].name, "MA");
    EXPECT_EQ(s.windows[1].inds.at(0).name, "VOL");
    EXPECT_EQ(s.windows[2].inds.at(0).name, "MACD");
    EXPECT_TRUE(s.windows[1].visible && s.windows[2].visible);
    EXPECT_FALSE(s.isOverly);
}

TEST(ASSettings, WrittenSettingsReadBack) {
    TXmlDocument doc;
    LoadShipped(doc);
    TASSettings s;
    ASSERT_TRUE(ReadASSettings(doc, &s));
    s.kLineType = 8;
    s.cqTag = 1;
    s.coordProperty = 2;
    s.isHideInd = true;
    s.windows[0].inds = {{0, "KLINE"}, {1, "BOLL"}};
    // The aggregate gives visible first, then the indicator list: window 2 becomes hidden and
    // holds KDJ alone.
    s.windows[2] = {false, {{1, "KDJ"}}};
    s.isOverly = true;
    // Only slot 1 is set, so slot 0 has to read back as inactive.
    s.overly[1] = {true, 1, 42};
    WriteASSettings(doc, s);
    TXmlDocument again;
    // Reading back from the written text, not from the same object, checks that WriteASSettings
    // produces XML that a fresh document can load.
    ASSERT_TRUE(again.LoadText(doc.ToText(), "custom.xml").ok());
    TASSettings r;
    ASSERT_TRUE(ReadASSettings(again, &r));
    EXPECT_EQ(r.kLineType, 8);
    EXPECT_EQ(r.cqTag, 1);
    EXPECT_EQ(r.coordProperty, 2);
    EXPECT_TRUE(r.isHideInd);
    ASSERT_EQ(r.windows[0].inds.size(), 2u);
    EXPECT_EQ(r.windows[0].inds[1].name, "BOLL");
    EXPECT_FALSE(r.windows[2].visible);
    EXPECT_EQ(r.windows[2].inds.at(0).name, "KDJ");
    EXPECT_TRUE(r.isOverly);
    EXPECT_FALSE(r.overly[0].active);
    EXPECT_TRUE(r.overly[1].active);
    EXPECT_EQ(r.overly[1].id, 42);
}

TEST(ASSettings, MissingElementsAreDamageAndBadValuesFallBack) {
    // Each pass starts from a new copy of the shipped document, so exactly one of the three
    // elements is missing at a time.
    for (const char* missing : {"AS", "Overly", "ZS"}) {
        TXmlDocument doc;
        LoadShipped(doc);
        doc.root().remove_child(missing);
        TASSettings s;
        EXPECT_FALSE(ReadASSettings(doc, &s)) << missing;
    }
    TXmlDocument doc;
    // A minimal document: Day 99 is out of range, Overly is empty, and AS has bad attribute values
    // and one window that lists only MA.
    ASSERT_TRUE(doc.LoadText(R"(<Custom><ZS Day="99"/><Overly/>
        <AS KlineType="6" CQTag="7" CoordProperty="-1"><Window><Ind Type="1" Name="MA"/></Window>
        </AS></Custom>)",
                             "custom.xml")
                    .ok());
    TASSettings s;
    ASSERT_TRUE(ReadASSettings(doc, &s));
    EXPECT_EQ(s.kLineType, 7) << "slot 6 is not a period";
    EXPECT_EQ(s.cqTag, 0);
    EXPECT_EQ(s.coordProperty, 0);
    // The out-of-range Day falls back to 1.
    EXPECT_EQ(s.zsDay, 1);
    // The window lists only MA, yet two entries are read, because the candles are inserted ahead
    // of it.
    ASSERT_EQ(s.windows[0].inds.size(), 2u) << "the candles come first in any case";
    EXPECT_EQ(s.windows[0].inds[0].type, 0);
    EXPECT_EQ(s.windows[1].inds.at(0).name, "VOL") << "windows not in the document keep theirs";
}

}  // namespace
