// The indicator drawer's catalogue record, rows, range, scale, ticks and hit tests; its
// drawing is in ZtoIndDrawerDraw.cpp.
#include "ZtoIndDrawer.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "AnalysisGraphics.h"
#include "ZBInterface.h"
#include "ZtoKLineDrawer.h"
#include "shell/ViewKinds.h"

namespace {

// Threshold below which a value span counts as zero, so that no division by a near-zero width
// takes place.
constexpr float kEps = 0.000001f;

bool EqualsNoCase(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Bits 0–7 are red, 8–15 green and 16–23 blue; the top byte is ignored. For example, 0x00FF0000
// gives pure blue.
QColor IndColour(uint32_t c) {
    return QColor::fromRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                           static_cast<int>((c >> 16) & 0xFF));
}

TZtoIndDrawer::TZtoIndDrawer(std::string name, TAnalysisGraphics* owner)
    : mOwnerAsGph(owner), mstrIndName_(std::move(name)) {
    // The record is looked up once, here. Without an owner or an engine the pointer stays null and
    // the state becomes indNoIndError.
    if (owner != nullptr && owner->Engine() != nullptr)
        mpIndicator_ = owner->Engine()->mGetPIndByName(mstrIndName_);
    // A name the catalogue no longer has is shown with its state message, never as a
    // silently empty window.
    mValidState = mpIndicator_ != nullptr ? indRight : indNoIndError;
}

TZtoIndDrawer::~TZtoIndDrawer() = default;

uint16_t TZtoIndDrawer::mGetIndCode() const {
    // The index is looked up by name on every call rather than stored, so it follows the engine's
    // current catalogue.
    if (mOwnerAsGph == nullptr || mOwnerAsGph->Engine() == nullptr) return kNoIndIndex;
    return mOwnerAsGph->Engine()->mGetIndIndex(mstrIndName_);
}

int TZtoIndDrawer::mGetIndValCount() const {
    return mpIndicator_ != nullptr ? mpIndicator_->mbyValCount : 0;
}

bool TZtoIndDrawer::mIsMainBoll() const {
    return mbMainAsis() && EqualsNoCase(mstrIndName_, "BOLL");
}

void TZtoIndDrawer::mSetCount(int n) {
    n = std::max(n, 0);
    // Skips the resize when both the bar count and the number of rows the record asks for are
    // unchanged.
    if (n == mValues.mBars() && mValues.mRowCount() == mGetIndValCount()) return;
    mValues.mSetCount(mpIndicator_, n);
}

bool TZtoIndDrawer::mRowValue(int row, int bar, float* value) const {
    // Rejects out-of-range rows and bars first, then rows with no float array (marker rows) and
    // bars marked invalid.
    if (row < 0 || row >= mValues.mRowCount() || bar < 0 || bar >= mValues.mBars()) return false;
    const float* v = mValues.mValues(row);
    if (v == nullptr || !mValues.mValid(row)[bar]) return false;
    *value = v[bar];
    return true;
}

const TASPass& TZtoIndDrawer::Pass() const {
    return mOwnerAsGph->mPass();
}

bool TZtoIndDrawer::SemiLog() const {
    const TASPass& p = Pass();
    // Semi-log applies only in the price window and needs a positive minimum below the maximum.
    // For example, msMin 0 falls back to linear.
    return p.main && p.coord == cordSemi && msMin > 0 && msMax > msMin;
}

int TZtoIndDrawer::DrawnCount() const {
    const TASBarWindow& w = Pass().win;
    // Otherwise only bars the rows actually hold are counted. For example, 100 held bars, first 90
    // and count 30 give 10.
    if (mIndType_ == ditKline) return w.count;
    return std::clamp(mValues.mBars() - w.first, 0, w.count);
}

void TZtoIndDrawer::TakeGeometry(const QRect& rect) {
    const TASBarGeometry& g = Pass().geo;
    mBarSpaceing = g.body;
    mHalfWidth = g.half;
    mOffset = g.step;
    mStart = g.start;
    mDrawRect = rect;
    mHeight = static_cast<float>(rect.height());
}

// ---- Range ----

bool TZtoIndDrawer::ScanRows(float* max, float* min, int* maxIdx, int* minIdx) const {
    // hi starts at the lowest sentinel and lo at the highest, so the first finite value replaces
    // both.
    float hi = kNoMax, lo = kNoMin;
    int hiIdx = -1, loIdx = -1;
    const int first = Pass().win.first;
    const int n = DrawnCount();
    auto take = [&](float v, int i) {
        // NaN and infinite values never widen the range.
        if (!std::isfinite(v)) return;
        if (v > hi) hi = v, hiIdx = i;
        if (v < lo) lo = v, loIdx = i;
    };
    for (int row = 0; row < mValues.mRowCount(); ++row) {
        const bool* ok = mValues.mValid(row);
        if (const float* v = mValues.mValues(row)) {
            // Only the drawn bars [first, first+n) are scanned, not the whole series.
            for (int i = first; i < first + n; ++i)
                if (ok[i]) take(v[i], i);
        } else if (const TStickMark* m = mValues.mMarks(row)) {
            for (int i = first; i < first + n; ++i) {
                // Each present marker contributes both its top and its bottom.
                if (!ok[i] || !m[i].present()) continue;
                take(m[i].msTop, i);
                take(m[i].msBottom, i);
            }
        }
    }
    // False when no row held a valid, finite value in the drawn bars; the outputs are then left
    // untouched.
    if (hi == kNoMax || lo == kNoMin) return false;
    *max = hi;
    *min = lo;
    *maxIdx = hiIdx;
    *minIdx = loIdx;
    return true;
}

bool TZtoIndDrawer::mGetMainValueLimit(float* max, float* min, int* minIdx, int* maxIdx) {
    const TZtoKLineDrawer* k = mOwnerAsGph->mMainKLineDrawer();
    // BOLL, or a window without a candle drawer, scans its own rows. Every other main-chart
    // indicator copies the candles' range and indexes. Note that this method takes the min index
    // before the max index, the reverse of ScanRows.
    if (mIsMainBoll() || k == nullptr) {
        if (ScanRows(max, min, maxIdx, minIdx)) return true;
        *max = *min = 0;
        *maxIdx = *minIdx = -1;
        return false;
    }
    *max = k->msMyMax;
    *min = k->msMyMin;
    *maxIdx = k->miMaxIdx;
    *minIdx = k->miMinIdx;
    return k->mbHasRange;
}

void TZtoIndDrawer::mGetDataValueLimit() {
    // Reset first, so every early return leaves a 0..0 range with mbHasRange false.
    msMyMax = msMyMin = 0;
    miMaxIdx = miMinIdx = -1;
    mbHasRange = false;
    if (mpIndicator_ == nullptr || mValidState != indRight) return;
    const TIndicator& ind = *mpIndicator_;
    float hi = 0, lo = 0;
    int hiIdx = -1, loIdx = -1;
    if (ind.mbMainAsis) {
        // The arguments follow mGetMainValueLimit's min-index-then-max-index order.
        mbHasRange = mGetMainValueLimit(&hi, &lo, &loIdx, &hiIdx);
    } else if (const int lines = static_cast<int>(ind.maCoordVal[0]); lines >= 2) {
        // Fixed coordinate lines fix the range, whatever the data.
        const int n = std::min(lines, kMaxCoordVals - 1);
        // maCoordVal[0] holds the number of fixed lines, and entries 1..n hold their values,
        // capped to the array. For example, lines at 20, 50 and 80 give a range of 20..80 whatever
        // the data.
        hi = kNoMax;
        lo = kNoMin;
        for (int i = 1; i <= n; ++i) {
            hi = std::max(hi, ind.maCoordVal[static_cast<size_t>(i)]);
            lo = std::min(lo, ind.maCoordVal[static_cast<size_t>(i)]);
        }
        // The range counts as present here even though both bar indexes stay -1.
        mbHasRange = true;
    } else {
        mbHasRange = ScanRows(&hi, &lo, &hiIdx, &loIdx);
        // With no data the range collapses to 0..0, and the checks below are skipped.
        if (!mbHasRange) hi = lo = 0;
        for (int row = 0; row < mValues.mRowCount() && mbHasRange; ++row) {
            // A volume-stick row anchors the scale at zero. For example, data 120..300 becomes
            // 0..300.
            if (ind.maValDrawStyle[static_cast<size_t>(row)] == dsVolStick) {
                lo = 0;
                hi = std::max(hi, 0.0f);
                break;
            }
        }
        // A single fixed line (BIAS's zero) cannot span a scale: the data does, and the
        // line stays in view.
        if (lines == 1 && mbHasRange) {
            // For example, data -3..-1 with a single line at 0 becomes -3..0.
            hi = std::max(hi, ind.maCoordVal[1]);
            lo = std::min(lo, ind.maCoordVal[1]);
        }
    }
    msMyMax = hi;
    msMyMin = lo;
    miMaxIdx = hiIdx;
    miMinIdx = loIdx;
}

// ---- Scale and ticks ----

void TZtoIndDrawer::mGetScale() {
    const float h = Pass().height;
    mHeight = h;
    // The map uses the combined window range msMax/msMin, not this drawer's own range.
    mMap = SemiLog() ? TASValueMap::Semi(msMax, msMin, h) : TASValueMap::Linear(msMax, msMin, h);
    msScale = static_cast<float>(mMap.scale);
    // msScale2 spans mMax/mMin, which hold the ticks chosen by the last mComputeTeethBeforeDraw,
    // run after this method in a pass; a span of kEps or less gives 1.
    const float w = mMax - mMin;
    msScale2 = w > kEps ? h / w : 1.0f;
}

void TZtoIndDrawer::mComputeAutoTeeth(float height) {
    AutoTeeth(&mTeeth, msMax, msMin, height, 3);
}

void TZtoIndDrawer::mComputeTeethBeforeDraw() {
    // Without a range, nothing is added below, and mMax/mMin keep their previous values.
    mTeeth.Clear();
    const float h = Pass().height;
    if (mbHasRange && mpIndicator_ != nullptr && mValidState == indRight) {
        const TIndicator& ind = *mpIndicator_;
        const int lines = std::min(static_cast<int>(ind.maCoordVal[0]), kMaxCoordVals - 1);
        // Main-chart indicators and records with no fixed lines get automatic ticks.
        if (lines <= 0 || ind.mbMainAsis) {
            mComputeAutoTeeth(h);
        } else if (lines == 1) {
            // With one fixed line, ticks sit only at the scale's top (y 0) and bottom (y h).
            mTeeth.Add(msMax, 0);
            mTeeth.Add(msMin, h);
        } else {
            // The fixed lines are added from the last stored to the first, each at its mapped y.
            // mMax then takes the last stored value and mMin the first.
            for (int i = lines; i >= 1; --i) {
                const float v = ind.maCoordVal[static_cast<size_t>(i)];
                mTeeth.Add(v, mLPtoDP(v));
            }
        }
    }
    // The first and last ticks become the top and bottom tick values that msScale2 uses on the
    // next pass.
    if (mTeeth.count > 0) {
        mMax = static_cast<float>(mTeeth.value[0]);
        mMin = static_cast<float>(mTeeth.value[static_cast<size_t>(mTeeth.count - 1)]);
    }
}

// ---- Value <-> y ----

float TZtoIndDrawer::mLPtoDP(float v) const {
    return mMap.Y(v);
}

float TZtoIndDrawer::mDPtoLP(float y) const {
    return static_cast<float>(mMap.Value(y));
}

float TZtoIndDrawer::mDPtoOriginLP(float y) const {
    const float w = msMax - msMin;
    // A span of kEps or less returns the top. Otherwise, with msMax 100, msMin 50 and mHeight 200
    // (4 px per unit), y 40 gives 100 - 40/4 = 90.
    if (!(w > kEps)) return msMax;
    return msMax - y / (mHeight / w);
}

float TZtoIndDrawer::mLPtoNewLP(float v) const {
    // Returns the value unchanged here.
    return v;
}

float TZtoIndDrawer::mDPToLp2(float y) const {
    return mDPtoLP(y);
}

// ---- Hit tests ----

bool TZtoIndDrawer::mGetDistance(QPointF pt, float* distance) {
    // Only a drawer with a record, the right state and filled rows can be hit.
    if (mpIndicator_ == nullptr || mValidState != indRight || mValues.mBars() == 0) return false;
    const TASPass& p = Pass();
    const TASBarGeometry& g = p.geo;
    const int n = DrawnCount();
    // A point left of the first bar's start never hits.
    if (n <= 0 || pt.x() < g.start) return false;
    const int k = g.IndexAt(static_cast<float>(pt.x()));
    if (k >= n) return false;
    const int i = p.win.first + k;
    const float h = p.height;
    bool hit = false;
    for (int row = 0; row < mValues.mRowCount(); ++row) {
        const float* v = mValues.mValues(row);
        const TDrawStyle style = mpIndicator_->maValDrawStyle[static_cast<size_t>(row)];
        // Marker rows (no float array) and styles that draw no line are skipped.
        if (v == nullptr || style == dsNoDraw || style == dsCrossDot || style == dsCircleDot)
            continue;
        const bool* ok = mValues.mValid(row);
        if (!ok[i] || !std::isfinite(v[i])) continue;
        float y = mLPtoDP(v[i]);
        // Between two valid bars, y is interpolated by the point's offset from bar k's centre. For
        // example, with step 10, a point 4 px right of the centre moves y 40% towards the next
        // bar's y.
        if (k + 1 < n && ok[i + 1] && std::isfinite(v[i + 1])) {
            const float t = (static_cast<float>(pt.x()) - g.CenterX(k)) / g.step;
            y += (mLPtoDP(v[i + 1]) - y) * t;
        }
        // Values below the window are measured from the bottom edge.
        y = std::min(y, h);
        const float d = std::fabs(static_cast<float>(pt.y()) - y);
        // *distance is both the threshold and the result, so the closest row wins and later
        // drawers must come closer still.
        if (d < *distance) {
            *distance = d;
            miSelectLine = row;
            hit = true;
        }
    }
    return hit;
}

int TZtoIndDrawer::mGetSelectLine(QPointF pt) {
    // The selection is saved and restored, so that a hover query with a 5 px threshold leaves
    // miSelectLine unchanged.
    const int keep = miSelectLine;
    float d = 5;
    const int row = mGetDistance(pt, &d) ? miSelectLine : -1;
    miSelectLine = keep;
    return row;
}
