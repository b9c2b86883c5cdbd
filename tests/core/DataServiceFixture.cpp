/*
 * Builds and drives the data service the way the server would, for the core tests. SetUp fills
 * three code lists (SH, SZ and the board list) and creates a service over the temporary folder.
 * Each Answer helper encodes a body with the protocol codecs and hands it to Deliver, which wraps
 * it in one whole message for mProcessData. StartToCodeTables, AnswerCodeTables and
 * FinishAfterCodeTables must run in that order, and StartAll runs all three. The service can be
 * recreated mid-test with Create, and the folder, fake network and listener are kept.
 */
#include "DataServiceFixture.h"

#include <fstream>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/MarketFiles.h"
#include "core/Protocol.h"

namespace {

// Returns the file's bytes unchanged, since binary mode skips newline translation. A file that
// cannot be opened yields an empty string.
std::string ReadText(const std::string& path) {
    FlushWritesBehind();  // cached files are put in place on a worker thread
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// The code 000001 is in both SH and SZ as different securities, so lookups must be by full code.
// The board list's codes become the B$ codes the plank tests expect.
void DataServiceFixture::SetUp() {
    sh_ = {Item("000001", "上证指数", ctINDEX, 3000, "SZZS"),
           Item("600000", "浦发银行", ctSTOCK, 10, "PFYH"),
           Item("600519", "贵州茅台", ctSTOCK, 1700, "GZMT"),
           Item("510300", "沪深300ETF", ctETF, 4, "HS300ETF")};
    sz_ = {Item("000001", "平安银行", ctSTOCK, 11, "PAYH"),
           Item("399001", "深证成指", ctINDEX, 9000, "SZCZ")};
    planks_ = {Item("880101", "银行", ctINDEX, 1000, "YH"),
               Item("880102", "白酒", ctINDEX, 1000, "BJ"),
               Item("880501", "沪股通", ctINDEX, 1000, "HGT"),
               Item("880901", "上海", ctINDEX, 1000, "SH")};
    Create();
}

// The listener token is reset before the old service is destroyed, so notify_ is never left
// registered with a service that is gone. The fixed seed makes each run repeat. The listener is
// attached whenever a service object exists, even if the returned status is an error.
TStatus DataServiceFixture::TryCreate() {
    notifyToken_.Reset();
    ds_.reset();
    TDataServiceOptions o;
    o.programDir = dir_.path();
    o.host = &host_;
    o.commands = &cmds_;
    o.initNet = net_.InitNet();
    o.netAsk = net_.NetAsk();
    o.randomSeed = 7;
    TStatus s = TDataService::Create(std::move(o), &ds_);
    if (ds_) notifyToken_ = ds_->mAddListener(notify_);
    return s;
}

// ASSERT_TRUE only leaves this helper. A caller that needs to stop after a failed creation must
// check HasFatalFailure itself.
void DataServiceFixture::Create() {
    const TStatus s = TryCreate();
    ASSERT_TRUE(s.ok()) << s.ToString();
}

// The whole message goes in as one block. attr defaults to 0 for ordinary answers.
void DataServiceFixture::Deliver(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body,
                                 uint16_t attr) {
    const std::vector<uint8_t> msg = BuildMessage(type, attr, tag, body);
    ds_->mProcessData(msg.data(), static_cast<uint32_t>(msg.size()));
}

void DataServiceFixture::AnswerTypeXml(uint16_t mark, const std::string& document) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeTypeXmlAnswer(w, mark, document);
    Deliver(msg::kTypeXml, 0, body);
}

void DataServiceFixture::AnswerMarketBase(uint16_t mark, const std::vector<uint8_t>& base) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    // An empty base stands for the encoded SmallMarket, the same base InstallMarketFiles writes.
    EncodeMarketBaseAnswer(w, mark, base.empty() ? EncodeMarketBase(SmallMarket()) : base);
    Deliver(msg::kMarketBase, kMarketBaseTag, body);
}

void DataServiceFixture::AnswerTable(int exchange, const std::vector<TCODEITEM>& items,
                                     uint32_t mark, bool server, uint32_t date) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    // An exchange the service does not know is encoded with prefix 0 rather than failing here.
    const TExcInfo* exc = ds_->mGetExcInfo(exchange);
    EncodeCodeTableAnswer(w, exc ? exc->mwPrefix : 0, mark, date, items);
    Deliver(msg::kCodeTable, CodeTableTag(exchange, server), body);
}

void DataServiceFixture::AnswerFile(TDataUtilType kind, uint32_t mark, uint32_t version,
                                    const std::vector<uint8_t>& file) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeFileAnswer(w, mark, version, file.data(), file.size());
    Deliver(msg::kFile, FileTag(kind), body);
}

void DataServiceFixture::AnswerPlanks(int tab, const std::vector<TBoardEntry>& boards) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodePlankSubClassAnswer(w, boards);
    Deliver(msg::kPlankSubClass, PlankSubClassTag(tab), body);
}

void DataServiceFixture::AnswerMktStkPlank(int exchange,
                                           const std::vector<std::vector<TPlankRef>>& refs) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeMktStkPlankAnswer(w, refs);
    Deliver(msg::kMktStkPlank, MktStkPlankTag(exchange), body);
}

void DataServiceFixture::InstallMarketFiles() {
    dir_.Write("classdict.xml", ReadText(ZT_CLASSDICT_FILE));
    dir_.Write("marketbase.dat", EncodeMarketBase(SmallMarket()));
}

// The connected bit must be set before mInitial so that it sends its requests. The type document
// and market base are answered with the marks the config already holds, so the stored marks stay
// unchanged.
void DataServiceFixture::StartToCodeTables() {
    InstallMarketFiles();
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
    ds_->mInitial();
    AnswerTypeXml(ds_->Config().Marks().typeXml);
    AnswerMarketBase(ds_->Config().Marks().marketBase);
}

void DataServiceFixture::AnswerCodeTables(uint32_t mark) {
    AnswerTable(0, sh_, mark);
    AnswerTable(1, sz_, mark);
    AnswerTable(2, planks_, mark);
}

void DataServiceFixture::StartAll() {
    StartToCodeTables();
    AnswerCodeTables();
    FinishAfterCodeTables();
}

// Finance and rights are answered with mark 0 and no bytes. Every plank tab gets the same two
// boards. Exchanges 0 and 1 get empty membership lists, so no security gains a board.
void DataServiceFixture::FinishAfterCodeTables() {
    AnswerFile(utFinance, 0, 0);
    AnswerFile(utPower, 0, 0);
    for (int32_t tab : ds_->PlankTabIdxes())
        AnswerPlanks(tab, {{"880101", "银行"}, {"880102", "白酒"}});
    AnswerMktStkPlank(0, {});
    AnswerMktStkPlank(1, {});
}

// Also checks that each commodity's mwID equals its position in the list. An exchange with no list
// gives an empty result.
std::vector<std::string> DataServiceFixture::Codes(int32_t exchange) const {
    std::vector<std::string> out;
    if (const auto* list = ds_->mGetCommList(exchange)) {
        for (size_t i = 0; i < list->size(); ++i) {
            const TCommodity& c = *(*list)[i];
            EXPECT_EQ(c.mwID(), i) << c.mstrFullCode();
            out.push_back(c.mstrCode());
        }
    }
    return out;
}
