// The K-line page in a guest terminal against a real zentaro-server: typing 600000 and Enter
// shows the security's daily chart with MA over VOL and MACD (the engine's figures); F5 goes
// to the intraday page and back; an index's chart follows the live quote; the period bar changes
// the bars; keys move the cursor and zoom, loading older bars; the view's settings go into
// "custom.xml"; a trend line drawn on the daily chart is there after a restart and absent
// from the weekly chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "ModalCatcher.h"
#include "ShellTestEnv.h"
#include "TestViews.h"
#include "analysis/ASButtons.h"
#include "analysis/ASEngine.h"
#include "analysis/ASFram.h"
#include "analysis/ASTimeGraphics.h"
#include "analysis/AnalysisGraphics.h"
#include "analysis/AnalysisViews.h"
#include "analysis/DrawingDoc.h"
#include "analysis/DrawingLayer.h"
#include "analysis/ZBInterface.h"
#include "analysis/ZtoIndDrawer.h"
#include "charts/HistoryZSFrm.h"
#include "charts/InfoBox.h"
#include "charts/MouseFloatForm.h"
#include "core/Commodity.h"
#include "core/ConfigStore.h"
#include "core/DataService.h"
#include "core/QuoteFeed.h"
#include "core/SeriesStore.h"
#include "core/XmlDocument.h"
#include "lists/ListViews.h"

namespace {

using namespace Qt::StringLiterals;

class KLinePageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        if (server_->Available()) server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->Available()) GTEST_SKIP() << "zentaro-server is not built";
        ASSERT_NE(server_->Port(), 0) << "zentaro-server did not start";
        RegisterListViews(views_.factory);
        RegisterAnalysisViews(views_.factory);
    }
    void TearDown() override {
        SetCurrentDrawTool(tdtSelect);
        t_.reset();
    }

    // A guest terminal with the board and the intraday and K-line pages;
    // `drawings`: a drawing file to start with.
    void Start(const QByteArray& drawings = {}) {
        t_ = std::make_unique<TTerminal>(server_->Port(), QString(), &views_.factory);
        // The indicator catalogue of the build's program folder.
        QDir(t_->Folder().Path()).mkpath(u"Formula"_s);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZT_PROGRAM_DIR "/Formula/indicator.xml"),
                                t_->Folder().File(u"Formula/indicator.xml"_s)));
        if (!drawings.isEmpty()) {
            QDir(t_->Folder().Path()).mkpath(u"CFG"_s);
            QFile f(t_->Folder().File(u"CFG/ztocfg.dat"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(drawings);
        }
        ASSERT_TRUE(t_->StartAsGuest());
        ASSERT_TRUE(t_->ShowMain());
        Main()->resize(1200, 800);
    }
    TMainFrm* Main() const { return t_->Main(); }
    void Key(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) {
        QTest::keyClick(Main()->windowHandle(), static_cast<Qt::Key>(key), shift);
    }
    void Type(const QString& text) {
        for (const QChar ch : text) QTest::keyClick(Main()->windowHandle(), ch.toLatin1());
    }
    TASFrame* Page() const { return qobject_cast<TASFrame*>(Main()->Nav().mCurrChild()); }
    TKLineGraphicsFrame* View() const { return Page() ? Page()->KLineFrame() : nullptr; }
    // 600000 typed into the wizard and Enter, then its daily bars arrived.
    void OpenSpdb() {
        Type(u"600000"_s);
        Key(Qt::Key_Return);
        ASSERT_NE(Page(), nullptr) << "the security did not open on the K-line page";
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !View()->Bars().empty(); }))
            << "no daily bars arrived";
    }
    // Row `row` of indicator `name` at the last bar, computed by the engine on the view's
    // bars.
    static float EngineLast(const char* name, int row, const TKLineGraphicsFrame& v) {
        const TZBInterface& e = ProgramEngine();
        TIndValues vals;
        const auto bars = v.Bars();
        vals.mSetCount(e.mGetPIndByName(name), static_cast<int>(bars.size()));
        ProgramEngine().mGetIndValsEx(
            v.Window(0)->Commodity(), v.mKLineType(), e.mGetIndIndex(name), bars.data(),
            static_cast<int>(bars.size()), vals.mRows(), indRight, nullptr, 0);
        return vals.mValues(row)[bars.size() - 1];
    }
    static std::string IndName(const TAnalysisGraphics* w, int slot) {
        const TZtoIndDrawer* d = w->Drawer(slot);
        return d ? d->mstrIndName() : std::string();
    }
    // Pixels of exactly this colour in the price window's centre.
    static int Count(const TAnalysisGraphics* w, QRgb colour) {
        const QImage& img = w->Image();
        const QRect r = w->mCenterRect() & img.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == colour;
        return n;
    }

    static TTestServer* server_;
    TTestViews views_{};
    std::unique_ptr<TTerminal> t_;
};
TTestServer* KLinePageTest::server_ = nullptr;

