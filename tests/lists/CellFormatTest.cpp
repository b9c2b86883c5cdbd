// What quote-board cells show for crafted securities: one table of fields, securities and
// the expected text, colour and icon, with the limits that matter (no trade yet, prices on
// the previous close, missing statistics and finance data, kinds a column does not apply to).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <functional>
#include <memory>

#include "core/Commodity.h"
#include "core/Field.h"
#include "lists/CellFaceCache.h"
#include "lists/CellFormat.h"
#include "shell/GridFont.h"

namespace {

using namespace Qt::StringLiterals;

// Expected colour of every cell in the table that is not priced against the close: amount, shares,
// finance figures, leader, members, open interest, row number and marks.
const QColor kGrey = WindowsColor(9474192);
// Expected colour of the name cell when the field's colour is 65535 and no marking watchlist
// overrides it.
const QColor kYellow(255, 255, 0);

// A main-board stock on SH closing at 10.00 yesterday, five book levels, lots of 100.
struct TStock {
    // The commodity keeps only the address of this exchange info through mExcInfo, so it is
    // declared before c to be built first and destroyed last.
    TExcInfo exc;
    TCommodity c;
    // Every case starts from this stock, so a case with no setup sees a flat price: last close and
    // new price are both 10, which gives "10.00" in white.
    TStock() {
        exc.mwPrefix = kPrefixSH;
        // Five book levels on the exchange; the bid-ask case writes level 2 of the sell side,
        // which lies inside them.
        exc.mbyDynaBSNum = 5;
        c.mExcInfo = &exc;
        c.SetmstrCode("600000");
        c.SetmstrName("浦发银行");
        c.SetmwExcPre(kPrefixSH);
        c.SetmeCommType(ctSTOCK);
        c.SetmbyPrec(2);
        c.SetmwVolUnit(100);
        c.SetmsLastClose(10.0f);
        c.SetmsNew(10.0f);
    }
};

// Installs a day statistics record at index 0, owned by the commodity after the move. The table's
// figures fit a net ratio taken per thousand of the amount and shown in ten thousands: 1e9 × (300
// − 100) / 1000 = 2e8, shown as 20000.
void DayStat(TCommodity& c, uint16_t mainBuy, uint16_t mainSell, int64_t amount) {
    auto stat = std::make_unique<TSTKDayStat>();
    stat->mi64TotalAmt = amount;
    // Only index 1 of each ratio array is set; the rest keep the record's default values.
    stat->mBuyOrderRatios[1] = mainBuy;
    stat->mSellOrderRatios[1] = mainSell;
    c.mSetDayStat(0, std::move(stat));
}

TBASIC_FINANCE& Finance(TCommodity& c) {
    TBASIC_FINANCE f;
    // Zeroing leaves every unset field at 0; the zero-EPS case relies on this to expect "0.00"
    // rather than "--".
    std::memset(&f, 0, sizeof f);
    f.m_wMarket = kPrefixSH;
    f.m_tRepTime = 20240331;
    c.mpCommFin.mpFinance.push_back(f);
    return c.mpCommFin.mpFinance.back();
}

// One row of the table. A null setup means the stock as built, the icon defaults to none, and the
// context is the default one unless a case needs a row number or a selection board.
struct TCase {
    const char* name;
    TFieldID field;
    std::function<void(TCommodity&)> setup;
    QString text;
    QColor color;
    TCellIcon icon = ciNone;
    int iconNumber = 0;
    TCellContext ctx = {};
};

TEST(CellFormatTest, FieldsOfCraftedSecurities) {
    // A condition-selection board context; with it, the row-number field shows a check box.
    TCellContext conSel;
    conSel.plType = pltConSel;
    // A context at row 7, which the row-number case expects as its text.
    TCellContext row7;
    row7.row = 7;

    const std::vector<TCase> cases = {
        {"last price up", fidXJ, [](TCommodity& c) { c.SetmsNew(10.5f); }, u"10.50"_s,
         plcolor::kUp},
        {"last price down, three decimals", fidXJ,
         [](TCommodity& c) {
             // Precision 3 gives three decimals; 9.876 is below the close of 10, so the cell is
             // green.
             c.SetmbyPrec(3);
             c.SetmsNew(9.876f);
         },
         u"9.876"_s, plcolor::kDown},
        {"last price on the previous close", fidXJ, nullptr, u"10.00"_s, plcolor::kWhite},
        {"a price of zero is no price", fidXJ, [](TCommodity& c) { c.SetmsNew(0); }, u"--"_s,
         plcolor::kWhite},
        {"change percent", fidZhangFu, [](TCommodity& c) { c.SetmsNew(11); }, u"10.00"_s,
         plcolor::kUp},
        {"a fall that rounds to zero has no sign", fidZhangFu,
         [](TCommodity& c) {
             // (999.99 − 1000) / 1000 × 100 = −0.001 %, which rounds to "0.00" without a minus
             // sign, yet the colour still follows the fall.
             c.SetmsLastClose(1000);
             c.SetmsNew(999.99f);
         },
         u"0.00"_s, plcolor::kDown},
        {"change percent before any trade", fidZhangFu, [](TCommodity& c) { c.SetmsNew(0); },
         u"--"_s, plcolor::kWhite},
        {"change", fidZhangDie, [](TCommodity& c) { c.SetmsNew(9); }, u"-1.00"_s, plcolor::kDown},
        {"change before any trade is not minus the close", fidZhangDie,
         [](TCommodity& c) { c.SetmsNew(0); }, u"--"_s, plcolor::kWhite},
        {"main inflow in ten thousands", fidZLJLR,
         [](TCommodity& c) { DayStat(c, 300, 100, 1000000000); }, u"20000"_s, plcolor::kUp},
        {"main inflow before the statistics came", fidZLJLR, nullptr, u"--"_s, plcolor::kWhite},
        {"main inflow of an exchange index is not known", fidZLJLR,
         [](TCommodity& c) {
             // An index on the SH prefix counts as an exchange index, so the statistics are
             // ignored and the cell shows "--".
             c.SetmeCommType(ctINDEX);
             DayStat(c, 300, 100, 1000000000);
         },
         u"--"_s, plcolor::kWhite},
        {"main outflow of a board", fidZLJLR,
         [](TCommodity& c) {
             c.SetmeCommType(ctINDEX);
             // The same index type under the board prefix does get a main flow: 2e7 × (100 − 150)
             // / 1000 = −1e6, shown as −100 and coloured down.
             c.SetmwExcPre(kPrefixPlank);
             DayStat(c, 100, 150, 20000000);
         },
         u"-100"_s, plcolor::kDown},
        {"previous close is always white", fidZuoShou, [](TCommodity& c) { c.SetmsNew(12); },
         u"10.00"_s, plcolor::kWhite},
        {"open below the close", fidJK, [](TCommodity& c) { c.SetmsOpen(9.5f); }, u"9.50"_s,
         plcolor::kDown},
        {"no open yet", fidJK, nullptr, u"--"_s, plcolor::kWhite},
        {"inner volume is green", fidNP,
         [](TCommodity& c) {
             // Volume 1000 with 300 inner leaves 700 outer, the figure the outer-volume case
             // expects.
             c.Setmi64Volume(1000);
             c.Setmi64InnerVol(300);
         },
         u"300"_s, plcolor::kDown},
        {"outer volume is red", fidWP,
         [](TCommodity& c) {
             c.Setmi64Volume(1000);
             c.Setmi64InnerVol(300);
         },
         u"700"_s, plcolor::kUp},
        {"inner/outer ratio below 1 is red", fidNWB,
         [](TCommodity& c) {
             // Inner/outer is 300 / 700 = 0.43; below 1 it is red, the reverse of the price
             // colours.
             c.Setmi64Volume(1000);
             c.Setmi64InnerVol(300);
         },
         u"0.43"_s, plcolor::kUp},
        {"inner/outer ratio above 1 is green", fidNWB,
         [](TCommodity& c) {
             // 600 / 400 = 1.50, above 1 and so green.
             c.Setmi64Volume(1000);
             c.Setmi64InnerVol(600);
         },
         u"1.50"_s, plcolor::kDown},
        {"inner/outer ratio of 1 is white", fidNWB,
         [](TCommodity& c) {
             // 500 / 500 = 1.00, which stays white.
             c.Setmi64Volume(1000);
             c.Setmi64InnerVol(500);
         },
         u"1.00"_s, plcolor::kWhite},
        {"bid-ask difference", fidWC,
         [](TCommodity& c) {
             // The buy side holds 100 at level 0 and the sell side 300 at level 2, so the
             // difference 100 − 300 = −200 counts levels beyond the first.
             c.mSetBuyVol(0, 100);
             c.mSetSellVol(2, 300);
         },
         u"-200"_s, plcolor::kDown},
        {"bid-ask difference of an empty book", fidWC, nullptr, u"--"_s, plcolor::kWhite},
        {"bid/ask ratio needs both sides", fidWB, [](TCommodity& c) { c.mSetBuyVol(0, 100); },
         u"--"_s, plcolor::kWhite},
        {"amount in ten thousands", fidZE, [](TCommodity& c) { c.Setmi64Amount(123456789); },
         u"12346"_s, kGrey},
        {"total shares in ten thousands", fidZGB,
         [](TCommodity& c) { c.Setmi64TotalIssued(1000000); }, u"10000"_s, kGrey},
        {"total shares only for stocks", fidZGB,
         [](TCommodity& c) {
             // An ETF shows "--" for total shares even though GetListFieldsType gives it the stock
             // columns.
             c.SetmeCommType(ctETF);
             c.Setmi64TotalIssued(1000000);
         },
         u"--"_s, kGrey},
        {"float ratio without total shares", fidLTBL, nullptr, u"--"_s, kGrey},
        {"shareholders are never known", fidGDRS, nullptr, u"--"_s, kGrey},
        {"industry without boards", fidSSHY, nullptr, u"--"_s, kGrey},
        {"dynamic P/E without finance data", fidDTSYL, nullptr, u"--"_s, kGrey},
        {"dynamic P/E of a quarter report", fidDTSYL,
         [](TCommodity& c) { Finance(c).m_fEarnPS = 0.5f; }, u"5.00"_s, kGrey},
        {"P/E of a loss-free zero EPS with finance data", fidDTSYL,
         [](TCommodity& c) { Finance(c); }, u"0.00"_s, kGrey},
        {"profit in tenths", fidLRZE, [](TCommodity& c) { Finance(c).m_fAllProfit = 12345; },
         u"1235"_s, kGrey},
        {"profit without finance data", fidLRZE, nullptr, u"--"_s, kGrey},
        {"a finance record without its market word is no data", fidLRZE,
         [](TCommodity& c) { Finance(c).m_wMarket = 0; }, u"--"_s, kGrey},
        {"main profit rate without income", fidZYLRL,
         [](TCommodity& c) { Finance(c).m_fMainProfit = 5; }, u"--"_s, kGrey},
        {"main profit rate", fidZYLRL,
         [](TCommodity& c) {
             // 25 / 100 of main income gives "25.00"; without income the rate shows "--", as the
             // case above checks.
             TBASIC_FINANCE& f = Finance(c);
             f.m_fMainProfit = 25;
             f.m_fMainIncome = 100;
         },
         u"25.00"_s, kGrey},
        {"leader of a stock", fidLZG, nullptr, u"-"_s, kGrey},
        {"leader of a board", fidLZG,
         [](TCommodity& c) {
             // Only an index-type security shows its leader; a plain stock shows "-".
             c.SetmeCommType(ctINDEX);
             c.mstrLeader = "贵州茅台";
         },
         u"贵州茅台"_s, kGrey},
        {"up, flat and down members", fidZDFB,
         [](TCommodity& c) {
             // Flat members are derived: 10 − 4 − 3 = 3, hence "4;3;3;".
             c.SetmeCommType(ctINDEX);
             c.mwMemberCnt = 10;
             c.mwUpCnt = 4;
             c.mwDownCnt = 3;
         },
         u"4;3;3;"_s, kGrey},
        {"member distribution of a stock is empty", fidZDFB, nullptr, QString(), kGrey},
        {"open interest of a stock", fidCC, nullptr, u"--"_s, kGrey},
        {"open interest of a future", fidCC,
         [](TCommodity& c) {
             c.SetmeCommType(ctFUTURE);
             c.SetmcOpenInterest(1234);
         },
         u"1234"_s, kGrey},
        {"settlement of a future", fidJSJ,
         [](TCommodity& c) {
             // A settlement of 3500 lies above the last close of 10, so it is coloured up; a stock
             // has no settlement and shows "--" in white.
             c.SetmeCommType(ctFUTURE);
             c.SetmsSettlePrice(3500);
         },
         u"3500.00"_s, plcolor::kUp},
        {"settlement of a stock", fidJSJ, nullptr, u"--"_s, plcolor::kWhite},
        {"row number", fidXH, nullptr, u"7"_s, kGrey, ciNone, 0, row7},
        {"check box instead of the row number", fidXH, [](TCommodity& c) { c.mbChecked = true; },
         QString(), kGrey, ciCheckBoxChecked, 0, conSel},
        {"pen mark", fidTag, [](TCommodity& c) { c.miTag = 0; }, QString(), kGrey, ciPen},
        {"numbered mark", fidTag, [](TCommodity& c) { c.miTag = 7; }, QString(), kGrey, ciNumber,
         7},
        {"no mark", fidTag, nullptr, QString(), kGrey},
        {"one information mine", fidDeLei, [](TCommodity& c) { c.mMines.resize(1); }, QString(),
         kGrey, ciStar},
        {"several information mines", fidDeLei, [](TCommodity& c) { c.mMines.resize(3); },
         QString(), kGrey, ciDoubleArrow},
    };
    // One field is reused and only its ID changes, so the rest of its members keep their defaults
    // in every case.
    TField field;
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh stock for each case keeps one case's setup out of the next.
        TStock s;
        if (k.setup) k.setup(s.c);
        field.meID = k.field;
        TCellFace face;
        FormatCell(field, s.c, k.ctx, &face);
        EXPECT_EQ(face.text, k.text);
        // On failure, the actual colour's name is printed, since QColor alone prints poorly.
        EXPECT_EQ(face.color, k.color) << face.color.name().toStdString();
        EXPECT_EQ(face.icon, k.icon);
        EXPECT_EQ(face.iconNumber, k.iconNumber);
    }
}

