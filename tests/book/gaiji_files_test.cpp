// The gaiji font files of a discovered subbook: their names, their place in
// the subbook's directory, and where each glyph lies in them.
#include "tests/book/book_test_env.h"

namespace {

using bookwriter::BookWriter;
using bookwriter::Bytes;
using bookwriter::SubbookWriter;

// A font file: header at 8, glyphs from 2048; every byte of glyph k is k.
Bytes FontFile(int width, int height, uint16_t firstCode, int glyphs) {
    Bytes b(2048, 0);
    b[8] = uint8_t(width);
    b[9] = uint8_t(height);
    b[10] = uint8_t(firstCode >> 8);
    b[11] = uint8_t(firstCode);
    b[12] = uint8_t(glyphs >> 8);
    b[13] = uint8_t(glyphs);
    for (int k = 1; k <= glyphs; ++k) b.insert(b.end(), size_t(width / 8 * height), uint8_t(k));
    return b;
}

class GaijiFilesTest : public BookTest {};

TEST_F(GaijiFilesTest, BlankPaddedNamesOpenInTheSubbooksGaijiDirectoryUnderARootWithBlanks) {
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    sub.SetGaijiFont(false, 0, "GAI16F", FontFile(16, 16, 0xA121, 95));  // stored with two trailing blanks
    sub.narrowFontNames[0] = "N A16";                                     // a blank inside the name
    sub.AddFile("GAIJI/NA16", FontFile(8, 16, 0xB021, 3));
    book.WriteTo(files, "C:\\my books\\");
    ListDirectories("C:\\my books\\");
    ASSERT_EQ(DiscoverBooks(), 1);
    Subbook* s = FirstSubbook();
    EXPECT_STREQ(s->catalog->wideFontNames[0], "GAI16F  ");
    EXPECT_STREQ(s->path, "C:\\my books\\DICT");

    ASSERT_EQ(LoadGaijiFonts(s), 1);
    ASSERT_TRUE(s->gaijiFonts);
    GaijiFontSet& set = *s->gaijiFonts;
    EXPECT_EQ(set.wide.glyphCount, 95);
    EXPECT_EQ(set.narrow.glyphCount, 3);
    EXPECT_EQ(set.narrow.firstHigh, 0xB0);
    EXPECT_EQ(set.narrow.firstLow, 0x21);

    // One row of 94 cells after the first code is glyph 95, the last in the file.
    const uint8_t nextRow[2] = {0xA2, 0x21};
    ASSERT_EQ(LoadGaijiGlyph(s, &set.wide, 0, nextRow), 1);
    const std::vector<uint8_t>* wide = CachedGaijiGlyph(&set, 0, nextRow);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(*wide, std::vector<uint8_t>(32, uint8_t(~95)));

    const uint8_t third[2] = {0xB0, 0x23};
    ASSERT_EQ(LoadGaijiGlyph(s, &set.narrow, 1, third), 1);
    const std::vector<uint8_t>* narrow = CachedGaijiGlyph(&set, 1, third);
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->size(), 32u);
    for (size_t row = 0; row < 16; ++row) {
        EXPECT_EQ((*narrow)[row * 2], uint8_t(~3)) << row;
        EXPECT_EQ((*narrow)[row * 2 + 1], 0) << row;
    }
    EXPECT_TRUE(reports.ids.empty());
}

}  // namespace
