// Pictures of a book: finding them through the picture tables, reading plain
// monochrome rows and BMP images, their palettes, and the geometry of drawing
// and clipboard copies (the picture window makes the GDI objects from it).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/media_devices.h"
#include "media/media_links.h"

constexpr uint32_t kRenderMonochrome = 1;
constexpr uint32_t kRenderDib = 2;

struct PictureVariantInfo {
    uint32_t tableType = 0;   // 1 or 2; 0 when the picture was read without a table
    uint32_t notPlainRows = 0;  // type 1: byte 5 bit 0
    uint32_t formatBits = 0;    // type 2: byte 4 bits 0-2
    uint32_t byte5Bits = 0;     // type 2: byte 5 bits 0-2
};

struct PictureObject {
    PictureSource link;
    uint32_t renderKind = 0;
    PictureVariantInfo variant;
    int16_t width = 0;
    int16_t height = 0;
    int16_t zoomPercent = 100;
    // monochrome: rows of paddedWidth / 8 bytes, top row first, 1 = inked dot
    int16_t paddedWidth = 0;
    int16_t paddedHeight = 0;
    std::vector<uint8_t> monoRows;
    // BMP: info header, colour table and bits as stored after the file header
    std::vector<uint8_t> dib;
    size_t bitsOffset = 0;          // offset of the pixel bits inside `dib`
    // The info header followed by as many colour-table entries as the header
    // asks for (those the book did not store are zero), for drawing.
    std::vector<uint8_t> bitmapInfo;
    uint32_t bitmapInfoColours = 0;
    std::vector<PaletteEntry> palette;  // empty: no palette
};

// One entry of a picture table.
struct PictureTableEntry {
    uint16_t number = 0;
    uint8_t byte4 = 0;
    uint8_t byte5 = 0;
};

// The entries of a table of `type` whose stored length is `length`; `bytes`
// holds what was read after the 3-byte head. Only entries lying wholly inside
// the body count. Empty for an unknown type.
std::vector<PictureTableEntry> ParsePictureTable(uint8_t type, uint16_t length, std::span<const uint8_t> bytes);

// Index of the entry for picture `number`: the candidate index (number - 1 for
// a monochrome link, number for a colour link) when it carries the number, else
// the first entry with the number, else 0. -1 when there are no entries.
int ChoosePictureEntry(const std::vector<PictureTableEntry>& entries, int mediaKind, uint16_t number);

// A BMP image after its 14-byte file header, checked: the info header, colour
// table and bits all inside, a known bit count and compression.
struct BmpLayout {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;         // as stored
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    size_t bitsOffset = 0;      // from the start of the info header
    size_t bitsSize = 0;
    size_t tableEntries = 0;    // RGBQUADs between the header and the bits
};
// `afterFileHeader` starts at the info header; bitsFieldOffset is the file
// header's offset of the pixel bits. 1 on success.
int CheckBmp(std::span<const uint8_t> afterFileHeader, uint32_t bitsFieldOffset, BmpLayout* layout);

// The palette rule: biClrUsed or 2^biBitCount colours taken from the table,
// else the fixed 8 x 8 x 4 palette for 24 bits, else none (empty).
std::vector<PaletteEntry> BuildPictureDibPalette(const uint8_t* header, size_t headerSize,
                                                 const uint8_t* table, size_t tableEntries);

std::unique_ptr<PictureObject> LoadPicture(const PictureSource& link);
// Whether a colour link's data is a JPEG image, which is not shown: the
// window says so rather than opening blank or not at all.
bool PictureIsJpeg(const PictureSource& link);
void FreePicture(std::unique_ptr<PictureObject>& picture);

// The palette of a BMP picture; null for monochrome pictures and BMPs without one.
const std::vector<PaletteEntry>* PicturePalette(const PictureObject& picture);

// Colour-table entries a DIB header asks for: biClrUsed, else 2^biBitCount up
// to 8 bits, else the three masks of BI_BITFIELDS, else none.
uint32_t RequiredColourEntries(const uint8_t* header, size_t headerSize);

// The image of a BMP picture for drawing (its bitmap info carries the full
// colour table the header asks for).
DibImage PictureDib(const PictureObject& picture);

// Drawing at the zoom: the picture's own pixels stretched to the destination
// size at (0, 0). Monochrome pictures draw 0 bits white and 1 bits black.
struct PictureDrawPlan {
    MediaRect source;
    MediaRect destination;
};
PictureDrawPlan PlanDrawPicture(const PictureObject& picture);

// What a clipboard copy of rectangle r (picture pixels at 100 %) produces.
enum class ClipFormat { kBitmap, kDib, kPalette, kOther };
enum class ClipProduct { kNone, kMonochromeBitmap, kDeviceBitmap, kPalette };
struct PictureClipPlan {
    ClipProduct product = ClipProduct::kNone;
    MediaRect source;        // copied from (x, y), width x height
    bool invertSource = false;  // monochrome: inked dots become 0 bits
};
PictureClipPlan PlanPictureClip(const PictureObject& picture, MediaRect r, ClipFormat format);

// A packed device-independent bitmap of rectangle r (cut to the picture) of a
// monochrome picture: the 40-byte info header, the colours black and white,
// bottom-up rows; inked dots are 0 bits. Empty when nothing of r remains.
std::vector<uint8_t> MonochromeClipDib(const PictureObject& picture, MediaRect r);
