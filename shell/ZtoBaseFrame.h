// TZtoBaseFrame: the base of every view shown in a tab of the main window. The main window
// forwards the data service's notifications to the view on screen through these operations;
// each does nothing unless a view overrides it.
//
// Main thread. Views belong to the main window's tabs; the data service never holds them.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseTypes.h"

class TCommodity;

class TZtoBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TZtoBaseFrame(QWidget* parent, TChildType type)
        : QWidget(parent), meType(type) {}

    TChildType FrameType() const { return meType; }

    virtual void mDispDynaInfo(TCommodity* /*security*/) {}
    virtual void mDispDynaInfo(TCommodity* /*security*/, const TSavedCmdtRecord& /*before*/) {}
    virtual void mDispTrendInfo(TCommodity* /*security*/) {}
    virtual void mDispKLineInfo(TCommodity* /*security*/, TKLineReqTpye /*kind*/) {}
    virtual void mDispCJMX(TCommodity* /*security*/) {}
    virtual void mDispPriceList(const std::vector<TCommodity*>& /*list*/, uint16_t /*reqID*/,
                                uint16_t /*total*/, uint16_t /*pos*/, uint8_t /*count*/,
                                int32_t /*setIndex*/, int32_t /*tabIndex*/) {}
    virtual void mDispPlankZDFB(TCommodity* /*board*/) {}
    virtual void mDispZXList(int32_t /*zxIndex*/) {}
    virtual void mDispZSListInfo() {}
    virtual void mDispZSOffer() {}
    virtual void mDispStkPlank(TCommodity* /*security*/) {}
    virtual void mDispStkPlankList(TCommodity* /*security*/) {}
    virtual void mDispConSelList() {}
    virtual void mDispFundInfo(TCommodity* /*security*/) {}
    virtual void mDispMktDyna() {}
    virtual void mDispMarketUpDownInfo(uint16_t /*reqID*/, const std::vector<TCommodity*>& /*list*/) {}
    virtual void mDispMarketUpDownInfo2(uint16_t /*reqID*/,
                                        const std::vector<TCommodity*>& /*list*/) {}
    virtual void mMarketInitalHandledNotify(const std::vector<int32_t>& /*exchanges*/) {}
    virtual void mMarketCloseNotify(const std::vector<int32_t>& /*exchanges*/) {}
    // The view starts and stops asking for data when it is shown and left.
    virtual void mStopData() {}
    virtual void mSelect() {}
    virtual void mUnSelect() {}
    // The user-centre view reloads its page after a login or logout.
    virtual void mReload() {}

private:
    TChildType meType;
};
