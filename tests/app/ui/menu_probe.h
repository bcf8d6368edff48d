// The question and answer between the UI driver and the menu probe DLL.
#pragma once
#include <windows.h>

constexpr wchar_t kProbeMessageName[] = L"Tavolin.UiTest.MenuItem";
constexpr WPARAM kSystemMenuFlag = 0x80000000u;
// Asks for the text of result list row (wParam & 0xFFFF) instead: a list box
// without data of its own answers LB_GETTEXT only inside its process.
constexpr WPARAM kRowTextFlag = 0x40000000u;
// Asks for the scroll position of the frame's display pane instead (in
// `state`): Wine keeps scroll bars per process.
constexpr WPARAM kPaneScrollFlag = 0x20000000u;
constexpr ULONG_PTR kProbeReplyTag = 0x4D454E55;  // "MENU"

struct ProbeReply {
    UINT id;
    UINT state;  // GetMenuState: MF_GRAYED, MF_CHECKED ...; 0xFFFFFFFF when there is no such item
    wchar_t text[128];
};
