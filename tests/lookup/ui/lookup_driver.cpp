// Black-box UI tests of lookup from other programs: the viewer and a small
// target program of the tests' own run side by side; keys and clicks come
// from the X server (xdotool), as a user's would. One case per run:
//   lookup_driver.exe VIEWER.exe TARGET.exe CASE
#include "tests/app/ui/ui_support.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "resources/resource.h"

using namespace ui;

namespace {

const std::wstring kFeaturesTitle = L"機能見本辞典（テスト用）";

std::wstring g_targetProgram;

// ---- Input from the X server ------------------------------------------------------------

// Runs xdotool and waits until it has ended, so that the events of one call
// reach the X server before those of the next. Wine gives no handle of a
// Unix program: a shell around it leaves a file behind when it is done.
void Xdo(const std::wstring& arguments) {
    // Tests run side by side, each in a Wine of its own where process ids
    // repeat: the X display tells the runs apart.
    static int calls = 0;
    std::wstring display = Env(L"DISPLAY");
    for (wchar_t& c : display) {
        if (!iswalnum(c)) c = L'_';
    }
    const std::wstring done = L"/tmp/tavolin-xdo-" + display + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++calls);
    std::wstring doneHere = L"Z:" + done;
    for (wchar_t& c : doneHere) {
        if (c == L'/') c = L'\\';
    }
    std::wstring command = L"/bin/sh -c \"/usr/bin/xdotool " + arguments + L"; touch " + done + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Check(false, "xdotool runs");
        return;
    }
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
    if (!WaitUntil([&] { return ::GetFileAttributesW(doneHere.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000)) {
        Check(false, "xdotool " + Utf8(arguments) + " ends");
    }
    ::DeleteFileW(doneHere.c_str());
}

bool BringToFront(HWND window) {
    return WaitUntil([&] {
        if (::GetForegroundWindow() == window) return true;
        ::SetForegroundWindow(window);
        return false;
    });
}

// A click into the window, as a user brings a program to the front. Unlike
// SetForegroundWindow from here, it also gives the program the X server's
// keyboard focus, which the keys of xdotool follow. (Not on the caption: two
// such clicks in a row would maximise the window.)
bool ClickToFront(HWND window, POINT at) {
    Xdo(L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) + L" click 1");
    const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    const bool front = WaitUntil([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return ::GetForegroundWindow() == window && ::GetGUIThreadInfo(thread, &info) && info.hwndFocus;
    });
    // The program has handled its activation (and told the X server about
    // its focus) once it answers again.
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
    return front;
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
        // This process's window: another target may be running.
        WaitUntil([&] {
            for (HWND w = ::FindWindowExW(nullptr, nullptr, L"TavolinLookupTarget", nullptr); w;
                 w = ::FindWindowExW(nullptr, w, L"TavolinLookupTarget", nullptr)) {
                DWORD process = 0;
                ::GetWindowThreadProcessId(w, &process);
                if (process == pi.dwProcessId) window = w;
            }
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
    // Returns once the edit holds the text (100 KB take their time on a busy machine).
    void SetText(const std::wstring& text) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 60000, &result);
        if (!::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 60000, &result) || result != text.size()) {
            Check(false, "the target holds its text");
        }
    }
    void Select(int start, int end) { ::SendMessageW(edit, EM_SETSEL, WPARAM(start), LPARAM(end)); }
    std::pair<int, int> Selection() {
        DWORD start = 0, end = 0;
        const LRESULT both = ::SendMessageW(edit, EM_GETSEL, 0, 0);
        start = LOWORD(both);
        end = HIWORD(both);
        return {int(start), int(end)};
    }
    // Clicks the strip below the edit, which leaves its selection alone.
    bool Front() {
        RECT r;
        ::GetWindowRect(edit, &r);
        return ClickToFront(window, POINT{r.left + 40, r.bottom + 15});
    }
    // A counter of the title ("rdown", "ctx", "f5", "f8", "hotkey", "copies").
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

// A lookup runs through two programs, xdotool and the clipboard: on a busy
// machine it takes seconds.
constexpr DWORD kLookupWaitMs = 20000;

bool WaitShown(HWND frame, const std::wstring& part) {
    return WaitUntil([&] { return Contains(Entry(frame), part); }, kLookupWaitMs);
}