TEST_F(KLinePageTest, TypedCodeShowsTheLiveDailyChartAndF5SwitchesToIntraday) {
    Start();
    OpenSpdb();
    TASFrame* page = Page();
    TKLineGraphicsFrame* view = View();
    TCommodity* spdb = t_->DS().mGetCommByCode("SH600000");
    ASSERT_NE(spdb, nullptr);
    EXPECT_EQ(page->Commodity(), spdb);
    EXPECT_EQ(page->objectName(), u"GlobalASFrame"_s);
    EXPECT_EQ(view->mKLineType(), 7);
    EXPECT_EQ(page->mPeriod(), 6) << "the navigation period of the daily chart";

    // The shipped settings: candles and MA, VOL, MACD.
    EXPECT_EQ(view->Window(0)->Drawer(0)->mIndType(), ditKline);
    EXPECT_EQ(IndName(view->Window(0), 1), "MA");
    EXPECT_EQ(IndName(view->Window(1), 0), "VOL");
    EXPECT_EQ(IndName(view->Window(2), 0), "MACD");
    for (int w = 0; w < 3; ++w) EXPECT_TRUE(view->Window(w)->isVisible()) << w;
    // The windows' figures at the last bar are the engine's.
    const int lastBar = static_cast<int>(view->Bars().size()) - 1;
    for (const auto& [w, name] : {std::pair{1, "VOL"}, std::pair{2, "MACD"}}) {
        const TZtoIndDrawer* d = view->Window(w)->Drawer(0);
        ASSERT_NE(d->mpIndicator(), nullptr) << name << " is not in the catalogue";
        float shown = 0;
        ASSERT_TRUE(d->mRowValue(0, lastBar, &shown)) << name;
        EXPECT_FLOAT_EQ(shown, EngineLast(name, 0, *view)) << name;
    }
    // The newest bars are drawn and fill the width; candles in both colours.
    const int held = static_cast<int>(view->Bars().size());
    const int drawn = view->mViewport().miCouldDrawedBars;
    EXPECT_EQ(drawn, std::min(held, view->Viewport().VisibleBars()));
    EXPECT_EQ(spdb->KLineDrawedIndex[7] + drawn, held);
    EXPECT_GT(Count(view->Window(0), 0xFFFF5555), 0) << "no rising candle";
    EXPECT_GT(Count(view->Window(0), 0xFF00FFFF), 0) << "no falling candle";
    EXPECT_EQ(view->Bars().size(), spdb->mpKLineArys[7].size());

    // F5: the intraday page of the same security, and back.
    Key(Qt::Key_F5);
    TZtoBaseFrame* trend = Main()->Nav().mCurrChild();
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->FrameType(), ctTrend);
    EXPECT_EQ(trend->Commodity(), spdb);
    Key(Qt::Key_F5);
    ASSERT_EQ(Page(), page);
    EXPECT_EQ(page->Commodity(), spdb);
    EXPECT_FALSE(view->Bars().empty());

    // F3: the Shanghai composite (it trades all the time in the simulated market); its last
    // bar follows the pushed quotes.
    Key(Qt::Key_F3);
    TCommodity* index = t_->DS().mGetCommByCode("SH000001");
    ASSERT_EQ(Page(), page);
    ASSERT_EQ(page->Commodity(), index);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !view->Bars().empty(); }));
    const int64_t volume = index->mi64Volume();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return index->mi64Volume() != volume; }, 30000))
        << "no quote was pushed";
    ASSERT_TRUE(TModalCatcher::WaitFor([&] {
        return view->Bars().back().mi64Volume == index->mi64Volume() &&
               view->Bars().back().msClose == index->msNew();
    })) << "the last bar did not follow the quote";
    EXPECT_EQ(index->KLineDrawedIndex[7] + view->mViewport().miCouldDrawedBars,
              static_cast<int>(view->Bars().size()));
}

