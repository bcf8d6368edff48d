// Gaiji fonts: headers, glyph numbering, the cache layout, damaged fonts and
// the fonts of the features book.
#include <fstream>
#include <iterator>

#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

using bookwriter::Bytes;
using bookwriter::TextEncoder;

namespace {

// A font file: header at 8, glyphs from 2048; glyph k filled with byte k.
Bytes FontFile(int width, int height, uint16_t firstCode, uint16_t count, int glyphsStored) {
    // The count in the header is independent of glyphsStored, so a test can promise more glyphs
    // than the file holds. Width and height take one byte each; the first code and the count are
    // stored high byte first.
    Bytes b(2048, 0);
    b[8] = uint8_t(width);
    b[9] = uint8_t(height);
    b[10] = uint8_t(firstCode >> 8);
    b[11] = uint8_t(firstCode);
    b[12] = uint8_t(count >> 8);
    b[13] = uint8_t(count);
    size_t glyphBytes = size_t(width / 8) * size_t(height);
    for (int k = 1; k <= glyphsStored; ++k) {
        // The high half of a byte tells the glyph and the low half the place in it: glyph 2 of a
        // 16 x 16 font runs 0x20 to 0x2F twice over its 32 bytes. A wrong glyph or a shifted read
        // therefore shows up in the comparisons.
        for (size_t i = 0; i < glyphBytes; ++i) b.push_back(uint8_t(k * 16 + i % 16));
    }
    return b;
}

// The code of glyph 1 in the fonts here that start at 0xA121.
const uint8_t kFirst[2] = {0xA1, 0x21};

}  // namespace

TEST(Gaiji, GlyphNumbersRunOnAcrossRows) {
    GaijiFont font;
    font.firstHigh = 0xA1;
    font.firstLow = 0x21;
    font.glyphCount = 200;
    // A row holds the 94 low bytes 0x21 to 0x7E, and numbers start at 1: 0xA32A is 2 * 94 + 9 + 1
    // = 198. Codes before the first one, or past glyphCount, give 0, which means no glyph.
    struct Case { uint8_t hi, lo; int k; } cases[] = {
        {0xA1, 0x21, 1}, {0xA1, 0x7E, 94}, {0xA2, 0x21, 95}, {0xA3, 0x2A, 198},
        {0xA1, 0x20, 0}, {0xA0, 0x7E, 0}, {0xA3, 0x2D, 0} /* glyph 201 */,
    };
    for (const Case& c : cases) {
        uint8_t code[2] = {c.hi, c.lo};
        EXPECT_EQ(GaijiGlyphNumber(font, code), c.k) << std::hex << int(c.hi) << int(c.lo);
    }
}

