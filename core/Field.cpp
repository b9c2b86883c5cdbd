/*
 * Builds one quote-board column definition from a configuration element. Each attribute that is
 * present overrides the matching TField default, and the font-style string is turned into style
 * bits.
 */
#include "Field.h"

#include "XmlDocument.h"

// Any character other than '1', or a string too short to reach a position, leaves that bit off.
// For example "1001" gives fsStrikeOut | fsBold.
uint8_t ParseFontStyles(std::string_view text) {
    uint8_t styles = 0;
    auto on = [&](size_t i) { return i < text.size() && text[i] == '1'; };
    if (on(3)) styles |= fsBold;
    if (on(2)) styles |= fsItalic;
    if (on(1)) styles |= fsUnderline;
    if (on(0)) styles |= fsStrikeOut;
    return styles;
}

bool FieldFromXml(const pugi::xml_node& node, TField* out) {
    const int64_t id = AttrInt(node, "id", -1);
    // A rejected element leaves *out untouched.
    if (id < 0 || id >= kFieldIDCount) return false;
    TField f;
    f.meID = static_cast<TFieldID>(id);
    f.mstrName = AttrText(node, "name");
    f.meType = static_cast<TFieldType>(AttrInt(node, "type", ftDynamic));
    f.meValueType = static_cast<TFieldValueType>(AttrInt(node, "valueType", fvtPrice));
    f.mbDyna = AttrBool(node, "isDyna", false);
    f.mbyPrec = static_cast<uint8_t>(AttrInt(node, "prec", 2));
    f.miWidth = static_cast<int32_t>(AttrInt(node, "width", 70));
    f.miFontColor = static_cast<int32_t>(AttrInt(node, "fontColor", 9474192));
    // The font name is replaced only when the attribute is there; an empty attribute still
    // replaces it.
    if (node.attribute("fontName")) f.mstrFontName = AttrText(node, "fontName");
    f.mbyFontCharset = static_cast<uint8_t>(AttrInt(node, "fontCharset", 134));
    f.miFontSize = static_cast<int32_t>(AttrInt(node, "fontSize", 13));
    f.mFontStyles = ParseFontStyles(AttrText(node, "fontStyles"));
    f.mbValid = AttrBool(node, "valid", false);
    f.mbyNetField = static_cast<uint8_t>(AttrInt(node, "netID", 0));
    *out = std::move(f);
    return true;
}