TEST_F(KLinePageTest, TheDailyBarUnderTheCursorOpensItsDaysMinutes) {
    Start();
    OpenSpdb();
    TKLineGraphicsFrame* view = View();
    TCommodity* spdb = Page()->Commodity();
    const int drawn = view->mViewport().miCouldDrawedBars;
    ASSERT_GT(drawn, 4);
    EXPECT_FALSE(view->CanShowHistroy());  // no cursor: Enter goes to the intraday page
    Key(Qt::Key_End);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Left);
    ASSERT_TRUE(view->CanShowHistroy());
    const int bar = static_cast<int>(view->Bars().size()) - 4;
    ASSERT_EQ(view->BarIndex(), drawn - 4);
    const TKLineInfo shown = view->Bars()[static_cast<size_t>(bar)];

    // Three days back from today's bar: the server's minutes of that day close at its close
    // and add up to its volume.
    THistoryZSForm* form = Page()->mHistoryDialog(bar);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->mstrCaption().startsWith(QString::fromStdString(spdb->mstrName())));
    form->show();
    form->mDoAskHistory();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return form->HasData(); })) << "no minutes";
    const TCommodity* h = t_->DS().Series().HistoryCmdt();
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->MinAry.size(), 241u);
    int64_t volume = 0;
    for (size_t i = 0; i < 241; ++i) volume += h->MinAry[i].mcNewVol;
    EXPECT_FLOAT_EQ(h->MinAry[240].msPrice, shown.msClose);
    EXPECT_EQ(volume, shown.mi64Volume);
    form->hide();
    EXPECT_EQ(Page()->mHistoryDialog(static_cast<int>(view->Bars().size())), nullptr);
}

TEST_F(KLinePageTest, IntervalStatisticsAskTheMarketIndexFirstAndSumTheSelectedBars) {
    Start();
    OpenSpdb();
    TKLineGraphicsFrame* view = View();
    const int first = Page()->Commodity()->KLineDrawedIndex[7];
    ASSERT_GT(view->mViewport().miCouldDrawedBars, 12);
    int shown = 0;
    TInterStatValues values;
    Page()->FRunInterStat = [&](TInterStatisticsForm& form) {
        ++shown;
        values = form.Values();
    };
    // The drawn positions 3..12: the dialog waits for the index's bars, then shows once.
    Page()->mInterStat(3, 12);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return shown > 0; })) << "the dialog never showed";
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    int64_t volume = 0;
    for (int k = 3; k <= 12; ++k) volume += view->Bars()[static_cast<size_t>(first + k)].mi64Volume;
    EXPECT_EQ(values.volume, volume);
    EXPECT_FLOAT_EQ(values.end, view->Bars()[static_cast<size_t>(first + 12)].msClose);
    EXPECT_TRUE(values.hasDP);
}

TEST_F(KLinePageTest, HoveringACandleShowsItsHintAfterAPause) {
    Start();
    OpenSpdb();
    TKLineGraphicsFrame* view = View();
    TAnalysisGraphics* g = view->Window(0);
    const int drawn = view->mViewport().miCouldDrawedBars;
    const TKLineInfo bar = view->Bars().back();
    // The middle of the last drawn candle's body.
    const QPoint at(g->mCenterRect().left() + g->mIdx2X(drawn - 1),
                    g->mCenterRect().top() +
                        static_cast<int>(std::lround(g->mLPtoDP((bar.msOpen + bar.msClose) / 2))));
    ASSERT_TRUE(g->mSelectedKLine(at)) << "the point is not on the candle";
    QMouseEvent move(QEvent::MouseMove, QPointF(at), g->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g, &move);
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [] { return TMouseFloatFrm::Instance() && TMouseFloatFrm::Instance()->isVisible(); },
        3000));
    const QStringList lines = TMouseFloatFrm::Instance()->Content();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join(u'\n').contains(u"收盘"_s)) << lines.join(u' ').toStdString();
    // Off the candles the hint goes.
    QMouseEvent away(QEvent::MouseMove, QPointF(g->mCenterRect().topLeft() + QPoint(2, 2)),
                     g->mapToGlobal(QPointF(g->mCenterRect().topLeft() + QPoint(2, 2))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g, &away);
    EXPECT_EQ(TMouseFloatFrm::Instance(), nullptr);
}

TEST_F(KLinePageTest, PeriodLabelsShowThePeriodsBars) {
    Start();
    OpenSpdb();
    TCommodity* spdb = Page()->Commodity();
    const size_t daily = View()->Bars().size();
    struct Case {
        int slot;
        int navPeriod;
    };
    for (const Case c : {Case{8, 7}, Case{9, 8}, Case{1, 1}, Case{7, 6}}) {
        QLabel* label = View()->PeriodLabel(c.slot);
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(View()->mKLineType(), c.slot);
        EXPECT_EQ(Page()->mPeriod(), c.navPeriod);
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !View()->Bars().empty(); }))
            << "slot " << c.slot;
        EXPECT_EQ(View()->Bars().size(), spdb->mpKLineArys[static_cast<size_t>(c.slot)].size());
        if (c.slot == 8 || c.slot == 9) {
            EXPECT_LT(View()->Bars().size(), daily);
        }
        // Bars oldest first.
        const auto bars = View()->Bars();
        for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].mTime, bars[i].mTime);
    }
}

