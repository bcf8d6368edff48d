/*
 * Drives the viewer from outside its process: settings go into the registry, commands and keys go
 * in through window messages and SendInput, and results come back as window texts, row counts and
 * registry values. Posted commands return before the viewer has acted, so results are polled for
 * with WaitUntil. Menu states, list rows and scroll positions are asked for through Ask, which
 * starts a thread that hooks the viewer and takes the answer in a window of its own. Failed checks
 * add up in failures, and viewerPath must be set before Viewer::Start, caseName before Shot.
 */
#include "tests/app/ui/ui_support.h"

#include <cstdio>

#include "resources/resource.h"
#include "tests/app/ui/menu_probe.h"

namespace ui {

int failures = 0;
std::wstring viewerPath;
std::wstring caseName;

std::string Utf8(const std::wstring& w) {
    // WideCharToMultiByte fails for a length of 0, so an empty string leaves early.
    if (w.empty()) return std::string();
    // The first call only measures. The length is given explicitly, so no terminator is counted
    // and s gets exactly the converted bytes.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    // Flushed line by line, so the results so far are out even if the driver hangs or is killed
    // later.
    std::fflush(stdout);
    // A failure is only counted; the case runs on to its next check.
    if (!ok) ++failures;
}

void CheckEq(long long actual, long long expected, const std::string& what) {
    Check(actual == expected, what + " (got " + std::to_string(actual) + ", want " + std::to_string(expected) + ")");
}

void CheckEq(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
    Check(actual == expected, what + " (got \"" + Utf8(actual) + "\", want \"" + Utf8(expected) + "\")");
}

// The condition runs at least once, even with a timeout of 0, then about every 30 ms. Callers such
// as AnswerBox and Shot let it set captured variables, so what its last run stored is used after
// the wait.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        // Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFFF0 and now
        // 0x10 give 0x20, that is 32 ms.
        if (::GetTickCount() - start > milliseconds) return false;
        ::Sleep(30);
    }
    return true;
}

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    // On success n leaves out the terminator; for a value that does not fit it is the size needed,
    // above 1024. Unset, empty and too long values all come back empty.
    return n && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring EnvPath(const wchar_t* name) {
    std::wstring path = Env(name);
    // Only a path starting with a slash is changed: /tmp/books becomes Z:\tmp\books, while a
    // Windows path is returned as it is.
    if (path.empty() || path[0] != L'/') return path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return L"Z:" + path;
}

std::wstring BookDir(const wchar_t* name) {
    std::wstring dir = Env(L"TAVOLIN_SHARED");
    // The separator is added only when missing, so the variable may be given with or without it.
    // When it is unset, the result is a path relative to the current directory.
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir + L"books\\prebuilt\\" + name + L"\\";
}

void SetDword(const wchar_t* name, DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, sizeof value);
}

// The registry counts bytes including the terminator: "abc" is stored with (3 + 1) * 2 = 8.
void SetString(const wchar_t* name, const std::wstring& value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * 2));
}

void SetBinary(const wchar_t* name, const std::vector<BYTE>& bytes) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_BINARY, bytes.data(), DWORD(bytes.size()));
}

bool GetDword(const wchar_t* name, DWORD* value) {
    DWORD size = sizeof *value;
    // The type filter makes a value of another type fail like a missing one.
    return ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, value, &size) ==
           ERROR_SUCCESS;
}

std::wstring GetString(const wchar_t* name) {
    std::vector<wchar_t> buffer(8192, L'\0');
    DWORD size = DWORD(buffer.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) !=
        ERROR_SUCCESS) {
        // A marker instead of an empty string, so that a check can tell a missing value from one
        // stored empty. A value of another type or too long for the buffer gives it too.
        return L"<absent>";
    }
    // RegGetValueW makes sure the string is terminated, so size is not needed here.
    return buffer.data();
}

std::vector<BYTE> GetBinary(const wchar_t* name) {
    std::vector<BYTE> buffer(8192);
    DWORD size = DWORD(buffer.size());
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_BINARY, nullptr, buffer.data(), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    // The call has set size to the bytes really read; the rest of the buffer is cut off.
    buffer.resize(size);
    return buffer;
}

