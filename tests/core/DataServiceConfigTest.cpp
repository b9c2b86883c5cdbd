// Documents, web addresses, tabs, boards, tags, and the shipped configuration itself.
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "core/ListKinds.h"
#include "core/Protocol.h"

namespace {

class DataServiceConfigTest : public DataServiceFixture {
  protected:
    // Replaces element `name` of config.xml and recreates the service.
    void SetConfigElement(const std::string& name, const std::string& xml) {
        std::string config = dir_.Read("config.xml");
        const size_t a = config.find("<" + name + ">");
        const size_t b = config.find("</" + name + ">") + name.size() + 3;
        ASSERT_NE(a, std::string::npos);
        config.replace(a, b - a, xml);
        dir_.Write("config.xml", config);
        Create();
    }
};

TEST_F(DataServiceConfigTest, ShippedConfigurationIsConsistent) {
    StartAll();
    // Catalogue ids are positions and every field of the enumeration is there.
    const std::vector<TField>& fields = ds_->PLFields();
    ASSERT_EQ(fields.size(), static_cast<size_t>(kFieldIDCount));
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].meID, i);
        EXPECT_TRUE(fields[i].mbyNetField == 0 || fields[i].mbyNetField == i) << i;
    }
    EXPECT_EQ(fields[fidZhangFu].mbyNetField, fidZhangFu);
    for (int k = 0; k < kPLTabsKinds; ++k) {
        const auto kind = static_cast<TListFieldsType>(k);
        EXPECT_FALSE(ds_->mGetDefFields(kind).empty()) << k;
        EXPECT_EQ(ds_->mGetCusFields(kind).size(), ds_->mGetDefFields(kind).size()) << k;
        EXPECT_EQ(ds_->mGetFixedColCnt(kind), 3);
    }
    // The kinds with a special column set get theirs from "config.xml"; the others have none.
    for (int k = 0; k < kPLKinds; ++k) {
        const auto kind = static_cast<TPLType>(k);
        EXPECT_EQ(ds_->mGetSpecFields(kind).empty(), !ListKind(kind).specialSetSlot) << k;
    }
    // Plank tabs list the type document's board parents; each got its boards.
    ASSERT_EQ(ds_->PlankTabIdxes().size(), 3u);
    std::vector<std::string> parents;
    for (int32_t tab : ds_->PlankTabIdxes()) {
        const std::vector<int32_t>& sets = ds_->PLTabs()[tab];
        ASSERT_EQ(sets.size(), 3u);
        parents.push_back(ds_->CommSetList()[sets[0]].mstrName);
        EXPECT_EQ(ds_->CommSetList()[sets[1]].mstrCode, "B$880101");
        EXPECT_EQ(ds_->CommSetList()[sets[2]].meCommType, ctPLANK);
    }
    EXPECT_EQ(parents, (std::vector<std::string>{"行业", "概念", "地域"}));
    EXPECT_EQ(ds_->PLTabs2().size(), ds_->PLTabs().size());
    EXPECT_EQ(ds_->mGetTabBySet(0), 0);
    // Servers, web addresses, menus and view settings are there.
    ds_->mBeforeInit();
    ASSERT_EQ(ds_->mAllAddr().size(), 1u);
    EXPECT_EQ(ds_->mAllAddr()[0].m_nPort, 7709);
    EXPECT_EQ(ds_->WebAddresses().FWebHome.rfind("http://127.0.0.1:7710/", 0), 0u);
    EXPECT_FALSE(ds_->WebAddresses().FInfoURLs.empty());
    EXPECT_FALSE(ds_->CRMItems().empty());
    EXPECT_EQ(AttrInt(ds_->Config().ZSNode(), "AuctionStart"), 915);
    EXPECT_EQ(AttrInt(ds_->Config().ZSNode(), "AuctionEnd"), 925);
    EXPECT_TRUE(ds_->Config().UINode() && ds_->Config().ASNode() && ds_->Config().OverlyNode() &&
                ds_->Config().CommIndexNode());
    // Hot keys and formulas reach the wizard.
    cmds_.mPrepareMatchData("MACD", TMatchType::mtAnalyze);
    EXPECT_GE(cmds_.miMatchNum(), 1);
    cmds_.mPrepareMatchData("999999", TMatchType::mtNormal);
    ASSERT_GE(cmds_.miMatchNum(), 1);
    EXPECT_EQ(cmds_.mGetMatch(0).mpCmdItem->meCmdType, cdtHotKey);
}

