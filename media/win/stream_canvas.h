// The stream's drawing surfaces in GDI: the view's own device context and a
// back buffer of the picture size, with the stream palette selected into
// both; the saved copy of the back buffer for pushes and slides, and the
// scratch bitmaps of a dissolve.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "media/media_devices.h"
#include "platform/win/gdi.h"

class GdiStreamCanvas : public StreamCanvas {
public:
    // `view` is the stream view: its class keeps one device context for
    // the window's life, which the canvas draws into.
    explicit GdiStreamCanvas(HWND view);
    ~GdiStreamCanvas() override;
    GdiStreamCanvas(const GdiStreamCanvas&) = delete;
    GdiStreamCanvas& operator=(const GdiStreamCanvas&) = delete;

    // Whether the surfaces of the last Resize could be made.
    bool Ready() const { return back_.dc != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Selects and realizes the stream palette in `dc` (the view's paint and
    // palette messages); true when colours changed.
    bool RealizePalette(HDC dc);

    void Resize(int width, int height) override;
    void StretchPicture(StreamSurface surface, const DibImage& image, MediaRect target) override;
    void DrawPicturePart(StreamSurface surface, const DibImage& image, MediaRect source, int x, int y) override;
    void Fill(StreamSurface surface, MediaRect area, MediaColour colour) override;
    void Dissolve(const DibImage& image, MediaRect area, int pattern) override;
    void FadeView(int pattern) override;
    void SaveBackBuffer() override;
    void DrawSaved(MediaRect source, int x, int y) override;
    void CopyBackBuffer(MediaRect area) override;
    void SetPalette(const PaletteEntry* entries, size_t count) override;
    void FrameOutside(MediaRect area, MediaColour colour, int thickness) override;
    void Invalidate() override;

private:
    // A memory context with a bitmap of its own selected.
    struct Surface {
        HDC dc = nullptr;
        ScopedBitmap bitmap;
        HGDIOBJ previousBitmap = nullptr;
        HPALETTE previousPalette = nullptr;
        int width = 0, height = 0;
    };
    bool MakeSurface(Surface* surface, int width, int height);
    void FreeSurface(Surface* surface);
    HDC DcOf(StreamSurface surface) const { return surface == StreamSurface::kView ? view_ : back_.dc; }
    // Selects and realizes the palette; the context's first palette is kept to go back in.
    void SelectPaletteInto(HDC dc, HPALETTE palette, HPALETTE* previous);
    void DrawPart(HDC dc, const DibImage& image, MediaRect source, int x, int y);
    // The dither pattern over width x height (its top-left at the pattern's
    // origin) ANDed into `dc` at (x, y): where a bit is set (`keepSet`) or
    // where it is clear the contents stay, elsewhere they turn black.
    void MaskWithPattern(HDC dc, int x, int y, int width, int height, int pattern, bool keepSet);

    HWND window_;
    HDC view_;
    HPALETTE viewPreviousPalette_ = nullptr;
    int width_ = 0, height_ = 0;
    Surface back_, saved_, dissolveA_, dissolveB_;
    GdiObject<HPALETTE> palette_;
    std::vector<uint8_t> info_;      // BITMAPINFO of the picture being drawn
    std::vector<uint8_t> patternBits_;
};
