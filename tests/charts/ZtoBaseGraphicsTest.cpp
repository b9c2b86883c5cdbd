// The graphic framework: the drawing template every graphic shares, the composite interface
// nothing implements, the owner binding, and the colour rule and number formats.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <stdexcept>

#include "charts/ChartStyle.h"
#include "charts/ZtoBaseGraphics.h"
#include "core/Commodity.h"

using namespace Qt::StringLiterals;

namespace {

// Marks its local origin and records its passes.
class TProbe : public TZtoBaseGraphic {
  public:
    // Counts the passes through DrawContent, so a test can tell whether Draw reached the content
    // at all.
    int drawn = 0;
    // Starts true, so reading false after Draw shows the content pass ran with antialiasing off
    // even though the caller's painter had it on.
    bool antialiased = true;

  protected:
    // The white 2x2 square marks where the local origin lands. The pen change and the translation
    // let the tests check that Draw restores the caller's painter state afterwards.
    void DrawContent() override {
        ++drawn;
        antialiased = G().testRenderHint(QPainter::Antialiasing);
        G().fillRect(0, 0, 2, 2, Qt::white);
        G().setPen(Qt::green);  // must not leak out of the pass
        G().translate(100, 100);
    }
};

// A red background makes every pixel Draw touches (the black fill, the white marker) stand out,
// while untouched pixels stay red.
QImage Red(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

TEST(ZtoBaseGraphicTest, DrawFillsItsRectangleBlackAndPaintsInLocalCoordinates) {
    TCommodity c;
    QImage img = Red(40, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(3, 4);
    p.setPen(Qt::blue);
    const QTransform before = p.transform();

    TProbe g;
    // The painter's own translation (3, 4) plus the rectangle's corner (10, 5) puts the local
    // origin at (13, 9). The last pixel of the 20x10 area is then (32, 18).
    g.SetRect(QRect(10, 5, 20, 10));
    EXPECT_EQ(g.RelativeRect(), QRect(0, 0, 20, 10));
    g.SetGraphics(&p);
    g.SetCommodity(&c);
    g.Draw();

    // The transform and pen must match what the caller set, even though DrawContent translated and
    // changed the pen.
    EXPECT_EQ(p.transform(), before);
    EXPECT_EQ(p.pen().color(), QColor(Qt::blue));
    EXPECT_FALSE(g.antialiased);
    // Ends painting before any pixels are read back from the image.
    p.end();
    EXPECT_EQ(g.drawn, 1);
    // The rectangle lies at (10, 5) plus the painter's own translation.
    EXPECT_EQ(img.pixel(13, 9), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(15, 11), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(32, 18), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(12, 9), qRgb(255, 0, 0));   // left of it
    EXPECT_EQ(img.pixel(33, 19), qRgb(255, 0, 0));  // past its corner
}

// With no security set, Draw fills the rectangle black but skips DrawContent. Pixel (10, 10) lies
// just outside the 10x10 area, so it stays red.
TEST(ZtoBaseGraphicTest, WithoutSecurityOnlyTheBlackBackgroundIsPainted) {
    QImage img = Red(20, 20);
    QPainter p(&img);
    TProbe g;
    g.SetRect(QRect(0, 0, 10, 10));
    g.SetGraphics(&p);
    g.Draw();
    p.end();
    EXPECT_EQ(g.drawn, 0);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(9, 9), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
}

TEST(ZtoBaseGraphicTest, DrawingTwiceGivesTheSamePixels) {
    TCommodity c;
    QImage once = Red(20, 20), twice = Red(20, 20);
    for (QImage* img : {&once, &twice}) {
        QPainter p(img);
        TProbe g;
        g.SetRect(QRect(2, 2, 12, 12));
        g.SetGraphics(&p);
        g.SetCommodity(&c);
        g.Draw();
        // The second Draw on the same image must leave the same pixels, because the black fill
        // covers the first pass.
        if (img == &twice) g.Draw();
    }
    EXPECT_EQ(once, twice);
}

TEST(ZtoBaseGraphicTest, NoGraphicHasChildren) {
    TProbe g, other;
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(g.GetChilds(0), nullptr);
    EXPECT_EQ(g.GetChilds(5), nullptr);
    // Calls Add and then Remove through member pointers. Each must throw logic_error with the
    // message shown.
    for (auto op : {&TZtoBaseGraphic::Add, &TZtoBaseGraphic::Remove}) {
        try {
            (g.*op)(&other);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "不支持该方法");
        }
    }
}

struct TOwner {};
class TBound : public TZtoOwnedGraphic<TOwner> {
  public:
    int updates = 0;

  protected:
    void DoUpdate() override { ++updates; }
};

TEST(ZtoBaseGraphicTest, SettingTheOwnerLetsTheGraphicRefresh) {
    TOwner owner;
    TBound g;
    // SetOwner stores the owner and triggers exactly one DoUpdate.
    g.SetOwner(&owner);
    EXPECT_EQ(g.Owner(), &owner);
    EXPECT_EQ(g.updates, 1);
}

// A difference of 5e-7 still counts as unchanged. With a reference of 0, the colour follows the
// value's sign.
TEST(ChartStyleTest, UpDownColourAgainstTheReference) {
    const struct {
        double ref, value;
        QColor want;
    } cases[] = {
        {10, 10.1, chartcolor::kUp},
        {10, 9.9, chartcolor::kDown},
        {10, 10, chartcolor::kUnchanged},
        {10, 10.0000005, chartcolor::kUnchanged},  // within the tolerance
        {0, 0.5, chartcolor::kUp},
        {0, -0.5, chartcolor::kDown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpDownColor(c.ref, c.value), c.want) << c.ref << " " << c.value;
    EXPECT_EQ(SignColor(-1e-7), chartcolor::kUnchanged);
}

TEST(ChartStyleTest, NumberFormats) {
    EXPECT_EQ(PriceText(10, 2), u"10.00"_s);
    EXPECT_EQ(PriceText(3.14159, 3), u"3.142"_s);
    // A value that rounds to zero prints with no minus sign, and with no plus sign in the signed
    // form.
    EXPECT_EQ(PriceText(-0.001, 2), u"0.00"_s);
    EXPECT_EQ(PriceText(7000, 0), u"7000"_s);
    EXPECT_EQ(SignedPriceText(0.12, 2), u"+0.12"_s);
    EXPECT_EQ(SignedPriceText(-0.12, 2), u"-0.12"_s);
    EXPECT_EQ(SignedPriceText(0.001, 2), u"0.00"_s);
    EXPECT_EQ(PercentText(1.234), u"1.23%"_s);
    EXPECT_EQ(SignedPercentText(-1.5), u"-1.50%"_s);
    EXPECT_EQ(SignedPercentText(2), u"+2.00%"_s);
    EXPECT_EQ(MissingText(), u"--"_s);
    // Below 10000 the value prints as a plain integer. From 10000 it is divided by 10000 and given
    // two decimals and the first suffix. 99999999 stays in that unit as 10000.00 rather than
    // moving to the second suffix, which starts at 100000000.
    const struct {
        int64_t v;
        QString want;
    } big[] = {
        {0, u"0"_s},
        {9999, u"9999"_s},
        {10000, u"1.00万"_s},
        {123456, u"12.35万"_s},
        {99999999, u"10000.00万"_s},
        {100000000, u"1.00亿"_s},
        {-25000, u"-2.50万"_s},
        {-42, u"-42"_s},
    };
    for (const auto& b : big) EXPECT_EQ(BigNumberText(b.v), b.want) << b.v;
}

}  // namespace