const std::vector<BYTE> kCtrlF8 = {0, 0, 0, VK_F8, 0, 0, 0, HOTKEYF_CONTROL};

void UseFeaturesBook() {
    UseFeatures();
    SetString(L"書籍", kFeaturesTitle + L"/");
}

std::string Hex(const std::vector<BYTE>& bytes) {
    std::string out;
    char two[4];
    for (BYTE b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    return out.empty() ? "<none>" : out;
}

void CheckBytes(const std::vector<BYTE>& actual, const std::vector<BYTE>& expected, const std::string& what) {
    Check(actual == expected, what + " (got " + Hex(actual) + ", want " + Hex(expected) + ")");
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

// Brings the target to the front, selects [start, end) of its text and
// presses the hotkey there.
void LookUp(Target& t, int start, int end, const wchar_t* keys = L"ctrl+F8") {
    t.Front();
    t.Select(start, end);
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
    Check(WaitUntil([&] { return Checked(v.frame, IDM_NEW_WINDOW); }), "new-window mode on");
    Search(v.frame, L"はし");
    Check(WaitRows(v.frame, 3), "a list in the first frame");
    ::SendMessageW(List(v.frame), LB_SETCURSEL, 1, 0);
    ::PostMessageW(v.frame, WM_COMMAND, MAKEWPARAM(IDC_RESULT_LIST, LBN_DBLCLK), LPARAM(List(v.frame)));
    Check(WaitUntil([&] { return Frames().size() == 2; }), "a second frame");
    Command(v.frame, IDM_NEW_WINDOW);  // off again: lookups go into a frame, not a new one
    HWND second = nullptr;
    for (HWND f : Frames()) {
        if (f != v.frame) second = f;
    }
    Check(WaitTitle(second, L"はし【箸】"), "the second frame shows an entry");
    BringToFront(second);
    BringToFront(v.frame);  // activated last

    t.SetText(L"今日の昼はラーメンにする");
    LookUp(t, 5, 9);  // ラーメン
    Check(WaitShown(v.frame, L"中華風のめん料理"), "the selected word's entry in the frame activated last");
    CheckEq(SearchBoxText(v.frame), std::wstring(L"ラーメン"), "the word went into its search box");
    Check(Contains(Text(second), L"はし【箸】"), "the other frame keeps its entry");
    Check(WaitUntil([&] { return ::GetForegroundWindow() == v.frame; }), "the frame comes to the front");
    Shot(L"word");

    t.SetText(L"ap\r\nple");
    LookUp(t, 0, 7);
    Check(WaitShown(v.frame, L"A round fruit"), "two lines selected search the joined word");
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
    Check(WaitShown(v.frame, L"A small rodent"), "the next lookup runs afterwards");
    CheckEq(SearchBoxText(v.frame), std::wstring(L"mouse"), "with its own word");
    Check(FindBox() == nullptr, "no message box came between");
    CheckEq(ClipboardText(), std::wstring(L"mouse"), "the clipboard holds what was copied");
}

// ---- The hotkey dialog -----------------------------------------------------------------------------

HWND WaitHotkeyDialog() {
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = ::FindWindowW(L"#32770", L"検索ﾎｯﾄｷｰの設定");
        return dialog && ::IsWindowVisible(dialog);
    });
    return dialog;
}

WORD ControlKey(HWND dialog) { return WORD(::SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0)); }

// Keys from the X server into the dialog's hotkey control; true once the
// control shows `expected`.
bool PressInDialog(HWND dialog, const wchar_t* keys, WORD expected) {
    RECT control;
    ::GetWindowRect(::GetDlgItem(dialog, IDC_HOTKEY), &control);
    ClickToFront(dialog, POINT{(control.left + control.right) / 2, (control.top + control.bottom) / 2});
    Xdo(std::wstring(L"key ") + keys);
    return WaitUntil([&] { return ControlKey(dialog) == expected; });
}

void CloseDialog(HWND dialog, int button) {
    ::PostMessageW(dialog, WM_COMMAND, WPARAM(button), 0);
    WaitUntil([&] { return !::IsWindow(dialog); });
}

const std::vector<BYTE> kF5 = {0, 0, 0, VK_F5, 0, 0, 0, 0};