TEST_F(KLinePageTest, KeysMoveTheCursorAndZoomOutLoadsOlderBars) {
    Start();
    OpenSpdb();
    TKLineGraphicsFrame* view = View();
    TCommodity* spdb = Page()->Commodity();
    const int drawn = view->mViewport().miCouldDrawedBars;
    ASSERT_GT(drawn, 2);
    // The chip distribution hears every cursor bar: bars up to it and its close, read from
    // the view as its chart source.
    std::vector<std::pair<int, float>> cm;
    TCMSource* source = nullptr;
    Page()->FCMAnalysisHook = [&](TCMSource* s, int bars, float price) {
        source = s;
        cm.emplace_back(bars, price);
    };
    // Each key's event is the last heard (a pushed quote may add the last drawn bar's in
    // between, and move its close).
    const int first = spdb->KLineDrawedIndex[7];
    const auto at = [&](int k) {
        return std::pair{first + k + 1, view->Bars()[static_cast<size_t>(first + k)].msClose};
    };
    Key(Qt::Key_End);
    EXPECT_EQ(view->BarIndex(), drawn - 1);
    EXPECT_TRUE(view->mShowLines());
    // The info box shows the bar, painted over the chart.
    ASSERT_NE(view->InfoBox(), nullptr);
    EXPECT_TRUE(view->InfoBox()->isVisible());
    const QImage box = view->InfoBox()->Bitmap();
    ASSERT_FALSE(box.isNull());
    EXPECT_NE(box.pixel(box.width() / 2, box.height() / 2), box.pixel(0, 0));
    ASSERT_FALSE(cm.empty());
    EXPECT_EQ(cm.back().first, first + drawn);
    // The read-outs: the close with the security's decimals, the date as month/day.
    const TKLineInfo& last = view->Bars().back();
    int y = 0, m = 0, d = 0;
    DecodeDate(last.mTime, &y, &m, &d);
    EXPECT_EQ(view->BottomReadOut(), QString::asprintf("%02d/%02d", m, d));
    EXPECT_FALSE(view->LeftReadOut().isEmpty());
    Key(Qt::Key_Left);
    EXPECT_EQ(view->BarIndex(), drawn - 2);
    EXPECT_EQ(cm.back(), at(drawn - 2));
    Key(Qt::Key_Home);
    EXPECT_EQ(view->BarIndex(), 0);
    EXPECT_EQ(cm.back(), at(0));
    ASSERT_EQ(source, view);
    ASSERT_NE(source->mCMBars(), nullptr);
    EXPECT_EQ(source->mCMBars()->size(), view->Bars().size());
    EXPECT_GT(source->mCMMainHeight(), 0);
    double lo = 0, hi = 0;
    source->mCMPriceRange(&lo, &hi);
    EXPECT_LT(lo, hi);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view->mShowLines());
    EXPECT_EQ(view->BarIndex(), -1);

    // Down until more bars are visible than held: older bars are asked and merged.
    const size_t before = view->Bars().size();
    for (int i = 0; i < 6 && view->Viewport().VisibleBars() <= static_cast<int>(before); ++i)
        Key(Qt::Key_Down);
    ASSERT_GT(view->Viewport().VisibleBars(), static_cast<int>(before));
    if (!spdb->KLineReqFinished[7]) {
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return view->Bars().size() > before; }))
            << "no older bars arrived";
    }
    EXPECT_EQ(spdb->KLineDrawedIndex[7] + view->mViewport().miCouldDrawedBars,
              static_cast<int>(view->Bars().size()))
        << "the newest bars stay in view";
    EXPECT_GE(spdb->KLineDrawedIndex[7], 0);
}

