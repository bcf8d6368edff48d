/*
 * Checks the picture reader from the lookup in a picture table up to the loaded picture, its
 * palette and the plans for drawing and clipping. Most tests build a small book in memory: they
 * place tables and pictures in the text, name a table in the index where one is wanted, publish
 * the book and load a hand-made link. The text must be complete before it is published, since that
 * step hands its bytes to the file system. The features book tests read a prebuilt book from disk
 * instead and are skipped when there is none.
 */
#include "media/picture.h"

#include "media/media_bytes.h"
#include "media_fixture.h"
#include "tests/support/test_support.h"

using namespace mediawriter;

namespace {

// The number picks the entry in a picture table. Tests in which no table entry decides the result
// leave it at 1.
PictureSource ColourAt(const Subbook* s, BlockPosition p, uint16_t number = 1) {
    PictureSource link;
    link.mediaKind = kMediaColour;
    link.pictureNumber = number;
    link.block = p.block;
    link.offset = p.offset;
    link.subbook = s;
    return link;
}

// Unlike a BMP, plain rows have no header, so the size has to come from the link.
PictureSource MonoAt(const Subbook* s, BlockPosition p, uint16_t number, uint16_t w, uint16_t h) {
    PictureSource link = ColourAt(s, p, number);
    link.mediaKind = kMediaMonochrome;
    link.width = w;
    link.height = h;
    return link;
}

// The length is a big-endian 16-bit value behind the type byte. These three bytes come before the
// entries, which is why the tests pass the parser the table from byte 3 on.
uint16_t StoredLength(const Bytes& table) { return LoadBe16(table.data() + 1); }

}  // namespace

TEST(PictureTable, ChoosesCandidateThenScansThenFirst) {
    // The numbers are out of order, so that an index and a number cannot be mistaken for each
    // other. Colour picture 1 tries index 1 and finds it there. Monochrome picture 1 tries index
    // 0, meets number 7 and is found by the scan.
    std::vector<PictureTableEntry> e = {{7, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0x85, 0, 0}};
    struct Case { int kind; uint16_t number; int expected; } cases[] = {
        {kMediaColour, 1, 1},       // candidate n holds it
        {kMediaMonochrome, 1, 1},   // candidate n - 1 does not: scanned
        {kMediaMonochrome, 7, 0},   // candidate 6 outside: scanned
        {kMediaColour, 0x85, 3},    // high bit of the low byte: 133
        {kMediaColour, 99, 0},      // nowhere: first entry
        {kMediaMonochrome, 0, 0},   // candidate -1 is no index
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoosePictureEntry(e, c.kind, c.number), c.expected) << c.number;
    // An empty table is the one case here without an index, since a number that is not found falls
    // back to entry 0.
    EXPECT_EQ(ChoosePictureEntry({}, kMediaColour, 1), -1);
}

TEST(PictureTable, CountsOnlyEntriesWhollyInsideTheBody) {
    Bytes t = PictureTable(1, {{1, 0, 0}, {2, 0, 0}});
    std::span<const uint8_t> rest = std::span(t).subspan(3);
    EXPECT_EQ(ParsePictureTable(1, StoredLength(t), rest).size(), 2u);
    // One byte less cuts into the second entry, which then no longer counts, while the first
    // stays.
    EXPECT_EQ(ParsePictureTable(1, uint16_t(StoredLength(t) - 1), rest).size(), 1u);
    EXPECT_TRUE(ParsePictureTable(1, 2, rest).empty());
    // Type 3 is not a known table type, so its bytes are not taken for entries.
    EXPECT_TRUE(ParsePictureTable(3, StoredLength(t), rest).empty());
    // a length larger than the bytes at hand never reads past them
    EXPECT_EQ(ParsePictureTable(1, 0xFFFF, rest).size(), 2u);
    // The braces hold number, byte 4 and byte 5 of an entry.
    Bytes t2 = PictureTable(2, {{5, 1, 0}});
    auto e2 = ParsePictureTable(2, StoredLength(t2), std::span(t2).subspan(3));
    ASSERT_EQ(e2.size(), 1u);
    EXPECT_EQ(e2[0].number, 5);
    EXPECT_EQ(e2[0].byte4, 1);
}

