// The drive settings dialog: directories to load and the drive-scan switches.
#pragma once
#include <windows.h>

// Dialog 139; 1 when closed with OK, 0 when closed with 閉じる.
int ShowDriveDialog(HWND owner);
