/*
 * Turns screen areas and device-independent bitmaps into Image pixels that can be compared as
 * plain numbers, and writes them out as PNG. Captures and BMP data both pass through a Canvas: GDI
 * draws into its bitmap, converting the source format, and Take copies the result. Zoomed, Part
 * and Mismatches then work on the copied pixels alone. Failures on the way in give an empty Image,
 * which SavePng refuses.
 */
#include "tests/app/ui/pixels.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>

namespace ui {

namespace {

// A 32-bit top-down DIB section and a memory DC holding it.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory, the order Image uses, so Take can
        // copy the bits unchanged.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = ::CreateCompatibleDC(nullptr);
        if (bitmap && dc) old = ::SelectObject(dc, bitmap);
    }
    ~Canvas() {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        if (old) ::SelectObject(dc, old);
        if (dc) ::DeleteDC(dc);
        if (bitmap) ::DeleteObject(bitmap);
    }
    bool Ok() const { return bits && dc; }
    // GDI may batch drawing calls, so they are flushed before the bits are read directly. The top
    // byte is cleared because GDI gives it no dependable value, and two equal colours would
    // otherwise compare as different.
    Image Take() const {
        ::GdiFlush();
        Image image;
        if (!Ok()) return image;
        image.width = width;
        image.height = height;
        image.pixels.assign(bits, bits + size_t(width) * size_t(height));
        for (uint32_t& p : image.pixels) p &= 0x00FFFFFF;
        return image;
    }
};

// Counts the four-byte entries between header and bits. With BI_BITFIELDS a plain 40-byte header
// is followed by three colour masks; larger headers hold the masks themselves. A biClrUsed of 0
// means a full table up to 8 bits per pixel (8 bits give 256 entries) and none above.
size_t ColourEntries(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) return 3;
    if (h.biClrUsed) return h.biClrUsed;
    return h.biBitCount <= 8 ? size_t(1) << h.biBitCount : 0;
}

Image DrawDib(const BITMAPINFO* info, const void* bits) {
    const int w = info->bmiHeader.biWidth;
    // The sign of biHeight tells only the row order; StretchDIBits reads it from the header
    // itself, so the canvas needs just the size.
    const int h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    if (w <= 0 || h <= 0) return {};
    Canvas canvas(w, h);
    if (!canvas.Ok()) return {};
    ::StretchDIBits(canvas.dc, 0, 0, w, h, 0, 0, w, h, bits, info, DIB_RGB_COLORS, SRCCOPY);
    return canvas.Take();
}

}  // namespace

Image CaptureScreen(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return {};
    Canvas canvas(w, h);
    HDC screen = ::GetDC(nullptr);
    if (canvas.Ok()) ::BitBlt(canvas.dc, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    return canvas.Take();
}

Image CaptureClient(HWND window) {
    RECT client;
    if (!::GetClientRect(window, &client)) return {};
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height and can be
    // added to the origin.
    return CaptureScreen(RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
}

Image ImageOfPackedDib(const void* dib, size_t size) {
    if (size < sizeof(BITMAPINFOHEADER)) return {};
    const auto* info = static_cast<const BITMAPINFO*>(dib);
    // A 40-byte header with 16 colours puts the bits at 40 + 16 * 4 = 104.
    const size_t bitsAt = info->bmiHeader.biSize + ColourEntries(info->bmiHeader) * sizeof(RGBQUAD);
    if (bitsAt >= size) return {};
    return DrawDib(info, static_cast<const uint8_t*>(dib) + bitsAt);
}

Image LoadBmpFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return {};
    BITMAPFILEHEADER file;
    std::memcpy(&file, bytes.data(), sizeof file);
    if (file.bfType != 0x4D42 || file.bfOffBits >= bytes.size()) return {};
    // In a file the bits' place comes from bfOffBits, counted from the start of the file, so a gap
    // after the colour table does no harm.
    return DrawDib(reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof file), bytes.data() + file.bfOffBits);
}

Image Zoomed(const Image& picture, int zoomPercent) {
    Image out;
    out.width = zoomPercent * picture.width / 100;
    out.height = zoomPercent * picture.height / 100;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Rounding down keeps the source position inside the picture. At 150 percent a width
            // of 5 becomes 7, and columns 0 to 6 read source columns 0, 0, 1, 2, 2, 3, 4.
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = picture.At(x * 100 / zoomPercent, y * 100 / zoomPercent);
        }
    }
    return out;
}

// The rectangle must lie within the image, since At does not check its coordinates.
Image Part(const Image& image, int x, int y, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) out.pixels[size_t(j) * size_t(width) + size_t(i)] = image.At(x + i, y + j);
    }
    return out;
}

// Walks only the pixels of shown, so an expected image that reaches further adds nothing to the
// count. If shown is 10 wide and expected 8, with dx 0, the last two columns count as different in
// each row.
int Mismatches(const Image& shown, const Image& expected, int dx, int dy) {
    int bad = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const int ex = x + dx, ey = y + dy;
            const bool inside = ex >= 0 && ey >= 0 && ex < expected.width && ey < expected.height;
            if (!inside || expected.At(ex, ey) != shown.At(x, y)) ++bad;
        }
    }
    return bad;
}

namespace {

void PutBe32(std::string* out, uint32_t v) {
    // PNG stores integers with the highest byte first: 320 becomes 00 00 01 40.
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((v >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data, so both are
// joined before crc32 runs.
void PutChunk(std::string* png, const char* type, const std::string& data) {
    PutBe32(png, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png->append(typed);
    PutBe32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

}  // namespace

bool SavePng(const Image& image, const std::wstring& path) {
    if (image.Empty()) return false;
    std::string rows;  // filter byte 0, then R, G, B of each pixel
    rows.reserve(size_t(image.height) * (size_t(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            rows.push_back(char((p >> 16) & 0xFF));
            rows.push_back(char((p >> 8) & 0xFF));
            rows.push_back(char(p & 0xFF));
        }
    }
    // compressBound gives the worst case for the buffer; compress then replaces packedSize with
    // the length really used, and the string is cut to it.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                 uLong(rows.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    PutBe32(&header, uint32_t(image.width));
    PutBe32(&header, uint32_t(image.height));
    // The explicit length is needed because the header holds zero bytes, at which a plain literal
    // would end after two bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    std::string png = "\x89PNG\r\n\x1A\n";
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", packed);
    PutChunk(&png, "IEND", "");
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(png.data(), std::streamsize(png.size()));
    return bool(out);
}

}  // namespace ui
