/*
 * Computes frame rectangles for the two layouts without touching a window. Each function moves a
 * running position through the area, adds one rectangle per frame and starts over when the space
 * is used up, so later frames may cover earlier ones.
 */
#include "app/arrange.h"

namespace {
constexpr int kCascadeWidth = 500;
constexpr int kCascadeHeight = 300;
constexpr int kCascadeStep = 20;
}  // namespace

std::vector<ArrangedRect> CascadeRects(const WorkArea& area, int n) {
    std::vector<ArrangedRect> rects;
    const int w = area.right - area.left, h = area.bottom - area.top;
    int x = area.left, y = area.top, column = 0;
    for (int i = 0; i < n; ++i) {
        x += kCascadeStep;
        y += kCascadeStep;
        if (x + kCascadeWidth > w || y + kCascadeHeight > h) {
            ++column;
            x = area.left + kCascadeStep * column;
            if (x + kCascadeWidth > w) {
                column = 1;
                x = area.left + 10;
            }
            y = area.top + kCascadeStep;
        }
        rects.push_back({x, y, kCascadeWidth, kCascadeHeight});
    }
    return rects;
}

std::vector<ArrangedRect> TileRects(const WorkArea& area, int n) {
    std::vector<ArrangedRect> rects;
    const int w = area.right - area.left, h = area.bottom - area.top;
    const int sizes[][2] = {{500, 300}, {500, 200}, {w / 3, 200}, {w / 4, 200}, {w / 4, 100}};
    int width = sizes[4][0], height = sizes[4][1];
    for (const auto& size : sizes) {
        // Takes the first size whose grid holds n frames. With w 1200, h 800 and n 5, 500x300
        // holds 2 * 2 = 4, so 500x200 with 2 * 4 = 8 is used. The zero test guards the division by
        // size[0].
        if (size[0] > 0 && (w / size[0]) * (h / size[1]) >= n) {
            width = size[0];
            height = size[1];
            break;
        }
    }
    // An area less than 4 wide makes w / 4 zero.
    if (width <= 0) width = 1;
    int x = area.left, y = area.top;
    for (int i = 0; i < n; ++i) {
        rects.push_back({x, y, width, height});
        y += height;
        if (y + height > h) {
            y = area.top;
            x += width;
            if (x + width > w) x = area.left;
        }
    }
    return rects;
}