TEST(MonochromePicture, ReadsRowsIntoPaddedRowsThroughTheColourTableWhenNeeded) {
    MemoryBook book;
    // no 0xD0 table: a type-2 table at block 2 whose entry announces plain rows
    book.text().PutAt(2048, PictureTable(2, {{3, 0, 0}}));
    BlockPosition at = book.text().Append(MonochromeRows({"#........#", ".#......#.", "##########"}));
    // Blocks have 2048 bytes and count from 1, so the table at byte 2048 is in block 2. It is
    // listed as the colour table, which the monochrome link falls back on.
    book.AddIndex(kIndexColourPictures, 2);
    const Subbook* s = book.Publish();
    auto picture = LoadPicture(MonoAt(s, at, 3, 10, 3));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->renderKind, kRenderMonochrome);
    EXPECT_EQ(picture->variant.tableType, 2u);
    EXPECT_EQ(picture->width, 10);
    // Rows are padded to a multiple of 32 dots: 10 dots become 32, or 4 bytes, and three rows take
    // 12.
    EXPECT_EQ(picture->paddedWidth, 32);
    ASSERT_EQ(picture->monoRows.size(), 12u);  // 4 bytes per row
    // The leftmost dot is the highest bit. "#........#" gives 10000000 01, thus 0x80 and 0x40; the
    // second row gives 01000000 10, thus 0x40 and 0x80.
    EXPECT_EQ(picture->monoRows[0], 0x80);
    EXPECT_EQ(picture->monoRows[1], 0x40);
    EXPECT_EQ(picture->monoRows[2], 0x00);
    EXPECT_EQ(picture->monoRows[4], 0x40);
    EXPECT_EQ(picture->monoRows[5], 0x80);
    EXPECT_EQ(picture->monoRows[8], 0xFF);
    EXPECT_EQ(picture->monoRows[9], 0xC0);
    EXPECT_EQ(picture->monoRows[10], 0x00);  // padding stays white

    PictureDrawPlan plan = PlanDrawPicture(*picture);
    EXPECT_EQ(plan.source, (MediaRect{0, 0, 10, 3}));
    picture->zoomPercent = 250;
    // Sizes are cut down to whole pixels: 10 x 2.5 is 25, and 3 x 2.5 is 7.5, which becomes 7.
    EXPECT_EQ(PlanDrawPicture(*picture).destination, (MediaRect{0, 0, 25, 7}));
    PictureClipPlan clip = PlanPictureClip(*picture, MediaRect{1, 1, 4, 2}, ClipFormat::kBitmap);
    EXPECT_EQ(clip.product, ClipProduct::kMonochromeBitmap);
    EXPECT_TRUE(clip.invertSource);  // inked dots become 0 bits
    // A monochrome picture has no palette, so there is nothing to put on the clipboard in that
    // format.
    EXPECT_EQ(PlanPictureClip(*picture, MediaRect{1, 1, 4, 2}, ClipFormat::kPalette).product, ClipProduct::kNone);
    EXPECT_EQ(PicturePalette(*picture), nullptr);
}

