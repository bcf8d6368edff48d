/*
 * Makes the byte data that mkbook's builders store: Shift JIS text, full-width titles, PCM tones
 * and BMP pictures. Text goes through Utf8ToSjis, and both BMP writers share one header writer and
 * one pixel lookup, differing in whether a pixel is stored as three colour bytes or as a palette
 * index. Input that cannot be represented ends in a thrown Failure whose message names the text or
 * picture where there is one.
 */
#include "tools/mkbook/book_media.h"

#include <algorithm>
#include <cmath>

namespace mkbook {

std::string Sjis(const std::string& utf8) {
    std::string out;
    if (!Utf8ToSjis(utf8, &out)) throw Failure{"no Shift JIS form for \"" + utf8 + "\""};
    return out;
}

std::string WideTitle(const std::string& utf8) {
    std::string wide;
    // Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above, so they
    // miss both ASCII cases and are copied unchanged.
    for (unsigned char c : utf8) {
        if (c == ' ') {
            wide += "\xE3\x80\x80";  // U+3000 in UTF-8
        } else if (c > 0x20 && c < 0x7F) {
            // Full-width forms lie in the same order as ASCII from U+FF01, and always need three
            // UTF-8 bytes. 'A' gives U+FF21, written EF BC A1.
            const unsigned code = 0xFF01 + (c - 0x21);
            wide += char(0xE0 | (code >> 12));
            wide += char(0x80 | ((code >> 6) & 0x3F));
            wide += char(0x80 | (code & 0x3F));
        } else {
            wide += char(c);
        }
    }
    return Sjis(wide);
}

Bytes ToneSamples(const Sound& sound) {
    Bytes samples;
    // Integer division gives 3307 samples per note.
    const int perNote = kSampleRate * kNoteMilliseconds / 1000;
    for (int hz : sound.notes) {
        for (int i = 0; i < perNote; ++i) {
            // Volume ramps over 220.5 samples (10 ms) at both ends. Every note restarts its sine
            // at phase 0, so without the ramp a note cut off in mid-wave would click.
            const double fade = std::min(1.0, std::min(i, perNote - i) / (kSampleRate * 0.01));
            const double value = std::sin(2 * M_PI * hz * i / kSampleRate) * fade * 12000.0;
            const int16_t sample = int16_t(std::lround(value));
            // Stored low byte first, as 16-bit PCM requires.
            samples.push_back(uint8_t(sample & 0xFF));
            samples.push_back(uint8_t((uint16_t(sample) >> 8) & 0xFF));
        }
    }
    return samples;
}

// The first row stands for all of them, so rows must be equally long; the source reader enforces
// this.
int PictureWidth(const Picture& picture) {
    return picture.rows.empty() ? 0 : int(picture.rows[0].size()) * picture.scale;
}

int PictureHeight(const Picture& picture) { return int(picture.rows.size()) * picture.scale; }

namespace {

class BmpBytes {
public:
    void U16(uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // File header and info header of a bottom-up picture.
    void Headers(int width, int height, int bitCount, uint32_t colours, uint32_t bitsSize) {
        // 14 bytes of file header and 40 of info header, then 4 bytes per colour-table entry.
        const uint32_t bitsOffset = 54 + colours * 4;
        bytes.push_back('B');
        bytes.push_back('M');
        U32(bitsOffset + bitsSize);
        U32(0);
        U32(bitsOffset);
        U32(40);
        U32(uint32_t(width));
        // A positive height declares bottom-up rows, so callers must write the last row first.
        U32(uint32_t(height));
        U16(1);
        U16(uint32_t(bitCount));
        U32(0);
        U32(bitsSize);
        U32(2835);
        U32(2835);
        U32(colours);
        U32(0);
    }
    Bytes bytes;
};

// The colour of pixel (x, y) (cells scaled up).
uint32_t PixelColour(const Picture& picture, int x, int y) {
    // Integer division repeats each cell: at scale 3, pixels 0 to 2 all read cell 0.
    const char cell = picture.rows[size_t(y / picture.scale)][size_t(x / picture.scale)];
    auto found = picture.palette.find(cell);
    if (found == picture.palette.end()) throw Failure{"picture " + picture.name + ": a cell without a palette colour"};
    return found->second;
}

}  // namespace

Bytes ColourBmp(const Picture& picture) {
    const int width = PictureWidth(picture), height = PictureHeight(picture);
    // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    const int stride = (width * 3 + 3) & ~3;
    BmpBytes bmp;
    bmp.Headers(width, height, 24, 0, uint32_t(stride * height));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = PixelColour(picture, x, y);
            // Colours are 0xRRGGBB, so the low byte is blue, which BMP stores first.
            bmp.bytes.push_back(uint8_t(rgb));
            bmp.bytes.push_back(uint8_t(rgb >> 8));
            bmp.bytes.push_back(uint8_t(rgb >> 16));
        }
        for (int pad = width * 3; pad < stride; ++pad) bmp.bytes.push_back(0);
    }
    // A member is not moved implicitly on return; without the move the buffer would be copied.
    return std::move(bmp.bytes);
}

Bytes IndexedBmp(const Picture& picture, const std::vector<uint32_t>& palette) {
    // The limit of 256 lets every index fit in one pixel byte.
    if (palette.empty() || palette.size() > 256) throw Failure{"a palette has 1 to 256 colours"};
    const int width = PictureWidth(picture), height = PictureHeight(picture);
    const int stride = (width + 3) & ~3;
    BmpBytes bmp;
    bmp.Headers(width, height, 8, uint32_t(palette.size()), uint32_t(stride * height));
    for (uint32_t rgb : palette) {
        bmp.bytes.push_back(uint8_t(rgb));        // blue
        bmp.bytes.push_back(uint8_t(rgb >> 8));   // green
        bmp.bytes.push_back(uint8_t(rgb >> 16));  // red
        bmp.bytes.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = PixelColour(picture, x, y);
            // The first match wins, so a colour listed twice uses its lower index.
            const auto at = std::find(palette.begin(), palette.end(), rgb);
            if (at == palette.end()) throw Failure{"picture " + picture.name + ": a colour outside the palette"};
            bmp.bytes.push_back(uint8_t(at - palette.begin()));
        }
        for (int pad = width; pad < stride; ++pad) bmp.bytes.push_back(0);
    }
    return std::move(bmp.bytes);
}

}  // namespace mkbook
