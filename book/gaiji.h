// External-character (gaiji) bitmap fonts of a subbook and their glyph cache.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct Subbook;

struct GaijiFont {
    uint8_t height = 0;
    uint8_t width = 0;
    uint8_t firstLow = 0;
    uint8_t firstHigh = 0;
    int glyphCount = 0;  // 0 when the font file is missing or unusable
    // glyphs[k - 1] holds glyph k once loaded: inverted bits, rows padded to 16 bits.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> glyphs;
};

struct GaijiFontSet {
    int fontHeight = 16;
    GaijiFont wide;
    GaijiFont narrow;
};

// Bytes per cached row: the glyph row rounded up to an even number of bytes.
inline int GaijiCachedStride(int width) { return ((width + 15) / 16) * 2; }

// How a glyph is copied into its cell: `width` columns and `sourceHeight`
// rows of the glyph go to a width x height area at the cell's corner. The
// glyph is stretched to the line height when the device can stretch and kept
// at its size otherwise, but never reaches past the cell: a font whose glyphs
// are wider or taller than the line (a 248 x 255 glyph in a 16-dot font file)
// would paint over the neighbouring characters.
struct GaijiPlacement {
    int width = 0;         // columns drawn, in glyph and cell alike
    int height = 0;        // rows of the cell painted
    int sourceHeight = 0;  // glyph rows they come from
    bool Empty() const { return width <= 0 || height <= 0 || sourceHeight <= 0; }
};
GaijiPlacement PlaceGaijiGlyph(const GaijiFont& font, int cellWidth, int lineHeight, bool canStretch);

// Glyph number of a code in a font (1 for the first code, running on across
// rows of 94 cells); 0 when the code is not in the font.
int GaijiGlyphNumber(const GaijiFont& font, const uint8_t codeBytes[2]);
// The cached bitmap of a code (inverted bits, rows padded to 16 bits), or
// null when it is not loaded. narrow selects the half-width font.
const std::vector<uint8_t>* CachedGaijiGlyph(const GaijiFontSet* fontSet, int narrow, const uint8_t codeBytes[2]);
