// TCommodity: values read from the security's first finance record.
#include "Commodity.h"

namespace {

// Expresses num as a percentage of den, e.g. Ratio(25, 200) gives 12.5; a zero denominator gives 0
// instead of dividing by zero.
float Ratio(float num, float den) {
    return den != 0 ? num / den * 100.0f : 0;
}

}  // namespace

// Each expansion defines a getter that copies one field of the finance record, or gives 0 when the
// security has no finance record.
#define ZT_FIN_FIELD(prop, field)        \
    float TCommodity::prop() const {     \
        return Fin() ? Fin()->field : 0; \
    }

ZT_FIN_FIELD(msAShare, m_fAShare)
ZT_FIN_FIELD(msBShare, m_fBShare)
ZT_FIN_FIELD(msEarnPS, m_fEarnPS)
ZT_FIN_FIELD(msAssetPS, m_fAssetPS)
ZT_FIN_FIELD(msAllProfit, m_fAllProfit)
ZT_FIN_FIELD(msNetProfit, m_fNetProfit)
ZT_FIN_FIELD(msProfitInc, m_fProfitInc)
ZT_FIN_FIELD(msAsset, m_fAsset)
ZT_FIN_FIELD(msFloatAsset, m_fFloatAsset)
ZT_FIN_FIELD(msFixedAsset, m_fFixedAsset)
ZT_FIN_FIELD(msIntAsset, m_fIntAsset)
ZT_FIN_FIELD(msMainIncome, m_fMainIncome)
ZT_FIN_FIELD(msRONA, m_fRONA)
ZT_FIN_FIELD(msAllDebet, m_fAllDebet)
ZT_FIN_FIELD(msHolderEquity, m_fHoderEquity)
ZT_FIN_FIELD(msCapitalFund, m_fCapitalFund)
ZT_FIN_FIELD(msAccuFundPS, m_fAccuFundPS)

#undef ZT_FIN_FIELD

float TCommodity::msMainProfitRate() const {
    return Fin() ? Ratio(Fin()->m_fMainProfit, Fin()->m_fMainIncome) : 0;
}

float TCommodity::msAssetDebetRate() const {
    return Fin() ? Ratio(Fin()->m_fAsset, Fin()->m_fAllDebet) : 0;
}

float TCommodity::msIPIA() const {
    return Fin() ? Ratio(Fin()->m_fInvestProfit, Fin()->m_fAllProfit) : 0;
}

// Maps the last four decimal digits of the report time, month and day, to a quarter: 331 gives 1,
// 630 gives 2, 930 gives 3 and 1231 gives 4. Any other ending, or no record, gives 255.
uint8_t TCommodity::mbyPeriod() const {
    if (!Fin()) return 255;
    switch (Fin()->m_tRepTime % 10000) {
        case 331:
            return 1;
        case 630:
            return 2;
        case 930:
            return 3;
        case 1231:
            return 4;
        default:
            return 255;
    }
}

float TCommodity::msPE() const {
    const float eps = msEarnPS();
    // A report date that is no quarter end cannot be annualised; the period byte 255 would
    // inflate the ratio 64-fold, so such a report gives no ratio.
    if (eps == 0 || mbyPeriod() == 255) return 0;
    // Annualises earnings by the period. With period 2, price 10 and earnings per share 0.5, the
    // result is 2 * 10 / (0.5 * 4) = 10, since annual earnings are 0.5 * 4 / 2 = 1.
    return static_cast<float>(mbyPeriod()) * msNew() / (eps * 4);
}

float TCommodity::msPB() const {
    const float aps = msAssetPS();
    return aps != 0 ? msNew() / aps : 0;
}