TEST(MonochromePicture, RefusesUnreadableVariantsAndSizes) {
    MemoryBook book;
    book.text().PutAt(2048, PictureTable(1, {{1, 0, 1}, {2, 0, 0}}));  // entry 1 refused (byte 5 bit 0)
    book.text().PutAt(4096, PictureTable(2, {{1, 0, 4}, {2, 1, 0}}));  // rows with byte 5 bits set; a BMP
    BlockPosition at = book.text().Append(MonochromeRows({"########", "########"}));
    book.AddIndex(kIndexMonoPictures, 2);
    const Subbook* s = book.Publish();
    EXPECT_FALSE(LoadPicture(MonoAt(s, at, 1, 8, 2)));
    // The same rows load through entry 2, so the refusal above comes from the entry and not from
    // the rows.
    EXPECT_TRUE(LoadPicture(MonoAt(s, at, 2, 8, 2)));
    // From here on entry 2 stays the same and just size or position is wrong: no width, too great
    // a width, too many rows, and a block 0, which does not exist as blocks count from 1.
    EXPECT_FALSE(LoadPicture(MonoAt(s, at, 2, 0, 2)));
    EXPECT_FALSE(LoadPicture(MonoAt(s, at, 2, 40000, 2)));
    EXPECT_FALSE(LoadPicture(MonoAt(s, at, 2, 8, 900)));  // rows beyond the file
    EXPECT_FALSE(LoadPicture(MonoAt(s, BlockPosition{0, 0}, 2, 8, 2)));

    MemoryBook book2;
    book2.text().PutAt(2048, PictureTable(2, {{1, 0, 4}, {2, 1, 0}}));
    BlockPosition at2 = book2.text().Append(MonochromeRows({"########"}));
    // This book lists just a colour table, so monochrome links are judged by the rules for type 2
    // entries.
    book2.AddIndex(kIndexColourPictures, 2);
    const Subbook* s2 = book2.Publish();
    EXPECT_FALSE(LoadPicture(MonoAt(s2, at2, 1, 8, 1)));  // byte 5 bits 0-2 not zero
    EXPECT_FALSE(LoadPicture(MonoAt(s2, at2, 2, 8, 1)));  // a BMP variant for a monochrome link
    PictureSource other = MonoAt(s2, at2, 1, 8, 1);
    other.mediaKind = 3;
    EXPECT_FALSE(LoadPicture(other));
}

TEST(ColourPicture, ReadsThroughATypeTwoTable) {
    MemoryBook book;
    // Byte 4 is 1 in both entries, which announces a BMP. It comes back below as formatBits 1.
    book.text().PutAt(2048, PictureTable(2, {{1, 1, 0}, {2, 1, 0}}));
    BmpShape shape;
    shape.width = 5;
    shape.height = 3;
    shape.bitCount = 8;
    shape.tableEntries = 256;
    shape.fill = 7;
    Bytes bmp = BmpFile(shape);
    BlockPosition at = book.text().Append(ColourPictureRecord(bmp), true);
    book.AddIndex(kIndexColourPictures, 2);
    const Subbook* s = book.Publish();
    auto picture = LoadPicture(ColourAt(s, at, 2));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->renderKind, kRenderDib);
    EXPECT_EQ(picture->variant.formatBits, 1u);
    EXPECT_EQ(picture->width, 5);
    EXPECT_EQ(picture->height, 3);
    // The loaded picture leaves out the 14-byte file header and starts at the info header.
    EXPECT_EQ(picture->dib, Bytes(bmp.begin() + 14, bmp.end()));
    // Counted from the info header: 40 bytes of header and 256 colours of 4 bytes each.
    EXPECT_EQ(picture->bitsOffset, 40u + 1024u);
    ASSERT_NE(PicturePalette(*picture), nullptr);
    EXPECT_EQ(picture->palette.size(), 256u);  // colours-used 0, 8 bits
    // The file stores a colour as blue, green, red, and the palette holds red first: the stored
    // bytes 3, 6, 9 become 9, 6, 3.
    EXPECT_EQ(picture->palette[3], (PaletteEntry{9, 6, 3, 0}));
    DibImage dib = PictureDib(*picture);
    EXPECT_EQ(dib.colourCount, 256u);
    // A row of 5 pixels at 8 bits is padded to 8 bytes, and there are three rows.
    EXPECT_EQ(dib.bitsSize, 8u * 3u);
    EXPECT_EQ(PlanPictureClip(*picture, MediaRect{0, 0, 2, 2}, ClipFormat::kBitmap).product, ClipProduct::kDeviceBitmap);
    EXPECT_EQ(PlanPictureClip(*picture, MediaRect{0, 0, 2, 2}, ClipFormat::kPalette).product, ClipProduct::kPalette);
    EXPECT_EQ(PlanPictureClip(*picture, MediaRect{0, 0, 2, 2}, ClipFormat::kDib).product, ClipProduct::kNone);
    // A clip without width gives nothing, even in a format that works for the same picture above.
    EXPECT_EQ(PlanPictureClip(*picture, MediaRect{0, 0, 0, 2}, ClipFormat::kBitmap).product, ClipProduct::kNone);
}

