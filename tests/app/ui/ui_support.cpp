#include "tests/app/ui/ui_support.h"

#include <cstdio>

#include "resources/resource.h"

namespace ui {

int failures = 0;
std::wstring viewerPath;
std::wstring caseName;

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

void CheckEq(long long actual, long long expected, const std::string& what) {
    Check(actual == expected, what + " (got " + std::to_string(actual) + ", want " + std::to_string(expected) + ")");
}

void CheckEq(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
    Check(actual == expected, what + " (got \"" + Utf8(actual) + "\", want \"" + Utf8(expected) + "\")");
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > milliseconds) return false;
        ::Sleep(30);
    }
    return true;
}

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    return n && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring EnvPath(const wchar_t* name) {
    std::wstring path = Env(name);
    if (path.empty() || path[0] != L'/') return path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return L"Z:" + path;
}

std::wstring BookDir(const wchar_t* name) {
    std::wstring dir = Env(L"TAVOLIN_SHARED");
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir + L"books\\prebuilt\\" + name + L"\\";
}

void SetDword(const wchar_t* name, DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, sizeof value);
}

void SetString(const wchar_t* name, const std::wstring& value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * 2));
}

void UseBooks(const std::vector<std::wstring>& dirs) {
    std::wstring list;
    for (const std::wstring& d : dirs) list += (list.empty() ? L"" : L",") + d;
    SetDword(L"test_mode", 1);
    SetDword(L"hd_ok", 1);
    SetDword(L"no_drive_srch", 1);
    SetString(L"test_drives", list);
}

std::wstring Text(HWND w) {
    wchar_t buffer[8192] = {};
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 3000, &result);
    return buffer;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

HWND Pane(HWND frame) { return ::FindWindowExW(frame, nullptr, L"ZUBRIDP_CLASS", nullptr); }
HWND Edit(HWND frame) {
    return ::FindWindowExW(::FindWindowExW(frame, nullptr, L"ComboBox", nullptr), nullptr, L"Edit", nullptr);
}

std::wstring Entry(HWND frame) {
    HWND pane = Pane(frame);
    return pane ? Text(pane) : std::wstring();
}

void Command(HWND window, UINT id) { ::PostMessageW(window, WM_COMMAND, id, 0); }

void Search(HWND frame, const std::wstring& word) {
    ::SendMessageW(Edit(frame), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(word.c_str()));
    Command(frame, IDM_SEARCH);
}

bool WaitEntry(HWND frame, const std::wstring& part) {
    return WaitUntil([&] { return Contains(Entry(frame), part); });
}

std::vector<HWND> WindowsOf(const wchar_t* className, DWORD process) {
    std::vector<HWND> found;
    for (HWND w = ::FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = ::FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == process) found.push_back(w);
    }
    return found;
}

HWND FindBox() { return ::FindWindowW(L"#32770", L"Tavolin"); }

std::wstring BoxText(HWND box) {
    HWND text = ::GetDlgItem(box, 0xFFFF);
    return text ? Text(text) : std::wstring();
}

std::wstring AnswerBox(DWORD timeout) {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindBox()) != nullptr && ::IsWindowVisible(box); }, timeout);
    if (!box) return L"<no box>";
    ::Sleep(100);
    std::wstring text = BoxText(box);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !::IsWindow(box); }, 3000);
    return text;
}

void Shot(const std::wstring& state) {
    std::wstring build = Env(L"TAVOLIN_BUILD");
    if (build.empty()) return;
    if (build[0] == L'/') build = L"Z:" + build;
    for (wchar_t& c : build) {
        if (c == L'/') c = L'\\';
    }
    ::Sleep(400);  // let the viewer finish painting
    std::wstring dir = build + L"\\ui-shots";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring file = dir + L"\\" + caseName + L"-" + state + L".png";
    ::DeleteFileW(file.c_str());
    std::wstring unixPath = file.substr(2);
    for (wchar_t& c : unixPath) {
        if (c == L'\\') c = L'/';
    }
    std::wstring command = L"/usr/bin/import -window root " + unixPath;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
    // Wine gives no handle for a Unix program: wait for the file to settle.
    LONGLONG last = -1;
    WaitUntil([&] {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return false;
        LONGLONG size = (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        bool settled = size > 0 && size == last;
        last = size;
        return settled;
    }, 8000);
    std::printf("shot: %s\n", Utf8(file).c_str());
}

bool Viewer::Start(bool expectFrame) {
    std::wstring command = L"\"" + viewerPath + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!::CreateProcessW(viewerPath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Check(false, "viewer starts");
        return false;
    }
    ::WaitForInputIdle(pi.hProcess, 5000);
    if (!expectFrame) return true;
    WaitUntil([&] {
        frame = ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        return frame && ::IsWindowVisible(frame);
    }, 10000);
    Check(frame != nullptr, "the first frame opens");
    return frame != nullptr;
}

bool Viewer::Running() { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }

DWORD Viewer::WaitExit(DWORD timeout) {
    if (!pi.hProcess) return exitCode;
    if (::WaitForSingleObject(pi.hProcess, timeout) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &exitCode);
    return exitCode;
}

DWORD Viewer::Exit() {
    if (Running()) {
        HWND any = frame && ::IsWindow(frame) ? frame : ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        if (any) Command(any, IDM_EXIT);
    }
    return WaitExit();
}

Viewer::~Viewer() {
    if (Running()) {
        Exit();
        if (Running()) ::TerminateProcess(pi.hProcess, 99);
    }
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
}

void FontMetrics(int* lineHeight, int* charWidth) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(OEM_FIXED_FONT));
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    SIZE full = {};
    ::GetTextExtentPoint32W(dc, L"\u3042", 1, &full);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    *lineHeight = metrics.tmHeight;
    *charWidth = full.cx > 0 && full.cx < metrics.tmMaxCharWidth ? full.cx : metrics.tmMaxCharWidth;
}

}  // namespace ui
