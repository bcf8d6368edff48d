// Every menu choice, toolbar button and control notification of a frame, and
// the menu and toolbar state computed from the frame after each action.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "app/win/app.h"
#include "book/book.h"
#include "book/win/drive_dialog.h"
#include "lookup/win/lookup_win.h"
#include "settings/settings.h"

namespace {

constexpr uint32_t kNewWindowValue = IDM_NEW_WINDOW;

// Commands whose windows and dialogs are not part of this program yet: their
// items are shown grayed rather than doing nothing when chosen.
bool IsUnavailable(uint32_t id) {
    switch (id) {
    case IDM_HISTORY:
    case IDM_FIND_IN_PAGE:
    case IDM_CANCEL_FIND:
    case IDM_COPY:
    case IDM_SRCH_KEYWORD:
    case IDM_SEARCH_LIMIT:
    case IDM_CUSTOMIZE_TOOLBAR:
    case IDM_MENU:
    case IDM_COPYRIGHT:
    case IDM_ABOUT:
    case IDM_HELP:
        return true;
    }
    for (uint32_t slot : kMultiSearchCommandIds) {
        if (slot == id) return true;
    }
    return false;
}

struct MenuState {
    HMENU menu;
    HWND toolbar;
    void Enable(uint32_t id, bool on) const {
        if (on && IsUnavailable(id)) on = false;
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        if (toolbar) ::SendMessageW(toolbar, TB_ENABLEBUTTON, id, MAKELPARAM(on, 0));
    }
    void Check(uint32_t id, bool on) const {
        ::CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
        if (toolbar) ::SendMessageW(toolbar, TB_CHECKBUTTON, id, MAKELPARAM(on, 0));
    }
};

bool HasAny(const Subbook* subbook, std::initializer_list<uint8_t> ids) {
    for (uint8_t id : ids) {
        if (HasIndex(subbook, id)) return true;
    }
    return false;
}

bool AnySelectedHas(BookSelection selection, std::initializer_list<uint8_t> ids) {
    for (int n = 0; n < CountSelected(selection); ++n) {
        if (HasAny(FindSubbookById(NthSelectedId(selection, n)), ids)) return true;
    }
    return false;
}

const std::initializer_list<uint8_t> kWordIndexes = {0x60, 0x30, 0x40, 0x50, 0x91, 0x90, 0x92};
const std::initializer_list<uint8_t> kForwardIndexes = {0x91, 0x90, 0x92};
const std::initializer_list<uint8_t> kBackwardIndexes = {0x71, 0x70, 0x72};

void RemoveMultiSearchSlots(HMENU menu) {
    for (uint32_t slot : kMultiSearchCommandIds) ::DeleteMenu(menu, slot, MF_BYCOMMAND);
}

void RefreshMethods(FrameState* frame, const MenuState& m) {
    uint32_t& method = frame->searchMethod;
    for (uint32_t id : {IDM_SRCH_NORMAL, IDM_SRCH_EXACT, IDM_SRCH_FORWARD, IDM_SRCH_BACKWARD, IDM_SRCH_KEYWORD,
                        IDM_SRCH_CROSS}) {
        ::CheckMenuItem(m.menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    }
    const int count = CountSelected(frame->bookSelection);
    RemoveMultiSearchSlots(m.menu);
    auto gateNormal = [&](bool on) {
        m.Enable(IDM_SRCH_NORMAL, on);
        m.Enable(IDM_SRCH_EXACT, on);
        if (on && method == 0) method = IDM_SRCH_NORMAL;
        if (!on && (method == IDM_SRCH_NORMAL || method == IDM_SRCH_EXACT)) method = 0;
    };
    auto gate = [&](uint32_t id, bool on) {
        m.Enable(id, on);
        if (!on && method == id) method = IDM_SRCH_NORMAL;
    };
    if (count == 0) {
        for (uint32_t id : {IDM_SEARCH, IDM_SRCH_NORMAL, IDM_SRCH_EXACT, IDM_SRCH_FORWARD, IDM_SRCH_BACKWARD,
                            IDM_SRCH_KEYWORD, IDM_SRCH_CROSS, IDM_MENU, IDM_COPYRIGHT}) {
            m.Enable(id, false);
        }
    } else if (count == 1) {
        const Subbook* book = FindSubbookById(NthSelectedId(frame->bookSelection, 0));
        gateNormal(HasAny(book, kWordIndexes));
        gate(IDM_SRCH_FORWARD, HasAny(book, kForwardIndexes));
        gate(IDM_SRCH_BACKWARD, HasAny(book, kBackwardIndexes));
        gate(IDM_SRCH_CROSS, HasIndex(book, kIndexCross) != 0);
        gate(IDM_SRCH_KEYWORD, HasIndex(book, kIndexKeyword) != 0);
        if (book && HasIndex(book, kIndexMultiSearch)) {
            int number = 1;
            for (const MultiSearchSlot& slot : book->multiSearches) {
                if (!slot.commandId || !slot.entry) continue;
                char label[32];
                std::snprintf(label, sizeof label, "複合検索(&%d)", number++);
                ::InsertMenuW(m.menu, IDM_MENU, MF_BYCOMMAND | MF_STRING | MF_GRAYED, slot.commandId,
                              Wide(label).c_str());
            }
        }
        const bool table = book && book->indexTable;
        m.Enable(IDM_SEARCH, table);
        m.Enable(IDM_MENU, table && HasIndex(book, kIndexMenu));
        m.Enable(IDM_COPYRIGHT, table);
    } else {
        gate(IDM_SRCH_KEYWORD, false);
        gate(IDM_SRCH_CROSS, false);
        gateNormal(AnySelectedHas(frame->bookSelection, kWordIndexes));
        gate(IDM_SRCH_FORWARD, AnySelectedHas(frame->bookSelection, kForwardIndexes));
        gate(IDM_SRCH_BACKWARD, AnySelectedHas(frame->bookSelection, kBackwardIndexes));
        // The search item follows the books rather than keeping what the last
        // single book left: a book without an index table grays it, and adding
        // a searchable book must enable it again.
        bool anyTable = false;
        for (int n = 0; n < count; ++n) {
            const Subbook* book = FindSubbookById(NthSelectedId(frame->bookSelection, n));
            if (book && book->indexTable) anyTable = true;
        }
        m.Enable(IDM_SEARCH, anyTable);
    }
    if (method) ::CheckMenuItem(m.menu, method, MF_BYCOMMAND | MF_CHECKED);
}

void OnSearchBoxNotify(FrameState* frame, int code) {
    AppState& app = App();
    switch (code) {
    case CBN_CLOSEUP:
        app.pickedFromList = true;
        return;
    case CBN_SELCHANGE: {
        if (!app.pickedFromList) return;
        app.pickedFromList = false;
        const int index = int(::SendMessageW(frame->hwndSearchBox, CB_GETCURSEL, 0, 0));
        if (index < 0) return;
        const int length = int(::SendMessageW(frame->hwndSearchBox, CB_GETLBTEXTLEN, WPARAM(index), 0));
        if (length <= 0) return;
        std::wstring text(size_t(length) + 1, L'\0');
        ::SendMessageW(frame->hwndSearchBox, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(length));
        HitList* hits = SearchWithFramesDisabled(Sjis(text), frame, 0);
        if (hits) ShowResults(hits, frame);
        return;
    }
    case CBN_SETFOCUS:
        InstallKeyFilter(frame);
        frame->hwndLastFocus = SearchEdit(frame);
        return;
    case CBN_KILLFOCUS:
        RemoveKeyFilter();
        return;
    case CBN_DROPDOWN:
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

}  // namespace

bool NewWindowMode() { return RegReadDword("ウインドウ生成タイプ") == kNewWindowValue; }

void DispatchCommand(FrameState* frame, WPARAM wParam, LPARAM lParam) {
    const uint32_t id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);

    // Control notifications (the controls' ids lie outside the command table).
    if (control && control == frame->hwndResultList) {
        if (!App().searchBusy) OnResultListNotify(frame, code);
        return;
    }
    if (control && control == frame->hwndSearchBox) {
        if (!App().searchBusy || code == CBN_SETFOCUS || code == CBN_KILLFOCUS) OnSearchBoxNotify(frame, code);
        return;
    }
    // A search is running and a modal box of it delivered this command.
    if (App().searchBusy) return;

    if (IsSubbookId(id) || id == IDM_MULTI_BOOK) {
        if (HandleBookCommand(frame, id)) {
            RefreshMenus(frame);
            if (frame->hwndResultList) ::InvalidateRect(frame->hwndResultList, nullptr, TRUE);
            if (!(frame->flags & kFrameMultiBook)) RunSearch(frame, 0);
            return;
        }
    }
    if (HandleMethodCommand(frame, id)) {
        RefreshMenus(frame);
        if (!(frame->flags & kFrameMultiBook) && IsPlainMethod(id)) RunSearch(frame, 0);
        return;
    }
    if (IsUnavailable(id)) return;  // grayed: not reachable from the menus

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
        if (frame->results && frame->model.display) ToggleResultList(frame);
        return;
    case IDM_NEW_WINDOW:
    case IDM_NEW_WINDOW_ALT:
        RegWriteDword("ウインドウ生成タイプ", NewWindowMode() ? 0 : kNewWindowValue);
        RefreshMenus(frame);
        return;
    case IDM_SEARCH:
        RunSearch(frame, 1);
        return;
    case IDM_UPDATE_BOOKS:
        if (ShowDriveDialog(frame->hwndFrame) == 1 && !UpdateBooks(frame)) {
            ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_EXIT, 0);
        }
        return;
    case IDM_SELECT_ALL:
        if (frame->model.display) SelectAllText(frame);
        RefreshMenus(frame);
        return;
    case IDM_SERIAL_VIEW:
        frame->model.flags ^= kFrameSerialView;
        RegWriteDword("serial_view", SerialView(frame) ? 0xFFFFFFFFu : 0u);
        RefreshMenus(frame);
        RelayoutDisplay(frame);
        RepaintFrame(frame);
        return;
    case IDM_ALWAYS_TOP:
        frame->flags ^= kFrameAlwaysTop;
        RegWriteDword("always_top", (frame->flags & kFrameAlwaysTop) ? 0xFFFFFFFFu : 0u);
        ::SetWindowPos(frame->hwndFrame, (frame->flags & kFrameAlwaysTop) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
                       0, SWP_NOMOVE | SWP_NOSIZE);
        RefreshMenus(frame);
        return;
    case IDM_PREV_PAGE:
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
    case IDM_FROM_STREAM:
        // Sent by the stream window, which this program does not open yet;
        // a pointer from elsewhere is never taken over.
        return;
    }
}

