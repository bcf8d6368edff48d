/*
 * Checks which rectangles a picture transition draws at a given moment, without drawing anything.
 * EffectStep reads the elapsed time from a StreamEvent and returns a list of EffectDraw entries,
 * which the tests compare with lists built by Pic and Old. The event also remembers what earlier
 * steps have drawn, so the calls on one event form a sequence with rising times, and a fresh event
 * is made for each case. The order and dither tables are tested on their own, since the mosaic,
 * block and dissolve effects depend on them.
 */
#include "media/stream_effects.h"

#include <gtest/gtest.h>

#include <set>

namespace {

StreamEvent Effect(StreamOp op, int variant, uint32_t duration) {
    StreamEvent e;
    e.op = op;
    e.variant = variant;
    e.duration = duration;
    return e;
}

// Takes the event by reference because EffectStep updates its progress; a copy would draw the
// first step again at every call.
std::vector<EffectDraw> At(StreamEvent& e, uint32_t t, MediaRect r) {
    e.elapsed = t;
    return EffectStep(e, r);
}

// The source rectangle is relative to the picture, while x and y are window coordinates.
EffectDraw Pic(int sx, int sy, int w, int h, int x, int y) {
    EffectDraw d;
    d.source = MediaRect{sx, sy, w, h};
    d.x = x;
    d.y = y;
    return d;
}

// Same geometry, but the source is the saved copy of the old window contents.
EffectDraw Old(int sx, int sy, int w, int h, int x, int y) {
    EffectDraw d = Pic(sx, sy, w, h, x, y);
    d.kind = EffectDraw::kSaved;
    return d;
}

}  // namespace

TEST(StreamEffects, MosaicOrderGivesAPermutationForEveryCellCount) {
    for (int v : {1, 2, 4, 8}) {
        std::set<std::pair<int, int>> cells;
        // One table of 64 entries serves all grid sizes by skipping: a 2 x 2 mosaic uses entries
        // 0, 16, 32 and 48, a 4 x 4 one each fourth entry. Reordering the table must therefore
        // keep these subsets free of duplicates and inside the smaller grid.
        int step = 64 / (v * v);
        for (int k = 0; k < v * v; ++k) {
            int c = kMosaicOrder[k * step][0], r = kMosaicOrder[k * step][1];
            EXPECT_LT(c, v);
            EXPECT_LT(r, v);
            cells.insert({c, r});
        }
        EXPECT_EQ(cells.size(), size_t(v * v)) << v;
    }
    std::set<std::pair<int, int>> blocks;
    for (const auto& b : kBlockOrder) blocks.insert({b[0], b[1]});
    EXPECT_EQ(blocks.size(), 64u);
}

TEST(StreamEffects, DitherAndFadePatterns) {
    // Patterns run from 0, nothing selected, to 16, everything. A dissolve may start empty, while
    // a fade starts at 1 and so shows something from its first step. Times past the duration stay
    // at 16.
    EXPECT_EQ(DissolvePattern(0, 100), 0);
    EXPECT_EQ(DissolvePattern(50, 100), 8);
    EXPECT_EQ(DissolvePattern(99, 100), 16);
    EXPECT_EQ(DissolvePattern(500, 100), 16);
    EXPECT_EQ(DissolvePattern(0, 0), 16);  // no duration: the final state
    EXPECT_EQ(FadePattern(0, 100), 1);
    EXPECT_EQ(FadePattern(99, 100), 16);
    EXPECT_EQ(FadePattern(0, 0), 16);
    // pattern 8 is a checkerboard, pattern 16 selects everything
    EXPECT_EQ(kDitherPatterns[8][0] ^ kDitherPatterns[8][1], 0xFF);
    for (uint8_t row : kDitherPatterns[16]) EXPECT_EQ(row, 0xFF);
    std::vector<uint8_t> bits = DitherPatternBitmap(3, 40, 10);  // 40 dots: 8 bytes a row
    ASSERT_EQ(bits.size(), 80u);
    // Five bytes would hold 40 dots, but rows are padded to 4-byte units. The pattern is written
    // into the padding too, as byte 7 shows.
    EXPECT_EQ(bits[8 * 1 + 7], 0xAA);   // row 1, last byte
    EXPECT_EQ(bits[8 * 3], 0x88);       // row 3
    EXPECT_EQ(bits[8 * 9], 0xAA);       // row 9 repeats row 1
    // 16 is the last pattern, so 17 gives an empty result.
    EXPECT_TRUE(DitherPatternBitmap(17, 8, 8).empty());
}