TEST_F(DataServiceConfigTest, InfoListInsertsByIdAndPlankTabsListTheirParent) {
    SetConfigElement(
        "URLs",
        "<URLs><Home>h</Home><Download>ignored</Download>"
        "<Info id=\"0\" name=\"a\">ua</Info><Info id=\"1\" name=\"b\">ub</Info>"
        "<Info id=\"0\" name=\"c\">uc</Info><Info id=\"9\" name=\"d\">ud</Info></URLs>");
    ds_->mBeforeInit();
    std::vector<std::string> names;
    for (const TUrlRec& r : ds_->WebAddresses().FInfoURLs) names.push_back(r.strName);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(ds_->WebAddresses().FInfoURLs[0].strURL, "uc");
    EXPECT_EQ(ds_->WebAddresses().FWebHome, "h");

    SetConfigElement(
        "PLTabs",
        "<PLTabs><Tab type=\"1\"><S csID=\"20\"/><S csID=\"21\"/><S csID=\"22\"/></Tab>"
        "<Tab type=\"2\"><S csID=\"23\"/><S csID=\"24\"/></Tab>"
        "<Tab type=\"7\"><S csID=\"0\"/></Tab>"
        "<Tab type=\"0\"><S csID=\"0\"/><S csID=\"999\"/><S csID=\"1\"/></Tab></PLTabs>");
    StartToCodeTables();
    using V = std::vector<int32_t>;
    ASSERT_EQ(ds_->PLTabs().size(), 4u);
    EXPECT_EQ(ds_->PLTabs()[0], V{20});
    EXPECT_EQ(ds_->PLTabs()[1], (V{23, 24}));
    EXPECT_TRUE(ds_->PLTabs()[2].empty());
    EXPECT_EQ(ds_->PLTabs()[3], (V{0, 1}));  // a set index past the list is dropped
    EXPECT_EQ(ds_->PlankTabIdxes(), V{0});
    EXPECT_EQ(ds_->OilTabIdx(), 1);
    EXPECT_EQ(ds_->mGetTabBySet(24), 1);
    EXPECT_EQ(ds_->mGetTabBySet(29), -1);
}

TEST_F(DataServiceConfigTest, BoardsSetsAndMemberships) {
    StartToCodeTables();
    AnswerCodeTables();
    const int32_t tab = ds_->PlankTabIdxes()[0];  // 行业
    AnswerPlanks(tab, {{"880101", "银行"}, {"880102", "白酒"}});
    const std::vector<int32_t> sets = ds_->PLTabs()[tab];
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(ds_->mGetPlankByTabAndSubIdx(tab, 1), sets[2]);
    EXPECT_EQ(ds_->mGetPlankByTabAndSubIdx(tab, 5), -1);
    int32_t set = 0, parent = 0;
    ds_->mFindPlankByCode("B$880102", &set, &parent);
    EXPECT_EQ(set, sets[2]);
    EXPECT_EQ(parent, sets[0]);
    ds_->mFindPlankByCode("B$000000", &set, &parent);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(parent, -1);
    EXPECT_EQ(ds_->mFindSetByName("创业板"), 3);
    EXPECT_EQ(ds_->mFindSetByName("没有"), -1);
    // The condition-selection range of the tab lists the boards.
    const pugi::xml_node scope = ChildByAttr(ds_->Config().CSSNode(), "Name", "范围");
    EXPECT_EQ(AttrText(ChildByAttr(scope, "Name", "行业"), "Content"), "银行;白酒");

    // A repeated answer reuses the set indexes instead of appending copies.
    const size_t set_count = ds_->CommSetList().size();
    AnswerPlanks(tab, {{"880101", "银行"}, {"880102", "白酒"}});
    EXPECT_EQ(ds_->CommSetList().size(), set_count);
    EXPECT_EQ(ds_->PLTabs()[tab], sets);

    // Memberships: the parent set's id and the board's sub-index name the board.
    const uint32_t parent_id = ds_->CommSetList()[sets[0]].mcID;
    TCommodity* pufa = ds_->mGetCommByCode("SH600000");
    const auto stk_plank = [&](const std::vector<TPlankRef>& refs) {
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeStkPlankAnswer(w, refs);
        Deliver(msg::kStkPlank, StkPlankTag(0, 1), body);
    };
    stk_plank({{parent_id, 1}, {parent_id, 9}, {12345, 0}});
    ASSERT_EQ(pufa->Planks().size(), 1u);
    EXPECT_EQ(pufa->mstrIndustry(), "白酒");
    EXPECT_EQ(notify_.Count("mDispStkPlank"), 1);
    stk_plank({});  // empty: nothing happens
    EXPECT_EQ(pufa->Planks().size(), 1u);
    // A whole exchange; records past the list are not read.
    AnswerMktStkPlank(1, std::vector<std::vector<TPlankRef>>(6, {{parent_id, 0}}));
    EXPECT_EQ(ds_->mGetCommByCode("SZ000001")->mstrIndustry(), "银行");
    EXPECT_EQ(ds_->mGetCommByCode("SZ399001")->mstrIndustry(), "银行");
}

TEST_F(DataServiceConfigTest, StockTagsRemoveSetAndApply) {
    StartAll();
    TCommodity* pufa = ds_->mGetCommByCode("SH600000");
    TCommodity* moutai = ds_->mGetCommByCode("SH600519");
    ds_->mSetTagInXML(pufa, 3);
    ds_->mSetTagInXML(moutai, 0);
    ds_->mSetTagInXML(pufa, 5);
    ds_->mSetTagInXML(moutai, -1);
    const pugi::xml_node tags = ds_->Config().CustomXML().Child("StockTags");
    ASSERT_EQ(std::distance(tags.children().begin(), tags.children().end()), 1);
    EXPECT_EQ(AttrInt(tags.first_child(), "id"), 5);
    EXPECT_EQ(AttrText(tags.first_child(), "code"), "SH600000");

    // The next run applies the stored tags once the tables are in; the removed one is gone.
    Create();
    StartToCodeTables();
    AnswerCodeTables();
    EXPECT_EQ(ds_->mGetCommByCode("SH600000")->Tag(), 5);
    EXPECT_EQ(ds_->mGetCommByCode("SH600519")->Tag(), -1);
}

}  // namespace
