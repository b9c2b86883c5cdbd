#include "DataServiceFixture.h"

#include <fstream>
#include <sstream>

#include "core/MarketFiles.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

void DataServiceFixture::SetUp() {
    sh_ = {Item("000001", "上证指数", ctINDEX, 3000, "SZZS"), Item("600000", "浦发银行", ctSTOCK, 10, "PFYH"),
           Item("600519", "贵州茅台", ctSTOCK, 1700, "GZMT"), Item("510300", "沪深300ETF", ctETF, 4, "HS300ETF")};
    sz_ = {Item("000001", "平安银行", ctSTOCK, 11, "PAYH"), Item("399001", "深证成指", ctINDEX, 9000, "SZCZ")};
    planks_ = {Item("880101", "银行", ctINDEX, 1000, "YH"), Item("880102", "白酒", ctINDEX, 1000, "BJ"),
               Item("880501", "沪股通", ctINDEX, 1000, "HGT"), Item("880901", "上海", ctINDEX, 1000, "SH")};
    Create();
}

TStatus DataServiceFixture::TryCreate() {
    ds_.reset();
    TDataServiceOptions o;
    o.programDir = dir_.path();
    o.host = &host_;
    o.commands = &cmds_;
    o.initNet = net_.InitNet();
    o.netAsk = net_.NetAsk();
    o.randomSeed = 7;
    TStatus s = TDataService::Create(std::move(o), &ds_);
    if (ds_) ds_->mSetNotify(&notify_);
    return s;
}

void DataServiceFixture::Create() {
    const TStatus s = TryCreate();
    ASSERT_TRUE(s.ok()) << s.ToString();
}

void DataServiceFixture::InstallMarketFiles() {
    dir_.Write("classdict.xml", ReadText(ZT_CLASSDICT_FILE));
    dir_.Write("marketbase.dat", EncodeMarketBase(SmallMarket()));
}

void DataServiceFixture::StartToCodeTables() {
    InstallMarketFiles();
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
    ds_->mInitial();
    const uint16_t mark = 0;
    ds_->mHandleTypeXML(&mark, {});
    ds_->mHandleMarketInfo(&mark, {});
}

TCodeTableAnswer DataServiceFixture::Table(const std::vector<TCODEITEM>& items, uint32_t mark,
                                           uint32_t date) const {
    TCodeTableAnswer a;
    a.hasHead = true;
    a.mark = mark;
    a.date = date;
    a.items = items;
    return a;
}

void DataServiceFixture::AnswerCodeTables(uint32_t mark) {
    ds_->mHandleCodeTable(MakeTag(utCodeTable, 0, 0), Table(sh_, mark));
    ds_->mHandleCodeTable(MakeTag(utCodeTable, 0, 1), Table(sz_, mark));
    ds_->mHandleCodeTable(MakeTag(utCodeTable, 0, 2), Table(planks_, mark));
}

void DataServiceFixture::StartAll() {
    StartToCodeTables();
    AnswerCodeTables();
    FinishAfterCodeTables();
}

void DataServiceFixture::FinishAfterCodeTables() {
    ds_->mHandleFile(MakeTag(utFinance, 0, 0), TFileAnswer{true, 0, 0, {}});
    ds_->mHandleFile(MakeTag(utPower, 0, 0), TFileAnswer{true, 0, 0, {}});
    for (int32_t tab : ds_->PlankTabIdxes()) {
        const std::vector<TPlankItem> boards = {{"880101", "银行"}, {"880102", "白酒"}};
        ds_->mHandlePlankSubClass((uint32_t{utPlankSubClass} << 24) + uint32_t(tab), boards);
    }
    ds_->mHandleMktStkPlank(uint32_t{utStkPlank} << 24, {});
    ds_->mHandleMktStkPlank((uint32_t{utStkPlank} << 24) + 1, {});
}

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
