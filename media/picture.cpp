/*
 * Loads a picture of a book into a PictureObject and works out how to draw it and put it on the
 * clipboard. LoadPicture finds the picture table through the book's index, picks an entry and lets
 * the entry's variant bits choose between the monochrome row reader and the BMP reader. Both
 * readers compare the sizes they are given with the file before they allocate. BMP data must pass
 * CheckBmp, because the palette, DIB and drawing functions use its offsets without testing them
 * again. Those later functions work from the loaded object alone and open no file.
 */
#include "media/picture.h"

#include <algorithm>
#include <cstring>

#include "book/book.h"
#include "media/media_bytes.h"

namespace {

constexpr uint8_t kTableTypeRows = 1;
constexpr uint8_t kTableTypeVariants = 2;
constexpr size_t kType1EntrySize = 12;
constexpr size_t kType2EntrySize = 16;
// Counted from the end of the three-byte table head, so 16 bytes from the start of the table.
constexpr size_t kType2EntriesStart = 13;
constexpr uint16_t kBmpMagic = 0x4D42;
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr size_t kColourRecordSkip = 8;  // bytes before the BMP file at a colour position
// Width and height are kept as int16_t, and this is the largest value that fits.
constexpr uint32_t kMaxPictureDots = 32767;
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};  // start-of-image marker and the next marker's lead
constexpr uint32_t kRgbBlack = 0x00000000, kRgbWhite = 0x00FFFFFF;

// Blocks count from 1: block 3 with offset 10 lies at 2 * kBlockSize + 10. Block 0 means no
// position and gives UINT64_MAX, which callers must test before adding to it: with
// kColourRecordSkip added it would wrap round to 7.
uint64_t DataPosition(uint32_t block, uint16_t offset) {
    if (block == 0) return UINT64_MAX;
    return uint64_t(block - 1) * kBlockSize + offset;
}

struct LoadedTable {
    uint8_t type = 0;
    std::vector<PictureTableEntry> entries;
};

// Reads the picture table whose index entry is `entry`; false when it is
// missing, unreadable, of an unknown type or empty.
bool ReadPictureTable(const Subbook* subbook, const IndexEntry* entry, LoadedTable* table) {
    if (!entry) return false;
    BookFile file = OpenTextFile(subbook);
    if (!file) return false;
    uint64_t start = BlockOffset(entry->startPage);
    if (start == UINT64_MAX || !file.Seek(start)) return false;
    uint8_t head[3];
    if (!ReadExact(file, head, sizeof head)) return false;
    uint8_t type = head[0];
    if (type != kTableTypeRows && type != kTableTypeVariants) return false;
    uint16_t length = LoadBe16(head + 1);
    std::vector<uint8_t> bytes(length);
    // The stored length counts from the head, but the table is read for the
    // full length after it; a book ending earlier still gives its entries.
    size_t got = file.Read(bytes.data(), bytes.size());
    // The stored length includes the three head bytes, so only length - 3 bytes must be there.
    // With length 51 the read asks for 51 bytes and 48 are enough. A length below 3 passes here,
    // but ParsePictureTable then gives no entries and the table is refused.
    if (got < size_t(length < 3 ? 0 : length - 3)) return false;
    bytes.resize(got);
    table->type = type;
    table->entries = ParsePictureTable(type, length, bytes);
    return !table->entries.empty();
}