TEST(ColourPicture, WithoutAUsableTableReadsTheLinkPositionWhenItHoldsABmp) {
    BmpShape shape;
    shape.width = 4;
    shape.height = 4;
    shape.bitCount = 24;
    Bytes bmp = BmpFile(shape);
    // Three ways to have no usable table: no index entry, an index entry that leads to something
    // else, and a table with no entries. All three must end at the link's own position.
    for (int tableKind = 0; tableKind < 3; ++tableKind) {
        MemoryBook book;
        BlockPosition at = book.text().PutAt(2048, ColourPictureRecord(bmp));
        if (tableKind == 1) book.AddIndex(kIndexColourPictures, 2);  // the record itself: 'd' is no type
        if (tableKind == 2) {
            book.text().PutAt(4096, PictureTable(2, {}));  // a table without entries
            book.AddIndex(kIndexColourPictures, 3);
        }
        const Subbook* s = book.Publish();
        auto picture = LoadPicture(ColourAt(s, at));
        ASSERT_TRUE(picture) << tableKind;
        // Type 0 tells that no table had a part in the loading.
        EXPECT_EQ(picture->variant.tableType, 0u);
        EXPECT_EQ(picture->palette.size(), 256u);  // 24 bits: the fixed palette
        // 0x49 is 01 001 001 in binary. The top two bits give blue 1 x 64, and the two groups of
        // three bits give 1 x 32 each for red and green.
        EXPECT_EQ(picture->palette[0x49], (PaletteEntry{32, 32, 64, 0}));
        // something other than a BMP there: nothing
        EXPECT_FALSE(LoadPicture(ColourAt(s, BlockPosition{at.block, uint16_t(at.offset + 2)})));
    }
}

TEST(ColourPicture, RejectsBrokenBmpsAndBoundsThePalette) {
    struct Case {
        const char* what;
        BmpShape shape;
        bool loads;
        size_t paletteSize;
    };
    // Without changes the file has 14 + 40 bytes of headers, 4 colours of 4 bytes and 2 rows of 8
    // bytes, 86 in all, with the rows at byte 70. The broken cases move away from that: a size of
    // 50 does not even hold the 54 bytes of headers, an offset of 40 points into them, and a size
    // of 82 leaves 12 of the 16 row bytes.
    auto make = [](auto f) { BmpShape s; s.width = 8; s.height = 2; s.bitCount = 8; s.tableEntries = 4; f(s); return s; };
    Case cases[] = {
        {"8 bits, four colours stored, count 0", make([](BmpShape&) {}), true, 4},
        {"colours-used above the table", make([](BmpShape& s) { s.coloursUsed = 60000; }), true, 4},
        {"colours-used 2", make([](BmpShape& s) { s.coloursUsed = 2; }), true, 2},
        {"16 bits, no table", make([](BmpShape& s) { s.bitCount = 16; s.tableEntries = 0; }), true, 0},
        {"32 bits, no table", make([](BmpShape& s) { s.bitCount = 32; s.tableEntries = 0; }), true, 0},
        {"top-down rows", make([](BmpShape& s) { s.height = -2; }), true, 4},
        {"file size below the headers", make([](BmpShape& s) { s.fileSizeAdjust = -int64_t(14 + 40 + 16 + 16) + 50; }), false, 0},
        {"bits offset past the end", make([](BmpShape& s) { s.bitsOffsetAdjust = 1000; }), false, 0},
        {"bits offset inside the header", make([](BmpShape& s) { s.bitsOffsetAdjust = -30; }), false, 0},
        {"bits shorter than the rows", make([](BmpShape& s) { s.fileSizeAdjust = -4; }), false, 0},
        {"file size beyond the book", make([](BmpShape& s) { s.fileSizeAdjust = 1 << 30; }), false, 0},
        {"bit count 7", make([](BmpShape& s) { s.bitCount = 7; }), false, 0},
        {"bit count 40", make([](BmpShape& s) { s.bitCount = 40; }), false, 0},
        {"zero width", make([](BmpShape& s) { s.width = 0; }), false, 0},
        {"short info header", make([](BmpShape& s) { s.headerSize = 12; }), false, 0},
        {"JPEG compression", make([](BmpShape& s) { s.compression = 4; }), false, 0},
    };
    for (const Case& c : cases) {
        MemoryBook book;
        // No index entry is added, so the BMP is read straight at the link position.
        BlockPosition at = book.text().PutAt(0, ColourPictureRecord(BmpFile(c.shape)));
        const Subbook* s = book.Publish();
        auto picture = LoadPicture(ColourAt(s, at));
        EXPECT_EQ(bool(picture), c.loads) << c.what;
        if (picture) {
            // The palette holds just the colours that are really stored, so a header asking for
            // 256 with four in the file gives 4.
            EXPECT_EQ(picture->palette.size(), c.paletteSize) << c.what;
            // drawing gets the colours the header asks for; unstored ones are zero
            DibImage dib = PictureDib(*picture);
            // The count in the header wins when it is not zero. Otherwise up to 8 bits mean 2 to
            // the power of the bit count, 256 for 8 bits, and deeper pictures ask for none.
            uint32_t wanted = c.shape.coloursUsed ? c.shape.coloursUsed : (c.shape.bitCount <= 8 ? 1u << c.shape.bitCount : 0);
            EXPECT_EQ(dib.colourCount, std::min<uint32_t>(wanted, 65535)) << c.what;
            // With four colours or fewer there is no unstored entry to look at.
            if (dib.colourCount > 4) {
                // Each colour takes 4 bytes with red as the third, so this is the red byte of
                // entry 3.
                EXPECT_EQ(dib.colours[3 * 4 + 2], 9) << c.what;  // entry 3 as stored
                EXPECT_EQ(dib.colours[4 * 4 + 2], 0) << c.what;  // entry 4 was not stored
            }
        }
    }
}

