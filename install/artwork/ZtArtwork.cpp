// Draws the pictures of the program folder: the title-bar buttons ("TopButton/") and the
// pictures of the main window and the account windows ("Img/"), all in the terminal's dark
// look. Run at build time: zt_artwork OUTPUT_DIR.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kLine(0x41, 0x41, 0x41);
const QColor kTitle(53, 53, 53);
const QColor kUp(255, 85, 85);
const QColor kDown(56, 227, 100);
const QColor kAccent(0xE8, 0x4B, 0x3C);
const QColor kGlyph(0xC8, 0xC8, 0xC8);

QString g_family;
QString g_out;
int g_failures = 0;

// Every picture starts on a premultiplied ARGB canvas, transparent unless a fill is given, so
// shapes drawn with antialiasing blend against transparency.
QImage Canvas(int w, int h, const QColor& fill = Qt::transparent) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Subfolders are created on demand, and QImage::save chooses the file format from the suffix. A
// failed write is reported and counted, and main turns any count above zero into exit code 1.
void Save(const QImage& img, const QString& relative) {
    const QString path = QDir(g_out).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // BMP and JPG hold no transparency: flatten onto black first.
    QImage out = img;
    // The test looks only at the suffix, so ".bmp", ".jpg" and ".ico" names are all flattened onto
    // black, and transparent corners and backgrounds come out black in those files.
    if (!relative.endsWith(u".png"_s)) {
        out = QImage(img.size(), QImage::Format_RGB32);
        out.fill(kBlack);
        QPainter p(&out);
        p.drawImage(0, 0, img);
    }
    if (!out.save(path)) {
        std::fprintf(stderr, "zt_artwork: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// Reads g_family, so main must choose the family before any picture with text is drawn.
QFont Font(int pixels, bool bold = false) {
    QFont f(g_family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The logo: a red rounded square with a rising candle line and a white "Z".
void DrawLogo(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0xF2, 0x5C, 0x4A));
    g.setColorAt(1, QColor(0xB0, 0x24, 0x1C));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
    // The "Z" is laid out on a 16 x 16 grid scaled to the square: for the 60-pixel logo u is 3.75,
    // giving a stroke of 6.75 pixels and a 12-pixel corner radius.
    const qreal u = r.width() / 16.0;
    QPainterPath z;
    z.moveTo(r.left() + 4 * u, r.top() + 4 * u);
    z.lineTo(r.left() + 12 * u, r.top() + 4 * u);
    z.lineTo(r.left() + 5 * u, r.top() + 12 * u);
    z.lineTo(r.left() + 12 * u, r.top() + 12 * u);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(z);
}

void Logo() {
    QImage img = Canvas(64, 64);
    QPainter p(&img);
    DrawLogo(p, QRectF(2, 2, 60, 60));
    p.end();
    Save(img, u"Img/logo.png"_s);
}

// Title-bar buttons, 30 x 30: a light glyph; the hot variant lights the background.
void TopButton(const QString& name, void (*glyph)(QPainter&, const QRectF&), bool danger) {
    // Each call writes two files, name + ".png" and name + "2.png", such as "TopButton/Close.png"
    // and "TopButton/Close2.png". A danger button lights red when hot, and the others light grey.
    for (const bool hot : {false, true}) {
        QImage img = Canvas(30, 30);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (hot) {
            p.fillRect(img.rect(), danger ? QColor(0xD0, 0x30, 0x28) : QColor(0x55, 0x55, 0x55));
        }
        p.setPen(QPen(hot ? Qt::white : kGlyph, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The 12 x 12 glyph box starts 9 pixels in, which centres it in the 30-pixel button.
        glyph(p, QRectF(9, 9, 12, 12));
        p.end();
        Save(img, u"TopButton/"_s + name + (hot ? u"2.png"_s : u".png"_s));
    }
}

void GlyphHome(QPainter& p, const QRectF& r) {
    QPainterPath roof;
    roof.moveTo(r.left(), r.center().y());
    roof.lineTo(r.center().x(), r.top());
    roof.lineTo(r.right(), r.center().y());
    p.drawPath(roof);
    // The body starts half a pixel above the roof's base line so the two strokes join; in the 12 x
    // 12 box at (9, 9) it spans y 14.5 to 21.
    p.drawRect(QRectF(r.left() + 2, r.center().y() - 0.5, r.width() - 4, r.height() / 2 + 0.5));
}
void GlyphLeft(QPainter& p, const QRectF& r) {
    // The chevron's point sits 3 pixels inside the box edge and its arms 2 pixels past the centre.
    // GlyphRight mirrors these offsets.
    p.drawPolyline(
        QPolygonF({QPointF(r.center().x() + 2, r.top()), QPointF(r.left() + 3, r.center().y()),
                   QPointF(r.center().x() + 2, r.bottom())}));
}
void GlyphRight(QPainter& p, const QRectF& r) {
    p.drawPolyline(
        QPolygonF({QPointF(r.center().x() - 2, r.top()), QPointF(r.right() - 3, r.center().y()),
                   QPointF(r.center().x() - 2, r.bottom())}));
}
void GlyphClose(QPainter& p, const QRectF& r) {
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}
void GlyphMin(QPainter& p, const QRectF& r) {
    p.drawLine(QPointF(r.left(), r.center().y() + 2), QPointF(r.right(), r.center().y() + 2));
}
void GlyphMax(QPainter& p, const QRectF& r) {
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A small rising-and-falling candle chart used as decoration of the account windows.
void DrawCandles(QPainter& p, const QRectF& area, int count, unsigned seed) {
    // Wicks and bodies are drawn without antialiasing so they stay crisp; antialiasing is turned
    // back on only for the average line at the end.
    p.setRenderHint(QPainter::Antialiasing, false);
    const qreal step = area.width() / count;
    qreal price = area.center().y();
    unsigned s = seed;
    // A linear congruential generator gives values from 0 to 1. A fixed seed therefore draws the
    // same chart on every build.
    auto rnd = [&s]() {
        s = s * 1103515245u + 12345u;
        return ((s >> 16) & 0x7FFF) / 32767.0;
    };
    QPolygonF avg;
    for (int i = 0; i < count; ++i) {
        const qreal open = price;
        // Subtracting 0.56 rather than 0.5 biases each step towards smaller y, which is upwards on
        // screen, so the chart tends to rise. The step ranges from -0.0896 to +0.0704 of the area
        // height and is then held 10 pixels inside the area.
        const qreal close = qBound(area.top() + 10, open + (rnd() - 0.56) * area.height() * 0.16,
                                   area.bottom() - 10);
        const qreal hi = qMin(open, close) - rnd() * 8;
        const qreal lo = qMax(open, close) + rnd() * 8;
        // Screen y grows downwards, so a close above the open on screen has the smaller y.
        const bool up = close < open;
        const QColor c = up ? kUp : kDown;
        // Each candle is centred in its slot: with the 250-pixel area and 28 candles, each slot is
        // about 8.9 pixels wide and each body about 5.4 pixels wide.
        const qreal x = area.left() + i * step + step / 2;
        p.setPen(QPen(c.darker(160), 1));
        p.drawLine(QPointF(x, hi), QPointF(x, lo));
        const QRectF body(x - step * 0.3, qMin(open, close), step * 0.6,
                          qMax(1.0, qAbs(close - open)));
        // Rising bodies are hollow, and falling bodies are filled in their own darkened colour.
        if (up) {
            p.setBrush(Qt::NoBrush);
        } else {
            p.setBrush(c.darker(160));
        }
        p.drawRect(body);
        // The line joins the midpoints of the bodies and is drawn after every candle so it lies on
        // top.
        avg << QPointF(x, (open + close) / 2);
        price = close;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE0, 0xC0, 0x40, 120), 1.2));
    p.drawPolyline(avg);
}

// Background of a 600-pixel-wide account window: a lit header with logo and name, a faint
// chart behind it, black below, a grey border.
QImage AccountBackground(int w, int h, const QString& subtitle, unsigned seed) {
    QImage img = Canvas(w, h, kBlack);
    QPainter p(&img);
    const int header = 150;
    QLinearGradient g(0, 0, 0, header);
    g.setColorAt(0, QColor(0x2A, 0x2A, 0x2E));
    g.setColorAt(1, QColor(0x0C, 0x0C, 0x0E));
    p.fillRect(QRect(0, 0, w, header), g);
    p.setPen(QPen(QColor(0x26, 0x26, 0x26), 1));
    // Faint grid lines fall every 24 pixels in the header, at y 30, 54, 78, 102 and 126.
    for (int y = 30; y < header; y += 24) p.drawLine(0, y, w, y);
    // The chart is drawn at reduced opacity and before the logo and text, so it stays behind them.
    p.setOpacity(0.55);
    DrawCandles(p, QRectF(330, 28, w - 350, header - 36), 28, seed);
    p.setOpacity(1);
    DrawLogo(p, QRectF(32, 52, 46, 46));
    p.setPen(Qt::white);
    p.setFont(Font(30, true));
    p.drawText(QRect(92, 48, 260, 36), Qt::AlignLeft | Qt::AlignVCenter, u"Zentaro"_s);
    p.setPen(QColor(0xB0, 0xB0, 0xB0));
    p.setFont(Font(13));
    p.drawText(QRect(94, 84, 260, 22), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    p.setPen(kLine);
    p.drawLine(0, header, w, header);
    // With antialiasing off, the rectangle at w - 1 by h - 1 puts the 1-pixel border exactly on
    // the outermost column and row.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(0, 0, w - 1, h - 1);
    p.end();
    return img;
}

// Frame of a login edit (300 x 40) with a person or lock glyph at the left.
void EditFrame(const QString& name, bool lock) {
    // Writes name + "UnFocus.png" and name + "Focus.png". The focused frame and glyph take the
    // accent colour.
    for (const bool focus : {false, true}) {
        QImage img = Canvas(300, 40);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x16, 0x16, 0x16));
        p.setPen(QPen(focus ? kAccent : QColor(0x50, 0x50, 0x50), 1));
        // The half-pixel offset with a 299 x 39 size puts the 1-pixel outline on the image's edge
        // pixels.
        p.drawRoundedRect(QRectF(0.5, 0.5, 299, 39), 3, 3);
        p.setPen(QPen(focus ? kAccent : QColor(0x90, 0x90, 0x90), 1.5));
        p.setBrush(Qt::NoBrush);
        if (lock) {
            p.drawRoundedRect(QRectF(12, 19, 16, 12), 2, 2);
            // Qt arc angles are in sixteenths of a degree starting at three o'clock, so 180 * 16
            // is the upper half circle; here it forms the lock's shackle above its body.
            p.drawArc(QRectF(15, 10, 10, 14), 0, 180 * 16);
        } else {
            p.drawEllipse(QRectF(15, 9, 10, 10));
            // The person glyph is a head circle over the upper half of an ellipse for the
            // shoulders.
            p.drawArc(QRectF(11, 21, 18, 16), 0, 180 * 16);
        }
        p.setPen(QColor(0x40, 0x40, 0x40));
        // A vertical divider separates the glyph from the text area that starts at x 38.
        p.drawLine(QPointF(38, 9), QPointF(38, 31));
        p.end();
        Save(img, u"Img/"_s + name + (focus ? u"Focus.png"_s : u"UnFocus.png"_s));
    }
}

// Picture buttons below the login form (112 x 30): icon and caption; the down variant lit.
void PictureButton(const QString& base, const QString& ext, const QString& caption,
                   void (*icon)(QPainter&, const QRectF&, const QColor&)) {
    // The pressed variant inserts "Down" before the extension, as in "Img/FastRegistDown.bmp". A
    // ".bmp" button loses its transparent corners to black in Save.
    for (const bool down : {false, true}) {
        QImage img = Canvas(112, 30);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(down ? kAccent : QColor(0x4A, 0x4A, 0x4A), 1));
        p.setBrush(down ? QColor(0x2A, 0x16, 0x14) : QColor(0x14, 0x14, 0x14));
        p.drawRoundedRect(QRectF(0.5, 0.5, 111, 29), 3, 3);
        const QColor fg = down ? QColor(0xFF, 0x9A, 0x8A) : QColor(0xC8, 0xC8, 0xC8);
        // The icon takes the left 16 x 16 box, and the caption is centred in the 76 pixels to its
        // right.
        icon(p, QRectF(12, 7, 16, 16), fg);
        p.setPen(fg);
        p.setFont(Font(13));
        p.drawText(QRect(32, 0, 76, 30), Qt::AlignCenter, caption);
        p.end();
        Save(img, u"Img/"_s + base + (down ? u"Down"_s : QString()) + ext);
    }
}
void IconRegister(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 0, -3, 0), 2, 2);
    p.drawLine(QPointF(r.left() + 4, r.top() + 5), QPointF(r.right() - 6, r.top() + 5));
    p.drawLine(QPointF(r.left() + 4, r.top() + 9), QPointF(r.right() - 6, r.top() + 9));
    // A short diagonal at the lower right, reaching one pixel past the box, is drawn over the form
    // outline.
    p.drawLine(QPointF(r.right() - 4, r.bottom() - 6), QPointF(r.right() + 1, r.bottom() - 1));
}
void IconQQ(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // The face ellipse leaves two pixels free at the bottom for the base line under it.
    p.drawEllipse(r.adjusted(2, 0, -2, -2));
    p.drawEllipse(QRectF(r.center().x() - 4, r.top() + 5, 2, 2));
    p.drawEllipse(QRectF(r.center().x() + 2, r.top() + 5, 2, 2));
    p.drawLine(QPointF(r.left() + 2, r.bottom()), QPointF(r.right() - 2, r.bottom()));
}
void IconGuest(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(r.center().x() - 3.5, r.top(), 7, 7));
    // The shoulders arc is the upper half of a 14-pixel-high ellipse under the head circle.
    p.drawArc(QRectF(r.left() + 1, r.top() + 9, r.width() - 2, 14), 0, 180 * 16);
}

