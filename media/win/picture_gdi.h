// A picture with the GDI objects made from it once when its window opens:
// the monochrome device bitmap or the palette of a BMP. Drawing at the zoom
// and the clipboard copies of a rectangle.
#pragma once
#include <windows.h>

#include <memory>

#include "media/picture.h"
#include "media/picture_window_logic.h"
#include "platform/win/gdi.h"

struct PictureGdi {
    std::unique_ptr<PictureObject> picture;
    GdiObject<HBITMAP> monochrome;  // 1-bit bitmap of paddedWidth x height (renderKind 1)
    GdiObject<HPALETTE> palette;    // BMP pictures with a palette
    int Width() const { return picture->width; }
    int Height() const { return picture->height < 0 ? -picture->height : picture->height; }
    int Zoom() const { return picture->zoomPercent; }
};

// LoadPicture and the GDI objects; null when either fails.
std::unique_ptr<PictureGdi> LoadPictureGdi(const PictureSource& link);

// Paints the picture at the logical origin, scaled to its zoom, without
// smoothing (enlarged pixels stay square). 1 on success.
int DrawPicture(HDC dc, const PictureGdi& picture);

// A handle for the clipboard format (CF_BITMAP, CF_DIB, CF_PALETTE) holding
// rectangle r of the picture, or null when the picture has no such form.
HANDLE RenderPictureClip(const PictureGdi& picture, const PictureRect& r, UINT format);

// Whether the picture can be rendered in the format (what a copy announces).
bool PictureOffersFormat(const PictureGdi& picture, UINT format);

HPALETTE PicturePaletteHandle(const PictureGdi& picture);
