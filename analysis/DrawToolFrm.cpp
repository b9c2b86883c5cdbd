/*
 * Builds the drawing palette: a fixed table of twenty spots, a widget that paints them in two
 * columns with hover and chosen looks, and the dialog that holds it. A press on a spot emits
 * spotClicked with its index. The form turns that index into the current drawing tool, switching
 * it off when the same tool is chosen again, or, for the bin, asks for confirmation and calls
 * OnDeleteAll. Through hooks_, the form turns the mouse hook off on show and while the pointer is
 * over its panel, and on again when hidden or when the pointer leaves.
 */
#include "DrawToolFrm.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "DrawingLayer.h"
#include "core/Listeners.h"
#include "shell/ZtoYesNoDialogFrm.h"

using namespace Qt::StringLiterals;

// A spot's index is its place in this table, read left to right and then down in two columns;
// mDeleteAll relies on the bin being the last entry.
const std::array<TDrawToolSpot, 20> kDrawToolSpots = {{
    {"Line", u"直线", tdtLine},
    {"Text", u"文本", tdtText},
    {"Segment", u"线段", tdtEndLine},
    {"Retangle", u"矩形", tdtRect},
    {"HGTD", u"延长线形回归通道", tdtHGTD},
    {"Parallel", u"平行直线", tdtParelLine},
    {"SXTD", u"回归通道", tdtSXTD},
    {"Horizon", u"水平线", tdtHorLine},
    {"Arc", u"圆弧线", tdtArc},
    {"Fibonacci", u"斐波那契周期线", tdtFiboLn},
    {"Cycle", u"周期线", tdtCycleRange},
    {"Golden", u"黄金分割线", tdtFiboRange},
    {"Space", u"水平空间线", tdtEqRange},
    {"Force", u"阻力速度线", tdtSpeedFan},
    {"Gann", u"江恩角度线", tdtGan},
    {"Up", u"上箭头", tdtArwUp},
    {"Down", u"下箭头", tdtArwDn},
    {"Star", u"星标", tdtStar},
    {"Eraser", u"橡皮擦", tdtEraser},
    {"DeleteAll", u"垃圾桶", kDeleteAllSpot},
}};