TEST(StreamEffects, WipeDrawsOnlyTheNewBandFromEachEdge) {
    MediaRect r{10, 20, 40, 80};
    // A quarter of 400 ms uncovers 80 / 4 = 20 rows or 40 / 4 = 10 columns. The picture stays
    // still, so the source offset plus the window origin gives the target: bottom up starts at row
    // 60, drawn at 20 + 60 = 80.
    struct Case { int variant; EffectDraw first, second; } cases[] = {
        {1, Pic(0, 0, 40, 20, 10, 20), Pic(0, 20, 40, 20, 10, 40)},   // top down
        {2, Pic(0, 60, 40, 20, 10, 80), Pic(0, 40, 40, 20, 10, 60)},  // bottom up
        {3, Pic(0, 0, 10, 80, 10, 20), Pic(10, 0, 10, 80, 20, 20)},   // from the left
        {4, Pic(30, 0, 10, 80, 40, 20), Pic(20, 0, 10, 80, 30, 20)},  // from the right
    };
    for (const Case& c : cases) {
        StreamEvent e = Effect(StreamOp::kWipePicture, c.variant, 400);
        EXPECT_EQ(At(e, 100, r), std::vector<EffectDraw>{c.first}) << c.variant;
        EXPECT_EQ(At(e, 200, r), std::vector<EffectDraw>{c.second}) << c.variant;
        EXPECT_TRUE(At(e, 200, r).empty());  // nothing new
    }
    StreamEvent zero = Effect(StreamOp::kWipePicture, 1, 0);
    // With no duration the first step already draws the whole picture.
    EXPECT_EQ(At(zero, 0, r), std::vector<EffectDraw>{Pic(0, 0, 40, 80, 10, 20)});
}

TEST(StreamEffects, RevealPushAndSlideMoveTheirParts) {
    MediaRect r{0, 0, 40, 80};
    StreamEvent reveal = Effect(StreamOp::kRevealPicture, 1, 400);
    // Unlike a wipe, the picture itself moves, so the part drawn and the place it lands on differ:
    // rows 60 to 79 appear at the top.
    EXPECT_EQ(At(reveal, 100, r), std::vector<EffectDraw>{Pic(0, 60, 40, 20, 0, 0)});  // its bottom enters first
    StreamEvent revealRight = Effect(StreamOp::kRevealPicture, 3, 400);
    EXPECT_EQ(At(revealRight, 100, r), std::vector<EffectDraw>{Pic(0, 0, 10, 80, 30, 0)});

    StreamEvent push = Effect(StreamOp::kPushPicture, 1, 400);
    std::vector<EffectDraw> first = At(push, 100, r);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].kind, EffectDraw::kSaveBack);  // the old contents are kept once
    EXPECT_EQ(first[1], Old(0, 0, 40, 60, 0, 20));
    EXPECT_EQ(first[2], Pic(0, 0, 40, 20, 0, 0));
    // The saved copy is reused, so no second save appears. Both parts are drawn in full again
    // because the old contents have moved: 40 rows of each at half time.
    EXPECT_EQ(At(push, 200, r), (std::vector<EffectDraw>{Old(0, 0, 40, 40, 0, 40), Pic(0, 0, 40, 40, 0, 0)}));

    StreamEvent slide = Effect(StreamOp::kSlidePicture, 4, 400);
    std::vector<EffectDraw> s = At(slide, 100, r);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1], Old(0, 0, 30, 80, 10, 0));
    EXPECT_EQ(s[2], Pic(30, 0, 10, 80, 0, 0));
    // At the end nothing of the old contents is left in view, so the picture is the only entry.
    EXPECT_EQ(At(slide, 400, r), std::vector<EffectDraw>{Pic(0, 0, 40, 80, 0, 0)});
}

