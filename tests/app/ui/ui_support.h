// What the black-box UI drivers share: checks, waiting, the viewer's
// settings, starting and ending the viewer, its windows, message boxes and
// screenshots. A driver runs one case per process and prints one line per
// check.
#pragma once
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

// ---- Reporting ----
extern int failures;
extern std::wstring viewerPath;  // tavolin.exe
extern std::wstring caseName;    // names the screenshots
std::string Utf8(const std::wstring& w);
void Check(bool ok, const std::string& what);
void CheckEq(long long actual, long long expected, const std::string& what);
void CheckEq(const std::wstring& actual, const std::wstring& expected, const std::string& what);
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);

// ---- Environment and settings ----
std::wstring Env(const wchar_t* name);
// A Unix path from the environment in its Windows form (Z:\...).
std::wstring EnvPath(const wchar_t* name);
std::wstring BookDir(const wchar_t* name);  // a prebuilt shared book, with a trailing backslash
constexpr wchar_t kSettingsKey[] = L"Software\\Orvo\\Zubri";  // under HKEY_CURRENT_USER
void SetDword(const wchar_t* name, DWORD value);
void SetString(const wchar_t* name, const std::wstring& value);
void SetBinary(const wchar_t* name, const std::vector<BYTE>& bytes);
bool GetDword(const wchar_t* name, DWORD* value);
std::wstring GetString(const wchar_t* name);       // "<absent>" when missing
std::vector<BYTE> GetBinary(const wchar_t* name);  // empty when missing
// Discovery of these book directories only, no drive scan.
void UseBooks(const std::vector<std::wstring>& dirs);
void UseFeatures();  // the shared features book alone
// A copy of the prebuilt features book (CATALOGS, both text files, the
// 16-dot gaiji fonts) in a directory of this process's own, with a trailing
// backslash.
std::wstring CopyOfFeatures();

// ---- Windows ----
std::wstring Text(HWND w);
bool Contains(const std::wstring& text, const std::wstring& part);
HWND Pane(HWND frame);
HWND Edit(HWND frame);
HWND Toolbar(HWND frame);
HWND List(HWND frame);  // the result list
int Rows(HWND frame);   // rows of the shown result list, 0 without one
std::wstring Entry(HWND frame);
void Command(HWND window, UINT id);
// A key press as the keyboard makes it (to the focused window), with a
// modifier key held (0 for none).
void PressKey(WORD key, WORD modifier = 0);
// Types the word into the search box and runs the search command.
void Search(HWND frame, const std::wstring& word);
bool WaitEntry(HWND frame, const std::wstring& part);
bool WaitTitle(HWND frame, const std::wstring& part);
// The viewer's frames, top of the z-order first.
std::vector<HWND> Frames();
HWND Child(HWND frame, const wchar_t* className);
bool WaitRows(HWND frame, int n);
// Top-level windows of a class that belong to a process.
std::vector<HWND> WindowsOf(const wchar_t* className, DWORD process);
// A message box of the viewer ("Tavolin"), or null.
HWND FindBox();
std::wstring BoxText(HWND box);
// Waits for a message box, answers it with OK and returns its text.
std::wstring AnswerBox(DWORD timeout = 5000);

// ---- The menu probe (tavolin_menu_probe.dll, injected into the viewer) ----
// The menu item's state (MF_GRAYED, MF_CHECKED) and text; state 0xFFFFFFFF
// when there is no such item or the probe did not answer.
struct ProbeAnswer {
    UINT state;
    std::wstring text;
};
ProbeAnswer MenuItem(HWND frame, UINT id, bool systemMenu = false);
// A result list row's text as the list answers it inside the viewer (a list
// without data of its own answers only there); "<no answer>" without one.
std::wstring Row(HWND frame, int i);
bool Grayed(HWND frame, UINT id);
bool Checked(HWND frame, UINT id);
// The scroll position of the frame's entry pane (-1 without an answer).
int PaneScrollPosition(HWND frame);

// ---- Screenshots: %TAVOLIN_BUILD%\ui-shots\CASE-STATE.png ----
void Shot(const std::wstring& state);

// ---- The viewer process ----
struct Viewer {
    PROCESS_INFORMATION pi = {};
    HWND frame = nullptr;
    DWORD exitCode = STILL_ACTIVE;
    bool Start(bool expectFrame = true);
    bool Running();
    DWORD WaitExit(DWORD timeout = 8000);
    DWORD Exit();
    DWORD Process() const { return pi.dwProcessId; }
    ~Viewer();
};

// The display font's line height and full-width character width.
void FontMetrics(int* lineHeight, int* charWidth);

}  // namespace ui