// The book packs each row to whole bytes, while the object keeps rows padded to 32 bits. A width
// of 100 reads 13 bytes a row (rowBytes) and stores them 16 bytes apart (stride, from a padded
// width of 128). LoadPicture must have filled in picture->variant before the call.
bool ReadMonochromeRows(const PictureSource& link, PictureObject* picture) {
    const PictureVariantInfo& v = picture->variant;
    bool readable = (v.tableType == kTableTypeRows && v.notPlainRows == 0) ||
                    (v.tableType == kTableTypeVariants && v.byte5Bits == 0);
    if (!readable) return false;
    uint32_t w = link.width, h = link.height;
    if (w == 0 || h == 0 || w > kMaxPictureDots || h > kMaxPictureDots) return false;
    uint32_t padded = (w + 31) / 32 * 32;
    // Stricter than the test on w: 32736 is the widest picture that passes, since 32737 is already
    // padded to 32768.
    if (padded > kMaxPictureDots) return false;  // the padded width is kept as i16
    size_t stride = padded / 8;
    size_t rowBytes = (w + 7) / 8;
    BookFile file = OpenTextFile(link.subbook);
    if (!file) return false;
    uint64_t position = DataPosition(link.block, link.offset);
    if (position == UINT64_MAX || !file.Seek(position)) return false;
    // Sizes from the text are checked against the file before the rows are
    // allocated: a made-up 32767 x 32767 would ask for 128 MB.
    if (!RangeInside(position, uint64_t(rowBytes) * h, file.Size())) return false;
    // Each read below fills only rowBytes of a row; the zero fill gives the padding behind it a
    // defined value.
    std::vector<uint8_t> rows(stride * size_t(h), 0);
    for (uint32_t i = 0; i < h; ++i)
        if (!ReadExact(file, rows.data() + size_t(i) * stride, rowBytes)) return false;
    picture->renderKind = kRenderMonochrome;
    picture->width = int16_t(w);
    picture->height = int16_t(h);
    picture->paddedWidth = int16_t(padded);
    picture->paddedHeight = int16_t(h);
    picture->monoRows = std::move(rows);
    picture->zoomPercent = 100;
    return true;
}

bool ReadBmp(const PictureSource& link, PictureObject* picture) {
    BookFile file = OpenTextFile(link.subbook);
    if (!file) return false;
    uint64_t position = DataPosition(link.block, link.offset);
    if (position == UINT64_MAX || !file.Seek(position + kColourRecordSkip)) return false;
    uint8_t fileHeader[kBmpFileHeaderSize];
    if (!ReadExact(file, fileHeader, sizeof fileHeader)) return false;
    if (LoadLe16(fileHeader) != kBmpMagic) return false;
    // Both fields count from the start of the BMP file, including the 14-byte file header that is
    // not kept in dib.
    uint32_t fileSize = LoadLe32(fileHeader + 2);
    uint32_t bitsField = LoadLe32(fileHeader + 10);
    // Also keeps the subtractions of the file header size below from wrapping.
    if (fileSize < kBmpFileHeaderSize + kBmpInfoHeaderSize) return false;
    // The stored size must fit in what the book file still holds before
    // anything is allocated for it.
    uint64_t rest = file.Size() > file.Tell() ? file.Size() - file.Tell() : 0;
    if (fileSize - kBmpFileHeaderSize > rest) return false;
    std::vector<uint8_t> dib(fileSize - kBmpFileHeaderSize);
    if (!ReadExact(file, dib.data(), dib.size())) return false;
    BmpLayout layout;
    if (!CheckBmp(dib, bitsField, &layout)) return false;
    picture->renderKind = kRenderDib;
    // CheckBmp has limited both to a magnitude of 32767, so the casts lose nothing and a top-down
    // picture keeps its negative height.
    picture->width = int16_t(uint16_t(layout.width));
    picture->height = int16_t(uint16_t(layout.height));
    picture->bitsOffset = layout.bitsOffset;
    picture->palette = BuildPictureDibPalette(dib.data(), layout.headerSize, dib.data() + layout.headerSize,
                                              layout.tableEntries);
    // The bitmap info gets as many entries as the header calls for, even when the file stores
    // fewer. An 8-bit picture with biClrUsed 0 and only 16 stored colours gets 40 + 1024 bytes;
    // the first 104 are copied and the other entries stay black. The copy stops at the bits, so
    // pixels are not taken for colours.
    uint32_t required = RequiredColourEntries(dib.data(), layout.headerSize);
    picture->bitmapInfo.assign(layout.headerSize + size_t(required) * 4, 0);
    std::memcpy(picture->bitmapInfo.data(), dib.data(),
                std::min(picture->bitmapInfo.size(), size_t(layout.bitsOffset)));
    picture->bitmapInfoColours = required;
    // Moved last, because the palette and the bitmap info above are built from it. bitsOffset is
    // an index, not a pointer, so it still holds afterwards.
    picture->dib = std::move(dib);
    picture->zoomPercent = 100;
    return true;
}

