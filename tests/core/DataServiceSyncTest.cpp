// Cloud sync of watchlists and the strategy catalogue with the account server.
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "core/ProtoSync.h"
#include "core/Protocol.h"

namespace {

// Logs in a user before the code tables are loaded, so the start-up runs the logged-in sync path,
// then clears the request log.
class DataServiceSyncTest : public DataServiceFixture {
  protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        ds_->SetmUserInfo(TUserInfo{"alice", "0123456789abcdef0123456789abcdef", 0});
        StartToCodeTables();
        AnswerCodeTables();
        net_.Clear();
    }
    // Builds a download answer carrying a result code, group, version, optional name, member
    // records and text, and delivers it under the given tag.
    void DownloadAnswer(uint32_t tag, uint8_t result, uint8_t group, int64_t version,
                        const std::vector<TSyncMemberRecord>& members, const std::string& text = "",
                        const std::string& name = "") {
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeSyncDownloadAnswer(w, result, group, version, name, members, text);
        Deliver(msg::kSyncDownload, tag, body);
    }
    // List 0 is the default watchlist, the one that syncs with the cloud for a logged-in user.
    TCusPlank& Default() { return ds_->ZXGs()[0]; }
};

TEST_F(DataServiceSyncTest, StartupOfALoggedInUserEndsWithTheDownloads) {
    FinishAfterCodeTables();
    EXPECT_EQ(notify_.Count("mAfterInit"), 0);  // the watchlist answer finishes start-up
    const std::vector<TSentRequest> asks = net_.Of(msg::kSyncDownload);
    // Catalogue groups are tagged kCatalogTagBase + g, use the paged attribute and a short body;
    // the watchlist request is tagged 0 and carries a full sync head naming the user.
    ASSERT_EQ(asks.size(), 12u);  // catalogue groups 0-10, then watchlist group 0
    for (int g = 0; g <= 10; ++g) {
        EXPECT_EQ(asks[g].head.m_nExpandInfo, kCatalogTagBase + g);
        EXPECT_EQ(asks[g].head.m_wAttr, msg::kAttrPage);
        EXPECT_EQ(asks[g].body.size(), kSyncShortRequestSize);
    }
    EXPECT_EQ(asks[11].head.m_nExpandInfo, 0u);
    TSyncHead head;
    ASSERT_TRUE(DecodeSyncHead(asks[11].body.data(), asks[11].body.size(), &head).ok());
    EXPECT_EQ(head.userName, "alice");
    EXPECT_EQ(head.object, soWatchlist);

    // The watchlist answer ends the start-up once; a later download does not repeat it.
    DownloadAnswer(0, kSyncNothing, 0, 0, {});
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
    DownloadAnswer(0, 0, 0, 3, {});
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
}

TEST_F(DataServiceSyncTest, StartupWithoutACloudListEndsWithoutWaiting) {
    // Without a cloud list there is no watchlist download to wait for, so start-up ends at once
    // and the watchlist status bit is set.
    Default().mbCloud = false;
    FinishAfterCodeTables();
    EXPECT_TRUE(net_.Of(msg::kSyncDownload).size() == 11u);  // only the catalogue groups
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
    EXPECT_TRUE(ds_->miStatus() & dsbit::kZXGs);
}

TEST_F(DataServiceSyncTest, UploadSendsAtMost42Members) {
    ASSERT_TRUE(Default().mbCloud);
    // Forty-three members are added, one more than the upload limit.
    for (int i = 0; i < 43; ++i) {
        TZXMember m;
        m.mstrCode = "SH6" + std::to_string(10000 + i).substr(0, 5);
        m.miSelDate = 20240105;
        Default().mMembers.push_back(m);
    }
    Default().mui64Ver = 17;
    ds_->mAskUploadZX(0);
    // The user gets exactly one hint that the extra members will not be synced.
    ASSERT_EQ(notify_.hints.size(), 1u);
    EXPECT_EQ(notify_.hints[0], "系统最多只能将42支自选股同步到云端，多余的自选股将不被同步。");
    const std::vector<TSentRequest> up = net_.Of(msg::kSyncUpload);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].body.size(), 2126u);
    TSyncUploadRequest q;
    ASSERT_TRUE(DecodeSyncUploadRequest(up[0].body.data(), up[0].body.size(), &q).ok());
    EXPECT_EQ(q.head.version, 17);
    EXPECT_EQ(q.name, "我的自选");
    // The 42nd member, index 41, is the last one sent; the request carries the list's version 17
    // and its name.
    EXPECT_EQ(SyncMemberCode(q.members[41]), Default().mMembers[41].mstrCode);

    // The answer's version is kept and stored.
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeSyncUploadAnswer(w, 0, 18);
    Deliver(msg::kSyncUpload, 0, body);
    // The version returned in the answer, 18, replaces the local one, and the upload view is
    // notified once.
    EXPECT_EQ(Default().mui64Ver, 18);
    EXPECT_EQ(notify_.Count("mDispUploadZX"), 1);
    // Groups without a cloud list send nothing.
    net_.Clear();
    // List 3 is not a cloud list, so neither an upload nor a download is sent.
    ds_->mAskUploadZX(3);
    ds_->mAskDownloadZX(3);
    EXPECT_TRUE(net_.sent.empty());
}

