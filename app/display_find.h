// Finding a string in the shown text: every match highlighted white on blue,
// the view scrolled to a match when none is in sight, and the highlights
// taken back.
#pragma once
#include <string_view>

#include "app/display_selection.h"
#include "text/display_model.h"

// The colours of a found item (0x00BBGGRR).
constexpr uint32_t kFoundTextColour = 0x00FFFFFF;
constexpr uint32_t kFoundBackColour = 0x00FF0000;

// Bytes of the search box's text a find looks for.
constexpr size_t kFindTextBytes = 127;

struct FindOutcome {
    int matches = 0;
    int scrolledTo = -1;  // the scroll line the view moved to, -1 when it stayed
};

// Takes back the highlights of an earlier find: white behind, the link
// colour or black in front. Returns the number of items changed.
int ClearFindHighlights(DisplayModel& model, SelectionHost* host);

// Highlights every match of `needle` (Shift JIS, case-sensitive) in the
// texts of the chain after taking back the earlier highlights. A two-byte
// item matches two bytes of the needle, a one-byte item one; a match stays
// inside one text, and external characters match nothing. When no match is
// wholly in view the view scrolls: to put the first match above it on the
// top line, else the first match below it on the bottom line.
FindOutcome FindInDisplay(DisplayModel& model, std::string_view needle, SelectionHost* host);
