/*
 * Checks the sync message bodies for watchlists and catalogs: upload, upload answer, short request
 * and download answer. Head builds a fixed TSyncHead whose user, 32-character password and version
 * 7 appear in every body. Sizes are a fixed part plus 48 bytes per member or the raw text length.
 * Decoders refuse a body that is off by one byte, and the answer decoders take a bool selecting
 * one of two forms.
 */
#include <gtest/gtest.h>

#include "ProtoTestUtil.h"
#include "core/ProtoSync.h"

namespace {

TSyncHead Head(uint8_t object, uint8_t group) {
    TSyncHead h;
    h.userName = "trader01";
    h.password = std::string(32, 'c');
    h.object = object;
    h.group = group;
    h.version = 7;
    return h;
}

TEST(ProtoSyncTest, WatchlistUploadCarriesAtMost42Members) {
    TSyncUploadRequest q;
    q.head = Head(soWatchlist, 0);
    q.name = "我的自选";
    for (int i = 0; i < 43; ++i)
        q.members.push_back(MakeSyncMember("SH60000" + std::to_string(i % 10), 20240506, 7.5f, i));
    const auto body = Body([&](TWireWriter& w) { EncodeSyncUploadRequest(w, q); });
    // Only 42 of the 43 members are encoded: 110 + 42 * 48 = 2126.
    ASSERT_EQ(body.size(), 110u + 42 * 48);  // 2126 bytes
    // The object byte sits at offset 67 and the int64 version at offset 69.
    EXPECT_EQ(body[67], soWatchlist);
    EXPECT_EQ(At<int64_t>(body, 69), 7);
    TSyncUploadRequest back;
    ASSERT_TRUE(DecodeSyncUploadRequest(body.data(), body.size(), &back).ok());
    EXPECT_EQ(back.name, "我的自选");
    ASSERT_EQ(back.members.size(), 42u);
    EXPECT_EQ(SyncMemberCode(back.members[3]), "SH600003");
    EXPECT_EQ(+back.members[41].hold, 41);
    // The size must match exactly: one byte short, or less than the 110-byte fixed part, is
    // refused.
    EXPECT_FALSE(DecodeSyncUploadRequest(body.data(), body.size() - 1, &back).ok());
    EXPECT_FALSE(DecodeSyncUploadRequest(body.data(), 109, &back).ok());
}

TEST(ProtoSyncTest, CatalogUploadAndDownload) {
    TSyncUploadRequest q;
    q.head = Head(soCatalog, 0);
    q.text = "1;3;2;";
    const auto up = Body([&](TWireWriter& w) { EncodeSyncUploadRequest(w, q); });
    // The 110-byte fixed part plus the six text bytes.
    ASSERT_EQ(up.size(), 116u);
    TSyncUploadRequest back;
    ASSERT_TRUE(DecodeSyncUploadRequest(up.data(), up.size(), &back).ok());
    EXPECT_EQ(back.text, "1;3;2;");
    EXPECT_TRUE(IsCatalogTag(kCatalogTagBase + 10));
    EXPECT_FALSE(IsCatalogTag(5));

    const auto ans = Body([](TWireWriter& w) { EncodeSyncUploadAnswer(w, 0, 8); });
    ASSERT_EQ(ans.size(), 11u);
    EXPECT_EQ(DecodeSyncUploadAnswer(ans.data(), 11, true).version, 8);
    // Ten bytes fail whichever form the bool selects.
    EXPECT_FALSE(DecodeSyncUploadAnswer(ans.data(), 10, true).valid);
    EXPECT_FALSE(DecodeSyncUploadAnswer(ans.data(), 10, false).valid);

    const auto down = Body([&](TWireWriter& w) { EncodeSyncShortRequest(w, Head(soCatalog, 3)); });
    ASSERT_EQ(down.size(), kSyncShortRequestSize);
    TSyncHead h;
    ASSERT_TRUE(DecodeSyncHead(down.data(), down.size(), &h).ok());
    EXPECT_EQ(h.group, 3);
    EXPECT_EQ(h.userName, "trader01");
    // Seventy-six bytes are short of the short request.
    EXPECT_FALSE(DecodeSyncHead(down.data(), 76, &h).ok());

    const auto strategy = Body(
        [](TWireWriter& w) { EncodeSyncDownloadAnswer(w, 0, 3, 12, "低价股", {}, "{\"c\":1}"); });
    TSyncDownloadAnswer d = DecodeSyncDownloadAnswer(strategy.data(), strategy.size(), true);
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.group, 3);
    EXPECT_EQ(d.version, 12);
    EXPECT_EQ(d.name, "低价股");
    EXPECT_EQ(d.text, "{\"c\":1}");
}

TEST(ProtoSyncTest, WatchlistDownload) {
    const std::vector<TSyncMemberRecord> members{MakeSyncMember("SZ000001", 20240102, 10.5f, 0),
                                                 MakeSyncMember("SH600519", 20240103, 1700.f, 100)};
    const auto ans = Body(
        [&](TWireWriter& w) { EncodeSyncDownloadAnswer(w, 0, 0, 4, "我的自选", members, ""); });
    // A 44-byte head plus 48 bytes for each of the two members.
    ASSERT_EQ(ans.size(), 44u + 96);
    TSyncDownloadAnswer d = DecodeSyncDownloadAnswer(ans.data(), ans.size(), false);
    ASSERT_TRUE(d.valid);
    ASSERT_EQ(d.members.size(), 2u);
    EXPECT_EQ(SyncMemberCode(d.members[1]), "SH600519");
    EXPECT_FLOAT_EQ(+d.members[1].cost, 1700.f);
    const auto nothing =
        Body([](TWireWriter& w) { EncodeSyncDownloadAnswer(w, kSyncNothing, 0, 0, "", {}, ""); });
    ASSERT_EQ(nothing.size(), 44u);  // even "nothing to apply" must pass the 43-byte check
    EXPECT_EQ(DecodeSyncDownloadAnswer(nothing.data(), nothing.size(), false).result, kSyncNothing);
    EXPECT_FALSE(DecodeSyncDownloadAnswer(nothing.data(), 43, false).valid);
}

}  // namespace
