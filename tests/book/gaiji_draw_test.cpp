// Drawing gaiji glyphs into a bitmap: stretched to the line, never past the cell.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "book/book.h"
#include "book/win/gaiji_draw.h"
#include "tests/support/test_support.h"

namespace {

// In a 32-bit DIB these colours read back as 0 for black ink and 0x00FFFFFF for white paper.
// Inked() relies on ink being exactly 0, so another ink colour would make every drawing look
// blank.
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr int kSide = 64;

// A 64 x 64 colour bitmap filled with paper, selected into a memory DC.
class Canvas {
public:
    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kSide;
        // A negative height makes the bitmap top-down, so row y starts at pixels_[y * kSide], as
        // Inked() assumes. With a positive height the top and bottom of every measured rectangle
        // would be mirrored.
        info.bmiHeader.biHeight = -kSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = ::CreateCompatibleDC(nullptr);
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
        old_ = ::SelectObject(dc_, bitmap_);
        for (int i = 0; i < kSide * kSide; ++i) pixels_[i] = 0x00FFFFFF;
        ::SetTextColor(dc_, kInk);
        ::SetBkColor(dc_, kPaper);
    }
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected.
    ~Canvas() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // Reads the DIB's memory directly. GDI may batch drawing calls, so a test has to call GdiFlush
    // before it looks at pixels.
    bool Inked(int x, int y) const { return (pixels_[y * kSide + x] & 0x00FFFFFF) == 0; }
    // The smallest rectangle holding every inked pixel (right, bottom exclusive).
    RECT InkBounds() const {
        // Starts inside out, so the first inked pixel sets all four sides. On a blank canvas right
        // stays 0, which is how a test recognises that nothing was drawn.
        RECT r = {kSide, kSide, 0, 0};
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (Inked(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

// A font set whose one wide glyph (code A121) is all ink.
std::unique_ptr<GaijiFontSet> SolidGlyphFont(int width, int height) {
    auto set = std::make_unique<GaijiFontSet>();
    GaijiFont& font = set->wide;
    font.width = uint8_t(width);
    font.height = uint8_t(height);
    font.firstHigh = 0xA1;
    font.firstLow = 0x21;
    font.glyphCount = 1;
    font.glyphs.resize(1);
    // A cached glyph holds the complement of the file's bits, so zero bytes mean solid ink.
    font.glyphs[0] = std::make_unique<std::vector<uint8_t>>(size_t(GaijiCachedStride(width)) * height, 0);
    return set;
}

const uint8_t kCode[2] = {0xA1, 0x21};

TEST(DrawGaiji, PaintsOnlyTheGlyphsCell) {
    struct Case {
        const char* what;
        int fontWidth, fontHeight, cellWidth, lineHeight;
        // Height follows the line and width is the smaller of glyph and cell: 16 dots in a 24-dot
        // cell end at 8 + 16 = 24, while 248 dots in an 8-dot cell end at 8 + 8 = 16.
        RECT ink;  // at (8, 8)
    } cases[] = {
        {"16 x 16 glyph, 16-dot line", 16, 16, 16, 16, {8, 8, 24, 24}},
        {"stretched to a 24-dot line", 16, 16, 24, 24, {8, 8, 24, 32}},
        {"248 x 255 glyph in a 16-dot cell", 248, 255, 16, 16, {8, 8, 24, 24}},
        {"248 x 255 glyph in a narrow cell", 248, 255, 8, 20, {8, 8, 16, 28}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        auto set = SolidGlyphFont(c.fontWidth, c.fontHeight);
        DrawGaiji(canvas.dc(), 8, 8, set.get(), kCode, c.lineHeight, 0, c.cellWidth);
        ::GdiFlush();
        RECT r = canvas.InkBounds();
        EXPECT_EQ(r.left, c.ink.left) << c.what;
        EXPECT_EQ(r.top, c.ink.top) << c.what;
        EXPECT_EQ(r.right, c.ink.right) << c.what;
        EXPECT_EQ(r.bottom, c.ink.bottom) << c.what;
    }
}

TEST(DrawGaiji, DrawsNothingForGlyphsNotCached) {
    Canvas canvas;
    auto set = SolidGlyphFont(16, 16);
    // A122 is one past A121, the only glyph in the font.
    const uint8_t other[2] = {0xA1, 0x22};
    DrawGaiji(canvas.dc(), 8, 8, set.get(), other, 16, 0, 16);
    // Now the code is within the font's range but its slot is empty, as for a glyph not yet
    // loaded.
    set->wide.glyphs[0].reset();
    DrawGaiji(canvas.dc(), 8, 8, set.get(), kCode, 16, 0, 16);
    DrawGaiji(canvas.dc(), 8, 8, nullptr, kCode, 16, 0, 16);
    ::GdiFlush();
    EXPECT_EQ(canvas.InkBounds().right, 0);
}

}  // namespace
