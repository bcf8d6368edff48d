// Help: the HTML Help file zubri.chm beside the program, opened at its
// contents. The HTML Help library is loaded from the system folder by its
// full path, and the file is named by its full path, so neither is looked up
// in the current folder.
#include <windows.h>

#include <string>

#include "app/win/app.h"

namespace {

constexpr wchar_t kHelpFile[] = L"zubri.chm";
constexpr wchar_t kHtmlHelpLibrary[] = L"\\hhctrl.ocx";
constexpr UINT kDisplayContents = 0x0001;  // HH_DISPLAY_TOC

using HtmlHelpFunction = HWND(WINAPI*)(HWND, const wchar_t*, UINT, DWORD_PTR);

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

// Loaded once and kept: help windows live in this process until it ends.
HtmlHelpFunction HtmlHelpEntry() {
    static HtmlHelpFunction entry = [] () -> HtmlHelpFunction {
        wchar_t system[MAX_PATH] = {};
        const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        HMODULE library = ::LoadLibraryW((std::wstring(system, length) + kHtmlHelpLibrary).c_str());
        if (!library) return nullptr;
        return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(::GetProcAddress(library, "HtmlHelpW")));
    }();
    return entry;
}

}  // namespace

void ShowHelp() {
    const std::wstring folder = ProgramFolder();
    const std::wstring file = folder + kHelpFile;
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file.c_str());
    HtmlHelpFunction htmlHelp = nullptr;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) htmlHelp = HtmlHelpEntry();
    if (!htmlHelp || !htmlHelp(nullptr, file.c_str(), kDisplayContents, 0)) ShowStringBox(nullptr, IDS_HELP_FAILED);
}
