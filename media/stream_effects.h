// Transition effects of stream pictures as geometry: for an effect at a given
// elapsed time, which parts of the picture (or of the saved old window
// contents) are drawn where. The stream view only executes the result.
#pragma once
#include <cstdint>
#include <vector>

#include "media/media_devices.h"
#include "media/stream.h"

constexpr int kDitherPatternCount = 17;
// Row y of pattern i repeats kDitherPatterns[i][y mod 8]; a set bit selects the new picture.
extern const uint8_t kDitherPatterns[kDitherPatternCount][8];
// The bits of pattern i as a monochrome bitmap of width x height: rows padded
// to 32 bits, top row first, row y repeating kDitherPatterns[i][y mod 8].
std::vector<uint8_t> DitherPatternBitmap(int pattern, int width, int height);
// 64 cells (column, row) of an 8 x 8 grid.
extern const uint8_t kMosaicOrder[64][2];
// 64 blocks (a, b), a spiral from the outer ring inward.
extern const uint8_t kBlockOrder[64][2];

struct EffectDraw {
    enum Kind {
        kPicture,     // `source` of the picture to (x, y) of the view
        kSaved,       // `source` of the saved back buffer to (x, y) of the view
        kSaveBack,    // keep a copy of the back buffer first
        kDissolve,    // the picture through dither pattern `pattern` over the rectangle
    };
    Kind kind = kPicture;
    MediaRect source;
    int x = 0, y = 0;
    int pattern = 0;
    bool operator==(const EffectDraw&) const = default;
};

// Dither pattern of a dissolve at elapsed t of duration d: t * 17 / d (16 when
// d is 0, the final state).
int DissolvePattern(uint32_t elapsed, uint32_t duration);
// Pattern of a fade to black: min(t * 17 / d + 1, 16).
int FadePattern(uint32_t elapsed, uint32_t duration);

// One run of the effect event `e` (its op, variant and duration) over the
// picture's rectangle at the event's elapsed time. `e.shown` and `e.started`
// carry the progress between runs; `e.done` is set when the effect is complete
// by itself (the full mosaic of 8 x 8 cells).
std::vector<EffectDraw> EffectStep(StreamEvent& e, MediaRect rect);
