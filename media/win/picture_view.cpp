// The scrolling view of a picture window (class "ZUBRA-PICTVIEW"): paints
// the picture at the zoom, scrolls, pans and zooms with the mouse, drags a
// selection, and realizes the picture's palette.
#include <windows.h>
#include <windowsx.h>

#include "media/win/picture_window_state.h"

namespace {

// Null until WM_NCCREATE has stored the pointer, and again once the view or its frame has cleared
// it during destruction.
PictureWindowState* StateOf(HWND view) {
    return reinterpret_cast<PictureWindowState*>(::GetWindowLongPtrW(view, GWLP_USERDATA));
}

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
int ClientSize(HWND view, int bar) {
    RECT client;
    ::GetClientRect(view, &client);
    return bar == SB_HORZ ? client.right : client.bottom;
}

// Both thumb codes map to the same request, so the picture follows the thumb while it is dragged.
// Codes not listed, such as the end of scrolling, become kOther.
ScrollRequest RequestOf(int code) {
    switch (code) {
    case SB_LINEUP: return ScrollRequest::kLineBack;  // also SB_LINELEFT
    case SB_LINEDOWN: return ScrollRequest::kLineForward;
    case SB_PAGEUP: return ScrollRequest::kPageBack;
    case SB_PAGEDOWN: return ScrollRequest::kPageForward;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return ScrollRequest::kThumb;
    }
    return ScrollRequest::kOther;
}

void OnScroll(PictureWindowState* s, int bar, int code) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // The thumb position is asked for here because the scroll message carries only 16 bits of it.
    info.fMask = SIF_POS | SIF_TRACKPOS;
    ::GetScrollInfo(s->view, bar, &info);
    const int change = ScrollChange(RequestOf(code), ClientSize(s->view, bar), info.nTrackPos, info.nPos);
    // ScrollChange gives a distance, not a position; ScrollViewTo limits the sum to the range.
    ScrollViewTo(s, bar, info.nPos + change);
}

