/*
 * Turns a transition effect at its elapsed time into a list of copy operations, without touching a
 * canvas. The player's DrawEffect calls EffectStep for each run and carries out the returned draws
 * in order. Effects that add piece by piece keep their progress in the event's shown field, while
 * push and slide use started to save the old contents once. Both fields must survive between runs,
 * and setting shown back to 0 makes the next run draw those pieces again. The dither helpers pick
 * and expand the masks for dissolves and fades.
 */
#include "media/stream_effects.h"

#include <algorithm>

const uint8_t kDitherPatterns[kDitherPatternCount][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00, 0x88},
    {0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88}, {0x00, 0xAA, 0x00, 0x88, 0x00, 0xAA, 0x00, 0x88},
    {0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x44, 0xAA},
    {0x11, 0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA}, {0x55, 0xAA, 0x44, 0xAA, 0x55, 0xAA, 0x44, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0xAA, 0xDD, 0xAA, 0x55, 0xAA, 0xDD, 0xAA, 0x55},
    {0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77}, {0xAA, 0xDD, 0xAA, 0xFF, 0xAA, 0xDD, 0xAA, 0xFF},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF}, {0xEE, 0xFF, 0xAA, 0xFF, 0xEE, 0xFF, 0xAA, 0xFF},
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF}, {0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

// EffectStep reads this table with a stride of 64 / cells, so one order serves each grid size:
// every 4th entry must form a complete 4 x 4 grid and every 16th a complete 2 x 2 grid. A new
// order that breaks this would leave cells undrawn or place them outside the picture.
const uint8_t kMosaicOrder[64][2] = {
    {0, 0}, {6, 6}, {4, 2}, {1, 6}, {3, 2}, {7, 3}, {4, 4}, {7, 0}, {0, 3}, {2, 7}, {0, 5}, {5, 3}, {2, 0},
    {7, 7}, {5, 1}, {3, 6}, {1, 1}, {1, 4}, {4, 0}, {7, 4}, {2, 3}, {0, 7}, {5, 4}, {4, 7}, {0, 2}, {6, 2},
    {2, 4}, {7, 6}, {2, 1}, {1, 7}, {6, 0}, {3, 5}, {0, 1}, {5, 7}, {7, 2}, {0, 6}, {3, 3}, {6, 5}, {3, 4},
    {7, 1}, {3, 0}, {0, 4}, {5, 6}, {5, 2}, {1, 2}, {6, 4}, {2, 5}, {6, 7}, {1, 0}, {7, 5}, {1, 5}, {4, 1},
    {2, 2}, {5, 5}, {6, 1}, {4, 6}, {1, 3}, {6, 3}, {5, 0}, {4, 5}, {3, 1}, {2, 6}, {4, 3}, {3, 7},
};

const uint8_t kBlockOrder[64][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7},
    {6, 7}, {7, 7}, {7, 6}, {7, 5}, {7, 4}, {7, 3}, {7, 2}, {7, 1}, {7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0},
    {2, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6},
    {6, 5}, {6, 4}, {6, 3}, {6, 2}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5},
    {3, 5}, {4, 5}, {5, 5}, {5, 4}, {5, 3}, {5, 2}, {4, 2}, {3, 2}, {3, 3}, {3, 4}, {4, 4}, {4, 3},
};

std::vector<uint8_t> DitherPatternBitmap(int pattern, int width, int height) {
    if (pattern < 0 || pattern >= kDitherPatternCount || width <= 0 || height <= 0) return {};
    // Rows are rounded up to whole 32-bit words: a width of 33 gives (33 + 31) / 32 * 4 = 8 bytes.
    size_t stride = (size_t(width) + 31) / 32 * 4;
    std::vector<uint8_t> bits(stride * size_t(height));
    for (int y = 0; y < height; ++y)
        std::fill_n(bits.begin() + std::ptrdiff_t(size_t(y) * stride), stride, kDitherPatterns[pattern][y % 8]);
    return bits;
}

