/*
 * Binds three view kinds to frame constructors in the view factory; only the price-list entry
 * passes the requested kind on, and the other two ignore it.
 */
#include "ListViews.h"

#include "CJMXFram.h"
#include "PriceListFram.h"
#include "ZSFram.h"
#include "shell/ViewFactory.h"

void RegisterListViews(TViewFactory& views) {
    views.mRegister(ctPriceList, [](QWidget* parent, TViewHost& host, TChildType kind) {
        return new TPriceListFrame(parent, host, pltNormal, kind);
    });
    views.mRegister(ctCJMX, [](QWidget* parent, TViewHost& host, TChildType) {
        return new TCJMXFrame(parent, host);
    });
    views.mRegister(ctTrend, [](QWidget* parent, TViewHost& host, TChildType) {
        return new TZSFrame(parent, host);
    });
}
