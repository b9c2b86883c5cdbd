// The changed-price highlight: bright until the next fade step, dim for one more, then gone;
// a cell that changes again while lit starts over.
#include <gtest/gtest.h>

#include "lists/HighLights.h"

namespace {

TEST(HighLightsTest, BrightThenDimThenNormal) {
    THighLights h;
    h.mMark(3, 5);
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlHigh);  // lit while the page is filled
    EXPECT_EQ(h.mLevel(5, 3), THighLights::hlNone);
    h.mSettle();  // the page is done: one fade step
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlHigh);
    EXPECT_TRUE(h.mFade());  // first tick
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlHalf);
    EXPECT_TRUE(h.mFade());  // second tick
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlNone);
    EXPECT_FALSE(h.mFade());  // nothing left to repaint
}

TEST(HighLightsTest, ChangingAgainStartsOver) {
    THighLights h;
    h.mMark(3, 5);
    h.mSettle();
    h.mFade();
    ASSERT_EQ(h.mLevel(3, 5), THighLights::hlHalf);
    h.mMark(3, 5);  // the next page changed it again
    h.mMark(3, 6);
    h.mSettle();
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlHigh);
    EXPECT_EQ(h.mLevel(3, 6), THighLights::hlHigh);
    h.mFade();
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlHalf);
    h.mClear();
    EXPECT_TRUE(h.mEmpty());
    EXPECT_EQ(h.mLevel(3, 5), THighLights::hlNone);
}

}  // namespace
