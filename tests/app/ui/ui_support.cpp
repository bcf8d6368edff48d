// The drivers may use newer APIs than the viewer.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#include "tests/app/ui/ui_support.h"

#include <commctrl.h>

#include <cstdio>

#include "resources/resource.h"

// ---- Reporting -------------------------------------------------------------------

int g_failures = 0;
std::wstring g_viewer;
std::wstring g_case;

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
    if (!ok) ++g_failures;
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

std::wstring BookDir(const wchar_t* name) {
    std::wstring dir = Env(L"TAVOLIN_SHARED");
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir + L"books\\prebuilt\\" + name + L"\\";
}

// ---- Settings ------------------------------------------------------------------------

constexpr wchar_t kKey[] = L"Software\\Orvo\\Zubri";

void SetDword(const wchar_t* name, DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, REG_DWORD, &value, sizeof value);
}

void SetBinary(const wchar_t* name, const std::vector<BYTE>& bytes) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, REG_BINARY, bytes.data(), DWORD(bytes.size()));
}

void SetString(const wchar_t* name, const std::wstring& value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * 2));
}

bool GetDword(const wchar_t* name, DWORD* value) {
    DWORD size = sizeof *value;
    return ::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_DWORD, nullptr, value, &size) == ERROR_SUCCESS;
}

std::wstring GetString(const wchar_t* name) {
    wchar_t buffer[2048] = {};
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return L"<absent>";
    }
    return buffer;
}

std::vector<BYTE> GetBinary(const wchar_t* name) {
    BYTE buffer[4096];
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_BINARY, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return {};
    }
    return std::vector<BYTE>(buffer, buffer + size);
}

// Discovery of the given book directories only, no drive scan.
void UseBooks(const std::vector<std::wstring>& dirs) {
    std::wstring list;
    for (const std::wstring& d : dirs) list += (list.empty() ? L"" : L",") + d;
    SetDword(L"test_mode", 1);
    SetDword(L"hd_ok", 1);
    SetDword(L"no_drive_srch", 1);
    SetString(L"test_drives", list);
}

void UseFeatures() { UseBooks({BookDir(L"features")}); }

const std::wstring kFeaturesTitle = L"機能見本辞典（テスト用）";
const std::wstring kExtraTitle = L"第二副本（検索の重複用）";

// ---- Windows of the viewer -------------------------------------------------------------

std::wstring Text(HWND w) {
    wchar_t buffer[8192] = {};
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 3000, &result);
    return buffer;
}

std::vector<HWND> Frames() {
    std::vector<HWND> frames;
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"ZODIZER_AZIVU", nullptr); w;
         w = ::FindWindowExW(nullptr, w, L"ZODIZER_AZIVU", nullptr)) {
        frames.push_back(w);
    }
    return frames;
}

HWND Child(HWND frame, const wchar_t* className) { return ::FindWindowExW(frame, nullptr, className, nullptr); }
HWND List(HWND frame) { return Child(frame, L"ListBox"); }
HWND Pane(HWND frame) { return Child(frame, L"ZUBRIDP_CLASS"); }
HWND Combo(HWND frame) { return Child(frame, L"ComboBox"); }
HWND Edit(HWND frame) { return ::FindWindowExW(Combo(frame), nullptr, L"Edit", nullptr); }
HWND Toolbar(HWND frame) { return Child(frame, L"ToolbarWindow32"); }

int Rows(HWND frame) {
    HWND list = List(frame);
    if (!list || !::IsWindowVisible(list)) return 0;
    return int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
}



std::wstring Entry(HWND frame) {
    HWND pane = Pane(frame);
    return pane ? Text(pane) : std::wstring();
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

void Command(HWND frame, UINT id) { ::PostMessageW(frame, WM_COMMAND, id, 0); }

// Types the word into the search box and runs the search command.
void Search(HWND frame, const std::wstring& word) {
    HWND edit = Edit(frame);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(word.c_str()));
    Command(frame, IDM_SEARCH);
}

// A message box of the viewer: its text, answered with OK.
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

// ---- Menu probe ----------------------------------------------------------------------

