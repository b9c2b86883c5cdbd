// The start-up chain against a running zentaro-server through the real network library:
// the files a first start leaves and what a second start over them sends and keeps, a
// logged-in start with its downloads, a server re-initialisation, a security listed between
// two runs and while running, and the connection dropped at every step of the chain.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "../server/TestClient.h"
#include "ServerFixture.h"
#include "core/MarketFiles.h"
#include "core/ProtoSync.h"
#include "core/Protocol.h"
#include "core/XmlDocument.h"

namespace {

// The status bits, under the mask 0x2278, that a finished chain must show; the re-initialisation
// test compares against it, so a bit of that mask left set or cleared by mistake fails the check.
constexpr int32_t kChainBits = 0x0278;  // code tables, boards, finance, rights, memberships

// Reads four bytes at `at` as a little-endian value; the top byte is cast before the shift so that
// a byte of 0x80 or more does not land in the sign bit of the promoted int. For example, bytes 01
// 00 00 80 give 0x80000001. The caller keeps `at + 3` inside the vector.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// What identifies one write of a file: a rename gives a new inode.
struct TStamp {
    ino_t inode = 0;
    // Seconds and nanoseconds folded into one count, e.g. 5 s and 250 ns give 5000000250.
    int64_t mtimeNs = 0;
    std::vector<uint8_t> bytes;
    // Every field takes part, so a file written again with the same bytes still differs by its
    // inode or its modification time.
    bool operator==(const TStamp&) const = default;
};
// One stamp per name from ListFiles, which yields paths relative to `dir` including subfolders
// such as "CD/SH.dat", so the map keys match the names the tests expect.
std::map<std::string, TStamp> Stamps(const std::string& dir) {
    std::map<std::string, TStamp> out;
    for (const std::string& f : ListFiles(dir)) {
        struct stat st {};
        ::stat((dir + "/" + f).c_str(), &st);
        out[f] = TStamp{st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                        ReadBytes(dir + "/" + f)};
    }
    return out;
}

// Full codes of SH and SZ.
std::set<std::string> Codes(TDataService& ds) {
    // Only exchanges 0 and 1 are walked. The set drops order, so callers can check only that codes
    // survive, not where they stand.
    std::set<std::string> out;
    for (int32_t e = 0; e < 2; ++e) {
        for (const auto& c : *ds.mGetCommList(e)) out.insert(c->mstrFullCode());
    }
    return out;
}

// The first code from `from` on that the exchange does not list.
std::string FreeCode(TDataService& ds, const std::string& letters, int from) {
    // The loop has no upper bound and ends at the first unlisted number: from 605900, if 605900 is
    // listed and 605901 is not, the result is "SH605901".
    for (int code = from;; ++code) {
        const std::string full = letters + std::to_string(code);
        if (ds.mGetCommByCode(full) == nullptr) return full;
    }
}

// The listed security is known by code and to the keyboard wizard; every security that was
// there still is, and each one's mwID is its position in the server's table (requests and
// answers name securities by it).
void ExpectListed(TNetTerminal& t, const std::string& code, const std::string& name,
                  const std::set<std::string>& before, const std::vector<uint8_t>& served) {
    const TCommodity* c = t.ds().mGetCommByCode(code);
    ASSERT_NE(c, nullptr) << code;
    EXPECT_EQ(c->mstrName(), name);
    // The wizard is fed the digits without the two-letter prefix; several securities can match
    // them, so every match is scanned below.
    t.commands().mPrepareMatchData(code.substr(2), TMatchType::mtNormal);
    bool offered = false;
    for (int32_t i = 0; i < t.commands().miMatchNum(); ++i) {
        offered = offered || t.commands().mGetMatch(i).mpCmdItem->mstrCode == code;
    }
    EXPECT_TRUE(offered) << code << " is not in the command list";
    for (const std::string& full : before) EXPECT_NE(t.ds().mGetCommByCode(full), nullptr) << full;
    std::vector<TCODEITEM> items;
    ASSERT_TRUE(DecodeCodeTableFile(served.data(), served.size(), &items).ok());
    const auto& list = *t.ds().mGetCommList(c->miExc());
    // The local list may be longer than the served table because securities that left the table
    // stay at its end, so only the first items.size() positions are compared.
    ASSERT_GE(list.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        TCodeItemFields f;
        ASSERT_TRUE(DecodeCodeItem(items[i], &f).ok());
        EXPECT_EQ(list[i]->mstrCode(), f.code) << "position " << i;
    }
    // An empty text means UniverseFault found nothing to report.
    EXPECT_EQ(UniverseFault(t.ds()), "");
}

class InitServerTest : public ServerFixture {
  protected:
    // A history from June holds published reports and rights events, so the finance and
    // price-adjustment files are not empty.
    static void SetUpTestSuite() { StartServer({"--history-start", "20260601"}); }
    // No terminal is started by the fixture; each test opens its own through Open, with its own
    // program folder or without one.
    bool StartsTerminal() const override { return false; }

