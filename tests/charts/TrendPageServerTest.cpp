// The trend page of a guest terminal against a real zentaro-server replaying a day from
// 10:00: opening a security shows its live intraday chart (lines over the minutes elapsed,
// volume bars, the two axes around the previous close), a headline index its breadth bars,
// five days five dated labels; the chart follows the clock minute by minute; the frame's
// keys, cursor, overlays (three at most) and saved settings; Enter opens the K-line page.
#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <memory>

#include "../shell/ModalCatcher.h"
#include "../shell/ShellTestEnv.h"
#include "../shell/TestViews.h"
#include "ChartPixels.h"
#include "charts/ChartStyle.h"
#include "charts/CommSelFrm.h"
#include "charts/MouseFloatForm.h"
#include "charts/TrendGraphicsFram.h"
#include "charts/TrendSettings.h"
#include "core/Commodity.h"
#include "core/ConfigStore.h"
#include "core/XmlDocument.h"
#include "lists/ListViews.h"
#include "lists/ZSFram.h"

using namespace Qt::StringLiterals;

namespace {

using R = TTrendRegion;

const TGridFont& Axis() {
    return ChartFigures(TChartFace::Figure, TChartSize::Pt10, true);
}
const TGridFont& Time() {
    return ChartFigures(TChartFace::Figure, TChartSize::Pt10);
}

class TrendPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        if (!server_->Available() || !server_->Start()) return;
        views_ = new TViewFactory;
        RegisterListViews(*views_);
        views_->mRegister(ctKLine, [](QWidget* parent, TViewHost& host, TChildType kind) {
            return new TTestView(parent, host, kind);
        });
        term_ = new TTerminal(server_->Port(), QString(), views_);
        if (!term_->status().ok() || !term_->StartAsGuest()) {
            delete term_;
            term_ = nullptr;
            return;
        }
        if (!term_->ShowMain()) return;
        term_->Main()->setGeometry(0, 0, 1400, 900);
    }
    static void TearDownTestSuite() {
        delete term_;
        term_ = nullptr;
        delete views_;
        views_ = nullptr;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_ == nullptr || !server_->Available())
            GTEST_SKIP() << "zentaro-server is not built";
        ASSERT_NE(term_, nullptr) << "the guest terminal did not start";
    }
    void TearDown() override {
        if (Page()) {
            TTrendGraphicsFrame* f = Frame();
            f->mDelOverlay();
            f->mHideCursor();
            if (f->DaysCount() != 1) f->mChooseDays(1);
        }
    }

    TDataService& DS() const { return term_->DS(); }
    TNavigator& Nav() const { return term_->Main()->Nav(); }
    TZSFrame* Page() const { return dynamic_cast<TZSFrame*>(Nav().mCurrChild()); }
    TTrendGraphicsFrame* Frame() const { return Page()->TrendGraphicsFrame(); }
    TTrendGraphics* Chart() const { return Frame()->TDGraphics(); }
    const QImage& Img() const { return Chart()->Image(); }
    QRect Rect(R r) const { return Chart()->State().Rect(r); }

    // Whether `c` holds its minutes as the chart shows them, for `days` days.
    static bool Ready(const TCommodity* c, int days) {
        return c->miMinAskCount == 0 && c->miTimeCount >= days && c->miMinNum > 0 && c->mTime() > 0;
    }
    // Opens the trend page of `code` as a navigation does and waits for its minutes.
    TCommodity* Open(const std::string& code, int period = -1) {
        TCommodity* c = DS().mGetCommByCode(code);
        if (c == nullptr) return nullptr;
        TGoToArgs a;
        a.kind = ctTrend;
        a.exchange = c->miExc();
        a.security = c->mwID();
        a.period = period;
        Nav().mGoTo(a);
        if (Page() == nullptr || Page()->Commodity() != c) return nullptr;
        const int days = period > 0 ? period : Frame()->DaysCount();
        if (!TModalCatcher::WaitFor([&] { return Ready(c, days); }, 30000)) return nullptr;
        QApplication::processEvents();
        return c;
    }
    int X(int j) const {
        return Rect(R::Trend).left() + static_cast<int>(std::lround(Chart()->State().MinuteX(j)));
    }
    std::vector<std::pair<int, int>> LabelRows(R axis) const {
        QRect r = Rect(axis);
        r.setBottom(Rect(R::Trend).bottom());
        return TextRows(Img(), r, {chartcolor::kFrame});
    }
    QPoint Global(QPoint chartPos) const { return Chart()->mapToGlobal(chartPos); }

    static TTestServer* server_;
    static TTerminal* term_;
    static TViewFactory* views_;
};

