// Account and cloud-sync flows end to end over a real socket, encoded and decoded with the
// terminal's codecs: registration, availability, login results, the verification code that
// only the code file carries, password reset, watchlist and catalogue sync.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>

#include "TestClient.h"
#include "core/ProtoAccount.h"
#include "core/ProtoSync.h"
#include "server/AccountStore.h"
#include "server/CodeLog.h"
#include "server/Dispatcher.h"
#include "server/Handlers.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/SyncStore.h"

namespace {

// kDigest and kNewDigest are 32 lowercase hex characters, the digest form the store accepts;
// kNewDigest is the wrong password until the reset test makes it the new one.
const std::string kDigest = "0123456789abcdef0123456789abcdef";
const std::string kNewDigest = "00112233445566778899aabbccddeeff";

// Runs a real TServer on a free port over the account, sync and code-log stores in a scratch
// directory, and captures the general log so tests can check what it does and does not say.
class AccountFlowTest : public testing::Test {
  protected:
    void SetUp() override {
        // The directory name carries the process id and the test name, so concurrent runs and
        // separate tests never share a database or code file.
        dir_ = std::filesystem::temp_directory_path() /
               ("zt_flow_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes leftovers from an earlier run that stopped before TearDown.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        TAccountLimits limits;
        // A low iteration count keeps registration and login fast; accountFailLimit 3 is the count
        // the locked-account test drives into.
        limits.kdfIterations = 1000;
        limits.accountFailLimit = 3;
        ASSERT_TRUE(TAccountStore::Open((dir_ / "a.db").string(), limits, &accounts_).ok());
        // The sync store is built on the account store's pointer, so accounts_ must outlive sync_;
        // TearDown resets them in that order.
        sync_ = std::make_unique<TSyncStore>(accounts_.get());
        ASSERT_TRUE(TCodeLog::Open((dir_ / "codes.log").string(), &codes_).ok());
        // Handlers go into the dispatcher before the server starts, since the server is given the
        // dispatcher by pointer.
        AddAccountHandlers(dispatcher_);
        AddSyncHandlers(dispatcher_);
        services_.accounts = accounts_.get();
        services_.sync = sync_.get();
        services_.codes = codes_.get();
        // Port 0 lets the system choose a free port; clients connect to server_->port().
        options_.port = 0;
        server_ = std::make_unique<TServer>(options_, services_, &dispatcher_);
        ASSERT_TRUE(server_->Start().ok());
        // Appends and the reads in Log() both take logMutex_, so a line logged while a test reads
        // never tears the vector.
        SetLogSink([this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        });
    }
    void TearDown() override {
        // The server is reset before the stores because services_ holds their raw pointers.
        SetLogSink(nullptr);
        server_.reset();
        sync_.reset();
        accounts_.reset();
        codes_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Returns the decoded one-byte result, or 0xFF after recording a failure when no answer came
    // or its type differs from the request's, so the caller's EXPECT fails instead of decoding a
    // foreign body.
    uint8_t Result(TTestClient& c, uint16_t type, uint16_t attr, uint32_t tag,
                   const std::function<void(TWireWriter&)>& encode) {
        const auto a = c.Ask(type, attr, tag, encode);
        EXPECT_TRUE(a && a->type() == type);
        return a && a->type() == type
                   ? static_cast<uint8_t>(DecodeResultAnswer(a->body.data(), a->body.size()))
                   : 0xFF;
    }
    // Logs in with a fixed address and client version; with no answer it returns a default-built
    // TLoginAnswer for the caller's checks to reject.
    TLoginAnswer Login(TTestClient& c, const std::string& name, const std::string& digest) {
        const auto a = c.Ask(msg::kLogin, msg::kAttrAccount, 0, [&](TWireWriter& w) {
            TLoginRequest q;
            q.ip = Ipv4TextToNumber("192.168.1.20");
            q.userName = name;
            q.digest = digest;
            q.clientVersion = 1000;
            EncodeLoginRequest(w, q);
        });
        return a ? DecodeLoginAnswer(a->body.data(), a->body.size()) : TLoginAnswer{};
    }
    // Scans the whole code file and keeps the last match, so after several issues the newest code
    // wins; an empty result fails the six-digit size check.
    std::string LastCode() {
        std::ifstream in(dir_ / "codes.log");
        std::string code;
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, m, std::regex("verification code .*: ([0-9]{6})$")))
                code = m[1];
        }
        return code;
    }
    // Joins captured lines with newlines so a test can search all of them with one find.
    std::string Log() {
        std::lock_guard lock(logMutex_);
        std::string all;
        for (const std::string& line : log_) all += line + "\n";
        return all;
    }
    // The head always names trader01; object, group, version and the digest vary per request.
    TSyncHead Head(uint8_t object, uint8_t group, int64_t version,
                   const std::string& digest = kDigest) {
        TSyncHead h;
        h.userName = "trader01";
        h.password = digest;
        h.object = object;
        h.group = group;
        h.version = version;
        return h;
    }