void SmallPictures() {
    for (const bool high : {false, true}) {
        QImage img = Canvas(20, 20);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The highlighted close mark sits on a red disc and is drawn in white.
        if (high) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xD0, 0x30, 0x28));
            p.drawEllipse(QRectF(1, 1, 18, 18));
        }
        p.setPen(QPen(high ? Qt::white : kGlyph, 1.6, Qt::SolidLine, Qt::RoundCap));
        // The cross uses an 8 x 8 box centred in the 20-pixel image.
        GlyphClose(p, QRectF(6, 6, 8, 8));
        p.end();
        Save(img, high ? u"Img/closeHigh.png"_s : u"Img/close.png"_s);
    }
    for (const bool checked : {false, true}) {
        QImage img = Canvas(14, 14);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A checked box is filled with the accent colour and gets a white tick. An unchecked box
        // is dark with a grey outline.
        p.setPen(QPen(checked ? kAccent : QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(checked ? kAccent : QColor(0x18, 0x18, 0x18));
        p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 2, 2);
        if (checked) {
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(6, 10), QPointF(11, 4)}));
        }
        p.end();
        Save(img, checked ? u"Img/checked.png"_s : u"Img/unchecked.png"_s);
    }
    for (const bool right : {false, true}) {
        QImage img = Canvas(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // "Right.png" is a green disc with a tick and "Error.png" a red disc with a cross.
        p.setBrush(right ? kDown.darker(115) : QColor(0xE0, 0x40, 0x36));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (right) {
            p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 5)}));
        } else {
            GlyphClose(p, QRectF(5, 5, 6, 6));
        }
        p.end();
        Save(img, right ? u"Img/Right.png"_s : u"Img/Error.png"_s);
    }
    {
        QImage img = Canvas(10, 10);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.setBrush(QColor(0x5A, 0x5A, 0x5A));
        p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
        p.end();
        Save(img, u"Img/Slider.png"_s);
    }
}

