// The frame's toolbar: 17 fixed buttons in two sizes, the saved layout
// ("toolbars": little-endian command ids, -1 for a separator) and the
// toolbar's notifications.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/toolbar_layout.h"
#include "app/win/app.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

// index is both the row in kToolbarButtons and the image number in the bitmap strip, so table and
// strip must keep the same order. It is not range-checked here: callers pass a valid row.
TBBUTTON ButtonFor(int index) {
    TBBUTTON button = {};
    button.iBitmap = index;
    button.idCommand = int(kToolbarButtons[index].command);
    button.fsStyle = kToolbarButtons[index].check ? BTNS_CHECK : BTNS_BUTTON;
    // Check buttons start neither enabled nor checked; the menu refresh sets them.
    button.fsState = kToolbarButtons[index].check ? 0 : TBSTATE_ENABLED;
    return button;
}

// Gives 0 for a command outside the table, which the notification handler takes as no tip to show.
UINT TipFor(int command) {
    const int i = ToolbarButtonIndex(uint32_t(command));
    return i < 0 ? 0 : kToolbarButtons[i].tip;
}

}  // namespace

// The new handle is not stored in the frame. The caller does that, which lets ToggleLargeToolbar
// build a second toolbar while the old one is still in place.
HWND CreateToolbar(FrameState* frame) {
    const bool large = (frame->flags & kFrameLargeToolbar) != 0;
    const int bitmapId = large ? IDB_TOOLBAR_LARGE : IDB_TOOLBAR_SMALL;
    const int imageWidth = large ? 28 : 16, imageHeight = large ? 27 : 15;
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&init);
    // The 201 pixels on the left stay free of the toolbar, and ToolbarRightEdge adds the same
    // number back. A client width of 1000 gives a toolbar 799 wide; a width below 201 gives 0, not
    // a negative one.
    HWND toolbar = ::CreateWindowExW(
        0, TOOLBARCLASSNAMEW, L"",
        WS_CHILD | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_ADJUSTABLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 201, 2,
        std::max(0, frame->clientWidth - 201), ToolbarHeight(frame), frame->hwndFrame,
        reinterpret_cast<HMENU>(INT_PTR(bitmapId)), App().instance, nullptr);
    if (!toolbar) return nullptr;
    ::SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
    // The toolbar cuts this strip into images by the size set just before, so that size has to
    // come first.
    TBADDBITMAP images = {App().instance, UINT_PTR(bitmapId)};
    ::SendMessageW(toolbar, TB_ADDBITMAP, kToolbarButtonCount, reinterpret_cast<LPARAM>(&images));
    // With no stored layout the bar gets the whole table in order, without separators.
    if (!RestoreToolbarLayout(toolbar, kSettingToolbarLayout)) {
        TBBUTTON buttons[kToolbarButtonCount];
        for (int i = 0; i < kToolbarButtonCount; ++i) buttons[i] = ButtonFor(i);
        ::SendMessageW(toolbar, TB_ADDBUTTONSW, kToolbarButtonCount, reinterpret_cast<LPARAM>(buttons));
    }
    ::SetWindowLongPtrW(toolbar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    ::ShowWindow(toolbar, SW_SHOW);
    return toolbar;
}

// Returns 0 and leaves the toolbar untouched when the value is absent or empty, otherwise 1 once
// the row is replaced.
int RestoreToolbarLayout(HWND toolbar, const char* valueName) {
    std::vector<uint8_t> bytes(kToolbarLayoutBytes, 0);
    const size_t n = RegReadBinary(valueName, bytes.data(), bytes.size());
    if (n == 0) return 0;
    // The stored row replaces what the toolbar shows (a reset restores into
    // a toolbar that has buttons); a button appears only once.
    while (::SendMessageW(toolbar, TB_DELETEBUTTON, 0, 0)) {
    }
    for (int index : DecodeToolbarLayout(bytes.data(), std::min(n, bytes.size()))) {
        TBBUTTON button = {};
        if (index == kToolbarSeparator) {
            button.fsStyle = BTNS_SEP;
        } else {
            button = ButtonFor(index);
        }
        // The current count is the position after the last button, so the stored order is kept.
        const int position = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
        ::SendMessageW(toolbar, TB_INSERTBUTTONW, WPARAM(position), reinterpret_cast<LPARAM>(&button));
    }
    return 1;
}

// Reads the row from the control itself, left to right, in the form EncodeToolbarLayout takes.
// Separators are told by their style, not by their id.
std::vector<int> ToolbarCommands(HWND toolbar) {
    std::vector<int> commands;
    const int count = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        if (!::SendMessageW(toolbar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button))) continue;
        commands.push_back((button.fsStyle & BTNS_SEP) ? kToolbarSeparator : button.idCommand);
    }
    return commands;
}

// index is a row of the button table, position a place in the bar. Returns 0 for an index outside
// the table or when the toolbar refuses the button.
int InsertToolbarButton(HWND toolbar, int index, int position) {
    if (index < 0 || index >= kToolbarButtonCount) return 0;
    TBBUTTON button = ButtonFor(index);
    return ::SendMessageW(toolbar, TB_INSERTBUTTONW, WPARAM(position), reinterpret_cast<LPARAM>(&button)) ? 1 : 0;
}

