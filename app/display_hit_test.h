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

// The first item, in chain order, of a text drawn in the last paint whose
// line top lies within the pane (0 to the client height) and whose link is a
// sound; null when there is none. Enter in the pane plays it.
DisplayItem* FirstVisibleSoundLink(const DisplayModel& model);