// The keyboard-wizard area of the status bar: a dark field with a magnifier.
void KBWiz() {
    // The field is filled opaque, so flattening to black when saving as JPG changes nothing.
    QImage img = Canvas(180, 24, QColor(0x10, 0x10, 0x10));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLine, 1));
    p.drawRect(QRectF(0.5, 0.5, 179, 23));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
    // The magnifier's lens and handle sit at the right end of the field.
    p.drawEllipse(QRectF(161, 6, 8, 8));
    p.drawLine(QPointF(168, 13), QPointF(172, 17));
    p.end();
    Save(img, u"Img/KBWiz.jpg"_s);
}

// The "more" mark at the right end of the view tabs (two chevrons), and its hot variant.
void TabMore() {
    for (const bool hot : {false, true}) {
        QImage img = Canvas(18, 26);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hot ? Qt::white : kGlyph, 1.4));
        // Two chevrons, 3.5 pixels wide and 5 pixels apart, span y 9 to 17, centred on the image's
        // middle row 13.
        for (const double x : {5.0, 10.0}) {
            p.drawLine(QPointF(x, 9), QPointF(x + 3.5, 13));
            p.drawLine(QPointF(x + 3.5, 13), QPointF(x, 17));
        }
        p.end();
        Save(img, hot ? u"Img/TabMore2.png"_s : u"Img/TabMore.png"_s);
    }
}

