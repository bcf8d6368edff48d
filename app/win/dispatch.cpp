// Every menu choice, toolbar button and control notification of a frame, and
// the result list's keys. What is enabled is computed in menus.cpp.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "app/command_availability.h"
#include "app/win/app.h"
#include "book/book.h"
#include "book/win/drive_dialog.h"
#include "lookup/win/lookup_win.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

// Routes a frame's WM_COMMAND traffic by who sent it and then by its id. DispatchCommand first
// hands notifications from the result list and search box to their own handlers, then tries book
// and method commands, and last goes through a switch over the fixed commands. While searchBusy is
// set, everything but the search box's focus changes is dropped. Several commands are posted back
// to the frame instead of being run in place, so they start after the current handler has
// returned. OnResultListKey feeds the same path from the keyboard.
constexpr uint32_t kNewWindowValue = IDM_NEW_WINDOW;

void OnSearchBoxNotify(FrameState* frame, int code) {
    AppState& app = App();
    switch (code) {
    case CBN_CLOSEUP:
        // Arms the next CBN_SELCHANGE. A selection change without a list closing before it, such
        // as arrow keys in a closed box, therefore starts no search, and each closing allows one
        // at most.
        app.pickedFromList = true;
        return;
    case CBN_SELCHANGE: {
        if (!app.pickedFromList) return;
        app.pickedFromList = false;
        const int index = int(::SendMessageW(frame->hwndSearchBox, CB_GETCURSEL, 0, 0));
        if (index < 0) return;
        const int length = int(::SendMessageW(frame->hwndSearchBox, CB_GETLBTEXTLEN, WPARAM(index), 0));
        if (length <= 0) return;
        // CB_GETLBTEXT also writes a terminating null, which the reported length leaves out: a
        // word of 3 characters needs room for 4 and is cut back to 3 afterwards.
        std::wstring text(size_t(length) + 1, L'\0');
        ::SendMessageW(frame->hwndSearchBox, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(length));
        const std::string word = Sjis(text);
        ShowResults(SearchWithFramesDisabled(word, frame, 0), frame, word);
        return;
    }
    case CBN_SETFOCUS:
        InstallKeyFilter(frame);
        // The edit inside the combo box is remembered, not the combo box, since that is where
        // typing goes.
        frame->hwndLastFocus = SearchEdit(frame);
        return;
    case CBN_KILLFOCUS:
        RemoveKeyFilter(frame);
        return;
    case CBN_DROPDOWN:
        // The entries are filled in each time the list drops down.
        FillSearchBoxList(frame);
        return;
    }
}

void OnResultListNotify(FrameState* frame, int code) {
    switch (code) {
    case LBN_SELCHANGE:
        ShowCounter(frame);
        return;
    case LBN_DBLCLK:
        ShowSelectedHit(frame);
        return;
    case LBN_SETFOCUS:
        // Only gaining the focus records the list; the outline is redrawn on both gain and loss,
        // hence the fall through.
        frame->hwndLastFocus = frame->hwndResultList;
        [[fallthrough]];
    case LBN_KILLFOCUS:
        InvalidateFocusOutline(frame, frame->hwndResultList);
        return;
    }
}

void RepaintFrame(FrameState* frame) {
    for (HWND w : {frame->hwndFrame, frame->hwndToolbar, frame->hwndSearchBox}) {
        if (w) ::InvalidateRect(w, nullptr, TRUE);
    }
}

// The toolbar is not adjustable by its own means while the customiser opens.
void CustomizeToolbar(FrameState* frame) {
    HWND toolbar = frame->hwndToolbar;
    const LONG_PTR style = toolbar ? ::GetWindowLongPtrW(toolbar, GWL_STYLE) : 0;
    if (toolbar) ::SetWindowLongPtrW(toolbar, GWL_STYLE, style & ~LONG_PTR(CCS_ADJUSTABLE));
    OpenToolbarCustomizer(frame);
    // The style was read before CCS_ADJUSTABLE was cleared, and the bit is set again here whatever
    // it was. The handle is tested first, in case the toolbar was destroyed in the meantime.
    if (toolbar && ::IsWindow(toolbar)) ::SetWindowLongPtrW(toolbar, GWL_STYLE, style | CCS_ADJUSTABLE);
}

}  // namespace