namespace {

// The last row ends at 6 + 9*36 + 30 = 360 and the second column at 6 + 36 + 30 = 72, both inside
// the 78 x 366 spot widget.
constexpr QSize kClient(81, 406);
constexpr QSize kSpots(78, 366);
constexpr int kColumns = 2;
constexpr int kMargin = 6;
constexpr int kPitch = 36;  // spot and gap
const QColor kPaletteBack(242, 242, 242);
const QColor kIcon(80, 80, 80);
const QColor kHoverBack(216, 228, 248);
const QColor kChosenBack(90, 132, 206);

// A small picture of what the tool draws, in a 30 x 30 box.
void PaintIcon(QPainter& p, const QRect& box, int tool, const QColor& ink) {
    // Saving and restoring the painter keeps this spot's translation, clip, pen and brush from
    // leaking into the next spot.
    p.save();
    p.translate(box.topLeft());
    p.setClipRect(QRect(0, 0, box.width(), box.height()));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    auto hlines = [&](std::initializer_list<int> ys) {
        for (int y : ys) p.drawLine(6, y, 24, y);
    };
    auto vlines = [&](std::initializer_list<int> xs) {
        for (int x : xs) p.drawLine(x, 7, x, 23);
    };
    // Rays from the bottom-left corner, each ending at the top or the right of the box.
    auto fan = [&](std::initializer_list<double> slopes) {
        // A ray with slope s steeper than 1 meets the top edge at x = 6 + 18/s; otherwise it meets
        // the right edge at y = 24 - 18s. For example, slope 2 ends at (15, 6) and slope 0.5 at
        // (24, 15).
        for (double s : slopes)
            p.drawLine(QPointF(6, 24), s > 1 ? QPointF(6 + 18 / s, 6) : QPointF(24, 24 - 18 * s));
    };
    switch (tool) {
        case tdtLine:
            p.drawLine(5, 25, 25, 5);
            break;
        case tdtText: {
            QFont f(u"Arial"_s);
            f.setPixelSize(18);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 0, 30, 30), Qt::AlignCenter, u"A"_s);
            break;
        }
        case tdtEndLine:
            p.drawLine(8, 22, 22, 8);
            p.setBrush(ink);
            p.drawEllipse(QPointF(8, 22), 2, 2);
            p.drawEllipse(QPointF(22, 8), 2, 2);
            break;
        case tdtRect:
            p.drawRect(7, 9, 16, 12);
            break;
        case tdtHGTD:
        case tdtSXTD:
            // Both channel tools draw three parallel strokes; the extended kind adds dotted
            // continuations past them.
            for (int d : {-5, 0, 5}) p.drawLine(6, 20 + d, 17, 13 + d);
            if (tool == tdtHGTD) {
                p.setPen(QPen(ink, 1.2, Qt::DotLine));
                for (int d : {-5, 0, 5}) p.drawLine(17, 13 + d, 25, 8 + d);
            }
            break;
        case tdtParelLine:
            hlines({11, 19});
            break;
        case tdtHorLine:
            hlines({15});
            break;
        case tdtArc:
            // Start 90 degrees and span 90, in Qt's sixteenths of a degree, draw only the top-left
            // quarter of this ellipse, which lies within x 6..24 and y 8..23.
            p.drawArc(QRectF(6, 8, 36, 30), 90 * 16, 90 * 16);
            break;
        case tdtFiboLn:
            vlines({6, 8, 11, 16, 24});
            break;
        case tdtCycleRange:
            vlines({7, 12, 17, 22});
            break;
        case tdtFiboRange:
            hlines({7, 11, 14, 17, 23});
            break;
        case tdtEqRange:
            hlines({7, 11, 15, 19, 23});
            break;
        case tdtSpeedFan:
            fan({1.0, 2.0 / 3, 1.0 / 3});
            break;
        case tdtGan:
            fan({4.0, 2.0, 1.0, 0.5, 0.25});
            break;
        case tdtArwUp:
        case tdtArwDn: {
            QPolygonF a({{15, 6}, {8, 13}, {12, 13}, {12, 24}, {18, 24}, {18, 13}, {22, 13}});
            // The down arrow is the up arrow mirrored about y 15.
            if (tool == tdtArwDn)
                for (QPointF& pt : a) pt.setY(30 - pt.y());
            p.setBrush(ink);
            p.drawPolygon(a);
            break;
        }
        case tdtStar: {
            QPolygonF s;
            // This is the same inner-to-outer ratio the star glyph uses on the chart, here with an
            // outer radius of 9 around (15, 16).
            const double inner = 9 * std::cos(72 * M_PI / 180) / std::cos(36 * M_PI / 180);
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 9 : inner, a = (-90 + 36 * i) * M_PI / 180;
                s << QPointF(15 + r * std::cos(a), 16 + r * std::sin(a));
            }
            p.setBrush(ink);
            p.drawPolygon(s);
            break;
        }
        case tdtEraser: {
            QPolygonF e({{7, 19}, {16, 10}, {23, 17}, {14, 26}});
            p.drawPolygon(e);
            p.drawLine(QPointF(11.5, 14.5), QPointF(18.5, 21.5));
            break;
        }
        case kDeleteAllSpot:
            p.drawLine(7, 9, 23, 9);
            p.drawLine(12, 9, 13, 6);
            p.drawLine(13, 6, 17, 6);
            p.drawLine(17, 6, 18, 9);
            p.drawPolygon(QPolygonF({{9, 9}, {11, 25}, {19, 25}, {21, 9}}));
            p.drawLine(13, 12, 13, 22);
            p.drawLine(17, 12, 17, 22);
            break;
        default:
            break;
    }
    p.restore();
}

}  // namespace

// ---- TDrawToolSpots ----

TDrawToolSpots::TDrawToolSpots(QWidget* parent) : QWidget(parent) {
    setObjectName(u"imgTools"_s);
    setFixedSize(kSpots);
    setMouseTracking(true);
}

QRect TDrawToolSpots::SpotRect(int spot) const {
    // Out-of-range indexes give an empty rectangle, which contains no point.
    if (spot < 0 || spot >= static_cast<int>(kDrawToolSpots.size())) return {};
    // For example, spot 5 is column 1, row 2: x = 6 + 36 = 42 and y = 6 + 72 = 78, 30 pixels
    // square.
    return {kMargin + (spot % kColumns) * kPitch, kMargin + (spot / kColumns) * kPitch, kSpot,
            kSpot};
}

int TDrawToolSpots::SpotAt(QPoint pt) const {
    // Returns -1 in the 6-pixel gaps and in the margins.
    for (int i = 0; i < static_cast<int>(kDrawToolSpots.size()); ++i)
        if (SpotRect(i).contains(pt)) return i;
    return -1;
}

void TDrawToolSpots::SetSelected(int spot) {
    if (spot == selected_) return;
    selected_ = spot;
    update();
}

void TDrawToolSpots::SetHover(int spot) {
    if (spot == hover_) return;
    hover_ = spot;
    setCursor(spot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void TDrawToolSpots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPaletteBack);
    for (int i = 0; i < static_cast<int>(kDrawToolSpots.size()); ++i) {
        const QRect r = SpotRect(i);
        QColor ink = kIcon;
        // The chosen look wins over hover, and the chosen spot's icon is drawn in white on the
        // darker fill.
        if (i == selected_) {
            p.fillRect(r, kChosenBack);
            ink = Qt::white;
        } else if (i == hover_) {
            p.fillRect(r, kHoverBack);
            // The outline is pulled in by one pixel on the right and bottom so it stays inside r.
            p.setPen(kChosenBack);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        PaintIcon(p, r, kDrawToolSpots[static_cast<size_t>(i)].tool, ink);
    }
}

void TDrawToolSpots::mouseMoveEvent(QMouseEvent* event) {
    SetHover(SpotAt(event->position().toPoint()));
}

void TDrawToolSpots::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a spot emits; presses in the gaps do nothing.
    if (event->button() != Qt::LeftButton) return;
    const int spot = SpotAt(event->position().toPoint());
    if (spot >= 0) emit spotClicked(spot);
}

