#include "SeriesStore.h"

TSeriesStore::TSeriesStore(TServiceContext& ctx, TSecurityTable& securities, TQuoteFeed& quotes)
    : ctx_(ctx), securities_(securities), quotes_(quotes) {}

void TSeriesStore::mRegisterAnswers(TAnswerTable& /*table*/) {}
