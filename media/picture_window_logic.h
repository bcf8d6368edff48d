// The picture window's rules without a window: zoom steps, the frame layout,
// scrolling, the mouse gestures of each mode, the selection and its outline.
// The Win32 frame and view ask these and only carry out the answers.
#pragma once
#include <cstdint>

#include "resources/resource.h"

constexpr int kPictureToolbarHeight = 28;
constexpr int kMinZoomPercent = 50;
constexpr int kMaxZoomPercent = 400;
constexpr int kZoomStepPercent = 50;

enum PictureMode : int32_t { kPictureModeNormal = 0, kPictureModeZoom = 1, kPictureModeSelect = 2 };

// A rectangle of picture pixels at 100 %; empty when it has no area.
struct PictureRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const PictureRect&) const = default;
};

// ---- Zoom ---------------------------------------------------------------------

// A size at the zoom (integer division).
inline int ZoomedSize(int zoomPercent, int size) { return zoomPercent * size / 100; }
// One 50 % step in or out, staying within 50 % to 400 %.
int NextZoom(int zoomPercent, bool zoomIn);
// The largest zoom (50 % to 400 %) at which a picture of width x height, plus
// `border` pixels around the view, fits into width x height of free room.
int FitZoom(int width, int height, int border, int roomWidth, int roomHeight);

// Where a scroll position goes so that the picture point under view pixel
// `at` stays under it when the zoom changes from `oldZoom` to `newZoom`.
int ScrollForZoom(int position, int at, int oldZoom, int newZoom, int maxPosition);

// ---- Layout -------------------------------------------------------------------

struct PictureLayoutInput {
    int zoomedWidth = 0, zoomedHeight = 0;  // Wz, Hz: the picture and the view's border
    int frameWidth = 0, frameHeight = 0;    // FW, FH: the frame's outer size now
    int chromeWidth = 0;   // Bx: frame width less its client width
    int chromeHeight = 0;  // By + T: frame height less the view's room (borders, caption, menu, toolbar)
    int vScrollWidth = 0, hScrollHeight = 0;
    int screenWidth = 0, screenHeight = 0;
};
struct PictureLayout {
    int viewWidth = 0, viewHeight = 0;
    int frameWidth = 0, frameHeight = 0;
    int hScrollMax = 0, vScrollMax = 0;  // ranges 0..max
    bool operator==(const PictureLayout&) const = default;
};
// The frame shrinks to the zoomed picture when it is smaller, and keeps the
// user's size within the screen, with scroll bars, when it is larger.
PictureLayout PlanPictureLayout(const PictureLayoutInput& in);

// ---- Scrolling ----------------------------------------------------------------

enum class ScrollRequest { kLineBack, kLineForward, kPageBack, kPageForward, kThumb, kOther };
// The change of position a scroll-bar request asks for; `clientSize` is the
// view's client width (horizontal bar) or height (vertical bar).
int ScrollChange(ScrollRequest request, int clientSize, int trackPosition, int position);
inline int ClampScroll(int position, int maxPosition) {
    return position < 0 ? 0 : (position > maxPosition ? maxPosition : position);
}

// ---- Modes and the mouse ------------------------------------------------------------

// The result of a mode command (IDM_PICT_ZOOM_MODE, IDM_PICT_SELECT_MODE).
struct ModeChange {
    int mode = kPictureModeNormal;
    bool clearSelection = false;
    bool zoomButtonPressed = false;
    bool selectButtonPressed = false;
};
ModeChange ChangePictureMode(int mode, uint32_t command);

enum class PictureMouseAction { kNone, kZoomIn, kZoomOut, kPan, kSelect };
PictureMouseAction MouseActionFor(int mode, bool leftButton, bool control, bool shift);

// ---- Selection ------------------------------------------------------------------

// A view point as picture pixels at the zoom and scroll positions.
inline int PicturePixel(int viewCoordinate, int scrollPosition, int zoomPercent) {
    return (viewCoordinate + scrollPosition) * 100 / zoomPercent;
}
// The selection between the anchor (picture pixels) and the pointer at view
// point (x, y), clamped into the client area and the picture, normalised.
PictureRect DragSelectionRect(int anchorX, int anchorY, int x, int y, int hpos, int vpos, int zoomPercent,
                              int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

// The outline of a selection in view client points (first and last corner).
struct SelectionOutline {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const SelectionOutline&) const = default;
};
SelectionOutline OutlineOf(const PictureRect& r, int zoomPercent, int hpos, int vpos);
