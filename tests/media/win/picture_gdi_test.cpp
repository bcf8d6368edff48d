// The GDI side of pictures, drawn into memory and read back: row order of
// bottom-up and top-down BMPs, compressed rows, monochrome dots when
// enlarged and shrunk, palettes and the clipboard renderings.
#include "media/win/picture_gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/media/media_fixture.h"

using namespace mediawriter;

namespace {

// These tests build small encyclopedia-style pictures in memory, load them through LoadPictureGdi,
// and check the pixels and clipboard handles that come out. A Book writes the picture data,
// publishes it and returns a PictureSource that locates it. The loaded picture is then drawn into
// a memory surface by Drawn or rendered by RenderPictureClip. Pixel values come from a computable
// colour table, so a wrong colour reveals which index was really read. Tests end early through
// ASSERT when a load, size or handle is wrong, because later lines index or dereference the
// result.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// The picture drawn at its zoom into a 32-bit top-down surface, as RGB.
std::vector<uint32_t> Drawn(const PictureGdi& p, int* width, int* height) {
    // The surface is exactly the zoomed size, so an 8 x 4 picture at 200 percent comes back as 16
    // x 8 values.
    const int w = ZoomedSize(p.Zoom(), p.Width()), h = ZoomedSize(p.Zoom(), p.Height());
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // The negative height makes row 0 the top one in memory, and 32-bit rows need no padding, so
    // pixel (x, y) is simply out[y * w + x].
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    GdiObject<HBITMAP> surface(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDc dc(nullptr);
    std::vector<uint32_t> out;
    // On failure the sizes keep the caller's values and the vector is empty, so callers check a
    // size before indexing.
    if (!surface || !dc) return out;
    {
        // The inner scope deselects the bitmap before the device context and the bitmap are
        // destroyed.
        SelectedObject selected(dc.get(), surface.get());
        EXPECT_EQ(DrawPicture(dc.get(), p), 1);
    }
    ::GdiFlush();
    // The pixels belong to the bitmap and vanish with it, so they are copied out, after the flush
    // that completes pending GDI drawing.
    out.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * size_t(h));
    // The top byte of a 32-bit pixel carries no colour and may hold anything; masking it lets
    // values compare with plain RGB.
    for (uint32_t& v : out) v &= 0xFFFFFF;
    *width = w;
    *height = h;
    return out;
}

// The colour the builder's table gives index i: blue i, green 2i, red 3i.
uint32_t TableColour(int i) { return uint32_t(((3 * i) & 255) << 16 | ((2 * i) & 255) << 8 | (i & 255)); }

struct Book {
    MemoryBook book;
    const Subbook* subbook = nullptr;
    PictureSource Colour(const Bytes& bmp) {
        // The position returned by Append goes into the link below; the data is appended before
        // Publish is called.
        BlockPosition at = book.text().Append(ColourPictureRecord(bmp), true);
        subbook = book.Publish();
        PictureSource link;
        link.mediaKind = kMediaColour;
        link.pictureNumber = 1;
        link.block = at.block;
        link.offset = at.offset;
        link.subbook = subbook;
        return link;
    }
    // Each string is one row of dots, '#' being ink. There must be at least one row, since the
    // width is taken from the first.
    PictureSource Mono(const std::vector<std::string>& rows) {
        book.text().PutAt(2048, PictureTable(1, {{1, 0, 0}}));
        BlockPosition at = book.text().Append(MonochromeRows(rows));
        book.AddIndex(kIndexMonoPictures, 2);
        subbook = book.Publish();
        PictureSource link;
        link.mediaKind = kMediaMonochrome;
        link.pictureNumber = 1;
        link.width = uint16_t(rows[0].size());
        link.height = uint16_t(rows.size());
        link.block = at.block;
        link.offset = at.offset;
        link.subbook = subbook;
        return link;
    }
};

// An 8-bit 4 x 3 BMP whose pixel (x, y) from the top holds index 4y + x.
Bytes IndexedBmp(bool topDown) {
    // The sign of the height selects the row order: positive is stored bottom row first, negative
    // top row first.
    BmpShape shape;
    shape.width = 4;
    shape.height = topDown ? -3 : 3;
    shape.tableEntries = 256;
    Bytes bmp = BmpFile(shape);
    // Pixels follow the 14-byte file header, the 40-byte info header and the colour table: 14 + 40
    // + 1024 = 1078.
    const size_t bits = 14 + 40 + 256 * 4;
    for (int y = 0; y < 3; ++y) {
        // In the bottom-up case the top row, y = 0, lands in stored row 2. Four one-byte pixels
        // fill a row exactly, so the stride is 4.
        const int stored = topDown ? y : 2 - y;
        for (int x = 0; x < 4; ++x) bmp[bits + size_t(stored) * 4 + size_t(x)] = uint8_t(4 * y + x);
    }
    return bmp;
}

uint32_t DibPixel24(const uint8_t* dib, int x, int y) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    // Rows are padded to four bytes: a width of 2 gives 6 bytes of colour and a stride of 8.
    const size_t stride = (size_t(h->biWidth) * 3 + 3) / 4 * 4;
    // This holds only for a positive height and for pixels directly after the header, with no
    // colour table between.
    const uint8_t* p = dib + h->biSize + size_t(h->biHeight - 1 - y) * stride + size_t(x) * 3;  // bottom-up
    // The bytes are stored blue, green, red.
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

TEST(PictureGdi, BmpRowsComeOutTopFirstEitherWayAndInTheirDib) {
    for (bool topDown : {false, true}) {
        Book book;
        auto p = LoadPictureGdi(book.Colour(IndexedBmp(topDown)));
        ASSERT_TRUE(p) << topDown;
        ASSERT_TRUE(PicturePaletteHandle(*p)) << "an 8-bit picture has its palette";
        int w = 0, h = 0;
        std::vector<uint32_t> pixels = Drawn(*p, &w, &h);
        ASSERT_EQ(w, 4);
        ASSERT_EQ(h, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels[size_t(y * 4 + x)], TableColour(4 * y + x)) << x << "," << y;
        // The clipboard DIB of (1, 1)-(3, 3): 2 x 2, bottom-up, 24 bits.
        HANDLE dib = RenderPictureClip(*p, PictureRect{1, 1, 3, 3}, CF_DIB);
        ASSERT_TRUE(dib);
        const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(dib));
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
        EXPECT_EQ(header->biWidth, 2);
        EXPECT_EQ(header->biHeight, 2);
        EXPECT_EQ(header->biBitCount, 24);
        // The right and bottom edges are exclusive. The clip's (0, 0) is picture pixel (1, 1),
        // index 4 * 1 + 1 = 5, and its (1, 1) is pixel (2, 2), index 10.
        EXPECT_EQ(DibPixel24(bytes, 0, 0), TableColour(5));
        EXPECT_EQ(DibPixel24(bytes, 1, 1), TableColour(10));
        ::GlobalUnlock(dib);
        ::GlobalFree(dib);
    }
}

