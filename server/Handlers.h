// Registration of every message family's handlers in the dispatch table. Each family lives
// in its own file: StartupHandlers.cpp (type document, market base, code tables, files,
// boards), QuoteHandlers.cpp (quote lists, snapshots, statistics, pages, contribution,
// cancel), SeriesHandlers.cpp (trend, K-lines, ticks, information marks),
// NoticeHandlers.cpp (short-line signals, notices), AccountHandlers.cpp and
// SyncHandlers.cpp.
#pragma once

class TDispatcher;

void AddStartupHandlers(TDispatcher& d);
void AddQuoteHandlers(TDispatcher& d);
void AddSeriesHandlers(TDispatcher& d);
void AddNoticeHandlers(TDispatcher& d);
void AddAccountHandlers(TDispatcher& d);
void AddSyncHandlers(TDispatcher& d);

// Every family above.
void AddAllHandlers(TDispatcher& d);
