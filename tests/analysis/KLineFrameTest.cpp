// The K-line view over crafted securities, without a server: the indicator button row, its
// menus and "恢复默认"; every indicator of the shipped catalogue can be shown; the keys keep
// the drawn bars inside the bars held, however short the history.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>

#include "KLineFixture.h"
#include "ModalCatcher.h"
#include "analysis/ASButtons.h"
#include "analysis/ASFram.h"
#include "analysis/KLineGraphicsFram.h"
#include "core/XmlDocument.h"

namespace {

using namespace Qt::StringLiterals;

// A 1200 x 700 frame with default settings and the install's commodity index. `market` is declared
// before `frame`, so the frame, which points at the market's commodities, is destroyed first.
class KLineFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TXmlDocument config;
        // A failing config load aborts the test in SetUp.
        ASSERT_TRUE(config.Load(ZT_INSTALL_DIR "/config.xml").ok());
        frame.resize(1200, 700);
        ASSERT_TRUE(frame.mApplySettings(TASSettings::Defaults(), 1100));
        frame.mSetCommIndex(ReadCommIndex(config));
    }
    // Calculates, jumps to the newest bars, then redraws without recalculating.
    void Show(TCommodity* c) {
        frame.SetCommodity(c);
        frame.mRefreshAll(true);
        frame.mShowNewest();
        frame.mRefreshAll(false);
    }
    void Click(const std::string& name) {
        TASButton* b = frame.Buttons()->Find(name);
        ASSERT_NE(b, nullptr) << name;
        // Each button is clicked with its own tab index.
        b->OnClick(b->miTabIndex);
    }
    void ClickRestore() {
        TASButton* b = frame.Buttons()->Button(0);
        b->OnClick(b->miTabIndex);
    }
    bool Selected(const std::string& name) const { return frame.Buttons()->mGetButtonState(name); }
    std::string Ind(int w, int slot = 0) const {
        const TZtoIndDrawer* d = frame.Window(w)->Drawer(slot);
        return d ? d->mstrIndName() : std::string();
    }
    QAction* MenuEntry(const QString& menu, const QString& entry) const {
        for (QAction* m : frame.RightMenu()->actions()) {
            if (m->text() != menu || m->menu() == nullptr) continue;
            for (QAction* a : m->menu()->actions())
                if (a->text() == entry) return a;
        }
        return nullptr;
    }

    TKLineMarket market;
    TKLineGraphicsFrame frame{nullptr, &ShippedEngine(), nullptr, nullptr};
};

