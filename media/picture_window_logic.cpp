/*
 * Does the integer arithmetic behind a zoomable, scrollable picture view and returns plain values,
 * with no state kept between calls. Mouse and command input is turned into an action or mode, zoom
 * changes into a percentage and a scroll position, and sizes into a frame layout with scroll
 * ranges. Selections are held in unzoomed picture pixels, so they survive zooming and are
 * converted to view points when an outline is wanted.
 */
#include "media/picture_window_logic.h"

#include <algorithm>

int NextZoom(int zoomPercent, bool zoomIn) {
    // Fit-to-window zooms need not be multiples of the step: stay in range.
    if (zoomIn) return std::min(zoomPercent + kZoomStepPercent, kMaxZoomPercent);
    return std::max(zoomPercent - kZoomStepPercent, kMinZoomPercent);
}

// The border does not scale, so it comes off the room before dividing. Both quotients round down
// and the smaller wins: 400 x 300 with border 4 in 604 x 404 gives 150 and 133, so 133. A picture
// too large even at the minimum zoom still gets the minimum.
int FitZoom(int width, int height, int border, int roomWidth, int roomHeight) {
    if (width <= 0 || height <= 0) return 100;
    const int64_t byWidth = int64_t(std::max(0, roomWidth - border)) * 100 / width;
    const int64_t byHeight = int64_t(std::max(0, roomHeight - border)) * 100 / height;
    const int64_t zoom = std::min(byWidth, byHeight);
    return int(std::clamp<int64_t>(zoom, kMinZoomPercent, kMaxZoomPercent));
}

// Finds the unzoomed point under `at`, then scales it again. Position 100, at 50, going from 100
// to 200 %: point 150, target 300 - 50 = 250. oldZoom must not be zero.
int ScrollForZoom(int position, int at, int oldZoom, int newZoom, int maxPosition) {
    const int64_t picturePoint = int64_t(position + at) * 100 / oldZoom;
    const int64_t target = int64_t(newZoom) * picturePoint / 100 - at;
    return int(std::clamp<int64_t>(target, 0, std::max(0, maxPosition)));
}

PictureLayout PlanPictureLayout(const PictureLayoutInput& in) {
    const int wz = in.zoomedWidth, hz = in.zoomedHeight;
    const int bx = in.chromeWidth, chrome = in.chromeHeight;
    const int v = in.vScrollWidth, hs = in.hScrollHeight;
    int fw = in.frameWidth, fh = in.frameHeight;
    if (fw > in.screenWidth - 16) {
        fw = in.screenWidth - 16;
    } else if (fw < wz / 8 + v) {
        fw = wz / 8 + v;
    }
    if (fh > in.screenHeight - 16) {
        fh = in.screenHeight - 16;
    } else if (fh < hz / 8 + chrome + hs) {
        fh = hz / 8 + chrome + hs;
    }
    // A first guess that ignores the room the bars themselves take; the tests below can still turn
    // either flag on.
    bool needH = fw - bx < wz;
    bool needV = fh - chrome < hz;
    PictureLayout out;
    // A vertical bar can force a horizontal one: with wz 500, bx 10, v 16 and fw 515 the picture
    // fits until the bar leaves 489. needH is settled here because the height test below uses it.
    if (fw - (needV ? v : 0) - bx >= wz) {
        out.viewWidth = wz;
        out.frameWidth = wz + bx;
    } else {
        out.viewWidth = fw - bx;
        out.frameWidth = fw;
        needH = true;
    }
    if (fh - (needH ? hs : 0) - chrome >= hz) {
        out.viewHeight = hz;
        out.frameHeight = hz + chrome;
    } else {
        out.viewHeight = fh - chrome;
        out.frameHeight = fh;
        needV = true;
    }
    // The view size includes the bar, so the bar's thickness is added to the range. In the example
    // above, 500 - 505 + 16 = 11.
    out.hScrollMax = needH ? std::max(0, wz - out.viewWidth + (needV ? v : 0)) : 0;
    out.vScrollMax = needV ? std::max(0, hz - out.viewHeight + (needH ? hs : 0)) : 0;
    return out;
}

