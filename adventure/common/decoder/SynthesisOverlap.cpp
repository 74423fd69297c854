// The long window of a stream, and the windowing and overlap-add of the eight
// block types with the half block kept from the previous frame.
#include <cmath>

#include "decoder/Synthesis.h"
#include "decoder/generated/DecoderConstants.h"

// At 32000 Hz mono gets the second long window and stereo the sine window; at 24000 Hz both get
// the second.
bool TXCUsesSecondLongWindow(uint32_t sampleRate, uint16_t channelCount)
{
    return sampleRate < 24001 || (channelCount == 1 && sampleRate <= 32000);
}

namespace {

// Rising half of a sine. Entries n and 1023 - n are the sine and cosine of one angle, so their
// squares add up to 1, apart from rounding.
struct SineWindow {
    float values[1024];
    SineWindow()
    {
        const double pi = 3.14159265358979323846;
        for (int n = 0; n < 1024; ++n)
            values[n] = static_cast<float>(std::sin(pi * (n + 0.5) / 2048.0));
    }
};

}  // namespace

const float* TXCLongWindow(uint32_t sampleRate, uint16_t channelCount)
{
    if (TXCUsesSecondLongWindow(sampleRate, channelCount))
        return kTXCSecondLongWindow;
    // Built on the first call that needs it; C++ makes this initialisation safe between threads.
    static const SineWindow sine;
    return sine.values;
}

void TXCChooseLongWindow(float* window, uint32_t sampleRate, uint16_t channelCount)
{
    const float* chosen = TXCLongWindow(sampleRate, channelCount);
    for (int n = 0; n < 1024; ++n)
        window[n] = chosen[n];
}

namespace {

// Long slope over the whole frame (types 0 and 1).
void LongLeft(const float* w, const float* x, const float* h, float* o)
{
    // Each round uses one coefficient from the upper half of x and one history value to write two
    // mirrored outputs: i = 0 reads x[512] and h[511] and writes o[0] and o[1023]. The history
    // must be the raw half block left by KeepLongRight.
    for (int i = 0; i < 512; ++i) {
        const float xv = x[512 + i], hv = h[511 - i];
        o[i] = kTXCOverlapScale * (w[i] * xv - w[1023 - i] * hv);
        o[1023 - i] = -kTXCOverlapScale * (w[1023 - i] * xv + w[i] * hv);
    }
}

// Finished samples from the history, a short slope, then the flat part of a
// long transform (types 2, 4 to 7).
void ShortLeft(const float* s, const float* x, const float* h, float* o)
{
    // These values were scaled when they were stored, so they are copied unchanged.
    for (int n = 0; n < 448; ++n)
        o[n] = h[n];
    for (int i = 0; i < 64; ++i) {
        const float xv = x[960 + i], hv = h[511 - i];
        o[448 + i] = kTXCOverlapScale * s[i] * xv - 8.0f * kTXCOverlapScale * s[127 - i] * hv;
        o[575 - i] = -kTXCOverlapScale * s[127 - i] * xv - 8.0f * kTXCOverlapScale * s[i] * hv;
    }
    for (int n = 0; n < 448; ++n)
        o[576 + n] = -kTXCOverlapScale * x[959 - n];
}

// Keeps the lower half raw; the next frame's long slope applies window and scale.
void KeepLongRight(const float* x, float* h)
{
    for (int n = 0; n < 512; ++n)
        h[n] = x[n];
}

void KeepShortRight(const float* x, float* h)
{
    for (int n = 0; n < 448; ++n)
        h[n] = -kTXCOverlapScale * x[511 - n];
    // The short slope reads this tail with a factor of 8 times the scale, which suits raw
    // short-window coefficients. Dividing by 8 here brings a long transform to the same footing.
    for (int i = 0; i < 64; ++i)
        h[448 + i] = x[i] / 8.0f;
}

// Short overlap of a previous part p with a current window cw: 128 samples.
void ShortOverlap(const float* s, const float* p, const float* cw, float* v)
{
    for (int i = 0; i < 64; ++i) {
        const float cv = cw[64 + i], pv = p[63 - i];
        v[i] = 8.0f * kTXCOverlapScale * (s[i] * cv - s[127 - i] * pv);
        v[127 - i] = -8.0f * kTXCOverlapScale * (s[127 - i] * cv + s[i] * pv);
    }
}

// Leaves the history in the same layout as KeepShortRight: 448 finished samples, then 64 values
// for the next short slope. The old history has to be used up before the new one is written over
// it.
void EightShort(const float* s, const float* x, float* h, float* o)
{
    float v[128];
    for (int n = 0; n < 448; ++n)
        o[n] = h[n];
    ShortOverlap(s, h + 448, x, o + 448);
    for (int w = 1; w < 4; ++w)
        ShortOverlap(s, x + 128 * (w - 1), x + 128 * w, o + 448 + 128 * w);
    // This overlap straddles the frame end, so it goes through v: 64 samples finish the output and
    // 64 open the new history.
    ShortOverlap(s, x + 128 * 3, x + 128 * 4, v);
    for (int i = 0; i < 64; ++i) {
        o[960 + i] = v[i];
        h[i] = v[64 + i];
    }
    for (int w = 5; w < 8; ++w)
        ShortOverlap(s, x + 128 * (w - 1), x + 128 * w, h + 64 + 128 * (w - 5));
    for (int i = 0; i < 64; ++i)
        h[448 + i] = x[128 * 7 + i];
}

}  // namespace

void TXCOverlapAdd(const TXCSynthesis& synthesis, int32_t type, const float* x, float* history, float* output)
{
    if (type == 3) {
        EightShort(synthesis.shortWindow, x, history, output);
        return;
    }
    // The left slope runs first because it reads the history that the right side then overwrites.
    if (TXCLeftSlopeIsLong(type))
        LongLeft(synthesis.longWindow, x, history, output);
    else
        ShortLeft(synthesis.shortWindow, x, history, output);
    if (TXCRightSlopeIsLong(type))
        KeepLongRight(x, history);
    else
        KeepShortRight(x, history);
}
