// The frame of a picture window (class "ZUBRA-PICTWND"): its menu, toolbar,
// layout, zoom, modes and the clipboard copy of the selection.
#include "media/win/picture_window.h"

#include <commctrl.h>

#include <algorithm>
#include <new>
#include <string>

#include "media/win/picture_window_state.h"
#include "platform/report.h"
#include "platform/win/cp932.h"
#include "resources/resource.h"
#include "text/text.h"

namespace {

struct PictureButton {
    int image;
    int command;
};
// Left to right: selection mode, copy, zoom mode, 200 %, 100 %, fit the window.
constexpr PictureButton kButtons[PICTURE_TOOLBAR_IMAGE_COUNT] = {
    {0, IDM_PICT_SELECT_MODE}, {5, IDM_PICT_COPY},    {1, IDM_PICT_ZOOM_MODE},
    {2, IDM_PICT_ZOOM_200},    {3, IDM_PICT_ZOOM_100}, {4, IDM_PICT_FIT_WINDOW},
};
constexpr UINT kClipFormats[] = {CF_BITMAP, CF_DIB, CF_PALETTE};
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

PictureWindowState* StateOf(HWND frame) {
    return reinterpret_cast<PictureWindowState*>(::GetWindowLongPtrW(frame, GWLP_USERDATA));
}

int ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

// The zoomed picture with the view's edge around it.
SIZE ZoomedView(const PictureWindowState* s) {
    const int border = PictureViewBorder();
    return SIZE{ZoomedSize(s->Zoom(), s->picture->Width()) + border,
                ZoomedSize(s->Zoom(), s->picture->Height()) + border};
}

// What the frame adds around the view: borders, caption and menu bar as the
// window has them now (a wrapped menu bar included), and the toolbar.
SIZE FrameChrome(HWND frame) {
    RECT outer, client;
    ::GetWindowRect(frame, &outer);
    ::GetClientRect(frame, &client);
    return SIZE{(outer.right - outer.left) - client.right,
                (outer.bottom - outer.top) - client.bottom + kPictureToolbarHeight};
}

void SetFrameSize(HWND frame, int width, int height) {
    ::SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CreatePictureToolbar(PictureWindowState* s, HINSTANCE instance) {
    HWND toolbar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                                     WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_ADJUSTABLE | CCS_NORESIZE, 0, 0,
                                     std::max<int>(1, ZoomedView(s).cx), kPictureToolbarHeight, s->frame,
                                     reinterpret_cast<HMENU>(IDC_PICTURE_TOOLBAR), instance, nullptr);
    if (!toolbar) return nullptr;
    ::SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
    TBADDBITMAP bitmap = {instance, IDB_PICTURE_TOOLBAR};
    ::SendMessageW(toolbar, TB_ADDBITMAP, PICTURE_TOOLBAR_IMAGE_COUNT, reinterpret_cast<LPARAM>(&bitmap));
    TBBUTTON buttons[PICTURE_TOOLBAR_IMAGE_COUNT] = {};
    for (int i = 0; i < PICTURE_TOOLBAR_IMAGE_COUNT; ++i) {
        buttons[i].iBitmap = kButtons[i].image;
        buttons[i].idCommand = kButtons[i].command;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON;
    }
    ::SendMessageW(toolbar, TB_ADDBUTTONS, PICTURE_TOOLBAR_IMAGE_COUNT, reinterpret_cast<LPARAM>(buttons));
    return toolbar;
}

void PressButton(PictureWindowState* s, int command, bool pressed) {
    if (s->toolbar) ::SendMessageW(s->toolbar, TB_PRESSBUTTON, WPARAM(command), MAKELPARAM(pressed, 0));
}

void ChangeMode(PictureWindowState* s, uint32_t command) {
    const ModeChange change = ChangePictureMode(s->mode, command);
    if (change.clearSelection) ClearPictureSelection(s);
    PressButton(s, IDM_PICT_ZOOM_MODE, change.zoomButtonPressed);
    PressButton(s, IDM_PICT_SELECT_MODE, change.selectButtonPressed);
    s->mode = change.mode;
}

void SetZoom(PictureWindowState* s, int zoomPercent) {
    s->picture->picture->zoomPercent = int16_t(zoomPercent);
    LayoutPictureWindow(s);
}

// Sizes the frame (position kept) to show the whole zoomed picture. The menu
// bar of a narrow frame wraps onto more lines, so what the frame adds is
// measured again after each resize until it stays the same.
void FitWindowToPicture(PictureWindowState* s) {
    const SIZE view = ZoomedView(s);
    SIZE chrome = FrameChrome(s->frame);
    for (int pass = 0; pass < 3; ++pass) {
        SetFrameSize(s->frame, view.cx + chrome.cx, view.cy + chrome.cy);
        const SIZE now = FrameChrome(s->frame);
        if (now.cx == chrome.cx && now.cy == chrome.cy) break;
        chrome = now;
    }
}

// Zooms so that the whole picture fits the frame's present size.
void FitPictureToWindow(PictureWindowState* s) {
    RECT outer;
    ::GetWindowRect(s->frame, &outer);
    const SIZE chrome = FrameChrome(s->frame);
    const int roomWidth = std::min<int>(outer.right - outer.left, ScreenWidth() - 16) - chrome.cx;
    const int roomHeight = std::min<int>(outer.bottom - outer.top, ScreenHeight() - 16) - chrome.cy;
    SetZoom(s, FitZoom(s->picture->Width(), s->picture->Height(), PictureViewBorder(), roomWidth, roomHeight));
}

void SelectAll(PictureWindowState* s) {
    s->selection = PictureRect{0, 0, s->picture->Width(), s->picture->Height()};
    ::InvalidateRect(s->view, nullptr, FALSE);
}

// Announces the formats the picture can give; each is made when asked for.
void CopySelection(PictureWindowState* s) {
    if (s->selection.Empty() || !::OpenClipboard(s->frame)) return;
    ::EmptyClipboard();
    for (UINT format : kClipFormats) {
        if (PictureOffersFormat(*s->picture, format)) ::SetClipboardData(format, nullptr);
    }
    ::CloseClipboard();
}

void RenderFormat(PictureWindowState* s, UINT format) {
    if (s->selection.Empty()) return;
    if (HANDLE data = RenderPictureClip(*s->picture, s->selection, format)) ::SetClipboardData(format, data);
}

// The frame goes while it owns the clipboard: everything it announced is made now.
void RenderAllFormats(PictureWindowState* s) {
    if (!::OpenClipboard(s->frame)) return;
    if (::GetClipboardOwner() == s->frame) {
        for (UINT format : kClipFormats) {
            if (PictureOffersFormat(*s->picture, format)) RenderFormat(s, format);
        }
    }
    ::CloseClipboard();
}

void OnCommand(PictureWindowState* s, uint32_t command) {
    switch (command) {
    case IDM_PICT_ZOOM_MODE:
    case IDM_PICT_SELECT_MODE: ChangeMode(s, command); return;
    case IDM_PICT_ZOOM_200: SetZoom(s, 200); return;
    case IDM_PICT_ZOOM_100: SetZoom(s, 100); return;
    case IDM_PICT_ZOOM_FIT: FitPictureToWindow(s); return;
    case IDM_PICT_FIT_WINDOW: FitWindowToPicture(s); return;
    case IDM_PICT_COPY: CopySelection(s); return;
    case IDM_PICT_SELECT_ALL: SelectAll(s); return;
    case IDM_PICT_ZOOM_IN:
    case IDM_PICT_ZOOM_OUT: {
        RECT view;
        ::GetWindowRect(s->view, &view);
        ZoomAtPoint(s, (view.right - view.left) / 2, (view.bottom - view.top) / 2, command == IDM_PICT_ZOOM_IN);
        return;
    }
    }
}

// The tip of a button is the string whose id is its command, except for the
// three buttons whose numbers belong to other texts.
void OnToolTip(NMTTDISPINFOW* info) {
    UINT id = UINT(info->hdr.idFrom);
    switch (id) {
    case IDM_PICT_SELECT_MODE: id = IDS_TIP_PICT_SELECT_MODE; break;
    case IDM_PICT_FIT_WINDOW: id = IDS_TIP_PICT_FIT_WINDOW; break;
    case IDM_PICT_COPY: id = IDS_TIP_PICT_COPY; break;
    }
    info->hinst = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(info->hdr.hwndFrom, GWLP_HINSTANCE));
    if (!info->hinst) info->hinst = ::GetModuleHandleW(nullptr);
    info->lpszText = MAKEINTRESOURCEW(id);
}

