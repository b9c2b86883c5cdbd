#include "ListViews.h"

#include "PriceListFram.h"
#include "ZSFram.h"
#include "shell/ViewFactory.h"

void RegisterListViews(TViewFactory& views) {
    views.mRegister(ctPriceList, [](QWidget* parent, TViewHost& host, TChildType kind) {
        return new TPriceListFrame(parent, host, pltNormal, kind);
    });
    views.mRegister(ctTrend, [](QWidget* parent, TViewHost& host, TChildType) {
        return new TZSFrame(parent, host);
    });
}