TEST_F(DataServiceSyncTest, DownloadReplacesTheListKeepingKnownCodes) {
    TZXMember old;
    old.mstrCode = "SH600519";
    Default().mMembers.push_back(old);
    // The download replaces the whole list: the old member goes, and a code unknown to the tables
    // is dropped.
    DownloadAnswer(0, 0, 0, 99,
                   {MakeSyncMember("SZ000001", 20240102, 11.5f, 100),
                    MakeSyncMember("SH688999", 20240103, 5.0f, 0),  // unknown here: dropped
                    MakeSyncMember("SH600000", 20240104, 10.0f, 0)});
    ASSERT_EQ(Default().mMembers.size(), 2u);
    EXPECT_EQ(Default().mMembers[0].mstrCode, "SZ000001");
    EXPECT_EQ(Default().mMembers[0].mi64Hold, 100);
    EXPECT_FLOAT_EQ(Default().mMembers[0].msCostPrice, 11.5f);
    EXPECT_EQ(Default().mui64Ver, 99);
    EXPECT_TRUE(ds_->miStatus() & dsbit::kZXGs);
    // Stored in custom.xml under the user.
    const pugi::xml_node item =
        ChildByAttr(ds_->Config().CustomXML().Child("ZXGs"), "UserName", "alice");
    const pugi::xml_node zxg = ChildByAttr(item, "id", "0");
    EXPECT_EQ(AttrInt(zxg, "ver"), 99);
    // The new version and both kept members are written under the user's Item in the ZXG with id
    // 0.
    EXPECT_EQ(std::distance(zxg.children("comm").begin(), zxg.children("comm").end()), 2);
}

TEST_F(DataServiceSyncTest, DownloadResults) {
    struct Case {
        uint8_t result;
        bool bit;
    } cases[] = {{kSyncNothing, true}, {5, false}};
    for (const Case& c : cases) {
        // The status bit is cleared each round so that each result proves on its own whether it
        // sets the bit.
        ds_->SetmiStatus(ds_->miStatus() & ~dsbit::kZXGs);
        TZXMember m;
        m.mstrCode = "SH600000";
        Default().mMembers = {m};
        // Neither result applies the members or the version 50; `kSyncNothing` still sets the
        // status bit, result 5 does not.
        DownloadAnswer(0, c.result, 0, 50, {});
        EXPECT_EQ((ds_->miStatus() & dsbit::kZXGs) != 0, c.bit) << int{c.result};
        EXPECT_EQ(Default().mMembers.size(), 1u);  // unchanged
        EXPECT_NE(Default().mui64Ver, 50);
    }
    // Both result codes are passed on to the view in the order they arrived.
    EXPECT_EQ(notify_.downloadResults, (std::vector<int32_t>{kSyncNothing, 5}));
    // A short answer and one arriving after the connection broke are ignored.
    Deliver(msg::kSyncDownload, 0, std::vector<uint8_t>(43, 0));
    ds_->mDisconnect();
    DownloadAnswer(0, 0, 0, 51, {});
    EXPECT_EQ(Default().mMembers.size(), 1u);
}

TEST_F(DataServiceSyncTest, CatalogueSync) {
    TCatalog* c = ds_->Ctlg();
    ASSERT_NE(c, nullptr);
    ds_->mAskUploadCtlg(3);  // no such member: nothing is sent
    EXPECT_TRUE(net_.sent.empty());

    // A group-0 catalogue answer stores the order text and version on the catalogue itself.
    DownloadAnswer(kCatalogTagBase + 0, 0, 0, 7, {}, "2;1;");
    EXPECT_EQ(c->mstrOder, "2;1;");
    EXPECT_EQ(c->mui64Ver, 7u);
    // An answer for another group creates or updates that member, with the name taken from the
    // answer and the text stored in `mDate`.
    DownloadAnswer(kCatalogTagBase + 2, 0, 2, 3, {}, "{\"17\": 1}", "低价股");
    ASSERT_NE(c->mFindMember(2), nullptr);
    EXPECT_EQ(c->mFindMember(2)->mstrName, "低价股");
    EXPECT_EQ(c->mFindMember(2)->mDate, "{\"17\": 1}");
    EXPECT_TRUE(ds_->miStatus() & dsbit::kCatalog);
    // An answer for group 2 that names another group deletes the member.
    DownloadAnswer(kCatalogTagBase + 2, 0, 4, 3, {}, "x");
    EXPECT_EQ(c->mFindMember(2), nullptr);

    DownloadAnswer(kCatalogTagBase + 5, 0, 5, 1, {}, "{}", "策略");
    ds_->mAskUploadCtlg(5);
    ds_->mAskUploadCtlg(0);
    const std::vector<TSentRequest> up = net_.Of(msg::kSyncUpload);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].head.m_nExpandInfo, kCatalogTagBase + 5);
    // The member's upload body ends with its 2-byte text "{}", while the group-0 upload carries
    // the 4-byte order text "2;1;".
    EXPECT_EQ(up[0].body.size(), kSyncPayloadOffset + 2);
    EXPECT_EQ(up[1].body.size(), kSyncPayloadOffset + 4);  // the order text
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeSyncUploadAnswer(w, 0, 8);
    Deliver(msg::kSyncUpload, kCatalogTagBase + 5, body);
    EXPECT_EQ(c->mFindMember(5)->mui64Ver, 8);

    // Deleting sends one delete request and removes the member locally at once.
    ds_->mAskDeleteCtlg(5);
    EXPECT_EQ(net_.Of(msg::kSyncDelete).size(), 1u);
    EXPECT_EQ(c->mFindMember(5), nullptr);
}

}  // namespace