    // Waits for exactly one notification that names only `exchange`. No table request goes out
    // before the watchdog ticks, so virtual time is advanced by one period before waiting for the
    // handled report, which must also name only that exchange.
    void ExpectServedInit(TNetTerminal& t, int32_t exchange) {
        auto& n = t.notify();
        ASSERT_TRUE(t.PumpUntil([&] { return n.initalNotified.size() == 1; }));
        EXPECT_EQ(n.initalNotified[0], std::vector<int32_t>{exchange});
        // The watchdog's next tick asks the table again.
        t.host().Advance(kCodeTableWatchdogMs);
        ASSERT_TRUE(t.PumpUntil([&] { return n.initalHandled.size() == 1; }));
        EXPECT_EQ(n.initalHandled[0], std::vector<int32_t>{exchange});
    }
};

TEST_F(InitServerTest, FirstStartWritesTheServedFilesAndASecondStartRewritesNothing) {
    TTempProgramDir dir;
    // The installed files are recorded first, so that only the files the start adds are compared
    // with the served set.
    const std::set<std::string> installed = ListFiles(dir.path());
    size_t codes = 0;
    {
        TNetTerminal& t = Open(dir.path());
        ASSERT_TRUE(t.Start());
        EXPECT_EQ(UniverseFault(t.ds()), "");
        codes = t.ds().CodeCount();
        term_.reset();  // saves the documents
    }
    // The server is asked directly for what it serves, which lets each written file be compared
    // with it byte for byte.
    const TServedMarket served = AskServedMarket(port());
    ASSERT_TRUE(served.ok);

    std::set<std::string> expected = {"marketbase.dat", "classdict.xml", "CD/CodeCRCs.xml",
                                      "Finance/full.FIN", "Finance/full.PWR"};
    // One code-table file per served prefix, named by its two letters.
    for (uint16_t p : served.prefixes) expected.insert("CD/" + PrefixLetters(p) + ".dat");
    std::set<std::string> added;
    for (const std::string& f : ListFiles(dir.path())) {
        if (installed.count(f) == 0) added.insert(f);
    }
    // Set equality fails on a missing file and on an unexpected extra one alike.
    EXPECT_EQ(added, expected);

    EXPECT_EQ(dir.Read("classdict.xml"), served.typeDocument);
    EXPECT_EQ(ReadBytes(dir.File("marketbase.dat")), served.marketBase);
    for (size_t i = 0; i < served.prefixes.size(); ++i) {
        const std::string file = "CD/" + PrefixLetters(served.prefixes[i]) + ".dat";
        EXPECT_EQ(ReadBytes(dir.File(file)), served.tableFiles[i]) << file;
    }
    EXPECT_EQ(ReadBytes(dir.File("Finance/full.FIN")), served.finance.bytes);
    EXPECT_EQ(ReadBytes(dir.File("Finance/full.PWR")), served.power.bytes);

    TXmlDocument marks;
    ASSERT_TRUE(marks.Load(dir.File("CD/CodeCRCs.xml")).ok());
    std::map<int64_t, uint32_t> table_marks;
    // A missing id reads as -1, and emplace returns false on a repeated id, so both a duplicate
    // and a stray entry fail here; ids 0..n-1 are positions in served.prefixes.
    for (pugi::xml_node n : marks.root().children("CodeTableCRC")) {
        EXPECT_TRUE(
            table_marks.emplace(AttrInt(n, "id", -1), ReadMark32(n.attribute("value"))).second);
    }
    ASSERT_EQ(table_marks.size(), served.prefixes.size());
    for (size_t i = 0; i < served.prefixes.size(); ++i) {
        EXPECT_EQ(table_marks[static_cast<int64_t>(i)], served.tableMarks[i]) << i;
    }
    TXmlDocument custom;
    ASSERT_TRUE(custom.Load(dir.File("custom.xml")).ok());
    const pugi::xml_node crcs = custom.Child("CRCs");
    EXPECT_EQ(ReadMark16(crcs.child("TypeXmlCRC").attribute("value")), served.typeMark);
    EXPECT_EQ(ReadMark16(crcs.child("MarketBaseCRC").attribute("value")), served.baseMark);
    // 32-bit marks are kept as the decimal text of the signed value.
    const auto text = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
    EXPECT_EQ(AttrText(crcs.child("FinanceCRC"), "value"), text(served.finance.mark));
    EXPECT_EQ(AttrText(crcs.child("FinanceCRC"), "version"), text(served.finance.version));
    EXPECT_EQ(AttrText(crcs.child("PowerCRC"), "value"), text(served.power.mark));
    EXPECT_EQ(AttrText(crcs.child("PowerCRC"), "version"), text(served.power.version));

    // Second start over the same folder.
    const std::map<std::string, TStamp> before = Stamps(dir.path());
    {
        TNetTerminal& t = Open(dir.path());
        ASSERT_TRUE(t.Start());
        EXPECT_EQ(t.ds().CodeCount(), codes);
        EXPECT_EQ(UniverseFault(t.ds()), "");
        // The requests carry the stored marks...
        const auto type = t.SentOf(msg::kTypeXml);
        ASSERT_EQ(type.size(), 1u);  // no reload pass
        // Bytes 1 and 2 of the request body hold the stored 16-bit mark, low byte first.
        EXPECT_EQ(type[0].body[1] | type[0].body[2] << 8, served.typeMark);
        const auto tables = t.SentOf(msg::kCodeTable);
        ASSERT_EQ(tables.size(), served.prefixes.size());
        for (const TSentRequest& r : tables) {
            // The low 16 bits of m_nExpandInfo pick the exchange, and body bytes 4..7 hold the
            // mark stored for it.
            EXPECT_EQ(LE32(r.body, 4), served.tableMarks[r.head.m_nExpandInfo & 0xFFFF]);
        }
        const auto files = t.SentOf(msg::kFile);
        // Finance is asked first and rights second; each body starts with the stored mark,
        // followed by the version.
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(LE32(files[0].body, 0), served.finance.mark);
        EXPECT_EQ(LE32(files[0].body, 4), served.finance.version);
        EXPECT_EQ(LE32(files[1].body, 0), served.power.mark);
        EXPECT_EQ(LE32(files[1].body, 4), served.power.version);
        // ...and the answers bring no file bytes.
        const std::map<uint16_t, uint32_t> bare = {
            {msg::kTypeXml, 2}, {msg::kCodeTable, 12}, {msg::kFile, 8}};
        for (const TCMDHEAD& h : t.received()) {
            const auto it = bare.find(h.m_wCmdType);
            EXPECT_TRUE(it == bare.end() || h.m_nLen == it->second) << h.m_wCmdType;
        }
        term_.reset();
    }
    const std::map<std::string, TStamp> after = Stamps(dir.path());
    // The same count, together with the per-file check below, means no file was added, removed or
    // rewritten.
    EXPECT_EQ(after.size(), before.size());  // nothing new either
    for (const auto& [file, stamp] : before) {
        EXPECT_TRUE(after.count(file) && after.at(file) == stamp) << file << " was rewritten";
    }
}

TEST_F(InitServerTest, LoggedInStartDownloadsTheCatalogueAndTheWatchlist) {
    TNetTerminal& t = Open();
    // A new account per test, so the server holds no sync data but what this test uploads.
    LogInNewAccount(t);
    const TServedMarket served = AskServedMarket(port());
    ASSERT_TRUE(served.ok);
    std::vector<TCODEITEM> sh;
    ASSERT_TRUE(
        DecodeCodeTableFile(served.tableFiles[0].data(), served.tableFiles[0].size(), &sh).ok());
    // Two distinct served codes are needed to tell the members apart.
    ASSERT_GE(sh.size(), 2u);
    TCodeItemFields first, second;
    ASSERT_TRUE(DecodeCodeItem(sh[0], &first).ok());
    ASSERT_TRUE(DecodeCodeItem(sh[1], &second).ok());

    // Another terminal of the account uploaded a watchlist (two known codes and one that no
    // code table lists) and a strategy.
    TTestClient client(port());
    TSyncUploadRequest list;
    list.head = TSyncHead{t.userName(), t.digest(), soWatchlist, 0, 0};
    list.name = "我的自选";
    // The middle member is dropped by the terminal, so two remain, in upload order.
    list.members = {MakeSyncMember("SH" + first.code, 20261201, 10.5f, 0),
                    MakeSyncMember("SH699999", 20261201, 1.0f, 0),
                    MakeSyncMember("SH" + second.code, 20261202, 11.5f, 100)};
    const auto uploaded = client.Ask(msg::kSyncUpload, 0, 0,
                                     [&](TWireWriter& w) { EncodeSyncUploadRequest(w, list); });
    ASSERT_TRUE(uploaded && uploaded->type() == msg::kSyncUpload);
    // The upload counts only when the first body byte is 0.
    ASSERT_EQ(uploaded->body[0], 0);
    TSyncUploadRequest strategy;
    strategy.head = TSyncHead{t.userName(), t.digest(), soCatalog, 1, 0};
    strategy.name = "策略一";
    strategy.text = "{\"days\":5}";
    // The catalogue entry goes out under a tag derived from kCatalogTagBase and is looked up below
    // as member 1.
    const auto stored = client.Ask(msg::kSyncUpload, 0, kCatalogTagBase + 1,
                                   [&](TWireWriter& w) { EncodeSyncUploadRequest(w, strategy); });
    ASSERT_TRUE(stored && stored->type() == msg::kSyncUpload);
    ASSERT_EQ(stored->body[0], 0);

    ASSERT_TRUE(t.Start()) << std::hex << t.ds().miStatus();
    const int32_t status = t.ds().miStatus();
    EXPECT_EQ(status & 0x23F8, 0x03F8);
    EXPECT_TRUE(status & dsbit::kLoggedIn);
    // Extra pumping gives a late, repeated finish the chance to raise afterInits above 1.
    t.PumpFor(200);
    EXPECT_EQ(t.afterInits(), 1);
    EXPECT_EQ(UniverseFault(t.ds()), "");

    ASSERT_FALSE(t.ds().ZXGs().empty());
    const TCusPlank& mine = t.ds().ZXGs()[0];
    EXPECT_TRUE(mine.mbCloud);
    // The unlisted code is gone and the two known codes keep their upload order; the hold value of
    // 100 travels with the second one.
    ASSERT_EQ(mine.mMembers.size(), 2u);
    EXPECT_EQ(mine.mMembers[0].mstrCode, "SH" + first.code);
    EXPECT_EQ(mine.mMembers[1].mstrCode, "SH" + second.code);
    EXPECT_EQ(mine.mMembers[1].mi64Hold, 100);
    const TCtlgMember* m = t.ds().Ctlg()->mFindMember(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mstrName, "策略一");
    // The strategy's text comes back in mDate.
    EXPECT_EQ(m->mDate, strategy.text);

    // The watchdog's next tick sees the finished chain and stops without asking anything.
    t.ClearLog();
    t.host().Advance(kCodeTableWatchdogMs);
    EXPECT_FALSE(t.ds().CodeTableTimer()->IsActive());
    EXPECT_TRUE(t.sent().empty());
}

TEST_F(InitServerTest, ServerReinitialisationOfShReloadsItsTableAndFiles) {
    TNetTerminal& t = Open();
    ASSERT_TRUE(t.Start());
    // The shape is recorded before the re-initialisation, so any change in listings or positions
    // shows at the end.
    const TMarketShape before = ShapeOf(t.ds());
    // The log is cleared so that only requests caused by the re-initialisation are counted.
    t.ClearLog();

    // Control answers with text that starts with "ok" on success; rfind at position 0 is a prefix
    // test.
    ASSERT_EQ(server_->Control("reinit SH").rfind("ok", 0), 0u);
    auto& n = t.notify();
    ASSERT_TRUE(t.PumpUntil([&] { return !n.initalNotified.empty(); }));
    const int32_t during = t.ds().miStatus();
    EXPECT_TRUE(during & dsbit::kServerInit);
    // During the re-initialisation these bits are cleared and nothing is sent; the table is asked
    // again only on the watchdog tick that ExpectServedInit drives.
    EXPECT_EQ(during & (dsbit::kCodeTables | 0x0060 | 0x0210), 0);
    EXPECT_TRUE(t.sent().empty());
    ExpectServedInit(t, 0);

    const auto tables = t.SentOf(msg::kCodeTable);
    // Only the named exchange's table is asked again.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].head.m_nExpandInfo, 0x02010000u);  // SH, asked as server-triggered
    const auto files = t.SentOf(msg::kFile);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].head.m_nExpandInfo, 0x09000000u);
    EXPECT_EQ(files[1].head.m_nExpandInfo, 0x0A000000u);
    // One membership request per exchange, SH and SZ.
    EXPECT_EQ(t.SentOf(msg::kMktStkPlank).size(), 2u);
    EXPECT_EQ(t.ds().miStatus() & 0x2278, kChainBits);
    EXPECT_EQ(t.afterInits(), 1);
    EXPECT_EQ(UniverseFault(t.ds()), "");
    // The server listed nothing new, so the shape must come back unchanged.
    EXPECT_EQ(ShapeDifference(ShapeOf(t.ds()), before), "");

    t.ClearLog();
    t.host().Advance(kCodeTableWatchdogMs);
    EXPECT_FALSE(t.ds().CodeTableTimer()->IsActive());
    EXPECT_TRUE(t.sent().empty());
}