TEST_F(KLineFrameTest, ButtonRowChangesTheWindowsAndRestoreDefaultsBringsThemBack) {
    Show(market.Stock());
    // More than five buttons, so Button(0) and the named ones exist.
    ASSERT_GT(frame.Buttons()->Count(), 5);
    EXPECT_EQ(frame.Buttons()->Button(0)->msCaption, u"恢复默认"_s);
    EXPECT_TRUE(Selected("MACD"));
    EXPECT_FALSE(Selected("KDJ"));
    ASSERT_NE(MenuEntry(u"副图指标"_s, u"MACD"_s), nullptr);
    EXPECT_TRUE(MenuEntry(u"副图指标"_s, u"MACD"_s)->isChecked());
    EXPECT_TRUE(MenuEntry(u"主图指标"_s, u"MA"_s)->isChecked());

    // KDJ replaces MACD in window 2.
    Click("KDJ");
    EXPECT_EQ(Ind(2), "KDJ");
    EXPECT_TRUE(Selected("KDJ"));
    EXPECT_FALSE(Selected("MACD"));
    EXPECT_TRUE(MenuEntry(u"副图指标"_s, u"KDJ"_s)->isChecked());
    EXPECT_FALSE(MenuEntry(u"副图指标"_s, u"MACD"_s)->isChecked());
    // A main-chart indicator replaces MA in the price window, the candles stay.
    Click("BOLL");
    EXPECT_EQ(frame.Window(0)->Drawer(0)->mIndType(), ditKline);
    EXPECT_EQ(Ind(0, 1), "BOLL");
    EXPECT_EQ(frame.Window(0)->DrawerCount(), 2);
    EXPECT_TRUE(MenuEntry(u"主图指标"_s, u"BOLL"_s)->isChecked());
    EXPECT_FALSE(MenuEntry(u"主图指标"_s, u"MA"_s)->isChecked());
    // The menu entry of a shown indicator changes nothing; another one shows it.
    MenuEntry(u"副图指标"_s, u"RSI"_s)->trigger();
    EXPECT_EQ(Ind(2), "RSI");
    EXPECT_FALSE(Selected("KDJ"));

    // Closing window 2 deselects its buttons; a click shows it again.
    frame.Window(2)->OnClose();
    EXPECT_TRUE(frame.Window(2)->isHidden());
    EXPECT_FALSE(Selected("RSI"));
    Click("MACD");
    EXPECT_FALSE(frame.Window(2)->isHidden());
    EXPECT_EQ(Ind(2), "MACD");

    // The settings hold what is shown.
    const TASSettings s = frame.mSettings();
    ASSERT_EQ(s.windows[0].inds.size(), 2u);
    EXPECT_EQ(s.windows[0].inds[1].name, "BOLL");
    EXPECT_EQ(s.windows[2].inds.at(0).name, "MACD");

    // "恢复默认": candles with MA, VOL below, window 2 closed.
    ClickRestore();
    EXPECT_EQ(Ind(0, 1), "MA");
    EXPECT_EQ(frame.Window(0)->DrawerCount(), 2);
    EXPECT_EQ(Ind(1), "VOL");
    EXPECT_TRUE(frame.Window(2)->isHidden());
    EXPECT_FALSE(Selected("MACD"));
    EXPECT_FALSE(Selected("BOLL"));
    const std::vector<std::string> defaults = frame.ShownIndicators();
    EXPECT_EQ(defaults, (std::vector<std::string>{"MA", "VOL"}));
    // A second restore leaves the same indicator list.
    ClickRestore();
    EXPECT_EQ(frame.ShownIndicators(), defaults);
}

TEST_F(KLineFrameTest, EveryCatalogueIndicatorCanBeShownAndAMissingOneChangesNothing) {
    Show(market.Stock());
    TZBInterface& e = ShippedEngine();
    ASSERT_GT(e.mCount(), 20);
    // Each catalogue indicator is chosen in turn and must then be listed as shown.
    for (int i = 0; i < e.mCount(); ++i) {
        const std::string name = e.mIndicator(i)->mstrIndName;
        ASSERT_TRUE(frame.mChooseIndicator(name)) << name;
        const auto shown = frame.ShownIndicators();
        EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;
    }
    const auto before = frame.ShownIndicators();
    // The catcher records the message box text, so the missing-indicator call returns without
    // blocking.
    TModalCatcher catcher;
    EXPECT_FALSE(frame.mChooseIndicator("不存在的指标"));
    EXPECT_EQ(catcher.Messages(), QStringList{u"当前指标不存在"_s});
    EXPECT_EQ(frame.ShownIndicators(), before);
}

TEST_F(KLineFrameTest, KeysKeepTheDrawnBarsInsideTheBarsHeld) {
    // Runs once with the one-bar security and once with the 120-bar stock.
    for (TCommodity* c : {market.OneBar(), market.Stock()}) {
        Show(c);
        const int held = static_cast<int>(frame.Bars().size());
        // With the whole history held, no key asks for older bars.
        c->KLineReqFinished[7] = true;  // the whole history is held
        for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Left, Qt::Key_Home,
                        Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_End,
                        Qt::Key_Right, Qt::Key_Left}) {
            // mFormKeyDown takes the key by reference and may rewrite it (the Escape checks show 0
            // after a consumed key), so a copy is passed.
            int k = key;
            frame.mFormKeyDown(k, Qt::NoModifier);
            const int first = c->KLineDrawedIndex[7];
            const int drawn = frame.mViewport().miCouldDrawedBars;
            // After every key: the first drawn bar is at least 0, at least one bar is drawn, the
            // last drawn bar lies inside the bars held, and the cursor index is below the drawn
            // count.
            ASSERT_GE(first, 0) << c->mstrCode() << " key " << key;
            ASSERT_GE(drawn, 1) << c->mstrCode() << " key " << key;
            ASSERT_LE(first + drawn, held) << c->mstrCode() << " key " << key;
            ASSERT_LT(frame.BarIndex(), drawn) << c->mstrCode() << " key " << key;
        }
    }
}