TEST(PictureGdi, CompressedRowsAreDrawn) {
    BmpShape shape;
    shape.width = 2;
    shape.height = 2;
    shape.tableEntries = 256;
    shape.compression = BI_RLE8;
    Bytes bmp = BmpFile(shape);
    // Bottom row index 5 twice, top row index 7 twice, end of bitmap.
    const Bytes rle = {2, 5, 0, 0, 2, 7, 0, 1};
    // The eight encoded bytes match the size of two 2-pixel rows padded to four bytes, and they
    // overwrite the end of the file.
    std::copy(rle.begin(), rle.end(), bmp.end() - 8);
    Book book;
    auto p = LoadPictureGdi(book.Colour(bmp));
    ASSERT_TRUE(p);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = Drawn(*p, &w, &h);
    ASSERT_EQ(pixels.size(), 4u);
    // The first encoded row is the bottom one, so index 7 appears at the top left and index 5 at
    // the bottom right.
    EXPECT_EQ(pixels[0], TableColour(7));
    EXPECT_EQ(pixels[3], TableColour(5));
}

TEST(PictureGdi, MonochromeDotsStaySharpEnlargedAndInkedShrunk) {
    Book book;
    // A one-dot line in an odd column: shrinking by half must not lose it.
    auto p = LoadPictureGdi(book.Mono({"...#....", "...#....", "#.......", "........"}));
    ASSERT_TRUE(p);
    p->picture->zoomPercent = 200;
    int w = 0, h = 0;
    std::vector<uint32_t> big = Drawn(*p, &w, &h);
    ASSERT_EQ(w, 16);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Halving the coordinates maps an enlarged pixel back to its dot: the dot at (3, 0)
            // covers x 6 to 7 and y 0 to 1, with no blended edge colours.
            const bool ink = (x / 2 == 3 && y / 2 < 2) || (x / 2 == 0 && y / 2 == 2);
            EXPECT_EQ(big[size_t(y * 16 + x)], ink ? kBlack : kWhite) << x << "," << y;
        }
    }
    p->picture->zoomPercent = 50;
    std::vector<uint32_t> small = Drawn(*p, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    // Each shrunk pixel stands for a 2 x 2 block of dots; small[1] covers columns 2 and 3 of rows
    // 0 and 1, so sampling only even columns would miss the line.
    EXPECT_EQ(small[1], kBlack) << "the line in column 3 survives";
    EXPECT_EQ(small[4], kBlack) << "the dot at (0, 2) survives";
    EXPECT_EQ(small[3], kWhite);
}

