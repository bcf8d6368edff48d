// Selecting text in the display pane with the mouse: the anchor, the
// selected range across the texts of the chain, word selection by character
// class, and the selection's text.
#pragma once
#include <string>
#include <vector>

#include "text/display_model.h"

// The frame's selection fields: the item boundary where a drag started and
// the first and last selected items (both null when nothing is selected).
struct SelectionRefs {
    DisplayItem*& anchor;
    DisplayItem*& start;
    DisplayItem*& end;
};

// What the selection asks of the pane.
class SelectionHost {
public:
    virtual ~SelectionHost() = default;
    // Repaint one item's rectangle (pane coordinates).
    virtual void InvalidateItem(int x, int y, int width, int height) {}
    // A new selection empties the search box.
    virtual void ClearSearchBox() {}
};

// Character class of an item for word selection (1 line ends, 2 blanks,
// 3 letters, 4 digits, 5 hiragana, 6 katakana, 7 。, 8 、, 9 other
// symbols, 10 kanji, 11 invalid codes, 12 codes from 0xF000).
int CharacterClass(const DisplayItem& item);

void ClearSelection(DisplayModel& model, SelectionRefs selection, SelectionHost* host);
// A press at (x, y): the old selection goes, the anchor is set.
void BeginSelection(DisplayModel& model, SelectionRefs selection, int x, int y, SelectionHost* host);
// The pointer moved to (x, y) while selecting.
void ExtendSelection(DisplayModel& model, SelectionRefs selection, int x, int y, SelectionHost* host);
// A click without a drag: the word under the point.
void SelectWordAt(DisplayModel& model, SelectionRefs selection, int x, int y, SelectionHost* host);
// True when (x, y) lies on a selected item.
bool IsOnSelection(const DisplayModel& model, SelectionRefs selection, int x, int y);

// One run of copied text: its Shift JIS bytes, and for an external character
// that the book's gaiji map replaces, the replacement (UTF-8), which the
// Unicode copy takes instead of the bytes.
struct CopyPiece {
    std::string sjis;
    std::string mapped;
};

struct CopiedText {
    std::vector<CopyPiece> pieces;
    bool skipped = false;  // copy-protected items were left out
    std::string Sjis() const;
};

// The selection as it is copied: wide gaiji as "□", narrow ones as the byte
// 0xDB (each a piece of its own, with the map's replacement when there is
// one), newlines as CR LF, the end-of-text items and copy-protected items
// left out.
CopiedText CopiedSelection(const DisplayModel& model, SelectionRefs selection);
// Its Shift JIS form.
std::string SelectedText(const DisplayModel& model, SelectionRefs selection, bool* skipped = nullptr);
