// The history window: a modeless dialog without owner listing every entry
// the history remembers, from which any of them is shown again.
#include <windows.h>

#include <algorithm>

#include "app/history_list.h"
#include "app/win/app.h"
#include "settings/setting_names.h"
#include "text/win/display_paint.h"

namespace {

// The one history window of the process and what its list is drawn with.
struct HistoryWindow {
    HWND hwnd = nullptr;
    HistoryColumns columns;  // kept between openings: wider columns stay
    int32_t lineHeight = 16;
    int32_t charWidth = 16;
};
HistoryWindow g_history;

constexpr int kListMarginX = 12;     // the list's width: client width less this
constexpr int kListMarginY = 40;     // its height: client height less this
constexpr int kButtonFromRight = 94;
constexpr int kButtonFromBottom = 26;

HWND List() { return ::GetDlgItem(g_history.hwnd, IDC_HISTORY_LIST); }

void InsertRow(HWND list, HistoryNode* node) {
    const int index = int(::SendMessageW(list, LB_INSERTSTRING, 0,
                                         reinterpret_cast<LPARAM>(Wide(HistoryRowText(*node)).c_str())));
    if (index >= 0) ::SendMessageW(list, LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(node));
}

void ApplyColumns(HWND list) {
    ::SendMessageW(list, LB_SETHORIZONTALEXTENT, WPARAM(g_history.columns.Extent()), 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

// A node was remembered while the window is open: it goes on top.
void OnNodeAdded(HistoryNode* node) {
    if (!g_history.hwnd || !node) return;
    HWND list = List();
    InsertRow(list, node);
    g_history.columns = ColumnsAfterAdd(MeasureHistory(HistoryRoot(), g_history.charWidth));
    ApplyColumns(list);
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
}

HistoryNode* SelectedNode() {
    HWND list = List();
    const int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (index < 0) return nullptr;
    const LRESULT data = ::SendMessageW(list, LB_GETITEMDATA, WPARAM(index), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<HistoryNode*>(data);
}

// Shows the chosen entry again, beside the list of the topmost frame when
// that frame lists it.
void ChooseSelected() {
    HistoryNode* node = SelectedNode();
    if (!node || !node->hit) return;
    HitList* results = node->results;
    if (FrameState* topmost = FrameOf(::FindWindowW(kFrameClass, nullptr))) {
        if (HitList* shown = topmost->results) {
            for (SearchHit& hit : shown->hits) {
                if (&hit == node->hit) results = shown;
            }
        }
    }
    ShowHistoryNode(node, g_history.hwnd, results);
}

void OnInit(HWND dialog) {
    g_history.hwnd = dialog;
    RECT saved;
    if (ReadWindowRect(kSettingHistoryRect, &saved)) {
        ::SetWindowPos(dialog, nullptr, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // On this window only: the dialog class is shared with every message box.
    HICON icon = ::LoadIconW(App().instance, MAKEINTRESOURCEW(IDI_SMALL));
    ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    HWND list = List();
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, g_history.lineHeight);
    for (HistoryNode* node : HistoryListOrder(HistoryRoot())) {
        // The walk reversed, each inserted at the end: the same order as
        // inserting the walk at the top one by one.
        const int index = int(::SendMessageW(list, LB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(Wide(HistoryRowText(*node)).c_str())));
        if (index >= 0) ::SendMessageW(list, LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(node));
    }
    g_history.columns = ColumnsOnOpen(g_history.columns, MeasureHistory(HistoryRoot(), g_history.charWidth));
    ApplyColumns(list);
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
}

void OnSize(HWND dialog, int width, int height) {
    HWND list = List();
    RECT r;
    ::GetWindowRect(list, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    ::MoveWindow(list, r.left, r.top, std::max(0, width - kListMarginX), std::max(0, height - kListMarginY), TRUE);
    HWND button = ::GetDlgItem(dialog, IDCANCEL);
    ::SetWindowPos(button, nullptr, width - kButtonFromRight, height - kButtonFromBottom, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
}

void OnDrawItem(const DRAWITEMSTRUCT* draw) {
    if (!draw || int(draw->itemID) < 0) return;
    auto* node = reinterpret_cast<HistoryNode*>(draw->itemData);
    if (!node || !node->hit) return;
    const RowMetrics metrics{g_history.lineHeight, g_history.charWidth, App().instance};
    DrawHistoryRow(draw, *node->hit, g_history.columns.TitleX(), metrics);
}

INT_PTR CALLBACK HistoryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return TRUE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) OnSize(dialog, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(g_history.lineHeight);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_HISTORY_LIST) OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_VKEYTOITEM:  // answered directly, not through DWLP_MSGRESULT
        if (LOWORD(wParam) == VK_RETURN) {
            ChooseSelected();
            return -2;  // handled
        }
        return -1;  // the list's own handling
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_HISTORY_LIST:
            if (HIWORD(wParam) == LBN_DBLCLK) ChooseSelected();
            return TRUE;
        case IDOK:  // Enter, which the dialog manager takes before the list sees it
            ChooseSelected();
            return TRUE;
        case IDCANCEL:  // 閉じる, or Esc
            ::DestroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        ::DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        SaveWindowRect(dialog, kSettingHistoryRect);
        g_history.hwnd = nullptr;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void OpenHistoryWindow(FrameState* frame) {
    if (g_history.hwnd) {
        ::ShowWindow(g_history.hwnd, SW_SHOWNORMAL);
        ::SetForegroundWindow(g_history.hwnd);
        return;
    }
    if (frame && frame->hwndFrame) {
        // Its rows are drawn as the result list's are, in the display font.
        FontMetricsOf(frame->hwndFrame, DisplayBaseFont(), &g_history.lineHeight, &g_history.charWidth);
    }
    SetHistoryObserver(OnNodeAdded);
    HWND dialog = ::CreateDialogParamW(App().instance, MAKEINTRESOURCEW(IDD_HISTORY), nullptr, HistoryDialogProc, 0);
    if (!dialog) return;
    ::ShowWindow(dialog, SW_SHOWNORMAL);
    ::SetForegroundWindow(dialog);
}

void HistoryWindowFontChanged(FrameState* frame) {
    if (!g_history.hwnd || !frame || !frame->hwndFrame) return;
    FontMetricsOf(frame->hwndFrame, DisplayBaseFont(), &g_history.lineHeight, &g_history.charWidth);
    ::SendMessageW(List(), LB_SETITEMHEIGHT, 0, MAKELPARAM(g_history.lineHeight, 0));
    ::InvalidateRect(List(), nullptr, TRUE);
}

void CloseHistoryWindow() {
    if (g_history.hwnd) ::DestroyWindow(g_history.hwnd);
}

bool HistoryWindowMessage(MSG* message) {
    return g_history.hwnd && ::IsDialogMessageW(g_history.hwnd, message);
}
