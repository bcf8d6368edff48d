// The frame's toolbar: 17 fixed buttons in two sizes, the saved layout
// ("toolbars": little-endian command ids, -1 for a separator) and the
// toolbar's notifications.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/win/app.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

struct ButtonEntry {
    int command;
    BYTE style;
    UINT tip;
};

constexpr int kButtonCount = TOOLBAR_IMAGE_COUNT;
constexpr ButtonEntry kButtons[kButtonCount] = {
    {IDM_SEARCH, BTNS_BUTTON, IDS_TIP_SEARCH},
    {IDM_MENU, BTNS_BUTTON, IDS_TIP_MENU},
    {IDM_COPYRIGHT, BTNS_BUTTON, IDS_TIP_COPYRIGHT},
    {IDM_CASCADE, BTNS_BUTTON, IDS_TIP_CASCADE},
    {IDM_TILE, BTNS_BUTTON, IDS_TIP_TILE},
    {IDM_RESTORE_ALL, BTNS_BUTTON, IDS_TIP_RESTORE_ALL},
    {IDM_ICONIZE_ALL, BTNS_BUTTON, IDS_TIP_ICONIZE_ALL},
    {IDM_CLOSE_OTHERS, BTNS_BUTTON, IDS_TIP_CLOSE_OTHERS},
    {IDM_COPY, BTNS_BUTTON, IDS_TIP_COPY},
    {IDM_FIND_IN_PAGE, BTNS_BUTTON, IDS_TIP_FIND_IN_PAGE},
    {IDM_BACK, BTNS_BUTTON, IDS_TIP_BACK},
    {IDM_FORWARD, BTNS_BUTTON, IDS_TIP_FORWARD},
    {IDM_HISTORY, BTNS_BUTTON, IDS_TIP_HISTORY},
    {IDM_LIST_BUTTON, BTNS_CHECK, IDS_TIP_LIST},
    {IDM_PREV_PAGE, BTNS_BUTTON, IDS_TIP_PREV_PAGE},
    {IDM_NEXT_PAGE, BTNS_BUTTON, IDS_TIP_NEXT_PAGE},
    {IDM_RBUTTON_SEARCH, BTNS_CHECK, IDS_TIP_RBUTTON},
};
constexpr size_t kLayoutReadBytes = 2048;
constexpr uint32_t kSeparator = 0xFFFFFFFFu;

TBBUTTON ButtonFor(int index) {
    TBBUTTON button = {};
    button.iBitmap = index;
    button.idCommand = kButtons[index].command;
    button.fsStyle = kButtons[index].style;
    // Check buttons start neither enabled nor checked; the menu refresh sets them.
    button.fsState = kButtons[index].style == BTNS_CHECK ? 0 : TBSTATE_ENABLED;
    return button;
}

int IndexOfCommand(uint32_t command) {
    for (int i = 0; i < kButtonCount; ++i) {
        if (uint32_t(kButtons[i].command) == command) return i;
    }
    return -1;
}

UINT TipFor(int command) {
    int i = IndexOfCommand(uint32_t(command));
    return i < 0 ? 0 : kButtons[i].tip;
}

}  // namespace

HWND CreateToolbar(FrameState* frame) {
    const bool large = (frame->flags & kFrameLargeToolbar) != 0;
    const int bitmapId = large ? IDB_TOOLBAR_LARGE : IDB_TOOLBAR_SMALL;
    const int imageWidth = large ? 28 : 16, imageHeight = large ? 27 : 15;
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&init);
    HWND toolbar = ::CreateWindowExW(
        0, TOOLBARCLASSNAMEW, L"",
        WS_CHILD | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_ADJUSTABLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 201, 2,
        std::max(0, frame->clientWidth - 201), ToolbarHeight(frame), frame->hwndFrame,
        reinterpret_cast<HMENU>(INT_PTR(bitmapId)), App().instance, nullptr);
    if (!toolbar) return nullptr;
    ::SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
    TBADDBITMAP images = {App().instance, UINT_PTR(bitmapId)};
    ::SendMessageW(toolbar, TB_ADDBITMAP, kButtonCount, reinterpret_cast<LPARAM>(&images));
    if (!RestoreToolbarLayout(toolbar, kSettingToolbarLayout)) {
        TBBUTTON buttons[kButtonCount];
        for (int i = 0; i < kButtonCount; ++i) buttons[i] = ButtonFor(i);
        ::SendMessageW(toolbar, TB_ADDBUTTONSW, kButtonCount, reinterpret_cast<LPARAM>(buttons));
    }
    ::SetWindowLongPtrW(toolbar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    ::ShowWindow(toolbar, SW_SHOW);
    return toolbar;
}

int RestoreToolbarLayout(HWND toolbar, const char* valueName) {
    std::vector<uint8_t> bytes(kLayoutReadBytes + 4, 0);  // zero-filled: a partial entry reads its tail as 0
    size_t n = RegReadBinary(valueName, bytes.data(), kLayoutReadBytes);
    if (n == 0) return 0;
    const size_t entries = (std::min(n, kLayoutReadBytes) + 3) / 4;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* b = &bytes[i * 4];
        const uint32_t id = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        TBBUTTON button = {};
        if (id == kSeparator) {
            button.fsStyle = BTNS_SEP;
        } else {
            int index = IndexOfCommand(id);
            if (index < 0) continue;  // not one of ours
            button = ButtonFor(index);
        }
        // Skipped ids leave fewer buttons than entries: insert at the end.
        int position = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
        ::SendMessageW(toolbar, TB_INSERTBUTTONW, WPARAM(position), reinterpret_cast<LPARAM>(&button));
    }
    return 1;
}

void SaveToolbarLayout(HWND toolbar) {
    const int count = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        if (!::SendMessageW(toolbar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button))) continue;
        const uint32_t id = (button.fsStyle & BTNS_SEP) ? kSeparator : uint32_t(button.idCommand);
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(id >> (8 * k)));
    }
    RegWriteBinary(kSettingToolbarLayout, bytes.data(), bytes.size());
}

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
    if (header->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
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
        return 1;
    }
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
    case TBN_GETBUTTONINFOW: {
        auto* info = reinterpret_cast<NMTOOLBARW*>(header);
        if (info->iItem < 0 || info->iItem >= kButtonCount) return 0;
        info->tbButton = ButtonFor(info->iItem);
        info->cchText = 0;
        return 1;
    }
    }
    return 0;
}

void ToggleLargeToolbar(FrameState* frame) {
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
    std::wstring typed;
    if (HWND edit = ::FindWindowExW(oldBox, nullptr, L"Edit", nullptr)) {
        int n = ::GetWindowTextLengthW(edit);
        typed.resize(size_t(n) + 1);
        ::GetWindowTextW(edit, typed.data(), n + 1);
        typed.resize(size_t(n));
    }
    RemoveKeyFilter(frame);
    frame->hwndSearchBox = box;
    ::DestroyWindow(oldToolbar);
    ::DestroyWindow(oldBox);
    FillSearchBoxList(frame);
    if (HWND edit = SearchEdit(frame)) {
        ::SetWindowTextW(edit, typed.c_str());
        if (frame->hwndLastFocus == nullptr || !::IsWindow(frame->hwndLastFocus)) frame->hwndLastFocus = edit;
    }
    RegWriteDword(kSettingLargeToolbar, (frame->flags & kFrameLargeToolbar) ? 0xFFFFFFFFu : 0u);
    RefreshMenus(frame);
    ::InvalidateRect(frame->hwndFrame, nullptr, TRUE);
    LayoutFrame(frame);
}
