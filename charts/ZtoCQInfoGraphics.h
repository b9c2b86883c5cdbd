// TZtoCQInfoGraphic: the rights note of an ex-rights day on the K-line chart: its date and,
// per ten shares, the bonus and rights shares, the rights price and the dividend.
//
// Main thread. The host sets the record (mpPowerInfo, nullptr: nothing drawn) before a pass.
#pragma once

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"
#include "core/BaseTypes.h"

// "除权日期: yyyy-mm-dd" and "每十股: 送.. 配.. 配股价.. 红利.." of a rights record.
QString CQDateLine(const TPower& p);
QString CQItemsLine(const TPower& p);

class TZtoCQInfoGraphic : public TZtoBaseGraphic {
  public:
    const TPower* mpPowerInfo = nullptr;

  protected:
    void DrawContent() override;
};