TTestServer* TrendPageTest::server_ = nullptr;
TTerminal* TrendPageTest::term_ = nullptr;
TViewFactory* TrendPageTest::views_ = nullptr;

TEST_F(TrendPageTest, StockShowsItsLiveDayAroundThePreviousClose) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr) << "SH600000 did not open with its minutes";
    ASSERT_EQ(Page()->FrameType(), ctTrend);
    EXPECT_EQ(Chart()->Commodity(), c);
    // 10:00 of the replayed day: the minutes from 09:30 on are drawn, the afternoon is not.
    const int n = Chart()->PointCount();
    EXPECT_GE(n, 31);
    EXPECT_LT(n, 120);
    for (int j = 0; j < n; j += 5) {
        const QRect col(X(j) - 1, Rect(R::Trend).top(), 3, Rect(R::Trend).height());
        EXPECT_GT(CountColour(Img(), col, chartcolor::kText), 0) << "price line at " << j;
        const QRect vol(X(j) - 1, Rect(R::Vol).top(), 3, Rect(R::Vol).height());
        EXPECT_GT(CountColour(Img(), vol, chartcolor::kUp) +
                      CountColour(Img(), vol, chartcolor::kVolumeDown) +
                      CountColour(Img(), vol, chartcolor::kText),
                  0)
            << "volume bar at " << j;
    }
    EXPECT_GT(CountColour(Img(), Rect(R::Trend), chartcolor::kAverage), 20);
    QRect later = Rect(R::Trend);
    later.setLeft(X(n + 3));
    EXPECT_EQ(CountColour(Img(), later, chartcolor::kText), 0);

    // 13 labels a side; the previous close and 0.00% on the middle line.
    EXPECT_EQ(LabelRows(R::Price).size(), 13u);
    EXPECT_EQ(LabelRows(R::Ratio).size(), 13u);
    const int middle = Rect(R::Trend).top() + Rect(R::Trend).height() / 2;
    const QRect close = FindText(Img(), Rect(R::Price), Axis(),
                                 PriceText(c->msLastClose(), c->mbyPrec()), chartcolor::kUnchanged);
    ASSERT_FALSE(close.isNull());
    EXPECT_NEAR(close.center().y(), middle, 3);
    const QRect zero = FindText(Img(), Rect(R::Ratio), Axis(), u"0.00%"_s, chartcolor::kUnchanged);
    ASSERT_FALSE(zero.isNull());
    EXPECT_NEAR(zero.center().y(), middle, 3);
    // The period bar lights up while a security shows.
    EXPECT_EQ(Frame()->pnlTop()->palette().color(QPalette::Window), QColor(65, 65, 65));
}

TEST_F(TrendPageTest, HeadlineIndexShowsBreadthBars) {
    ASSERT_NE(Open("SH000001"), nullptr);
    const QRect trend = Rect(R::Trend);
    EXPECT_GT(
        CountColour(Img(), trend, chartcolor::kUp) + CountColour(Img(), trend, chartcolor::kDown),
        20);
    // The info box of an index keeps the stock layout, with its leading line.
    const QStringList labels = Frame()->StkInfoGraphics().Labels();
    EXPECT_EQ(labels, (QStringList{u"时间"_s, u"价格"_s, u"涨跌"_s, u"涨跌幅"_s, u"领先"_s,
                                   u"现手"_s, u"金额"_s, u"总手"_s}));
}

