/*
 * Keeps the K-line horizontal layout in reference pixels inside vp: body width, gap, left offset
 * and zoom scale, plus the visible bar count and the gap remembered when line mode began.
 * SetReferenceWidth and Reset set the start layout. ZoomStep changes body and gap and then calls
 * Recount to refit the bar count and centring; ZoomToRange sets all of these itself. BarAt and XOf
 * map between screen x and drawn bar indices through the header's scaled accessors.
 */
#include "KLineViewport.h"

#include <algorithm>
#include <cmath>

void TKLineViewport::SetReferenceWidth(float w) {
    W = std::max(w, 100.0f);
    Reset();
}

void TKLineViewport::Reset() {
    vp.msBarSpace = kStartBody;
    vp.msBarOffset = kStartGap;
    msOffsetValue = kStartGap;
    const float body = vp.msBarSpace, gap = vp.msBarOffset;
    // Example with W 1600: body + gap is 19.290124, (1600 - 12.860083) / 19.290124 truncates to 82
    // bars, and the offset is (1600 - 19.290124 * 81 - 12.860083) / 2, about 12.32.
    miVisibleBars = std::max(1, static_cast<int>(std::trunc((W - body) / (body + gap))));
    vp.msBarStart = (W - (body + gap) * static_cast<float>(miVisibleBars - 1) - body) / 2;
}

void TKLineViewport::SetCentreWidth(int centreWidth) {
    // A centre of 0 or fewer pixels gives scale 1; a centre 800 pixels wide with W 1600 gives 0.5.
    vp.msZoomScale = centreWidth > 0 ? static_cast<float>(centreWidth) / W : 1;
}

bool TKLineViewport::ZoomStep(bool zoomOut) {
    // Products in extended precision, stored as singles, so five steps out from the start
    // body land on exactly one pixel.
    using L = long double;
    float& body = vp.msBarSpace;
    float& gap = vp.msBarOffset;
    if (zoomOut) {
        if (body != 1) {
            const auto next = static_cast<float>(static_cast<L>(body) * 0.6L);
            // Whatever path the zoom took, a body down to a pixel is line mode.
            if (next <= 1.000001f) {
                // The gap at the moment line mode begins is kept so that zooming in later can
                // return to it.
                msOffsetValue = gap;
                body = 1;
            } else {
                body = next;
            }
        }
        gap = static_cast<float>(static_cast<L>(gap) * 0.6L);
    } else if (body != 1) {
        const L next = static_cast<L>(body) * 5 / 3;
        // The largest body is refused unchanged. From the start body, three steps in reach about
        // 59.54, and the next would be about 99.2, so it returns false.
        if (next > kMaxBody) return false;
        body = static_cast<float>(next);
        gap = static_cast<float>(static_cast<L>(gap) * 5 / 3);
    } else {
        const float before = gap;
        gap = static_cast<float>(static_cast<L>(gap) * 5 / 3);
        // Line mode is left only on a step that begins with the gap already back at the remembered
        // value, within 1e-6. Body 5/3 and that gap are then restored.
        if (before >= msOffsetValue - 0.000001f) {
            gap = msOffsetValue;
            body = static_cast<float>(L(5) / 3);
        }
    }
    Recount();
    return true;
}

void TKLineViewport::Recount() {
    const float body = vp.msBarSpace, gap = vp.msBarOffset;
    if (LineMode()) {
        // In line mode bars are spaced by the gap alone and start at 0.
        miVisibleBars = std::max(1, static_cast<int>(std::trunc((W - 1 - body) / gap)));
        vp.msBarStart = 0;
    } else {
        miVisibleBars = std::max(1, static_cast<int>(std::trunc((W - 1 - body) / (body + gap))));
        vp.msBarStart = (W - 1 - (body + gap) * static_cast<float>(miVisibleBars - 1) - body) / 2;
    }
}

void TKLineViewport::ZoomToRange(int count) {
    count = std::max(count, kMinRange);
    miVisibleBars = count;
    const auto n = static_cast<float>(count);
    // More bars than reference pixels gives line mode with a fractional gap; for example, 3200
    // bars in 1600 gives a gap of 0.5.
    if (n >= W) {
        vp.msBarSpace = 1;
        vp.msBarStart = 0;
        vp.msBarOffset = W / n;
        msOffsetValue = vp.msBarOffset;
        return;
    }
    // The step is truncated to hundredths. For example, 24 bars in 1600 gives a step of 66.66, an
    // offset of 0.08, a body of 44.44 and a gap of 22.22.
    const float step = std::trunc(W * 100 / n) / 100;
    vp.msBarStart = (W - n * step) / 2;
    float body = step / 3 * 2;
    // A step of about 1.5 or less gives a body of at most about a pixel, so line mode takes the
    // whole step as its gap.
    if (body - 1 < 0.000001f) {
        vp.msBarSpace = 1;
        vp.msBarOffset = step;
        msOffsetValue = step;
    } else {
        vp.msBarSpace = body;
        vp.msBarOffset = step - body;
    }
}

int TKLineViewport::BarAt(float u) const {
    const float body = Body(), start = Start(), step = Step();
    if (u <= body / 2 + start || step <= 0) return 0;
    // Example with a start of 12.32, a body of 12.86 and a step of 19.29: u = 50 gives 1.62, which
    // rounds to bar 2.
    const int k = static_cast<int>(std::nearbyint((u - start - body / 2) / step));
    return std::clamp(k, 0, std::max(0, vp.miCouldDrawedBars - 1));
}

int TKLineViewport::XOf(int k) const {
    return static_cast<int>(std::nearbyint(Start() + Body() / 2 + static_cast<float>(k) * Step()));
}