// A frame is never narrower than its toolbar's buttons, so that all of them
// (and the menu bar on one line) stay in reach beside a small picture.
void OnMinMaxInfo(PictureWindowState* s, MINMAXINFO* info) {
    if (!s->toolbar) return;
    const LRESULT count = ::SendMessageW(s->toolbar, TB_BUTTONCOUNT, 0, 0);
    RECT last = {};
    if (count <= 0 || !::SendMessageW(s->toolbar, TB_GETITEMRECT, WPARAM(count - 1), reinterpret_cast<LPARAM>(&last))) {
        return;
    }
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, last.right + FrameChrome(s->frame).cx);
}

// The toolbar spans the frame's client area, which may be wider than the view.
void StretchToolbar(PictureWindowState* s) {
    if (!s->toolbar) return;
    RECT client;
    ::GetClientRect(s->frame, &client);
    ::SetWindowPos(s->toolbar, nullptr, 0, 0, std::max<int>(1, client.right), kPictureToolbarHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DestroyState(HWND frame, PictureWindowState* s) {
    if (s->view) ::SetWindowLongPtrW(s->view, GWLP_USERDATA, 0);
    ::SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
    delete s;  // with it the picture
}

LRESULT CALLBACK PictureFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    PictureWindowState* s = StateOf(frame);
    if (!s) return ::DefWindowProcW(frame, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        DestroyState(frame, s);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) LayoutPictureWindow(s);
        return 0;
    case WM_GETMINMAXINFO:
        OnMinMaxInfo(s, reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_GETDISPINFOW) {
            OnToolTip(reinterpret_cast<NMTTDISPINFOW*>(lParam));
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        OnCommand(s, LOWORD(wParam));
        return 0;
    case WM_RENDERFORMAT:
        RenderFormat(s, UINT(wParam));
        return 0;
    case WM_RENDERALLFORMATS:
        RenderAllFormats(s);
        return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        return s->view ? ::SendMessageW(s->view, message, wParam, lParam) : 0;
    }
    return ::DefWindowProcW(frame, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PictureFrameProc;
    wc.hInstance = instance;
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_PICTURE));
    // Where the frame cannot shrink to a small picture (its smallest size),
    // the room beside the view shows the work-area colour rather than whatever
    // was on the screen.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(IDR_PICTURE_MENU);
    wc.lpszClassName = kPictureWindowClass;
    if (!::RegisterClassW(&wc)) return false;
    if (!RegisterPictureViewClass(instance)) return false;
    registered = true;
    return true;
}