TEST_F(TrendPageTest, FiveDaysShowFiveDatedLabels) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr);
    QSignalSpy days(Frame(), &TTrendGraphicsFrame::changeTrendDays);
    Frame()->mChooseDays(5);
    EXPECT_EQ(days.count(), 1);
    EXPECT_EQ(Frame()->lblSelectDay()->text(), u"5日"_s);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Ready(c, 5); }, 30000));
    QApplication::processEvents();
    int lastX = -1;
    for (int d = c->miTimeCount - 5; d < c->miTimeCount; ++d) {
        int y = 0, m = 0, day = 0;
        DecodeDate(c->MinTimes[static_cast<size_t>(d)], &y, &m, &day);
        // The first day carries its weekday, the last its opening time.
        QString label = QString::asprintf("%02d/%02d", m, day);
        if (d == c->miTimeCount - 5) {
            static const QString kWeekdays[] = {u"一"_s, u"二"_s, u"三"_s, u"四"_s,
                                                u"五"_s, u"六"_s, u"日"_s};
            label += u"("_s + kWeekdays[QDate(y, m, day).dayOfWeek() - 1] + u")"_s;
        } else if (d == c->miTimeCount - 1) {
            label += u" 09:30"_s;
        }
        const QRect at = FindText(Img(), Rect(R::Time), Time(), label, chartcolor::kCaption);
        ASSERT_FALSE(at.isNull()) << label.toStdString();
        EXPECT_GT(at.left(), lastX) << label.toStdString();
        lastX = at.left();
    }
    // A day count that comes with a navigation (Alt+3) moves the menu's check mark too.
    ASSERT_EQ(Open("SH600000", 3), c);
    EXPECT_TRUE(Frame()->DayAction(3)->isChecked());
    EXPECT_FALSE(Frame()->DayAction(5)->isChecked());
}

TEST_F(TrendPageTest, TheChartFollowsTheClockMinuteByMinute) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr);
    const int before = c->miMinNum;
    const int points = Chart()->PointCount();
    ASSERT_EQ(server_->Control(u"advance 3"_s).left(2), "ok");
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->miMinNum >= before + 2; }, 30000))
        << "no live minute was merged";
    QApplication::processEvents();
    EXPECT_GT(Chart()->PointCount(), points);
    // The new minute is drawn.
    const int last = Chart()->PointCount() - 1;
    const QRect col(X(last) - 1, Rect(R::Trend).top(), 3, Rect(R::Trend).height());
    EXPECT_GT(CountColour(Img(), col, chartcolor::kText), 0);
}

TEST_F(TrendPageTest, AFourthOverlayIsRefusedAndDeletingFreesEverySlot) {
    ASSERT_NE(Open("SH600000"), nullptr);
    TTrendGraphicsFrame* f = Frame();
    const std::vector<std::string> codes = {"SZ399001", "SH000001", "SZ399006", "SZ399005"};
    size_t next = 0;
    int asked = 0;
    f->SetPicker([&]() -> TCommodity* {
        ++asked;
        return next < codes.size() ? DS().mGetCommByCode(codes[next++]) : nullptr;
    });
    QSignalSpy added(f, &TTrendGraphicsFrame::addOverlyCommodity);
    for (int i = 0; i < 3; ++i) f->mAddOverlay();
    EXPECT_EQ(added.count(), 3);
    EXPECT_TRUE(f->Overlying());
    // The overlays' minutes are asked with the security's and drawn over its day.
    TCommodity* first = f->OverlyCommodities()[0];
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Ready(first, 1); }, 30000));
    QApplication::processEvents();
    EXPECT_GT(CountColour(Img(), Rect(R::Trend), chartcolor::kOverlay[0]), 10);

    TModalCatcher modal;
    f->mAddOverlay();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !modal.Messages().isEmpty(); }, 5000));
    EXPECT_EQ(modal.Last(), u"目前已有三个商品叠加，请删除一个后再叠加！"_s);
    EXPECT_EQ(asked, 3) << "the picker opened for a fourth overlay";

    // "删除叠加" frees all three; the same security twice takes one slot.
    f->mDelOverlay();
    EXPECT_FALSE(f->Overlying());
    for (TCommodity* o : f->OverlyCommodities()) EXPECT_EQ(o, nullptr);
    EXPECT_EQ(CountColour(Img(), Rect(R::Trend), chartcolor::kOverlay[0]), 0);
    TCommodity* sz = DS().mGetCommByCode("SZ399001");
    EXPECT_TRUE(f->mAddOverlyCommodity(sz));
    EXPECT_FALSE(f->mAddOverlyCommodity(sz));
    EXPECT_EQ(f->OverlyCommodities()[1], nullptr);
}

