#include "CellFormat.h"

#include <cmath>
#include <cstdio>

#include "core/Commodity.h"
#include "core/Field.h"
#include "core/NetTypes.h"
#include "core/NumberText.h"

namespace {

constexpr double kEpsilon = 1e-6;

// Numbers are ASCII, so they skip the UTF-8 decoder.
QString Int(int64_t v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return QString::fromLatin1(buf, n);
}

QString Fixed(double v, int decimals) {
    char buf[64];
    const size_t n = FormatFixed(buf, sizeof buf, v, decimals);
    return QString::fromLatin1(buf, static_cast<qsizetype>(n));
}

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int64_t Rounded(double v) { return std::llround(v); }

bool IsStock(TCommodityType t) { return t == ctSTOCK || t == ctSTOCKB; }
bool IsFutureLike(TCommodityType t) { return t == ctOPTION || t == ctFUTURE || t == ctFTR_IDX; }

bool HasFinanceData(const TCommodity& c) {
    return !c.mpCommFin.mpFinance.empty() && c.mpCommFin.mpFinance[0].m_wMarket != 0;
}

struct TFaceWriter {
    TCellFace* out;
    // A value with the column's colour.
    void Plain(QString text) { out->text = std::move(text); }
    void Colored(QString text, const QColor& color) {
        out->text = std::move(text);
        out->color = color;
    }
    // The condition failed: "--", white where the rule would colour.
    void Missing(bool colours) {
        out->text = QStringLiteral("--");
        if (colours) out->color = plcolor::kWhite;
    }
};

}  // namespace

QColor GetUpDownColor(double reference, double value) {
    const double d = value - reference;
    if (d > kEpsilon) return plcolor::kUp;
    if (d < -kEpsilon) return plcolor::kDown;
    return plcolor::kWhite;
}

