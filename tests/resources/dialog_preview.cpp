// Shows every dialog of the program side by side, for a screenshot to look at:
//   scripts/wine-ui-test.sh -s dialogs.png -d 4 -- dialog_preview.exe
// Closes itself after a few seconds.
#include <windows.h>
#include <commctrl.h>

#include "resources/resource.h"

namespace {

// Claims only WM_INITDIALOG, which lets the system set the first focus. Everything else is left
// unhandled, so the OK and Cancel buttons do nothing here.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
LRESULT CALLBACK Picker(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW picker{};
    picker.lpfnWndProc = Picker;
    picker.hInstance = instance;
    picker.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    picker.lpszClassName = L"ZUBRI_BLIST_WCLS";
    // Must come before the dialogs are created: CreateDialogParamW fails when a control in the
    // template has an unregistered class.
    RegisterClassW(&picker);
    const UINT dialogs[] = {IDD_DRIVES, IDD_KEYWORD_SEARCH, IDD_MULTI_SEARCH, IDD_HOTKEY,
                            IDD_SEARCH_LIMIT, IDD_ABOUT, IDD_KEYWORD_SELECT, IDD_SOUND,
                            IDD_HISTORY, IDD_CUSTOMIZE};
    int x = 0, y = 0, rowHeight = 0;
    for (UINT id : dialogs) {
        HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(id), nullptr, Quiet, 0);
        if (!dialog) continue;
        RECT r;
        GetWindowRect(dialog, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Starts a new row when the dialog would pass 1024 pixels: at x = 700 a width of 400 would
        // end at 1100, so it goes to x = 0, below the tallest dialog of the row just filled.
        if (x + w > 1024) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (id == IDD_SOUND) {
            HWND toolbar = GetDlgItem(dialog, IDC_SOUND_TOOLBAR);
            // The toolbar has to know the structure size before it takes any bitmap or button.
            SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
            TBADDBITMAP bitmap{instance, IDB_SOUND_TOOLBAR};
            SendMessageW(toolbar, TB_ADDBITMAP, SOUND_TOOLBAR_IMAGE_COUNT, LPARAM(&bitmap));
            TBBUTTON buttons[SOUND_TOOLBAR_IMAGE_COUNT] = {};
            for (int i = 0; i < SOUND_TOOLBAR_IMAGE_COUNT; ++i) {
                buttons[i].iBitmap = i;
                buttons[i].idCommand = 40069 + i;
                buttons[i].fsState = TBSTATE_ENABLED;
            }
            SendMessageW(toolbar, TB_ADDBUTTONS, SOUND_TOOLBAR_IMAGE_COUNT, LPARAM(buttons));
            // Sample values, so that the bar and the time field do not look empty in the picture.
            SendDlgItemMessageW(dialog, IDC_SOUND_PROGRESS, PBM_SETPOS, 40, 0);
            SetDlgItemTextW(dialog, IDC_SOUND_TIME, L"00:01 / 00:03");
        }
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        x += w;
        if (h > rowHeight) rowHeight = h;
    }
    // With no window and no callback, the timer's message arrives in the loop below, which ends on
    // it after six seconds.
    SetTimer(nullptr, 0, 6000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        if (message.message == WM_TIMER) break;
        DispatchMessageW(&message);
    }
    return 0;
}
