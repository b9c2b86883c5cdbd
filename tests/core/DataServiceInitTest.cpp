// Creation, connection, the start-up chain, server re-initialisation and the watchdog.
#include <gtest/gtest.h>

#include <cstring>

#include "DataServiceFixture.h"
#include "core/MarketFiles.h"
#include "core/Protocol.h"

namespace {

class DataServiceInitTest : public DataServiceFixture {};

std::string ServersXml(int n) {
    std::string xml = "<SrvAddr>";
    for (int i = 0; i < n; ++i) {
        xml += "<Server ip=\"10.0.0." + std::to_string(i + 1) + "\" port=\"770" +
               std::to_string(i) + "\"/>";
    }
    return xml + "</SrvAddr>";
}

TEST_F(DataServiceInitTest, ConnectOffersAWindowOfThreeServers) {
    for (int n : {1, 5}) {
        std::string config = dir_.Read("config.xml");
        const size_t a = config.find("<SrvAddr>");
        const size_t b = config.find("</SrvAddr>") + std::strlen("</SrvAddr>");
        // The whole SrvAddr element of the installed config is replaced, from its opening tag
        // through its closing tag.
        config.replace(a, b - a, ServersXml(n));
        dir_.Write("config.xml", config);
        // The service is built again so that it reads the rewritten config.
        Create();
        ds_->mBeforeInit();
        ASSERT_EQ(ds_->mAllAddr().size(), static_cast<size_t>(n));
        // Twenty connects are made because the starting slot is read from each block rather than
        // fixed, so each run checks that whichever start is offered is followed by consecutive
        // servers.
        for (int run = 0; run < 20; ++run) {
            net_.inits.clear();
            ASSERT_TRUE(ds_->mConnect().ok());
            ASSERT_EQ(net_.inits.size(), 1u);
            const auto* block = reinterpret_cast<const TMULSERVADDR*>(net_.inits[0].data());
            const int32_t count = block->m_nNum;  // packed: copy before comparing
            ASSERT_EQ(count, std::min(n, 3));
            // Consecutive servers from the start, wrapping past the end.
            const int first = ServSlot(block, 0)->m_szSerIp[7] - '1';
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(ServAddrIp(*ServSlot(block, i)),
                          "10.0.0." + std::to_string((first + i) % n + 1));
                const uint16_t port = ServSlot(block, i)->m_nPort;
                EXPECT_EQ(port, 7700 + (first + i) % n);
            }
        }
    }
}

TEST_F(DataServiceInitTest, GuestChainEndsInAfterInitAndTheWatchdogStops) {
    StartToCodeTables();
    EXPECT_EQ(net_.Of(33001).size(), 1u);
    EXPECT_EQ(net_.Of(33002).size(), 1u);
    // One table request per exchange; the market has three.
    EXPECT_EQ(net_.Of(33003).size(), 3u);
    EXPECT_TRUE(ds_->CodeTableTimer()->IsActive());
    // Under the mask 0x1FFF only these three bits may be set while the tables are awaited.
    EXPECT_EQ(ds_->miStatus() & 0x1FFF, dsbit::kConnected | dsbit::kTypeXML | dsbit::kMarketBase);

    AnswerCodeTables();
    EXPECT_TRUE(ds_->miStatus() & dsbit::kCodeTables);
    const std::vector<TSentRequest> files = net_.Of(33013);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].head.m_nExpandInfo, 0x09000000u);
    // The body holds 8 bytes of mark and version, one more byte, then the file name.
    EXPECT_EQ(files[0].body.size(), 8 + 1 + std::strlen("full.FIN"));

    FinishAfterCodeTables();
    AnswerMktStkPlank(0, {});  // a repeated answer counts once
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
    EXPECT_EQ(ds_->miStatus() & 0x2278, 0x0278);
    // One membership request per exchange, each sent only once despite the repeated answer above.
    EXPECT_EQ(net_.Of(33030).size(), 2u);
    host_.Advance(kCodeTableWatchdogMs);
    EXPECT_FALSE(ds_->CodeTableTimer()->IsActive());
    // The watchdog stops on a finished chain without giving a restart hint.
    EXPECT_TRUE(notify_.restartHints.empty());
}

TEST_F(DataServiceInitTest, ChainCompletesWithoutPlankTabs) {
    std::string config = dir_.Read("config.xml");
    size_t at;
    // Every tab of type 1 becomes type 0; 14 is the length of the replaced tag, so no plank tab
    // remains.
    while ((at = config.find("<Tab type=\"1\">")) != std::string::npos)
        config.replace(at, 14, "<Tab type=\"0\">");
    dir_.Write("config.xml", config);
    Create();
    StartAll();
    EXPECT_TRUE(ds_->PlankTabIdxes().empty());
    // With no plank tabs, no tab request is sent, yet the chain still reaches mAfterInit once.
    EXPECT_TRUE(net_.Of(33018).empty());
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
}

