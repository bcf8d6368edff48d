// pointerwatch.dll. The mouse is watched by a low-level mouse hook on a
// thread of the DLL's own, so that no event waits for the program's
// user-interface thread or for the window under the pointer, and nothing is
// injected into other processes. The hook procedure only classifies events
// (ClickWatch) and posts the thread its work; the work (the double click
// that selects the word, the hotkey message to the receiver) runs in the
// thread's message loop, which keeps serving the hook while it waits, and
// every wait has a bound.
#include <windows.h>

#include "pointerwatch/click_watch.h"
#include "pointerwatch/pointerwatch.h"

namespace {

constexpr wchar_t kReceiverClass[] = L"ZUBRI_HOTKEY_RECVWIN_CLS";
constexpr DWORD kStartWaitMs = 5000;        // the new thread has set its hook
constexpr DWORD kStopWaitMs = 5000;         // the thread has removed its hook and ended
constexpr DWORD kForegroundWaitMs = 1000;   // the clicked window comes to the front
constexpr DWORD kCaptureBoundMs = 15000;    // a receiver that never answers
constexpr DWORD kPumpSliceMs = 10;
constexpr UINT kLookupMessage = WM_APP + 1;
constexpr UINT kReplayMessage = WM_APP + 2;

// Windows over which a double click does something else than select a word
// (open an item, press a button), and the desktop's own windows.
const wchar_t* const kNotTextClasses[] = {
    L"SysListView32", L"SysTreeView32", L"ListBox", L"ComboLBox", L"Button", L"ScrollBar", L"#32768",
    L"ToolbarWindow32", L"SysHeader32", L"SysTabControl32", L"msctls_trackbar32", L"msctls_updown32",
    L"msctls_statusbar32", L"ReBarWindow32",
};
const wchar_t* const kShellClasses[] = {L"Progman", L"WorkerW", L"Shell_TrayWnd"};

HMODULE g_module = nullptr;

// The two operations' state, changed under g_control.
CRITICAL_SECTION g_control;
bool g_enabled = false;
bool g_attached = false;
HANDLE g_thread = nullptr;  // the watch thread while it runs (or has not yet ended)
DWORD g_threadId = 0;
HANDLE g_ready = nullptr;   // set by the thread once its hook is in place

// Touched by the watch thread only (the hook runs on it, and so does the
// answer of the receiver).
HHOOK g_hook = nullptr;
ClickWatch* g_watch = nullptr;
bool g_capturing = false;
DWORD g_captureStart = 0;

template <size_t N>
bool ClassIn(HWND window, const wchar_t* const (&names)[N]) {
    wchar_t name[64] = {};
    if (!::GetClassNameW(window, name, 64)) return false;
    for (const wchar_t* n : names) {
        if (::lstrcmpiW(name, n) == 0) return true;
    }
    return false;
}

// Reads only what the window manager keeps (no message to the window): a
// hung program cannot hold the mouse up here.
bool IsLookupTarget(POINT point) {
    HWND window = ::WindowFromPoint(point);
    if (!window) return false;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == 0 || process == ::GetCurrentProcessId()) return false;
    HWND root = ::GetAncestor(window, GA_ROOT);
    if (!root || root == ::GetDesktopWindow() || root == ::GetShellWindow()) return false;
    if (ClassIn(root, kShellClasses) || ClassIn(window, kNotTextClasses)) return false;
    // Title bars, borders and scroll bars keep their own right click.
    RECT client;
    if (!::GetClientRect(window, &client)) return false;
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return ::PtInRect(&client, point) != 0;
}

bool CaptureRunning() {
    if (g_capturing && ::GetTickCount() - g_captureStart > kCaptureBoundMs) g_capturing = false;
    return g_capturing;
}

MouseEvent::Kind KindOf(WPARAM message) {
    switch (message) {
    case WM_RBUTTONDOWN:
        return MouseEvent::kRightDown;
    case WM_RBUTTONUP:
        return MouseEvent::kRightUp;
    case WM_MOUSEMOVE:
        return MouseEvent::kMove;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        return MouseEvent::kOtherButton;
    default:
        return MouseEvent::kOther;
    }
}

LPARAM PackPoint(int x, int y) { return MAKELPARAM(WORD(short(x)), WORD(short(y))); }
POINT UnpackPoint(LPARAM packed) { return POINT{short(LOWORD(packed)), short(HIWORD(packed))}; }

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && g_watch) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        MouseEvent event;
        event.kind = KindOf(message);
        event.x = info->pt.x;
        event.y = info->pt.y;
        event.injected = (info->flags & LLMHF_INJECTED) != 0;
        const bool capturing = CaptureRunning();
        const bool target =
            event.kind == MouseEvent::kRightDown && !event.injected && !capturing && IsLookupTarget(info->pt);
        const MouseVerdict verdict = g_watch->OnEvent(event, target, capturing);
        if (verdict.action == MouseVerdict::kLookup) {
            // From now on until the receiver has answered, clicks are left alone.
            g_capturing = true;
            g_captureStart = ::GetTickCount();
            ::PostThreadMessageW(::GetCurrentThreadId(), kLookupMessage, 0, PackPoint(verdict.x, verdict.y));
        } else if (verdict.action == MouseVerdict::kReplayRightDown) {
            ::PostThreadMessageW(::GetCurrentThreadId(), kReplayMessage, 0, PackPoint(verdict.x, verdict.y));
        }
        if (verdict.swallow) return 1;
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

void SendButtons(const DWORD* flags, UINT count) {
    INPUT inputs[4] = {};
    for (UINT i = 0; i < count && i < 4; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dwFlags = flags[i];
    }
    ::SendInput(count, inputs, sizeof(INPUT));
}

