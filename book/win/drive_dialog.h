// The drive settings dialog: directories to load and the drive-scan switches.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Dialog 139; 1 when closed with OK, 0 when closed with 閉じる.
int ShowDriveDialog(HWND owner);

// The "test_drives" value built from the dialog's list lines: each line that
// ends exactly in "Catalogs" without those eight characters, joined with ","
// and kept within maxBytes (a line that does not fit is dropped).
std::string JoinDriveLines(const std::vector<std::string>& lines, size_t maxBytes);
