// The version dialog, 136: each field names the entry of the program's
// version resource it shows, and shows that entry's value when there is one.
#include <windows.h>

#include <string>
#include <vector>

#include "app/win/app.h"

namespace {

// Language 0411 (Japanese) and code page 04B0 (Unicode). It must match the string block in the
// program's version resource, or no query finds a value.
constexpr wchar_t kStringTable[] = L"\\StringFileInfo\\041104B0\\";

std::vector<BYTE> ProgramVersionInfo() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A return equal to the buffer size means the path was cut short, so it cannot be used to find
    // the file.
    if (length == 0 || length >= MAX_PATH) return {};
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return {};
    std::vector<BYTE> info(size);
    if (!::GetFileVersionInfoW(path, 0, size, info.data())) return {};
    return info;
}

void FillFields(HWND dialog) {
    std::vector<BYTE> info = ProgramVersionInfo();
    if (info.empty()) return;  // the fields keep the entry names
    for (int id = IDC_ABOUT_FIRST_FIELD; id <= IDC_ABOUT_LAST_FIELD; ++id) {
        HWND field = ::GetDlgItem(dialog, id);
        if (!field) continue;  // 402 has no field
        // The field's text is the key, so this works only while the field still holds its entry
        // name; at most 63 characters of it are read.
        wchar_t name[64] = {};
        ::GetWindowTextW(field, name, 64);
        const std::wstring query = std::wstring(kStringTable) + name;
        void* value = nullptr;
        UINT chars = 0;
        // The value points into info, which must stay alive until the text is set. The length
        // includes the terminating zero, so 1 means an empty value and the field keeps its name.
        if (::VerQueryValueW(info.data(), query.c_str(), &value, &chars) && value && chars > 1) {
            ::SetWindowTextW(field, static_cast<const wchar_t*>(value));
        }
    }
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillFields(dialog);
        // TRUE lets the system give the focus to the first control.
        return TRUE;
    case WM_COMMAND:
        // IDCANCEL also arrives for the Esc key and the close box, so those end the dialog too.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Modal: returns only once the dialog has ended. With a null frame the dialog has no owner.
void ShowAboutDialog(FrameState* frame) {
    ::DialogBoxParamW(App().instance, MAKEINTRESOURCEW(IDD_ABOUT), frame ? frame->hwndFrame : nullptr,
                      AboutDialogProc, 0);
}