TEST(CellFormatTest, NameColourFollowsWatchlists) {
    TStock s;
    TField name;
    name.meID = fidName;
    name.miFontColor = 65535;  // yellow as a Windows colour
    TCellFace face;
    TCellContext ctx;
    FormatCell(name, s.c, ctx, &face);
    EXPECT_EQ(face.text, u"浦发银行"_s);
    EXPECT_EQ(face.color, kYellow);
    // Membership of a watchlist overrides the field's own colour.
    ctx.inWatchlist = true;
    FormatCell(name, s.c, ctx, &face);
    EXPECT_EQ(face.color, plcolor::kWatchlist);
    ctx.watchlistView = true;  // the watchlist itself does not mark its members
    FormatCell(name, s.c, ctx, &face);
    EXPECT_EQ(face.color, kYellow);
}

TEST(CellFormatTest, UpDownColourAndColumnKinds) {
    // A difference of 5e-7 still counts as flat while 1e-5 counts as a rise, so the tolerance lies
    // between the two.
    EXPECT_EQ(GetUpDownColor(10, 10.0000005), plcolor::kWhite);
    EXPECT_EQ(GetUpDownColor(10, 10.00001), plcolor::kUp);
    EXPECT_EQ(GetUpDownColor(10, 9.99999), plcolor::kDown);
    // Futures indexes share the futures columns; boards and ETFs share the stock columns.
    const std::vector<std::pair<TCommodityType, TListFieldsType>> kinds = {
        {ctINDEX, lftIndex},    {ctFUTURE, lftFuture},     {ctFTR_IDX, lftFuture},
        {ctCOMM, lftCommodity}, {ctEXCHANGE, lftExchange}, {ctSTOCK, lftStock},
        {ctPLANK, lftStock},    {ctETF, lftStock}};
    for (const auto& [type, kind] : kinds) EXPECT_EQ(GetListFieldsType(type), kind) << int{type};
}

}  // namespace