void TDrawToolSpots::leaveEvent(QEvent* event) {
    // Clearing the hover restores the arrow cursor and removes the highlight.
    SetHover(-1);
    QWidget::leaveEvent(event);
}

bool TDrawToolSpots::event(QEvent* event) {
    // Each spot shows its own hint, kept while the pointer stays in that spot's rectangle; the
    // event counts as handled in either case.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int spot = SpotAt(help->pos());
        if (spot >= 0) {
            QToolTip::showText(help->globalPos(),
                               QString::fromUtf16(kDrawToolSpots[static_cast<size_t>(spot)].hint),
                               this, SpotRect(spot));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- TDrawToolForm ----

TDrawToolForm::TDrawToolForm(QWidget* owner, const QString& caption, TListenerRegistry* hooks)
    : TZtoBaseDialogForm(owner, caption), hooks_(hooks) {
    // Non-modal and always on top, so the chart below stays usable while the palette floats over
    // it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    setFixedSize(kClient);
    QPalette pal = pnlCenter()->palette();
    pal.setColor(QPalette::Window, kPaletteBack);
    pnlCenter()->setPalette(pal);
    pnlCenter()->setAutoFillBackground(true);
    spots_ = new TDrawToolSpots(pnlCenter());
    // The spots are centred vertically in the client height left after the top panel and 2 more
    // pixels.
    spots_->move(1, (kClient.height() - 2 - pnlTop()->height() - kSpots.height()) / 2);
    connect(spots_, &TDrawToolSpots::spotClicked, this, &TDrawToolForm::mSpotClicked);
}

void TDrawToolForm::mHookMouse(bool on) {
    // Without a registry, the hook is never switched.
    if (hooks_ != nullptr) hooks_->Each([on](TDataNotify& n) { n.mActiveHookMouse(on); });
}

void TDrawToolForm::mClearAllSelected() {
    spots_->SetSelected(-1);
    SetCurrentDrawTool(tdtSelect);
}

void TDrawToolForm::mSpotClicked(int spot) {
    const int tool = kDrawToolSpots[static_cast<size_t>(spot)].tool;
    // The bin never becomes the current drawing tool.
    if (tool == kDeleteAllSpot) {
        mDeleteAll();
        return;
    }
    // The comparison is by tool, not by spot, so choosing the tool that is already current
    // switches it off.
    if (CurrentDrawTool() == tool) {
        mClearAllSelected();
    } else {
        SetCurrentDrawTool(static_cast<TDOType>(tool));
        spots_->SetSelected(spot);
    }
}

void TDrawToolForm::mDeleteAll() {
    // The bin shows as chosen while its question is open.
    spots_->SetSelected(static_cast<int>(kDrawToolSpots.size()) - 1);
    TZtoYesNoDialogForm ask(this, u"确定要清空所有图形吗？"_s, u"确认删除"_s);
    // The question is centred on the palette.
    ask.move(geometry().center() - QPoint(ask.width() / 2, ask.height() / 2));
    const bool yes = ask.exec() == QDialog::Accepted;
    // The choice is cleared before OnDeleteAll runs, whichever answer was given.
    mClearAllSelected();
    if (yes && OnDeleteAll) OnDeleteAll();
}

void TDrawToolForm::showEvent(QShowEvent* event) {
    mHookMouse(false);
    TZtoBaseDialogForm::showEvent(event);
}

void TDrawToolForm::hideEvent(QHideEvent* event) {
    // The current tool is dropped before the hook goes back on.
    mClearAllSelected();
    mHookMouse(true);
    TZtoBaseDialogForm::hideEvent(event);
}

void TDrawToolForm::closeEvent(QCloseEvent* event) {
    mClearAllSelected();
    TZtoBaseDialogForm::closeEvent(event);
}

bool TDrawToolForm::eventFilter(QObject* watched, QEvent* event) {
    // The base filters the panel already (a press there drags the window).
    if (watched == pnlCenter()) {
        // Entering the panel turns the hook off and leaving turns it on; the base filter still
        // sees every event afterwards.
        if (event->type() == QEvent::Enter) mHookMouse(false);
        if (event->type() == QEvent::Leave) mHookMouse(true);
    }
    return TZtoBaseDialogForm::eventFilter(watched, event);
}
