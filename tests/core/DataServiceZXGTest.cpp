// Watchlists in "custom.xml" and the strategy catalogue in "CFG/catalog.dat".
#include <gtest/gtest.h>

#include "DataServiceFixture.h"

namespace {

// Helpers here change the logged-in user, list watchlist names in order, and replace the ZXGs
// element of custom.xml with a parsed fragment.
class DataServiceZXGTest : public DataServiceFixture {
  protected:
    void Login(const std::string& name) { ds_->SetmUserInfo(TUserInfo{name, "digest", 0}); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const TCusPlank& l : ds_->ZXGs()) out.push_back(l.mstrName);
        return out;
    }
    // The old element is removed first, so the copied fragment is the only ZXGs element.
    void SetZXGs(const std::string& xml) {
        pugi::xml_node root = ds_->Config().CustomXML().root();
        root.remove_child("ZXGs");
        pugi::xml_document frag;
        ASSERT_TRUE(frag.load_string(xml.c_str()));
        root.append_copy(frag.first_child());
    }
};

TEST_F(DataServiceZXGTest, FirstStartDefaults) {
    // The loop runs for the guest (empty name) and for a logged-in user.
    for (const std::string user : {"", "alice"}) {
        Login(user);
        ds_->mLoadZXGs();
        EXPECT_EQ(Names(), (std::vector<std::string>{"我的自选", "自选1", "自选2", "自选3", "自选4",
                                                     "自选5"}));
        for (size_t i = 0; i < ds_->ZXGs().size(); ++i) {
            const TCusPlank& l = ds_->ZXGs()[i];
            EXPECT_EQ(l.miID, static_cast<int32_t>(i));
            EXPECT_EQ(l.mbyChange, 0);
            // Each list is linked to a security set of the same name.
            EXPECT_EQ(ds_->CommSetList()[l.miSetIndex].mstrName, l.mstrName);
            // Only the default list of a logged-in user is a cloud list, group 0.
            EXPECT_EQ(l.mbCloud, i == 0 && !user.empty()) << user << " " << i;
        }
        // Stored under the user's Item; loading again reads them back unchanged.
        const pugi::xml_node item =
            ChildByAttr(ds_->Config().CustomXML().Child("ZXGs"), "UserName", user);
        ASSERT_TRUE(item);
        EXPECT_EQ(std::distance(item.children("ZXG").begin(), item.children("ZXG").end()), 6);
        const size_t sets = ds_->CommSetList().size();
        ds_->mLoadZXGs();
        EXPECT_EQ(ds_->ZXGs().size(), 6u);
        // Loading again reuses the lists' sets instead of adding new ones.
        EXPECT_EQ(ds_->CommSetList().size(), sets);  // the lists' sets are reused
    }
    // Each user gets their own Item, so the two runs leave exactly two.
    EXPECT_EQ(std::distance(ds_->Config().CustomXML().Child("ZXGs").children().begin(),
                            ds_->Config().CustomXML().Child("ZXGs").children().end()),
              2);
}

// Only bob's first Item is read; carol's Item and the later bob Item are ignored.
TEST_F(DataServiceZXGTest, ReadsOnlyTheFirstItemOfTheUserAndPutsCloudListsFirst) {
    Login("bob");
    SetZXGs(
        "<ZXGs>"
        "<Item UserName=\"carol\"><ZXG id=\"0\" name=\"other\" isCloud=\"0\"/></Item>"
        "<Item UserName=\"bob\">"
        "  <ZXG id=\"3\" name=\"local\" isCloud=\"0\">"
        "    <comm code=\"SH600000\" date=\"20240105\" price=\"10.5\" hold=\"300\"/>"
        "    <comm date=\"20240105\"/>"
        "    <comm code=\"SZ000001\"/>"
        "  </ZXG>"
        "  <ZXG id=\"0\" name=\"cloud0\" isCloud=\"1\" group=\"0\" ver=\"9000000000\"/>"
        "  <ZXG id=\"7\" name=\"cloud2\" isCloud=\"1\" group=\"2\" ver=\"5\"/>"
        "</Item>"
        "<Item UserName=\"bob\"><ZXG id=\"0\" name=\"ignored\" isCloud=\"0\"/></Item>"
        "</ZXGs>");
    ds_->mLoadZXGs();
    // Cloud lists come before the local list, in the order checked here.
    EXPECT_EQ(Names(), (std::vector<std::string>{"cloud2", "cloud0", "local"}));
    const TCusPlank& local = ds_->ZXGs()[2];
    // A member without a code is skipped; a member with only a code gets zero price and hold.
    ASSERT_EQ(local.mMembers.size(), 2u);  // the member without a code is skipped
    EXPECT_FLOAT_EQ(local.mMembers[0].msCostPrice, 10.5f);
    EXPECT_EQ(local.mMembers[0].mi64Hold, 300);
    EXPECT_EQ(local.mMembers[0].miSelDate, 20240105);
    EXPECT_EQ(local.mMembers[1].msCostPrice, 0);
    EXPECT_EQ(local.mMembers[1].mi64Hold, 0);
    // A version above 32 bits is read back intact.
    EXPECT_EQ(ds_->ZXGs()[1].mui64Ver, 9000000000);
    EXPECT_EQ(ds_->ZXGs()[0].mbyGroup, 2);
    // The new list ID is one past the highest ID read, which is 7.
    EXPECT_EQ(ds_->GetNewZXGID(), 8);
}

