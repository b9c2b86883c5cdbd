/*
 * Draws a security's fund-flow view as two graphics, each rendered into its own off-screen image,
 * between a title strip and a row of four period labels. paintEvent only copies the images and
 * paints the text. SetCommodity hands the security to both graphics, asks the multi-day statistics
 * once and starts the timer. Each tick of that timer asks today's statistics and redraws, and
 * mStopData stops it. A click on a label changes the period, which mRedraw copies into both
 * graphics' mIndex before drawing, so every redraw uses the current period.
 */
#include "FunTrendsFram.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/Commodity.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTitleHeight = 24;
constexpr int kPeriodHeight = 24;
const QString kPeriodNames[4] = {u"当日"_s, u"5日"_s, u"15日"_s, u"30日"_s};
const QColor kOrange = QColor::fromRgba(0xFFFF8000);

}  // namespace

// The timer is only configured here; SetCommodity is what starts it. The opaque-paint attribute
// holds because paintEvent fills the whole rectangle black before drawing.
TFunTrendsFrame::TFunTrendsFrame(QWidget* parent, TViewHost& host, bool inPriceList)
    : TZtoBaseFrame(parent, ctMarketInfo, host), mbInPriceList(inPriceList) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    AskTimer.setInterval(kAskInterval);
    connect(&AskTimer, &QTimer::timeout, this, [this] { OnAskTimer(); });
}

TFunTrendsFrame::~TFunTrendsFrame() = default;

// The timer is stopped first, so a null security, or one still reporting IsInitial for the
// exchange being initialised, leaves it off. Otherwise it restarts a full interval after the
// multi-day request.
void TFunTrendsFrame::SetCommodity(TCommodity* security) {
    AskTimer.stop();
    TZtoBaseFrame::SetCommodity(security);
    mInOutGraphics.SetCommodity(security);
    mStraddleGraphics.SetCommodity(security);
    if (security != nullptr && !security->IsInitial(DS().InitialingExc())) {
        DS().mAskCommMulDayStat(security->mstrFullCode(), mbInPriceList);
        AskTimer.start();
    }
    // The frame redraws even when nothing was asked, so the graphics show the new security, or
    // none, at once.
    mRedraw();
}

// The frame redraws on every tick, even when the security is still initialising and no request
// went out.
void TFunTrendsFrame::OnAskTimer() {
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    if (!c->IsInitial(DS().InitialingExc())) DS().mAskCommDayStat(utStkFund, c->mstrFullCode(), 1);
    mRedraw();
}

// Notices for any other security than the one shown are ignored.
void TFunTrendsFrame::mDispFundInfo(TCommodity* security) {
    if (security != nullptr && security == Commodity()) mRedraw();
}

void TFunTrendsFrame::mStopData() {
    AskTimer.stop();
    TZtoBaseFrame::mStopData();
}

// An entry outside 0..3 is dropped and keeps the previous period, so SetPeriod(4) changes nothing.
void TFunTrendsFrame::SetPeriod(int entry) {
    if (entry < 0 || entry > 3) return;
    miPeriod = entry;
    mRedraw();
}

// Painting and hit-testing share this rectangle, so they always agree. Label i starts at x = 10 +
// 50·i and is 45 wide in the bottom strip, so label 3 covers x 160..204.
QRect TFunTrendsFrame::LabelRect(int i) const {
    return QRect(10 + i * 50, height() - kPeriodHeight, 45, kPeriodHeight);
}

// The left image gets width − half, so an odd width gives the extra pixel to the left: at width
// 401, half is 200 and the left image is 201 wide. The height is floored at 1, so a frame shorter
// than both strips (height 30 gives 30 − 48) still gets a 1-pixel image.
void TFunTrendsFrame::mRedraw() {
    const int half = width() / 2;
    const int h = std::max(1, height() - kTitleHeight - kPeriodHeight);
    const auto draw = [&](QImage* img, TZtoBaseGraphic& g, int w) {
        // The right image is skipped when half is 0, which happens at a width of 0 or 1.
        if (w <= 0) return;
        // The image is reallocated only on a size change, but it is cleared to black on every pass
        // because the graphics draw over it.
        if (img->size() != QSize(w, h)) *img = QImage(w, h, QImage::Format_RGB32);
        img->fill(Qt::black);
        QPainter p(img);
        g.SetRect(QRect(0, 0, w, h));
        g.SetGraphics(&p);
        g.Draw();
    };
    // The period goes into both graphics before they draw, so a resize or a data tick keeps the
    // chosen period.
    mInOutGraphics.mIndex = miPeriod;
    mStraddleGraphics.mIndex = miPeriod;
    draw(&mInOutBitmap, mInOutGraphics, width() - half);
    draw(&mStraddleBitmap, mStraddleGraphics, half);
    update();
}

void TFunTrendsFrame::resizeEvent(QResizeEvent* e) {
    TZtoBaseFrame::resizeEvent(e);
    mRedraw();
}

// "资金流入" and "资金流出" are right-aligned to left − 80 and left − 8, so both sit at the right end of
// the left half's title. The images start just below the title strip.
void TFunTrendsFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int half = width() / 2;
    const int left = width() - half;
    p.setFont(ChartFont(TChartFace::Text, TChartSize::Pt11));
    p.setPen(panelcolor::kLabel);
    DrawTextBox(p, QRect(0, 0, left, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                u"  资金进出统计（万元）"_s);
    p.setPen(chartcolor::kUp);
    DrawTextBox(p, QRect(0, 0, left - 80, kTitleHeight), Qt::AlignRight | Qt::AlignVCenter,
                u"资金流入"_s);
    p.setPen(chartcolor::kDown);
    DrawTextBox(p, QRect(0, 0, left - 8, kTitleHeight), Qt::AlignRight | Qt::AlignVCenter,
                u"资金流出"_s);
    p.setPen(panelcolor::kLabel);
    DrawTextBox(p, QRect(left, 0, half, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                u"  资金多空对比"_s);
    p.drawImage(0, kTitleHeight, mInOutBitmap);
    p.drawImage(left, kTitleHeight, mStraddleBitmap);
    for (int i = 0; i < 4; ++i) {
        const QRect r = LabelRect(i);
        p.setPen(i == miPeriod ? kOrange : panelcolor::kLabel);
        DrawTextBox(p, r, Qt::AlignCenter, kPeriodNames[i]);
        // The chosen label also gets a 2-pixel underline, inset 5 pixels on each side.
        if (i == miPeriod)
            p.fillRect(QRect(r.left() + 5, r.bottom() - 1, r.width() - 10, 2), kOrange);
    }
}

void TFunTrendsFrame::mousePressEvent(QMouseEvent* e) {
    for (int i = 0; i < 4; ++i) {
        // Clicks outside the four labels do nothing. The entry comes from DayStatEntryOf on the
        // label's text, and SetPeriod drops any value outside 0..3.
        if (LabelRect(i).contains(e->position().toPoint())) {
            SetPeriod(DayStatEntryOf(kPeriodNames[i]));
            return;
        }
    }
}