// Follows the mouse while the left button is held: only mouse messages are
// taken off the queue, everything else waits. The drag also ends when the
// capture is lost or a move comes without the button (a release elsewhere).
template <typename OnMove>
void TrackLeftButton(HWND view, OnMove onMove) {
    for (;;) {
        MSG m;
        if (!::PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            // With no mouse message waiting, the loop sleeps until input arrives or 100 ms pass,
            // so a capture lost without any mouse message is still noticed on the next turn.
            if (::GetCapture() != view) return;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            continue;
        }
        if (m.message == WM_LBUTTONUP || ::GetCapture() != view) return;
        if (m.message == WM_MOUSEMOVE && !(m.wParam & MK_LBUTTON)) return;
        if (m.message == WM_MOUSEWHEEL) continue;  // screen points, no move
        POINT p = {GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        // The queue is read for all windows of the thread, so a point may be relative to another
        // window and is converted before onMove sees it.
        if (m.hwnd != view) ::MapWindowPoints(m.hwnd, view, &p, 1);
        onMove(p);
    }
}

void PanWithMouse(PictureWindowState* s, int x, int y) {
    const int hmax = ViewScrollMax(s, SB_HORZ), vmax = ViewScrollMax(s, SB_VERT);
    // Nothing can scroll in either direction, so the mouse is not captured at all.
    if (hmax == 0 && vmax == 0) return;
    HWND view = s->view;
    ::SetCapture(view);
    ::InvalidateRect(view, nullptr, FALSE);
    int lastX = x, lastY = y;
    TrackLeftButton(view, [&](POINT p) {
        const int hpos = ViewScrollPosition(s, SB_HORZ), vpos = ViewScrollPosition(s, SB_VERT);
        // The picture moves with the mouse: from position 50, a move from x = 100 to 110 gives 40,
        // and the contents shift right by 10.
        const int h = hmax ? ClampScroll(hpos - (p.x - lastX), hmax) : hpos;
        const int v = vmax ? ClampScroll(vpos - (p.y - lastY), vmax) : vpos;
        // Updated even when the position is at its limit, so that turning back moves the picture
        // at once instead of first making up the overshoot.
        lastX = p.x;
        lastY = p.y;
        if (h == hpos && v == vpos) return;
        ::ScrollWindowEx(view, hpos - h, vpos - v, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        // The positions first: the uncovered strip is painted from them.
        if (h != hpos) ::SetScrollPos(view, SB_HORZ, h, TRUE);
        if (v != vpos) ::SetScrollPos(view, SB_VERT, v, TRUE);
        ::UpdateWindow(view);
    });
    ::ReleaseCapture();
}

void DragSelection(PictureWindowState* s, int x, int y) {
    HWND view = s->view;
    ::SetCapture(view);
    WindowDc dc(view);
    RECT client;
    ::GetClientRect(view, &client);
    const int zoom = s->Zoom();
    const int hpos = ViewScrollPosition(s, SB_HORZ), vpos = ViewScrollPosition(s, SB_VERT);
    // The anchor is kept in picture pixels, so the selection is tied to the picture and not to the
    // place in the view where the drag began.
    const int anchorX = PicturePixel(x, hpos, zoom), anchorY = PicturePixel(y, vpos, zoom);
    TrackLeftButton(view, [&](POINT p) {
        // The rectangle is worked out afresh from the fixed anchor on each move, so it can shrink
        // or flip to the other side. A press released without a move leaves the earlier selection
        // as it was.
        s->selection = DragSelectionRect(anchorX, anchorY, p.x, p.y, ViewScrollPosition(s, SB_HORZ),
                                         ViewScrollPosition(s, SB_VERT), zoom, client.right, client.bottom,
                                         s->picture->Width(), s->picture->Height());
        DrawSelectionFrame(dc.get(), s, true);
    });
    ::ReleaseCapture();
}

void OnButtonDown(PictureWindowState* s, bool left, WPARAM keys, int x, int y) {
    switch (MouseActionFor(s->mode, left, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0)) {
    case PictureMouseAction::kZoomIn: ZoomAtPoint(s, x, y, true); return;
    case PictureMouseAction::kZoomOut: ZoomAtPoint(s, x, y, false); return;
    // Panning and selecting run their own message loop and return only when the drag is over.
    case PictureMouseAction::kPan: PanWithMouse(s, x, y); return;
    case PictureMouseAction::kSelect: DragSelection(s, x, y); return;
    case PictureMouseAction::kNone: return;
    }
}

void OnPaint(PictureWindowState* s) {
    PaintDc paint(s->view);
    // The origin set next shifts the picture by the scroll position: at a horizontal position of
    // 30, logical x = 30 falls on the left edge of the view.
    HDC dc = paint.get();
    ::SetWindowOrgEx(dc, ViewScrollPosition(s, SB_HORZ), ViewScrollPosition(s, SB_VERT), nullptr);
    DrawPicture(dc, *s->picture);
    if (!s->selection.Empty()) {
        ::SetWindowOrgEx(dc, 0, 0, nullptr);
        // The outline subtracts the scroll position itself, so the origin goes back to 0, 0 first.
        // Nothing is erased, because the picture just painted has already covered the old frame.
        DrawSelectionFrame(dc, s, false);
    }
}

LRESULT OnQueryNewPalette(PictureWindowState* s) {
    HPALETTE palette = PicturePaletteHandle(*s->picture);
    if (!palette) return FALSE;
    WindowDc dc(s->view);
    // FALSE asks for the palette as a foreground one, since the window is about to become active.
    // The old palette is selected back before the context is released.
    HPALETTE old = ::SelectPalette(dc.get(), palette, FALSE);
    const UINT changed = ::RealizePalette(dc.get());
    ::SelectPalette(dc.get(), old, FALSE);
    // A nonzero count means that entries now map to other system colours, so pixels drawn earlier
    // have to be painted again.
    if (changed) ::InvalidateRect(s->view, nullptr, TRUE);
    return changed;
}

void OnPaletteChanged(PictureWindowState* s, HWND changedBy) {
    HPALETTE palette = PicturePaletteHandle(*s->picture);
    // Answering our own change by realizing again could set off an endless exchange of palette
    // messages.
    if (!palette || changedBy == s->view) return;  // our own realization
    WindowDc dc(s->view);
    // Another window has priority here, so the palette is realized as a background one.
    // UpdateColors then adjusts the pixels in place without a repaint.
    HPALETTE old = ::SelectPalette(dc.get(), palette, TRUE);
    if (::RealizePalette(dc.get())) ::UpdateColors(dc.get());
    ::SelectPalette(dc.get(), old, TRUE);
}

void DrawOutline(HDC dc, const PictureWindowState* s, const PictureRect& r) {
    const SelectionOutline o =
        OutlineOf(r, s->Zoom(), ViewScrollPosition(s, SB_HORZ), ViewScrollPosition(s, SB_VERT));
    // Polyline does not close a figure, so the first corner is repeated as the fifth point.
    const POINT points[5] = {{o.x0, o.y0}, {o.x1, o.y0}, {o.x1, o.y1}, {o.x0, o.y1}, {o.x0, o.y0}};
    ::Polyline(dc, points, 5);
}

LRESULT CALLBACK PictureViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // CreatePictureView passes the state as the creation parameter; storing it this early
        // makes it available to the messages that follow.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return ::DefWindowProcW(view, message, wParam, lParam);
    }
    PictureWindowState* s = StateOf(view);
    // Only the link is cut here. The state belongs to the frame, which deletes it, so the view
    // must not free it.
    if (message == WM_DESTROY) {
        ::SetWindowLongPtrW(view, GWLP_USERDATA, 0);
        return 0;
    }
    // s->view is set only after CreateWindowExW has returned, so messages sent during creation get
    // the default handling.
    if (!s || !s->picture || s->view != view) return ::DefWindowProcW(view, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        OnPaint(s);
        return 0;
    case WM_ERASEBKGND:
        // The picture covers the view: never erase, paint it whole instead.
        ::InvalidateRect(view, nullptr, FALSE);
        return 0;
    case WM_HSCROLL:
        OnScroll(s, SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnScroll(s, SB_VERT, LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnButtonDown(s, message == WM_LBUTTONDOWN, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_QUERYNEWPALETTE:
        return OnQueryNewPalette(s);
    case WM_PALETTECHANGED:
        OnPaletteChanged(s, reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return ::DefWindowProcW(view, message, wParam, lParam);
}

}  // namespace

ATOM RegisterPictureViewClass(HINSTANCE instance) {
    WNDCLASSW wc = {};
    // The second press of a double click arrives as a message of its own, which PictureViewProc
    // leaves to the default handling, so it starts no zoom or drag.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PictureViewProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPictureViewClass;
    return ::RegisterClassW(&wc);
}

// Growing an empty rectangle leaves just the two edges: one of 1 pixel on each side gives 2.
// Callers add the same value to the height.
int PictureViewBorder() {
    RECT r = {0, 0, 0, 0};
    ::AdjustWindowRectEx(&r, WS_CHILD, FALSE, WS_EX_STATICEDGE);
    return r.right - r.left;
}

// s->frame and s->picture must be set beforehand. The size is that of the picture at 100 percent;
// LayoutPictureWindow later sizes the view for the zoom. The view does not take ownership of s.
HWND CreatePictureView(PictureWindowState* s, HINSTANCE instance) {
    HWND view = ::CreateWindowExW(WS_EX_STATICEDGE, kPictureViewClass, L"",
                                  WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, kPictureToolbarHeight,
                                  s->picture->Width() + PictureViewBorder(), s->picture->Height() + PictureViewBorder(),
                                  s->frame, nullptr, instance, s);
    if (!view) return nullptr;
    // An empty range, set for both bars below, hides them until a layout finds that scrolling is
    // needed.
    s->view = view;
    ::SetScrollRange(view, SB_HORZ, 0, 0, FALSE);
    ::SetScrollRange(view, SB_VERT, 0, 0, FALSE);
    return view;
}

// The scroll bar is the only store of the position; the state keeps no copy that could differ from
// it.
int ViewScrollPosition(const PictureWindowState* s, int bar) { return ::GetScrollPos(s->view, bar); }

int ViewScrollMax(const PictureWindowState* s, int bar) {
    int low = 0, high = 0;
    ::GetScrollRange(s->view, bar, &low, &high);
    return high;
}

void SetViewScrollRange(PictureWindowState* s, int bar, int maxPosition) {
    // The present position is kept as far as the new range allows, so a zoom or resize does not
    // throw the view back to the start.
    const int position = ClampScroll(ViewScrollPosition(s, bar), maxPosition);
    ::SetScrollRange(s->view, bar, 0, maxPosition, TRUE);
    ::SetScrollPos(s->view, bar, position, TRUE);
}

void ScrollViewTo(PictureWindowState* s, int bar, int position) {
    const int current = ViewScrollPosition(s, bar);
    const int next = ClampScroll(position, ViewScrollMax(s, bar));
    if (next == current) return;
    // The contents move against the position: going from 20 to 50 shifts them by -30. The strip
    // uncovered is only marked invalid, so it is painted later, from the new position.
    const int dx = bar == SB_HORZ ? current - next : 0, dy = bar == SB_VERT ? current - next : 0;
    ::ScrollWindowEx(s->view, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    ::SetScrollPos(s->view, bar, next, TRUE);
}

void ClearPictureSelection(PictureWindowState* s) {
    s->selection = PictureRect{};
    // The full repaint below removes the frame from the screen. Were the old rectangle kept, the
    // next drag would try to erase it and draw it instead.
    s->lastDrawnSelection = PictureRect{};
    ::InvalidateRect(s->view, nullptr, FALSE);
    ::UpdateWindow(s->view);
}

void DrawSelectionFrame(HDC dc, PictureWindowState* s, bool erase) {
    const bool eraseOld = erase && !s->lastDrawnSelection.Empty();
    // A selection dragged back to nothing still takes its old frame away.
    if (s->selection.Empty() && !eraseOld) return;
    GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
    SelectedObject selectedPen(dc, pen.get());
    SelectedObject noFill(dc, ::GetStockObject(NULL_BRUSH));
    // White combined by XOR inverts what is beneath, so drawing the same outline a second time
    // restores the picture without a repaint.
    const int oldMode = ::SetROP2(dc, R2_XORPEN);
    if (eraseOld) DrawOutline(dc, s, s->lastDrawnSelection);
    if (!s->selection.Empty()) DrawOutline(dc, s, s->selection);
    // Remembered so that the next call with erase set removes exactly this frame; an empty
    // selection is recorded too, leaving nothing to erase.
    s->lastDrawnSelection = s->selection;
    ::SetROP2(dc, oldMode);
}
