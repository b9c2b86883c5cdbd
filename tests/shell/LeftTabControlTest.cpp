// The left tab strip: which tabs each kind of view shows, which is selected, and what a
// click opens.
#include <gtest/gtest.h>

#include <QTest>

#include "core/Commodity.h"
#include "shell/LeftTabControl.h"

namespace {

using namespace Qt::StringLiterals;

QStringList Labels(const TLeftTabControl& c) {
    QStringList out;
    for (const TLeftTab& t : c.Tabs()) {
        if (t.bVisible) out << t.TabLabel;
    }
    return out;
}

TEST(LeftTabControlTest, TabsPerViewKindAndClicks) {
    QWidget parent;
    QList<TChildType> opened;
    bool withCJMX = true;
    TLeftTabControl strip(
        &parent, [&](TChildType k) { return k != ctCJMX || withCJMX; },
        [&](TChildType k) { opened << k; });
    TCommodity stock, index;
    stock.SetmeCommType(ctSTOCK);
    index.SetmeCommType(ctINDEX);

    strip.mSetTab(ctKLine, &stock);
    EXPECT_EQ(strip.Type(), 2);
    EXPECT_FALSE(strip.isHidden());
    EXPECT_EQ(Labels(strip), (QStringList{u"分时图"_s, u"Ｋ线图"_s, u"个股资料"_s, u"成交明细"_s}));
    EXPECT_EQ(strip.SelectIndex(), 1);
    strip.mClickTab(1);  // the view on screen: nothing
    strip.mClickTab(0);
    EXPECT_EQ(opened, QList<TChildType>{ctTrend});

    // Other securities have basic data instead of company pages; views this build lacks
    // have no tab.
    withCJMX = false;
    strip.mSetTab(ctF10, &index);
    EXPECT_EQ(Labels(strip), (QStringList{u"分时图"_s, u"Ｋ线图"_s, u"基本资料"_s}));
    EXPECT_EQ(strip.SelectIndex(), 2);
    strip.mClickTab(3);
    EXPECT_EQ(opened.size(), 1);

    strip.mSetTab(ctTJXG, nullptr);
    EXPECT_EQ(strip.Type(), 3);
    EXPECT_EQ(Labels(strip), (QStringList{u"自选股"_s, u"条件选股"_s}));
    EXPECT_EQ(strip.SelectIndex(), 1);

    strip.mSetTab(ctPriceList, &stock);
    EXPECT_EQ(strip.Type(), 0);
    EXPECT_TRUE(strip.isHidden());
}

}  // namespace
