// Sorted pages of the quote board and a board's rise/fall distribution: the requests to the
// byte, which view each answer reaches, and answers that must not reach one.
#include <gtest/gtest.h>

#include <functional>

#include "DataServiceFixture.h"
#include "QuoteTestUtil.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

class DataServicePagesTest : public DataServiceFixture {
  protected:
    // Starts every service, then finds board B$880102 so board_ and parent_ hold its index and its
    // parent's. Start-up traffic and notifications are cleared, so each test sees only its own
    // requests and views.
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartAll();
        ds_->mFindPlankByCode("B$880102", &board_, &parent_);
        ASSERT_GE(board_, 0);
        net_.Clear();
        notify_.quotes.clear();
    }
    TCommodity* Comm(const std::string& code) const { return ds_->mGetCommByCode(code); }
    // Builds a page row keyed by the security's exchange prefix and id, as the wire carries it,
    // with last price `last`. The code must be known to the service.
    TPageDynaItem Row(const std::string& code, float last) const {
        const TCommodity* c = Comm(code);
        return TPageDynaItem{TSEC_ID{c->mwExcPre(), c->mwID()}, QuoteItem(last)};
    }
    // Encodes a page answer with the header {total, 7, 9, pos}. The 7 reaches the view as the
    // request id, so a shown page reads "req 7 total 40 pos 20 count N".
    Bytes Page(const std::vector<TPageDynaItem>& rows, uint16_t total = 40, uint16_t pos = 20) {
        return Body([&](TWireWriter& w) { EncodePageAnswer(w, {total, 7, 9, pos}, rows); });
    }
    // Uses the same header as Page and adds the set id and sub-index that a security page names.
    // The view's "set" and "tab" come from resolving these two: (1, 0xFFFF) gives set 0 tab 0, and
    // 4242 resolves to -1, -1.
    Bytes CommTypePage(uint32_t set_id, uint16_t sub, const std::vector<TPageDynaItem>& rows) {
        return Body([&](TWireWriter& w) {
            EncodeCommTypePageAnswer(w, {40, 7, 9, 20}, set_id, sub, rows);
        });
    }
    // Runs the encoder into a fresh buffer and returns the bytes it wrote.
    template <class F>
    static Bytes Body(F&& encode) {
        Bytes out;
        TWireWriter w(&out);
        encode(w);
        return out;
    }
    int32_t board_ = -1, parent_ = -1;
};

