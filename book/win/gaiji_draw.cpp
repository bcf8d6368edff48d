// Copies a cached glyph (a monochrome bitmap with 16-bit aligned rows, 0 = ink)
// to the target, stretched to the line height.
#include "book/win/gaiji_draw.h"

#include "book/book.h"
#include "platform/win/gdi.h"

void DrawGaiji(HDC target, int x, int y, const GaijiFontSet* fontSet, const uint8_t code[2], int height,
               int narrow) {
    if (!fontSet || !code) return;
    const GaijiFont& font = narrow ? fontSet->narrow : fontSet->wide;
    if (font.glyphCount <= 0 || font.width == 0 || font.height == 0) return;
    const int k = (int(code[0]) - font.firstHigh) * 94 + (int(code[1]) - font.firstLow) + 1;
    if (k < 1 || k > font.glyphCount || size_t(k) > font.glyphs.size()) return;
    const auto& glyph = font.glyphs[size_t(k - 1)];
    const size_t needed = size_t(GaijiCachedStride(font.width)) * font.height;
    if (!glyph || glyph->size() < needed) return;

    ScopedBitmap bitmap(::CreateBitmap(font.width, font.height, 1, 1, glyph->data()));
    if (!bitmap) return;
    MemoryDc memory(target);
    if (!memory) return;
    SelectedObject selected(memory.get(), bitmap.get());
    if (::GetDeviceCaps(target, RASTERCAPS) & RC_STRETCHBLT) {
        ::StretchBlt(target, x, y, font.width, height, memory.get(), 0, 0, font.width, font.height, SRCCOPY);
    } else {
        ::BitBlt(target, x, y, font.width, font.height, memory.get(), 0, 0, SRCCOPY);
    }
}
