/*
 * Turns a loaded picture into GDI objects, paints it, and cuts rectangles out of it for the
 * clipboard. LoadPictureGdi has to succeed first: it prepares a device bitmap for a monochrome
 * picture, or a palette for another picture that has one, and the other functions read that shared
 * PictureGdi through const references. Painting takes its geometry from PlanDrawPicture. Clipboard
 * requests go through RenderPictureClip, which checks the format and picks a builder by the kind
 * of picture; a builder returns a new handle that the caller owns, or null on failure.
 */
#include "media/win/picture_gdi.h"

#include <cstring>
#include <utility>
#include <new>
#include <vector>

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr int kStretchKeepInk = BLACKONWHITE;  // monochrome shrinking: black (inked) dots win

// A logical palette of the entries; the caller owns it.
HPALETTE CreatePaletteOf(const std::vector<PaletteEntry>& entries) {
    // The entry count is stored in a WORD, so a list above 65535 cannot be described; an empty
    // list is refused as well.
    if (entries.empty() || entries.size() > 0xFFFF) return nullptr;
    // LOGPALETTE already contains one entry, so 256 colours get room for 257; the spare one is not
    // counted in palNumEntries.
    std::vector<uint8_t> storage(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = kPaletteVersion;
    log->palNumEntries = WORD(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        log->palPalEntry[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, entries[i].flags};
    }
    return ::CreatePalette(log);
}

const BITMAPINFO* InfoOf(const DibImage& image) { return reinterpret_cast<const BITMAPINFO*>(image.header); }

// A palette selected (and realized) into a device context for one scope.
class SelectedPalette {
public:
    // A null palette leaves previous_ null, so the destructor restores nothing and callers need no
    // check of their own.
    SelectedPalette(HDC dc, HPALETTE palette) : dc_(dc) {
        if (!palette) return;
        previous_ = ::SelectPalette(dc, palette, FALSE);
        ::RealizePalette(dc);
    }
    SelectedPalette(const SelectedPalette&) = delete;
    SelectedPalette& operator=(const SelectedPalette&) = delete;
    // Declare the object after the device context it uses: the old palette is then selected back
    // before that context goes.
    ~SelectedPalette() {
        if (previous_) ::SelectPalette(dc_, previous_, FALSE);
    }

private:
    HDC dc_;
    HPALETTE previous_ = nullptr;
};

// Clipboard data has to be in movable global memory, hence GMEM_MOVEABLE and the lock around the
// copy. The caller owns the block until it hands it over; on null nothing stays allocated.
HGLOBAL GlobalCopy(const void* bytes, size_t size) {
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return nullptr;
    void* p = ::GlobalLock(memory);
    if (!p) {
        ::GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(p, bytes, size);
    ::GlobalUnlock(memory);
    return memory;
}

// Copies `r` of `source` into a new bitmap made by `make`; the caller owns it.
template <typename Make>
HBITMAP CopyRect(HDC compatible, HBITMAP source, const PictureRect& r, DWORD rop, Make make) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    HBITMAP clip = make(w, h);
    if (!clip) return nullptr;
    bool copied = false;
    {
        // The inner scope ends both selections before the clip is deleted or returned, because a
        // bitmap still selected into a device context cannot be deleted or put to use elsewhere.
        MemoryDc from(compatible), to(compatible);
        if (from && to) {
            SelectedObject inSource(from.get(), source);
            SelectedObject inTarget(to.get(), clip);
            copied = ::BitBlt(to.get(), 0, 0, w, h, from.get(), r.left, r.top, rop) != 0;
        }
    }
    if (!copied) {
        ::DeleteObject(clip);
        return nullptr;
    }
    return clip;
}

HANDLE MonochromeBitmapClip(const PictureGdi& p, const PictureRect& r) {
    // Inked dots are 1 in the book's rows and 0 (black) on the clipboard.
    return CopyRect(nullptr, p.monochrome.get(), r, NOTSRCCOPY,
                    [](int w, int h) { return ::CreateBitmap(w, h, 1, 1, nullptr); });
}

HANDLE ColourBitmapClip(const PictureGdi& p, const PictureRect& r) {
    const DibImage image = PictureDib(*p.picture);
    WindowDc screen(nullptr);
    if (!screen || !image.header) return nullptr;
    SelectedPalette palette(screen.get(), p.palette.get());
    // The whole picture first becomes a bitmap in the screen's own format. The palette is realized
    // before this call so that the colours are matched through it.
    GdiObject<HBITMAP> device(::CreateDIBitmap(screen.get(), reinterpret_cast<const BITMAPINFOHEADER*>(image.header),
                                               CBM_INIT, image.bits, InfoOf(image), DIB_RGB_COLORS));
    BITMAP shape = {};
    if (!device || !::GetObjectW(device.get(), sizeof shape, &shape)) return nullptr;
    // The clip takes the planes and depth of the device bitmap, so the copy needs no colour
    // conversion.
    return CopyRect(screen.get(), device.get(), r, SRCCOPY, [&](int w, int h) {
        return ::CreateBitmap(w, h, shape.bmPlanes, shape.bmBitsPixel, nullptr);
    });
}

// A packed 24-bit DIB of the rectangle: the picture drawn 1:1 into a DIB
// section of its own size, the rows of the rectangle copied out.
HANDLE ColourDibClip(const PictureGdi& p, const PictureRect& r) {
    const DibImage image = PictureDib(*p.picture);
    if (!image.header) return nullptr;
    const int width = p.Width(), height = p.Height();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row y at y * stride
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory belongs to the section, so `bits` may be read only while `section` lives.
    GdiObject<HBITMAP> section(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDc dc(nullptr);
    if (!section || !bits || !dc) return nullptr;
    {
        SelectedObject selected(dc.get(), section.get());
        ::SetStretchBltMode(dc.get(), COLORONCOLOR);
        // Drawing into the section makes GDI convert the picture's own depth to 24 bits, so the
        // row copy below handles a single layout.
        if (::StretchDIBits(dc.get(), 0, 0, width, height, 0, 0, width, height, image.bits, InfoOf(image),
                            DIB_RGB_COLORS, SRCCOPY) == 0) {
            return nullptr;
        }
    }
    ::GdiFlush();
    // GDI may batch drawing, so the flush above has to come before the bits are read. DIB rows are
    // padded to 4 bytes: a width of 5 gives 15 bytes of colour and a stride of 16.
    const size_t sourceStride = (size_t(width) * 3 + 3) / 4 * 4;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    // Zero filling leaves the padding at the end of each row defined, as only w * 3 bytes per row
    // are copied.
    std::vector<uint8_t> packed(sizeof(BITMAPINFOHEADER) + stride * size_t(h), 0);
    BITMAPINFOHEADER header = info.bmiHeader;
    header.biWidth = w;
    header.biHeight = h;  // bottom-up, as clipboard readers expect
    header.biSizeImage = DWORD(stride * size_t(h));
    std::memcpy(packed.data(), &header, sizeof header);
    const auto* from = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < h; ++y) {
        // The source is top-down and the target bottom-up, so rows swap ends: with h = 3, y = 0
        // lands in row 2. The rectangle must lie inside the picture, since its coordinates are
        // used directly as offsets.
        const uint8_t* row = from + size_t(r.top + y) * sourceStride + size_t(r.left) * 3;
        std::memcpy(packed.data() + sizeof header + size_t(h - 1 - y) * stride, row, size_t(w) * 3);
    }
    return GlobalCopy(packed.data(), packed.size());
}

}  // namespace