void HotkeyDialog() {
    UseFeaturesBook();
    SetBinary(L"hotkey", kCtrlF8);
    Target t;
    if (!t.Start()) return;
    t.SetText(L"apple mouse about");
    {
        Viewer v;
        if (!v.Start()) return;
        Command(v.frame, IDM_HOTKEY);
        HWND dialog = WaitHotkeyDialog();
        Check(dialog != nullptr, "the hotkey dialog opens");
        if (!dialog) return;
        CheckEq(int(ControlKey(dialog)), MAKEWORD(VK_F8, HOTKEYF_CONTROL), "it shows the stored hotkey");
        Check(PressInDialog(dialog, L"a", 0), "plain A is cleared");
        Check(PressInDialog(dialog, L"ctrl+F8", MAKEWORD(VK_F8, HOTKEYF_CONTROL)),
              "with the dialog open the hotkey itself reaches the control");
        Check(PressInDialog(dialog, L"5", 0), "a plain digit is cleared");
        Check(PressInDialog(dialog, L"ctrl+a", MAKEWORD('A', HOTKEYF_CONTROL)), "Ctrl+A is accepted");
        Shot(L"ctrl-a");
        Check(PressInDialog(dialog, L"space", 0), "Space shows no key");
        Shot(L"none");
        Check(PressInDialog(dialog, L"F5", MAKEWORD(VK_F5, 0)), "F5 is accepted");
        ::SetWindowPos(dialog, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        CloseDialog(dialog, IDCANCEL);
        CheckBytes(GetBinary(L"hotkey"), kCtrlF8, "Cancel keeps the stored hotkey");
        LookUp(t, 0, 5);
        Check(WaitShown(v.frame, L"A round fruit"), "and registers it again");

        Command(v.frame, IDM_HOTKEY);
        dialog = WaitHotkeyDialog();
        if (!dialog) return;
        RECT r;
        ::GetWindowRect(dialog, &r);
        Check(r.left == 120 && r.top == 90, "the dialog opens where it was closed");
        Check(PressInDialog(dialog, L"F5", MAKEWORD(VK_F5, 0)), "F5 again");
        CloseDialog(dialog, IDOK);
        CheckBytes(GetBinary(L"hotkey"), kF5, "OK stores F5 (8 bytes, big-endian)");
        LookUp(t, 6, 11, L"F5");
        Check(WaitShown(v.frame, L"A small rodent"), "F5 now looks words up");
        LookUp(t, 0, 5);
        Check(WaitUntil([&] { return t.Count(L"f8") == 1; }, kLookupWaitMs), "Ctrl+F8 reaches the program again");
        Check(ViewerIdle(v.frame) && Contains(Entry(v.frame), L"A small rodent"), "and looks nothing up");
    }
    {
        Viewer v;
        if (!v.Start()) return;
        LookUp(t, 12, 17, L"F5");
        Check(WaitShown(v.frame, L"Concerning"), "the hotkey from the dialog works after a restart");
        Command(v.frame, IDM_HOTKEY);
        HWND dialog = WaitHotkeyDialog();
        if (!dialog) return;
        Check(PressInDialog(dialog, L"space", 0), "Space for no hotkey");
        CloseDialog(dialog, IDOK);
        CheckBytes(GetBinary(L"hotkey"), std::vector<BYTE>(8, 0), "OK with no key stores 8 zero bytes");
        LookUp(t, 0, 5, L"F5");
        Check(WaitUntil([&] { return t.Count(L"f5") == 1; }, kLookupWaitMs), "and F5 reaches the program again");
    }
    {
        Viewer v;
        if (!v.Start()) return;
        LookUp(t, 0, 5, L"F5");
        Check(WaitUntil([&] { return t.Count(L"f5") == 2; }, kLookupWaitMs), "after a restart nothing is registered");
        // Nothing stored at all: Cancel (閉じる) writes nothing.
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Orvo\\Zubri", L"hotkey");
        Command(v.frame, IDM_HOTKEY);
        HWND dialog = WaitHotkeyDialog();
        if (!dialog) return;
        CheckEq(int(ControlKey(dialog)), 0, "no stored hotkey shows no key");
        Check(PressInDialog(dialog, L"ctrl+a", MAKEWORD('A', HOTKEYF_CONTROL)), "Ctrl+A");
        CloseDialog(dialog, IDCANCEL);
        Check(GetBinary(L"hotkey").empty(), "Cancel leaves the setting absent");
        LookUp(t, 0, 5, L"ctrl+a");
        Check(ViewerIdle(v.frame) && NoBoxFor(300) && SearchBoxText(v.frame).empty(), "and registers nothing");
    }
}

// ---- Clipboard text of every kind ----------------------------------------------------------------

// Runs one lookup of the target's whole text that finds nothing: returns the
// viewer's not-found message and checks what went into the search box.
std::wstring LookUpUnknown(Target& t, Viewer& v, const std::wstring& text, const std::wstring& word,
                           const std::string& what) {
    t.SetText(text);
    LookUp(t, 0, -1);
    const std::wstring box = AnswerBox(20000);
    CheckEq(SearchBoxText(v.frame), word, what);
    return box;
}

void ClipboardInput() {
    UseFeaturesBook();
    SetBinary(L"hotkey", kCtrlF8);
    {
        Target t;
        if (!t.Start()) return;
        Viewer v;
        if (!v.Start()) return;
        const std::wstring big = L"apple" + std::wstring(100 * 1024, L'x');
        const std::wstring box = LookUpUnknown(t, v, big, big.substr(0, 127), "a 100 KB selection: its first 127 bytes");
        Check(Contains(box, L"「applexxxxxxxxxxx ...」はありませんでした"), "reported as not found");
        Shot(L"big");

        LookUpUnknown(t, v, std::wstring(126, L'b') + L"あい", std::wstring(126, L'b'),
                      "a two-byte character cut at byte 127 is dropped");
        LookUpUnknown(t, v, L"naïve Grüße Привет", L"na?ve Gr??e Привет",
                      "characters code page 932 lacks become '?', Cyrillic stays");

        // Only line breaks: nothing to search.
        PutOnClipboard(L"left over");
        t.SetText(L"\r\n\r\n\r\n");
        LookUp(t, 0, -1);
        Check(WaitUntil([] { return ::CountClipboardFormats() == 0 || ClipboardText() == L"\r\n\r\n\r\n"; }, 10000),
              "the line breaks are copied");
        Check(ViewerIdle(v.frame) && NoBoxFor(500), "a selection of line breaks searches nothing");
        CheckEq(SearchBoxText(v.frame), L"na?ve Gr??e Привет", "the search box keeps the last word");
        Check(v.Running(), "the viewer runs on");
    }
    // Text put on the clipboard without a terminating zero. The system makes
    // the block's last character the zero (Windows does so, and Wine): the
    // viewer reads what is inside the block and nothing after it.
    for (const wchar_t* raw : {L"--raw-ansi apple", L"--raw-unicode apple"}) {
        Target t;
        if (!t.Start(raw)) return;
        Viewer v;
        if (!v.Start()) return;
        t.SetText(L"anything");
        LookUp(t, 0, 3);
        Check(WaitShown(v.frame, L"A round fruit"), Utf8(raw) + ": the text up to the block's end is searched");
        CheckEq(SearchBoxText(v.frame), std::wstring(L"appl"), "nothing after the block is read");
        Check(t.Count(L"copies") >= 1, "the target's own copy ran");
    }
}

// ---- Hotkeys that cannot work ----------------------------------------------------------------------

void OddHotkeys() {
    UseFeaturesBook();
    Target t;
    if (!t.Start()) return;
    t.SetText(L"apple");
    int presses = 0;
    for (size_t length : {7u, 9u}) {
        std::vector<BYTE> stored = kCtrlF8;
        stored.resize(length, 0);
        SetBinary(L"hotkey", stored);
        Viewer v;
        if (!v.Start()) return;
        LookUp(t, 0, 5);
        ++presses;
        Check(WaitUntil([&] { return t.Count(L"f8") == presses; }, kLookupWaitMs),
              std::to_string(length) + " stored bytes register nothing: the key reaches the program");
        std::printf("DEBUG title %s fg %p target %p\n", Utf8(Text(t.window)).c_str(), (void*)::GetForegroundWindow(), (void*)t.window);
        Check(ViewerIdle(v.frame) && SearchBoxText(v.frame).empty(), "and nothing is looked up");
        Command(v.frame, IDM_HOTKEY);
        HWND dialog = WaitHotkeyDialog();
        if (!dialog) return;
        CheckEq(int(ControlKey(dialog)), 0, "the dialog shows no key");
        CloseDialog(dialog, IDCANCEL);
        CheckBytes(GetBinary(L"hotkey"), stored, "and Cancel leaves the value as it was");
    }
    // A hotkey the system refuses: another program holds it already.
    Target holder;
    if (!holder.Start(L"--hotkey 0x77 2")) return;  // Ctrl+F8
    SetBinary(L"hotkey", kCtrlF8);
    Viewer v;
    if (!v.Start()) return;
    LookUp(t, 0, 5);
    Check(WaitUntil([&] { return holder.Count(L"hotkey") == 1; }, kLookupWaitMs), "the program that holds the hotkey gets it");
    std::printf("DEBUG holder %s t %s fg %p target %p box %s\n", Utf8(Text(holder.window)).c_str(), Utf8(Text(t.window)).c_str(), (void*)::GetForegroundWindow(), (void*)t.window, Utf8(SearchBoxText(v.frame)).c_str());
    Check(ViewerIdle(v.frame) && NoBoxFor(300) && SearchBoxText(v.frame).empty(), "the viewer silently has none");
    Search(v.frame, L"apple");
    Check(WaitShown(v.frame, L"A round fruit"), "and works on");
}

// ---- Right-button lookup ----------------------------------------------------------------------------

bool ToggleShows(HWND frame, bool on) {
    return WaitUntil([&] {
        const UINT system = MenuItem(frame, IDM_RBUTTON_SEARCH, true).state;
        const bool toolbar = ::SendMessageW(Toolbar(frame), TB_ISBUTTONCHECKED, IDM_RBUTTON_SEARCH, 0) != 0;
        return Checked(frame, IDM_RBUTTON_SEARCH) == on && system != 0xFFFFFFFFu &&
               ((system & MF_CHECKED) != 0) == on && toolbar == on;
    });
}

bool StoredRButton(DWORD expected) {
    return WaitUntil([&] {
        DWORD value = 0xDEAD;
        return GetDword(L"mouse_rbutton_srh", &value) && value == expected;
    });
}

void RightClick(POINT p) { Xdo(L"mousemove " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y) + L" click 3"); }