TEST_F(KLineFrameTest, OlderBarsAreAskedAndTheirAnswerRepositionsTheViewAndGivesTheKeysBack) {
    TCommodity* c = market.Stock();
    // With more history on the server, zooming past the start sends a request.
    c->KLineReqFinished[7] = false;  // more history on the server
    std::vector<TKLineAsk> asks;
    std::vector<bool> hook;
    frame.FAskKLine = [&](const TKLineAsk& a) { asks.push_back(a); };
    frame.FActiveKeyHook = [&](bool on) { hook.push_back(on); };
    Show(c);
    const int held = static_cast<int>(frame.Bars().size());
    // Zooming out past the bars held asks the missing ones before the first held bar.
    int key = Qt::Key_Down;
    // Keep zooming out until more bars would be visible than are held; each press may ask at most
    // once.
    while (frame.Viewport().VisibleBars() <= held) {
        key = Qt::Key_Down;
        frame.mFormKeyDown(key, Qt::NoModifier);
        ASSERT_LT(asks.size(), 2u);
    }
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].kind, krtZoom);
    // The count asked is negative, meaning bars before the start. With 120 held and 150 visible it
    // is 120 - 150 = -30.
    EXPECT_EQ(asks[0].bars, held - frame.Viewport().VisibleBars());
    EXPECT_EQ(asks[0].start, DateTimeToWireTime(c->mpKLineArys[7].front().mTime));
    // While the request is pending, keys are held and the hook was called once with false.
    EXPECT_TRUE(frame.KeysHeld());
    ASSERT_EQ(hook, std::vector<bool>{false});
    EXPECT_EQ(c->KLineDrawedIndex[7], 0) << "never before the first bar held";
    EXPECT_EQ(frame.mViewport().miCouldDrawedBars, held);

    // The answer: older bars in front; the newest bars stay in view, the keys come back.
    std::vector<TKLineInfo> more = DailyBars(std::vector<float>(40, 9.5f), 100000, -60);
    more.insert(more.end(), c->mpKLineArys[7].begin(), c->mpKLineArys[7].end());
    c->mSetKLineAry(7, more);
    frame.mDispKLineInfo(c, krtZoom);
    EXPECT_FALSE(frame.KeysHeld());
    EXPECT_EQ(hook.back(), true);
    EXPECT_EQ(static_cast<int>(frame.Bars().size()), held + 40);
    // After the answer, the last drawn bar is still the newest bar.
    EXPECT_EQ(c->KLineDrawedIndex[7] + frame.mViewport().miCouldDrawedBars, held + 40);

    // Left at the first drawn bar near the first held asks 255 bars before it.
    key = Qt::Key_Home;
    frame.mFormKeyDown(key, Qt::NoModifier);
    key = Qt::Key_Left;
    frame.mFormKeyDown(key, Qt::NoModifier);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[1].kind, krtMove);
    EXPECT_EQ(asks[1].bars, -255);
    EXPECT_TRUE(frame.KeysHeld());
    // An answer with no new bars still gives the keys back and keeps the first drawn bar at 0 or
    // later.
    frame.mDispKLineInfo(c, krtMove);
    EXPECT_FALSE(frame.KeysHeld());
    EXPECT_GE(c->KLineDrawedIndex[7], 0);
}

