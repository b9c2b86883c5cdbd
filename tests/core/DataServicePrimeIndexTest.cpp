/*
 * Tests the headline-index feed: the single list request for the four headline codes, and how an
 * answer tagged 0x03000000 updates securities and notifies views. A recording view counts
 * mDispPrimIndex calls and keeps the bare codes passed to mDispDynaInfo. The fixture builds list
 * answers item by item and delivers them as kDynaList messages.
 */
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "core/ProtoQuotes.h"

namespace {

struct TPrimeNotify : TDataNotify {
    int prime = 0;
    std::vector<std::string> quoted;
    void mDispPrimIndex() override { ++prime; }
    void mDispDynaInfo(TCommodity* c) override { quoted.push_back(c->mstrCode()); }
};

class DataServicePrimeIndexTest : public DataServiceFixture {
protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartAll();
        ds_->mSetNotify(&notify_);
    }
    // Item at `position` whose last price is scaled by `prec`, with a fixed amount of 123400000000
    // so that an applied item shows in mi64Amount.
    TListDynaItem Item(uint8_t position, double last, uint8_t prec = 2) {
        TListDynaItem item{};
        item.position = position;
        item.item.last = PriceToScaled(last, prec);
        item.item.amount = PackQuantity(123400000000LL);
        return item;
    }
    // The tag defaults to the headline-index kind. `count` is the header count, and reading ends
    // at the first position not below it.
    void Answer(uint8_t count, const std::vector<TListDynaItem>& items, uint32_t tag = 0x03000000) {
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeDynaListAnswer(w, count, items);
        Deliver(msg::kDynaList, tag, body);
    }
    TPrimeNotify notify_;
};

TEST_F(DataServicePrimeIndexTest, AsksTheHeadlineIndexesAsAList) {
    net_.Clear();
    ds_->mAskPrimeIndex();
    const auto sent = net_.Of(msg::kDynaList);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.m_wAttr, msg::kAttrPage);
    EXPECT_EQ(sent[0].head.m_nExpandInfo, 0x03000000u);
    TDynaListRequest q;
    ASSERT_TRUE(DecodeDynaListRequest(sent[0].body.data(), sent[0].body.size(), &q).ok());
    ASSERT_EQ(q.codes.size(), 4u);
    EXPECT_EQ(q.codes[0].FullCode(), "SH000001");
    EXPECT_EQ(q.codes[2].FullCode(), "SZ399006");
}

TEST_F(DataServicePrimeIndexTest, AppliesItemsUpToTheFirstBadPosition) {
    TCommodity* sh = ds_->mGetCommByCode("SH000001");
    TCommodity* sz = ds_->mGetCommByCode("SZ399001");
    ASSERT_TRUE(sh && sz);
    const uint8_t prec = sh->mbyPrec();
    // SH quoted; SZ without a last price takes its previous close; position 2 names a
    // security the market lacks; position 4 is past the count and ends the answer.
    Answer(4, {Item(0, 3050.5, prec), Item(1, 0, sz->mbyPrec()), Item(2, 10, prec),
               Item(4, 1, prec), Item(0, 1, prec)});
    EXPECT_NEAR(sh->msNew(), 3050.5, 0.01);
    EXPECT_EQ(sh->mi64Amount(), 123400000000LL);
    EXPECT_FLOAT_EQ(sz->msNew(), sz->msLastClose());
    // One mDispPrimIndex per applied item: SH and SZ count, but the unknown position 2 does not,
    // and nothing after position 4 is read.
    EXPECT_EQ(notify_.prime, 2);
    EXPECT_EQ(notify_.quoted, (std::vector<std::string>{"000001", "399001"}));

    // Other quote-list kinds and bodies too short to hold items change nothing here.
    Answer(4, {Item(0, 1, prec)}, 0x05000000);
    // Two bytes hold no item, so nothing is read.
    Deliver(msg::kDynaList, 0x03000000, {0, 0});
    EXPECT_NEAR(sh->msNew(), 3050.5, 0.01);
    EXPECT_EQ(notify_.prime, 2);
}

}  // namespace