// The screen point of a frame's toolbar button.
POINT ToolbarButton(HWND frame, UINT id) {
    HWND toolbar = Toolbar(frame);
    RECT r;
    ::GetWindowRect(toolbar, &r);
    const LRESULT size = ::SendMessageW(toolbar, TB_GETBUTTONSIZE, 0, 0);
    const int index = int(::SendMessageW(toolbar, TB_COMMANDTOINDEX, id, 0));
    return POINT{r.left + index * LOWORD(size) + LOWORD(size) / 2, r.top + HIWORD(size) / 2};
}

void RButtonLookup() {
    UseFeaturesBook();
    Target t;
    if (!t.Start()) return;
    t.SetText(L"an apple a day");
    const POINT apple = t.CharPoint(5);
    {
        Viewer v;
        if (!v.Start()) return;
        Check(ToggleShows(v.frame, false), "off at first: menu, system menu and toolbar unchecked");
        t.Front();
        RightClick(apple);
        Check(WaitUntil([&] { return t.Count(L"rdown") == 1 && t.Count(L"ctx") == 1; }, kLookupWaitMs),
              "with the lookup off the click reaches the program and asks for its context menu");
        Check(ViewerIdle(v.frame) && SearchBoxText(v.frame).empty(), "and looks nothing up");

        Command(v.frame, IDM_RBUTTON_SEARCH);
        Check(ToggleShows(v.frame, true), "the menu item switches it on: all three checked");
        Check(StoredRButton(1), "mouse_rbutton_srh = 1");
        t.Select(0, 0);
        t.Front();
        RightClick(apple);
        Check(WaitShown(v.frame, L"A round fruit"), "a right click on a word shows its entry");
        const std::wstring word = SearchBoxText(v.frame);
        Check(word == L"apple" || word == L"apple ",
              "the word under the pointer (a double click takes the space after it too): \"" + Utf8(word) + "\"");
        Check(t.Count(L"rdown") == 1 && t.Count(L"ctx") == 1, "the click reached the program not at all: no context menu");
        const auto selected = t.Selection();
        Check(selected.first == 3 && selected.second >= 8, "the word was made the selection: " +
                                                               std::to_string(selected.first) + "-" +
                                                               std::to_string(selected.second));
        Shot(L"on");

        // A drag is no click: the press is given back, nothing is looked up.
        const std::wstring x = std::to_wstring(apple.x), y = std::to_wstring(apple.y);
        t.Front();
        Xdo(L"mousemove " + x + L" " + y + L" mousedown 3 mousemove " + std::to_wstring(apple.x + 60) + L" " + y +
            L" mouseup 3");
        Check(WaitUntil([&] { return t.Count(L"rdown") == 2 && t.Count(L"ctx") == 2; }, kLookupWaitMs),
              "a right drag reaches the program");
        Check(ViewerIdle(v.frame) && NoBoxFor(300), "and looks nothing up");

        // A right click on the viewer's own window stays the viewer's.
        RECT frameRect;
        ::GetWindowRect(v.frame, &frameRect);
        RightClick(POINT{(frameRect.left + frameRect.right) / 2, frameRect.bottom - 40});
        Check(ViewerIdle(v.frame) && NoBoxFor(500) && ::IsWindowVisible(v.frame), "a click on the viewer is left alone");

        ::PostMessageW(v.frame, WM_SYSCOMMAND, IDM_RBUTTON_SEARCH, 0);
        Check(ToggleShows(v.frame, false), "the system menu switches it off: all three unchecked");
        Check(StoredRButton(0), "mouse_rbutton_srh = 0");
        t.Front();
        RightClick(t.CharPoint(12));
        Check(WaitUntil([&] { return t.Count(L"ctx") == 3; }, kLookupWaitMs), "off again: the program has its click");

        // The toolbar's check button, clicked; the frame made wide enough to show it.
        ::SetWindowPos(v.frame, nullptr, 0, 0, 1000, 460, SWP_NOMOVE | SWP_NOZORDER);
        BringToFront(v.frame);
        const POINT button = ToolbarButton(v.frame, IDM_RBUTTON_SEARCH);
        Xdo(L"mousemove " + std::to_wstring(button.x) + L" " + std::to_wstring(button.y) + L" click 1");
        Check(ToggleShows(v.frame, true), "the toolbar button switches it on: all three checked");
        Check(StoredRButton(1), "mouse_rbutton_srh = 1 again");
        Shot(L"toolbar");
    }
    Viewer v;
    if (!v.Start()) return;
    Check(ToggleShows(v.frame, true), "after a restart it is on");
    t.Front();
    t.Select(0, 0);
    RightClick(apple);
    Check(WaitShown(v.frame, L"A round fruit"), "and a right click looks a word up");
}

