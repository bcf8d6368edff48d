/*
 * Draws stream pictures, fills and transition effects with GDI, either straight on the view or
 * into a back buffer that CopyBackBuffer brings to the screen. Resize has to come first, as it
 * makes the back buffer and records the size used by the fade and the saved copy. The saved copy
 * and the dissolve bitmaps are made on first use and dropped at the next Resize. One palette is
 * shared by all contexts, so it must be selected out of them before it is deleted.
 */
#include "media/win/stream_canvas.h"

#include <algorithm>
#include <cstring>

#include "media/stream_effects.h"

namespace {

constexpr size_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
// The colour table is copied as raw bytes right behind the header, so both sizes must match the
// layout in the picture data.
static_assert(kInfoHeaderBytes == 40, "BITMAPINFOHEADER layout");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD layout");

// PALETTERGB makes GDI match the colour against the selected logical palette; on a display without
// a palette it acts as plain RGB.
COLORREF ColourOf(MediaColour c) { return PALETTERGB(c.red, c.green, c.blue); }

void FillArea(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    if (!dc || width <= 0 || height <= 0) return;
    ScopedBrush brush(::CreateSolidBrush(colour));
    if (!brush) return;
    RECT r = {x, y, x + width, y + height};
    ::FillRect(dc, &r, brush.get());
}

// The bitmap info GDI reads for the picture: the 40-byte header with exactly
// as many colour entries as follow it (a picture of 8 bits or fewer gets a
// full table, the entries it lacks black), whatever the stored header says.
const BITMAPINFO* PictureInfo(const DibImage& image, std::vector<uint8_t>* info) {
    // Shorter headers, such as the 12-byte core header, have other fields and are refused; callers
    // then draw nothing.
    if (!image.header || image.headerSize < kInfoHeaderBytes) return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.header, kInfoHeaderBytes);
    // An 8-bit picture with 20 stored colours gets 256 entries, 1064 bytes in all: 20 are copied
    // and 236 stay zero. Above 8 bits the stored count is taken as it is.
    const uint32_t entries = header.biBitCount <= 8 ? (1u << header.biBitCount) : image.colourCount;
    info->assign(kInfoHeaderBytes + size_t(entries) * sizeof(RGBQUAD), 0);
    // GDI looks for the colours biSize bytes in, so a longer stored header must not keep its own
    // size here.
    header.biSize = kInfoHeaderBytes;
    header.biClrUsed = entries;
    header.biClrImportant = 0;
    std::memcpy(info->data(), &header, kInfoHeaderBytes);
    if (image.colours)
        std::memcpy(info->data() + kInfoHeaderBytes, image.colours,
                    size_t(std::min(entries, image.colourCount)) * sizeof(RGBQUAD));
    // Points into the caller's vector, so it holds only until the next call with the same vector.
    return reinterpret_cast<const BITMAPINFO*>(info->data());
}

// A negative height marks a picture stored top row first; sizes and clipping need the plain number
// of rows.
int PixelHeight(const DibImage& image) { return image.height < 0 ? -image.height : image.height; }

}  // namespace

GdiStreamCanvas::GdiStreamCanvas(HWND view) : window_(view), view_(::GetDC(view)) {
    if (view_) {
        ::SetBkMode(view_, TRANSPARENT);
        ::SetStretchBltMode(view_, COLORONCOLOR);
    }
}

GdiStreamCanvas::~GdiStreamCanvas() {
    // The surfaces still have the palette selected. They must let go of it here, because the
    // palette member is deleted after this body has run.
    FreeSurface(&dissolveA_);
    FreeSurface(&dissolveB_);
    FreeSurface(&saved_);
    FreeSurface(&back_);
    if (view_) {
        if (viewPreviousPalette_) ::SelectPalette(view_, viewPreviousPalette_, FALSE);
        ::ReleaseDC(window_, view_);
    }
}

// On failure the surface is left empty with zero size, so a later size comparison fails and the
// caller tries again.
bool GdiStreamCanvas::MakeSurface(Surface* s, int width, int height) {
    FreeSurface(s);
    if (!view_ || width <= 0 || height <= 0) return false;
    s->dc = ::CreateCompatibleDC(view_);
    if (!s->dc) return false;
    // Made compatible with the view, not with the new context: a fresh memory context holds a
    // monochrome bitmap and would yield another one.
    s->bitmap.Reset(::CreateCompatibleBitmap(view_, width, height));
    if (!s->bitmap) {
        FreeSurface(s);
        return false;
    }
    s->previousBitmap = ::SelectObject(s->dc, s->bitmap.get());
    s->width = width;
    s->height = height;
    ::SetBkMode(s->dc, TRANSPARENT);
    ::SetStretchBltMode(s->dc, COLORONCOLOR);
    SelectPaletteInto(s->dc, palette_.get(), &s->previousPalette);
    ::PatBlt(s->dc, 0, 0, width, height, BLACKNESS);
    return true;
}