namespace {

// extent * t / d in 64 bits, the whole extent once t reaches d (or d is 0).
int Portion(int extent, uint32_t elapsed, uint32_t duration) {
    // The division rounds down, so the last pixel appears only at the full duration: an extent of
    // 200 gives 50 at 250 of 1000 ms and 199 at 999.
    if (duration == 0 || elapsed >= duration) return extent;
    return int(int64_t(extent) * elapsed / duration);
}

EffectDraw Picture(int sx, int sy, int w, int h, int x, int y) {
    EffectDraw d;
    d.kind = EffectDraw::kPicture;
    d.source = MediaRect{sx, sy, w, h};
    d.x = x;
    d.y = y;
    return d;
}

// The source is in coordinates of the whole back buffer, so callers add x and y to it; Picture
// takes coordinates relative to the picture.
EffectDraw Saved(int sx, int sy, int w, int h, int x, int y) {
    EffectDraw d = Picture(sx, sy, w, h, x, y);
    d.kind = EffectDraw::kSaved;
    return d;
}

}  // namespace

int DissolvePattern(uint32_t elapsed, uint32_t duration) {
    if (duration == 0) return kDitherPatternCount - 1;
    // With a duration of 1700, times 0 to 99 give pattern 0 and times from 1600 give 16. The
    // product is taken in 64 bits because elapsed * 17 can exceed 32.
    return int(std::min<uint64_t>(uint64_t(elapsed) * 17 / duration, kDitherPatternCount - 1));
}

int FadePattern(uint32_t elapsed, uint32_t duration) {
    if (duration == 0) return kDitherPatternCount - 1;
    // One pattern ahead of DissolvePattern: the first run at time 0 already gives 1, and 16 is
    // reached at 1500 of 1700.
    return int(std::min<uint64_t>(uint64_t(elapsed) * 17 / duration + 1, kDitherPatternCount - 1));
}

