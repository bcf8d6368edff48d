// The drive settings dialog (IDD_DRIVES): the directories to load (kSettingTestDrives),
// and three switches that take effect in the settings at once.
#include "book/win/drive_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "book/book.h"
#include "platform/win/cp932.h"
#include "resources/resource.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

constexpr size_t kDriveListBytes = 511;  // kSettingTestDrives is read into 512 bytes
constexpr char kCatalogsSuffix[] = "Catalogs";

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// Without an owner (at start-up) the system may place the dialog partly off
// the screen: centre it on the owner, or on the work area.
void CenterOnOwner(HWND dialog) {
    RECT area, box;
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (owner) {
        ::GetWindowRect(owner, &area);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    ::GetWindowRect(dialog, &box);
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Half of the spare space goes on each side; it is negative when the dialog is larger than the
    // area, which the clamping below corrects.
    int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The right edge is limited first and the left edge last, so a dialog wider than the work area
    // still shows its left side. With a work area from 0 to 1920 and a width of 400, x = 1700
    // becomes 1520.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The automatic search setting is stored inverted: 0 means the search is on, so its box is checked
// for 0 while the other two are checked for non-zero.
void ShowChecks(HWND dialog) {
    ::CheckDlgButton(dialog, IDC_DRIVE_AUTO_SEARCH,
                     RegReadDword(kSettingNoDriveSearch) == 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_DRIVE_SHOW_AT_START,
                     RegReadDword(kSettingShowDriveDialog) != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_DRIVE_LOAD_PATHS, RegReadDword(kSettingTestMode) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void AddLine(HWND list, const std::string& line) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Cp932ToWide(line).c_str()));
}

// The suffix makes the stored directories look like the lines Browse adds, which are full paths of
// a Catalogs file. Without a stored value the list stays empty.
void FillList(HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_DRIVE_LIST);
    char stored[512] = {};
    if (!RegReadString(kSettingTestDrives, stored, sizeof stored)) return;
    for (const std::string& directory : SplitDriveList(stored)) AddLine(list, directory + kCatalogsSuffix);
}

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0));
        if (length < 0) continue;
        // LB_GETTEXT also writes a terminating null, hence the extra character, which is cut off
        // again below.
        std::wstring text(size_t(length) + 1, L'\0');
        ::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(length));
        lines.push_back(WideToCp932(text));
    }
    return lines;
}

// The file dialog can change the process's current directory, so it is saved here and put back at
// the end, whether or not a file was picked.
void Browse(HWND dialog) {
    wchar_t directory[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, directory);
    wchar_t file[MAX_PATH] = L"Catalogs";
    // The filter is a description and a pattern, each ended by a null, with one more null closing
    // the list. The nulls have to be pushed one by one because appending a literal stops at its
    // terminator.
    std::wstring filter = Cp932ToWide("ｶﾀﾛｸﾞ(Catalogs)");
    filter.push_back(L'\0');
    filter += L"Catalogs";
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (::GetOpenFileNameW(&ofn)) {
        AddLine(::GetDlgItem(dialog, IDC_DRIVE_LIST), WideToCp932(file));
        // A book picked here is meant to be loaded: the list is switched on,
        // as a click on its check box would (and can be switched off again).
        if (RegReadDword(kSettingTestMode) == 0) {
            RegWriteDword(kSettingTestMode, 1);
            ::CheckDlgButton(dialog, IDC_DRIVE_LOAD_PATHS, BST_CHECKED);
        }
    }
    ::SetCurrentDirectoryW(directory);
}

// Works from the stored value, not from the state of the box: any non-zero value counts as on and
// becomes 0, and 0 becomes 1. The box is then set to match what was written.
void Toggle(HWND dialog, int control, const char* name) {
    const uint32_t now = RegReadDword(name) != 0 ? 0u : 1u;
    RegWriteDword(name, now);
    ::CheckDlgButton(dialog, control, now ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK DriveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterOnOwner(dialog);
        FillList(dialog);
        ShowChecks(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // Toggle does not fit here: it checks the box when it writes 1, but for this setting 1
        // means the search is off.
        case IDC_DRIVE_AUTO_SEARCH: {
            const bool scanOff = RegReadDword(kSettingNoDriveSearch) != 0;
            RegWriteDword(kSettingNoDriveSearch, scanOff ? 0u : 1u);
            ::CheckDlgButton(dialog, IDC_DRIVE_AUTO_SEARCH, scanOff ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
        case IDC_DRIVE_SHOW_AT_START:
            Toggle(dialog, IDC_DRIVE_SHOW_AT_START, kSettingShowDriveDialog);
            return TRUE;
        case IDC_DRIVE_LOAD_PATHS:
            Toggle(dialog, IDC_DRIVE_LOAD_PATHS, kSettingTestMode);
            return TRUE;
        case IDC_DRIVE_BROWSE:
            Browse(dialog);
            return TRUE;
        case IDC_DRIVE_DELETE: {
            HWND list = ::GetDlgItem(dialog, IDC_DRIVE_LIST);
            // Removes the line only from the list box; the stored setting keeps it until OK is
            // pressed.
            const int caret = int(::SendMessageW(list, LB_GETCARETINDEX, 0, 0));
            if (caret >= 0) ::SendMessageW(list, LB_DELETESTRING, WPARAM(caret), 0);
            return TRUE;
        }
        case IDOK: {
            // The limit matches the buffer in FillList, which holds 511 bytes and a terminator.
            const std::string list = JoinDriveLines(ListLines(::GetDlgItem(dialog, IDC_DRIVE_LIST)), kDriveListBytes);
            RegWriteString(kSettingTestDrives, list.c_str());
            // A directory named here loads whatever drive it lies on; a value
            // written by hand keeps its meaning (this never writes 0).
            if (ListsDirectoryOffCdrom(list.c_str())) RegWriteDword(kSettingHardDiskOk, 1);
            ::EndDialog(dialog, 1);
            return TRUE;
        }
        // Drops the edits to the list, but the switches were written when clicked and keep their
        // new values, including the one Browse may have turned on.
        case IDCANCEL:
            ::EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Blocks until the dialog closes. Only OK ends it with 1; Cancel gives 0 and a dialog that could
// not be created gives -1 or 0, so both come back as 0.
int ShowDriveDialog(HWND owner) {
    return ::DialogBoxParamW(Instance(), MAKEINTRESOURCEW(IDD_DRIVES), owner, DriveDialogProc, 0) == 1 ? 1 : 0;
}