void RefreshMenus(FrameState* frame) {
    if (!frame || !frame->hwndFrame) return;
    const MenuState m{::GetMenu(frame->hwndFrame), frame->hwndToolbar};
    if (!m.menu) return;
    const bool both = frame->results && frame->model.display;
    const bool entry = frame->model.display != nullptr;
    m.Enable(IDM_SHOW_LIST, both);
    m.Enable(IDM_LIST_BUTTON, both);
    m.Check(IDM_SHOW_LIST, (frame->flags & kFrameListShown) != 0);
    m.Check(IDM_LIST_BUTTON, (frame->flags & kFrameListShown) != 0);

    const bool rbutton = RegReadDword("mouse_rbutton_srh") != 0;
    m.Enable(IDM_RBUTTON_SEARCH, true);
    m.Check(IDM_RBUTTON_SEARCH, rbutton);
    HMENU system = ::GetSystemMenu(frame->hwndFrame, FALSE);
    ::CheckMenuItem(system, IDM_RBUTTON_SEARCH, MF_BYCOMMAND | (rbutton ? MF_CHECKED : MF_UNCHECKED));
    ::EnableMenuItem(system, IDM_RBUTTON_SEARCH,
                     MF_BYCOMMAND | (IsUnavailable(IDM_RBUTTON_SEARCH) ? MF_GRAYED : MF_ENABLED));

    m.Check(IDM_SERIAL_VIEW, SerialView(frame));
    m.Check(IDM_LARGE_TOOLBAR, (frame->flags & kFrameLargeToolbar) != 0);
    m.Enable(IDM_COPY, frame->selStart != nullptr);
    m.Enable(IDM_SELECT_ALL, entry);
    m.Enable(IDM_FIND_IN_PAGE, entry);
    m.Enable(IDM_CANCEL_FIND, entry);
    auto* node = entry && ShownHit(frame) ? static_cast<HistoryNode*>(ShownHit(frame)->history) : nullptr;
    m.Enable(IDM_BACK, node && HistoryPredecessor(node));
    m.Enable(IDM_FORWARD, node && HistorySuccessor(node));
    m.Enable(IDM_HISTORY, !HistoryIsEmpty());
    m.Enable(IDM_PREV_PAGE, (frame->model.flags & kFramePreviousText) && !SerialView(frame));
    m.Enable(IDM_NEXT_PAGE, (frame->model.flags & kFrameFollowingText) && !SerialView(frame));
    ::CheckMenuItem(m.menu, IDM_NEW_WINDOW, MF_BYCOMMAND | (NewWindowMode() ? MF_CHECKED : MF_UNCHECKED));
    m.Check(IDM_ALWAYS_TOP, (frame->flags & kFrameAlwaysTop) != 0);
    ::CheckMenuItem(m.menu, IDM_MULTI_BOOK,
                    MF_BYCOMMAND | ((frame->flags & kFrameMultiBook) ? MF_CHECKED : MF_UNCHECKED));
    for (uint32_t id = kFirstSubbookId; id <= kLastSubbookId; ++id) {
        ::CheckMenuItem(m.menu, id, MF_BYCOMMAND | MF_UNCHECKED);
        if (Subbook* book = FindSubbookById(id)) {
            const bool stream = book->catalog && book->catalog->mediaKind == kStreamMediaKind;
            ::EnableMenuItem(m.menu, id, MF_BYCOMMAND | (stream ? MF_GRAYED : MF_ENABLED));
        }
    }
    BookSelection shown = frame->bookSelection;
    if (!(frame->flags & kFrameMultiBook) && shown) shown &= ~shown + 1;
    for (int n = 0; n < CountSelected(shown); ++n) {
        ::CheckMenuItem(m.menu, NthSelectedId(shown, n), MF_BYCOMMAND | MF_CHECKED);
    }
    RefreshMethods(frame, m);
    for (uint32_t id : {IDM_SEARCH_LIMIT, IDM_HOTKEY, IDM_CUSTOMIZE_TOOLBAR, IDM_ABOUT, IDM_HELP, IDM_MENU,
                        IDM_COPYRIGHT}) {
        if (IsUnavailable(id)) m.Enable(id, false);
    }
    ::DrawMenuBar(frame->hwndFrame);
}

LRESULT OnResultListKey(FrameState* frame, WPARAM wParam) {
    const int key = LOWORD(wParam);
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    HWND list = frame->hwndResultList;
    if (!ctrl && key == VK_TAB) {
        if (HWND edit = SearchEdit(frame)) ::SetFocus(edit);
    } else if (!ctrl && key == VK_RETURN) {
        ::PostMessageW(frame->hwndFrame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(list));
    } else if (key == VK_SPACE) {
        const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
        index = ctrl ? std::max(0, index - 1) : std::min(count - 1, index + 1);
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        ShowCounter(frame);
    }
    return -1;  // the list's own handling goes on
}
