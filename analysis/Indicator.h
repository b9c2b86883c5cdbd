// The indicator catalogue's records and enumerations: one TIndicator per entry of
// "Formula/indicator.xml" (its output lines with their draw styles and colours, its
// parameters, its fixed coordinate lines), and the marker record that marker rows hold.
//
// Plain data, no Qt. Text is UTF-8 in memory; the limits on names are counted in bytes of
// code page 936, as the catalogue's fields were sized for it. Enumeration ordinals are the
// numbers the catalogue file stores: do not reorder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Room of one record: output values, parameters, coordinate-line entries.
constexpr int kMaxIndVals = 100;
constexpr int kMaxIndVars = 8;
constexpr int kMaxCoordVals = 8;
// Longest names, in bytes of code page 936.
constexpr size_t kIndNameBytes = 15;
constexpr size_t kValNameBytes = 16;
constexpr size_t kVarNameBytes = 9;
// "not found" of mGetIndIndex.
constexpr uint16_t kNoIndIndex = 65535;

enum TDrawStyle : uint8_t {
    dsJoinLine,
    dsStick,
    dsColorStick,
    dsVolStick,
    dsLineStick,
    dsCrossDot,
    dsCircleDot,
    dsPointDot,
    dsNoDraw,
    dsBuySell,
    dsBottomSignal
};
constexpr int kDrawStyleCount = dsBottomSignal + 1;

enum TPenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};
constexpr int kPenStyleCount = psInsideFrame + 1;

// The type of one output row. The built-in indicators write ARR_OF_FLOAT (one float per
// bar) and DWSTICK (one marker per bar).
enum CHJDataType : uint8_t {
    DNON,
    NUMBER,
    STRG,
    CITE,
    LOGIC,
    ARR_OF_FLOAT,
    DELIMITER,
    IDENTIFIER,
    ARR_OF_LOGIC,
    MYINT,
    DWICON,
    DWLINE,
    DWTEXT,
    DWPOLY,
    DWSTICK
};
constexpr int kDataTypeCount = DWSTICK + 1;

// State of an indicator instance on a chart; the calculations only ever leave indRight.
enum TValidState : uint8_t {
    indRight,
    indNoIndError,
    indOutCirError,
    indNuseCirError,
    indOutParaError
};
// "正确", "指标已不存在", ...; "" out of range.
std::string_view ValidStateText(int state);

// Names of the enumerations as written in the code ("dsJoinLine"); "" out of range.
std::string_view DrawStyleName(int style);
std::string_view DataTypeName(int type);

// One bar's marker in a DWSTICK row: a vertical bar from msTop down to msBottom (indicator
// units), msWidth tenths of the candle body wide (10 = full width), hollow when miHollow is
// not 0. Held by value in the row; msWidth 0 means the bar has no marker.
struct TStickMark {
    float msTop = 0;
    float msBottom = 0;
    float msWidth = 0;
    int32_t miHollow = 0;
    bool present() const { return msWidth != 0; }
};
static_assert(sizeof(TStickMark) == 16);

struct TIndValInfo {
    std::string mstrValName;  // at most kValNameBytes bytes in code page 936
    CHJDataType mbyValType = DNON;
};

// Bounds and default of one parameter. Only the default feeds the calculations.
struct TVarVal {
    int32_t mwMin = 0;
    int32_t mwMax = 0;
    int32_t mwDefault = 0;
};

// Which calculation a record runs, resolved from its name when the catalogue is loaded.
// Order is the order in which names are compared.
enum class TIndCalc : int8_t {
    None = -1,
    MA,
    VOL,
    MACD,
    KDJ,
    RSI,
    BOLL,
    WR,
    OBV,
    BIAS,
    BRAR,
    CCI,
    DMI,
    CR,
    PSY,
    BBI,
    KD,
    DMA,
    TRIX,
    JQX,
    NGZT,
    FBQH,
    XFLN,
    FLZT
};
constexpr int kBuiltinIndCount = static_cast<int>(TIndCalc::FLZT) + 1;

struct TIndicator {
    std::string mstrIndName;  // key of every lookup; at most kIndNameBytes in code page 936
    int32_t msdlen = 0;       // byte length of the name in code page 936
    std::string mstrDescibe;
    uint8_t mbyValCount = 0;
    std::array<TIndValInfo, kMaxIndVals> maVal{};
    uint8_t mbyVarCount = 0;
    std::array<std::string, kMaxIndVars> maIndVarName{};
    std::array<TVarVal, kMaxIndVars> maDefVar{};
    bool mbMainAsis = false;  // drawn over the price chart
    int32_t mFbdCircle = 0;   // the "circle" attribute, kept as read
    std::array<TDrawStyle, kMaxIndVals> maValDrawStyle{};
    std::array<TPenStyle, kMaxIndVals> maValLineStyle{};
    std::array<uint8_t, kMaxIndVals> maValLineWeight{};
    std::array<uint32_t, kMaxIndVals> maValColor{};  // Windows colour 0x00BBGGRR
    // Element 0: number N of fixed coordinate lines (0: automatic scale); 1..N their values
    // in ascending order. The loader keeps N within the values actually present.
    std::array<float, kMaxCoordVals> maCoordVal{};
    TIndCalc meCalc = TIndCalc::None;
};
using PTIndicator = const TIndicator*;