// The quote board's pictures: sort arrows, class-tab triangles and the cell icons (marks,
// information mines, alerts, the row-number header, selection check boxes).
void SortArrow(bool up) {
    QImage img = Canvas(9, 9);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(237, 180, 47));
    if (up) {
        // The triangles are drawn on a transparent canvas, so the BMP files show them on black.
        p.drawPolygon(QPolygonF({QPointF(4.5, 1), QPointF(8.5, 7.5), QPointF(0.5, 7.5)}));
    } else {
        p.drawPolygon(QPolygonF({QPointF(0.5, 1.5), QPointF(8.5, 1.5), QPointF(4.5, 8)}));
    }
    p.end();
    Save(img, up ? u"Img/ArrowUp.bmp"_s : u"Img/ArrowDown.bmp"_s);
}

// The tabs sit at the bottom, so their menus open upwards: the triangle points up.
void TabTriangle(bool selected) {
    // The canvas is filled opaque, so flattening onto black leaves the selected or normal tab
    // colour as the background.
    QImage img = Canvas(10, 10, selected ? QColor(64, 64, 64) : QColor(33, 33, 33));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(237, 180, 47) : QColor(0xC8, 0xC8, 0xC8));
    p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(9, 7.5), QPointF(1, 7.5)}));
    p.end();
    Save(img, selected ? u"Img/TabTriSel.bmp"_s : u"Img/TabTri.bmp"_s);
}