TEST_F(TrendPageTest, DayControlsRaiseTheirEventOnlyWhenTheCountChanges) {
    ASSERT_NE(Open("SH600000"), nullptr);
    TTrendGraphicsFrame* f = Frame();
    QSignalSpy days(f, &TTrendGraphicsFrame::changeTrendDays);
    // "-" at one day and "分时" while one day shows change nothing.
    f->mStepDays(-1);
    f->mChooseDays(1);
    EXPECT_EQ(days.count(), 0);
    EXPECT_FALSE(f->DayAction(1)->isChecked());
    f->mStepDays(1);
    ASSERT_EQ(days.count(), 1);
    EXPECT_EQ(days.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(f->lblSelectDay()->text(), u"2日"_s);
    EXPECT_TRUE(f->DayAction(2)->isChecked());
    // Alt+2 while two days show does nothing; Alt+8 goes to eight, where "＋" stops.
    int key = Qt::Key_2;
    f->mFormKeyDown(key, Qt::AltModifier);
    EXPECT_EQ(days.count(), 0);
    key = Qt::Key_8;
    f->mFormKeyDown(key, Qt::AltModifier);
    EXPECT_EQ(f->DaysCount(), 8);
    days.clear();
    f->mStepDays(1);
    EXPECT_EQ(days.count(), 0);
    EXPECT_EQ(f->lblSelectDay()->text(), u"8日"_s);
    // The period labels open the K-line periods by slot.
    QSignalSpy periods(f, &TTrendGraphicsFrame::changeKLineType);
    f->mPeriodClick(u"5分钟"_s);
    f->mPeriodClick(u"日线"_s);
    ASSERT_EQ(periods.count(), 2);
    EXPECT_EQ(periods[0].at(0).toInt(), 1);
    EXPECT_EQ(periods[1].at(0).toInt(), 7);
    // The page answered by opening the K-line page; back to one day of the chart.
    ASSERT_NE(Open("SH600000"), nullptr);
    Frame()->mChooseDays(1);
}

TEST_F(TrendPageTest, CursorKeysReadOutsAndTheInfoBox) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr);
    TZSFrame* page = Page();
    TTrendGraphicsFrame* f = Frame();
    // Without a cursor Escape and Home are the window's.
    EXPECT_FALSE(page->mClaimsKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(page->mClaimsKey(Qt::Key_Home, Qt::NoModifier));
    int key = Qt::Key_Left;
    page->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(f->ShowLines());
    EXPECT_EQ(Chart()->MinIndex(), c->miMinNum - 1);
    EXPECT_TRUE(f->shpV()->isVisibleTo(f));
    EXPECT_TRUE(f->pnlStkInfo()->isVisibleTo(f));
    EXPECT_FALSE(f->lblBottom()->text().isEmpty());
    // The info box reads the cursor's minute.
    const QStringList values = f->StkInfoGraphics().Values();
    ASSERT_EQ(values.size(), 8);
    EXPECT_EQ(values[0], f->lblBottom()->text());
    EXPECT_EQ(values[1],
              PriceText(c->MinAry[static_cast<size_t>(c->miMinNum - 1)].msPrice, c->mbyPrec()));
    // Now Escape, Home and End are the chart's.
    EXPECT_TRUE(page->mClaimsKey(Qt::Key_Escape, Qt::NoModifier));
    key = Qt::Key_Home;
    page->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(Chart()->MinIndex(), Chart()->State().span.first);
    key = Qt::Key_End;
    page->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(Chart()->MinIndex(), c->miMinNum - 1);
    key = Qt::Key_Escape;
    page->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(f->ShowLines());
    EXPECT_FALSE(f->shpV()->isVisibleTo(f));
    EXPECT_EQ(Chart()->MinIndex(), -1);

    // The mouse shows the read-outs only; a double click adds the lines and the box, and the
    // mouse inside the box leaves the cursor where it was.
    const TTrendSpan& span = Chart()->State().span;
    const QPoint at(X(span.first - span.start + 10), Rect(R::Trend).center().y());
    const int tenth = span.first + 10;
    f->mMouseMove(Global(at));
    EXPECT_TRUE(f->TagVisible());
    EXPECT_FALSE(f->ShowLines());
    EXPECT_EQ(Chart()->MinIndex(), tenth);
    f->mDoubleClick(Global(at));
    EXPECT_TRUE(f->ShowLines());
    QWidget* box = f->pnlStkInfo();
    ASSERT_TRUE(box->isVisibleTo(f));
    // Dragged elsewhere, the box takes the mouse there and leaves the cursor alone.
    const QPoint from = box->geometry().topLeft();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(305, 105), box->mapToGlobal(QPointF(305, 105)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drag);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(305, 105));
    EXPECT_EQ(box->geometry().topLeft(), from + QPoint(300, 100));
    const QPoint inBox = Chart()->mapFrom(f->pnlCenter(), box->geometry().center());
    f->mMouseMove(Global(inBox));
    EXPECT_EQ(Chart()->MinIndex(), tenth);
    key = Qt::Key_Escape;
    page->mFormKeyDown(key, Qt::NoModifier);
}

