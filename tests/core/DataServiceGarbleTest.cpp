// Garbled answers of every type reach a started data service: bodies of every short length,
// random bytes, cut-off copies of a real answer, headers that claim more than arrived. The
// service must neither crash nor read outside the bytes it was given (the sanitizer build
// reports any such read), and it stays usable afterwards.
#include <random>

#include "DataServiceFixture.h"
#include "ProtoTestUtil.h"

namespace {

// Every type the service may receive: the protocol's and the rejection.
std::vector<uint16_t> AnswerTypes() {
    std::vector<uint16_t> types(std::begin(kMessageTypes), std::end(kMessageTypes));
    types.push_back(msg::kReject);
    return types;
}

class DataServiceGarbleTest : public DataServiceFixture {
  protected:
    std::vector<uint8_t> Random(size_t n) {
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v) b = static_cast<uint8_t>(rng_());
        return v;
    }
    // Tags the service tells apart: every data kind, with no request number, with the
    // service's last one and with a random one, and a tag of pure noise.
    std::vector<uint32_t> Tags() {
        std::vector<uint32_t> tags = {0, static_cast<uint32_t>(rng_())};
        for (uint8_t kind = 0; kind < 32; ++kind) {
            tags.push_back(MakeTag(kind, 0, 0));
            tags.push_back(MakeTag(kind, ds_->Quotes().mbyTag(), 0));
            tags.push_back(
                MakeTag(kind, static_cast<uint8_t>(rng_()), static_cast<uint16_t>(rng_())));
        }
        return tags;
    }
    // The service still answers a quote list after the noise.
    void ExpectUsable() {
        TCommodity* c = ds_->mGetCommByCode("SH600000");
        ASSERT_NE(c, nullptr);
        net_.Clear();
        ds_->mAskDynaInfo(utDynaInfo, c->mstrFullCode(), false);
        EXPECT_FALSE(net_.Of(msg::kDynaList).empty());
    }

    std::mt19937 rng_{20261213};
};

TEST_F(DataServiceGarbleTest, ShortAndRandomBodiesOfEveryType) {
    StartAll();
    for (uint16_t type : AnswerTypes()) {
        SCOPED_TRACE(type);
        for (uint32_t tag : Tags()) {
            for (size_t n = 0; n <= 48; ++n) Deliver(type, tag, Random(n));
            for (size_t n : {64u, 131u, 255u, 256u, 1000u, 4096u}) Deliver(type, tag, Random(n));
        }
        // Bodies of zeros and of ones: counts of 0 and of 0xFF with nothing behind them.
        for (size_t n : {1u, 2u, 4u, 11u, 17u, 64u}) {
            Deliver(type, 0, std::vector<uint8_t>(n, 0));
            Deliver(type, 0, std::vector<uint8_t>(n, 0xFF));
        }
    }
    ExpectUsable();
}

TEST_F(DataServiceGarbleTest, CutOffCopiesOfARealCodeTable) {
    StartToCodeTables();
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCodeTableAnswer(w, ds_->mGetExcInfo(0)->mwPrefix, 2, 20240105, sh_);
    for (size_t n = 0; n < body.size(); n += 7) {
        Deliver(msg::kCodeTable, CodeTableTag(0, false),
                std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(n)));
    }
    AnswerCodeTables();
    FinishAfterCodeTables();
    ExpectUsable();
}

TEST_F(DataServiceGarbleTest, BlocksShorterThanTheirHeaderSays) {
    StartAll();
    const std::vector<uint8_t> body = Random(64);
    for (uint16_t type : AnswerTypes()) {
        std::vector<uint8_t> msg = BuildMessage(type, 0, 0, body);
        // A header alone, a header cut short, and a header claiming more than the block.
        for (size_t n : {size_t{0}, size_t{5}, sizeof(TCMDHEAD), sizeof(TCMDHEAD) + 10}) {
            ds_->mProcessData(msg.data(), static_cast<uint32_t>(n));
        }
        TCMDHEAD head;
        std::memcpy(&head, msg.data(), sizeof head);
        head.m_nLen = 0xFFFFFFF0u;
        std::memcpy(msg.data(), &head, sizeof head);
        ds_->mProcessData(msg.data(), static_cast<uint32_t>(msg.size()));
    }
    ExpectUsable();
}

}  // namespace
