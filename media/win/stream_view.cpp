// The view of the stream window (class "ZUBRA-STREAMVIEW"): paints the back
// buffer and the clickable areas, runs the 5 ms tick, passes the mouse to
// the player, shows the link cursor over an area and realizes the palette.
#include <windows.h>
#include <windowsx.h>

#include "media/win/stream_window_state.h"
#include "resources/resource.h"

namespace {

HCURSOR g_arrow = nullptr;
HCURSOR g_link = nullptr;

StreamWindowState* StateOf(HWND view) {
    return reinterpret_cast<StreamWindowState*>(::GetWindowLongPtrW(view, GWLP_USERDATA));
}

void OnPaint(HWND view, StreamWindowState* s) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(view, &paint);
    if (s && s->Playing()) {
        s->canvas->RealizePalette(dc);  // the view's own context: what the canvas draws into
        s->player->Paint();
    }
    ::EndPaint(view, &paint);
}

// Areas the pointer has left go back to idle.
void TrackLeaving(HWND view) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = view;
    ::TrackMouseEvent(&track);
}

bool PointerOverArea(HWND view, StreamWindowState* s) {
    POINT p;
    if (!s || !s->Playing() || !::GetCursorPos(&p) || !::ScreenToClient(view, &p)) return false;
    return s->player->AreaAt(p.x, p.y);
}

LRESULT CALLBACK StreamViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    StreamWindowState* s = StateOf(view);
    const bool playing = s && s->Playing();
    switch (message) {
    case WM_PAINT:
        OnPaint(view, s);
        return 0;
    case WM_ERASEBKGND:
        // The back buffer covers everything: nothing is erased.
        ::InvalidateRect(view, nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == kStreamTimer && playing) s->player->OnTimer();  // may post the window's close
        return 0;
    case WM_MOUSEMOVE:
        if (playing) {
            TrackLeaving(view);
            s->player->MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        return 0;
    case WM_MOUSELEAVE:
        if (playing) s->player->MouseMove(-1, -1);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (playing) s->player->ButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (playing) s->player->ButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(PointerOverArea(view, s) ? g_link : g_arrow);
            return TRUE;
        }
        break;
    case WM_QUERYNEWPALETTE:
        if (playing) {
            HDC dc = ::GetDC(view);
            const bool changed = s->canvas->RealizePalette(dc);
            ::ReleaseDC(view, dc);
            if (changed) ::InvalidateRect(view, nullptr, FALSE);
            return changed ? TRUE : FALSE;
        }
        return FALSE;
    case WM_PALETTECHANGED:
        if (playing && reinterpret_cast<HWND>(wParam) != view) {
            HDC dc = ::GetDC(view);
            if (s->canvas->RealizePalette(dc)) ::InvalidateRect(view, nullptr, FALSE);
            ::ReleaseDC(view, dc);
        }
        return 0;
    }
    return ::DefWindowProcW(view, message, wParam, lParam);
}

}  // namespace

ATOM RegisterStreamViewClass(HINSTANCE instance) {
    g_arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    g_link = ::LoadCursorW(instance, MAKEINTRESOURCEW(IDCUR_LINK));
    if (!g_link) g_link = g_arrow;
    WNDCLASSW wc = {};
    // Its own device context, which keeps the stream palette and what the
    // canvas set up in it for the window's life.
    wc.style = CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = StreamViewProc;
    wc.hInstance = instance;
    wc.hCursor = g_arrow;
    wc.lpszClassName = kStreamViewClass;
    return ::RegisterClassW(&wc);
}

HWND CreateStreamView(StreamWindowState* s, HINSTANCE instance) {
    s->view = ::CreateWindowExW(WS_EX_STATICEDGE, kStreamViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                int(kSelectionViewWidth), int(kSelectionViewHeight), s->frame, nullptr, instance,
                                nullptr);
    return s->view;
}