TEST_F(DataServicePagesTest, PageRequestsToTheByte) {
    TCommodity* pufa = Comm("SH600000");
    // Current subscription tag. A pushed security page carries it in bits 16-23 of its tag, as
    // 0x0F000004 | tag << 16 shows.
    const uint8_t tag = ds_->Quotes().mbyTag();
    // Traced from the cases below. The last argument is the request id in the tag's low bits (7 →
    // 0x04000007, 102 → 0x12000066). Pushing gives attribute 6 and not pushing gives 2. The body
    // opens with a little-endian set id (type 0 → 1, type 1 → 2, none → 0xFFFFFFFF, the board →
    // 50), then the start row, two more bytes, the count, the sort field and an order byte.
    // stDescend sends 1 and stAscend 0, while stNoSort zeroes both field and order, so field 4 in
    // the second case goes out as 0.
    struct Case {
        const char* what;
        std::function<void()> ask;
        uint16_t type, attr;
        uint32_t tag;
        Bytes body;
    } cases[] = {
        {"page of 上证A股 by change, descending, pushed",
         [&] { ds_->mAskTypeList(0, 20, 60, 4, stDescend, true, 7); },
         msg::kTypeList,
         6,
         0x04000007,
         {1, 0, 0, 0, 20, 0, 0x8D, 0x01, 60, 4, 1}},
        {"unsorted page sends no field",
         [&] { ds_->mAskTypeList(1, 0, 30, 4, stNoSort, false, 8); },
         msg::kTypeList,
         2,
         0x04000008,
         {2, 0, 0, 0, 0, 0, 0x8D, 0x01, 30, 0, 0}},
        {"ranking from the first row",
         [&] { ds_->mAskTypeUpDownList(0, 10, 4, stAscend, false, utIntegrate, 102); },
         msg::kTypeList,
         2,
         0x12000066,
         {1, 0, 0, 0, 0, 0, 0, 0, 10, 4, 0}},
        {"members of a board",
         [&] { ds_->mAskPlankMemberList(board_, parent_, 5, 30, 3, stAscend, true, 9); },
         msg::kPlankMember,
         6,
         0x04000009,
         {50, 0, 0, 0, 5, 0, 0x80, 0x01, 30, 3, 0, 1, 0}},
        {"page holding a security",
         [&] { ds_->mAskCommTypeList(0, -1, pufa, 25, 4, stDescend, false, utPriceList, 3); },
         msg::kCommTypeList,
         2,
         0x04000003,
         {1,    0,    0,   0,   6,   0,   0x8D, 0x01, 25,  4,  1,
          0xFF, 0xFF, 'S', 'H', '6', '0', '0',  '0',  '0', '0'}},
        {"security page follows the subscription",
         [&] { ds_->mAskCommTypeList(-1, -1, pufa, 75, 0, stNoSort, true, utCommClass, 4); },
         msg::kCommTypeList,
         6,
         0x0F000004u | uint32_t{tag} << 16,
         {0xFF, 0xFF, 0xFF, 0xFF, 6,   0,   0x8D, 0x01, 75,  0,  0,
          0xFF, 0xFF, 'S',  'H',  '6', '0', '0',  '0',  '0', '0'}},
        {"page of a board holding a member",
         [&] {
             // A board page holding a security puts the board's set id first and the bytes 1, 0
             // before the code, where the plain security page has 0xFF, 0xFF.
             ds_->mAskCommTypeList(board_, parent_, pufa, 25, 0, stNoSort, false, utPriceList, 5);
         },
         msg::kCommTypeList,
         2,
         0x04000005,
         {50, 0, 0, 0, 6, 0, 0x8D, 0x01, 25, 0, 0, 1, 0, 'S', 'H', '6', '0', '0', '0', '0', '0'}},
        {"board distribution",
         [&] { ds_->mAskPlankZDFB(board_, parent_); },
         msg::kPlankMember,
         2,
         0x13000000u + static_cast<uint32_t>(board_),
         {50, 0, 0, 0, 0, 0, 0, 0, 1, 4, 1, 1, 0}},
    };
    // Each call must put exactly one request on the network. The ASSERT stops at the first case
    // that sends none or several, because net_.sent[0] is read next.
    for (const Case& k : cases) {
        net_.Clear();
        k.ask();
        ASSERT_EQ(net_.sent.size(), 1u) << k.what;
        const TSentRequest& r = net_.sent[0];
        EXPECT_EQ(r.head.m_wCmdType, k.type) << k.what;
        EXPECT_EQ(r.head.m_wAttr, k.attr) << k.what;
        EXPECT_EQ(r.head.m_nExpandInfo, k.tag) << k.what;
        EXPECT_EQ(r.body, k.body) << k.what;
    }
    // These calls are refused before anything is sent: an index below zero, type 10000, a parent
    // of -1, a null security, and a board of -1.
    net_.Clear();
    ds_->mAskTypeList(-1, 0, 10, 0, stNoSort, false, 1);
    ds_->mAskTypeList(10000, 0, 10, 0, stNoSort, false, 1);
    ds_->mAskPlankMemberList(board_, -1, 0, 10, 0, stNoSort, false, 1);
    ds_->mAskCommTypeList(0, -1, nullptr, 10, 0, stNoSort, false, utPriceList, 1);
    ds_->mAskPlankZDFB(-1, parent_);
    EXPECT_TRUE(net_.sent.empty());
}

