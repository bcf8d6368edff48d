// The UI drivers' side of the menu probe: the probe DLL is hooked into the
// viewer's thread and answers questions about menu items and result list rows
// that only the viewer's own process can answer.
#pragma once
#include <windows.h>

#include <string>

#include "tests/app/ui/menu_probe.h"

namespace ui {

ProbeReply AskProbe(HWND frame, WPARAM question);
// The menu item's state (MF_GRAYED, MF_CHECKED) and text; state 0xFFFFFFFF
// when there is no such item or the probe did not answer.
ProbeReply MenuItem(HWND frame, UINT id, bool systemMenu = false);
// A row's text as the result list answers it inside the viewer.
std::wstring Row(HWND frame, int i);
bool Grayed(HWND frame, UINT id);
bool Checked(HWND frame, UINT id);

}  // namespace ui
