// The toolbar's fixed buttons, its saved layout ("toolbars") and the
// geometry of the customiser's button picker, without a window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/resource.h"

struct ToolbarButtonEntry {
    uint32_t command;
    bool check;  // a check button (starts neither enabled nor checked)
    uint32_t tip;  // string id of its tooltip
};

constexpr int kToolbarButtonCount = TOOLBAR_IMAGE_COUNT;
// Image index = position in the table.
extern const ToolbarButtonEntry kToolbarButtons[kToolbarButtonCount];

// Index of the command in the table, or -1.
int ToolbarButtonIndex(uint32_t command);

// ---- The saved layout ------------------------------------------------------------

constexpr size_t kToolbarLayoutBytes = 2048;  // at most this much of the value is read
constexpr int kToolbarSeparator = -1;         // stored as 0xFFFFFFFF

// The buttons of a stored layout, left to right: table indexes, or
// kToolbarSeparator. Little-endian 32-bit entries; a length that is not a
// multiple of 4 is rounded up, the missing bytes read as 0. Ids that are not
// in the table are left out, and so is a second button with an id already
// placed (a button appears once). Only the first kToolbarLayoutBytes count.
std::vector<int> DecodeToolbarLayout(const uint8_t* bytes, size_t length);
// The value for a row of command ids (kToolbarSeparator for a separator).
std::vector<uint8_t> EncodeToolbarLayout(const std::vector<int>& commands);

// ---- The button picker -----------------------------------------------------------------

struct PickerGeometry {
    int rowHeight = 1;     // image height + 5
    int visibleRows = 0;   // window height / row height
    int firstVisible = 0;  // first table entry shown

    explicit PickerGeometry(int imageHeight = 15, int windowHeight = 0);
    // Largest first visible row: every entry can be scrolled into view, and
    // never below 0 when all rows fit.
    int ScrollMax() const;
    // Scrolls to `position` clamped to 0 .. ScrollMax(); returns the change.
    int ScrollTo(int position);
    // The table entry under a client y, or -1 below the last entry or above the first.
    int EntryAt(int y) const;
};

// Scroll-bar requests of the picker, as the change of the first visible row.
enum class PickerScroll { kLineUp, kLineDown, kPageUp, kPageDown, kThumb };
int PickerScrollTarget(const PickerGeometry& picker, PickerScroll request, int thumb);

// Where a button dropped at toolbar x goes: the first button whose span
// left..right holds x + 12; 0 on an empty toolbar; at the end when no button
// holds it. `spans` are the buttons' left and right edges in order.
struct ButtonSpan {
    int left;
    int right;
};
int ToolbarDropPosition(const std::vector<ButtonSpan>& spans, int x);
// A drop at toolbar client point (x, y) lands on the toolbar of that width.
bool DropLandsOnToolbar(int x, int y, int toolbarWidth);
