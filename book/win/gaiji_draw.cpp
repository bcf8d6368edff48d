// Copies a cached glyph (a monochrome bitmap with 16-bit aligned rows, 0 = ink)
// to the target, stretched to the line height and cut at its cell.
#include "book/win/gaiji_draw.h"

#include "book/book.h"
#include "platform/win/gdi.h"

void DrawGaiji(HDC target, int x, int y, const GaijiFontSet* fontSet, const uint8_t code[2], int height,
               int narrow, int cellWidth) {
    if (!fontSet || !code) return;
    const GaijiFont& font = narrow ? fontSet->narrow : fontSet->wide;
    const std::vector<uint8_t>* glyph = CachedGaijiGlyph(fontSet, narrow, code);
    // CreateBitmap reads rows straight from the pointer and cannot know the vector's length, so a
    // glyph shorter than height times stride must be turned away first.
    const size_t needed = size_t(GaijiCachedStride(font.width)) * font.height;
    if (!glyph || glyph->size() < needed) return;
    const bool canStretch = (::GetDeviceCaps(target, RASTERCAPS) & RC_STRETCHBLT) != 0;
    const GaijiPlacement placement = PlaceGaijiGlyph(font, cellWidth, height, canStretch);
    if (placement.Empty()) return;

    ScopedBitmap bitmap(::CreateBitmap(font.width, font.height, 1, 1, glyph->data()));
    if (!bitmap) return;
    MemoryDc memory(target);
    if (!memory) return;
    // Locals are destroyed in reverse order, so the selection ends before the memory context and
    // the bitmap go. GDI does not delete a bitmap that is still selected into a context.
    SelectedObject selected(memory.get(), bitmap.get());
    // Source and target share placement.width, so stretching changes only the height.
    if (canStretch) {
        ::StretchBlt(target, x, y, placement.width, placement.height, memory.get(), 0, 0, placement.width,
                     placement.sourceHeight, SRCCOPY);
    } else {
        ::BitBlt(target, x, y, placement.width, placement.height, memory.get(), 0, 0, SRCCOPY);
    }
}