// A look at the two magic bytes only; ReadBmp opens the file again and does the full check.
bool CarriesBmp(const PictureSource& link) {
    BookFile file = OpenTextFile(link.subbook);
    uint64_t position = DataPosition(link.block, link.offset);
    uint8_t magic[2];
    return file && position != UINT64_MAX && file.Seek(position + kColourRecordSkip) &&
           ReadExact(file, magic, 2) && LoadLe16(magic) == kBmpMagic;
}

// Does not grow the vector: b must already hold at + 4 bytes.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

// Compares the three bytes at the place where a BMP would start. Nothing is decoded, and ReadBmp
// refuses such data because its magic differs. Monochrome links, block 0 and failed reads all give
// false.
bool PictureIsJpeg(const PictureSource& link) {
    if (link.mediaKind != kMediaColour) return false;
    BookFile file = OpenTextFile(link.subbook);
    uint64_t position = DataPosition(link.block, link.offset);
    uint8_t magic[sizeof kJpegStart];
    return file && position != UINT64_MAX && file.Seek(position + kColourRecordSkip) &&
           ReadExact(file, magic, sizeof magic) && std::memcmp(magic, kJpegStart, sizeof magic) == 0;
}

// length is the stored one, including the three head bytes, while bytes begins after the head.
// Type 1 with length 51 has a body of 48 bytes and gives four entries of 12. An unknown type gives
// an empty list.
std::vector<PictureTableEntry> ParsePictureTable(uint8_t type, uint16_t length, std::span<const uint8_t> bytes) {
    std::vector<PictureTableEntry> entries;
    if (length < 3) return entries;
    // ReadPictureTable may pass up to three bytes more than the body; they must not count towards
    // an entry.
    size_t body = std::min<size_t>(length - 3u, bytes.size());
    size_t first, size;
    if (type == kTableTypeRows) {
        first = 0;
        size = kType1EntrySize;
    } else if (type == kTableTypeVariants) {
        first = kType2EntriesStart;
        size = kType2EntrySize;
    } else {
        return entries;
    }
    // An incomplete entry at the end is dropped: a type 2 body of 45 bytes gives two entries (13 +
    // 2 * 16), one of 44 bytes gives one.
    for (size_t at = first; at + size <= body; at += size) {
        PictureTableEntry e;
        e.number = LoadBe16(bytes.data() + at);
        e.byte4 = bytes[at + 4];
        e.byte5 = bytes[at + 5];
        entries.push_back(e);
    }
    return entries;
}

// Tries the slot where the number would stand in an unbroken table, then searches from the front.
// Monochrome number 5 is expected in slot 4, colour number 5 in slot 5. If numbers repeat, a match
// in the expected slot wins over an earlier one. The result is -1 only for an empty table, which
// ReadPictureTable has already refused.
int ChoosePictureEntry(const std::vector<PictureTableEntry>& entries, int mediaKind, uint16_t number) {
    if (entries.empty()) return -1;
    // Signed and wide, so that monochrome number 0 becomes -1 and fails the range test instead of
    // wrapping.
    int64_t candidate = mediaKind == kMediaMonochrome ? int64_t(number) - 1 : int64_t(number);
    if (candidate >= 0 && candidate < int64_t(entries.size()) && entries[size_t(candidate)].number == number)
        return int(candidate);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].number == number) return int(i);
    // A number the table does not hold falls back to the first entry, whose variant bits then
    // decide how the data is read.
    return 0;
}

