/*
 * Exercises the per-user sync store over a real account database in a temporary folder. Uploads
 * create numbered versions per user, object and group, and a download returns the newest entry
 * only to a client holding an older version. Deleting a catalog member tells holders of that
 * member to drop it, and out-of-range objects or groups are refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "server/AccountStore.h"
#include "server/SyncStore.h"

namespace {

class SyncStoreTest : public testing::Test {
  protected:
    // A folder named by process and test keeps runs and tests apart, and it is wiped both before
    // and after each test.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zt_sync_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        TAccountLimits limits;
        // A low key-derivation count keeps the two registrations cheap.
        limits.kdfIterations = 1000;
        ASSERT_TRUE(TAccountStore::Open((dir_ / "a.db").string(), limits, &accounts_).ok());
        for (const char* name : {"trader01", "trader02"}) {
            TRegistration r;
            r.userName = name;
            r.digest = "0123456789abcdef0123456789abcdef";
            ASSERT_EQ(accounts_->Register(r), reg::kOk);
        }
        // The sync store is built on the account store and is reset before it in TearDown.
        sync_ = std::make_unique<TSyncStore>(accounts_.get());
        alice_ = accounts_->UserId("trader01");
        bob_ = accounts_->UserId("trader02");
    }
    void TearDown() override {
        sync_.reset();
        accounts_.reset();
        std::filesystem::remove_all(dir_);
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

    std::filesystem::path dir_;
    std::unique_ptr<TAccountStore> accounts_;
    std::unique_ptr<TSyncStore> sync_;
    int64_t alice_ = 0, bob_ = 0;
};

}  // namespace

TEST_F(SyncStoreTest, UploadsVersionAndDownloadsPerUserObjectAndGroup) {
    // Version 0 means the client holds nothing. With nothing uploaded, there is nothing to return.
    EXPECT_EQ(sync_->Download(alice_, 0, 0, 0).result, syncr::kNothing);
    const auto v1 = sync_->Upload(alice_, 0, 0, "我的自选", Bytes("members-1"));
    ASSERT_EQ(v1.result, syncr::kOk);
    const auto v2 = sync_->Upload(alice_, 0, 0, "我的自选", Bytes("members-2"));
    // Each upload to the same user, object and group takes the next version.
    EXPECT_EQ(v2.version, v1.version + 1);

    // A client holding v1 receives the whole newest entry, v2.
    auto d = sync_->Download(alice_, 0, 0, v1.version);
    EXPECT_EQ(d.result, syncr::kOk);
    EXPECT_EQ(d.group, 0);
    EXPECT_EQ(d.version, v2.version);
    EXPECT_EQ(d.name, "我的自选");
    EXPECT_EQ(d.payload, Bytes("members-2"));
    // Holding the current version: nothing to apply.
    EXPECT_EQ(sync_->Download(alice_, 0, 0, v2.version).result, syncr::kNothing);
    // Other users, objects and groups are separate.
    EXPECT_EQ(sync_->Download(bob_, 0, 0, 0).result, syncr::kNothing);
    EXPECT_EQ(sync_->Download(alice_, 1, 0, 0).result, syncr::kNothing);
    EXPECT_EQ(sync_->Download(alice_, 0, 1, 0).result, syncr::kNothing);
}

TEST_F(SyncStoreTest, DeletedCatalogMemberTellsHoldersToDropIt) {
    const auto up = sync_->Upload(alice_, 1, 3, "均线多头", Bytes("{\"k\":1}"));
    ASSERT_EQ(up.result, syncr::kOk);
    // A second delete of the same member finds nothing to remove.
    EXPECT_EQ(sync_->DeleteCatalogMember(alice_, 3), syncr::kOk);
    EXPECT_EQ(sync_->DeleteCatalogMember(alice_, 3), syncr::kNothing);
    // A client that held it gets a group other than the one asked, which removes its copy.
    const auto held = sync_->Download(alice_, 1, 3, up.version);
    EXPECT_EQ(held.result, syncr::kOk);
    EXPECT_EQ(held.group, syncr::kGoneGroup);
    // A client that never had it gets nothing.
    EXPECT_EQ(sync_->Download(alice_, 1, 3, 0).result, syncr::kNothing);
    // Uploading again revives it with a newer version.
    const auto again = sync_->Upload(alice_, 1, 3, "均线多头", Bytes("{}"));
    // The delete itself took a version, so the revived upload is at least two past the original.
    EXPECT_GT(again.version, up.version + 1);
    EXPECT_EQ(sync_->Download(alice_, 1, 3, 0).group, 3);
}

TEST_F(SyncStoreTest, RefusesGroupsOutOfRange) {
    // For object 1, group 11 is out of range, object 2 is unknown, and group 0 cannot be deleted.
    // Object 0 accepts any group, even 200.
    EXPECT_EQ(sync_->Upload(alice_, 1, 11, "x", {}).result, syncr::kBadRequest);
    EXPECT_EQ(sync_->Upload(alice_, 2, 0, "x", {}).result, syncr::kBadRequest);
    EXPECT_EQ(sync_->Download(alice_, 1, 200, 0).result, syncr::kBadRequest);
    EXPECT_EQ(sync_->DeleteCatalogMember(alice_, 0), syncr::kBadRequest);
    EXPECT_EQ(sync_->Upload(alice_, 0, 200, "自选5", {}).result,
              syncr::kOk);  // any watchlist group
}