// Draws one 16 x 16 icon. The ".ico" name is also flattened onto black in Save.
void Icon(const QString& name, void (*draw)(QPainter&)) {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    Save(img, u"Img/"_s + name + u".ico"_s);
}

void DrawStar(QPainter& p) {
    QPolygonF star;
    // Ten vertices alternate between radius 7 and radius 3 in 36-degree steps starting straight
    // up. The first point is (8, 1.5).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 7.0 : 3.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC8, 0x2E));
    p.drawPolygon(star);
}

void DrawDoubleArrow(QPainter& p) {
    p.setPen(QPen(QColor(0xFF, 0xC8, 0x2E), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 3), QPointF(7, 8), QPointF(3, 13)}));
    p.drawPolyline(QPolygonF({QPointF(8, 3), QPointF(12, 8), QPointF(8, 13)}));
}

void DrawBell(QPainter& p) {
    QPainterPath bell;
    // Two cubic curves rise from (3, 12) to the top at (8, 3) and fall to (13, 12). The closed
    // path is the bell, and the small circle under it is the clapper.
    bell.moveTo(3, 12);
    bell.cubicTo(4.5, 10, 3.5, 3, 8, 3);
    bell.cubicTo(12.5, 3, 11.5, 10, 13, 12);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xA0, 0x30));
    p.drawPath(bell);
    p.drawEllipse(QRectF(6.5, 12, 3, 3));
}

