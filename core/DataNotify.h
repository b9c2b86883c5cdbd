// TDataNotify: how the data service tells its listeners that data arrived or the start-up
// advanced. Listeners join the service's TListenerRegistry (Listeners.h): the main window's
// parts, the login window, the view on screen (views are TDataNotify too), background
// consumers. Every operation does nothing by default, so a listener overrides only what it
// uses. Quote lists held by background consumers tell them through their subscription
// (QuoteSubscription.h) instead.
//
// Called on the main thread only, from inside the data service; a listener must not destroy
// the service from inside a call.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "BaseTypes.h"

class TCommodity;

class TDataNotify {
  public:
    virtual ~TDataNotify() = default;

    // ---- Start-up chain and market initialisation ----
    virtual void mDispTypeXML() {}
    virtual void mDispMarketInfo() {}
    virtual void mDispCodeTable() {}
    virtual void mDispPlankSubClass() {}
    virtual void mDispFinance() {}  // after finance records 0, 500, 1000, ...
    virtual void mDispPower() {}    // after rights records 0, 1000, 2000, ...
    virtual void mDispRoll() {}     // a new ticker file arrived
    // The server announced a re-initialisation of these exchanges (indexes, -1 unknown).
    virtual void mMarketInitalNotify(const std::vector<int32_t>& /*exchanges*/) {}
    // A re-initialisation of these exchanges is complete.
    virtual void mMarketInitalHandledNotify(const std::vector<int32_t>& /*exchanges*/) {}
    virtual void mMarketCloseNotify(const std::vector<int32_t>& /*exchanges*/) {}
    // Start-up is complete: for a guest after the memberships, for a logged-in user once
    // the start-up's watchlist download answered with 0 or 32. Once per start-up.
    virtual void mAfterInit() {}
    // The code-table watchdog gave up: the login window cancels its login and logs in again
    // showing `hint`.
    virtual void mRestartLogin(std::string_view /*hint*/) {}

    // ---- Boards ----
    virtual void mDispStkPlank(TCommodity* /*security*/) {}

    // ---- Quotes ----
    virtual void mDispDynaInfo(TCommodity* /*security*/) {}
    virtual void mDispDynaInfo(TCommodity* /*security*/, const TSavedCmdtRecord& /*before*/) {}
    virtual void mDispPrimIndex() {}
    virtual void mDispPriceList(const std::vector<TCommodity*>& /*list*/, uint16_t /*reqID*/,
                                uint16_t /*total*/, uint16_t /*pos*/, uint8_t /*count*/,
                                int32_t /*setIndex*/, int32_t /*tabIndex*/) {}
    virtual void mDispPlankZDFB(TCommodity* /*board*/) {}
    virtual void mDispZXList(int32_t /*zxIndex*/) {}
    virtual void mDispZSListInfo() {}
    virtual void mDispZSOffer() {}
    virtual void mDispStkPlankList(TCommodity* /*stock*/) {}
    virtual void mDispConSelList() {}
    virtual void mDispFundInfo(TCommodity* /*security*/) {}
    virtual void mDispMktDyna() {}
    virtual void mDispMarketUpDownInfo(uint16_t /*reqID*/,
                                       const std::vector<TCommodity*>& /*list*/) {}
    virtual void mDispMarketUpDownInfo2(uint16_t /*reqID*/,
                                        const std::vector<TCommodity*>& /*list*/) {}

    // ---- Series ----
    virtual void mDispTrendInfo(TCommodity* /*security*/) {}
    virtual void mDispHistoryTrendInfo(TCommodity* /*security*/) {}
    virtual void mDispKLineInfo(TCommodity* /*security*/, TKLineReqTpye /*kind*/) {}
    virtual void mDispCJMX(TCommodity* /*security*/) {}

    // ---- Watchlists ----
    virtual void mDispUploadZX(int32_t /*result*/) {}
    virtual void mDispDownloadZX(int32_t /*result*/) {}

    // ---- Accounts (answers of the account messages) ----
    virtual void mDispLogin(int32_t /*result*/) {}
    virtual void mDispRegister(int32_t /*result*/) {}
    // kind: 0 account name, 1 mobile, 2 e-mail; result 0 free, 1 taken, other an error.
    virtual void mDispAccUsed(int32_t /*kind*/, int32_t /*result*/) {}
    virtual void mDispGetCode(int32_t /*result*/) {}
    virtual void mDispResetPassByKey(int32_t /*result*/, std::string_view /*userName*/) {}

    // ---- Messages and hooks ----
    // A modal message with caption "提示".
    virtual void mShowHint(std::string_view /*text*/) {}
    // An inconsistency that the program reports as an error on the main thread.
    virtual void mRaiseError(std::string_view /*text*/) {}
    virtual void mActiveHookKey(bool /*on*/) {}
    virtual void mActiveHookMouse(bool /*on*/) {}
};