TEST_F(TrendPageTest, MenusSwitchesAndTheCallAuction) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr);
    TTrendGraphicsFrame* f = Frame();
    const auto rightClick = [](TTrendGraphics* chart) {
        const QPointF at = QRectF(chart->rect()).center();
        QMouseEvent up(QEvent::MouseButtonRelease, at, chart->mapToGlobal(at), Qt::RightButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &up);
    };
    rightClick(Chart());
    ASSERT_TRUE(f->popRightMenu()->isVisible());
    // A guest's security in no watchlist can only be added.
    EXPECT_TRUE(f->actAddZX()->isEnabled());
    EXPECT_FALSE(f->actDelZX()->isEnabled());
    f->popRightMenu()->hide();
    EXPECT_EQ(f->PeriodLabel(5)->isVisibleTo(f), c->Has240Min());
    EXPECT_EQ(f->act240Min()->isVisible(), c->Has240Min());
    {
        TTrendGraphicsFrame small(nullptr, Nav(), fsSmall);
        small.resize(400, 300);
        small.show();
        small.SetCommodity(c);
        rightClick(small.TDGraphics());
        EXPECT_EQ(small.popRightMenu(), nullptr);
        EXPECT_FALSE(small.pnlTop()->isVisible());
    }

    // The call auction shows for one day of the stock once its minutes are in; the mark
    // follows the switch whatever the day count.
    f->mToggleAuction();
    EXPECT_TRUE(f->actShowAuction()->isChecked());
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Chart()->State().auctionShown; }, 30000))
        << "the call auction did not show";
    f->mChooseDays(2);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Ready(c, 2); }, 30000));
    QApplication::processEvents();
    EXPECT_FALSE(f->CanShowAuction());
    EXPECT_FALSE(Chart()->State().auctionShown);
    f->mToggleAuction();
    EXPECT_FALSE(f->actShowAuction()->isChecked());
    f->mChooseDays(1);
}

TEST_F(TrendPageTest, HoveringTheLinesFillsTheFloatingHint) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr);
    TTrendGraphicsFrame* f = Frame();
    const int j = 5;
    const QPoint onPrice = Rect(R::Trend).topLeft() + Chart()->State().pricePoints[j].toPoint();
    f->mMouseMove(Global(onPrice));
    EXPECT_EQ(f->LastHint().title, QString::fromStdString(c->mstrName()));
    ASSERT_EQ(f->LastHint().lines.size(), 2);
    EXPECT_TRUE(f->LastHint().lines[0].startsWith(u"时间："_s));
    EXPECT_EQ(f->LastHint().lines[1],
              u"价格："_s +
                  PriceText(c->MinAry[static_cast<size_t>(Chart()->State().span.start + j)].msPrice,
                            c->mbyPrec()));
    EXPECT_TRUE(f->TimerHint()->isActive());
    ASSERT_NE(TMouseFloatFrm::Instance(), nullptr);
    EXPECT_EQ(TMouseFloatFrm::Instance()->Content(), f->LastHint().lines);
    // The timer shows it at the mouse; the next security closes it.
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [] { return TMouseFloatFrm::Instance() && TMouseFloatFrm::Instance()->isVisible(); },
        3000));
    EXPECT_EQ(TMouseFloatFrm::Instance()->width(), TMouseFloatFrm::kWidth);
    ASSERT_NE(Open("SH000001"), nullptr);
    EXPECT_EQ(TMouseFloatFrm::Instance(), nullptr);
}

