// The stream's GDI canvas drawing into a window of its own, read back: parts of bottom-up and top-down pictures, the colour table
// GDI is given, dissolve and fade masks, the saved copy, fills and frames.
#include "media/win/stream_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/stream_effects.h"
#include "tools/bookwriter/media_writer.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

// A picture whose row y has colour index y (8 bits, 256 entries: blue i,
// green 2i, red 3i), as stored.
struct Picture {
    std::vector<uint8_t> file;
    DibImage image;
    Picture(int width, int height, uint32_t colours = 256) {
        mediawriter::BmpShape shape;
        shape.width = width;
        shape.height = height;
        shape.tableEntries = colours;
        file = mediawriter::BmpFile(shape);
        const size_t bitsAt = 14 + 40 + colours * 4;
        const int rows = height < 0 ? -height : height;
        const size_t stride = (size_t(width) + 3) / 4 * 4;
        for (int y = 0; y < rows; ++y)  // row y from the top
            std::memset(file.data() + bitsAt + size_t(height < 0 ? y : rows - 1 - y) * stride, y, size_t(width));
        image.header = file.data() + 14;
        image.headerSize = 40;
        image.colours = file.data() + 54;
        image.colourCount = colours;
        image.bits = file.data() + bitsAt;
        image.bitsSize = file.size() - bitsAt;
        image.width = width;
        image.height = height;
    }
};
uint32_t RowColour(int y) { return uint32_t(((3 * y) & 255) << 16 | ((2 * y) & 255) << 8 | (y & 255)); }

LRESULT CALLBACK ViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT || m == WM_ERASEBKGND) {
        ::ValidateRect(w, nullptr);
        return m == WM_ERASEBKGND;
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

class StreamCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = ViewProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"StreamCanvasTestView";
        ::RegisterClassW(&wc);
        window = ::CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 10, 10, kWidth, kHeight,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        canvas = std::make_unique<GdiStreamCanvas>(window);
        canvas->Resize(kWidth, kHeight);
        ASSERT_TRUE(canvas->Ready());
    }
    void TearDown() override {
        canvas.reset();
        ::DestroyWindow(window);
    }
    // A pixel of the view, read from its own device context.
    uint32_t At(int x, int y) {
        ::GdiFlush();
        HDC dc = ::GetDC(window);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(window, dc);
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    HWND window = nullptr;
    std::unique_ptr<GdiStreamCanvas> canvas;
};

TEST_F(StreamCanvasTest, PartsOfPicturesLandWhereTheirRowsSay) {
    for (int height : {24, -24}) {
        SCOPED_TRACE(height);
        Picture p(16, height);
        canvas->Fill(StreamSurface::kView, MediaRect{0, 0, kWidth, kHeight}, MediaColour{0, 0, 0});
        canvas->DrawPicturePart(StreamSurface::kView, p.image, MediaRect{2, 5, 8, 3}, 20, 10);
        EXPECT_EQ(At(20, 10), RowColour(5));
        EXPECT_EQ(At(27, 12), RowColour(7));
        EXPECT_EQ(At(20, 13), kBlack);  // three rows only
        EXPECT_EQ(At(28, 10), kBlack);  // eight columns only
        // What lies beyond the picture is not drawn: the part is cut, not moved.
        canvas->DrawPicturePart(StreamSurface::kView, p.image, MediaRect{12, 22, 8, 8}, 40, 30);
        EXPECT_EQ(At(40, 30), RowColour(22));
        EXPECT_EQ(At(43, 31), RowColour(23));
        EXPECT_EQ(At(44, 30), kBlack);
        EXPECT_EQ(At(40, 32), kBlack);
        // Stretched whole into a rectangle twice its size.
        canvas->StretchPicture(StreamSurface::kView, p.image, MediaRect{0, 0, 32, 48});
        EXPECT_EQ(At(0, 0), RowColour(0));
        EXPECT_EQ(At(31, 47), RowColour(23));
    }
}

TEST_F(StreamCanvasTest, TheColourTableGivenToGdiIsTheOneInHand) {
    // Four entries for an 8-bit picture: its other indexes draw black, not
    // whatever follows the table.
    Picture p(8, 8, 4);
    canvas->DrawPicturePart(StreamSurface::kView, p.image, MediaRect{0, 0, 8, 8}, 0, 0);
    EXPECT_EQ(At(0, 3), RowColour(3));
    EXPECT_EQ(At(0, 5), kBlack);
}

TEST_F(StreamCanvasTest, DissolveAndFadeMaskWithTheDitherPatterns) {
    Picture p(16, 16);
    canvas->Fill(StreamSurface::kBackBuffer, MediaRect{0, 0, kWidth, kHeight}, MediaColour{0, 0, 255});
    // Pattern 8 is a checkerboard: 55 on even rows, AA on odd ones (a set bit is the picture).
    canvas->Dissolve(p.image, MediaRect{8, 8, 16, 16}, 8);
    EXPECT_EQ(At(8, 8), kBlue);            // row 0, bit 7 of 55: clear
    EXPECT_EQ(At(9, 8), RowColour(0));     // bit 6: set
    EXPECT_EQ(At(8, 9), RowColour(1));     // row 1: AA
    EXPECT_EQ(At(9, 9), kBlue);
    EXPECT_EQ(At(7, 8), kBlack);           // outside the rectangle the view is untouched
    canvas->Dissolve(p.image, MediaRect{8, 8, 16, 16}, 16);
    EXPECT_EQ(At(8, 8), RowColour(0));
    EXPECT_EQ(At(23, 23), RowColour(15));
    canvas->Dissolve(p.image, MediaRect{8, 8, 16, 16}, 0);
    EXPECT_EQ(At(8, 8), kBlue);

    canvas->CopyBackBuffer(MediaRect{0, 0, kWidth, kHeight});
    canvas->FadeView(4);  // 00 AA: odd rows lose every other pixel
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(0, 1), kBlack);
    EXPECT_EQ(At(1, 1), kBlue);
    canvas->FadeView(kDitherPatternCount - 1);
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(63, 47), kBlack);
}

TEST_F(StreamCanvasTest, SavedContentsFillsAndFrames) {
    canvas->Fill(StreamSurface::kBackBuffer, MediaRect{0, 0, kWidth, kHeight}, MediaColour{255, 0, 0});
    canvas->SaveBackBuffer();
    canvas->Fill(StreamSurface::kBackBuffer, MediaRect{0, 0, kWidth, kHeight}, MediaColour{0, 0, 255});
    canvas->DrawSaved(MediaRect{0, 0, 10, 10}, 30, 30);
    EXPECT_EQ(At(30, 30), kRed);  // the copy from before the second fill
    EXPECT_EQ(At(40, 30), kBlack);
    canvas->CopyBackBuffer(MediaRect{0, 0, 5, 5});
    EXPECT_EQ(At(4, 4), kBlue);
    EXPECT_EQ(At(5, 5), kBlack);
    canvas->FrameOutside(MediaRect{20, 10, 10, 10}, MediaColour{0, 128, 64}, 2);
    for (POINT p : {POINT{18, 8}, POINT{19, 15}, POINT{30, 15}, POINT{31, 21}, POINT{25, 20}})
        EXPECT_EQ(At(p.x, p.y), 0x008040u) << p.x << "," << p.y;
    for (POINT p : {POINT{20, 10}, POINT{29, 19}, POINT{17, 15}, POINT{32, 15}, POINT{25, 22}})
        EXPECT_NE(At(p.x, p.y), 0x008040u) << p.x << "," << p.y;
}

}  // namespace