std::vector<EffectDraw> EffectStep(StreamEvent& e, MediaRect r) {
    std::vector<EffectDraw> out;
    const int x = r.x, y = r.y, w = r.width, h = r.height;
    const uint32_t t = e.elapsed, d = e.duration;
    switch (e.op) {
        case StreamOp::kDissolvePicture: {
            EffectDraw draw;
            draw.kind = EffectDraw::kDissolve;
            // For a dissolve this is the target rectangle in the view, not a part of the picture.
            // It is drawn whole at each run, so shown plays no part.
            draw.source = r;
            draw.x = x;
            draw.y = y;
            draw.pattern = DissolvePattern(t, d);
            out.push_back(draw);
            break;
        }
        case StreamOp::kWipePicture: {
            // only the newly uncovered band is drawn
            int extent = (e.variant <= 2) ? h : w;
            // The minimum keeps the band from going negative when shown is already past now. With
            // h = 100, shown 20 and now 50, variant 1 copies picture rows 20 to 49 to y + 20, and
            // variant 2 copies rows 50 to 79 to y + 50.
            int now = Portion(extent, t, d), before = std::min(e.shown, now);
            int band = now - before;
            if (band <= 0) break;
            switch (e.variant) {
                case 1: out.push_back(Picture(0, before, w, band, x, y + before)); break;
                case 2: out.push_back(Picture(0, h - now, w, band, x, y + h - now)); break;
                case 3: out.push_back(Picture(before, 0, band, h, x + before, y)); break;
                default: out.push_back(Picture(w - now, 0, band, h, x + w - now, y)); break;
            }
            e.shown = now;
            break;
        }
        case StreamOp::kRevealPicture: {
            int extent = (e.variant <= 2) ? h : w;
            // The picture itself moves in, so the whole visible strip is drawn at each run. With h
            // = 100 and s = 30, variant 1 puts the last 30 picture rows at the top edge.
            int s = Portion(extent, t, d);
            if (s <= 0) break;
            switch (e.variant) {
                case 1: out.push_back(Picture(0, h - s, w, s, x, y)); break;          // from the top
                case 2: out.push_back(Picture(0, 0, w, s, x, y + h - s)); break;      // from the bottom
                case 3: out.push_back(Picture(0, 0, s, h, x + w - s, y)); break;      // from the right
                default: out.push_back(Picture(w - s, 0, s, h, x, y)); break;         // from the left
            }
            break;
        }
        case StreamOp::kPushPicture:
        case StreamOp::kSlidePicture: {
            // The copy has to come before the first kSaved draw, which takes its strip from it.
            if (!e.started) {
                EffectDraw save;
                save.kind = EffectDraw::kSaveBack;
                out.push_back(save);
                e.started = true;
            }
            // A slide moves the picture along with the old contents; a push uncovers it in place.
            // For variant 1 with h = 100 and s = 30, a slide draws rows 70 to 99 at the top and a
            // push rows 0 to 29. In the horizontal variants the two ops also move the old contents
            // in opposite directions.
            bool slide = e.op == StreamOp::kSlidePicture;
            int extent = (e.variant <= 2) ? h : w;
            int s = Portion(extent, t, d);
            switch (e.variant) {
                case 1:  // the old contents move down
                    if (h - s > 0) out.push_back(Saved(x, y, w, h - s, x, y + s));
                    if (s > 0) out.push_back(slide ? Picture(0, h - s, w, s, x, y) : Picture(0, 0, w, s, x, y));
                    break;
                case 2:  // the old contents move up
                    if (h - s > 0) out.push_back(Saved(x, y + s, w, h - s, x, y));
                    if (s > 0)
                        out.push_back(slide ? Picture(0, 0, w, s, x, y + h - s) : Picture(0, h - s, w, s, x, y + h - s));
                    break;
                case 3:
                    if (slide) {  // in from the right, the old contents move left
                        if (w - s > 0) out.push_back(Saved(x + s, y, w - s, h, x, y));
                        if (s > 0) out.push_back(Picture(0, 0, s, h, x + w - s, y));
                    } else {      // uncovered from the left, the old contents move right
                        if (w - s > 0) out.push_back(Saved(x, y, w - s, h, x + s, y));
                        if (s > 0) out.push_back(Picture(0, 0, s, h, x, y));
                    }
                    break;
                default:
                    if (slide) {  // in from the left, the old contents move right
                        if (w - s > 0) out.push_back(Saved(x, y, w - s, h, x + s, y));
                        if (s > 0) out.push_back(Picture(w - s, 0, s, h, x, y));
                    } else {      // uncovered from the right, the old contents move left
                        if (w - s > 0) out.push_back(Saved(x + s, y, w - s, h, x, y));
                        if (s > 0) out.push_back(Picture(w - s, 0, s, h, x + w - s, y));
                    }
                    break;
            }
            break;
        }
        case StreamOp::kMosaicPicture: {
            int v = e.variant;
            // Only these grid sizes fit the order table; another value draws nothing, and 0 would
            // divide by zero below.
            if (v != 1 && v != 2 && v != 4 && v != 8) break;
            int cells = v * v;
            // The + 1 shows the first cell at time 0. A 4 x 4 grid at 500 of 1000 ms gives 16 *
            // 500 / 1000 + 1 = 9 cells, and only those from shown onwards are new.
            int count = d == 0 ? cells : int(std::min<uint64_t>(uint64_t(cells) * t / d + 1, uint64_t(cells)));
            int step = 64 / cells;
            int cw = w / v, ch = h / v;
            for (int k = e.shown; k < count; ++k) {
                int col = kMosaicOrder[k * step][0], row = kMosaicOrder[k * step][1];
                out.push_back(Picture(col * cw, row * ch, cw, ch, x + col * cw, y + row * ch));
            }
            e.shown = std::max(e.shown, count);
            // Once done, the event is no longer dispatched by the timer; smaller grids stay undone
            // and simply return no draws when all their cells are shown.
            if (v == 8 && e.shown >= 64) e.done = true;
            break;
        }
        case StreamOp::kBlockPicture: {
            int count = d == 0 ? 64 : int(std::min<uint64_t>(uint64_t(t) * 64 / d + 1, 64));
            int bw = w / 8, bh = h / 8;
            for (int k = e.shown; k < count; ++k) {
                // Variants 2 and 3 follow the spiral inward, the others outward from its end.
                // Swapping the pair mirrors the path: variant 2 begins along the top row, variant
                // 3 down the left column.
                bool fromStart = e.variant == 2 || e.variant == 3;
                const uint8_t* pair = kBlockOrder[fromStart ? k : 63 - k];
                bool columnIsB = e.variant == 2 || e.variant == 0;
                int col = columnIsB ? pair[1] : pair[0], row = columnIsB ? pair[0] : pair[1];
                out.push_back(Picture(col * bw, row * bh, bw, bh, x + col * bw, y + row * bh));
            }
            e.shown = std::max(e.shown, count);
            break;
        }
        default:
            break;
    }
    return out;
}
