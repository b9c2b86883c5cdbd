// The quote-board column model: loading, the user's edits, and the request id counter.
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "core/Field.h"

namespace {

// SetUp stops after the market base, which is enough for the column sets to be loaded from
// config.xml.
class DataServiceFieldsTest : public DataServiceFixture {
  protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartToCodeTables();
    }
    // The ids of the user's column set, the one the edit methods change. DefIds reads the default
    // set.
    std::vector<int> Ids(TListFieldsType kind) const {
        std::vector<int> out;
        for (const TField& f : ds_->mGetCusFields(kind)) out.push_back(f.meID);
        return out;
    }
    std::vector<int> DefIds(TListFieldsType kind) const {
        std::vector<int> out;
        for (const TField& f : ds_->mGetDefFields(kind)) out.push_back(f.meID);
        return out;
    }
};

// The fontStyles text is read as one flag per character position. "1001" sets the first and fourth
// flags (bold, strikeout), and "0110" sets the middle two (italic, underline). An empty text gives
// 0.
TEST(FieldTest, AttributesAndDefaults) {
    pugi::xml_document doc;
    doc.load_string(
        "<f id=\"4\" name=\"涨幅%\" type=\"0\" fontStyles=\"1001\" netID=\"4\" isDyna=\"1\"/>"
        "<g id=\"72\"/><h name=\"no id\"/>");
    TField f;
    ASSERT_TRUE(FieldFromXml(doc.child("f"), &f));
    EXPECT_EQ(f.meID, fidZhangFu);
    EXPECT_EQ(f.mstrName, "涨幅%");
    EXPECT_TRUE(f.mbDyna);
    EXPECT_EQ(f.mFontStyles, fsBold | fsStrikeOut);
    EXPECT_EQ(f.mbyNetField, 4);
    // Missing attributes take the documented defaults.
    EXPECT_EQ(f.mbyPrec, 2);
    EXPECT_EQ(f.miWidth, 70);
    EXPECT_EQ(f.miFontColor, 9474192);
    EXPECT_EQ(f.mstrFontName, "System");
    EXPECT_EQ(f.mbyFontCharset, 134);
    EXPECT_EQ(f.miFontSize, 13);
    EXPECT_FALSE(FieldFromXml(doc.child("g"), &f));  // past the enumeration
    EXPECT_FALSE(FieldFromXml(doc.child("h"), &f));
    EXPECT_EQ(ParseFontStyles("0110"), fsItalic | fsUnderline);
    EXPECT_EQ(ParseFontStyles(""), 0);
}

// Each step is checked against a copy of the default set with the same change applied. Deleting at
// 4 shifts the later columns left. Width changes land only in the user's set. Back to default
// restores both the ids and the width of 40.
TEST_F(DataServiceFieldsTest, EditsChangeOnlyTheUsersSet) {
    const std::vector<int> def = DefIds(lftIndex);
    ASSERT_GT(def.size(), 4u);
    ds_->mPLReplaceField(lftIndex, 3, fidHSL);
    std::vector<int> want = def;
    want[3] = fidHSL;
    EXPECT_EQ(Ids(lftIndex), want);

    ds_->mPLDeleteField(lftIndex, 4);
    want.erase(want.begin() + 4);
    EXPECT_EQ(Ids(lftIndex), want);

    // An inserted column shows the field whose id is the kind's fixed-column count.
    ds_->mPLInsertField(lftIndex, 3);
    want.insert(want.begin() + 3, ds_->mGetFixedColCnt(lftIndex));
    EXPECT_EQ(Ids(lftIndex), want);

    ds_->mPLSetFieldSize(lftIndex, 0, 123);
    EXPECT_EQ(ds_->mGetCusFields(lftIndex)[0].miWidth, 123);
    EXPECT_EQ(ds_->mGetDefFields(lftIndex)[0].miWidth, 40);
    EXPECT_EQ(DefIds(lftIndex), def);

    // Indexes at or past the end change nothing.
    const size_t n = Ids(lftIndex).size();
    ds_->mPLDeleteField(lftIndex, static_cast<int32_t>(n));
    ds_->mPLInsertField(lftIndex, -1);
    ds_->mPLReplaceField(lftIndex, 999, 1);
    EXPECT_EQ(Ids(lftIndex), want);

    // Back to default forgets the widths.
    ds_->mPLBackToDefault(lftIndex);
    EXPECT_EQ(Ids(lftIndex), def);
    EXPECT_EQ(ds_->mGetCusFields(lftIndex)[0].miWidth, 40);
}

// Without a stored element of type 2, edits of that kind are ignored until mPLBackToDefault writes
// the default set into the custom document.
TEST_F(DataServiceFieldsTest, BackToDefaultCreatesAMissingSet) {
    pugi::xml_node cus = ds_->Config().CustomXML().Child("PLCusFields");
    cus.remove_child(ChildByAttr(cus, "type", "2"));
    ds_->mPLReplaceField(lftFuture, 3, fidHSL);  // no set stored yet: nothing happens
    EXPECT_EQ(Ids(lftFuture), DefIds(lftFuture));
    ds_->mPLBackToDefault(lftFuture);
    ASSERT_TRUE(ChildByAttr(cus, "type", "2"));
    ds_->mPLReplaceField(lftFuture, 3, fidHSL);
    EXPECT_EQ(Ids(lftFuture)[3], fidHSL);
}

// Edits are written to the custom document, so a recreated service reads them back. The appended
// id 500 is past the enumeration and is dropped, leaving the set the same size as the default.
TEST_F(DataServiceFieldsTest, CustomSetsSurviveARestartAndUnknownIdsAreSkipped) {
    ds_->mPLReplaceField(lftStock, 5, fidZSZ);
    pugi::xml_node set = ChildByAttr(ds_->Config().CustomXML().Child("PLCusFields"), "type", "1");
    SetAttr(set.append_child("Field"), "id", int64_t{500});
    Create();
    StartToCodeTables();
    const std::vector<int> ids = Ids(lftStock);
    ASSERT_EQ(ids.size(), DefIds(lftStock).size());
    EXPECT_EQ(ids[5], fidZSZ);
}

// The second call gives first+1, and 65534 further calls follow. The next value is first+1 again,
// so the counter cycles through 65535 values and skips 0xFFFF.
TEST_F(DataServiceFieldsTest, SpecialSetsAndRequestIds) {
    EXPECT_TRUE(ds_->mGetSpecFields(pltNormal).empty());
    EXPECT_TRUE(ds_->mGetSpecFields(pltConSel).empty());
    EXPECT_EQ(ds_->mGetSpecFixedColCnt(pltPlate), 2);
    EXPECT_EQ(ds_->mGetSpecFields(pltStkPlank)[0].miWidth, 90);  // width from the set
    // Request ids wrap around without ever taking 0xFFFF, which views keep for "none".
    const uint16_t first = ds_->PLReqID();
    EXPECT_EQ(ds_->PLReqID(), static_cast<uint16_t>(first + 1));
    bool none = false;
    for (int i = 0; i < 65534; ++i) none |= ds_->PLReqID() == 0xFFFF;
    EXPECT_FALSE(none);
    EXPECT_EQ(ds_->PLReqID(), static_cast<uint16_t>(first + 1));  // wrapped around
}

}  // namespace
