/*
 * Turns the core's field formatting into Qt text and colours for quote-board cells. RoleColor maps
 * a colour role to a fixed palette colour or to the column's own colour, WindowsColor unpacks BGR
 * values, and FormatCell ties both to the formatted field for one cell.
 */
#include "CellFormat.h"

#include "core/Commodity.h"
#include "core/Field.h"

QColor RoleColor(TColorRole role, const TField& field) {
    switch (role) {
        case TColorRole::Column:
            return WindowsColor(field.miFontColor);
        case TColorRole::Up:
            return plcolor::kUp;
        case TColorRole::Down:
            return plcolor::kDown;
        case TColorRole::Flat:
            return plcolor::kWhite;
        case TColorRole::Watchlist:
            return plcolor::kWatchlist;
    }
    // This covers a role value outside the listed cases, which falls back to the column's colour.
    return WindowsColor(field.miFontColor);
}

QColor GetUpDownColor(double reference, double value) {
    switch (UpDownOf(reference, value)) {
        case TColorRole::Up:
            return plcolor::kUp;
        case TColorRole::Down:
            return plcolor::kDown;
        // Flat, and any other role UpDownOf may return, is shown white.
        default:
            return plcolor::kWhite;
    }
}

QColor WindowsColor(int32_t bgr) {
    // The cast makes the shifts unsigned. For example, 0x00336699 gives red 0x99, green 0x66 and
    // blue 0x33, and the top byte is ignored.
    const uint32_t v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

TListFieldsType GetListFieldsType(TCommodityType type) {
    switch (type) {
        case ctINDEX:
            return lftIndex;
        // Futures and future indices share one column set.
        case ctFUTURE:
        case ctFTR_IDX:
            return lftFuture;
        case ctCOMM:
            return lftCommodity;
        case ctEXCHANGE:
            return lftExchange;
        // Any type not listed here gets the stock column set.
        default:
            return lftStock;
    }
}

void FormatCell(const TField& field, const TCommodity& c, const TCellContext& ctx, TCellFace* out) {
    TFieldFace face;
    FormatField(field.meID, c, ctx, &face);
    const std::string_view text = face.Text();
    const auto n = static_cast<qsizetype>(text.size());
    // Figures are ASCII, so they skip the UTF-8 decoder.
    out->text =
        face.Utf8() ? QString::fromUtf8(text.data(), n) : QString::fromLatin1(text.data(), n);
    // Every field of out is overwritten, so a reused TCellFace carries nothing over.
    out->color = RoleColor(face.color, field);
    out->icon = face.icon;
    out->iconNumber = face.iconNumber;
}