std::unique_ptr<PictureGdi> LoadPictureGdi(const PictureSource& link) {
    std::unique_ptr<PictureGdi> p(new (std::nothrow) PictureGdi());
    if (!p) return nullptr;
    try {
        p->picture = LoadPicture(link);
    } catch (const std::bad_alloc&) {
        return nullptr;  // like any picture that cannot be read: no window
    }
    if (!p->picture) return nullptr;
    // A monochrome picture gets only the bitmap and any other only a palette, so at most one of
    // the two handles is set.
    if (p->picture->renderKind == kRenderMonochrome) {
        // The rows are padded to 32 dots, so every row is word-aligned as
        // CreateBitmap wants it.
        p->monochrome.Reset(::CreateBitmap(p->picture->paddedWidth, p->picture->paddedHeight, 1, 1,
                                           p->picture->monoRows.data()));
        if (!p->monochrome) return nullptr;
    } else if (const std::vector<PaletteEntry>* entries = PicturePalette(*p->picture)) {
        p->palette.Reset(CreatePaletteOf(*entries));
        if (!p->palette) return nullptr;
    }
    return p;
}

// The colours and modes set here remain in dc afterwards. A plan without area draws nothing and
// returns 0.
int DrawPicture(HDC dc, const PictureGdi& p) {
    const PictureDrawPlan plan = PlanDrawPicture(*p.picture);
    const MediaRect& d = plan.destination;
    const MediaRect& s = plan.source;
    if (d.width <= 0 || d.height <= 0) return 0;
    // Only shrinking loses dots: at 50 percent about two source dots meet in one target dot, so
    // monochrome drawing needs a mode that combines them.
    const bool enlarged = p.Zoom() >= 100;
    if (p.picture->renderKind == kRenderMonochrome) {
        MemoryDc memory(dc);
        if (!memory) return 0;
        // When a monochrome bitmap is copied to a colour context, its 0 bits take the target's
        // text colour and its 1 bits the background colour, which is why both are set on dc and
        // not on memory.
        SelectedObject selected(memory.get(), p.monochrome.get());
        // 0 bits white, 1 bits black.
        ::SetTextColor(dc, RGB(255, 255, 255));
        ::SetBkColor(dc, RGB(0, 0, 0));
        ::SetStretchBltMode(dc, enlarged ? COLORONCOLOR : kStretchKeepInk);
        return ::StretchBlt(dc, d.x, d.y, d.width, d.height, memory.get(), s.x, s.y, s.width, s.height, SRCCOPY) ? 1
                                                                                                             : 0;
    }
    const DibImage image = PictureDib(*p.picture);
    if (!image.header) return 0;
    ::SetBkMode(dc, TRANSPARENT);
    // This stays selected until the drawing below has finished; for a picture without a palette it
    // does nothing.
    SelectedPalette palette(dc, p.palette.get());
    ::SetStretchBltMode(dc, COLORONCOLOR);
    return ::StretchDIBits(dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height, image.bits, InfoOf(image),
                           DIB_RGB_COLORS, SRCCOPY) != 0
               ? 1
               : 0;
}

