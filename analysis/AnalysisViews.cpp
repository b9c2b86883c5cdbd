#include "AnalysisViews.h"

#include "ASFram.h"
#include "shell/ViewFactory.h"

void RegisterAnalysisViews(TViewFactory& views) {
    views.mRegister(ctKLine, [](QWidget* parent, TViewHost& host, TChildType) {
        return new TASFrame(parent, host);
    });
}