    std::filesystem::path dir_;
    std::unique_ptr<TAccountStore> accounts_;
    std::unique_ptr<TSyncStore> sync_;
    std::unique_ptr<TCodeLog> codes_;
    TDispatcher dispatcher_;
    TServices services_;
    TServerOptions options_;
    std::unique_ptr<TServer> server_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

}  // namespace

// Key kinds are 0 for the name, 1 for the mobile and 2 for the email; KeyTaken answers 0 when free
// and 1 when taken.
TEST_F(AccountFlowTest, RegisterCheckLoginAndResetWithTheLoggedCode) {
    TTestClient c(server_->port());
    auto key_taken = [&](uint8_t kind, const std::string& key) {
        return Result(c, msg::kAccUsed, 0, kind, [&](TWireWriter& w) {
            EncodeAccountKeyRequest(w, TAccountKeyRequest{kind, key});
        });
    };
    auto register_as = [&](const std::string& name, const std::string& mobile) {
        return Result(c, msg::kRegister, msg::kAttrAccount, 0, [&](TWireWriter& w) {
            TRegisterRequest q;
            q.userName = name;
            q.digest = kDigest;
            q.mobile = mobile;
            q.email = "li@example.com";
            EncodeRegisterRequest(w, q);
        });
    };
    EXPECT_EQ(key_taken(0, "trader01"), 0);
    EXPECT_EQ(register_as("trader01", "13812345678"), reg::kOk);
    // A name differing only in ASCII case is taken, since names are compared folded.
    EXPECT_EQ(register_as("Trader01", ""), reg::kNameTaken);
    EXPECT_EQ(register_as("bad_", ""), reg::kBadName);
    // The lookup folds case too, so the upper-case name still finds the account.
    EXPECT_EQ(key_taken(0, "TRADER01"), 1);
    EXPECT_EQ(key_taken(1, "13812345678"), 1);
    EXPECT_EQ(key_taken(2, "li@example.com"), 1);

    const TLoginAnswer ok = Login(c, "trader01", kDigest);
    ASSERT_TRUE(ok.valid);
    EXPECT_EQ(ok.result, 0);
    EXPECT_EQ(ok.rights, 1);
    // A wrong digest answers 2; a fresh account logs in with result 0 and rights 1.
    EXPECT_EQ(Login(c, "trader01", kNewDigest).result, 2);

    // The code goes to the code file only, which the server's user alone may read; the
    // general log says a code was issued, the answer that it was sent.
    EXPECT_EQ(Result(c, msg::kGetCode, 0, 0,
                     [](TWireWriter& w) {
                         // Kind 1 asks for a code by the registered mobile.
                         EncodeAccountKeyRequest(w, TAccountKeyRequest{1, "13812345678"});
                     }),
              code::kOk);
    const std::string code = LastCode();
    ASSERT_EQ(code.size(), 6u);
    // Only owner read and write are set on the code file.
    EXPECT_EQ(std::filesystem::status(dir_ / "codes.log").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(Log().find("verification code issued for account 'trader01'"), std::string::npos);
    // The six digits themselves must not reach the general log.
    EXPECT_EQ(Log().find(code), std::string::npos);
    // The answer is dereferenced without a check, so a missing answer ends the test here.
    auto reset = [&](uint32_t value) {
        const auto a = c.Ask(msg::kResetPass, 0, 0, [&](TWireWriter& w) {
            TResetPassRequest q;
            q.kind = 1;
            q.key = "13812345678";
            q.code = value;
            q.digest = kNewDigest;
            EncodeResetPassRequest(w, q);
        });
        return DecodeResetPassAnswer(a->body.data(), a->body.size());
    };
    // Adding one modulo 1000000 always gives a different six-digit value, e.g. 999999 becomes 0;
    // one wrong guess does not spend the code.
    EXPECT_EQ(reset((std::stoul(code) + 1) % 1000000).result, code::kWrongCode);
    const TResetPassAnswer done = reset(static_cast<uint32_t>(std::stoul(code)));
    ASSERT_TRUE(done.valid);
    EXPECT_EQ(done.result, 0);
    EXPECT_EQ(done.userName, "trader01");
    // After the reset the old digest fails and only the new one logs in.
    EXPECT_EQ(Login(c, "trader01", kDigest).result, 2);
    EXPECT_EQ(Login(c, "trader01", kNewDigest).result, 0);
}

// The account is registered through the store directly; three wrong logins from the one client
// address reach the limit of 3, so even the right digest then answers 3.
TEST_F(AccountFlowTest, LockedAccountAnswersThreeUntilTheLockEnds) {
    TTestClient c(server_->port());
    TRegistration r;
    r.userName = "trader01";
    r.digest = kDigest;
    ASSERT_EQ(accounts_->Register(r), reg::kOk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Login(c, "trader01", kNewDigest).result, 2);
    EXPECT_EQ(Login(c, "trader01", kDigest).result, 3);
}

TEST_F(AccountFlowTest, WatchlistAndCatalogSyncBetweenTwoTerminals) {
    TRegistration r;
    r.userName = "trader01";
    r.digest = kDigest;
    ASSERT_EQ(accounts_->Register(r), reg::kOk);
    TTestClient home(server_->port()), office(server_->port());
    // Only home logs in; office sends every sync request without a login.
    ASSERT_EQ(Login(home, "trader01", kDigest).result, 0);

    // Upload a watchlist of two members from home.
    const auto up = home.Ask(msg::kSyncUpload, 0, 0, [&](TWireWriter& w) {
        TSyncUploadRequest q;
        // Version 0 marks a first upload; the server assigns the version it answers with.
        q.head = Head(soWatchlist, 0, 0);
        q.name = "我的自选";
        q.members = {MakeSyncMember("SH600000", 20240506, 10.5f, 0),
                     MakeSyncMember("SZ000001", 20240507, 12.25f, 300)};
        EncodeSyncUploadRequest(w, q);
    });
    // The last argument is true only for catalogue objects, matching the download helper's object
    // == soCatalog.
    const TSyncUploadAnswer ua = DecodeSyncUploadAnswer(up->body.data(), up->body.size(), false);
    ASSERT_TRUE(ua.valid);
    EXPECT_EQ(ua.result, 0);
    EXPECT_GT(ua.version, 0);

    // The office terminal never logged in on its connection: its head is checked like a login.
    std::vector<uint8_t> body;  // the members of a decoded answer point into it
    // Each call overwrites body, which the previous decoded answer's members point into, so
    // earlier answers must be copied before the next call.
    auto download = [&](TTestClient& c, uint8_t object, uint8_t group, int64_t version,
                        const std::string& digest, uint32_t tag) {
        const auto a = c.Ask(msg::kSyncDownload, msg::kAttrPage, tag, [&](TWireWriter& w) {
            EncodeSyncShortRequest(w, Head(object, group, version, digest));
        });
        body = a->body;
        return DecodeSyncDownloadAnswer(body.data(), body.size(), object == soCatalog);
    };
    const TSyncDownloadAnswer got = download(office, soWatchlist, 0, 0, kDigest, 0);
    ASSERT_TRUE(got.valid);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.version, ua.version);
    EXPECT_EQ(got.name, "我的自选");
    ASSERT_EQ(got.members.size(), 2u);
    EXPECT_EQ(SyncMemberCode(got.members[1]), "SZ000001");
    // Copied out before the next download replaces body.
    const TSyncMemberRecord m1 = got.members[1];
    EXPECT_EQ(m1.hold, 300);
    // Asking with the version already held answers kSyncNothing.
    EXPECT_EQ(download(office, soWatchlist, 0, ua.version, kDigest, 0).result, kSyncNothing);
    // A wrong digest in the head is refused even though home's connection is logged in.
    EXPECT_EQ(download(office, soWatchlist, 0, 0, kNewDigest, 0).result, syncr::kDenied);

    // Catalogue: order text and one strategy, then its deletion seen from the other side.
    const uint32_t ctag = kCatalogTagBase + 2;
    // The tag kCatalogTagBase + 2 goes with group 2 on upload, download and delete.
    const auto cu = home.Ask(msg::kSyncUpload, 0, ctag, [&](TWireWriter& w) {
        TSyncUploadRequest q;
        q.head = Head(soCatalog, 2, 0);
        q.name = "放量突破";
        q.text = "{\"条件\":\"成交量>2倍\"}";
        EncodeSyncUploadRequest(w, q);
    });
    const TSyncUploadAnswer cua = DecodeSyncUploadAnswer(cu->body.data(), cu->body.size(), true);
    ASSERT_TRUE(cua.valid);
    const TSyncDownloadAnswer strategy = download(office, soCatalog, 2, 0, kDigest, ctag);
    EXPECT_EQ(strategy.group, 2);
    EXPECT_EQ(strategy.name, "放量突破");
    EXPECT_EQ(strategy.text, "{\"条件\":\"成交量>2倍\"}");
    // The delete names the version the upload returned.
    EXPECT_EQ(
        Result(home, msg::kSyncDelete, 0, ctag,
               [&](TWireWriter& w) { EncodeSyncShortRequest(w, Head(soCatalog, 2, cua.version)); }),
        0);
    // After the delete the download still answers 0 but no longer carries group 2.
    const TSyncDownloadAnswer gone = download(office, soCatalog, 2, cua.version, kDigest, ctag);
    EXPECT_EQ(gone.result, 0);
    EXPECT_NE(gone.group, 2);  // the terminal deletes its copy
}

// Each body is all zeros of the listed length; a distinct tag per type proves each kReject answers
// its own request.
TEST_F(AccountFlowTest, MalformedAccountAndSyncRequestsAreRejected) {
    TTestClient c(server_->port());
    const struct {
        uint16_t type;
        size_t length;
    } cases[] = {
        {msg::kLogin, 77},        {msg::kRegister, 163},  {msg::kAccUsed, 39},
        {msg::kGetCode, 0},       {msg::kResetPass, 76},  {msg::kSyncUpload, 109},
        {msg::kSyncDownload, 76}, {msg::kSyncDelete, 10}, {msg::kSyncUpload, 110 + 47},
    };
    for (const auto& k : cases) {
        const auto a =
            c.Ask(k.type, 0, 0x5A5A0000u + k.type, [&](TWireWriter& w) { w.Zeros(k.length); });
        // Losing the connection stops the loop, since later cases would only fail the same way.
        ASSERT_TRUE(a) << k.type;
        EXPECT_EQ(a->type(), msg::kReject) << k.type << " " << k.length;
        EXPECT_EQ(a->tag(), 0x5A5A0000u + k.type);
    }
    // The connection still serves.
    EXPECT_EQ(Login(c, "nobody01", kDigest).result, 2);
}