void UseBooks(const std::vector<std::wstring>& dirs) {
    std::wstring list;
    for (const std::wstring& d : dirs) list += (list.empty() ? L"" : L",") + d;
    SetDword(L"test_mode", 1);
    // Without this a listed directory that is not on a CD-ROM drive would not be loaded.
    SetDword(L"hd_ok", 1);
    SetDword(L"no_drive_srch", 1);
    SetString(L"test_drives", list);
}

std::wstring CopyOfFeatures() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The process id keeps drivers running side by side out of each other's copies.
    std::wstring root = std::wstring(temp) + L"tavolin-ui-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    const std::wstring from = BookDir(L"features");
    // Parents come before their children because CreateDirectoryW makes only the last level of a
    // path. The empty name makes the root itself.
    for (const wchar_t* dir : {L"", L"FEATURES", L"FEATURES\\DATA", L"FEATURES\\GAIJI", L"EXTRA", L"EXTRA\\DATA"}) {
        ::CreateDirectoryW((root + dir).c_str(), nullptr);
    }
    for (const wchar_t* file : {L"CATALOGS", L"FEATURES\\DATA\\HONMON", L"FEATURES\\GAIJI\\GAI16F",
                                L"FEATURES\\GAIJI\\GAI16H", L"EXTRA\\DATA\\HONMON"}) {
        // Each copy is a check of its own, so an incomplete shared book shows up as a failure here
        // and not as a puzzling one later.
        Check(::CopyFileW((from + file).c_str(), (root + file).c_str(), FALSE) != 0, "copy " + Utf8(file));
    }
    return root;
}

// WM_GETTEXT is sent because GetWindowTextW does not fetch the text of a control in another
// process. If the window does not answer within 3 seconds the zeroed buffer gives an empty string;
// longer texts are cut at 8191 characters.
std::wstring Text(HWND w) {
    wchar_t buffer[8192] = {};
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 3000, &result);
    return buffer;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

HWND Pane(HWND frame) { return ::FindWindowExW(frame, nullptr, L"ZUBRIDP_CLASS", nullptr); }
HWND Edit(HWND frame) {
    // The edit control is a child of the combo box, not of the frame, so it takes two steps.
    return ::FindWindowExW(::FindWindowExW(frame, nullptr, L"ComboBox", nullptr), nullptr, L"Edit", nullptr);
}

HWND Toolbar(HWND frame) { return ::FindWindowExW(frame, nullptr, L"ToolbarWindow32", nullptr); }
HWND List(HWND frame) { return ::FindWindowExW(frame, nullptr, L"ListBox", nullptr); }

int Rows(HWND frame) {
    HWND list = List(frame);
    // A hidden list may still hold rows of an earlier search; it counts as no list.
    if (!list || !::IsWindowVisible(list)) return 0;
    return int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
}

std::wstring Entry(HWND frame) {
    HWND pane = Pane(frame);
    return pane ? Text(pane) : std::wstring();
}

// Posted, not sent: a command that opens a modal box would otherwise hold the driver until someone
// answers the box.
void Command(HWND window, UINT id) { ::PostMessageW(window, WM_COMMAND, id, 0); }

// The events go in with one SendInput call, so no other input can get between them. With a
// modifier there are four: modifier down, key down, key up, modifier up.
void PressKey(WORD key, WORD modifier) {
    std::vector<INPUT> keys;
    auto add = [&](WORD vk, DWORD flags) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = flags;
        keys.push_back(in);
    };
    if (modifier) add(modifier, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (modifier) add(modifier, KEYEVENTF_KEYUP);
    ::SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
}

// The text is sent and the command posted, so the box holds the word before the search starts.
void Search(HWND frame, const std::wstring& word) {
    ::SendMessageW(Edit(frame), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(word.c_str()));
    Command(frame, IDM_SEARCH);
}

bool WaitEntry(HWND frame, const std::wstring& part) {
    // Entry looks up the pane anew at each poll, so a pane that appears or is replaced during the
    // wait is found.
    return WaitUntil([&] { return Contains(Entry(frame), part); });
}

bool WaitTitle(HWND frame, const std::wstring& part) {
    return WaitUntil([&] { return Contains(Text(frame), part); });
}

