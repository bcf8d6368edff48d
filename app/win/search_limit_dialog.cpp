// The search limit dialog, 122 ("検索上限件数の設定"): the cap on the hits
// of one search, 0 to 5000 in steps of 500, set with the spin only.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "app/win/app.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

void OnInit(HWND dialog) {
    // The cap in force, as the spin can show it: a negative stored value
    // stands for the built-in 5000, one above the range for the maximum.
    const int stored = ClampSearchLimit(LoadSearchLimit());
    HWND spin = ::GetDlgItem(dialog, IDC_LIMIT_SPIN);
    ::SendMessageW(spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(dialog, IDC_LIMIT_EDIT)), 0);
    ::SendMessageW(spin, UDM_SETRANGE32, 0, kSearchLimitMax);
    UDACCEL step = {0, UINT(kSearchLimitStep)};
    ::SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
    ::SendMessageW(spin, UDM_SETPOS32, 0, stored);
    ::SetDlgItemInt(dialog, IDC_LIMIT_EDIT, UINT(stored), FALSE);
}

void OnSet(HWND dialog) {
    BOOL read = FALSE;
    const UINT typed = ::GetDlgItemInt(dialog, IDC_LIMIT_EDIT, &read, FALSE);
    const int limit = ClampSearchLimit(read ? int(std::min<UINT>(typed, kSearchLimitMax)) : 0);
    App().searchLimit = limit;
    RegWriteDword(kSettingSearchLimit, uint32_t(limit));
    ::EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SearchLimitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            OnSet(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

void ShowSearchLimitDialog(FrameState* frame) {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&init);
    ::DialogBoxParamW(App().instance, MAKEINTRESOURCEW(IDD_SEARCH_LIMIT), frame ? frame->hwndFrame : nullptr,
                      SearchLimitDialogProc, 0);
}