// Windows 95 and 98 switch the lookup off and on once the program runs.
void RButtonWindows98() {
    UseFeaturesBook();
    SetDword(L"mouse_rbutton_srh", 1);
    const wchar_t version[] = L"win98";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\tavolin.exe", L"Version", REG_SZ, version,
                      sizeof version);
    Target t;
    if (!t.Start()) return;
    t.SetText(L"an apple a day");
    Viewer v;
    if (!v.Start()) return;
    Check(ToggleShows(v.frame, true), "after the start-up toggles it is on");
    Check(StoredRButton(1), "and mouse_rbutton_srh still reads 1");
    t.Front();
    RightClick(t.CharPoint(5));
    Check(WaitShown(v.frame, L"A round fruit"), "a right click looks the word up");
}

struct NamedCase {
    const wchar_t* name;
    void (*run)();
};
const NamedCase kCases[] = {
    {L"hotkey_lookup", HotkeyLookup},
    {L"hotkey_dialog", HotkeyDialog},
    {L"clipboard_input", ClipboardInput},
    {L"odd_hotkeys", OddHotkeys},
    {L"rbutton_lookup", RButtonLookup},
    {L"rbutton_windows98", RButtonWindows98},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::printf("usage: lookup_driver VIEWER.exe TARGET.exe CASE\n");
        return 2;
    }
    viewerPath = argv[1];
    g_targetProgram = argv[2];
    caseName = argv[3];
    if (::GetFileAttributesW((BookDir(L"features") + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("%s: skipped, the shared test books are not available (TAVOLIN_SHARED)\n", Utf8(caseName).c_str());
        return 77;
    }
    for (const NamedCase& c : kCases) {
        if (caseName == c.name) {
            c.run();
            std::printf("%s: %d failed\n", Utf8(caseName).c_str(), failures);
            return failures ? 1 : 0;
        }
    }
    std::printf("unknown case %s\n", Utf8(caseName).c_str());
    return 2;
}
