// The hidden receiver of hotkey messages, the registration of the hotkey and
// what a hotkey message starts.
#include <windows.h>

#include "lookup/lookup.h"
#include "lookup/win/lookup_win.h"

namespace {

constexpr int kHotkeyId = 0;
constexpr int kOsWindows98 = 2;

LookupHost* g_host = nullptr;
HWND g_receiver = nullptr;

void OnHotkey(HWND receiver) {
    // A search is running: its message boxes deliver this message, and a
    // second search must not start inside the first. The lookup is dropped.
    if (!g_host || g_host->Busy()) return;
    HWND target = FindTargetFrame();
    // A modal dialog of the viewer is open over the frame.
    if (target && !::IsWindowEnabled(target)) return;
    if (CaptureWord(receiver)) {
        if (HWND frame = FindTargetFrame()) ::SetForegroundWindow(frame);
    } else if (g_host->OsKind() == kOsWindows98) {
        if (HWND frame = FindTargetFrame()) {
            ::ShowWindow(frame, SW_MINIMIZE);
            ::ShowWindow(frame, SW_RESTORE);
        }
    }
}

// Every hotkey message is a lookup request, whichever hotkey or sender.
LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) {
        OnHotkey(hwnd);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void SetLookupHost(LookupHost* host) { g_host = host; }
LookupHost* CurrentLookupHost() { return g_host; }

HWND HotkeyReceiver() {
    if (g_receiver && ::IsWindow(g_receiver)) return g_receiver;
    HINSTANCE instance = g_host ? g_host->Instance() : ::GetModuleHandleW(nullptr);
    WNDCLASSW existing;
    if (!::GetClassInfoW(instance, kHotkeyReceiverClass, &existing)) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kHotkeyReceiverClass;
        if (!::RegisterClassW(&wc)) return nullptr;
    }
    // Never shown: a zero-size popup without owner, title or menu.
    g_receiver = ::CreateWindowExW(0, kHotkeyReceiverClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                                   nullptr);
    return g_receiver;
}

void UnregisterLookupHotkey() {
    if (g_receiver) ::UnregisterHotKey(g_receiver, kHotkeyId);
}

void ApplyHotkey(const HotkeyPair& pair) {
    if (pair.Empty()) {
        UnregisterLookupHotkey();
        return;
    }
    HWND receiver = HotkeyReceiver();
    if (!receiver) return;
    ::UnregisterHotKey(receiver, kHotkeyId);
    ::RegisterHotKey(receiver, kHotkeyId, SystemModifiers(pair.modifiers), pair.key);
}

void RegisterStoredHotkey() {
    HotkeyPair pair;
    if (ReadStoredHotkey(&pair) && !pair.Empty()) ApplyHotkey(pair);
}