TEST_F(DataServicePagesTest, AnswersReachTheViewThatAsked) {
    const std::vector<TPageDynaItem> rows = {Row("SH600519", 1800), Row("SZ000001", 12)};
    const std::string list = "[SH600519,SZ000001]";
    // View text that every taken page shares; only the set and tab suffix differs from case to
    // case.
    const std::string page = "mDispPriceList " + list + " req 7 total 40 pos 20 count 2";
    // Builds the tags of the current subscription and of the one before it. uint8_t(tag - 1) wraps
    // from 0 to 255.
    const uint8_t tag = ds_->Quotes().mbyTag();
    struct Case {
        const char* what;
        uint16_t type;
        uint32_t tag;
        Bytes body;
        Strings events;
    } cases[] = {
        {"quote board page", msg::kTypeList, 0x04000007, Page(rows), {page + " set -1 tab -1"}},
        {"board members", msg::kPlankMember, 0x04000007, Page(rows), {page + " set -1 tab -1"}},
        {"first ranking",
         msg::kTypeList,
         0x12000066,
         Page(rows),
         {"mDispMarketUpDownInfo 102 " + list}},
        {"second ranking",
         msg::kTypeList,
         0x1A000002,
         Page(rows),
         {"mDispMarketUpDownInfo2 2 " + list}},
        {"page holding a security",
         msg::kCommTypeList,
         0x04000007,
         CommTypePage(1, 0xFFFF, rows),
         {page + " set 0 tab 0"}},
        {"board page holding a security",
         msg::kCommTypeList,
         0x04000007,
         CommTypePage(50, 1, rows),
         {page + " set " + std::to_string(board_) + " tab 5"}},
        {"unknown set",
         msg::kCommTypeList,
         0x04000007,
         CommTypePage(4242, 0xFFFF, rows),
         {page + " set -1 tab -1"}},
        {"security page of this subscription",
         msg::kCommTypeList,
         0x0F000007u | uint32_t{tag} << 16,
         CommTypePage(1, 0xFFFF, rows),
         {page + " set 0 tab 0"}},
        {"security page of an older subscription",
         msg::kCommTypeList,
         0x0F000007u | uint32_t(uint8_t(tag - 1)) << 16,
         CommTypePage(1, 0xFFFF, rows),
         {}},
        {"a page nobody asked for", msg::kPlankMember, 0x05000007, Page(rows), {}},
    };
    // SH600519's row price. After a taken page, msNew must equal it.
    float last = 1800;
    for (const Case& k : cases) {
        notify_.quotes.clear();
        // Zeroing msNew first shows, case by case, whether the rows were applied. Kind 0x05 on
        // board members is applied but told to nobody, while a security page of an older
        // subscription is neither applied nor told.
        Comm("SH600519")->SetmsNew(0);
        Deliver(k.type, k.tag, k.body);
        EXPECT_EQ(notify_.quotes, k.events) << k.what;
        // The quotes are applied whenever the page is taken, without their time.
        const bool taken = !k.events.empty() || std::string(k.what) == "a page nobody asked for";
        EXPECT_EQ(Comm("SH600519")->msNew(), taken ? last : 0) << k.what;
        EXPECT_EQ(Comm("SH600519")->mTime(), 0) << k.what;
    }
}