// Checks a BMP whose 14-byte file header has been cut off; bitsField still counts from the start
// of the file. Returns 1 on success, and *out is written only then.
int CheckBmp(std::span<const uint8_t> d, uint32_t bitsField, BmpLayout* out) {
    if (d.size() < kBmpInfoHeaderSize) return 0;
    BmpLayout l;
    l.headerSize = LoadLe32(d.data());
    l.width = int32_t(LoadLe32(d.data() + 4));
    l.height = int32_t(LoadLe32(d.data() + 8));
    l.bitCount = LoadLe16(d.data() + 14);
    l.compression = LoadLe32(d.data() + 16);
    uint32_t sizeImage = LoadLe32(d.data() + 20);
    l.coloursUsed = LoadLe32(d.data() + 32);
    if (l.headerSize < kBmpInfoHeaderSize || l.headerSize > d.size()) return 0;
    // The bits may not start inside the info header; this also keeps bitsOffset - headerSize below
    // from going negative.
    if (bitsField < kBmpFileHeaderSize + l.headerSize) return 0;
    l.bitsOffset = bitsField - kBmpFileHeaderSize;
    if (l.bitsOffset > d.size()) return 0;
    if (l.width <= 0 || l.width > int32_t(kMaxPictureDots)) return 0;
    if (l.height == 0 || l.height < -int32_t(kMaxPictureDots) || l.height > int32_t(kMaxPictureDots)) return 0;
    switch (l.bitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return 0;
    }
    uint64_t rows = uint64_t(l.height < 0 ? -int64_t(l.height) : l.height);
    // Rows are padded to four bytes: 10 pixels of 24 bits need 30 bytes and take 32. The 64-bit
    // arithmetic holds the product with the largest row count.
    uint64_t stride = (uint64_t(l.width) * l.bitCount + 31) / 32 * 4;
    uint64_t available = d.size() - l.bitsOffset;
    if (l.compression == kBiRgb || l.compression == kBiBitfields) {
        l.bitsSize = size_t(stride * rows);
        if (stride * rows > available) return 0;
    } else if ((l.compression == kBiRle8 && l.bitCount == 8) || (l.compression == kBiRle4 && l.bitCount == 4)) {
        // The length of compressed rows cannot be worked out from the dimensions, so biSizeImage
        // must be given and must fit. Top-down rows are refused for these formats.
        if (l.height < 0 || sizeImage == 0 || sizeImage > available) return 0;
        l.bitsSize = sizeImage;
    } else {
        return 0;
    }
    // Whole four-byte entries between header and bits. With a 40-byte header and bitsField 1078,
    // bitsOffset is 1064 and this gives 256.
    l.tableEntries = (l.bitsOffset - l.headerSize) / 4;
    *out = l;
    return 1;
}

// Turns the stored blue, green, red order into palette order. With no usable colour count, a
// 24-bit picture gets a made-up palette of 256 colours and other depths get an empty one.
std::vector<PaletteEntry> BuildPictureDibPalette(const uint8_t* header, size_t headerSize,
                                                 const uint8_t* table, size_t tableEntries) {
    std::vector<PaletteEntry> palette;
    if (headerSize < kBmpInfoHeaderSize) return palette;
    uint16_t bitCount = LoadLe16(header + 14);
    uint32_t used = LoadLe32(header + 32);
    uint32_t count = used != 0 ? used : (bitCount <= 16 ? (1u << bitCount) : 0u);
    // A 16-bit picture with biClrUsed 0 comes here with 65536, which the mask turns into 0, so it
    // gets no palette.
    count &= 0xFFFF;
    // Only colours actually stored between the header and the bits are taken.
    count = uint32_t(std::min<size_t>(count, tableEntries));
    if (count != 0) {
        palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* q = table + size_t(i) * 4;
            palette[i] = PaletteEntry{q[2], q[1], q[0], 0};
        }
    } else if (bitCount == 24) {
        // Eight steps of red, eight of green and four of blue, with red changing fastest. Entry 77
        // has red 5 * 32 = 160, green 1 * 32 = 32 and blue 1 * 64 = 64.
        palette.resize(256);
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = PaletteEntry{uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32), uint8_t((i / 64) * 64), 0};
    }
    return palette;
}