TEST(Gaiji, LoadsHeadersAndCachesInvertedPaddedGlyphs) {
    CraftedBook book;
    book.dict.SetGaijiFont(false, 0, "WIDE16", FontFile(16, 16, 0xA121, 3, 3));
    book.dict.SetGaijiFont(true, 0, "NAR16", FontFile(8, 16, 0xA121, 2, 2));
    TextEncoder e;
    // The text uses wide glyph 2 and narrow glyph 1, then two codes that lie outside the three
    // wide glyphs. The load below must still succeed with those two in the text.
    e.Gaiji(0xA122).BeginNarrow().Gaiji(0xA121).EndNarrow().Gaiji(0xA1FF).Gaiji(0xA221);
    uint32_t at = book.AddText(e);
    Subbook* subbook = book.Publish();
    ASSERT_TRUE(subbook->gaijiFonts);
    GaijiFontSet& set = *subbook->gaijiFonts;
    EXPECT_EQ(set.fontHeight, 16);
    EXPECT_EQ(set.wide.width, 16);
    EXPECT_EQ(set.wide.glyphCount, 3);
    EXPECT_EQ(set.narrow.width, 8);
    EXPECT_EQ(set.narrow.glyphCount, 2);

    SearchHit hit;
    DecodedTextPtr text = ReadAt(subbook, at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(LoadGaijiForText(text.get()), 1);
    const uint8_t second[2] = {0xA1, 0x22};
    // The second argument chooses the cache: 0 for wide glyphs, 1 for narrow ones.
    const std::vector<uint8_t>* wide = CachedGaijiGlyph(&set, 0, second);
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->size(), 32u);  // 16 x 16: rows of two bytes, unpadded
    // Cached bits are the inverse of the stored ones: 0x20 becomes 0xDF, and the last byte, 0x2F,
    // becomes 0xD0.
    EXPECT_EQ((*wide)[0], uint8_t(~0x20));
    EXPECT_EQ((*wide)[31], uint8_t(~(0x20 + 15)));
    EXPECT_EQ(CachedGaijiGlyph(&set, 0, kFirst), nullptr);  // not in the text: not loaded
    const std::vector<uint8_t>* narrow = CachedGaijiGlyph(&set, 1, kFirst);
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->size(), 32u);  // 8 x 16: each row byte followed by a zero byte
    for (size_t row = 0; row < 16; ++row) {
        EXPECT_EQ((*narrow)[row * 2], uint8_t(~(0x10 + row))) << row;
        // The padding byte is plain zero and not inverted; it brings the 8-dot row up to 16 bits.
        EXPECT_EQ((*narrow)[row * 2 + 1], 0) << row;
    }
    // codes beyond the font load nothing
    const uint8_t beyond[2] = {0xA2, 0x21};
    // 0xA221 would be glyph 95 of a font that has 3.
    EXPECT_EQ(LoadGaijiGlyph(subbook, &set.wide, 0, beyond), 0);
    EXPECT_EQ(LoadGaijiGlyph(subbook, &set.wide, 0, second), 1);  // cached
    // The subbook gives up its font set here, so neither set nor the glyph pointers taken from it
    // may be used after this call.
    FreeGaijiFonts(subbook->gaijiFonts);
    EXPECT_FALSE(subbook->gaijiFonts);
}

TEST(Gaiji, DamagedAndMissingFonts) {
    // A header whose width or height cannot be used leaves the font with no glyphs but still
    // counts as loaded. A header cut short fails the whole load, so a bad narrow font takes the
    // good wide one with it. An overstated count is kept as it stands, and the damage shows only
    // when a glyph is read: with two 32-byte glyphs stored, glyph 3 would start at 2048 + 64,
    // exactly where the file ends.
    struct Case {
        const char* what;
        Bytes wide;         // empty: no wide font
        Bytes narrow;       // empty: no narrow font
        int loads;          // LoadGaijiFonts result
        bool hasFonts;
        int wideCount;
        int loadableGlyph;  // a wide glyph number that loads, 0 for none
        int failingGlyph;   // one that does not
        FaultKind loadFault, glyphFault;
    } cases[] = {
        {"no fonts at all", {}, {}, 1, true, 0, 0, 1, FaultKind::kNone, FaultKind::kNone},
        {"wide font only", FontFile(16, 16, 0xA121, 2, 2), {}, 1, true, 2, 2, 3, FaultKind::kNone, FaultKind::kNone},
        {"count lying beyond the file", FontFile(16, 16, 0xA121, 1000, 2), {}, 1, true, 1000, 2, 3, FaultKind::kNone,
         FaultKind::kTruncated},
        {"width not a multiple of 8", FontFile(12, 16, 0xA121, 5, 0), {}, 1, true, 0, 0, 1, FaultKind::kNone,
         FaultKind::kNone},
        {"zero height", FontFile(16, 0, 0xA121, 5, 0), {}, 1, true, 0, 0, 1, FaultKind::kNone, FaultKind::kNone},
        {"wide header cut short", Bytes(11, 0), {}, 0, false, 0, 0, 1, FaultKind::kTruncated, FaultKind::kNone},
        {"narrow header cut short", FontFile(16, 16, 0xA121, 2, 2), Bytes(3, 0), 0, false, 0, 0, 1,
         FaultKind::kTruncated, FaultKind::kNone},
        {"count of 0xFFFF", FontFile(24, 24, 0xA121, 0xFFFF, 1), {}, 1, true, 0xFFFF, 1, 2, FaultKind::kNone,
         FaultKind::kTruncated},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        if (!c.wide.empty()) book.dict.SetGaijiFont(false, 0, "WIDE16", c.wide);
        if (!c.narrow.empty()) book.dict.SetGaijiFont(true, 0, "NAR16", c.narrow);
        TextEncoder e;
        e.Text("字");
        book.AddText(e);
        Subbook* subbook = book.Publish();
        // Publishing has already loaded the fonts; dropping them lets the result and the fault
        // come from the call below.
        subbook->gaijiFonts.reset();
        BookFault loadFault, glyphFault;
        EXPECT_EQ(LoadGaijiFonts(subbook, &loadFault), c.loads) << c.what;
        EXPECT_EQ(loadFault.kind, c.loadFault) << c.what << ": " << DescribeFault(loadFault);
        ASSERT_EQ(bool(subbook->gaijiFonts), c.hasFonts) << c.what;
        if (!c.hasFonts) continue;
        GaijiFont& wide = subbook->gaijiFonts->wide;
        EXPECT_EQ(wide.glyphCount, c.wideCount) << c.what;
        // The inverse of GaijiGlyphNumber for fonts starting at 0xA121: 3 gives 0xA123, and 95
        // gives 0xA221.
        auto codeOf = [](int k, uint8_t out[2]) {
            out[0] = uint8_t(0xA1 + (k - 1) / 94);
            out[1] = uint8_t(0x21 + (k - 1) % 94);
        };
        uint8_t code[2];
        if (c.loadableGlyph) {
            codeOf(c.loadableGlyph, code);
            EXPECT_EQ(LoadGaijiGlyph(subbook, &wide, 0, code), 1) << c.what;
        }
        codeOf(c.failingGlyph, code);
        // A number past the count is simply no glyph and reports no fault; a number within the
        // count whose bytes are not in the file reports a truncated one.
        EXPECT_EQ(LoadGaijiGlyph(subbook, &wide, 0, code, &glyphFault), 0) << c.what;
        EXPECT_EQ(glyphFault.kind, c.glyphFault) << c.what << ": " << DescribeFault(glyphFault);
        if (glyphFault) { EXPECT_NE(glyphFault.file.find("\\gaiji\\WIDE16"), std::string::npos) << glyphFault.file; }
    }
}