TEST(StreamEffects, MosaicAndBlocksGrowInTheirOrders) {
    MediaRect r{0, 0, 80, 40};
    StreamEvent mosaic = Effect(StreamOp::kMosaicPicture, 2, 400);
    // 4 cells of 40 x 20; at t = 0 one cell, at 100 two
    EXPECT_EQ(At(mosaic, 0, r), std::vector<EffectDraw>{Pic(0, 0, 40, 20, 0, 0)});
    // The cell count is elapsed * cells / duration + 1, so 100 * 4 / 400 + 1 = 2, and only the
    // cell that is new since the last step is returned.
    EXPECT_EQ(At(mosaic, 100, r), std::vector<EffectDraw>{Pic(40, 20, 40, 20, 40, 20)});  // (1,1)
    EXPECT_FALSE(mosaic.done);
    StreamEvent eight = Effect(StreamOp::kMosaicPicture, 8, 100);
    // 99 * 64 / 100 + 1 is 64, so the mosaic is complete, and marked done, just before its time is
    // up.
    EXPECT_EQ(At(eight, 99, r).size(), 64u);
    EXPECT_TRUE(eight.done);

    // The 8 x 8 grid has blocks of 10 x 5 here. Variants 0 and 1 read the same pair with column
    // and row exchanged.
    struct Case { int variant; EffectDraw firstBlock; } cases[] = {
        {2, Pic(0, 0, 10, 5, 0, 0)},    // outer ring first
        {3, Pic(0, 0, 10, 5, 0, 0)},
        {0, Pic(30, 20, 10, 5, 30, 20)},  // centre first: pair (4, 3) at column 3, row 4
        {1, Pic(40, 15, 10, 5, 40, 15)},  // pair (4, 3) at column 4, row 3
    };
    for (const Case& c : cases) {
        StreamEvent e = Effect(StreamOp::kBlockPicture, c.variant, 640);
        EXPECT_EQ(At(e, 0, r), std::vector<EffectDraw>{c.firstBlock}) << c.variant;
    }
    StreamEvent second = Effect(StreamOp::kBlockPicture, 2, 640);
    At(second, 0, r);
    // 640 ms for 64 blocks is one block each 10 ms.
    EXPECT_EQ(At(second, 10, r), std::vector<EffectDraw>{Pic(10, 0, 10, 5, 10, 0)});  // (0,1): column 1, row 0
    // A late step catches up with everything outstanding, 64 - 2 = 62 blocks; after that there is
    // nothing to draw.
    EXPECT_EQ(At(second, 10000, r).size(), 62u);
    EXPECT_TRUE(At(second, 20000, r).empty());
}

// Every edge of the moving effects a quarter of the way in (40 x 80: bands
// of 20 rows or 10 columns): which part of the picture enters where, and
// where the old window contents go.
TEST(StreamEffects, EveryVariantOfTheMovingEffectsAtAQuarter) {
    MediaRect r{0, 0, 40, 80};
    // Reveal moves the picture only, push moves the old contents over a picture that stays in
    // place, and slide moves both. Variants 3 and 4 name opposite sides: push 3 enters at the left
    // edge, slide 3 at the right. In the push and slide rows the two parts together cover the
    // window, 60 + 20 rows or 30 + 10 columns.
    struct Case { StreamOp op; int variant; std::vector<EffectDraw> parts; } cases[] = {
        {StreamOp::kRevealPicture, 1, {Pic(0, 60, 40, 20, 0, 0)}},   // from the top, its bottom first
        {StreamOp::kRevealPicture, 2, {Pic(0, 0, 40, 20, 0, 60)}},   // from the bottom, its top first
        {StreamOp::kRevealPicture, 3, {Pic(0, 0, 10, 80, 30, 0)}},   // from the right, its left first
        {StreamOp::kRevealPicture, 4, {Pic(30, 0, 10, 80, 0, 0)}},   // from the left, its right first
        {StreamOp::kPushPicture, 1, {Old(0, 0, 40, 60, 0, 20), Pic(0, 0, 40, 20, 0, 0)}},
        {StreamOp::kPushPicture, 2, {Old(0, 20, 40, 60, 0, 0), Pic(0, 60, 40, 20, 0, 60)}},
        {StreamOp::kPushPicture, 3, {Old(0, 0, 30, 80, 10, 0), Pic(0, 0, 10, 80, 0, 0)}},
        {StreamOp::kPushPicture, 4, {Old(10, 0, 30, 80, 0, 0), Pic(30, 0, 10, 80, 30, 0)}},
        {StreamOp::kSlidePicture, 1, {Old(0, 0, 40, 60, 0, 20), Pic(0, 60, 40, 20, 0, 0)}},
        {StreamOp::kSlidePicture, 2, {Old(0, 20, 40, 60, 0, 0), Pic(0, 0, 40, 20, 0, 60)}},
        {StreamOp::kSlidePicture, 3, {Old(10, 0, 30, 80, 0, 0), Pic(0, 0, 10, 80, 30, 0)}},
        {StreamOp::kSlidePicture, 4, {Old(0, 0, 30, 80, 10, 0), Pic(30, 0, 10, 80, 0, 0)}},
    };
    for (const Case& c : cases) {
        StreamEvent e = Effect(c.op, c.variant, 400);
        std::vector<EffectDraw> drawn = At(e, 100, r);
        // The first step of an effect that moves the old contents starts with the save entry. It
        // is dropped so that the table lists the visible parts alone; reveal rows have none to
        // drop.
        if (!drawn.empty() && drawn.front().kind == EffectDraw::kSaveBack) drawn.erase(drawn.begin());
        EXPECT_EQ(drawn, c.parts) << StreamOpName(c.op) << " " << c.variant;
    }
}