TEST(ColourPicture, ColourEntriesAskedForByAHeaderAreBounded) {
    struct Case { uint32_t compression, used; uint16_t bitCount; uint32_t entries; };
    // With compression 3 the three masks come on top of the colours: 3 + 2 = 5. The limit of 65535
    // holds for the colours before the masks are added.
    const Case cases[] = {
        {3, 0, 32, 3},                   // the three masks of BI_BITFIELDS
        {3, 2, 16, 5},
        {3, 0xFFFFFFF0u, 32, 3 + 65535},  // not 4 billion
        {0, 0xFFFFFFF0u, 8, 65535},
        {0, 0, 8, 256},
        {0, 0, 24, 0},
    };
    for (const Case& c : cases) {
        // The first byte is the low byte of the header size, 40. All fields that a case does not
        // set stay zero, width and height included.
        uint8_t header[40] = {40};
        // Writes a value low byte first, as BMP headers store them.
        auto put = [&](size_t at, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) header[at + size_t(i)] = uint8_t(value >> (8 * i));
        };
        // Bytes 14, 16 and 32 of the info header are the bit count, the compression and the number
        // of colours used.
        put(14, c.bitCount, 2);
        put(16, c.compression, 4);
        put(32, c.used, 4);
        EXPECT_EQ(RequiredColourEntries(header, sizeof header), c.entries) << c.compression << " " << c.used;
    }
}

