/*
 * Adds the handlers of every message family to one dispatch table, one family after another.
 */
#include "Handlers.h"

void AddAllHandlers(TDispatcher& d) {
    AddStartupHandlers(d);
    AddQuoteHandlers(d);
    AddSeriesHandlers(d);
    AddNoticeHandlers(d);
    AddAccountHandlers(d);
    AddSyncHandlers(d);
}