namespace {

TEST(GridFontTest, TextTooWideForItsCellEndsInAnEllipsis) {
    QFont f(QStringLiteral("System"));
    f.setPixelSize(13);
    const TGridFont font(f);
    const QString name = QStringLiteral("芯片ETF汇添富");
    const int whole = font.Width(name);
    // At exactly its own width the text is returned unchanged.
    EXPECT_EQ(font.Fit(name, whole), name);
    const QString cut = font.Fit(name, whole / 2);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    // Dropping the ellipsis must leave a prefix of the name, so the cut keeps the start of the
    // text.
    EXPECT_TRUE(name.startsWith(cut.chopped(1))) << cut.toStdString();
    EXPECT_LE(font.Metrics().horizontalAdvance(cut), whole / 2);
}

// A cell drawn from the face cache, first drawn or copied, has the pixels of the text drawn
// straight onto its background: figures, a name, on the ground and on a lit background;
// through the painter and copied into the image, also under a translated painter whose clip
// cuts the cell and with a text wider than its cell, which is cut at the cell's edges.
TEST(GridFontTest, CachedFacesDrawTheSamePixels) {
    QFont f(QStringLiteral("System"));
    f.setPixelSize(13);
    const TGridFont font(f);
    TCellFaceCache faces(font);
    const QColor pen(255, 85, 85);
    // The baseline is an offset from the cell's top; the direct drawing adds cell.top() to it
    // itself.
    const int baseline = 17;
    struct TCase {
        QRect cell;
        QPoint shift;  // the painter's translation
        QRect clip;    // the painter's clip in its coordinates; none when empty
    };
    // The cases are a plain cell, a translated painter whose clip cuts the cell, and a 30-pixel
    // cell narrower than most of the texts.
    const TCase cases[] = {
        {QRect(10, 25, 90, 25), {}, {}},
        {QRect(10, 25, 90, 25), QPoint(7, 3), QRect(40, 30, 100, 12)},
        {QRect(10, 25, 30, 25), {}, {}},
    };
    for (const TCase& k : cases) {
        const QRect& cell = k.cell;
        // The text's right edge sits 4 pixels inside the cell: for the 90-wide cell at x 10,
        // right() is 99, so this is 96.
        const int right = cell.right() + 1 - 4;
        for (const QString& text : {u"1701.50"_s, u"-2.35%"_s, u"浦发银行"_s}) {
            for (const QColor& back : {QColor(0, 0, 0), QColor(96, 96, 96)}) {
                QImage direct(120, 75, QImage::Format_ARGB32_Premultiplied);
                direct.fill(Qt::black);
                QPainter d(&direct);
                d.translate(k.shift);
                if (!k.clip.isEmpty()) d.setClipRect(k.clip);
                d.fillRect(cell, back);
                // Without a painter clip the cell becomes the clip; with one, the cell is
                // intersected with it, as the cache must also do.
                d.setClipRect(cell, k.clip.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
                d.setFont(font.Font());
                d.setPen(pen);
                font.DrawRightAligned(d, right, cell.top() + baseline, text);
                d.end();
                // All three passes must match the direct image. Pass 0 is the first draw of a
                // face; passes 1 and 2 meet the face that the cache already holds.
                for (int pass = 0; pass < 3; ++pass) {
                    QImage cached(120, 75, QImage::Format_ARGB32_Premultiplied);
                    cached.fill(Qt::black);
                    QPainter c(&cached);
                    c.translate(k.shift);
                    if (!k.clip.isEmpty()) c.setClipRect(k.clip);
                    c.fillRect(cell, back);
                    // Pass 2 copies the face into the image for a whole paint's clip.
                    const TFaceTarget target(c, QRect(0, 0, 120, 75));
                    faces.Draw(c, cell, right, baseline, text, pen, back,
                               pass == 2 ? &target : nullptr);
                    c.end();
                    EXPECT_EQ(cached, direct) << text.toStdString() << " pass " << pass << " cell "
                                              << cell.width() << " shift " << k.shift.x();
                }
            }
        }
    }
    // 3 texts × 2 backgrounds = 6 faces, so the cell size, the shift and the clip add no faces;
    // the narrow cell is cut by clipping rather than by a new face.
    EXPECT_EQ(faces.Count(), 6);

    // A name cut to its room: one face per room, each the cut text's pixels.
    const QRect cell(10, 25, 90, 25);
    const QString name = u"芯片ETF汇添富"_s;
    // The repeated room of 40 must reuse its face, so only two faces are added.
    for (const int room : {40, 60, 40}) {
        QImage direct(120, 75, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::black);
        QPainter d(&direct);
        d.setFont(font.Font());
        d.setPen(pen);
        // cell.right() − 3 is 96, the same edge as above; the direct drawing fits the name to the
        // room itself.
        font.DrawRightAligned(d, cell.right() - 3, cell.top() + baseline, font.Fit(name, room));
        d.end();
        QImage cached(120, 75, QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::black);
        QPainter c(&cached);
        faces.Draw(c, cell, cell.right() - 3, baseline, name, pen, Qt::black, nullptr, room);
        c.end();
        EXPECT_EQ(cached, direct) << room;
    }
    // 6 + 2 rooms = 8.
    EXPECT_EQ(faces.Count(), 8);
}

// A fill through the paint's target touches what the painter's fill does: inside the paint's
// clip and the painter's, under its translation.
TEST(GridFontTest, TargetFillsAsThePainterDoes) {
    const QRect fill(5, 5, 80, 40);
    QImage painted(120, 75, QImage::Format_RGB32);
    painted.fill(Qt::black);
    QPainter d(&painted);
    d.translate(7, 3);
    // The painter's clip is the union of two squares, intersected with a rectangle.
    d.setClipRegion(QRegion(0, 0, 30, 30) + QRegion(50, 20, 30, 30));
    d.setClipRect(QRect(10, 0, 100, 100), Qt::IntersectClip);
    d.fillRect(fill, QColor(96, 96, 96));
    d.end();
    QImage direct(120, 75, QImage::Format_RGB32);
    direct.fill(Qt::black);
    QPainter c(&direct);
    c.translate(7, 3);
    c.setClipRegion(QRegion(0, 0, 30, 30) + QRegion(50, 20, 30, 30));
    // The target gets the same rectangle as the paint's clip, so the two images differ only in the
    // way the fill is made.
    const TFaceTarget target(c, QRect(10, 0, 100, 100));
    // The comparison only covers the Direct() path, so the test stops if the target does not
    // report it.
    ASSERT_TRUE(target.Direct());
    // The fill rectangle is given in painter coordinates and must land shifted by the translation
    // (7, 3), just as in the painted image.
    target.Fill(c, fill, QColor(96, 96, 96));
    c.end();
    EXPECT_EQ(direct, painted);
}

}  // namespace
