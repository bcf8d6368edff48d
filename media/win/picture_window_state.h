// The record shared by a picture window's frame and its view, and what each
// of the two window procedures asks of the other.
#pragma once
#include <windows.h>

#include <memory>

#include "media/picture_window_logic.h"
#include "media/win/picture_gdi.h"
#include "media/win/picture_window.h"

constexpr wchar_t kPictureViewClass[] = L"ZUBRA-PICTVIEW";

// In the user data of both the frame and the view; released with the frame.
struct PictureWindowState {
    HWND frame = nullptr;
    HWND toolbar = nullptr;
    HWND view = nullptr;
    int mode = kPictureModeNormal;
    PictureRect selection;           // picture pixels at 100 %
    PictureRect lastDrawnSelection;  // as drawn on screen, to erase it
    std::unique_ptr<PictureGdi> picture;
    int Zoom() const { return picture->Zoom(); }
};

// ---- The frame (picture_window.cpp) ----
// Lays the frame, toolbar and view out for the zoom and the frame's size.
void LayoutPictureWindow(PictureWindowState* state);
// One zoom step about view client point (x, y), which stays where it is.
void ZoomAtPoint(PictureWindowState* state, int x, int y, bool zoomIn);

// ---- The view (picture_view.cpp) ----
ATOM RegisterPictureViewClass(HINSTANCE instance);
HWND CreatePictureView(PictureWindowState* state, HINSTANCE instance);
// What the view's static edge adds to its width and height (both sides).
int PictureViewBorder();
void ClearPictureSelection(PictureWindowState* state);
void DrawSelectionFrame(HDC dc, PictureWindowState* state, bool erase);
// Horizontal or vertical scroll position of the view and its maximum.
int ViewScrollPosition(const PictureWindowState* state, int bar);
int ViewScrollMax(const PictureWindowState* state, int bar);
// Sets the range 0..max, the position clamped to it.
void SetViewScrollRange(PictureWindowState* state, int bar, int maxPosition);
// Moves the contents to a new position of one bar (scrolls and redraws the bar).
void ScrollViewTo(PictureWindowState* state, int bar, int position);