TEST_F(DataServicePagesTest, DamagedOrUnplaceablePagesAreNotShown) {
    // The whole two-row answer, cut in the cases below to make truncated bodies.
    const Bytes whole = Page({Row("SH600519", 1800), Row("SZ000001", 12)});
    struct Case {
        const char* what;
        uint16_t type;
        Bytes body;
    } cases[] = {
        {"unknown security", msg::kTypeList,
         Page({Row("SH600519", 1800), TPageDynaItem{TSEC_ID{kPrefixSH, 999}, QuoteItem(5)}})},
        {"unknown exchange", msg::kTypeList,
         Page({TPageDynaItem{TSEC_ID{MakePrefix('Q', 'Q'), 0}, QuoteItem(5)}})},
        {"cut short of its count", msg::kTypeList, Bytes(whole.begin(), whole.end() - 135)},
        {"cut inside a row", msg::kTypeList, Bytes(whole.begin(), whole.end() - 1)},
        {"head only, 10 bytes", msg::kTypeList, Bytes(whole.begin(), whole.begin() + 10)},
        {"security page of 16 bytes", msg::kCommTypeList, Bytes(whole.begin(), whole.begin() + 16)},
    };
    // A rejected row or a short body keeps the whole page from every view, even when earlier rows
    // decoded. The tag is that of a plain page.
    for (const Case& k : cases) {
        notify_.quotes.clear();
        Deliver(k.type, 0x04000007, k.body);
        EXPECT_TRUE(notify_.quotes.empty()) << k.what;
    }
    // While SZ reloads its code table its rows are not applied and the page is not shown.
    Deliver(msg::kServerInit, 0, {0x53, 0x5A});
    // Both prices are zeroed so the next answer shows, row by row, which exchange took its quote:
    // SH's row is still applied and SZ's is held back.
    Comm("SH600519")->SetmsNew(0);
    Comm("SZ000001")->SetmsNew(0);
    notify_.quotes.clear();
    Deliver(msg::kTypeList, 0x04000007, whole);
    EXPECT_TRUE(notify_.quotes.empty());
    EXPECT_FLOAT_EQ(Comm("SH600519")->msNew(), 1800.0f);
    EXPECT_EQ(Comm("SZ000001")->msNew(), 0);
}

TEST_F(DataServicePagesTest, BoardDistributionNamesItsLeader) {
    TCommodity* board = Comm("B$880102");
    // A distribution answer carries the board index in its low bits, as the request built it:
    // 0x13000000 + board_.
    const uint32_t tag = 0x13000000u + static_cast<uint32_t>(board_);
    // The header {31, 20, 8, 0} fills the member, rising and falling counts. The first row names
    // the leading security, whose name becomes mstrLeader.
    Deliver(msg::kPlankMember, tag, Body([&](TWireWriter& w) {
                EncodePageAnswer(w, {31, 20, 8, 0}, {Row("SH600519", 1)});
            }));
    EXPECT_EQ(board->mwMemberCnt, 31);
    EXPECT_EQ(board->mwUpCnt, 20);
    EXPECT_EQ(board->mwDownCnt, 8);
    EXPECT_EQ(board->mstrLeader, "贵州茅台");
    EXPECT_EQ(notify_.quotes, Strings{"mDispPlankZDFB B$880102"});

    // An unknown leader updates the counts but tells nobody; no rows or an unknown set
    // change nothing; the leader's reference is read only when it is all there.
    notify_.quotes.clear();
    Deliver(msg::kPlankMember, tag, Body([&](TWireWriter& w) {
                EncodePageAnswer(w, {32, 21, 8, 0},
                                 {TPageDynaItem{TSEC_ID{kPrefixSH, 999}, QuoteItem(1)}});
            }));
    EXPECT_EQ(board->mwMemberCnt, 32);
    // With no rows the header's 33 is not applied, so the count stays at 32.
    Deliver(msg::kPlankMember, tag, Body([&](TWireWriter& w) {
                EncodePageAnswer(w, {33, 0, 0, 0}, {});
            }));
    EXPECT_EQ(board->mwMemberCnt, 32);
    // This index matches no board. The count check that follows only sees the 35 from the cut
    // answer.
    Deliver(msg::kPlankMember, 0x13FFFFFFu, Body([&](TWireWriter& w) {
                EncodePageAnswer(w, {34, 0, 0, 0}, {Row("SH600519", 1)});
            }));
    Bytes cut = Body([&](TWireWriter& w) {
        EncodePageAnswer(w, {35, 1, 1, 0}, {Row("SH600519", 1)});
    });
    // Fourteen bytes keep the header but not a whole row. The counts are taken (35), the leader is
    // not read, and nobody is told.
    cut.resize(14);
    Deliver(msg::kPlankMember, tag, cut);
    EXPECT_EQ(board->mwMemberCnt, 35);
    EXPECT_TRUE(notify_.quotes.empty());
}

}  // namespace
