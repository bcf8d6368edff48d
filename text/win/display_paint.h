// Painting of the text pane and of the result list rows, and the pane's keys.
#pragma once
#include <windows.h>

struct FrameState;
struct DecodedText;
struct SearchHit;

// WM_PAINT of the display pane.
void PaintDisplay(HWND pane);
// Draws one text of the frame's chain; returns the y of the last item drawn,
// or a negative value when drawing reached below `bottom`.
int DrawTextItems(HDC dc, FrameState* frame, DecodedText* text, int bottom);
// Decodes a row's heading once (unless the hit shows its own heading text).
void EnsureRowHeading(SearchHit& hit);
// Owner-draw of one result list row.
void DrawResultRow(const DRAWITEMSTRUCT* drawItem, FrameState* frame);
// WM_KEYDOWN of the display pane.
void OnDisplayKey(FrameState* frame, WPARAM key);
