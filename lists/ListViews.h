// The views of the quote-lists folder, registered with the program's view factory: the
// quote board (the shared view of ctPriceList, also shown as ctBaseCaptical).
//
// Called once by the program's entry, before the main window exists.
#pragma once

class TViewFactory;

void RegisterListViews(TViewFactory& views);