// The colour pictures of the features book, against the files they were made from.
TEST(FeaturesBook, ColourPicturesMatchTheirSources) {
    std::string dir = PrebuiltBook("features");
    SKIP_IF_EMPTY(dir, "features book");
    std::string media = SharedDir() + "/books/features/media/";
    Subbook subbook;
    CatalogEntry catalog;
    catalog.indexPage = 1;
    subbook.catalog = &catalog;
    std::snprintf(subbook.path, sizeof subbook.path, "%sFEATURES", dir.c_str());
    // Needs the path and the catalog entry set above, and returns 0 when the table was loaded. The
    // subbook just points at the catalog, which therefore has to live as long as it is used.
    ASSERT_EQ(LoadIndexTable(&subbook), 0);
    struct Case { BlockPosition at; const char* file; int w, h; size_t palette; } cases[] = {
        {{15, 0}, "bands8.bmp", 64, 48, 256},
        {{17, 62}, "disc24.bmp", 48, 32, 256},
        {{19, 636}, "check4.bmp", 32, 32, 16},
        {{19, 1274}, "arrow1.bmp", 40, 24, 2},
    };
    for (const Case& c : cases) {
        auto picture = LoadPicture(ColourAt(&subbook, c.at));
        ASSERT_TRUE(picture) << c.file;
        std::string source = ReadFileBytes(media + c.file);
        // Stops the test when the source file cannot be read. The lines below need the 14 bytes of
        // the file header to be there.
        ASSERT_GT(source.size(), 14u);
        EXPECT_EQ(picture->width, c.w) << c.file;
        EXPECT_EQ(picture->height, c.h) << c.file;
        EXPECT_EQ(std::string(picture->dib.begin(), picture->dib.end()), source.substr(14)) << c.file;
        EXPECT_EQ(picture->palette.size(), c.palette) << c.file;
        // The BMP file counts the offset of its rows from the start of the file, the picture from
        // the info header, so the two differ by 14.
        EXPECT_EQ(picture->bitsOffset + 14, LoadLe32(reinterpret_cast<const uint8_t*>(source.data()) + 10));
    }
    // The loop above has already loaded this link with success, so the result is used without
    // another check.
    auto check = LoadPicture(ColourAt(&subbook, cases[2].at));
    std::string source = ReadFileBytes(media + "check4.bmp");
    // The colour table follows the file header of 14 bytes and the info header of 40.
    const uint8_t* table = reinterpret_cast<const uint8_t*>(source.data()) + 54;
    for (size_t i = 0; i < check->palette.size(); ++i)
        EXPECT_EQ(check->palette[i], (PaletteEntry{table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0}));
    // the JPEG picture is no BMP
    EXPECT_FALSE(LoadPicture(ColourAt(&subbook, BlockPosition{19, 1536})));
}

#include "media/sound.h"
#include "text/text.h"

// The marks of a features book entry, decoded by the text reader, open their
// picture and sound.
TEST(FeaturesBook, TextReaderLinksOpenTheirPictureAndSound) {
    std::string dir = PrebuiltBook("features");
    SKIP_IF_EMPTY(dir, "features book");
    Subbook subbook;
    CatalogEntry catalog;
    catalog.indexPage = 1;
    subbook.catalog = &catalog;
    std::snprintf(subbook.path, sizeof subbook.path, "%sFEATURES", dir.c_str());
    ASSERT_EQ(LoadIndexTable(&subbook), 0);
    SearchHit hit;
    hit.subbook = &subbook;
    hit.textPosition = 6614;  // an entry's colour picture mark, then its sound mark
    DecodedText* text = ReadEntryText(&hit);
    ASSERT_NE(text, nullptr);
    const LinkRecord* picture = nullptr;
    const LinkRecord* sound = nullptr;
    // Keeps the first link of each kind. The pointers lead into the links of the decoded text, so
    // the text must stay until both have been used.
    for (const auto& link : text->links) {
        if (!picture && link->linkKind == kLinkPicture) picture = link.get();
        if (!sound && link->linkKind == kLinkSound) sound = link.get();
    }
    ASSERT_NE(picture, nullptr);
    auto loaded = LoadPicture(PictureSourceFromLink(*picture));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 64);
    EXPECT_EQ(loaded->height, 48);
    ASSERT_NE(sound, nullptr);
    std::vector<uint8_t> bytes;
    WaveLayout layout;
    // A result of 1 means that the sound was read. Its layout then holds the format checked on the
    // next line.
    EXPECT_EQ(ReadWaveData(SoundSourceFromLink(*sound), &bytes, &layout), 1);
    EXPECT_EQ(layout.format.samplesPerSecond, 11025u);
    // Comes last, because picture and sound still point to records that belong to the text.
    ReleaseDecodedText(text);
}