// Returns an unclamped difference to add to the position. A client size of 320 gives -19 and 21
// for lines, -159 and 161 for pages.
int ScrollChange(ScrollRequest request, int clientSize, int trackPosition, int position) {
    switch (request) {
    case ScrollRequest::kLineBack: return 1 - clientSize / 16;
    case ScrollRequest::kLineForward: return clientSize / 16 + 1;
    case ScrollRequest::kPageBack: return 1 - clientSize / 2;
    case ScrollRequest::kPageForward: return clientSize / 2 + 1;
    case ScrollRequest::kThumb: return trackPosition - position;
    case ScrollRequest::kOther: break;
    }
    return 0;
}

// Repeating the current mode's command returns to normal. Leaving select mode by either command
// clears the selection; other commands leave the mode as it was.
ModeChange ChangePictureMode(int mode, uint32_t command) {
    ModeChange c;
    c.mode = mode;
    c.zoomButtonPressed = mode == kPictureModeZoom;
    c.selectButtonPressed = mode == kPictureModeSelect;
    if (command == IDM_PICT_ZOOM_MODE) {
        if (mode == kPictureModeZoom) {
            c.mode = kPictureModeNormal;
            c.zoomButtonPressed = false;
        } else {
            c.clearSelection = mode == kPictureModeSelect;
            c.mode = kPictureModeZoom;
            c.zoomButtonPressed = true;
            c.selectButtonPressed = false;
        }
    } else if (command == IDM_PICT_SELECT_MODE) {
        if (mode == kPictureModeSelect) {
            c.mode = kPictureModeNormal;
            c.selectButtonPressed = false;
            c.clearSelection = true;
        } else {
            c.mode = kPictureModeSelect;
            c.selectButtonPressed = true;
            c.zoomButtonPressed = false;
        }
    }
    return c;
}

// Control swaps panning and zooming between normal and zoom modes, and Shift reverses the zoom
// direction. In zoom mode the right button zooms opposite to the left and ignores Control.
PictureMouseAction MouseActionFor(int mode, bool leftButton, bool control, bool shift) {
    const PictureMouseAction in = shift ? PictureMouseAction::kZoomOut : PictureMouseAction::kZoomIn;
    switch (mode) {
    case kPictureModeNormal:
        if (!leftButton) return PictureMouseAction::kNone;
        return control ? in : PictureMouseAction::kPan;
    case kPictureModeZoom:
        if (!leftButton) return shift ? PictureMouseAction::kZoomIn : PictureMouseAction::kZoomOut;
        return control ? PictureMouseAction::kPan : in;
    case kPictureModeSelect:
        return leftButton ? PictureMouseAction::kSelect : PictureMouseAction::kNone;
    }
    return PictureMouseAction::kNone;
}

PictureRect DragSelectionRect(int anchorX, int anchorY, int x, int y, int hpos, int vpos, int zoomPercent,
                              int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
    // The inner max keeps the upper bound from falling below 0 for an empty client area, which
    // std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, clientWidth - 1));
    y = std::clamp(y, 0, std::max(0, clientHeight - 1));
    const int farX = PicturePixel(x, hpos, zoomPercent), farY = PicturePixel(y, vpos, zoomPercent);
    PictureRect r;
    r.left = std::max(0, std::min(anchorX, farX));
    r.top = std::max(0, std::min(anchorY, farY));
    r.right = std::min(pictureWidth - 1, std::max(anchorX, farX));
    r.bottom = std::min(pictureHeight - 1, std::max(anchorY, farY));
    return r;
}

// The far corner is one pixel inside the scaled edge: at 200 % with hpos 5, left 10 and right 20
// give x0 = 15 and x1 = 34.
SelectionOutline OutlineOf(const PictureRect& r, int zoomPercent, int hpos, int vpos) {
    SelectionOutline o;
    o.x0 = ZoomedSize(zoomPercent, r.left) - hpos;
    o.y0 = ZoomedSize(zoomPercent, r.top) - vpos;
    o.x1 = ZoomedSize(zoomPercent, r.right) - hpos - 1;
    o.y1 = ZoomedSize(zoomPercent, r.bottom) - vpos - 1;
    return o;
}