TEST_F(KLinePageTest, ThreeOverlaysGetTheirBarsAndTheFourthIsRefused) {
    Start();
    OpenSpdb();
    TKLineGraphicsFrame* view = View();
    std::vector<TCommodity*> overlays;
    for (const char* code : {"SH000001", "SZ399001", "SZ399006", "SZ399005"}) {
        TCommodity* c = t_->DS().mGetCommByCode(code);
        ASSERT_NE(c, nullptr) << code;
        overlays.push_back(c);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->mAddOverlay(overlays[static_cast<size_t>(i)]), i);
    EXPECT_EQ(view->mAddOverlay(overlays[1]), 1) << "a security already overlaid keeps its slot";
    {
        TModalCatcher catcher;
        EXPECT_EQ(view->mAddOverlay(overlays[3]), -1);
        EXPECT_EQ(catcher.Messages(), QStringList{u"目前已有三个商品叠加，请删除一个后再叠加！"_s});
    }
    EXPECT_TRUE(view->mOverlying());
    EXPECT_EQ(view->CoordProperty(), cordPercent);
    // Every overlay's answer is drawn, not only the first.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] {
        for (int s = 0; s < 3; ++s)
            if (view->mOverlyCQKLData(s).empty()) return false;
        return true;
    })) << "an overlay's bars did not arrive";
    for (int s = 0; s < 3; ++s) EXPECT_NE(view->Window(0)->OverlyDrawer(s), nullptr) << s;
    const TASSettings s = view->mSettings();
    EXPECT_TRUE(s.isOverly);
    EXPECT_EQ(s.overly[2].exchange, overlays[2]->miExc());
    EXPECT_EQ(s.overly[2].id, overlays[2]->mwID());
    // Ctrl+G: all gone, the percentage scale stays.
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(view->mOverlying());
    EXPECT_EQ(view->OverlayCount(), 0);
    EXPECT_EQ(view->Window(0)->OverlyDrawer(0), nullptr);
    EXPECT_EQ(view->CoordProperty(), cordPercent);
}

TEST_F(KLinePageTest, DrawingsAndSettingsSurviveARestartAndTheLineIsAbsentFromTheWeeklyChart) {
    Start();
    OpenSpdb();
    TKLineGraphicsFrame* view = View();
    TAnalysisGraphics* main = view->Window(0);
    const QRect c = main->mCenterRect();
    SetCurrentDrawTool(tdtLine);
    const QPoint a(main->mIdx2X(2), c.height() / 3), b(main->mIdx2X(12), c.height() / 2);
    view->DrawingLayer()->mToolDown(a, *main);
    view->DrawingLayer()->mToolMove(b, *main);
    view->DrawingLayer()->mToolUp(b, *main);
    TDODoc* store = Page()->Drawings();
    ASSERT_NE(store->mFindDrawingDoc("SH600000", 7), nullptr) << "the line was not kept";
    EXPECT_EQ(store->mFindDrawingDoc("SH600000", 7)->Count(), 1);
    SetCurrentDrawTool(tdtSelect);
    // KDJ below, front adjustment.
    ASSERT_TRUE(view->mChooseIndicator("KDJ"));
    int key = Qt::Key_V;
    view->mFormKeyDown(key, Qt::ControlModifier);
    // Leaving the view saves the drawings and puts the settings into "custom.xml", which
    // the exit saves.
    Key(Qt::Key_F5);
    const QByteArray saved = t_->Folder().Read(u"CFG/ztocfg.dat"_s);
    ASSERT_GT(saved.size(), 16) << "nothing was saved on leaving the view";
    ASSERT_TRUE(t_->DS().Config().mSaveCustomXML().ok());
    TXmlDocument custom;
    ASSERT_TRUE(
        custom.LoadText(t_->Folder().Read(u"custom.xml"_s).toStdString(), "custom.xml").ok());
    TASSettings settings;
    ASSERT_TRUE(ReadASSettings(custom, &settings));
    EXPECT_EQ(settings.windows[2].inds.at(0).name, "KDJ");
    EXPECT_EQ(settings.cqTag, 1);
    // A page made from these settings shows them.
    {
        TASFrame again(nullptr, Main()->Nav());
        EXPECT_EQ(IndName(again.KLineFrame()->Window(2), 0), "KDJ");
        EXPECT_EQ(again.KLineFrame()->mCQTag(), TCQType::ctFront);
        EXPECT_TRUE(again.KLineFrame()->Buttons()->mGetButtonState("KDJ"));
    }
    t_.reset();

    Start(saved);
    OpenSpdb();
    ASSERT_NE(View()->DrawingLayer()->Doc(), nullptr) << "the line is gone after the restart";
    EXPECT_EQ(View()->DrawingLayer()->Doc()->Count(), 1);
    QTest::mouseClick(View()->PeriodLabel(8), Qt::LeftButton);
    EXPECT_EQ(View()->DrawingLayer()->Doc(), nullptr) << "the daily line shows on the weekly chart";
}

}  // namespace
