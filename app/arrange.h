// Where cascade and tile put the frames, computed from the work area alone.
#pragma once
#include <vector>

struct ArrangedRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ArrangedRect&) const = default;
};

struct WorkArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Positions of n frames, in window order. Both compare positions with the
// work area's width and height (not its right and bottom edges).
std::vector<ArrangedRect> CascadeRects(const WorkArea& area, int n);
std::vector<ArrangedRect> TileRects(const WorkArea& area, int n);