TEST_F(KLineFrameTest,
       SplittersResizeTheirNeighboursWithinATenthEachAndHeightsThatDoNotFitFallBack) {
    Show(market.Stock());
    const int H = frame.CentrePanel()->height();
    ASSERT_GT(H, 300);
    const auto height = [&](int w) { return frame.Window(w)->height(); };
    // Windows 1 and 2 start at a truncated fifth of the centre each. With H = 600 that is 120
    // each, and the price window gets 600 - 240 - 2 * kSplitter.
    EXPECT_EQ(height(1), static_cast<int>(0.2 * H));
    EXPECT_EQ(height(2), static_cast<int>(0.2 * H));
    EXPECT_EQ(height(0) + height(1) + height(2) + 2 * TKLineGraphicsFrame::kSplitter, H);
    std::pair<double, double> saved{0, 0};
    // The callback gets the new heights as fractions of the centre; the second is window 2's.
    frame.FHeightsChanged = [&](double a, double b) { saved = {a, b}; };

    // The lower splitter up by 40: window 1 gives, window 2 takes, the price window stays.
    const int price = height(0), w1 = height(1), w2 = height(2);
    frame.mDragSplitter(1, frame.Splitter(1)->y() - 40);
    EXPECT_NEAR(height(2), w2 + 40, 1);
    EXPECT_NEAR(height(1), w1 - 40, 1);
    EXPECT_NEAR(height(0), price, 1);
    // The saved fraction for window 2 follows its height over H, within 0.01.
    EXPECT_NEAR(saved.second, static_cast<double>(height(2)) / H, 0.01);
    // Dragged far up, window 1 keeps a tenth of the centre.
    frame.mDragSplitter(1, 0);
    // Window 1 keeps at least a tenth of the centre, less one splitter.
    EXPECT_GE(height(1), H / 10 - TKLineGraphicsFrame::kSplitter);
    // The upper splitter dragged to the top: the price window keeps a tenth.
    frame.mDragSplitter(0, 0);
    EXPECT_GE(height(0), H / 10);

    // Saved heights that no longer fit with their splitters: a fifth each.
    frame.SetHeights(0.6, 0.6);
    EXPECT_EQ(height(1), static_cast<int>(0.2 * H));
    EXPECT_EQ(height(2), static_cast<int>(0.2 * H));
}

TEST_F(KLineFrameTest, ZoomToASelectedRangeShowsItsBarsWithAFloorOf24) {
    TCommodity* c = market.Stock();
    Show(c);
    struct Case {
        int begin, end, visible;
    };
    // 5..35 shows 30 bars; 2..12 would be 10 and is raised to the floor of 24.
    for (const Case k : {Case{5, 35, 30}, Case{2, 12, 24}}) {
        Show(c);
        const int first = c->KLineDrawedIndex[7];
        frame.mZoomToSelection(k.begin, k.end);
        EXPECT_EQ(frame.Viewport().VisibleBars(), k.visible) << k.begin << ".." << k.end;
        // The first drawn bar moves by `begin`. The drawn count is the visible count, limited by
        // the bars after the new first one.
        EXPECT_EQ(c->KLineDrawedIndex[7], first + k.begin);
        EXPECT_EQ(frame.mViewport().miCouldDrawedBars,
                  std::min(k.visible, static_cast<int>(frame.Bars().size()) - first - k.begin));
    }
    // A selection whose ends coincide changes nothing.
    Show(c);
    const int visible = frame.Viewport().VisibleBars();
    frame.mZoomToSelection(7, 7);
    EXPECT_EQ(frame.Viewport().VisibleBars(), visible);
}