void GdiStreamCanvas::FreeSurface(Surface* s) {
    if (s->dc) {
        // Its own palette and bitmap go back in first, since GDI objects should not be deleted
        // while selected. Each test lets a half-made or empty surface pass through.
        if (s->previousPalette) ::SelectPalette(s->dc, s->previousPalette, FALSE);
        if (s->previousBitmap) ::SelectObject(s->dc, s->previousBitmap);
        ::DeleteDC(s->dc);
    }
    s->bitmap.Reset();
    s->dc = nullptr;
    s->previousBitmap = nullptr;
    s->previousPalette = nullptr;
    s->width = s->height = 0;
}

void GdiStreamCanvas::SelectPaletteInto(HDC dc, HPALETTE palette, HPALETTE* previous) {
    if (!dc || !palette) return;
    HPALETTE old = ::SelectPalette(dc, palette, FALSE);
    // Only the first palette is remembered. At a second SetPalette the one coming out is the
    // canvas's own, about to be deleted, and must not be put back later.
    if (!*previous) *previous = old;
    ::RealizePalette(dc);
}

bool GdiStreamCanvas::RealizePalette(HDC dc) {
    if (!dc || !palette_) return false;
    ::SelectPalette(dc, palette_.get(), FALSE);
    return ::RealizePalette(dc) > 0;
}

// Any saved copy is lost: DrawSaved does nothing until the next SaveBackBuffer. The size is
// recorded even when the back buffer cannot be made, which Ready reports.
void GdiStreamCanvas::Resize(int width, int height) {
    FreeSurface(&dissolveA_);
    FreeSurface(&dissolveB_);
    FreeSurface(&saved_);
    width_ = width;
    height_ = height;
    MakeSurface(&back_, width, height);
    if (view_) ::PatBlt(view_, 0, 0, width, height, BLACKNESS);
}

void GdiStreamCanvas::StretchPicture(StreamSurface surface, const DibImage& image, MediaRect target) {
    HDC dc = DcOf(surface);
    const BITMAPINFO* info = PictureInfo(image, &info_);
    if (!dc || !info || !image.bits || image.width <= 0) return;
    ::StretchDIBits(dc, target.x, target.y, target.width, target.height, 0, 0, image.width, PixelHeight(image),
                    image.bits, info, DIB_RGB_COLORS, SRCCOPY);
}

void GdiStreamCanvas::DrawPicturePart(StreamSurface surface, const DibImage& image, MediaRect source, int x, int y) {
    DrawPart(DcOf(surface), image, source, x, y);
}

void GdiStreamCanvas::DrawPart(HDC dc, const DibImage& image, MediaRect source, int x, int y) {
    const BITMAPINFO* info = PictureInfo(image, &info_);
    if (!dc || !info || !image.bits) return;
    // Only what lies inside the picture.
    const int height = PixelHeight(image);
    int left = std::max(source.x, 0), top = std::max(source.y, 0);
    const int right = std::min(source.x + source.width, image.width);
    const int bottom = std::min(source.y + source.height, height);
    if (right <= left || bottom <= top) return;
    // The target moves by what was cut off. With source x -10 and width 100 on a picture 50 wide,
    // columns 0 to 49 are drawn, 10 pixels further right.
    x += left - source.x;
    y += top - source.y;
    const int w = right - left, h = bottom - top;
    // GDI counts the source rows of a part from the picture's bottom, for
    // top-down pictures too.
    const int sourceY = height - bottom;
    ::StretchDIBits(dc, x, y, w, h, left, sourceY, w, h, image.bits, info, DIB_RGB_COLORS, SRCCOPY);
}

void GdiStreamCanvas::Fill(StreamSurface surface, MediaRect area, MediaColour colour) {
    FillArea(DcOf(surface), area.x, area.y, area.width, area.height, ColourOf(colour));
}

void GdiStreamCanvas::MaskWithPattern(HDC dc, int x, int y, int width, int height, int pattern, bool keepSet) {
    patternBits_ = DitherPatternBitmap(pattern, width, height);
    if (patternBits_.empty()) return;
    // BITMAPINFO declares room for one colour only; a 1-bit picture needs two directly behind the
    // header.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = -height;  // top row first, as the pattern's rows are
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biClrUsed = 2;
    const RGBQUAD black = {0, 0, 0, 0}, white = {255, 255, 255, 0};
    // Under SRCAND white leaves a pixel as it is and black clears it, so swapping the two colours
    // inverts the mask without touching the pattern's bits.
    info.colours[0] = keepSet ? black : white;
    info.colours[1] = keepSet ? white : black;
    ::StretchDIBits(dc, x, y, width, height, 0, 0, width, height, patternBits_.data(),
                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCAND);
}