TEST_F(DataServiceInitTest, UnchangedTypeDocumentIsNotRewritten) {
    StartToCodeTables();
    const std::string before = dir_.Read("classdict.xml");
    AnswerTypeXml(0, "<classdict/>");
    EXPECT_EQ(dir_.Read("classdict.xml"), before);
    // Keeping the document also leaves the reload bit clear.
    EXPECT_FALSE(ds_->miStatus() & dsbit::kReload);
}

TEST_F(DataServiceInitTest, ChangedMarketBaseRunsOneExtraPass) {
    StartToCodeTables();
    net_.Clear();
    std::vector<TExcInfo> market = SmallMarket();
    // The popped entry is the last exchange of SmallMarket, so two exchanges remain.
    market.pop_back();  // the server dropped the board exchange
    const std::vector<uint8_t> base = EncodeMarketBase(market);
    // Mark 77 differs from the stored one, so the base is taken, ExcCount drops to 2 and the chain
    // returns to the type request without asking for any table.
    AnswerMarketBase(77, base);
    EXPECT_EQ(ds_->ExcCount(), 2);
    EXPECT_EQ(net_.Of(33001).size(), 1u);  // the chain starts over
    EXPECT_TRUE(net_.Of(33003).empty());
    AnswerTypeXml(0);
    // The same mark again now matches what was just stored, so the chain moves on and asks one
    // table per remaining exchange.
    AnswerMarketBase(77, base);  // now the marks match
    EXPECT_EQ(net_.Of(33001).size(), 1u);
    EXPECT_EQ(net_.Of(33003).size(), 2u);
    EXPECT_NE(ds_->Config().CustomXML().ToText().find("<MarketBaseCRC value=\"77\""),
              std::string::npos);

    // A market base that does not decode is neither written nor taken.
    AnswerMarketBase(78, {5, 1, 2});
    EXPECT_EQ(ds_->Config().Marks().marketBase, 77);
    EXPECT_EQ(notify_.errors.size(), 1u);
}

TEST_F(DataServiceInitTest, ServerInitialisationNamesExchanges) {
    StartAll();
    std::vector<uint8_t> hk;
    TWireWriter w(&hk);
    // HK is not in the market, so the notification names -1 and no status bit changes.
    EncodeServerInit(w, {MakePrefix('H', 'K')});  // not in the list
    Deliver(msg::kServerInit, 0, hk);
    ASSERT_EQ(notify_.initalNotified.size(), 1u);
    EXPECT_EQ(notify_.initalNotified[0], std::vector<int32_t>{-1});
    EXPECT_EQ(ds_->miStatus() & 0x2278, 0x0278);  // no bit changed

    // The handler clears the chain bits under 0x2278, leaving 0x2000 set, and starts the watchdog.
    ds_->Startup().mHandleServerInit({kPrefixSZ});
    EXPECT_EQ(ds_->miStatus() & 0x2278, 0x2000);
    EXPECT_TRUE(ds_->CodeTableTimer()->IsActive());
    net_.Clear();
    host_.Advance(kCodeTableWatchdogMs);  // the watchdog asks the named table again
    const std::vector<TSentRequest> asks = net_.Of(33003);
    ASSERT_EQ(asks.size(), 1u);
    // The low 16 bits, 1, name SZ.
    EXPECT_EQ(asks[0].head.m_nExpandInfo, 0x02010001u);
    // The last argument marks the answer as server-triggered.
    AnswerTable(1, sz_, 1, true);
    // Finance and rights come again, then the boards; then the update is reported done.
    AnswerFile(utFinance, 0, 0);
    AnswerFile(utPower, 0, 0);
    EXPECT_TRUE(notify_.initalHandled.empty());
    for (int32_t tab : ds_->PlankTabIdxes()) AnswerPlanks(tab, {});
    AnswerMktStkPlank(0, {});
    AnswerMktStkPlank(1, {});
    // Handled is reported only after both exchanges' memberships have arrived.
    ASSERT_EQ(notify_.initalHandled.size(), 1u);
    EXPECT_EQ(notify_.initalHandled[0], std::vector<int32_t>{1});
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
    EXPECT_EQ(ds_->miStatus() & 0x2278, 0x0278);
}

TEST_F(DataServiceInitTest, WatchdogReasksThenGivesUp) {
    StartToCodeTables();
    // Exchange 2 is answered, so every tick asks again only for exchanges 0 and 1.
    AnswerTable(2, planks_, 1);
    for (int tick = 1; tick < kCodeTableWatchdogTicks; ++tick) {
        net_.Clear();
        host_.Advance(kCodeTableWatchdogMs);
        const std::vector<TSentRequest> asks = net_.Of(33003);
        ASSERT_EQ(asks.size(), 2u) << tick;
        EXPECT_EQ(asks[0].head.m_nExpandInfo, 0x02010000u);
        EXPECT_EQ(asks[1].head.m_nExpandInfo, 0x02010001u);
        EXPECT_TRUE(notify_.restartHints.empty());
    }
    // The tick after kCodeTableWatchdogTicks - 1 re-asks gives up with the timeout hint and stops
    // the timer.
    host_.Advance(kCodeTableWatchdogMs);
    ASSERT_EQ(notify_.restartHints.size(), 1u);
    EXPECT_EQ(notify_.restartHints[0], kCodeTableTimeoutHint);
    EXPECT_FALSE(ds_->CodeTableTimer()->IsActive());
}