bool PictureOffersFormat(const PictureGdi& p, UINT format) {
    switch (format) {
    case CF_BITMAP:
    case CF_DIB: return true;
    case CF_PALETTE: return p.palette.get() != nullptr;
    }
    return false;
}

HANDLE RenderPictureClip(const PictureGdi& p, const PictureRect& r, UINT format) {
    if (r.Empty() || !PictureOffersFormat(p, format)) return nullptr;
    try {
        if (p.picture->renderKind == kRenderMonochrome) {
            if (format == CF_BITMAP) return MonochromeBitmapClip(p, r);
            // MediaRect takes a size where PictureRect has far edges: 10, 20, 50, 40 becomes x 10,
            // y 20, width 40, height 20.
            std::vector<uint8_t> dib =
                MonochromeClipDib(*p.picture, MediaRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
            return dib.empty() ? nullptr : GlobalCopy(dib.data(), dib.size());
        }
        switch (format) {
        case CF_BITMAP: return ColourBitmapClip(p, r);
        case CF_DIB: return ColourDibClip(p, r);
        // The clipboard takes over what it is given, so it gets a palette of its own while
        // p.palette stays usable for painting. The rectangle has no effect on the colours.
        case CF_PALETTE: return reinterpret_cast<HANDLE>(CreatePaletteOf(p.picture->palette));
        }
    } catch (const std::bad_alloc&) {
        // A huge selection: nothing goes to the clipboard.
    }
    return nullptr;
}

// The handle is lent: PictureGdi still owns it, so callers must not delete it. It is null for a
// picture without a palette.
HPALETTE PicturePaletteHandle(const PictureGdi& p) { return p.palette.get(); }
