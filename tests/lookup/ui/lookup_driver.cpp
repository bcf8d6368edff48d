// Black-box UI tests of lookup from other programs: the viewer and a small
// target program of the tests' own run side by side; keys and clicks come
// from the X server (xdotool), as a user's would. One case per run:
//   lookup_driver.exe VIEWER.exe TARGET.exe CASE
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/app/ui/ui_support.h"

namespace {

std::wstring g_targetProgram;

// ---- Input from the X server ------------------------------------------------------------

// Runs xdotool; Wine gives no handle of a Unix program, so the caller waits
// for the effect.
void Xdo(const std::wstring& arguments) {
    std::wstring command = L"/usr/bin/xdotool " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Check(false, "xdotool runs");
        return;
    }
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
}

bool BringToFront(HWND window) {
    return WaitUntil([&] {
        if (::GetForegroundWindow() == window) return true;
        ::SetForegroundWindow(window);
        return false;
    });
}

// ---- The target program ---------------------------------------------------------------------

struct Target {
    PROCESS_INFORMATION pi = {};
    HWND window = nullptr;
    HWND edit = nullptr;

    bool Start(const std::wstring& arguments = L"") {
        std::wstring command = L"\"" + g_targetProgram + L"\" " + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        if (!::CreateProcessW(g_targetProgram.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi)) {
            Check(false, "the target starts");
            return false;
        }
        WaitUntil([&] {
            window = ::FindWindowW(L"TavolinLookupTarget", nullptr);
            edit = window ? ::FindWindowExW(window, nullptr, L"Edit", nullptr) : nullptr;
            return edit && ::IsWindowVisible(window);
        }, 10000);
        Check(edit != nullptr, "the target's window opens");
        return edit != nullptr;
    }
    ~Target() {
        if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (pi.hProcess && ::WaitForSingleObject(pi.hProcess, 3000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 9);
        if (pi.hProcess) ::CloseHandle(pi.hProcess);
        if (pi.hThread) ::CloseHandle(pi.hThread);
    }
    void SetText(const std::wstring& text) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                              &result);
    }
    void Select(int start, int end) { ::SendMessageW(edit, EM_SETSEL, WPARAM(start), LPARAM(end)); }
    std::pair<int, int> Selection() {
        DWORD start = 0, end = 0;
        const LRESULT both = ::SendMessageW(edit, EM_GETSEL, 0, 0);
        start = LOWORD(both);
        end = HIWORD(both);
        return {int(start), int(end)};
    }
    bool Front() { return BringToFront(window); }
    // A counter of the title ("rdown", "ctx", "f8", "hotkey", "copies").
    int Count(const wchar_t* name) {
        const std::wstring title = Text(window);
        const size_t at = title.find(std::wstring(name) + L"=");
        return at == std::wstring::npos ? -1 : int(std::wcstol(title.c_str() + at + std::wcslen(name) + 1, nullptr, 10));
    }
    // Screen point inside character `index` of the edit's text.
    POINT CharPoint(int index) {
        const LRESULT at = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(index), 0);
        POINT p = {short(LOWORD(at)) + 4, short(HIWORD(at)) + 10};
        ::ClientToScreen(edit, &p);
        return p;
    }
};

// ---- The viewer's side ------------------------------------------------------------------------

const std::vector<BYTE> kCtrlF8 = {0, 0, 0, VK_F8, 0, 0, 0, HOTKEYF_CONTROL};

void UseFeaturesBook() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
}

std::wstring SearchBoxText(HWND frame) { return Text(Edit(frame)); }

// The viewer's thread answers again: a capture, which holds it, has ended.
bool ViewerIdle(HWND frame) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result) != 0;
}

// No message box of the viewer shows up for a while (a search that should
// not run would report its word).
bool NoBoxFor(DWORD milliseconds) { return !WaitUntil([] { return FindBox() != nullptr; }, milliseconds); }

std::wstring ClipboardText() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return L"<closed>";
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(block))) {
            text.assign(p, ::wcsnlen(p, ::GlobalSize(block) / sizeof(wchar_t)));
            ::GlobalUnlock(block);
        }
    }
    ::CloseClipboard();
    return text;
}

void PutOnClipboard(const std::wstring& text) {
    if (!::OpenClipboard(nullptr)) return;
    ::EmptyClipboard();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(block);
    ::SetClipboardData(CF_UNICODETEXT, block);
    ::CloseClipboard();
}