std::vector<HWND> Frames() {
    std::vector<HWND> frames;
    // Goes by class alone and so lists the frames of all running viewers; WindowsOf also compares
    // the process.
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"ZODIZER_AZIVU", nullptr); w;
         w = ::FindWindowExW(nullptr, w, L"ZODIZER_AZIVU", nullptr)) {
        frames.push_back(w);
    }
    return frames;
}

HWND Child(HWND frame, const wchar_t* className) { return ::FindWindowExW(frame, nullptr, className, nullptr); }

bool WaitRows(HWND frame, int n) {
    // Waiting for 0 is also met by a hidden or absent list.
    return WaitUntil([&] { return Rows(frame) == n; });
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
    // 0xFFFF is the control id of the message text in a standard message box.
    HWND text = ::GetDlgItem(box, 0xFFFF);
    return text ? Text(text) : std::wstring();
}

std::wstring AnswerBox(DWORD timeout) {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindBox()) != nullptr && ::IsWindowVisible(box); }, timeout);
    // The condition above has stored its last find in box, so null means that none was there when
    // time ran out.
    if (!box) return L"<no box>";
    ::Sleep(100);
    // Read before OK is posted, since the text goes away with the box.
    std::wstring text = BoxText(box);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits until the box is gone, or the next AnswerBox could find this one again.
    WaitUntil([&] { return !::IsWindow(box); }, 3000);
    return text;
}

void Shot(const std::wstring& state) {
    std::wstring build = Env(L"TAVOLIN_BUILD");
    // Without a build directory screenshots are simply turned off.
    if (build.empty()) return;
    if (build[0] == L'/') build = L"Z:" + build;
    for (wchar_t& c : build) {
        if (c == L'/') c = L'\\';
    }
    ::Sleep(400);  // let the viewer finish painting
    std::wstring dir = build + L"\\ui-shots";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    // An older picture of the same name is deleted first, or the wait below would take it for the
    // new one.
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
    // Settled means not empty and the same size in two polls running: sizes 0, 4096, 9000, 9000
    // end the wait at the fourth.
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
    // The quotes keep a path with blanks together as one argument. CreateProcessW may write to the
    // command line, so it needs a buffer that can be changed.
    std::wstring command = L"\"" + viewerPath + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!::CreateProcessW(viewerPath.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Check(false, "viewer starts");
        return false;
    }
    ::WaitForInputIdle(pi.hProcess, 5000);
    // Here frame stays null, and Exit has to look one up by class.
    if (!expectFrame) return true;
    WaitUntil([&] {
        // Any process's frame would match, so no other viewer may be open at this point.
        frame = ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        return frame && ::IsWindowVisible(frame);
    }, 10000);
    Check(frame != nullptr, "the first frame opens");
    return frame != nullptr;
}

// A wait of 0 ms only asks for the state. A viewer that was not started has no handle and is not
// running.
bool Viewer::Running() { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }

DWORD Viewer::WaitExit(DWORD timeout) {
    if (!pi.hProcess) return exitCode;
    // On a timeout exitCode keeps STILL_ACTIVE, which tells callers that the viewer has not ended.
    if (::WaitForSingleObject(pi.hProcess, timeout) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &exitCode);
    return exitCode;
}

DWORD Viewer::Exit() {
    if (Running()) {
        // The first frame may have been closed while others are open; the exit command works
        // through any of them.
        HWND any = frame && ::IsWindow(frame) ? frame : ::FindWindowW(L"ZODIZER_AZIVU", nullptr);
        if (any) Command(any, IDM_EXIT);
    }
    return WaitExit();
}

Viewer::~Viewer() {
    if (Running()) {
        Exit();
        // Ending by force comes only after the exit command and its wait. The handles are closed
        // last because every step before uses them.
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
    // Stays 0 if measuring fails, and the font's maximum width is then used. Otherwise the smaller
    // one wins: 16 measured against a maximum of 18 gives 16.
    SIZE full = {};
    ::GetTextExtentPoint32W(dc, L"\u3042", 1, &full);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    *lineHeight = metrics.tmHeight;
    *charWidth = full.cx > 0 && full.cx < metrics.tmMaxCharWidth ? full.cx : metrics.tmMaxCharWidth;
}

// The menu probe: a thread of its own hooks the viewer's thread with the
// probe DLL, asks, and waits for the WM_COPYDATA answer.
namespace {

// Lives on the stack of Ask, goes to ProbeThread as its parameter and to ReplyProc through the
// window's user data.
struct ProbeQuestion {
    HWND frame;
    WPARAM id;
    ProbeReply reply;
    // Set and polled on the same thread, since ReplyProc runs inside ProbeThread's message loop.
    bool answered;
};

LRESULT CALLBACK ReplyProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<COPYDATASTRUCT*>(lp);
        auto* q = reinterpret_cast<ProbeQuestion*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
        // Tag and size must both match before the bytes are read as a ProbeReply.
        if (q && data->dwData == kProbeReplyTag && data->cbData == sizeof(ProbeReply)) {
            // Copied at once, because the sender's data is valid only while this message is
            // handled.
            q->reply = *static_cast<ProbeReply*>(data->lpData);
            q->answered = true;
        }
        return TRUE;
    }
    return ::DefWindowProcW(w, message, wp, lp);
}