// Returns a complete picture or null, never a partly filled one. The table type and variant bits
// go into the object before a reader runs, because ReadMonochromeRows tests them.
std::unique_ptr<PictureObject> LoadPicture(const PictureSource& link) {
    if (link.mediaKind != kMediaMonochrome && link.mediaKind != kMediaColour) return nullptr;
    const IndexEntry* tableEntry = nullptr;
    if (link.mediaKind == kMediaMonochrome) {
        tableEntry = FindIndexEntry(link.subbook, kIndexMonoPictures);
        // A book without an index entry for monochrome pictures may still list them in its colour
        // table.
        if (!tableEntry) tableEntry = FindIndexEntry(link.subbook, kIndexColourPictures);
    } else {
        tableEntry = FindIndexEntry(link.subbook, kIndexColourPictures);
    }
    auto picture = std::make_unique<PictureObject>();
    picture->link = link;
    LoadedTable table;
    if (!ReadPictureTable(link.subbook, tableEntry, &table)) {
        // Books made by FreePWING keep the first picture record where the
        // colour table should be and number every picture 1: a colour link
        // whose position carries a BMP is read directly.
        if (link.mediaKind != kMediaColour || !CarriesBmp(link)) return nullptr;
        if (!ReadBmp(link, picture.get())) return nullptr;
        return picture;
    }
    // The index cannot be -1 here, since a table that was read has at least one entry.
    const PictureTableEntry& e = table.entries[size_t(ChoosePictureEntry(table.entries, link.mediaKind, link.pictureNumber))];
    PictureVariantInfo& v = picture->variant;
    v.tableType = table.type;
    if (table.type == kTableTypeRows) {
        v.notPlainRows = e.byte5 & 1u;
    } else {
        v.formatBits = e.byte4 & 7u;
        v.byte5Bits = e.byte5 & 7u;
    }
    // Only a type 2 entry with format bits other than 0 holds a BMP; type 1 entries and format 0
    // are treated as plain rows.
    uint32_t renderKind = (table.type == kTableTypeVariants && v.formatBits != 0) ? kRenderDib : kRenderMonochrome;
    bool ok;
    if (renderKind == kRenderMonochrome) {
        // A colour link has no size for plain rows; it is read as a BMP when
        // its position holds one, else refused.
        ok = link.mediaKind == kMediaMonochrome ? ReadMonochromeRows(link, picture.get())
                                                : (CarriesBmp(link) && ReadBmp(link, picture.get()));
    } else {
        // A monochrome link to a BMP variant lacks the colour position: refused.
        ok = link.mediaKind == kMediaColour && ReadBmp(link, picture.get());
    }
    if (!ok) return nullptr;
    return picture;
}

// Leaves the caller's pointer null, so calling it again does nothing.
void FreePicture(std::unique_ptr<PictureObject>& picture) { picture.reset(); }

// The result points into the picture and ends with it. Null means that there is no palette to
// select.
const std::vector<PaletteEntry>* PicturePalette(const PictureObject& picture) {
    if (picture.renderKind != kRenderDib || picture.palette.empty()) return nullptr;
    return &picture.palette;
}

// Counts the four-byte entries that must follow the header in a bitmap info. With biClrUsed 0, an
// 8-bit picture needs 256 and a 24-bit one none.
uint32_t RequiredColourEntries(const uint8_t* header, size_t headerSize) {
    if (headerSize < kBmpInfoHeaderSize) return 0;
    uint16_t bitCount = LoadLe16(header + 14);
    uint32_t compression = LoadLe32(header + 16);
    uint32_t used = LoadLe32(header + 32);
    // biClrUsed is the book's word: bounded, so that it cannot ask for gigabytes.
    const uint32_t boundedUsed = std::min<uint32_t>(used, 65535);
    // With a 40-byte header the three colour masks stand between header and colours and take the
    // room of three entries. A longer header is not given this extra room.
    if (compression == kBiBitfields && headerSize == kBmpInfoHeaderSize) return 3 + boundedUsed;
    if (used != 0) return boundedUsed;
    return bitCount <= 8 ? (1u << bitCount) : 0u;
}

// The pointers refer to the picture's own buffers, so the picture must outlive the image. Header
// and colours come from bitmapInfo, which has the full number of entries; the bits come from the
// file data. A picture that is not a DIB gives an image with null pointers.
DibImage PictureDib(const PictureObject& picture) {
    DibImage image;
    if (picture.renderKind != kRenderDib || picture.dib.size() < kBmpInfoHeaderSize) return image;
    const uint8_t* d = picture.dib.data();
    image.header = picture.bitmapInfo.data();
    image.headerSize = LoadLe32(d);
    image.colours = picture.bitmapInfo.data() + image.headerSize;
    image.colourCount = picture.bitmapInfoColours;
    image.bits = d + picture.bitsOffset;
    image.bitsSize = picture.dib.size() - picture.bitsOffset;
    image.width = int32_t(LoadLe32(d + 4));
    image.height = int32_t(LoadLe32(d + 8));
    return image;
}