QColor WindowsColor(int32_t bgr) {
    const uint32_t v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

bool HasFundFlow(const TCommodity& c) {
    const TCommodityType t = c.meCommType();
    const uint16_t pre = c.mwExcPre();
    if (IsStock(t)) return pre == kPrefixSH || pre == kPrefixSZ;
    return t == ctINDEX && pre == kPrefixPlank;
}

TListFieldsType GetListFieldsType(TCommodityType type) {
    switch (type) {
        case ctINDEX: return lftIndex;
        case ctFUTURE:
        case ctFTR_IDX: return lftFuture;
        case ctCOMM: return lftCommodity;
        case ctEXCHANGE: return lftExchange;
        default: return lftStock;
    }
}

void FormatCell(const TField& field, const TCommodity& c, const TCellContext& ctx,
                TCellFace* out) {
    out->text.clear();
    out->color = WindowsColor(field.miFontColor);
    out->icon = ciNone;
    out->iconNumber = 0;
    TFaceWriter w{out};

    const int prec = c.mbyPrec();
    const double last = c.msNew();
    const double close = c.msLastClose();
    const TCommodityType type = c.meCommType();
    const QColor lastColor = GetUpDownColor(close, last);

    // Percent-like values shown when they are set or the security has traded.
    auto percent = [&](double v, const QColor& color) {
        if (std::fabs(v) > 0 || last > 0) {
            w.Colored(Fixed(v, 2), color);
        } else {
            w.Missing(true);
        }
    };
    // Prices of the day coloured against the previous close.
    auto dayPrice = [&](double v) {
        if (v > 0) {
            w.Colored(Fixed(v, prec), GetUpDownColor(close, v));
        } else {
            w.Missing(true);
        }
    };
    auto positiveInt = [&](int64_t v) {
        if (v > 0) {
            w.Plain(Int(v));
        } else {
            w.Missing(false);
        }
    };
    auto finance = [&](double v, int decimals, bool shown) {
        if (shown) {
            w.Plain(Fixed(v, decimals));
        } else {
            w.Missing(false);
        }
    };
    auto financeTenth = [&](double v) {
        if (HasFinanceData(c)) {
            w.Plain(Int(Rounded(v / 10)));
        } else {
            w.Missing(false);
        }
    };

    switch (field.meID) {
        case fidXH:
            if (ctx.plType == pltConSel) {
                out->icon = c.mbChecked ? ciCheckBoxChecked : ciCheckBox;
            } else {
                w.Plain(QString::number(ctx.row));
            }
            break;
        case fidName:
            w.Plain(Text(c.mstrName()));
            if (ctx.inWatchlist && !ctx.watchlistView) out->color = plcolor::kWatchlist;
            break;
        case fidCode: w.Plain(Text(c.mstrCode())); break;
        case fidXJ:
            if (last > 0) {
                w.Colored(Fixed(last, prec), lastColor);
            } else {
                w.Missing(true);
            }
            break;
        case fidZhangFu: percent(c.msRisePercent(), lastColor); break;
        case fidZhangDie:
            // Without a last price the difference would be minus the previous close.
            if (last > 0) {
                w.Colored(Fixed(c.msRise(), prec), lastColor);
            } else {
                w.Missing(true);
            }
            break;
        case fidZLJLR:
            if (HasFundFlow(c) && c.mGetDayStat(0) != nullptr) {
                const int64_t v = Rounded(c.msInflow() / 10000.0);
                w.Colored(Int(v), GetUpDownColor(0, static_cast<double>(v)));
            } else {
                w.Missing(true);
            }
            break;
        case fid5DayZF: percent(c.ms7DayRisePercent(), GetUpDownColor(c.ms7DayClose(), last)); break;
        case fid20DayZF:
            percent(c.ms30DayRisePercent(), GetUpDownColor(c.ms30DayClose(), last));
            break;
        case fidSSHY: {
            const std::string industry = c.mstrIndustry();
            if (industry.empty()) {
                w.Missing(false);
            } else {
                w.Plain(Text(industry));
            }
            break;
        }
        case fidZhangSu: percent(c.msRiseRate(), GetUpDownColor(0, c.msRiseRate())); break;
        case fidXS: positiveInt(c.mi64ManualNewVol); break;
        case fidZongShou: positiveInt(c.mi64Volume()); break;
        case fidLB: {
            const double v = c.msVolRate();
            if (v > 0 || (v == 0 && last > 0)) {
                w.Plain(Fixed(v, 2));
            } else {
                w.Missing(false);
            }
            break;
        }
        case fidHSL: {
            const double v = c.msTurnover();
            if (v > 0) {
                w.Plain(Fixed(v, 2));
            } else {
                w.Missing(false);
            }
            break;
        }
        case fidZE: {
            if (c.mi64Amount() > 0) {
                w.Plain(Int(Rounded(static_cast<double>(c.mi64Amount()) / 10000.0)));
            } else {
                w.Missing(false);
            }
            break;
        }
        case fidZuoShou:
            if (close > 0) {
                w.Colored(Fixed(close, prec), plcolor::kWhite);
            } else {
                w.Missing(true);
            }
            break;
        case fidJK: dayPrice(c.msOpen()); break;
        case fidZG: dayPrice(c.msHigh()); break;
        case fidZuiDi: dayPrice(c.msLow()); break;
        case fidJJ: dayPrice(c.msAvg()); break;
        case fidZhenFu: {
            const double v = c.msSwingPercent();
            if (v > 0 || (v == 0 && last > 0)) {
                w.Plain(Fixed(v, 2));
            } else {
                w.Missing(false);
            }
            break;
        }
        case fidWBuyJ: dayPrice(c.mGetBuyPrice(0)); break;
        case fidWSellJ: dayPrice(c.mGetSellPrice(0)); break;
        case fidNP:
            if (c.mi64InnerVol() > 0) {
                w.Colored(Int(c.mi64InnerVol()), plcolor::kDown);
            } else {
                w.Missing(true);
            }
            break;
        case fidWP:
            if (c.mi64OuterVol() > 0) {
                w.Colored(Int(c.mi64OuterVol()), plcolor::kUp);
            } else {
                w.Missing(true);
            }
            break;
        case fidNWB: {
            const double v = c.msInOutRate();
            if (v > 0) {
                // Less selling than buying into the book is the bullish side.
                w.Colored(Fixed(v, 2), GetUpDownColor(v, 1.0));
            } else {
                w.Missing(true);
            }
            break;
        }
        case fidWC: {
            const int64_t v = c.mnBuySellDiff();
            if (v != 0 || (c.mnBuy() != 0 && c.mnSell() != 0)) {
                w.Colored(Int(v), GetUpDownColor(0, static_cast<double>(v)));
            } else {
                w.Missing(true);
            }
            break;
        }
        case fidWB:
            if (c.mnBuy() >= 1 && c.mnSell() >= 1) {
                const double v = c.msBuySellRate();
                w.Colored(Fixed(v, 2), GetUpDownColor(0, v));
            } else {
                w.Missing(true);
            }
            break;
        case fidZGB:
        case fidLTGB: {
            const int64_t shares = field.meID == fidZGB ? c.mi64TotalIssued() : c.mi64FloatIssued();
            if (IsStock(type) && shares > 0) {
                w.Plain(Int(Rounded(static_cast<double>(shares) * c.mwVolUnit() / 10000.0)));
            } else {
                w.Missing(false);
            }
            break;
        }
        case fidLTAG: {
            const double v = c.msAShare();
            if (v > 0) w.Plain(Int(Rounded(v))); else w.Missing(false);
            break;
        }
        case fidLTBG: {
            const double v = c.msBShare();
            if (v > 0) w.Plain(Int(Rounded(v))); else w.Missing(false);
            break;
        }
        case fidLTBL: {
            const double v = c.msFloatPercent();
            if (v >= 0) w.Plain(Fixed(v, 2)); else w.Missing(false);
            break;
        }
        case fidGDRS:
        case fidRJCGS:
        case fidJTSYL: w.Missing(false); break;
        case fidZSZ: {
            const int64_t v = c.mi64TotalValue();
            if (v > 0) w.Plain(Int(Rounded(static_cast<double>(v) / 10000.0))); else w.Missing(false);
            break;
        }
        case fidLTSZ: {
            const int64_t v = c.mi64FloatValue();
            if (v > 0) w.Plain(Int(Rounded(static_cast<double>(v) / 10000.0))); else w.Missing(false);
            break;
        }
        case fidDTSYL: {
            const double v = c.msPE();
            finance(v, 2, v != 0 || (HasFinanceData(c) && last > 0));
            break;
        }
        case fidSJL: {
            const double v = c.msPB();
            finance(v, 2, v != 0 || (HasFinanceData(c) && last > 0));
            break;
        }
        case fidMGSY: {
            const double v = c.msEarnPS();
            finance(v, 3, v != 0 || (HasFinanceData(c) && c.mi64TotalIssued() > 0));
            break;
        }
        case fidMGJZC: {
            const double v = c.msAssetPS();
            finance(v, 3, v != 0 || (HasFinanceData(c) && c.mi64TotalIssued() > 0));
            break;
        }
        case fidLRZE: financeTenth(c.msAllProfit()); break;
        case fidJLR: financeTenth(c.msNetProfit()); break;
        case fidZCZJ: financeTenth(c.msAsset()); break;
        case fidLDZC: financeTenth(c.msFloatAsset()); break;
        case fidGDZC: financeTenth(c.msFixedAsset()); break;
        case fidWXZC: financeTenth(c.msIntAsset()); break;
        case fidZYYWSR: financeTenth(c.msMainIncome()); break;
        case fidFZHJ: financeTenth(c.msAllDebet()); break;
        case fidGDQYHJ: financeTenth(c.msHolderEquity()); break;
        case fidGJJ: financeTenth(c.msCapitalFund()); break;
        case fidJLRZZL: finance(c.msProfitInc(), 3, HasFinanceData(c)); break;
        case fidMGGJJ: finance(c.msAccuFundPS(), 3, HasFinanceData(c)); break;
        case fidZJCSYL: finance(c.msRONA(), 2, HasFinanceData(c)); break;
        case fidZYLRL:
            finance(c.msMainProfitRate(), 2, HasFinanceData(c) && c.msMainIncome() != 0);
            break;
        case fidZCFZBL:
            finance(c.msAssetDebetRate(), 2, HasFinanceData(c) && c.msAllDebet() != 0);
            break;
        case fidTZSYZB:
            finance(c.msIPIA(), 2, HasFinanceData(c) && c.msAllProfit() != 0);
            break;
        case fidLZG:
            if (type != ctINDEX) {
                w.Plain(QStringLiteral("-"));
            } else if (c.mstrLeader.empty()) {
                w.Missing(false);
            } else {
                w.Plain(Text(c.mstrLeader));
            }
            break;
        case fidZDFB:
            if (type == ctINDEX) {
                const int flat = std::max(0, int{c.mwMemberCnt} - c.mwUpCnt - c.mwDownCnt);
                w.Plain(QStringLiteral("%1;%2;%3;").arg(c.mwUpCnt).arg(flat).arg(c.mwDownCnt));
            }
            break;
        case fidGPS:
            if (type == ctINDEX && c.mwMemberCnt != 0) {
                w.Plain(QString::number(c.mwMemberCnt));
            } else {
                w.Missing(false);
            }
            break;
        case fidCC: {
            const int64_t v = c.mcOpenInterest();
            if (IsFutureLike(type) && (v != 0 || last > 0)) w.Plain(Int(v)); else w.Missing(false);
            break;
        }
        case fidZCC: {
            // Futures keep the previous open interest in the float-share field.
            const int64_t v = static_cast<uint32_t>(static_cast<uint64_t>(c.mi64FloatIssued()));
            if (IsFutureLike(type) && (v > 0 || last > 0)) w.Plain(Int(v)); else w.Missing(false);
            break;
        }
        case fidZC: {
            const int64_t v = c.miAddInterest();
            if (IsFutureLike(type) && (v != 0 || last > 0)) w.Plain(Int(v)); else w.Missing(false);
            break;
        }
        case fidJSJ: {
            const double v = c.msSettlePrice();
            if ((IsFutureLike(type) || type == ctCOMM) && v > 0) {
                w.Colored(Fixed(v, prec), GetUpDownColor(0, v));
            } else {
                w.Missing(true);
            }
            break;
        }
        case fidZJSJ:
            if ((IsFutureLike(type) || type == ctCOMM) && close > 0) {
                w.Colored(Fixed(close, prec), plcolor::kWhite);
            } else {
                w.Missing(true);
            }
            break;
        case fidBuy1L: {
            const int64_t v = c.mGetBuyVol(0);
            if (v != 0) w.Plain(Int(v)); else w.Missing(false);
            break;
        }
        case fidSell1L: {
            const int64_t v = c.mGetSellVol(0);
            if (v != 0) w.Plain(Int(v)); else w.Missing(false);
            break;
        }
        case fidTag:
            if (c.miTag == 0) {
                out->icon = ciPen;
            } else if (c.miTag >= 1 && c.miTag <= 9) {
                out->icon = ciNumber;
                out->iconNumber = c.miTag;
            }
            break;
        case fidDeLei:
            if (c.mMines.size() == 1) {
                out->icon = ciStar;
            } else if (c.mMines.size() > 1) {
                out->icon = ciDoubleArrow;
            }
            break;
        case fidPreAlert:
            if (ctx.hasAlert) out->icon = ciBell;
            break;
    }
}
