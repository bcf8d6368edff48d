// The frame of the stream window (class "ZUBRA-STREAMWND"): opening and
// replacing streams, its size around the view, the wave device's
// notifications, closing, command 40094 and the hand-over of jumps into
// other books to the bound frame.
#include "media/win/stream_window.h"

#include <algorithm>
#include <new>

#include "book/book.h"
#include "media/win/stream_window_state.h"
#include "platform/win/cp932.h"
#include "resources/resource.h"
#include "search/search.h"

namespace {

constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kOffsetFromFrame = 40;  // where the window opens, below and right of the bound frame's corner

HWND g_streamWindow = nullptr;

// A jump into another book, until the bound frame takes it.
struct PendingJump {
    HWND frame = nullptr;
    std::unique_ptr<SearchHit> hit;
};
PendingJump g_pendingJump;

StreamWindowState* StateOf(HWND frame) {
    return reinterpret_cast<StreamWindowState*>(::GetWindowLongPtrW(frame, GWLP_USERDATA));
}

// Stops the timer and closes the sound device before anything else goes:
// nothing stays playing.
void CloseStream(StreamWindowState* s) {
    if (s && s->player) s->player->Close();
}

void OnDestroy(HWND frame) {
    StreamWindowState* s = StateOf(frame);
    CloseStream(s);
    if (s) {
        s->player.reset();
        s->wave.reset();
        s->canvas.reset();
        if (s->view) ::SetWindowLongPtrW(s->view, GWLP_USERDATA, 0);
    }
    if (g_streamWindow == frame) g_streamWindow = nullptr;
    // A hand-over not taken by now has lost its frame's interest: it is
    // taken before the stream's own close arrives, which comes after it.
    g_pendingJump = PendingJump{};
}

LRESULT CALLBACK StreamFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    StreamWindowState* s = StateOf(frame);
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) FitStreamWindow(s);
        return 0;
    case WM_QUERYNEWPALETTE:
        return s && s->view ? ::SendMessageW(s->view, message, wParam, lParam) : FALSE;
    case WM_PALETTECHANGED:
        if (s && s->view && reinterpret_cast<HWND>(wParam) != frame) ::SendMessageW(s->view, message, wParam, lParam);
        return 0;
    case MM_WOM_DONE:
        if (s && s->wave) s->wave->Done(reinterpret_cast<const WAVEHDR*>(lParam));
        return 0;
    case kStreamCloseMessage:
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_STREAM_SET_OFFSET && s && s->player) s->player->PlayFrom(uint32_t(lParam));
        return 0;
    case WM_DESTROY:
        OnDestroy(frame);
        return 0;
    case WM_NCDESTROY:
        delete s;
        ::SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
        break;
    }
    return ::DefWindowProcW(frame, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = StreamFrameProc;
    wc.hInstance = instance;
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_STREAM));
    wc.lpszClassName = kStreamWindowClass;
    if (!::RegisterClassW(&wc) || !RegisterStreamViewClass(instance)) return false;
    registered = true;
    return true;
}

// Where a new stream window opens: near the frame's corner, inside the work area.
POINT OpeningPlace(HWND boundFrame) {
    RECT frame = {}, work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::GetWindowRect(boundFrame, &frame);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return POINT{std::clamp<LONG>(frame.left + kOffsetFromFrame, work.left, std::max(work.left, work.right - 200)),
                 std::clamp<LONG>(frame.top + kOffsetFromFrame, work.top, std::max(work.top, work.bottom - 200))};
}

StreamWindowState* CreateStreamWindow(HINSTANCE instance, HWND boundFrame) {
    std::unique_ptr<StreamWindowState> s(new (std::nothrow) StreamWindowState());
    if (!s) return nullptr;
    RECT outer = {0, 0, int(kSelectionViewWidth), int(kSelectionViewHeight)};
    ::AdjustWindowRectEx(&outer, kFrameStyle, FALSE, 0);
    const POINT at = OpeningPlace(boundFrame);
    HWND frame = ::CreateWindowExW(0, kStreamWindowClass, L"", kFrameStyle, at.x, at.y, outer.right - outer.left,
                                   outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!frame) return nullptr;
    s->frame = frame;
    if (!CreateStreamView(s.get(), instance)) {
        ::DestroyWindow(frame);
        return nullptr;
    }
    s->canvas.reset(new (std::nothrow) GdiStreamCanvas(s->view));
    s->wave.reset(new (std::nothrow) WinWaveOutput(frame));
    if (s->canvas && s->wave)
        s->player.reset(new (std::nothrow) StreamPlayer(s->host, *s->canvas, s->wave.get(), &s->cd));
    if (!s->player) {
        ::DestroyWindow(frame);
        return nullptr;
    }
    StreamWindowState* state = s.release();  // the frame's from now on, freed when it is destroyed
    ::SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    ::SetWindowLongPtrW(state->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    return state;
}

}  // namespace

