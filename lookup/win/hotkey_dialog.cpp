// The hotkey dialog (resource 137): a hotkey control that refuses plain
// letters and digits, "設定" to store and register what it shows, "閉じる"
// to go back to the hotkey stored when the dialog opened.
#include <windows.h>
#include <commctrl.h>

#include "lookup/lookup.h"
#include "lookup/win/lookup_win.h"
#include "resources/resource.h"

namespace {

// Kept from one opening of the dialog to the next.
struct HotkeyDialogMemory {
    HotkeyPair opened;          // the pair stored when the dialog last opened
    bool storedAtOpening = false;
    bool hasPosition = false;
    short x = 0;
    short y = 0;
};
HotkeyDialogMemory g_memory;

HotkeyPair ControlPair(HWND dialog) {
    const LRESULT value = ::SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0);
    return HotkeyPair{uint32_t(LOBYTE(LOWORD(value))), uint32_t(HIBYTE(LOWORD(value)))};
}

void RememberPosition(HWND dialog) {
    RECT r;
    if (!::GetWindowRect(dialog, &r)) return;
    g_memory.hasPosition = true;
    g_memory.x = short(r.left);
    g_memory.y = short(r.top);
}

void OnOpen(HWND dialog) {
    HotkeyPair stored;
    g_memory.storedAtOpening = ReadStoredHotkey(&stored);
    if (g_memory.storedAtOpening) {
        ::SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_SETHOTKEY, MAKEWORD(BYTE(stored.key), BYTE(stored.modifiers)), 0);
        g_memory.opened = stored;
        // Pressing the hotkey in the control must not start a lookup.
        UnregisterLookupHotkey();
    }
    if (g_memory.hasPosition) {
        ::SetWindowPos(dialog, nullptr, g_memory.x, g_memory.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void OnControlChange(HWND dialog) {
    const HotkeyPair pair = ControlPair(dialog);
    if (IsRefusedHotkey(pair.key, pair.modifiers)) ::SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_SETHOTKEY, 0, 0);
}

void OnSet(HWND dialog) {
    const HotkeyPair pair = ControlPair(dialog);
    WriteStoredHotkey(pair);  // eight zero bytes too: no hotkey from now on
    ApplyHotkey(pair);
    RememberPosition(dialog);
    ::EndDialog(dialog, IDOK);
}

void OnClose(HWND dialog) {
    RememberPosition(dialog);
    // Back to what was stored at this opening. When nothing was, nothing was
    // unregistered either, and nothing is written.
    if (g_memory.storedAtOpening) {
        WriteStoredHotkey(g_memory.opened);
        ApplyHotkey(g_memory.opened);
    }
    ::EndDialog(dialog, IDCANCEL);
}

INT_PTR CALLBACK HotkeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnOpen(dialog);
        return TRUE;  // the focus goes to the hotkey control
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_HOTKEY:
            if (HIWORD(wParam) == EN_CHANGE) OnControlChange(dialog);
            return TRUE;
        case IDOK:
            OnSet(dialog);
            return TRUE;
        case IDCANCEL:
            OnClose(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

void ShowHotkeyDialog(HWND owner) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_HOTKEY_CLASS};
    ::InitCommonControlsEx(&controls);
    LookupHost* host = CurrentLookupHost();
    HINSTANCE instance = host ? host->Instance() : ::GetModuleHandleW(nullptr);
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_HOTKEY), owner, HotkeyDialogProc, 0);
}
