// The toolbar's button table, its stored layout and the picker's geometry.
#include "app/toolbar_layout.h"

#include <algorithm>

// The order matters: decoded layouts, picker rows and toolbar images all refer to a button by its
// position here, so moving a row means moving its image too.
const ToolbarButtonEntry kToolbarButtons[kToolbarButtonCount] = {
    {IDM_SEARCH, false, IDS_TIP_SEARCH},
    {IDM_MENU, false, IDS_TIP_MENU},
    {IDM_COPYRIGHT, false, IDS_TIP_COPYRIGHT},
    {IDM_CASCADE, false, IDS_TIP_CASCADE},
    {IDM_TILE, false, IDS_TIP_TILE},
    {IDM_RESTORE_ALL, false, IDS_TIP_RESTORE_ALL},
    {IDM_ICONIZE_ALL, false, IDS_TIP_ICONIZE_ALL},
    {IDM_CLOSE_OTHERS, false, IDS_TIP_CLOSE_OTHERS},
    {IDM_COPY, false, IDS_TIP_COPY},
    {IDM_FIND_IN_PAGE, false, IDS_TIP_FIND_IN_PAGE},
    {IDM_BACK, false, IDS_TIP_BACK},
    {IDM_FORWARD, false, IDS_TIP_FORWARD},
    {IDM_HISTORY, false, IDS_TIP_HISTORY},
    {IDM_LIST_BUTTON, true, IDS_TIP_LIST},
    {IDM_PREV_PAGE, false, IDS_TIP_PREV_PAGE},
    {IDM_NEXT_PAGE, false, IDS_TIP_NEXT_PAGE},
    {IDM_RBUTTON_SEARCH, true, IDS_TIP_RBUTTON},
};

int ToolbarButtonIndex(uint32_t command) {
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        if (kToolbarButtons[i].command == command) return i;
    }
    return -1;
}

// Returns table indexes, whereas EncodeToolbarLayout takes command ids, so the result must be
// mapped through kToolbarButtons before it is encoded again.
std::vector<int> DecodeToolbarLayout(const uint8_t* bytes, size_t length) {
    std::vector<int> buttons;
    if (!bytes) return buttons;
    length = std::min(length, kToolbarLayoutBytes);
    bool placed[kToolbarButtonCount] = {};
    for (size_t at = 0; at < length; at += 4) {
        uint32_t id = 0;
        for (size_t k = 0; k < 4; ++k) {
            // With 6 bytes the second entry is built from bytes 4 and 5, and its upper half stays
            // 0.
            if (at + k < length) id |= uint32_t(bytes[at + k]) << (8 * k);
        }
        // Checked before the table lookup and never marked as placed, so separators may repeat.
        if (id == 0xFFFFFFFFu) {
            buttons.push_back(kToolbarSeparator);
            continue;
        }
        const int index = ToolbarButtonIndex(id);
        if (index < 0 || placed[index]) continue;
        placed[index] = true;
        buttons.push_back(index);
    }
    return buttons;
}

std::vector<uint8_t> EncodeToolbarLayout(const std::vector<int>& commands) {
    std::vector<uint8_t> bytes;
    bytes.reserve(commands.size() * 4);
    for (int command : commands) {
        const uint32_t id = command == kToolbarSeparator ? 0xFFFFFFFFu : uint32_t(command);
        // Lowest byte first, as DecodeToolbarLayout reads it: 0x1234 is stored as 34 12 00 00.
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(id >> (8 * k)));
    }
    return bytes;
}

// The lower bound of 1 keeps the divisions here and in EntryAt from dividing by zero. An image
// height of 15 gives rows of 20, so a window of 210 has 10 visible rows; a partly shown row is not
// counted.
PickerGeometry::PickerGeometry(int imageHeight, int windowHeight)
    : rowHeight(std::max(1, imageHeight + 5)), visibleRows(std::max(0, windowHeight) / std::max(1, imageHeight + 5)) {}

int PickerGeometry::ScrollMax() const { return std::max(0, kToolbarButtonCount - visibleRows); }

// The change is measured after clamping, so a request for -1 at the top returns 0.
int PickerGeometry::ScrollTo(int position) {
    const int clamped = std::clamp(position, 0, ScrollMax());
    const int change = clamped - firstVisible;
    firstVisible = clamped;
    return change;
}

int PickerGeometry::EntryAt(int y) const {
    // Needed because division rounds toward zero: -5 / 20 is 0 and would hit the first visible
    // row. With firstVisible 3 and rows of 20, y 45 gives entry 5.
    if (y < 0) return -1;
    const int entry = firstVisible + y / rowHeight;
    return entry < kToolbarButtonCount ? entry : -1;
}

// Returns an absolute row, not clamped: line up at the top gives -1, which ScrollTo brings back to
// 0. A page is 7 rows whatever the window's height.
int PickerScrollTarget(const PickerGeometry& picker, PickerScroll request, int thumb) {
    switch (request) {
    case PickerScroll::kLineUp: return picker.firstVisible - 1;
    case PickerScroll::kLineDown: return picker.firstVisible + 1;
    case PickerScroll::kPageUp: return picker.firstVisible - 7;
    case PickerScroll::kPageDown: return picker.firstVisible + 7;
    case PickerScroll::kThumb: return thumb;
    }
    return picker.firstVisible;
}

int ToolbarDropPosition(const std::vector<ButtonSpan>& spans, int x) {
    const int probe = x + 12;
    // Both edges count and the first match wins. With spans 0..23 and 23..46, x 11 probes 23 and
    // gives 0, while x 12 probes 24 and gives 1. A probe in a gap or left of the first button
    // gives the end.
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].left <= probe && probe <= spans[i].right) return int(i);
    }
    return int(spans.size());
}

// The drop may miss by a few pixels: at width 400, x 407 still lands and 408 does not. There is no
// limit on the left, and the vertical range is the same for either toolbar size.
bool DropLandsOnToolbar(int x, int y, int toolbarWidth) { return x - 7 <= toolbarWidth && y >= -10 && y <= 36; }