// The setting holds a command id rather than 0 or 1, so any other stored number counts as off.
bool NewWindowMode() { return RegReadDword(kSettingNewWindow) == kNewWindowValue; }

void DispatchCommand(FrameState* frame, WPARAM wParam, LPARAM lParam) {
    const uint32_t id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Null for menu choices and posted commands, which then pass by both control tests below. A
    // toolbar button gives the toolbar's handle, which matches neither control.
    HWND control = reinterpret_cast<HWND>(lParam);

    // Control notifications (the controls' ids lie outside the command table).
    if (control && control == frame->hwndResultList) {
        if (!App().searchBusy) OnResultListNotify(frame, code);
        return;
    }
    if (control && control == frame->hwndSearchBox) {
        // Focus changes pass even during a search; otherwise the key filter could stay installed
        // after the box has lost the focus, or be missing after it gained it.
        if (!App().searchBusy || code == CBN_SETFOCUS || code == CBN_KILLFOCUS) OnSearchBoxNotify(frame, code);
        return;
    }
    // A search is running and a modal box of it delivered this command.
    if (App().searchBusy) return;

    if (IsSubbookId(id) || id == IDM_MULTI_BOOK) {
        // A stream opens its window and leaves the selection alone: there is
        // nothing to search again.
        const bool stream = IsStreamSubbook(FindSubbookById(id));
        // An id that the book handler does not take goes on to the tests below.
        if (HandleBookCommand(frame, id)) {
            RefreshMenus(frame);
            if (frame->hwndResultList) ::InvalidateRect(frame->hwndResultList, nullptr, TRUE);
            // The flag is read after the command has run, so it already shows the mode the command
            // left behind. With several books selected, no search starts by itself.
            if (!stream && !(frame->flags & kFrameMultiBook)) RunSearch(frame, 0);
            return;
        }
    }
    if (HandleMethodCommand(frame, id)) {
        RefreshMenus(frame);
        // Only a plain method repeats the search at once, and again not in multi-book mode.
        if (!(frame->flags & kFrameMultiBook) && IsPlainMethod(id)) RunSearch(frame, 0);
        return;
    }
    if (!IsCommandBuilt(id)) return;  // grayed: not reachable from the menus

    switch (id) {
    case IDM_EXIT:
        ExitProgram(frame);
        return;
    case IDM_CLOSE_OTHERS:
        CloseOtherFrames(frame);
        return;
    case IDM_BACK:
        GoBack(frame);
        return;
    case IDM_FORWARD:
        GoForward(frame);
        return;
    case IDM_CHANGE_DIVIDE:
        ChangeDivideType(frame);
        return;
    case IDM_LIST_BUTTON:
        ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_SHOW_LIST, 0);
        return;
    case IDM_SHOW_LIST:
        // Without results and a display there is no list to switch to.
        if (frame->results && frame->model.display) ToggleResultList(frame);
        return;
    case IDM_NEW_WINDOW:
    case IDM_NEW_WINDOW_ALT:
        // NewWindowMode reads the stored setting, so writing the opposite value is the whole
        // toggle; no copy in memory needs updating.
        RegWriteDword(kSettingNewWindow, NewWindowMode() ? 0 : kNewWindowValue);
        RefreshMenus(frame);
        return;
    case IDM_SEARCH:
        RunSearch(frame, 1);
        return;
    case IDM_UPDATE_BOOKS:
        // The books are reloaded only when the dialog returns 1. If that fails the program is told
        // to exit, by a posted command, so this handler can return first.
        if (ShowDriveDialog(frame->hwndFrame) == 1 && !UpdateBooks(frame)) {
            ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_EXIT, 0);
        }
        return;
    case IDM_SELECT_ALL:
        if (frame->model.display) SelectAllText(frame);
        RefreshMenus(frame);
        return;
    case IDM_FIND_IN_PAGE:
        FindInPage(frame);
        return;
    case IDM_CANCEL_FIND:
        CancelFind(frame);
        return;
    case IDM_COPY:
        CopySelection(frame);
        return;
    case IDM_MENU:
    case IDM_COPYRIGHT:
        ShowBookSection(frame, id);
        return;
    case IDM_HISTORY:
        OpenHistoryWindow(frame);
        return;
    case IDM_SERIAL_VIEW:
        // This bit lives in the display model's flags, unlike the always-on-top bit further down,
        // which is in the frame's own.
        frame->model.flags ^= kFrameSerialView;
        // SerialView is asked after the flip, so the new state is stored: all bits set for on, 0
        // for off.
        RegWriteDword(kSettingSerialView, SerialView(frame) ? 0xFFFFFFFFu : 0u);
        RefreshMenus(frame);
        // Serial view changes how the text is laid out, so a repaint alone would show the old
        // arrangement.
        RelayoutDisplay(frame);
        RepaintFrame(frame);
        return;
    case IDM_ALWAYS_TOP:
        frame->flags ^= kFrameAlwaysTop;
        RegWriteDword(kSettingAlwaysTop, (frame->flags & kFrameAlwaysTop) ? 0xFFFFFFFFu : 0u);
        ::SetWindowPos(frame->hwndFrame, (frame->flags & kFrameAlwaysTop) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
                       0, SWP_NOMOVE | SWP_NOSIZE);
        RefreshMenus(frame);
        return;
    case IDM_PREV_PAGE:
        // Paging applies only outside serial view.
        if (!SerialView(frame)) ShowPreviousPage(frame);
        return;
    case IDM_NEXT_PAGE:
        if (!SerialView(frame)) ShowNextPage(frame);
        return;
    case IDM_ICONIZE_ALL:
        ShowAllFrames(false);
        return;
    case IDM_RESTORE_ALL:
        ShowAllFrames(true);
        return;
    case IDM_CASCADE:
        CascadeFrames();
        return;
    case IDM_TILE:
        TileFrames();
        return;
    case IDM_LARGE_TOOLBAR:
        ToggleLargeToolbar(frame);
        return;
    case IDM_HOTKEY:
        ShowHotkeyDialog(frame->hwndFrame);
        return;
    case IDM_RBUTTON_SEARCH:
        ToggleRButtonLookup();
        RefreshMenus(frame);
        return;
    case IDM_DISPLAY_FONT:
        ChooseDisplayFont(frame);
        return;
    case IDM_CUSTOMIZE_TOOLBAR:
        CustomizeToolbar(frame);
        return;
    case IDM_SEARCH_LIMIT:
        ShowSearchLimitDialog(frame);
        return;
    case IDM_ABOUT:
        ShowAboutDialog(frame);
        return;
    case IDM_HELP:
        ShowHelp();
        return;
    case IDM_FROM_STREAM:
        // Posted by this frame's stream window, which keeps the hit until it
        // is taken: the command carries no pointer, and a sent one is not ours.
        if (!::InSendMessage()) ShowStreamJump(frame);
        return;
    }
}