// Mixes picture and back buffer off screen and shows the result in one copy, so the view never
// shows a half-mixed state. The back buffer itself is not changed.
void GdiStreamCanvas::Dissolve(const DibImage& image, MediaRect area, int pattern) {
    if (!view_ || !back_.dc || area.width <= 0 || area.height <= 0) return;
    // Repeated calls for an area of the same size reuse the scratch bitmaps.
    if (dissolveA_.width != area.width || dissolveA_.height != area.height) {
        if (!MakeSurface(&dissolveA_, area.width, area.height) || !MakeSurface(&dissolveB_, area.width, area.height))
            return;
    }
    HDC a = dissolveA_.dc, b = dissolveB_.dc;
    ::PatBlt(a, 0, 0, area.width, area.height, BLACKNESS);
    // The picture's top-left corner goes to the area's corner, without scaling; where the picture
    // is smaller, the black laid down before remains.
    DrawPart(a, image, MediaRect{0, 0, area.width, area.height}, 0, 0);
    MaskWithPattern(a, 0, 0, area.width, area.height, pattern, true);
    ::BitBlt(b, 0, 0, area.width, area.height, back_.dc, area.x, area.y, SRCCOPY);
    // The opposite mask to the picture's: where a bit is set the picture survives and this side is
    // black, where it is clear the reverse. ORing the two then gives each pixel from one source,
    // as black adds nothing.
    MaskWithPattern(b, 0, 0, area.width, area.height, pattern, false);
    ::BitBlt(a, 0, 0, area.width, area.height, b, 0, 0, SRCPAINT);
    ::BitBlt(view_, area.x, area.y, area.width, area.height, a, 0, 0, SRCCOPY);
}

void GdiStreamCanvas::FadeView(int pattern) {
    // Blackens the pixels whose bit is set in what the view shows now, so successive calls add up.
    // The back buffer keeps the full picture for a later copy.
    if (view_) MaskWithPattern(view_, 0, 0, width_, height_, pattern, false);
}

void GdiStreamCanvas::SaveBackBuffer() {
    if (!back_.dc) return;
    if ((saved_.width != width_ || saved_.height != height_) && !MakeSurface(&saved_, width_, height_)) return;
    ::BitBlt(saved_.dc, 0, 0, width_, height_, back_.dc, 0, 0, SRCCOPY);
}

void GdiStreamCanvas::DrawSaved(MediaRect source, int x, int y) {
    // The source is in back buffer coordinates and the point in view coordinates, so shifting one
    // against the other moves the old picture across the view.
    if (view_ && saved_.dc) ::BitBlt(view_, x, y, source.width, source.height, saved_.dc, source.x, source.y, SRCCOPY);
}

void GdiStreamCanvas::CopyBackBuffer(MediaRect area) {
    if (view_ && back_.dc) ::BitBlt(view_, area.x, area.y, area.width, area.height, back_.dc, area.x, area.y, SRCCOPY);
}

void GdiStreamCanvas::SetPalette(const PaletteEntry* entries, size_t count) {
    if (!entries || count == 0 || count > 256) return;
    // LOGPALETTE already holds one entry, so this is one entry more than needed.
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY), 0);
    auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
    // The version number Windows requires in a logical palette.
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(count);
    for (size_t i = 0; i < count; ++i)
        logical->palPalEntry[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, entries[i].flags};
    GdiObject<HPALETTE> made(::CreatePalette(logical));
    // The palette in use stays selected if the new one cannot be made.
    if (!made) return;
    // The new palette goes into every context before the old one is deleted.
    SelectPaletteInto(view_, made.get(), &viewPreviousPalette_);
    // Surfaces not made yet have no context and are skipped; MakeSurface gives them the current
    // palette later.
    for (Surface* s : {&back_, &saved_, &dissolveA_, &dissolveB_}) SelectPaletteInto(s->dc, made.get(), &s->previousPalette);
    palette_ = std::move(made);
}

// Four bars around the area, none overlapping it. For an area at (10, 10) of 100 x 50 and
// thickness 2, the top bar is 104 x 2 at (8, 8) and the right one 2 x 50 at (110, 10). They go on
// the view only, so copying the back buffer over them removes them.
void GdiStreamCanvas::FrameOutside(MediaRect a, MediaColour colour, int t) {
    const COLORREF c = ColourOf(colour);
    FillArea(view_, a.x - t, a.y - t, a.width + 2 * t, t, c);
    FillArea(view_, a.x - t, a.y + a.height, a.width + 2 * t, t, c);
    FillArea(view_, a.x - t, a.y, t, a.height, c);
    FillArea(view_, a.x + a.width, a.y, t, a.height, c);
}

// Only queues a repaint of the whole view, without erasing; the drawing happens when WM_PAINT is
// handled.
void GdiStreamCanvas::Invalidate() { ::InvalidateRect(window_, nullptr, FALSE); }
