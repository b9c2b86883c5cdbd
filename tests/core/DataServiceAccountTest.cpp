/*
 * Drives the account requests and answers of TDataService with the network replaced. SetUp writes
 * a minimal program folder with a salt and one server, stubs network start-up, and captures every
 * outgoing request as header plus body bytes. Answers are built as messages and fed straight to
 * mProcessData. A Recorder listener logs each account notification as a text line, so a test can
 * compare the whole sequence at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServiceFakes.h"
#include "core/AccountAuth.h"
#include "core/DataService.h"
#include "core/ProtoAccount.h"

namespace {

// Turns each account callback into one string of its name and arguments, so order and content are
// checked with a single vector comparison.
struct Recorder : TDataNotify {
    std::vector<std::string> calls;
    void mDispLogin(int32_t r) override { calls.push_back("login " + std::to_string(r)); }
    void mDispRegister(int32_t r) override { calls.push_back("register " + std::to_string(r)); }
    void mDispAccUsed(int32_t k, int32_t r) override {
        calls.push_back("used " + std::to_string(k) + " " + std::to_string(r));
    }
    void mDispGetCode(int32_t r) override { calls.push_back("code " + std::to_string(r)); }
    void mDispResetPassByKey(int32_t r, std::string_view name) override {
        calls.push_back("reset " + std::to_string(r) + " " + std::string(name));
    }
};

class DataServiceAccountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zt_dsacc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "CFG");
        Write("config.xml",
              "<config><Account salt=\"ztko:2718\"/><SrvAddr><Srv ip=\"127.0.0.1\" port=\"7709\"/>"
              "</SrvAddr></config>");
        Write("custom.xml", "<custom/>");
        Write("CFG/catalog.dat", "<Catalogs/>");
        Write("CFG/PreAlert.dat", "<PreAlert/>");
        TDataServiceOptions o;
        o.programDir = dir_.string();
        o.host = &host_;
        o.initNet = [](const TMULSERVADDR*, TNetCallback) { return 0; };
        // The header is copied out to read m_nLen, which sets how many body bytes follow it.
        // Header and body are then kept together as one sent request.
        o.netAsk = [this](const void* request) {
            TCMDHEAD head;
            std::memcpy(&head, request, sizeof head);
            const auto* p = static_cast<const uint8_t*>(request);
            sent_.emplace_back(p, p + sizeof head + head.m_nLen);
            return 0;
        };
        ASSERT_TRUE(TDataService::Create(std::move(o), &ds_).ok());
        recToken_ = ds_->mAddListener(rec_);
    }
    void TearDown() override {
        ds_.reset();
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Wraps a body in a message of the given type and tag, as the server would send it, and hands
    // the whole block to the service.
    void Answer(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body) {
        const auto block = BuildMessage(type, 0, tag, body);
        ds_->mProcessData(block.data(), static_cast<uint32_t>(block.size()));
    }
    TCMDHEAD SentHead(size_t i) const {
        TCMDHEAD h;
        std::memcpy(&h, sent_.at(i).data(), sizeof h);
        return h;
    }
    const uint8_t* SentBody(size_t i) const { return sent_.at(i).data() + sizeof(TCMDHEAD); }

    std::filesystem::path dir_;
    TIdleHost host_;
    Recorder rec_;
    TListenerToken recToken_;
    std::vector<std::vector<uint8_t>> sent_;
    std::unique_ptr<TDataService> ds_;
};

TEST_F(DataServiceAccountTest, LoginRequestCarriesNameDigestAddressAndVersion) {
    std::string digest;
    ASSERT_TRUE(ds_->mPasswordDigest("abc123", &digest).ok());
    EXPECT_EQ(digest, "d308c356689ee8b4a99eaea2ed524dd1");
    ds_->SetLocalIP("192.168.1.20");
    ds_->mAskLogin("trader01", digest);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(SentHead(0).m_wCmdType, msg::kLogin);
    EXPECT_EQ(SentHead(0).m_wAttr, msg::kAttrAccount);
    TLoginRequest q;
    ASSERT_TRUE(DecodeLoginRequest(SentBody(0), SentHead(0).m_nLen, &q).ok());
    EXPECT_EQ(q.userName, "trader01");
    EXPECT_EQ(q.digest, digest);
    // The dotted address is packed most significant byte first: 192, 168, 1 and 20 become C0, A8,
    // 01 and 14.
    EXPECT_EQ(q.ip, 0xC0A80114u);
    EXPECT_EQ(q.clientVersion, TDataService::ClientVersion());
}

TEST_F(DataServiceAccountTest, RegistrationSendsOnlyTheDigest) {
    ASSERT_TRUE(ds_->mAskRegister("trader01", "abc123", 0, 0, 0, "", "a@b.cn", "13800000000").ok());
    ASSERT_EQ(sent_.size(), 1u);
    TRegisterRequest q;
    ASSERT_TRUE(DecodeRegisterRequest(SentBody(0), SentHead(0).m_nLen, &q).ok());
    EXPECT_EQ(q.digest, "d308c356689ee8b4a99eaea2ed524dd1");
    EXPECT_EQ(q.mobile, "13800000000");
    EXPECT_EQ(q.email, "a@b.cn");
    const std::string bytes(sent_[0].begin(), sent_[0].end());
    // The plain password must not appear anywhere in the sent bytes; only its salted digest goes
    // out.
    EXPECT_EQ(bytes.find("abc123"), std::string::npos);

    // Without a well-formed salt nothing is sent.
    Write("config.xml", "<config><Account salt=\"bad\"/></config>");
    // Reloading the configuration replaces the salt, so the next registration fails before
    // anything is sent.
    ASSERT_TRUE(ds_->Config().ConfigXML().Load((dir_ / "config.xml").string()).ok());
    EXPECT_FALSE(ds_->mAskRegister("trader01", "abc123", 0, 0, 0, "", "", "").ok());
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(DataServiceAccountTest, LoginAnswers) {
    ds_->SetmiStatus(dsbit::kConnected | dsbit::kLoggingIn);
    // Setting the user info already writes the auth file, whose second line holds the name.
    ds_->SetmUserInfo({"trader01", "d308c356689ee8b4a99eaea2ed524dd1", 0});
    EXPECT_NE(Read(kAuthFileName).find("\r\ntrader01\r\n"), std::string::npos);

    std::vector<uint8_t> ok;
    TWireWriter w(&ok);
    EncodeLoginAnswer(w, 0, 0x1F);
    Answer(msg::kLogin, 0, ok);
    EXPECT_TRUE(ds_->miStatus() & dsbit::kLoggedIn);
    EXPECT_EQ(ds_->mUserInfo().i64Right, 0x1F);
    EXPECT_EQ(ds_->mUserInfo().strUserName, "trader01");

    // A short answer and an answer after the connection dropped are ignored.
    Answer(msg::kLogin, 0, std::vector<uint8_t>(ok.begin(), ok.begin() + 34));
    // Once the status is cleared, a full answer is dropped as well, so the record still holds only
    // the first login.
    ds_->SetmiStatus(0);
    Answer(msg::kLogin, 0, ok);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"login 0"}));

    // A refusal forgets the account but leaves "Auth.dat" to the cancel that follows.
    ds_->SetmiStatus(dsbit::kConnected);
    std::vector<uint8_t> refused;
    TWireWriter w2(&refused);
    EncodeLoginAnswer(w2, 2, 0);
    Answer(msg::kLogin, 0, refused);
    EXPECT_EQ(rec_.calls.back(), "login 2");
    EXPECT_EQ(ds_->mUserInfo().strUserName, "");
    EXPECT_NE(Read(kAuthFileName).find("trader01"), std::string::npos);
    // After the refusal, the auth string equals the one built from an empty name and an empty
    // digest.
    EXPECT_EQ(ds_->mAuth(), AuthString("", ""));
}

TEST_F(DataServiceAccountTest, OtherAccountAnswers) {
    const std::vector<uint8_t> taken{1, 0, 0};
    Answer(msg::kAccUsed, 2, taken);  // the tag's low byte is the kind
    Answer(msg::kRegister, 0, {0, 0, 0});
    Answer(msg::kGetCode, 0, {0, 0});  // shorter than 3 bytes: ignored
    Answer(msg::kGetCode, 0, {0, 0, 0});
    std::vector<uint8_t> reset;
    TWireWriter w(&reset);
    EncodeResetPassAnswer(w, 0, "trader01");
    Answer(msg::kResetPass, 0, reset);
    // A reset answer cut to 35 bytes is dropped, so the record holds a single reset.
    Answer(msg::kResetPass, 0, std::vector<uint8_t>(reset.begin(), reset.begin() + 35));
    // The used answer reports kind 2 from the tag and result 1 from the body.
    EXPECT_EQ(rec_.calls,
              (std::vector<std::string>{"used 2 1", "register 0", "code 0", "reset 0 trader01"}));
}

TEST_F(DataServiceAccountTest, KeyRequestsCarryKindInTagAndBody) {
    ds_->mAskAccUsed(1, "13800000000");
    ds_->mAskGetCode(2, "a@b.cn");
    ds_->mAskResetPassByKey(2, "a@b.cn", 123456, "d308c356689ee8b4a99eaea2ed524dd1");
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(SentHead(0).m_wCmdType, msg::kAccUsed);
    // The account-used request puts its kind in the tag, while the code request leaves the tag at
    // zero.
    EXPECT_EQ(SentHead(0).m_nExpandInfo, 1u);
    EXPECT_EQ(SentHead(1).m_nExpandInfo, 0u);
    TResetPassRequest q;
    ASSERT_TRUE(DecodeResetPassRequest(SentBody(2), SentHead(2).m_nLen, &q).ok());
    // The reset request carries its kind, code and key in the body.
    EXPECT_EQ(q.kind, 2);
    EXPECT_EQ(q.code, 123456u);
    EXPECT_EQ(q.key, "a@b.cn");
}

}  // namespace
