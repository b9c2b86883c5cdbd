// The kinds of views and the enumerations of the frames and panels that show them. Their
// ordinals travel in command words, navigation history and configuration ("config.xml"
// menus and tool bars): declaration order is the ordinal; do not reorder.
#pragma once

#include <cstdint>

class TCommodity;

enum TChildType : uint8_t {
    ctHomePage,
    ctPriceList,
    ctTrend,
    ctKLine,
    ctF10,
    ctZXG,
    ctUserCenter,
    ctInfo,
    ctCJMX,
    ctHold,
    ctMaster,
    ctTJXG,
    ctPool,
    ctSJXG,
    ctNewBrow,
    ctIntegrate,
    ctHotPlate,
    ctMarketInfo,
    ctStockInfo,
    ctTrendGraphics,
    ctKLineGraphics,
    ctAssoList,
    ctStkPlankList,
    ctPlateList,
    ctMultiOil,
    ctMemberList,
    ctInteFutureList,
    ctIntePlateList,
    ctInteZXList,
    ctConSelList,
    ctVideo,
    ctBaseCaptical,
    ctCompositeSort,
    ctMoreShares,
    ctStockPlan
};
constexpr int kChildTypeCount = ctStockPlan + 1;

enum TGotoType : uint8_t { gtNormal, gtForward, gtBackward };
enum TQuickMenuType : uint8_t { qmAddZX, qmDelZX, qmTag };
enum TLTabType : uint8_t { ltNormal, ltList, ltComm, ltZXG };
enum TTabType : uint8_t { tabMX, tabCM, tabZS, tabGX };
enum TModeType : uint8_t { mtAdd, mtEdit };
enum TPanelButtonType : uint8_t { pbtHasNone, pbtHasMore, pbtHasCustom };
enum TFrameStyle : uint8_t { fsNormal, fsMulti, fsSmall, fsHistory };
enum TASGraphCoord : uint8_t { cordEqual, cordPercent, cordSemi };
// Its "cord" names clash with TASGraphCoord, hence the scope.
enum class TZSGraphCoord : uint8_t { cordPrice, cordOcc, cordLimit };

// How the charts draw a security.
enum TDrawModeType : uint8_t {
    dmtNone,
    dmtStock,
    dmtFurtrue,
    dmtMetal,
    dmtOil,
    dmtIndex,
    dmtHK,
    dmtUSA
};
// Stocks by market (Hong Kong, US, the rest), future-like kinds by what their exchange
// reports (open interest: futures; volume: oil; else metals), indexes.
TDrawModeType DrawModeOf(const TCommodity& security);