void DrawPen(QPainter& p) {
    // A flat-capped diagonal forms the shaft, and the filled triangle at its lower-left end is the
    // tip.
    p.setPen(QPen(QColor(0x6C, 0xC6, 0xFF), 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4, 12), QPointF(12, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6C, 0xC6, 0xFF));
    p.drawPolygon(QPolygonF({QPointF(2.5, 13.5), QPointF(3.2, 10.8), QPointF(5.2, 12.8)}));
}

void DrawRowNumbers(QPainter& p) {
    p.setPen(QPen(QColor(192, 192, 192), 1.2));
    for (int i = 0; i < 3; ++i) {
        // Three rows at y 4.5, 8 and 11.5 each get a dot and a short line.
        const double y = 4.5 + i * 3.5;
        p.drawPoint(QPointF(3.5, y));
        p.drawLine(QPointF(6, y), QPointF(13, y));
    }
}

// Writes "Img/1.ico" to "Img/9.ico". Only single digits are drawn, which fit the 14-pixel disc in
// an 11-pixel bold font.
void NumberIcon(int n) {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x40, 0x36));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::white);
    p.setFont(Font(11, true));
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QString::number(n));
    p.end();
    Save(img, u"Img/"_s + QString::number(n) + u".ico"_s);
}

void CheckBoxIcon(bool checked) {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    p.setBrush(QColor(0x18, 0x18, 0x18));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (checked) {
        p.setPen(QPen(QColor(237, 180, 47), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    }
    p.end();
    Save(img, checked ? u"Img/CheckBoxChecked_16.ico"_s : u"Img/CheckBox_16.ico"_s);
}

void QuoteBoardPictures() {
    SortArrow(false);
    SortArrow(true);
    TabTriangle(false);
    TabTriangle(true);
    Icon(u"Star"_s, DrawStar);
    Icon(u"DoubleArrow"_s, DrawDoubleArrow);
    Icon(u"Bell"_s, DrawBell);
    Icon(u"Pen"_s, DrawPen);
    Icon(u"Xq"_s, DrawRowNumbers);
    // The loop bounds give exactly nine numbered icons.
    for (int n = 1; n <= 9; ++n) NumberIcon(n);
    CheckBoxIcon(false);
    CheckBoxIcon(true);
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QGuiApplication is built, so the tool runs without
    // a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The application is created before the argument check. A missing output folder exits with 2,
    // unlike the 1 returned for failed writes.
    if (argc < 2) {
        std::fprintf(stderr, "usage: zt_artwork OUTPUT_DIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    const QStringList families = QFontDatabase::families();
    // The first installed family in this list wins; when neither is present, the application's
    // default font is used.
    for (const QString& want : {u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s}) {
        if (families.contains(want)) {
            g_family = want;
            break;
        }
    }
    if (g_family.isEmpty()) g_family = QGuiApplication::font().family();

    // The drawing calls do not depend on one another; all of them need g_out and g_family set
    // above.
    Logo();
    TopButton(u"Home"_s, GlyphHome, false);
    TopButton(u"Left"_s, GlyphLeft, false);
    TopButton(u"Right"_s, GlyphRight, false);
    TopButton(u"Min"_s, GlyphMin, false);
    TopButton(u"Max"_s, GlyphMax, false);
    TopButton(u"Close"_s, GlyphClose, true);
    Save(AccountBackground(600, 410, u"沪深行情 · 自选同步 · 模拟交易"_s, 7),
         u"Img/LoginBkg.bmp"_s);
    Save(AccountBackground(600, 540, u"注册账号，同步您的自选股"_s, 11), u"Img/RegBkg.bmp"_s);
    EditFrame(u"ID"_s, false);
    EditFrame(u"Pass"_s, true);
    PictureButton(u"FastRegist"_s, u".bmp"_s, u"快速注册"_s, IconRegister);
    PictureButton(u"QQRegist"_s, u".png"_s, u"QQ登录"_s, IconQQ);
    PictureButton(u"GuestAccess"_s, u".png"_s, u"游客访问"_s, IconGuest);
    SmallPictures();
    KBWiz();
    TabMore();
    QuoteBoardPictures();
    // Any failed write is already reported on stderr by Save, and here it turns into a non-zero
    // exit.
    return g_failures == 0 ? 0 : 1;
}