TEST(PictureGdi, ClipboardFormatsOfEachKind) {
    // Monochrome: a bitmap with inked dots 0 and a 1-bit DIB; no palette.
    Book mono;
    auto m = LoadPictureGdi(mono.Mono({"#.......", ".#......"}));
    ASSERT_TRUE(m);
    EXPECT_FALSE(PictureOffersFormat(*m, CF_PALETTE));
    EXPECT_FALSE(RenderPictureClip(*m, PictureRect{0, 0, 8, 2}, CF_PALETTE));
    auto bitmap = static_cast<HBITMAP>(RenderPictureClip(*m, PictureRect{0, 0, 8, 2}, CF_BITMAP));
    ASSERT_TRUE(bitmap);
    BITMAP shape = {};
    ASSERT_TRUE(::GetObjectW(bitmap, sizeof shape, &shape));
    EXPECT_EQ(shape.bmWidth, 8);
    EXPECT_EQ(shape.bmBitsPixel, 1);
    uint8_t rows[4] = {};
    ASSERT_TRUE(::GetBitmapBits(bitmap, sizeof rows, rows));
    // The leftmost dot is the highest bit, so ink in column 0 gives 0111 1111.
    EXPECT_EQ(rows[0], 0x7F) << "the inked dot is a 0 bit";
    // GetBitmapBits pads rows to two bytes, so the second row starts at bmWidthBytes rather than
    // at byte 1; ink in column 1 clears the next bit down.
    EXPECT_EQ(rows[shape.bmWidthBytes], 0xBF);
    ::DeleteObject(bitmap);
    EXPECT_FALSE(RenderPictureClip(*m, PictureRect{}, CF_BITMAP)) << "an empty selection gives nothing";

    // 24 bits: the fixed palette of 256 colours; 16 bits: none.
    Book deep;
    BmpShape s24;
    s24.width = 2;
    s24.height = 2;
    s24.bitCount = 24;
    auto c24 = LoadPictureGdi(deep.Colour(BmpFile(s24)));
    ASSERT_TRUE(c24);
    auto palette = static_cast<HPALETTE>(RenderPictureClip(*c24, PictureRect{0, 0, 1, 1}, CF_PALETTE));
    ASSERT_TRUE(palette);
    // With no buffer, the call returns the number of entries instead of copying them.
    EXPECT_EQ(::GetPaletteEntries(palette, 0, 0, nullptr), 256u);
    ::DeleteObject(palette);
    auto device = static_cast<HBITMAP>(RenderPictureClip(*c24, PictureRect{0, 0, 2, 1}, CF_BITMAP));
    ASSERT_TRUE(device);
    ASSERT_TRUE(::GetObjectW(device, sizeof shape, &shape));
    EXPECT_EQ(shape.bmWidth, 2);
    // The picture is two rows high, so a height of 1 shows that the bitmap is cut to the
    // selection.
    EXPECT_EQ(shape.bmHeight, 1);
    ::DeleteObject(device);
    Book shallow;
    BmpShape s16 = s24;
    s16.bitCount = 16;
    auto c16 = LoadPictureGdi(shallow.Colour(BmpFile(s16)));
    ASSERT_TRUE(c16);
    EXPECT_FALSE(PictureOffersFormat(*c16, CF_PALETTE));
    EXPECT_TRUE(PictureOffersFormat(*c16, CF_DIB));
}