TEST_F(KLineFrameTest, AdjustmentAndCoordinateModesChangeTheBarsAndTheReadOut) {
    TCommodity* c = market.Stock();
    Show(c);
    const auto raw = std::vector<TKLineInfo>(frame.Bars().begin(), frame.Bars().end());
    // The last bar before the ex-rights day.
    const size_t before = TKLineMarket::kEventBar - 1;
    int key = Qt::Key_V;
    // Ctrl+V selects forward adjustment and Ctrl+B backward; the settings store backward as 2.
    frame.mFormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(frame.mCQTag(), TCQType::ctFront);
    // Forward adjustment lowers the bars before the ex-date, leaves the later ones.
    EXPECT_LT(frame.Bars()[before].msClose, raw[before].msClose);
    EXPECT_FLOAT_EQ(frame.Bars().back().msClose, raw.back().msClose);
    key = Qt::Key_B;
    frame.mFormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(frame.mCQTag(), TCQType::ctBack);
    EXPECT_FLOAT_EQ(frame.Bars()[before].msClose, raw[before].msClose);
    // Backward adjustment raises the bars after the event and leaves the earlier ones as they
    // were.
    EXPECT_GT(frame.Bars().back().msClose, raw.back().msClose);
    EXPECT_EQ(frame.mSettings().cqTag, 2);

    // The price read-out: the security's decimals, or a percentage in percentage mode.
    frame.SetCQTag(TCQType::ctNone);
    key = Qt::Key_End;
    frame.mFormKeyDown(key, Qt::NoModifier);
    // End puts the cursor on the newest bar. The stock has 2 decimals, so the read-out is the
    // close with 2 decimals.
    EXPECT_EQ(frame.LeftReadOut(), QString::number(frame.Bars().back().msClose, 'f', 2));
    frame.SetCoordProperty(cordPercent);
    // The cursor is shown again so the read-out is rebuilt in percentage mode.
    frame.mShowCursorAt(frame.BarIndex());
    EXPECT_TRUE(frame.LeftReadOut().endsWith(u'%')) << frame.LeftReadOut().toStdString();
    EXPECT_EQ(frame.mSettings().coordProperty, 1);
    // Escape hides the cursor; again it changes nothing.
    key = Qt::Key_Escape;
    frame.mFormKeyDown(key, Qt::NoModifier);
    // A consumed key is set to 0.
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(frame.mShowLines());
    key = Qt::Key_Escape;
    frame.mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, Qt::Key_Escape) << "a second Escape is left to the main window";
}

TEST_F(KLineFrameTest, OverlayEntriesComeWithThePickerAndCtrlOAddsTheChosenSecurity) {
    Show(market.Stock());
    const auto entry = [&](const QString& text) -> QAction* {
        for (QAction* a : frame.RightMenu()->actions())
            if (a->text() == text) return a;
        return nullptr;
    };
    ASSERT_NE(entry(u"指数叠加"_s), nullptr);
    // The entry exists but stays hidden without a picker, and Ctrl+O is left unconsumed.
    EXPECT_FALSE(entry(u"指数叠加"_s)->isVisible()) << "offered without a picker";
    int key = Qt::Key_O;
    frame.mFormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, Qt::Key_O);

    TCommodity* index = market.Index();
    std::vector<int> added;
    frame.FAddOverlyCommodityEvent = [&](int slot) { added.push_back(slot); };
    // Once a picker returns the index, Ctrl+O puts it in slot 0, switches to percentage mode, and
    // loads as many bars as the index holds.
    frame.SetOverlayPicker([&] { return index; });
    EXPECT_TRUE(entry(u"指数叠加"_s)->isVisible());
    frame.mFormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(added, std::vector<int>{0});
    EXPECT_EQ(frame.mOverlyCommodity(0), index);
    EXPECT_EQ(frame.CoordProperty(), cordPercent);
    EXPECT_EQ(frame.mOverlyCQKLData(0).size(), index->mpKLineArys[7].size());
}

