// TField: one quote-board column definition (which value, caption, width, font, server sort
// code), copied by value into every column set, and its reading from a configuration
// element.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "BaseTypes.h"

// Bits of TField::mFontStyles.
enum TFontStyle : uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

struct TField {
    TFieldID meID = fidXH;
    std::string mstrName;
    TFieldType meType = ftDynamic;
    TFieldValueType meValueType = fvtPrice;
    bool mbDyna = false;
    uint8_t mbyPrec = 2;
    int32_t miWidth = 70;
    int32_t miFontColor = 9474192;  // RGB(144,144,144) as a Windows colour
    std::string mstrFontName = "System";
    uint8_t mbyFontCharset = 134;  // GB2312
    int32_t miFontSize = 13;
    uint8_t mFontStyles = 0;  // TFontStyle bits
    bool mbValid = false;
    uint8_t mbyNetField = 0;  // the field's code in server sort requests
};

// Reads the attributes id, name, type, valueType, isDyna, prec, width, fontColor, fontName,
// fontCharset, fontSize, fontStyles, valid, netID; missing ones keep the defaults above.
// False when "id" is missing or not a field id.
bool FieldFromXml(const pugi::xml_node& node, TField* out);

// "0001" is bold: the fourth character sets bold, the third italic, the second underline,
// the first strike-out.
uint8_t ParseFontStyles(std::string_view text);