TEST_F(TrendPageTest, TypingACodeOnThePageShowsItsChartAndTheCursorKeepsHomeAndEscape) {
    // A code typed on the intraday page shows that security's intraday chart.
    ASSERT_NE(Open("SH000001"), nullptr);
    QWindow* w = term_->Main()->windowHandle();
    for (const char ch : std::string("600000")) QTest::keyClick(w, ch);
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [&] {
            return Page() != nullptr && Page()->Commodity() != nullptr &&
                   Page()->Commodity()->mstrFullCode() == "SH600000" &&
                   Ready(Page()->Commodity(), 1);
        },
        30000));
    QTest::keyClick(w, Qt::Key_Left);
    ASSERT_TRUE(Frame()->ShowLines());
    // Home moves the cursor instead of going to the home page; Escape hides it and leaves
    // the tab open.
    QTest::keyClick(w, Qt::Key_Home);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Chart()->MinIndex(), Chart()->State().span.first);
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_NE(Page(), nullptr);
    EXPECT_FALSE(Frame()->TagVisible());
    EXPECT_EQ(Chart()->MinIndex(), -1);
}

TEST_F(TrendPageTest, EnterOpensTheKLinePageOfTheSameSecurity) {
    TCommodity* c = Open("SH600000");
    ASSERT_NE(c, nullptr);
    int key = Qt::Key_Return;
    Page()->mFormKeyDown(key, Qt::NoModifier);
    auto* kline = dynamic_cast<TTestView*>(Nav().mCurrChild());
    ASSERT_NE(kline, nullptr);
    EXPECT_EQ(kline->FrameType(), ctKLine);
    EXPECT_EQ(kline->Last().commodity, c);
    // Back to the chart for the next test.
    ASSERT_NE(Open("SH600000"), nullptr);
}

TEST_F(TrendPageTest, SettingsSurviveARestartAndOverlaysComeBackByCode) {
    TXmlDocument& custom = DS().Config().CustomXML();
    TCommodity* index = DS().mGetCommByCode("SZ399001");
    ASSERT_NE(index, nullptr);
    {
        TTrendGraphicsFrame f(nullptr, Nav(), fsNormal);
        f.mChooseDays(3);
        f.mSetCoord(TZSGraphCoord::cordOcc);
        f.mToggleAuction();
        EXPECT_TRUE(f.actShowAuction()->isChecked());
        EXPECT_TRUE(f.mAddOverlyCommodity(index));
    }
    ASSERT_TRUE(TTrendSettings(custom).Save().ok());
    // A fresh read of the file, as the next run does.
    TXmlDocument reread;
    ASSERT_TRUE(reread.Load(custom.path()).ok());
    EXPECT_EQ(TTrendSettings(reread).Day(), 3);
    EXPECT_EQ(TTrendSettings(reread).CoordProperty(), TZSGraphCoord::cordOcc);
    EXPECT_TRUE(TTrendSettings(reread).Auction());
    EXPECT_TRUE(TOverlySettings(reread).IsOverly());
    const auto saved = TOverlySettings(reread).Slots();
    EXPECT_TRUE(saved[0].active);
    EXPECT_EQ(saved[0].code, "SZ399001");
    EXPECT_FALSE(saved[1].active);

    // A re-sorted code table moves the number; the code still names the security.
    auto moved = saved;
    moved[0].id = index->mwID() + 1;
    TOverlySettings(custom).SetSlots(moved);
    {
        TTrendGraphicsFrame f(nullptr, Nav(), fsNormal);
        EXPECT_EQ(f.DaysCount(), 3);
        EXPECT_EQ(f.CoordProperty(), TZSGraphCoord::cordOcc);
        EXPECT_TRUE(f.CoordAction(TZSGraphCoord::cordOcc)->isChecked());
        EXPECT_TRUE(f.Auction());
        EXPECT_TRUE(f.Overlying());
        EXPECT_EQ(f.OverlyCommodities()[0], index);
        f.mDelOverlay();
        f.mChooseDays(1);
        f.mSetCoord(TZSGraphCoord::cordPrice);
        f.mToggleAuction();
    }
    EXPECT_EQ(TTrendSettings(custom).Day(), 1);
    EXPECT_FALSE(TOverlySettings(custom).IsOverly());
}

TEST_F(TrendPageTest, DamagedSettingsAreResetWithoutAMessage) {
    TXmlDocument& custom = DS().Config().CustomXML();
    custom.root().remove_child("ZS");
    pugi::xml_node overly = custom.root().child("Overly");
    overly.remove_child(overly.child("Slot"));  // two saved left
    TModalCatcher modal;
    {
        TTrendGraphicsFrame f(nullptr, Nav(), fsNormal);
        EXPECT_EQ(f.DaysCount(), 1);
        EXPECT_EQ(f.CoordProperty(), TZSGraphCoord::cordPrice);
        EXPECT_FALSE(f.Overlying());
    }
    QApplication::processEvents();
    EXPECT_TRUE(modal.Messages().isEmpty());
    EXPECT_TRUE(TTrendSettings(custom).Valid());
    EXPECT_TRUE(TOverlySettings(custom).Valid());
    // Days outside 1-8 read clamped.
    custom.root().child("ZS").attribute("Day").set_value("12");
    EXPECT_EQ(TTrendSettings(custom).Day(), 8);
    TTrendSettings(custom).SetDay(1);
}

}  // namespace

