/*
 * Computes and shows statistics over a range of K-line bars chosen in a chart. The source supplies
 * the bars, the first drawn index, the last drawn index, the period and the adjustment type. The
 * form keeps the range as positions relative to the first drawn bar. mDraw fills the three
 * read-only edits and recalculates the values with InterStatValues. For an unadjusted stock coded
 * SH or SZ, it also computes the index's and the first plank's ratios over the same bar times. The
 * values are painted through TInterStatisticsGraphic into an image that the file's paint box
 * copies. The arrow buttons move either end by one bar and have the source redraw its dashed
 * block; hiding the dialog clears that block.
 */
#include "InterStatisticsFrm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "PanelPaint.h"
#include "core/Commodity.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

const QColor kDialogBack(242, 242, 242);
const QColor kGreyText = QColor::fromRgba(0xFF5B5B5B);

// The paint box of the results.
class TInfoBox : public QWidget {
  public:
    explicit TInfoBox(QWidget* parent, const QImage& picture)
        : QWidget(parent), picture_(picture) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kDialogBack);
        p.drawImage(0, 0, picture_);
    }

  private:
    const QImage& picture_;
};

// The times must be equal within 1e-6, so bar times have to match, not just fall on the same date.
bool SameDay(TDateTime a, TDateTime b) {
    return std::fabs(a - b) < 1e-6;
}

}  // namespace

// Both ends are clamped to the bars. An empty vector, or begin past end, returns the zeroed
// values. The start is the close of the bar before begin, or the first bar's open when begin is 0.
// With closes 10, 11, 12 and the range 1..2: start 10, end 12, upDown 2, upDownRatio 20, avg 11.5.
TInterStatValues InterStatValues(const std::vector<TKLineInfo>& bars, int begin, int end,
                                 int64_t totalIssued) {
    TInterStatValues v;
    const int n = static_cast<int>(bars.size());
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, -1, n - 1);
    if (begin > end) return v;
    v.start = begin == 0 ? bars[0].msOpen : bars[static_cast<size_t>(begin - 1)].msClose;
    v.end = bars[static_cast<size_t>(end)].msClose;
    v.high = bars[static_cast<size_t>(begin)].msHigh;
    v.low = bars[static_cast<size_t>(begin)].msLow;
    double closes = 0;
    for (int i = begin; i <= end; ++i) {
        const TKLineInfo& b = bars[static_cast<size_t>(i)];
        v.high = std::max(v.high, b.msHigh);
        v.low = std::min(v.low, b.msLow);
        v.volume += b.mi64Volume;
        v.amount += b.mi64Amount;
        closes += b.msClose;
    }
    // The average is the mean of the closes, not amount divided by volume.
    v.avg = static_cast<float>(closes / (end - begin + 1));
    v.upDown = v.end - v.start;
    // A zero start, a non-positive low or a non-positive total issue gives 0 instead of dividing.
    // Turnover is volume as a percentage of the total issue.
    v.upDownRatio = v.start != 0 ? v.upDown / v.start * 100 : 0;
    v.swing = v.low > 0 ? (v.high - v.low) / v.low * 100 : 0;
    v.turnover = totalIssued > 0 ? static_cast<float>(static_cast<double>(v.volume) /
                                                      static_cast<double>(totalIssued) * 100)
                                 : 0;
    return v;
}

// Finds the first bar at time `first`, then from there on the bar at `last`. It returns false when
// either is missing or the first bar's open is 0. Unlike InterStatValues, the ratio runs from the
// first bar's open: open 100 and close 105 give 5.
bool InterCompareRatio(const std::vector<TKLineInfo>& bars, TDateTime first, TDateTime last,
                       float* ratio) {
    size_t i = 0;
    while (i < bars.size() && !SameDay(bars[i].mTime, first)) ++i;
    if (i == bars.size()) return false;
    size_t j = i;
    while (j < bars.size() && !SameDay(bars[j].mTime, last)) ++j;
    if (j == bars.size() || bars[i].msOpen == 0) return false;
    *ratio = (bars[j].msClose - bars[i].msOpen) / bars[i].msOpen * 100;
    return true;
}

