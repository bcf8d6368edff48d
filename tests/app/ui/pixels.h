// Pixels for the UI drivers: screen captures, BMP files and clipboard DIBs
// as plain RGB images, nearest-neighbour zoom and comparison.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

Image CaptureScreen(const RECT& area);  // screen coordinates
Image CaptureClient(HWND window);       // the client area as the screen shows it
// A packed DIB (info header, colour table, bits) of any format GDI draws.
Image ImageOfPackedDib(const void* dib, size_t size);
Image LoadBmpFile(const std::wstring& path);
Image Zoomed(const Image& picture, int zoomPercent);
Image Part(const Image& image, int x, int y, int width, int height);
// Pixels of `shown` that differ from `expected` seen from (dx, dy) on; pixels
// beyond `expected` count as different.
int Mismatches(const Image& shown, const Image& expected, int dx = 0, int dy = 0);
// Writes the image as an RGB PNG file; false when it cannot.
bool SavePng(const Image& image, const std::wstring& path);

}  // namespace ui