TEST_F(DataServiceInitTest, SlowLaterStepDoesNotMakeTheWatchdogGiveUp) {
    StartToCodeTables();
    AnswerCodeTables();
    // Three periods pass after the tables arrived; the watchdog neither re-asks for the tables nor
    // gives a hint for the slower later steps.
    host_.Advance(3 * kCodeTableWatchdogMs);  // the finance answer is slow
    EXPECT_TRUE(ds_->miStatus() & dsbit::kCodeTables);
    FinishAfterCodeTables();
    EXPECT_EQ(notify_.Count("mAfterInit"), 1);
    host_.Advance(kCodeTableWatchdogMs);
    EXPECT_FALSE(ds_->CodeTableTimer()->IsActive());
    EXPECT_TRUE(notify_.restartHints.empty());
    // The tick that finds the chain finished stops the timer without being counted, so the count
    // stays at 3.
    EXPECT_EQ(ds_->CodeTableTicks(), 3);
}

TEST_F(DataServiceInitTest, DisconnectStopsTheChainAndKeepsReloadBit) {
    InstallMarketFiles();
    ds_->SetmiStatus(dsbit::kReload | dsbit::kConnected | dsbit::kLoggingIn);
    ds_->mDisconnect();
    // A disconnect clears every bit except the reload bit.
    EXPECT_EQ(ds_->miStatus(), dsbit::kReload);
    EXPECT_TRUE(ds_->mCanBreakInit());
    ds_->mInitial();  // offline: nothing is loaded or asked
    EXPECT_TRUE(net_.sent.empty());
    EXPECT_EQ(ds_->ExcCount(), 0);

    StartToCodeTables();
    ASSERT_TRUE(ds_->CodeTableTimer()->IsActive());
    ds_->mDisconnect();
    EXPECT_FALSE(ds_->CodeTableTimer()->IsActive());
    // This time the reload bit was not set, so the status is all clear.
    EXPECT_EQ(ds_->miStatus(), 0);
    ASSERT_FALSE(net_.inits.empty());
    EXPECT_TRUE(net_.inits.back().empty());  // InitNet(nullptr, nullptr)
    net_.Clear();
    AnswerCodeTables();  // late answers after the break ask nothing more
    EXPECT_TRUE(net_.Of(33013).empty());
}

// Each case starts from a fresh installed folder, with one file removed (empty bytes) or
// overwritten.
TEST_F(DataServiceInitTest, DamagedOrMissingDocumentsFailCreation) {
    struct Case {
        const char* file;
        std::string bytes;  // empty: remove the file
        bool fails;
    } cases[] = {
        {"config.xml", "", true},
        {"config.xml", "<config><PLTabs>", true},
        {"custom.xml", "\x01garbage", true},
        {"custom.xml", "", true},
        {"CFG/catalog.dat", "<Catalogs><Catalog", true},
        {"CFG/PreAlert.dat", "", false},        // missing user documents start empty
        {"CD/CodeCRCs.xml", "not xml", false},  // a cache is refilled by the server
        {"classdict.xml", "<classdict><area>", false},
    };
    for (const Case& c : cases) {
        TTempProgramDir fresh;
        if (c.bytes.empty()) {
            fresh.Remove(c.file);
        } else {
            fresh.Write(c.file, c.bytes);
        }
        std::unique_ptr<TDataService> ds;
        TDataServiceOptions o;
        o.programDir = fresh.path();
        o.host = &host_;
        o.initNet = net_.InitNet();
        o.netAsk = net_.NetAsk();
        const TStatus s = TDataService::Create(std::move(o), &ds);
        // Creation fails exactly for the documents marked as failing, and the error text names the
        // file.
        EXPECT_EQ(!s.ok(), c.fails) << c.file << ": " << s.ToString();
        if (c.fails) {
            EXPECT_EQ(ds, nullptr);
            EXPECT_NE(s.message().find(c.file), std::string::npos) << s.message();
        }
    }
}

TEST_F(DataServiceInitTest, MissingNetworkLibraryLeavesTheServiceOffline) {
    ds_.reset();
    TDataServiceOptions o;
    o.programDir = dir_.path();  // no libNetDLL.so there
    o.host = &host_;
    std::unique_ptr<TDataService> ds;
    ASSERT_TRUE(TDataService::Create(std::move(o), &ds).ok());
    // Creation still succeeds without the network library; the service reports it unavailable, and
    // both connecting and sending fail.
    EXPECT_EQ(ds->NetStatus().kind(), TStatus::Kind::Unavailable);
    ds->mBeforeInit();
    EXPECT_FALSE(ds->mConnect().ok());
    EXPECT_FALSE(ds->mSendRequest(33001, 0, 0, {}));
}

}  // namespace