TEST_F(DataServiceZXGTest, MembersAndListsAreStored) {
    ds_->mLoadZXGs();
    TZXMember m;
    m.mstrCode = "SH600519";
    m.miSelDate = 20240105;
    m.msCostPrice = 1700.25f;
    ds_->ZXGs()[1].mMembers.push_back(m);
    // The member is added both to the list in memory and to the stored XML.
    ds_->mAddZXGNode(false, 1, m);
    m.mstrCode = "SZ000001";
    ds_->ZXGs()[1].mMembers.push_back(m);
    ds_->mAddZXGNode(false, 1, m);
    ds_->mDelZXGNode(false, 1, "SH600519");
    ds_->ZXGs()[2].mstrName = "改名";
    ds_->mSetZXG(2);
    ds_->mDelZXG(5);
    ASSERT_TRUE(ds_->mSaveCustomXML().ok());

    // A fresh service reads back only what `mSaveCustomXML` wrote.
    Create();
    ds_->mLoadZXGs();
    // The deleted list stays deleted: the numbered lists are only made on a first start.
    EXPECT_EQ(Names(), (std::vector<std::string>{"我的自选", "自选1", "改名", "自选3", "自选4"}));
    ASSERT_EQ(ds_->ZXGs()[1].mMembers.size(), 1u);
    EXPECT_EQ(ds_->ZXGs()[1].mMembers[0].mstrCode, "SZ000001");
    EXPECT_FLOAT_EQ(ds_->ZXGs()[1].mMembers[0].msCostPrice, 1700.25f);
}

// The import marker is kept per account, with the name "guest" used when nobody is logged in.
TEST_F(DataServiceZXGTest, ImportMarkerPerAccount) {
    EXPECT_FALSE(ds_->mGetEnteredZX());
    ds_->mSetEnteredZX();
    EXPECT_TRUE(ds_->mGetEnteredZX());
    EXPECT_TRUE(ChildByAttr(ds_->Config().CustomXML().Child("ImportZX"), "name", "guest"));
    Login("alice");
    EXPECT_FALSE(ds_->mGetEnteredZX());
    ds_->mSetEnteredZX();
    // Setting the marker twice adds no second entry, so only the guest's and alice's entries
    // exist.
    ds_->mSetEnteredZX();
    const pugi::xml_node import = ds_->Config().CustomXML().Child("ImportZX");
    EXPECT_EQ(std::distance(import.children().begin(), import.children().end()), 2);
    // Without the element nothing is recorded.
    ds_->Config().CustomXML().root().remove_child("ImportZX");
    ds_->mSetEnteredZX();
    EXPECT_FALSE(ds_->mGetEnteredZX());
}

TEST_F(DataServiceZXGTest, CatalogueRoundTripPerAccount) {
    Login("alice");
    ds_->mLoadCatalog();
    TCatalog* c = ds_->Ctlg();
    ASSERT_NE(c, nullptr);
    // A new account's catalogue starts as group 1 with no members.
    EXPECT_EQ(c->mbyGroup, 1);
    EXPECT_TRUE(c->mMembers.empty());
    c->mstrOder = "1;3;";
    c->mui64Ver = 12;
    auto m = std::make_unique<TCtlgMember>();
    m->mbyGroupID = 3;
    m->mstrName = "低估值";
    m->mui64Ver = 4;
    m->mDate = "{\"10\": 0}";
    c->mMembers.push_back(std::move(m));
    ASSERT_TRUE(ds_->mSaveCtlgToXML().ok());

    Create();
    Login("alice");
    ds_->mLoadCatalog();
    c = ds_->Ctlg();
    EXPECT_EQ(c->mstrOder, "1;3;");
    EXPECT_EQ(c->mui64Ver, 12u);
    ASSERT_NE(c->mFindMember(3), nullptr);
    EXPECT_EQ(c->mFindMember(3)->mDate, "{\"10\": 0}");
    EXPECT_EQ(c->mFindMember(3)->mstrName, "低估值");
    // Another account starts with an empty catalogue of its own.
    Login("bob");
    ds_->mLoadCatalog();
    EXPECT_TRUE(ds_->Ctlg()->mMembers.empty());
    EXPECT_TRUE(ds_->Ctlg()->mstrOder.empty());
}

}  // namespace
