// Painting of the text pane and of the result list rows. The painter sees
// only what it draws: the display model, or the rows' hits, and the module
// that holds the mark bitmaps; the windows around it are the shell's.
#pragma once
#include <windows.h>

#include "search/search.h"
#include "text/display_model.h"

// The font plain items are drawn with and the face of the fonts made for
// formatted ones, in every pane and list: by default the stock OEM fixed
// font and "ＭＳ ゴシック". The shell may set a font of the reader's choice
// (it keeps the font alive while it is set); null restores the default.
void SetDisplayFont(HFONT font, const wchar_t* face);
HFONT DisplayBaseFont();

// What the pane paints: the model's chain of texts at its scroll offset,
// one text or (serial view) as many as reach the bottom.
struct PaneView {
    const DisplayModel* model = nullptr;
    HINSTANCE marks = nullptr;  // module with the sound and picture mark bitmaps
};

// Draws the texts into the pane's device context down to `bottom`, and marks
// each text that was drawn (kViewDrawn) and each that was not.
void PaintDisplay(HDC dc, const PaneView& view, int bottom);

// What one row of the result list is drawn from. Rows widen the two column
// widths as they are drawn, so the title column lines up below the widest
// heading seen so far.
struct ResultRowView {
    HitList* hits = nullptr;   // the hits of the list; the rows' headings decoded before
    bool severalBooks = false;  // the book title is drawn after the heading
    int lineHeight = 16;
    int charWidth = 16;
    HINSTANCE marks = nullptr;
    int* headingWidth = nullptr;  // widest heading drawn so far (pixels)
    int* titleWidth = nullptr;    // widest book title drawn so far
};

// Owner-draw of one result list row.
void DrawResultRow(const DRAWITEMSTRUCT* drawItem, const ResultRowView& view);

// The font metrics and marks a row of hits is drawn with.
struct RowMetrics {
    int lineHeight = 16;
    int charWidth = 16;
    HINSTANCE marks = nullptr;
};
// Owner-draw of a row of the history window: the hit's heading, and its
// book's title at titleX from the row's left edge.
void DrawHistoryRow(const DRAWITEMSTRUCT* drawItem, const SearchHit& hit, int titleX, const RowMetrics& metrics);