// Handles keys that the list box offers its parent. Tab and Space act directly; Return and the
// Ctrl shortcuts are posted as commands, so they meet the same checks as a double click or a menu
// choice.
LRESULT OnResultListKey(FrameState* frame, WPARAM wParam) {
    const int key = LOWORD(wParam);
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    HWND list = frame->hwndResultList;
    if (!ctrl && key == VK_TAB) {
        // Nothing happens on Tab when there is no search edit.
        if (HWND edit = SearchEdit(frame)) ::SetFocus(edit);
    } else if (!ctrl && key == VK_RETURN) {
        ::PostMessageW(frame->hwndFrame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(list));
    } else if (ctrl && (key == 'C' || key == 'A')) {
        // The edit menu's shortcuts act on the entry, as in the pane.
        ::PostMessageW(frame->hwndFrame, WM_COMMAND, key == 'C' ? IDM_COPY : IDM_SELECT_ALL, 0);
    } else if (key == VK_SPACE) {
        const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
        // Space steps down and Ctrl+Space steps up, both stopping at the ends: with 5 entries,
        // Space on index 4 gives min(4, 5) = 4. With no selection the index is -1, so Space picks
        // entry 0. In an empty list Space gives min(-1, 0) = -1, which selects nothing.
        index = ctrl ? std::max(0, index - 1) : std::min(count - 1, index + 1);
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the counter has to be refreshed here.
        ShowCounter(frame);
    }
    return -1;  // the list's own handling goes on
}
