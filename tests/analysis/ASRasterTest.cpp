// Direct pixel writes against the painter they stand in for.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "analysis/ASRaster.h"

TEST(ASRasterTest, DirectWritesEqualThePaintersAndStayInsideTheClip) {
    const QRgb red = qRgb(255, 85, 85), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    QImage result[2];
    // A 32-bit image is written directly; a 24-bit one through the painter.
    const QImage::Format formats[2] = {QImage::Format_RGB32, QImage::Format_RGB888};
    for (int f = 0; f < 2; ++f) {
        QImage img(60, 40, formats[f]);
        img.fill(Qt::black);
        QPainter p(&img);
        p.translate(3, 2);
        TASRaster r(p, QRect(0, 0, 50, 30));
        EXPECT_EQ(r.Direct(), f == 0);
        r.Fill(-5, -5, 10, 10, red);    // cut at the clip's corner
        r.Frame(30, 25, 20, 5, green);  // corners in any order
        r.VLine(40, 35, 28, blue);
        r.HLine(45, 70, 3, red);
        r.DottedHLine(0, 49, 20, green);
        r.Pixel(49, 29, blue);
        r.Pixel(50, 30, blue);  // outside
        p.end();
        result[f] = img.convertToFormat(QImage::Format_RGB32);
    }
    EXPECT_EQ(result[0], result[1]);
    const QImage& img = result[0];
    // The clip (0, 0, 50, 30) moved by the painter's origin to (3, 2).
    int outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            outside += !QRect(3, 2, 50, 30).contains(x, y) && img.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(img.pixel(3, 2), red);
    EXPECT_EQ(img.pixel(13, 12), red);
    EXPECT_EQ(img.pixel(14, 12), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(23, 7), green);           // the frame's corner
    EXPECT_EQ(img.pixel(28, 17), qRgb(0, 0, 0));  // its inside
    EXPECT_EQ(img.pixel(33, 27), green);
    EXPECT_EQ(img.pixel(43, 31), blue);
    EXPECT_EQ(img.pixel(52, 31), blue);
    EXPECT_EQ(img.pixel(3, 22), green);  // dots every third pixel
    EXPECT_EQ(img.pixel(4, 22), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(6, 22), green);
}

TEST(ASRasterTest, LinesRunFromEndToEndOnePixelPerStepInsideTheClip) {
    const QRgb c = qRgb(255, 255, 0);
    for (const QImage::Format f : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage img(40, 40, f);
        img.fill(Qt::black);
        QPainter p(&img);
        TASRaster r(p, QRect(0, 0, 30, 30));
        r.Line(2, 3, 9, 20, c);     // steep
        r.Line(12, 25, 27, 21, c);  // shallow, backwards in y
        r.Line(20, 5, 38, 9, c);    // leaves the clip
        p.end();
        const QImage out = img.convertToFormat(QImage::Format_RGB32);
        auto count = [&](const QRect& box) {
            int n = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) n += out.pixel(x, y) == c;
            return n;
        };
        for (const QPoint end : {QPoint(2, 3), QPoint(9, 20), QPoint(12, 25), QPoint(27, 21)})
            EXPECT_EQ(out.pixel(end), c) << f << " " << end.x() << "," << end.y();
        // One pixel per step of the longer axis.
        EXPECT_EQ(count(QRect(QPoint(2, 3), QPoint(9, 20))), 18) << f;
        EXPECT_EQ(count(QRect(QPoint(12, 21), QPoint(27, 25))), 16) << f;
        EXPECT_EQ(count(QRect(30, 0, 10, 40)), 0) << f;
        EXPECT_EQ(count(QRect(20, 5, 10, 5)), 10) << f;
    }
}