TEST_F(KLineFrameTest, DraggingTheTimeAxisMovesTheViewABarPerGapAndAsksOlderBarsNearTheStart) {
    TCommodity* c = market.Stock();
    std::vector<TKLineAsk> asks;
    frame.FAskKLine = [&](const TKLineAsk& a) { asks.push_back(a); };
    Show(c);
    for (int i = 0; i < 3; ++i) {
        // Up widens the bars, so fewer are drawn and there is room to drag toward older bars.
        int key = Qt::Key_Up;  // wide bars: fewer drawn than held
        frame.mFormKeyDown(key, Qt::NoModifier);
    }
    const int first = c->KLineDrawedIndex[7];
    ASSERT_GT(first, 2);
    QWidget* axis = frame.TimeAxis();
    // A drag of ceil(gap) pixels, at least one gap, moves the view by one bar.
    const float gap = frame.mViewport().msBarOffset;
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        // Move events carry NoButton as the event button; the held buttons go in `buttons`.
        QMouseEvent e(type, QPointF(x, 5), axis->mapToGlobal(QPointF(x, 5)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(axis, &e);
    };
    const int x0 = 400, step = static_cast<int>(std::ceil(gap));
    send(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    send(QEvent::MouseMove, x0 + step, Qt::LeftButton);      // right: an older bar
    // The first move steps to an older bar; an extra pixel, less than a gap, changes nothing.
    send(QEvent::MouseMove, x0 + step + 1, Qt::LeftButton);  // less than a gap: nothing
    EXPECT_EQ(c->KLineDrawedIndex[7], first - 1);
    send(QEvent::MouseMove, x0 + 1 - step, Qt::LeftButton);  // left: newer again
    EXPECT_EQ(c->KLineDrawedIndex[7], first);
    send(QEvent::MouseButtonRelease, x0, Qt::NoButton);
    // After release, moves change nothing.
    send(QEvent::MouseMove, x0 + 5 * step, Qt::NoButton);  // released: nothing
    EXPECT_EQ(c->KLineDrawedIndex[7], first);

    // Near the first held bar with more history on the server: older bars are asked once.
    c->KLineReqFinished[7] = false;
    send(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    for (int i = 1; i <= first + 3; ++i) send(QEvent::MouseMove, x0 + i * step, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, x0, Qt::NoButton);
    EXPECT_EQ(c->KLineDrawedIndex[7], 0);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].kind, krtMove);
    EXPECT_EQ(asks[0].bars, -255);
}

TEST(KLinePeriods, SlotsNavigationPeriodsAndTimeReadOuts) {
    // The 240-minute slot needs the exchange's 240-minute bars.
    TKLineMarket market;
    TCommodity* c = market.Stock();
    // Slot 5 depends on the commodity's 240-minute bars. Once bit 0x400 is set in the shared
    // exchange record's attributes, SlotFor keeps slot 5.
    EXPECT_EQ(TKLineGraphicsFrame::SlotFor(c, 5), c->Has240Min() ? 5 : 7);
    market.sh.mwMarketAttr |= 0x400;
    EXPECT_EQ(TKLineGraphicsFrame::SlotFor(c, 5), 5);
    EXPECT_EQ(TKLineGraphicsFrame::SlotFor(c, 6), 7) << "slot 6 is not a period";
    EXPECT_EQ(TKLineGraphicsFrame::SlotFor(c, 12), 7);
    // Navigation periods 0-8 and back; anything else is the one-minute slot.
    struct Case {
        int nav, slot;
    };
    for (const Case k :
         {Case{0, 0}, Case{5, 5}, Case{6, 7}, Case{7, 8}, Case{8, 9}, Case{9, 0}, Case{-3, 0}}) {
        EXPECT_EQ(TASFrame::SlotOfNavPeriod(k.nav), k.slot) << k.nav;
        if (k.nav >= 0 && k.nav <= 8) {
            EXPECT_EQ(TASFrame::NavPeriodOfSlot(k.slot), k.nav);
        }
    }
    // Slot 7 gives month/day. Slot 1 with a day fraction of 9/24 + 35/1440 gives 09:35. Time 0
    // gives the placeholder.
    EXPECT_EQ(TKLineGraphicsFrame::TimeText(EncodeDate(2026, 3, 5), 7), u"03/05"_s);
    EXPECT_EQ(TKLineGraphicsFrame::TimeText(EncodeDate(2026, 3, 5) + 9.0 / 24 + 35.0 / 1440, 1),
              u"09:35"_s);
    EXPECT_EQ(TKLineGraphicsFrame::TimeText(0, 7), u"--:--"_s);
}

}  // namespace