namespace {

TEST_F(TrendPageTest, PickerCollectsOneOrSeveralSecurities) {
    ASSERT_NE(DS().Commands(), nullptr);
    {
        TCommSelForm picker(nullptr, DS(), DS().Commands(), false, u"指数叠加"_s);
        picker.mSearch(u"600000"_s);
        EXPECT_TRUE(picker.KBWizPanel()->isVisibleTo(&picker));
        ASSERT_GT(picker.KBWizBox()->count(), 0);
        EXPECT_LE(picker.KBWizBox()->count(), TCommSelForm::kListRows);
        picker.mTakeSelected();
        EXPECT_FALSE(picker.KBWizPanel()->isVisibleTo(&picker));
        ASSERT_EQ(picker.Rows().size(), 1u);
        EXPECT_EQ(picker.Rows()[0]->mstrFullCode(), "SH600000");
        EXPECT_EQ(picker.Grid1()->item(0, 0)->text(), u"上海"_s);
        EXPECT_EQ(picker.Grid1()->item(0, 1)->text(), u"600000"_s);
        EXPECT_EQ(picker.miAllRowHeight(), 30);
        // Single selection: a second choice replaces the first.
        picker.mSearch(u"399001"_s);
        picker.mTakeSelected();
        ASSERT_EQ(picker.Rows().size(), 1u);
        EXPECT_EQ(picker.Rows()[0]->mstrFullCode(), "SZ399001");
        picker.mOKClick();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.mCommodity, picker.Rows()[0]);
    }
    {
        // The match list pages seven at a time: Down on the last row and Up on the first
        // cross pages, Page Down and Page Up move a page and select the first row.
        TCommSelForm picker(nullptr, DS(), DS().Commands(), false, u"指数叠加"_s);
        picker.mSearch(u"6"_s);
        ASSERT_GT(DS().Commands()->miMatchNum(), 14);
        QListWidget* box = picker.KBWizBox();
        box->setCurrentRow(TCommSelForm::kListRows - 1);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(picker.miCmdPos(), 7);
        EXPECT_EQ(box->currentRow(), 0);
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(picker.miCmdPos(), 0);
        EXPECT_EQ(box->currentRow(), TCommSelForm::kListRows - 1);
        QTest::keyClick(box, Qt::Key_Up);  // within the page: the list's own move
        EXPECT_EQ(box->currentRow(), TCommSelForm::kListRows - 2);
        QTest::keyClick(box, Qt::Key_PageDown);
        EXPECT_EQ(picker.miCmdPos(), 7);
        EXPECT_EQ(box->currentRow(), 0);
        QTest::keyClick(box, Qt::Key_PageUp);
        EXPECT_EQ(picker.miCmdPos(), 0);
        QTest::keyClick(box, Qt::Key_Up);  // no earlier page
        EXPECT_EQ(picker.miCmdPos(), 0);
        EXPECT_EQ(box->currentRow(), 0);
    }
    {
        TCommSelForm picker(nullptr, DS(), DS().Commands(), true, u"选择自选股"_s);
        for (const char* code : {"600000", "399001", "600000"}) {
            picker.mSearch(QString::fromLatin1(code));
            picker.mTakeSelected();
        }
        ASSERT_EQ(picker.Rows().size(), 2u);  // a security already listed is not added again
        EXPECT_EQ(picker.miAllRowHeight(), 60);
        picker.mRemoveRow(0);
        picker.mRemoveRow(0);
        EXPECT_TRUE(picker.Rows().empty());
        TModalCatcher modal;
        picker.mOKClick();
        EXPECT_EQ(modal.Last(), u"请添加品种"_s);
        EXPECT_NE(picker.result(), QDialog::Accepted);
        picker.mCancelClick();
        EXPECT_EQ(picker.mCommodity, nullptr);
        EXPECT_TRUE(picker.mCommList.empty());
    }
}

}  // namespace
