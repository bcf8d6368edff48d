// Which display item lies under a point of the text pane.
#pragma once
#include "text/display_model.h"

struct DisplayHit {
    DecodedText* text = nullptr;
    DisplayItem* item = nullptr;  // null when nothing lies under the point
    bool rightHalf = false;       // the point is on the item's right half (or past the line end)
};

// x, y are pane client coordinates.
DisplayHit HitTest(const DisplayModel& model, int x, int y);

// True when the point lies inside the item's horizontal extent and its line.
bool PointOnItem(const DisplayModel& model, const DisplayItem& item, int x, int y);
