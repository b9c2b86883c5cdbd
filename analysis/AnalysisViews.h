// The views of analysis/: the K-line page (ctKLine).
#pragma once

class TViewFactory;

void RegisterAnalysisViews(TViewFactory& views);
