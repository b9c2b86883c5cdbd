// The account database, its journal and WAL files and the data folder are the server's
// user's alone, whether the server creates them or finds them left wider by an older one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/AccountStore.h"
#include "server/PrivateFiles.h"

namespace {

namespace fs = std::filesystem;

// Masks st_mode down to permission and setuid, setgid and sticky bits, and lstat reports a symlink
// itself rather than its target.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class PrivateFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests apart, and remove_all
        // clears anything a crashed earlier run left behind.
        root_ = fs::temp_directory_path() /
                ("zt_private_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Opens the store in `dir` and writes through it, so the WAL and shared-memory files exist.
    void UseStore(const fs::path& dir) {
        ASSERT_TRUE(MakePrivateFolder(dir.string()).ok());
        TAccountLimits limits;
        limits.kdfIterations = 1000;
        std::unique_ptr<TAccountStore> store;
        ASSERT_TRUE(TAccountStore::Open((dir / "accounts.db").string(), limits, &store).ok());
        TRegistration r;
        r.userName = "trader01";
        r.digest = "0123456789abcdef0123456789abcdef";
        ASSERT_EQ(store->Register(r), reg::kOk);
        // All three files must be owner read/write only (0600), and the folder owner-only (0700),
        // after a real write.
        for (const char* f : {"accounts.db", "accounts.db-wal", "accounts.db-shm"}) {
            ASSERT_TRUE(fs::exists(dir / f)) << f;
            EXPECT_EQ(ModeOf(dir / f), 0600u) << f;
        }
        EXPECT_EQ(ModeOf(dir), 0700u);
    }

    fs::path root_;
};

}  // namespace

TEST_F(PrivateFilesTest, NewFolderAndDatabaseAreOwnerOnly) {
    // Several missing parent folders are created on the way, but only the last folder's mode is
    // checked.
    UseStore(root_ / "a" / "b" / "data");
}

TEST_F(PrivateFilesTest, WiderFolderAndFilesLeftByAnOlderServerAreNarrowed) {
    const fs::path dir = root_ / "data";
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    for (const char* f : {"accounts.db", "accounts.db-wal", "accounts.db-shm"}) {
        // Empty files at 0644 beside a 0755 folder give UseStore something wider to narrow to 0600
        // and 0700.
        std::ofstream(dir / f).flush();
        ::chmod((dir / f).c_str(), 0644);
    }
    UseStore(dir);
}

TEST_F(PrivateFilesTest, SharedFoldersAndLinkedFilesAreRefused) {
    const fs::path shared = root_ / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    // 01777 is world-writable with the sticky bit set, and MakePrivateFolder refuses such a folder
    // instead of narrowing it.
    EXPECT_FALSE(MakePrivateFolder(shared.string()).ok());
    EXPECT_EQ(ModeOf(shared), 01777u);  // left as it was

    std::ofstream(root_ / "elsewhere.db").flush();
    fs::create_symlink(root_ / "elsewhere.db", root_ / "accounts.db");
    std::unique_ptr<TAccountStore> store;
    // A symlinked database path is refused by both Open and NarrowIfPresent rather than followed
    // to its target.
    EXPECT_FALSE(TAccountStore::Open((root_ / "accounts.db").string(), {}, &store).ok());
    EXPECT_FALSE(NarrowIfPresent((root_ / "accounts.db").string()).ok());
    // A file that does not exist is not an error for NarrowIfPresent.
    EXPECT_TRUE(NarrowIfPresent((root_ / "missing.db").string()).ok());
}
