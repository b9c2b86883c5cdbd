/*
 * Maps enumeration ordinals to fixed text. Each lookup range-checks the ordinal first and yields
 * an empty view for any value outside its table.
 */
#include "Indicator.h"

std::string_view ValidStateText(int state) {
    static constexpr std::string_view kTexts[] = {"正确", "指标已不存在",
                                                  "当前周期禁用或者是无效周期",
                                                  "指标中有函数在该周期下无效", "指标参数超出范围"};
    // The check is against the table's own size, so an ordinal without a text reads as "" instead
    // of indexing past the end.
    return state >= 0 && state < static_cast<int>(std::size(kTexts)) ? kTexts[state] : "";
}

std::string_view DrawStyleName(int style) {
    static constexpr std::string_view kNames[] = {
        "dsJoinLine",  "dsStick",    "dsColorStick", "dsVolStick", "dsLineStick",   "dsCrossDot",
        "dsCircleDot", "dsPointDot", "dsNoDraw",     "dsBuySell",  "dsBottomSignal"};
    // Fails the build if a draw style is added without a name, keeping ordinals and names aligned
    // one to one.
    static_assert(std::size(kNames) == kDrawStyleCount);
    return style >= 0 && style < kDrawStyleCount ? kNames[style] : "";
}

std::string_view DataTypeName(int type) {
    static constexpr std::string_view kNames[] = {
        "DNON",         "NUMBER",    "STRG",       "CITE",         "LOGIC",
        "ARR_OF_FLOAT", "DELIMITER", "IDENTIFIER", "ARR_OF_LOGIC", "MYINT",
        "DWICON",       "DWLINE",    "DWTEXT",     "DWPOLY",       "DWSTICK"};
    static_assert(std::size(kNames) == kDataTypeCount);
    return type >= 0 && type < kDataTypeCount ? kNames[type] : "";
}
