// The views of the quote-lists folder, registered with the program's view factory: the
// quote board (the shared view of ctPriceList, also shown as ctBaseCaptical).
//
// Named in lists/CMakeLists.txt (zt_register_views); the program's entry calls it once, before
// the main window exists.
#pragma once

class TViewFactory;

void RegisterListViews(TViewFactory& views);