// From 10,000,000 the value is shown in 亿 (÷100,000,000): 12,345,678 gives "0.12亿". From 1000 it
// is shown in 万: 5000 gives "0.50万". Below that it is the plain number.
QString InterVolumeText(int64_t v) {
    if (v >= 10000000) return QString::asprintf("%.2f亿", static_cast<double>(v) / 100000000);
    if (v >= 1000) return QString::asprintf("%.2f万", static_cast<double>(v) / 10000);
    return QString::number(v);
}

// From 100,000,000,000 the value is shown in 万亿 (÷1e12): 200,000,000,000 gives "0.20万亿". Smaller
// values follow the same 亿 and 万 steps as volume.
QString InterAmountText(int64_t v) {
    if (v >= 100000000000LL) return QString::asprintf("%.2f万亿", static_cast<double>(v) / 1e12);
    if (v >= 10000000) return QString::asprintf("%.2f亿", static_cast<double>(v) / 100000000);
    if (v >= 1000) return QString::asprintf("%.2f万", static_cast<double>(v) / 10000);
    return QString::number(v);
}

namespace {

QString SignedPct(float v) {
    // A value within kPriceEpsilon of zero gets no sign. Otherwise the sign is explicit and the
    // magnitude has two decimals: −1.234 gives "-1.23%".
    const QString sign = v > kPriceEpsilon ? u"+"_s : (v < -kPriceEpsilon ? u"-"_s : QString());
    return sign + QString::asprintf("%.2f%%", std::fabs(v));
}

}  // namespace

// Seven rows of two label/value pairs. Prices are coloured against the start price and changes by
// their sign. The comparisons show MissingText in grey when they were not computed or the source
// is adjusted.
void TInterStatisticsGraphic::DrawContent() {
    if (mParentForm == nullptr) return;
    const TInterStatValues& v = mParentForm->Values();
    QPainter& g = G();
    const QRect r = RelativeRect();
    g.fillRect(r, kDialogBack);
    const bool adjusted = mCQType != TCQType::ctNone;
    const auto vs = [&](float x) { return UpDownColor(v.start, x); };
    struct TCell {
        QString label, text;
        QColor color;
    };
    const TCell cells[7][2] = {
        {{u"起始价"_s, QString::asprintf("%.2f", v.start), vs(v.start)},
         {u"终止价"_s, QString::asprintf("%.2f", v.end), vs(v.end)}},
        {{u"最高"_s, QString::asprintf("%.2f", v.high), vs(v.high)},
         {u"最低"_s, QString::asprintf("%.2f", v.low), vs(v.low)}},
        {{u"均价"_s, QString::asprintf("%.2f", v.avg), vs(v.avg)},
         {u"涨跌值"_s, QString::asprintf("%.2f", v.upDown), SignColor(v.upDown)}},
        {{u"涨跌幅"_s, SignedPct(v.upDownRatio), SignColor(v.upDownRatio)},
         {u"振幅"_s, QString::asprintf("%.2f%%", v.swing), kGreyText}},
        {{u"大盘对比"_s, v.hasDP && !adjusted ? SignedPct(v.dpRatio) : MissingText(),
          v.hasDP && !adjusted ? SignColor(v.dpRatio) : kGreyText},
         {u"行业对比"_s, v.hasHY && !adjusted ? SignedPct(v.hyRatio) : MissingText(),
          v.hasHY && !adjusted ? SignColor(v.hyRatio) : kGreyText}},
        {{u"总手"_s, InterVolumeText(v.volume), kGreyText},
         {u"金额"_s, InterAmountText(v.amount), kGreyText}},
        {{u"换手"_s, QString::asprintf("%.2f%%", v.turnover), kGreyText},
         {QString(), QString(), kGreyText}},
    };
    // Width minus 40 is split into four columns: labels go in columns 0 and 2, values in 1 and 3,
    // all right-aligned. A 386×200 image gives columns 86 wide and rows 28 high, starting 3 pixels
    // down.
    const int rowH = std::max(1, r.height() / 7);
    const int colW = std::max(1, (r.width() - 40) / 4);
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt11);
    const QFont value = ChartFont(TChartFace::Figure, TChartSize::Pt10, true);
    for (int row = 0; row < 7; ++row) {
        for (int k = 0; k < 2; ++k) {
            const TCell& c = cells[row][k];
            const int y = 3 + row * rowH;
            g.setFont(label);
            g.setPen(kGreyText);
            DrawTextBox(g, QRect(2 * k * colW, y, colW, rowH), Qt::AlignRight | Qt::AlignVCenter,
                        c.label);
            g.setFont(value);
            g.setPen(c.color);
            DrawTextBox(g, QRect((2 * k + 1) * colW, y, colW, rowH),
                        Qt::AlignRight | Qt::AlignVCenter, c.text);
        }
    }
}