PictureDrawPlan PlanDrawPicture(const PictureObject& picture) {
    PictureDrawPlan plan;
    int zoom = picture.zoomPercent;
    // A top-down DIB has a negative height; the rectangles need its magnitude.
    int w = picture.width, h = picture.height < 0 ? -picture.height : picture.height;
    plan.source = MediaRect{0, 0, w, h};
    // Multiplying before dividing keeps the precision, and the rest is cut off: 50 percent of 101
    // dots is 50.
    plan.destination = MediaRect{0, 0, zoom * w / 100, zoom * h / 100};
    return plan;
}

// Only decides what to produce. An empty rectangle, or a format that the kind of picture cannot
// supply, leaves the plan's default product in place.
PictureClipPlan PlanPictureClip(const PictureObject& picture, MediaRect r, ClipFormat format) {
    PictureClipPlan plan;
    if (r.width <= 0 || r.height <= 0) return plan;
    plan.source = r;
    if (picture.renderKind == kRenderMonochrome) {
        if (format == ClipFormat::kBitmap) {
            plan.product = ClipProduct::kMonochromeBitmap;
            // The rows store ink as 1 bits, while MonochromeClipDib uses colour 1 for white, so a
            // plain copy would swap black and white.
            plan.invertSource = true;
        }
    } else if (picture.renderKind == kRenderDib) {
        if (format == ClipFormat::kBitmap) plan.product = ClipProduct::kDeviceBitmap;
        else if (format == ClipFormat::kPalette && !picture.palette.empty()) plan.product = ClipProduct::kPalette;
    }
    return plan;
}

// Builds a complete 1-bit DIB (header, two colours, bits) from the part of r that lies inside the
// picture. For x = -5 and width 20, columns 0 to 14 remain. If nothing remains, or the picture is
// not monochrome, the result is empty.
std::vector<uint8_t> MonochromeClipDib(const PictureObject& picture, MediaRect r) {
    std::vector<uint8_t> dib;
    if (picture.renderKind != kRenderMonochrome) return dib;
    const int left = std::max(0, r.x), top = std::max(0, r.y);
    const int right = std::min<int>(picture.width, r.x + r.width);
    const int bottom = std::min<int>(picture.height, r.y + r.height);
    if (right <= left || bottom <= top) return dib;
    const size_t width = size_t(right - left), height = size_t(bottom - top);
    const size_t sourceStride = size_t(picture.paddedWidth) / 8;
    const size_t stride = (width + 31) / 32 * 4;
    const size_t bitsAt = kBmpInfoHeaderSize + 2 * 4;
    // The zero fill makes each pixel black to begin with and leaves the header fields not set
    // below at 0, which includes the compression (BI_RGB).
    dib.assign(bitsAt + stride * height, 0);
    PutLe32(dib, 0, kBmpInfoHeaderSize);
    PutLe32(dib, 4, uint32_t(width));
    PutLe32(dib, 8, uint32_t(height));
    dib[12] = 1;  // planes
    dib[14] = 1;  // bits per pixel
    PutLe32(dib, 20, uint32_t(stride * height));
    PutLe32(dib, 32, 2);
    PutLe32(dib, kBmpInfoHeaderSize, kRgbBlack);
    PutLe32(dib, kBmpInfoHeaderSize + 4, kRgbWhite);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* source = picture.monoRows.data() + (size_t(top) + y) * sourceStride;
        // The positive height in the header means bottom-up rows, so the top row of the clip is
        // written last in the buffer.
        uint8_t* row = dib.data() + bitsAt + (height - 1 - y) * stride;  // bottom-up
        for (size_t x = 0; x < width; ++x) {
            const size_t sx = size_t(left) + x;
            // The leftmost dot is the highest bit of its byte: for sx = 10 this is byte 1, shifted
            // right by 5.
            const bool inked = (source[sx / 8] >> (7 - sx % 8)) & 1;
            if (!inked) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return dib;
}