HWND TopLevelOf(HWND window) {
    HWND root = ::GetAncestor(window, GA_ROOT);
    return root ? root : window;
}

}  // namespace

void LayoutPictureWindow(PictureWindowState* s) {
    // The frame's own resize below sends a size message back here.
    static bool laying = false;
    if (laying || !s || !s->view || !s->picture) return;
    laying = true;
    const SIZE view = ZoomedView(s);
    SIZE chrome = FrameChrome(s->frame);
    // Twice at most: a menu bar that wraps on the new width, or a frame held
    // at its smallest size, changes what the frame adds around the view.
    for (int pass = 0; pass < 2; ++pass) {
        RECT outer;
        ::GetWindowRect(s->frame, &outer);
        PictureLayoutInput in;
        in.zoomedWidth = view.cx;
        in.zoomedHeight = view.cy;
        in.frameWidth = outer.right - outer.left;
        in.frameHeight = outer.bottom - outer.top;
        in.chromeWidth = chrome.cx;
        in.chromeHeight = chrome.cy;
        in.vScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
        in.hScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
        in.screenWidth = ScreenWidth();
        in.screenHeight = ScreenHeight();
        const PictureLayout l = PlanPictureLayout(in);
        SetViewScrollRange(s, SB_HORZ, l.hScrollMax);
        SetViewScrollRange(s, SB_VERT, l.vScrollMax);
        ::SetWindowPos(s->view, nullptr, 0, 0, std::max(0, l.viewWidth), std::max(0, l.viewHeight),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetFrameSize(s->frame, l.frameWidth, l.frameHeight);
        StretchToolbar(s);
        const SIZE now = FrameChrome(s->frame);
        if (now.cx == chrome.cx && now.cy == chrome.cy) break;
        chrome = now;
    }
    ::InvalidateRect(s->view, nullptr, TRUE);
    laying = false;
}

void ZoomAtPoint(PictureWindowState* s, int x, int y, bool zoomIn) {
    const int oldZoom = s->Zoom(), newZoom = NextZoom(oldZoom, zoomIn);
    const int hpos = ViewScrollPosition(s, SB_HORZ), vpos = ViewScrollPosition(s, SB_VERT);
    SetZoom(s, newZoom);
    // Only a direction that scrolls at the new zoom moves.
    if (const int hmax = ViewScrollMax(s, SB_HORZ)) {
        ScrollViewTo(s, SB_HORZ, ScrollForZoom(hpos, x, oldZoom, newZoom, hmax));
    }
    if (const int vmax = ViewScrollMax(s, SB_VERT)) {
        ScrollViewTo(s, SB_VERT, ScrollForZoom(vpos, y, oldZoom, newZoom, vmax));
    }
}

HWND OpenPictureWindow(HINSTANCE instance, HWND parent, const LinkRecord* link) {
    if (!parent || !link || link->linkKind != kLinkPicture) return nullptr;
    if (!RegisterClasses(instance)) return nullptr;
    const PictureSource source = PictureSourceFromLink(*link);
    std::unique_ptr<PictureWindowState> s(new (std::nothrow) PictureWindowState());
    if (!s) return nullptr;
    s->picture = LoadPictureGdi(source);
    if (!s->picture) {
        if (PictureIsJpeg(source)) ReportString(IDS_PICTURE_JPEG, TopLevelOf(parent));
        return nullptr;
    }
    const SIZE view = ZoomedView(s.get());
    RECT outer = {0, 0, view.cx, view.cy + kPictureToolbarHeight};
    ::AdjustWindowRectEx(&outer, kFrameStyle, TRUE, 0);
    const std::wstring title = source.caption ? Cp932ToWide(source.caption) : std::wstring();
    HWND frame = ::CreateWindowExW(0, kPictureWindowClass, title.c_str(), kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                                   nullptr);
    if (!frame) return nullptr;
    s->frame = frame;
    if (!CreatePictureView(s.get(), instance)) {
        ::DestroyWindow(frame);
        return nullptr;
    }
    PictureWindowState* state = s.release();  // the frame's from now on, freed when it is destroyed
    ::SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    ::ShowWindow(frame, SW_SHOWNORMAL);
    state->toolbar = CreatePictureToolbar(state, instance);
    // The size made from the system metrics may leave the picture short of
    // room (a wrapped menu bar): the frame opens fitted to it.
    FitWindowToPicture(state);
    ::UpdateWindow(frame);
    ::SetForegroundWindow(frame);
    return frame;
}