// ---- The player's host ----

void WinStreamHost::StartTimer(int periodMs) {
    if (state_->view) ::SetTimer(state_->view, kStreamTimer, UINT(periodMs), nullptr);
}

void WinStreamHost::StopTimer() {
    if (state_->view) ::KillTimer(state_->view, kStreamTimer);
}

void WinStreamHost::SetTitle(const std::string& sjisTitle) {
    ::SetWindowTextW(state_->frame, Cp932ToWide(sjisTitle).c_str());
}

// Posted, not sent: the frame may open another stream in this very window,
// which must not happen under the tick that jumps.
bool WinStreamHost::SendBookJump(std::unique_ptr<SearchHit> hit) {
    HWND frame = state_->boundFrame;
    if (!hit || !frame || !::IsWindow(frame)) return false;
    g_pendingJump.frame = frame;
    g_pendingJump.hit = std::move(hit);
    if (!::PostMessageW(frame, WM_COMMAND, IDM_FROM_STREAM, 0)) {
        g_pendingJump = PendingJump{};
        return false;
    }
    return true;
}

void WinStreamHost::CloseStreamWindow() { ::PostMessageW(state_->frame, kStreamCloseMessage, 0, 0); }

// ---- The window ----

void FitStreamWindow(StreamWindowState* s) {
    static bool fitting = false;  // the frame's own size message while it is sized here
    if (fitting || !s || !s->view || !s->canvas || !s->canvas->Ready()) return;
    fitting = true;
    // The view's client area is the picture; its edge and the frame go around it.
    RECT viewOuter, viewClient;
    ::GetWindowRect(s->view, &viewOuter);
    ::GetClientRect(s->view, &viewClient);
    const int viewWidth = s->canvas->Width() + (viewOuter.right - viewOuter.left) - viewClient.right;
    const int viewHeight = s->canvas->Height() + (viewOuter.bottom - viewOuter.top) - viewClient.bottom;
    ::SetWindowPos(s->view, nullptr, 0, 0, viewWidth, viewHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer = {0, 0, viewWidth, viewHeight};
    ::AdjustWindowRectEx(&outer, DWORD(::GetWindowLongW(s->frame, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongW(s->frame, GWL_EXSTYLE)));
    ::SetWindowPos(s->frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(s->view, nullptr, FALSE);
    fitting = false;
}

HWND OpenStreamWindow(HINSTANCE instance, HWND boundFrame, const Subbook* subbook) {
    if (!boundFrame || !subbook || !RegisterClasses(instance)) return nullptr;
    StreamWindowState* s = g_streamWindow ? StateOf(g_streamWindow) : nullptr;
    const bool reused = s != nullptr;
    if (!s && !(s = CreateStreamWindow(instance, boundFrame))) return nullptr;
    CloseStream(s);
    s->boundFrame = boundFrame;
    if (!s->player->Open(subbook)) {  // which titles the window with the subbook's title
        if (!reused) ::DestroyWindow(s->frame);
        return nullptr;
    }
    g_streamWindow = s->frame;
    FitStreamWindow(s);
    ::ShowWindow(s->frame, reused && ::IsIconic(s->frame) ? SW_RESTORE : SW_SHOWNORMAL);
    ::UpdateWindow(s->frame);
    ::SetForegroundWindow(s->frame);
    return s->frame;
}

HWND StreamWindowOf(HWND frame) {
    StreamWindowState* s = g_streamWindow ? StateOf(g_streamWindow) : nullptr;
    return s && frame && s->boundFrame == frame ? g_streamWindow : nullptr;
}

std::unique_ptr<SearchHit> TakeStreamJump(HWND frame) {
    if (!frame || g_pendingJump.frame != frame) return nullptr;
    g_pendingJump.frame = nullptr;
    return std::move(g_pendingJump.hit);
}
