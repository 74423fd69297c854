/*
 * Undoes joint stereo on two spectra in place: a mix frame at most adds A to B, while other frames
 * get sum and difference in the bands their mask marks.
 */
#include "decoder/Synthesis.h"

void TXCStereoProcess(const TXCStereoFrame& frame, float* a, float* b)
{
    if (frame.channelMode == TXCChannelMode::Mix) {
        // Mix: the sum channel is formed unless the frame is M/S coded, in
        // which case B already is the sum.
        if (!frame.msFlag)
            for (int i = 0; i < kTXCSamplesPerFrame; ++i)
                b[i] += a[i];
        return;
    }
    if (!frame.msFlag || frame.msMask == nullptr || frame.groupEnds == nullptr || frame.bandEnds == nullptr ||
        frame.windowCount < 1 || frame.windowLength < 1 || frame.windowCount * frame.windowLength > kTXCSamplesPerFrame)
        return;
    // The window index runs on across groups because groupEnds holds exclusive ends: with ends 3
    // and 8, mask row 0 covers windows 0 to 2 and row 1 covers 3 to 7.
    int window = 0;
    for (int g = 0; g < frame.groupCount; ++g) {
        const uint8_t* mask = frame.msMask + g * frame.bandsPerWindow;
        for (; window < frame.groupEnds[g] && window < frame.windowCount; ++window) {
            const int first = window * frame.windowLength;
            int start = 0;
            for (int band = 0; band < frame.bandsPerWindow; ++band) {
                int end = frame.bandEnds[band];
                // Clipping keeps a band from spilling into the next window's coefficients.
                if (end > frame.windowLength)
                    end = frame.windowLength;
                if (mask[band] != 0)
                    for (int i = first + start; i < first + end; ++i) {
                        // Both results need the old values; a = 1, b = 3 gives b = 4, a = 2.
                        const float sum = b[i] + a[i];
                        const float difference = b[i] - a[i];
                        b[i] = sum;
                        a[i] = difference;
                    }
                start = end;
            }
        }
    }
}