void SaveToolbarLayout(HWND toolbar) {
    const std::vector<uint8_t> bytes = EncodeToolbarLayout(ToolbarCommands(toolbar));
    RegWriteBinary(kSettingToolbarLayout, bytes.data(), bytes.size());
}

// Item rectangles are relative to the toolbar, so its left offset is added: a last button ending
// at 400 gives 601. Without a toolbar or buttons the edge is 0.
int ToolbarRightEdge(FrameState* frame) {
    if (!frame->hwndToolbar) return 0;
    const int count = int(::SendMessageW(frame->hwndToolbar, TB_BUTTONCOUNT, 0, 0));
    if (count <= 0) return 0;
    RECT r = {};
    ::SendMessageW(frame->hwndToolbar, TB_GETITEMRECT, WPARAM(count - 1), reinterpret_cast<LPARAM>(&r));
    return 201 + r.right;
}

LRESULT OnToolbarNotify(FrameState* frame, NMHDR* header) {
    if (!header) return 0;
    // Tip requests come from the tooltip control, not the toolbar, so they are answered before the
    // sender is compared below.
    if (header->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // With TTF_IDISHWND idFrom holds a window handle instead of a command id, so it must not
        // be looked up in the table.
        UINT tip = (info->uFlags & TTF_IDISHWND) ? IDS_TIP_SEARCH_BOX : TipFor(int(header->idFrom));
        if (tip) {
            info->hinst = App().instance;
            info->lpszText = MAKEINTRESOURCEW(tip);
        }
        return 0;
    }
    if (header->hwndFrom != frame->hwndToolbar) return 0;
    switch (header->code) {
    case TBN_TOOLBARCHANGE:
    case TBN_ENDADJUST: {
        SaveToolbarLayout(frame->hwndToolbar);
        // Buttons put back by the user start in their default state.
        ApplyToToolbar(frame->hwndToolbar, frame->commands);
        OnCustomizerToolbarChanged(frame);
        return 1;
    }
    // A nonzero answer to the two queries lets the user insert or remove at that place; 0 would
    // forbid it.
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
    case TBN_BEGINADJUST:
    case TBN_BEGINDRAG:
    case TBN_ENDDRAG:
    case NM_TOOLTIPSCREATED:
        return 1;
    case TBN_RESET:
        RestoreToolbarLayout(frame->hwndToolbar, kSettingToolbarReset);
        return 0;
    // The customize dialog asks with iItem rising from 0 until it gets 0, so the range check also
    // ends its list: with 17 buttons, 0 to 16 are answered and 17 stops it.
    case TBN_GETBUTTONINFOW: {
        auto* info = reinterpret_cast<NMTOOLBARW*>(header);
        if (info->iItem < 0 || info->iItem >= kToolbarButtonCount) return 0;
        info->tbButton = ButtonFor(info->iItem);
        info->cchText = 0;
        return 1;
    }
    }
    return 0;
}

// Builds the new toolbar and search box before destroying the old ones, so a failure of either can
// put back the flag and handle and leave the frame as it was.
void ToggleLargeToolbar(FrameState* frame) {
    // Flipped first because CreateToolbar picks the bitmap and image size from this flag.
    frame->flags ^= kFrameLargeToolbar;
    HWND toolbar = CreateToolbar(frame);
    if (!toolbar) {
        frame->flags ^= kFrameLargeToolbar;
        return;
    }
    HWND oldToolbar = frame->hwndToolbar, oldBox = frame->hwndSearchBox;
    frame->hwndToolbar = toolbar;  // the new search box adds its tooltip to the new toolbar
    HWND box = CreateSearchBox(frame);
    if (!box) {
        frame->hwndToolbar = oldToolbar;
        frame->flags ^= kFrameLargeToolbar;
        ::DestroyWindow(toolbar);
        return;
    }
    // The typed word must be read before the old box is destroyed. The buffer has one extra place
    // for the terminator, cut off afterwards: 5 characters need 6, then shrink to 5.
    std::wstring typed;
    if (HWND edit = ::FindWindowExW(oldBox, nullptr, L"Edit", nullptr)) {
        int n = ::GetWindowTextLengthW(edit);
        typed.resize(size_t(n) + 1);
        ::GetWindowTextW(edit, typed.data(), n + 1);
        typed.resize(size_t(n));
    }
    // Done while the old box still exists and hwndSearchBox still names it.
    RemoveKeyFilter(frame);
    frame->hwndSearchBox = box;
    ::DestroyWindow(oldToolbar);
    ::DestroyWindow(oldBox);
    FillSearchBoxList(frame);
    if (HWND edit = SearchEdit(frame)) {
        ::SetWindowTextW(edit, typed.c_str());
        // Checked after the old windows are gone: a remembered focus that died with them moves to
        // the new edit, while one in a living window is kept.
        if (frame->hwndLastFocus == nullptr || !::IsWindow(frame->hwndLastFocus)) frame->hwndLastFocus = edit;
    }
    RegWriteDword(kSettingLargeToolbar, (frame->flags & kFrameLargeToolbar) ? 0xFFFFFFFFu : 0u);
    OnCustomizerToolbarReplaced(frame);
    // The new toolbar's check buttons start disabled, so their states have to be set again.
    RefreshMenus(frame);
    ::InvalidateRect(frame->hwndFrame, nullptr, TRUE);
    LayoutFrame(frame);
}