TEST(Gaiji, GlyphsAreStretchedToTheLineButStayInTheirCell) {
    // Width is cut to the cell and never stretched, while height follows the line if stretching is
    // possible. sourceHeight is the number of glyph rows used: with stretching all 255 rows are
    // squeezed into 16, without it only the first 16 are taken.
    struct Case {
        const char* what;
        int fontWidth, fontHeight, cellWidth, lineHeight;
        bool canStretch;
        int width, height, sourceHeight;
    } cases[] = {
        {"16 x 16 at line height 16", 16, 16, 16, 16, true, 16, 16, 16},
        {"stretched to line height 24, width kept", 16, 16, 24, 24, true, 16, 24, 16},
        {"narrow 8 x 16 in a half cell", 8, 16, 8, 24, true, 8, 24, 16},
        {"248 x 255 in a 16-dot cell", 248, 255, 16, 16, true, 16, 16, 255},
        {"248 x 255, narrow cell", 248, 255, 8, 16, true, 8, 16, 255},
        {"no stretching: cut to the line", 248, 255, 16, 16, false, 16, 16, 16},
        {"no stretching: smaller glyph kept", 16, 16, 24, 24, false, 16, 16, 16},
        {"a cell of no width", 16, 16, 0, 16, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GaijiFont font;
        // Both sizes are single bytes, so 248 x 255 in the table is the largest font with a width
        // divisible by 8.
        font.width = uint8_t(c.fontWidth);
        font.height = uint8_t(c.fontHeight);
        GaijiPlacement p = PlaceGaijiGlyph(font, c.cellWidth, c.lineHeight, c.canStretch);
        EXPECT_EQ(p.width, c.width) << c.what;
        EXPECT_EQ(p.height, c.height) << c.what;
        EXPECT_EQ(p.sourceHeight, c.sourceHeight) << c.what;
        EXPECT_LE(p.width, c.cellWidth) << c.what;
        EXPECT_LE(p.height, c.lineHeight) << c.what;
    }
}

TEST(Gaiji, FontNamesAreMadeSafe) {
    // Trailing blanks are padding and do not keep a font from opening. Path parts, device names
    // and drive colons are refused.
    struct Case { const char* stored; bool opens; } cases[] = {
        {"GAI16F  ", true}, {"..\\X", false}, {"CON", false}, {"A:B", false}, {"", false},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        book.dict.AddFile("GAIJI/GAI16F", FontFile(16, 16, 0xA121, 1, 1));
        // The files X and CON really exist in the book, so a refusal of those names comes from the
        // name and not from a missing file.
        book.dict.AddFile("GAIJI/X", FontFile(16, 16, 0xA121, 1, 1));
        book.dict.AddFile("GAIJI/CON", FontFile(16, 16, 0xA121, 1, 1));
        TextEncoder e;
        e.Text("字");
        book.AddText(e);
        Subbook* subbook = book.Publish();
        // The name is written into the loaded catalog after publishing, so it reaches
        // OpenGaijiFile just as the table gives it.
        std::snprintf(subbook->catalog->wideFontNames[0], sizeof subbook->catalog->wideFontNames[0], "%s", c.stored);
        EXPECT_EQ(OpenGaijiFile(subbook, 16, 0).IsOpen(), c.opens) << c.stored;
        // A name that is there but not safe is a fault of the CATALOGS file; none is none.
        BookFault fault;
        // An unsafe name does not fail the load; it only shows in the fault.
        EXPECT_EQ(LoadGaijiFonts(subbook, &fault), 1) << c.stored;
        const bool unsafe = !c.opens && c.stored[0] != 0;
        EXPECT_EQ(fault.kind, unsafe ? FaultKind::kUnsafeName : FaultKind::kNone) << c.stored;
        if (unsafe) { EXPECT_EQ(fault.file, std::string(subbook->rootPath) + "catalogs"); }
    }
    // heights other than the four have no file
    CraftedBook book;
    // Size slot 1 is the font of height 24, as slot 0 is the one of height 16.
    book.dict.SetGaijiFont(false, 1, "GAI24F", FontFile(24, 24, 0xA121, 1, 1));
    TextEncoder e;
    e.Text("字");
    book.AddText(e);
    Subbook* subbook = book.Publish();
    EXPECT_TRUE(OpenGaijiFile(subbook, 24, 0).IsOpen());
    EXPECT_FALSE(OpenGaijiFile(subbook, 20, 0).IsOpen());
    EXPECT_FALSE(OpenGaijiFile(nullptr, 16, 0).IsOpen());
}

TEST(Gaiji, FeaturesBookGlyphsLoadForTheTextsThatUseThem) {
    std::string dir = PrebuiltBook("features");
    SKIP_IF_EMPTY(dir, "features book");
    LoadedBook book = LoadBook(dir);
    Subbook* features = book.Find("FEATURES");
    ASSERT_TRUE(features && features->gaijiFonts);
    const GaijiFontSet& set = *features->gaijiFonts;
    EXPECT_EQ(set.wide.width, 16);
    EXPECT_EQ(set.wide.height, 16);
    EXPECT_EQ(set.wide.glyphCount, 5);
    EXPECT_EQ(set.narrow.width, 8);
    EXPECT_EQ(set.narrow.glyphCount, 7);
    SearchHit hit = HitAt(features, 3408);  // たかはし【髙橋】
    DecodedTextPtr text(ReadEntryText(&hit));
    ASSERT_TRUE(text);
    EXPECT_EQ(LoadGaijiForText(text.get()), 1);
    // The set was taken before the text was loaded: LoadGaijiForText fills the caches of that same
    // set.
    const std::vector<uint8_t>* glyph = CachedGaijiGlyph(&set, 0, kFirst);
    ASSERT_NE(glyph, nullptr);
    std::ifstream in(SharedDir() + "books/prebuilt/features/FEATURES/GAIJI/GAI16F", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(file.size(), 2048u + 32u);
    // Glyph 1 lies right behind the 2048-byte header. At 16 x 16 its rows need no padding, so the
    // cache must match the file byte for byte once inverted.
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ((*glyph)[i], uint8_t(~file[2048 + i])) << i;
    const uint8_t second[2] = {0xA1, 0x22};
    // The font has five wide glyphs, but this one is not in the text, so it stays out of the
    // cache.
    EXPECT_EQ(CachedGaijiGlyph(&set, 0, second), nullptr);
}