void HandleMessage(const MSG& message);

// Serves the thread's messages (the hook's calls among them) until done()
// holds or the time is up. False when the thread was asked to end meanwhile.
template <typename Done>
bool PumpUntil(Done done, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (done()) return true;
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= milliseconds) return true;
        const DWORD slice = milliseconds - elapsed < kPumpSliceMs ? milliseconds - elapsed : kPumpSliceMs;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(int(message.wParam));
                return false;
            }
            HandleMessage(message);
        }
    }
}

HWND FindReceiver() {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, kReceiverClass, nullptr); w;
         w = ::FindWindowExW(nullptr, w, kReceiverClass, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(w, &process);
        if (process == ::GetCurrentProcessId()) return w;
    }
    return nullptr;
}

VOID CALLBACK LookupAnswered(HWND, UINT, ULONG_PTR, LRESULT) { g_capturing = false; }

void RunLookup(POINT point) {
    HWND window = ::WindowFromPoint(point);
    const DWORD thread = window ? ::GetWindowThreadProcessId(window, nullptr) : 0;
    // A double click where the pointer is makes the word there the selection
    // (and brings its window to the front).
    const DWORD doubleClick[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                                 MOUSEEVENTF_LEFTUP};
    SendButtons(doubleClick, 4);
    // The capture copies from the window in front: wait until the clicked one is.
    const bool going = PumpUntil(
        [&] {
            HWND front = ::GetForegroundWindow();
            return front && ::GetWindowThreadProcessId(front, nullptr) == thread;
        },
        kForegroundWaitMs);
    HWND receiver = going ? FindReceiver() : nullptr;
    // Sent with a callback rather than posted: the answer tells when the
    // capture has ended, and nothing here waits for it.
    if (!receiver || !::SendMessageCallbackW(receiver, WM_HOTKEY, 0, 0, LookupAnswered, 0)) g_capturing = false;
}

void HandleMessage(const MSG& message) {
    if (!message.hwnd && message.message == kLookupMessage) {
        RunLookup(UnpackPoint(message.lParam));
    } else if (!message.hwnd && message.message == kReplayMessage) {
        const DWORD press[] = {MOUSEEVENTF_RIGHTDOWN};
        SendButtons(press, 1);
    } else {
        ::DispatchMessageW(&message);
    }
}

DWORD WINAPI WatchThread(void*) {
    MSG message;
    // The thread's queue exists before the starter can post it WM_QUIT.
    ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ClickWatch watch(::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
    g_watch = &watch;
    g_capturing = false;
    g_hook = ::SetWindowsHookExW(WH_MOUSE_LL, MouseHook, g_module, 0);
    ::SetEvent(g_ready);
    if (g_hook) {
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) HandleMessage(message);
        ::UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
    g_watch = nullptr;
    // Drops the thread's own reference last: the DLL cannot go while its code runs.
    ::FreeLibraryAndExitThread(g_module, 0);
    return 0;
}

// Waits (bounded) for an ending thread; true once it is gone.
bool ReapThread() {
    if (!g_thread) return true;
    if (::WaitForSingleObject(g_thread, kStopWaitMs) != WAIT_OBJECT_0) return false;
    ::CloseHandle(g_thread);
    g_thread = nullptr;
    g_threadId = 0;
    return true;
}

bool g_stopping = false;  // WM_QUIT was posted to g_thread

void StartWatch() {
    if (g_thread && !g_stopping) return;
    if (g_thread && !ReapThread()) return;  // the last one has not ended yet: not two at once
    g_stopping = false;
    HMODULE self = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WatchThread),
                              &self)) {
        return;
    }
    if (!g_ready) g_ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_ready) {
        ::FreeLibrary(self);
        return;
    }
    ::ResetEvent(g_ready);
    g_thread = ::CreateThread(nullptr, 0, WatchThread, nullptr, 0, &g_threadId);
    if (!g_thread) {
        ::FreeLibrary(self);
        return;
    }
    HANDLE waits[] = {g_ready, g_thread};
    ::WaitForMultipleObjects(2, waits, FALSE, kStartWaitMs);
    // A thread that could not set its hook has ended: the next call tries again.
    if (::WaitForSingleObject(g_thread, 0) == WAIT_OBJECT_0) ReapThread();
}

void StopWatch() {
    if (!g_thread) return;
    if (!g_stopping) {
        ::PostThreadMessageW(g_threadId, WM_QUIT, 0, 0);
        g_stopping = true;
    }
    if (ReapThread()) g_stopping = false;
}

void Apply() {
    if (g_enabled && g_attached) {
        StartWatch();
    } else {
        StopWatch();
    }
}

}  // namespace

extern "C" void __stdcall PointerWatchEnable(int enable) {
    ::EnterCriticalSection(&g_control);
    g_enabled = enable != 0;
    Apply();
    ::LeaveCriticalSection(&g_control);
}

extern "C" void __stdcall PointerWatchAttach(int attach) {
    ::EnterCriticalSection(&g_control);
    g_attached = attach != 0;
    Apply();
    ::LeaveCriticalSection(&g_control);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        ::DisableThreadLibraryCalls(instance);
        ::InitializeCriticalSection(&g_control);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        // Freed, not the process ending: the watch thread holds a reference of
        // its own, so it has ended by now.
        if (g_thread) ::CloseHandle(g_thread);
        if (g_ready) ::CloseHandle(g_ready);
        ::DeleteCriticalSection(&g_control);
    }
    return TRUE;
}