DWORD WINAPI ProbeThread(void* parameter) {
    auto* q = static_cast<ProbeQuestion*>(parameter);
    // The same name gives the same message number in every process, so driver and probe agree on
    // it.
    static const UINT ask = ::RegisterWindowMessageW(kProbeMessageName);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ReplyProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // From the second question on the class exists already; registering it again fails and the
    // window uses the existing one.
    wc.lpszClassName = L"TavolinUiProbeReply";
    ::RegisterClassW(&wc);
    HWND reply = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                   nullptr);
    ::SetWindowLongPtrW(reply, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(q));
    HMODULE probe = ::LoadLibraryW(L"tavolin_menu_probe.dll");
    auto proc = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(probe, "ProbeGetMsg")))
                      : nullptr;
    DWORD thread = ::GetWindowThreadProcessId(q->frame, nullptr);
    // Hooking a thread of another process needs a procedure in a DLL, which Windows then loads
    // there. The reply window and the hook must both be ready before the question is posted.
    HHOOK hook = proc ? ::SetWindowsHookExW(WH_GETMESSAGE, proc, probe, thread) : nullptr;
    if (hook) {
        ::PostMessageW(q->frame, ask, q->id, reinterpret_cast<LPARAM>(reply));
        const DWORD start = ::GetTickCount();
        MSG m;
        // WM_COPYDATA is a sent message, so it reaches ReplyProc from inside PeekMessageW and does
        // not come out in m.
        while (!q->answered && ::GetTickCount() - start < 4000) {
            while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
            ::Sleep(10);
        }
        ::UnhookWindowsHookEx(hook);
    }
    ::DestroyWindow(reply);
    return 0;
}

ProbeAnswer Ask(HWND frame, WPARAM question) {
    ProbeQuestion q = {frame, question, {0, 0xFFFFFFFFu, {}}, false};
    HANDLE thread = ::CreateThread(nullptr, 0, ProbeThread, &q, 0, nullptr);
    ::WaitForSingleObject(thread, 8000);
    ::CloseHandle(thread);
    // A missing DLL, a failed hook and a timeout all end here, with the same state as an unknown
    // item.
    if (!q.answered) return {0xFFFFFFFFu, std::wstring()};
    return {q.reply.state, q.reply.text};
}

}  // namespace

ProbeAnswer MenuItem(HWND frame, UINT id, bool systemMenu) {
    return Ask(frame, id | (systemMenu ? kSystemMenuFlag : 0));
}

std::wstring Row(HWND frame, int i) {
    const ProbeAnswer answer = Ask(frame, kRowTextFlag | WPARAM(i));
    return answer.state == 0xFFFFFFFFu ? L"<no answer>" : answer.text;
}

// The no-answer state 0xFFFFFFFF turns into -1.
int PaneScrollPosition(HWND frame) { return int(Ask(frame, kPaneScrollFlag).state); }

// The no-answer state has all bits set, so a missing item counts as grayed too.
bool Grayed(HWND frame, UINT id) { return (MenuItem(frame, id).state & (MF_GRAYED | MF_DISABLED)) != 0; }

bool Checked(HWND frame, UINT id) {
    const UINT state = MenuItem(frame, id).state;
    // Without the first test the no-answer state would read as checked.
    return state != 0xFFFFFFFFu && (state & MF_CHECKED) != 0;
}

void UseFeatures() { UseBooks({BookDir(L"features")}); }

}  // namespace ui