TEST_F(InitServerTest, SecurityListedBetweenRunsAndWhileRunning) {
    TTempProgramDir dir;
    std::set<std::string> codes;
    std::string sh_code;
    {
        TNetTerminal& t = Open(dir.path());
        ASSERT_TRUE(t.Start());
        codes = Codes(t.ds());
        // The code is found while this run still lists the exchange; the server is told to list it
        // only after the terminal has closed.
        sh_code = FreeCode(t.ds(), "SH", 605900);
        term_.reset();
    }
    // The cached table from the first run, kept to prove the second start replaced it.
    const std::vector<uint8_t> sh_file = ReadBytes(dir.File("CD/SH.dat"));
    ASSERT_EQ(server_->Control("list " + sh_code + " 新股甲 12.5").rfind("ok", 0), 0u);
    const TServedMarket listed = AskServedMarket(port());
    ASSERT_TRUE(listed.ok);

    TNetTerminal& t = Open(dir.path());
    ASSERT_TRUE(t.Start());
    // `codes` holds every code of the first run, and each one must still be listed.
    ExpectListed(t, sh_code, "新股甲", codes, listed.tableFiles[0]);
    EXPECT_NE(ReadBytes(dir.File("CD/SH.dat")), sh_file);
    EXPECT_EQ(ReadBytes(dir.File("CD/SH.dat")), listed.tableFiles[0]);
    // The stored mark for SH follows the new table.
    EXPECT_EQ(t.ds().mcCodeTableCRCs()[0], listed.tableMarks[0]);

    // Listed while the terminal runs: the server's re-initialisation brings it in.
    codes = Codes(t.ds());
    const std::string sz_code = FreeCode(t.ds(), "SZ", 301900);
    const std::vector<uint8_t> sz_file = ReadBytes(dir.File("CD/SZ.dat"));
    ASSERT_EQ(server_->Control("list " + sz_code + " 新股乙").rfind("ok", 0), 0u);
    // Listing alone does not reach a running terminal; the re-initialisation of SZ is what makes
    // it ask for the table again.
    ASSERT_EQ(server_->Control("reinit SZ").rfind("ok", 0), 0u);
    ExpectServedInit(t, 1);
    const TServedMarket now = AskServedMarket(port());
    ASSERT_TRUE(now.ok);
    ExpectListed(t, sz_code, "新股乙", codes, now.tableFiles[1]);
    EXPECT_NE(ReadBytes(dir.File("CD/SZ.dat")), sz_file);
    EXPECT_EQ(ReadBytes(dir.File("CD/SZ.dat")), now.tableFiles[1]);
    EXPECT_EQ(t.ds().mcCodeTableCRCs()[1], now.tableMarks[1]);
    // Closing the terminal saves its documents, so the marks file read below reflects both
    // updates.
    term_.reset();

    TXmlDocument marks;
    ASSERT_TRUE(marks.Load(dir.File("CD/CodeCRCs.xml")).ok());
    // Entry id 0 (SH) carries the mark from the restart after the first listing, and id 1 (SZ) the
    // mark from the re-initialisation.
    EXPECT_EQ(ReadMark32(ChildByAttr(marks.root(), "id", "0").attribute("value")),
              listed.tableMarks[0]);
    EXPECT_EQ(ReadMark32(ChildByAttr(marks.root(), "id", "1").attribute("value")),
              now.tableMarks[1]);
}