namespace {

struct ProbeQuestion {
    HWND frame;
    WPARAM id;
    ProbeReply reply;
    bool answered;
};

LRESULT CALLBACK ReplyProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<COPYDATASTRUCT*>(lp);
        auto* q = reinterpret_cast<ProbeQuestion*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
        if (q && data->dwData == kProbeReplyTag && data->cbData == sizeof(ProbeReply)) {
            q->reply = *static_cast<ProbeReply*>(data->lpData);
            q->answered = true;
        }
        return TRUE;
    }
    return ::DefWindowProcW(w, message, wp, lp);
}

DWORD WINAPI ProbeThread(void* parameter) {
    auto* q = static_cast<ProbeQuestion*>(parameter);
    static const UINT ask = ::RegisterWindowMessageW(kProbeMessageName);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ReplyProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavolinUiProbeReply";
    ::RegisterClassW(&wc);
    HWND reply = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                   nullptr);
    ::SetWindowLongPtrW(reply, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(q));
    HMODULE probe = ::LoadLibraryW(L"tavolin_menu_probe.dll");
    auto proc = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(probe, "ProbeGetMsg"))) : nullptr;
    DWORD thread = ::GetWindowThreadProcessId(q->frame, nullptr);
    HHOOK hook = proc ? ::SetWindowsHookExW(WH_GETMESSAGE, proc, probe, thread) : nullptr;
    if (hook) {
        ::PostMessageW(q->frame, ask, q->id, reinterpret_cast<LPARAM>(reply));
        const DWORD start = ::GetTickCount();
        MSG m;
        while (!q->answered && ::GetTickCount() - start < 4000) {
            while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
            ::Sleep(10);
        }
        ::UnhookWindowsHookEx(hook);
    }
    ::DestroyWindow(reply);
    return 0;
}

}  // namespace

ProbeReply MenuItem(HWND frame, UINT id, bool systemMenu) {
    return AskProbe(frame, id | (systemMenu ? kSystemMenuFlag : 0));
}

ProbeReply AskProbe(HWND frame, WPARAM question) {
    ProbeQuestion q = {frame, question, {0, 0xFFFFFFFFu, {}}, false};
    HANDLE thread = ::CreateThread(nullptr, 0, ProbeThread, &q, 0, nullptr);
    ::WaitForSingleObject(thread, 8000);
    ::CloseHandle(thread);
    if (!q.answered) q.reply.state = 0xFFFFFFFFu;
    return q.reply;
}

std::wstring Row(HWND frame, int i) {
    ProbeReply reply = AskProbe(frame, kRowTextFlag | WPARAM(i));
    return reply.state == 0xFFFFFFFFu ? L"<no answer>" : std::wstring(reply.text);
}

bool Grayed(HWND frame, UINT id) { return (MenuItem(frame, id).state & (MF_GRAYED | MF_DISABLED)) != 0; }
bool Checked(HWND frame, UINT id) {
    UINT s = MenuItem(frame, id).state;
    return s != 0xFFFFFFFFu && (s & MF_CHECKED) != 0;
}

// ---- Screenshots ------------------------------------------------------------------------

void Shot(const std::wstring& state) {
    std::wstring build = Env(L"TAVOLIN_BUILD");
    if (build.size() < 3 || build[1] != L':') return;
    ::Sleep(400);  // let the viewer finish painting
    std::wstring dir = build + L"\\ui-shots";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring file = dir + L"\\" + g_case + L"-" + state + L".png";
    ::DeleteFileW(file.c_str());
    std::wstring unixPath = build.substr(2) + L"/ui-shots/" + g_case + L"-" + state + L".png";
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

// ---- The viewer process -------------------------------------------------------------------

bool Viewer::Start(bool expectFrame) {
    std::wstring command = L"\"" + g_viewer + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!::CreateProcessW(g_viewer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi)) {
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

bool WaitRows(HWND frame, int n) {
    return WaitUntil([&] { return Rows(frame) == n; });
}
bool WaitEntry(HWND frame, const std::wstring& part) {
    return WaitUntil([&] { return Contains(Entry(frame), part); });
}
bool WaitTitle(HWND frame, const std::wstring& part) {
    return WaitUntil([&] { return Contains(Text(frame), part); });
}
