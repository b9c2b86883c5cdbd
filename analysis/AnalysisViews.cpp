#include "AnalysisViews.h"

#include "ASFram.h"
#include "MarkFrm.h"
#include "lists/StockInfoFram.h"
#include "shell/ViewFactory.h"

void RegisterAnalysisViews(TViewFactory& views) {
    views.mRegister(ctKLine, [](QWidget* parent, TViewHost& host, TChildType) {
        return new TASFrame(parent, host);
    });
    // The information panel's mark button on every security page opens the mark dialog,
    // to the left of the button.
    TStockInfoFrame::SetDefaultMarkHandler(
        [](QWidget* owner, TDataService& ds, TCommodity* security, const QPoint& at) {
            TMarkForm form(owner, TMarkForm::CaptionFor(*security), ds);
            form.setCommodity(security);
            form.move(at.x() - form.width(), at.y());
            form.exec();
        });
}