// The chain of a logged-in start, stopped by a dropped connection just before the request
// named (the first `pass` of its kind still go out and are answered), then started again.
struct TDropCase {
    // The message type whose requests are held back.
    uint16_t held;
    // How many requests of that type still go out and are answered before the hold begins.
    size_t pass;
    // The label shown by SCOPED_TRACE when a case fails.
    std::string step;
};

TEST_F(InitServerTest, ConnectionDroppedAtEachStepStopsTheChainAndTheNextOneCompletes) {
    TNetTerminal& first = Open();
    LogInNewAccount(first);
    ASSERT_TRUE(first.Start());
    // Reference taken from a complete logged-in start; every restarted case must reach the same
    // shape and the same number of watchlists.
    const TMarketShape reference = ShapeOf(first.ds());
    const size_t lists = first.ds().ZXGs().size();
    const size_t exchanges = static_cast<size_t>(first.ds().ExcCount());
    // Every case logs in to this same account, so the data it downloads matches the reference.
    const std::string user = first.userName(), digest = first.digest();

    // Cases follow the order of the chain. Pass 1 of the market base holds the second market-base
    // request, which goes out only when the chain runs a reload pass.
    std::vector<TDropCase> cases = {
        {msg::kLogin, 0, "during the login"},
        {msg::kTypeXml, 0, "after the login"},
        {msg::kMarketBase, 0, "after 33001"},
        {msg::kMarketBase, 1, "after the 33001 of the reload pass"},
        {msg::kCodeTable, 0, "after 33002"},
    };
    // One case per code-table answer after the first: with three exchanges, k takes the values 1
    // and 2, next to the k = 0 case above.
    for (size_t k = 1; k < exchanges; ++k) {
        cases.push_back({msg::kCodeTable, k, "after " + std::to_string(k) + " code tables"});
    }
    cases.insert(cases.end(), {
                                  {msg::kFile, 0, "after the last code table"},
                                  {msg::kFile, 1, "after the finance file"},
                                  {msg::kPlankSubClass, 0, "after the rights file"},
                                  {msg::kPlankSubClass, 1, "after the first plank tab"},
                                  {msg::kMktStkPlank, 0, "after every plank tab"},
                                  {msg::kMktStkPlank, 1, "after the memberships of SH"},
                                  {msg::kSyncDownload, 0, "after the memberships of SZ"},
                                  {msg::kSyncDownload, 11, "after the catalogue downloads"},
                              });
    for (const TDropCase& c : cases) {
        SCOPED_TRACE("dropped " + c.step);
        TNetTerminal& t = Open();
        t.SetAccount(user, digest);
        // The hold is set before connecting so that the chain cannot get past it before the drop.
        t.HoldFrom(c.held, c.pass);
        ASSERT_TRUE(t.Connect());
        // Waits until the hold is reached and the allowed number of answers of that type has
        // arrived.
        ASSERT_TRUE(t.PumpUntil([&] { return t.holding() && t.Received(c.held) >= c.pass; }));
        ASSERT_EQ(server_->Control("drop").rfind("ok", 0), 0u);
        ASSERT_TRUE(t.PumpUntil([&] { return !t.connected(); }));
        // Further pumping lets any late event after the drop show in the checks below.
        t.PumpFor(50);
        // All disconnect-masked bits are clear, the watchdog has stopped and no finish was
        // reported, so a dropped chain leaves nothing half done.
        EXPECT_EQ(t.ds().miStatus() & dsbit::kDisconnectMask, 0) << std::hex << t.ds().miStatus();
        EXPECT_FALSE(t.ds().CodeTableTimer()->IsActive());
        EXPECT_EQ(t.afterInits(), 0);

        t.ReleaseHold();
        // Released and started again, the chain must finish exactly once with the reference state.
        ASSERT_TRUE(t.Start()) << std::hex << t.ds().miStatus();
        EXPECT_EQ(t.afterInits(), 1);
        EXPECT_EQ(t.ds().miStatus() & 0x23F8, 0x03F8);
        EXPECT_EQ(UniverseFault(t.ds()), "");
        EXPECT_EQ(ShapeDifference(ShapeOf(t.ds()), reference), "");
        EXPECT_EQ(t.ds().ZXGs().size(), lists);
    }
}

}  // namespace