TInterStatisticsForm::TInterStatisticsForm(QWidget* owner, TDataService& ds)
    : TZtoBaseDialogForm(owner, u"区间统计"_s), ds_(ds) {
    auto* center = pnlCenter();
    QPalette pal = center->palette();
    pal.setColor(QPalette::Window, kDialogBack);
    center->setAutoFillBackground(true);
    center->setPalette(pal);
    // Only the paint box gets stretch, so it takes the height left under the grid of edits.
    center->setFixedSize(402, 302);
    auto* v = new QVBoxLayout(center);
    v->setContentsMargins(8, 8, 8, 8);
    auto* grid = new QGridLayout;
    const auto edit = [&] {
        auto* e = new QLineEdit(center);
        e->setReadOnly(true);
        return e;
    };
    const auto button = [&](const QString& text) {
        auto* b = new QToolButton(center);
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    edtStart = edit();
    edtEnd = edit();
    edtCycle = edit();
    auto* btnStartLeft = button(u"◀"_s);
    auto* btnStartRight = button(u"▶"_s);
    auto* btnEndLeft = button(u"◀"_s);
    auto* btnEndRight = button(u"▶"_s);
    grid->addWidget(new QLabel(u"开始时间："_s, center), 0, 0);
    grid->addWidget(edtStart, 0, 1);
    grid->addWidget(btnStartLeft, 0, 2);
    grid->addWidget(btnStartRight, 0, 3);
    grid->addWidget(new QLabel(u"终止时间："_s, center), 1, 0);
    grid->addWidget(edtEnd, 1, 1);
    grid->addWidget(btnEndLeft, 1, 2);
    grid->addWidget(btnEndRight, 1, 3);
    grid->addWidget(new QLabel(u"周期个数："_s, center), 2, 0);
    grid->addWidget(edtCycle, 2, 1);
    v->addLayout(grid);
    pbInfo = new TInfoBox(center, mBitmap);
    v->addWidget(pbInfo, 1);
    connect(btnStartLeft, &QToolButton::clicked, this, [this] { btnStartLeftClick(); });
    connect(btnStartRight, &QToolButton::clicked, this, [this] { btnStartRightClick(); });
    connect(btnEndLeft, &QToolButton::clicked, this, [this] { btnEndLeftClick(); });
    connect(btnEndRight, &QToolButton::clicked, this, [this] { btnEndRightClick(); });
    // DrawContent reads the values through this pointer; without it the graphic draws nothing.
    mDrawer.mParentForm = this;
}

TInterStatisticsForm::~TInterStatisticsForm() = default;

// Only stores the pointers; nothing is drawn until mDraw.
void TInterStatisticsForm::SetSource(TInterStatSource* source, TCommodity* security) {
    mSource = source;
    mCommodity = security;
}

// The ends are ordered, so a selection dragged right to left works: SetRange(7, 3) stores 3..7.
void TInterStatisticsForm::SetRange(int begin, int end) {
    mnSelectBeginIndex = std::min(begin, end);
    mnSelectEndIndex = std::max(begin, end);
}

// The comparison applies only to an unadjusted source and a stock whose full code starts with SH
// or SZ.
bool TInterStatisticsForm::Compared() const {
    return mSource != nullptr && mSource->mISCQType() == TCQType::ctNone && mCommodity != nullptr &&
           mCommodity->BaseType() == cbtStock &&
           (mCommodity->mstrFullCode().rfind("SH", 0) == 0 ||
            mCommodity->mstrFullCode().rfind("SZ", 0) == 0);
}

// The outputs stay null unless a comparison security still lacks bars. It returns true when there
// is nothing to wait for, which includes the case where no comparison applies. A security lacks
// bars when it exists, the period is valid, its request has not finished and it holds fewer bars
// than the main security. The members are reset first so stale comparison securities are not
// reused.
bool TInterStatisticsForm::mPrePareData(TCommodity** dp, TCommodity** hy) {
    *dp = *hy = nullptr;
    mDPCommodity = mHYCommodity = nullptr;
    if (!Compared()) return true;
    const int period = mSource->mISPeriod();
    const int held = mCommodity->KLineNums(period);
    const auto lacks = [&](TCommodity* c) {
        return c != nullptr && period >= 0 && period < kKLinePeriods &&
               !c->KLineReqFinished[static_cast<size_t>(period)] && c->KLineNums(period) < held;
    };
    // The market's index by its code: the first entry of a code table need not be it.
    const bool sh = mCommodity->mstrFullCode().rfind("SH", 0) == 0;
    mDPCommodity = ds_.mGetCommByCode(sh ? "SH000001" : "SZ399001");
    // The industry comparison uses the security's first plank; without planks there is none.
    mHYCommodity = mCommodity->Planks().empty() ? nullptr : mCommodity->Planks().front();
    if (lacks(mDPCommodity)) *dp = mDPCommodity;
    if (lacks(mHYCommodity)) *hy = mHYCommodity;
    return *dp == nullptr && *hy == nullptr;
}

void TInterStatisticsForm::mCalcValues() {
    mValues = {};
    if (mSource == nullptr || mSource->mISBars() == nullptr) return;
    const std::vector<TKLineInfo>& bars = *mSource->mISBars();
    const int first = mSource->mISFirstDrawn();
    // Absolute indexes are the first drawn bar plus the relative positions: with the first drawn
    // bar at 100 and the range 3..7, bars 103..107 are used. A range outside the bars leaves all
    // values zero.
    const int begin = first + mnSelectBeginIndex, end = first + mnSelectEndIndex;
    if (begin < 0 || end >= static_cast<int>(bars.size()) || begin > end) return;
    mValues = InterStatValues(bars, begin, end,
                              mCommodity != nullptr ? mCommodity->mi64TotalIssued() : 0);
    if (!Compared()) return;
    const int period = mSource->mISPeriod();
    // The comparison securities are matched by the times of the range's first and last bars, not
    // by index.
    const TDateTime d0 = bars[static_cast<size_t>(begin)].mTime;
    const TDateTime d1 = bars[static_cast<size_t>(end)].mTime;
    if (mDPCommodity != nullptr && period >= 0 && period < kKLinePeriods) {
        mValues.hasDP = InterCompareRatio(mDPCommodity->mpKLineArys[static_cast<size_t>(period)],
                                          d0, d1, &mValues.dpRatio);
    }
    if (mHYCommodity != nullptr && period >= 0 && period < kKLinePeriods) {
        mValues.hasHY = InterCompareRatio(mHYCommodity->mpKLineArys[static_cast<size_t>(period)],
                                          d0, d1, &mValues.hyRatio);
    }
}

// Periods from kKLineDay up show the date only; shorter periods also show the time. A position
// outside the bars gives an empty text.
QString TInterStatisticsForm::DateText(int position) const {
    if (mSource == nullptr || mSource->mISBars() == nullptr) return QString();
    const auto& bars = *mSource->mISBars();
    const int i = mSource->mISFirstDrawn() + position;
    if (i < 0 || i >= static_cast<int>(bars.size())) return QString();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    DecodeDate(bars[static_cast<size_t>(i)].mTime, &y, &mo, &d);
    if (mSource->mISPeriod() >= kKLineDay) return QString::asprintf("%04d-%02d-%02d", y, mo, d);
    DecodeTime(bars[static_cast<size_t>(i)].mTime, &h, &mi, &s);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

QString TInterStatisticsForm::StartText() const {
    return edtStart->text();
}

QString TInterStatisticsForm::EndText() const {
    return edtEnd->text();
}

void TInterStatisticsForm::mDraw() {
    // The count is inclusive: the range 3..7 gives 5.
    miCycle = mnSelectEndIndex - mnSelectBeginIndex + 1;
    edtCycle->setText(QString::number(miCycle));
    edtStart->setText(DateText(mnSelectBeginIndex));
    edtEnd->setText(DateText(mnSelectEndIndex));
    mCalcValues();
    QSize size = pbInfo->size();
    // Until the box is laid out (under 50 pixels either way), a 386×200 image is drawn instead.
    // The image is reused while its size holds.
    if (size.width() < 50 || size.height() < 50) size = QSize(386, 200);
    if (mBitmap.size() != size) mBitmap = QImage(size, QImage::Format_RGB32);
    mBitmap.fill(kDialogBack);
    QPainter p(&mBitmap);
    // The adjustment type is copied from the source before drawing, so DrawContent's check sees
    // the current one.
    mDrawer.mCQType = mSource != nullptr ? mSource->mISCQType() : TCQType::ctNone;
    mDrawer.SetRect(QRect(QPoint(0, 0), size));
    mDrawer.SetGraphics(&p);
    mDrawer.SetCommodity(mCommodity);
    mDrawer.Draw();
    p.end();
    pbInfo->update();
}

void TInterStatisticsForm::mStepped() {
    // The source redraws its dashed block for the new range before the form redraws.
    if (mSource != nullptr) mSource->mISDrawDashBlock(mnSelectBeginIndex, mnSelectEndIndex);
    mDraw();
}

void TInterStatisticsForm::btnStartLeftClick() {
    // The start stops at the first drawn bar, position 0.
    if (mnSelectBeginIndex <= 0) return;
    --mnSelectBeginIndex;
    mStepped();
}

void TInterStatisticsForm::btnStartRightClick() {
    // The start stays strictly below the end: with begin 4 and end 5, this does nothing.
    if (mnSelectBeginIndex + 1 >= mnSelectEndIndex) return;
    ++mnSelectBeginIndex;
    mStepped();
}

void TInterStatisticsForm::btnEndLeftClick() {
    // The end stays strictly above the start, the mirror of the start's right step.
    if (mnSelectEndIndex - 1 <= mnSelectBeginIndex) return;
    --mnSelectEndIndex;
    mStepped();
}

void TInterStatisticsForm::btnEndRightClick() {
    if (mSource == nullptr) return;
    // The end is limited to the last drawn bar's relative position: with first drawn 100 and last
    // drawn 160, it stops at 60.
    const int last = mSource->mISLastDrawn() - mSource->mISFirstDrawn();
    if (mnSelectEndIndex >= last) return;
    ++mnSelectEndIndex;
    mStepped();
}

void TInterStatisticsForm::hideEvent(QHideEvent* e) {
    TZtoBaseDialogForm::hideEvent(e);
    // Passing −1, −1 clears the source's dashed block once the dialog is hidden.
    if (mSource != nullptr) mSource->mISDrawDashBlock(-1, -1);
}