// Selects [start, end) of the target's text, brings it to the front and
// presses the hotkey there.
void LookUp(Target& t, int start, int end, const wchar_t* keys = L"ctrl+F8") {
    t.Select(start, end);
    t.Front();
    Xdo(std::wstring(L"key ") + keys);
}

// ---- Cases ---------------------------------------------------------------------------------------

// A word selected in another program and the hotkey pressed there: its entry
// in the frame activated last; two lines join; nothing selected, no search.
void HotkeyLookup() {
    UseFeaturesBook();
    SetBinary(L"hotkey", kCtrlF8);
    Target t;
    if (!t.Start()) return;
    Viewer v;
    if (!v.Start()) return;
    // Two frames: the second opens in new-window mode; the first is activated last.
    Command(v.frame, IDM_NEW_WINDOW);
    Search(v.frame, L"はし");
    WaitRows(v.frame, 3);
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK), LPARAM(List(v.frame)));
    Check(WaitUntil([&] { return Frames().size() == 2; }), "a second frame");
    Command(v.frame, IDM_NEW_WINDOW);  // off again: lookups go into a frame, not a new one
    HWND second = nullptr;
    for (HWND f : Frames()) {
        if (f != v.frame) second = f;
    }
    Check(WaitEntry(second, L"川や谷"), "the second frame shows an entry");
    BringToFront(second);
    BringToFront(v.frame);  // activated last

    t.SetText(L"今日の昼はラーメンにする");
    LookUp(t, 5, 9);  // ラーメン
    Check(WaitEntry(v.frame, L"中華風のめん料理"), "the selected word's entry in the frame activated last");
    CheckEq(SearchBoxText(v.frame), std::wstring(L"ラーメン"), "the word went into its search box");
    Check(Contains(Entry(second), L"川や谷"), "the other frame keeps its entry");
    Check(WaitUntil([&] { return ::GetForegroundWindow() == v.frame; }), "the frame comes to the front");
    Shot(L"word");

    t.SetText(L"ap\r\nple");
    LookUp(t, 0, 7);
    Check(WaitEntry(v.frame, L"A round fruit"), "two lines selected search the joined word");
    CheckEq(SearchBoxText(v.frame), std::wstring(L"apple"), "joined without a line break");

    // Nothing selected: the clipboard is emptied, three tries find nothing,
    // no search runs.
    PutOnClipboard(L"left over");
    t.SetText(L"about mouse");
    LookUp(t, 3, 3);
    Check(WaitUntil([] { return ::CountClipboardFormats() == 0; }, 10000), "the lookup empties the clipboard");
    Check(ViewerIdle(v.frame), "the capture ends");
    Check(NoBoxFor(500), "no search reports anything");
    CheckEq(SearchBoxText(v.frame), std::wstring(L"apple"), "the search box keeps the last word");
    Check(Contains(Entry(v.frame), L"A round fruit"), "and the frame its entry");
    CheckEq(::CountClipboardFormats(), 0, "the clipboard is left empty");
    LookUp(t, 6, 11);  // mouse
    Check(WaitEntry(v.frame, L"A small rodent"), "the next lookup runs afterwards");
    CheckEq(SearchBoxText(v.frame), std::wstring(L"mouse"), "with its own word");
    Check(FindBox() == nullptr, "no message box came between");
    CheckEq(ClipboardText(), std::wstring(L"mouse"), "the clipboard holds what was copied");
}

struct NamedCase {
    const wchar_t* name;
    void (*run)();
};
const NamedCase kCases[] = {
    {L"hotkey_lookup", HotkeyLookup},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::printf("usage: lookup_driver VIEWER.exe TARGET.exe CASE\n");
        return 2;
    }
    g_viewer = argv[1];
    g_targetProgram = argv[2];
    g_case = argv[3];
    if (::GetFileAttributesW((BookDir(L"features") + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("%s: skipped, the shared test books are not available (TAVOLIN_SHARED)\n", Utf8(g_case).c_str());
        return 77;
    }
    for (const NamedCase& c : kCases) {
        if (g_case == c.name) {
            c.run();
            std::printf("%s: %d failed\n", Utf8(g_case).c_str(), g_failures);
            return g_failures ? 1 : 0;
        }
    }
    std::printf("unknown case %s\n", Utf8(g_case).c_str());
    return 2;
}
