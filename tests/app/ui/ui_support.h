// Shared by the UI test drivers: reporting, waiting, the viewer's settings
// and windows as a user sees them, the menu probe, screenshots and the viewer
// process. Each driver runs one case per process and prints one line per check.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/app/ui/menu_probe.h"

// ---- Reporting -------------------------------------------------------------------

extern int g_failures;
extern std::wstring g_viewer;  // tavolin.exe
extern std::wstring g_case;    // names the screenshots

std::string Utf8(const std::wstring& w);
void Check(bool ok, const std::string& what);
template <typename A, typename B>
void CheckEq(const A& actual, const B& expected, const std::string& what) {
    bool ok = actual == expected;
    if constexpr (std::is_same_v<A, std::wstring>) {
        Check(ok, what + " (got \"" + Utf8(actual) + "\", want \"" + Utf8(std::wstring(expected)) + "\")");
    } else {
        Check(ok, what + " (got " + std::to_string(actual) + ", want " + std::to_string(expected) + ")");
    }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);
std::wstring Env(const wchar_t* name);
// A prebuilt shared book directory (TAVOLIN_SHARED), ending with a backslash.
std::wstring BookDir(const wchar_t* name);

// ---- Settings (the viewer's registry key) --------------------------------------------------

void SetDword(const wchar_t* name, DWORD value);
void SetBinary(const wchar_t* name, const std::vector<BYTE>& bytes);
void SetString(const wchar_t* name, const std::wstring& value);
bool GetDword(const wchar_t* name, DWORD* value);
std::wstring GetString(const wchar_t* name);  // "<absent>" when missing
std::vector<BYTE> GetBinary(const wchar_t* name);  // empty when missing
// Discovery of the given book directories only, no drive scan.
void UseBooks(const std::vector<std::wstring>& dirs);
void UseFeatures();
extern const std::wstring kFeaturesTitle;
extern const std::wstring kExtraTitle;

// ---- Windows of the viewer ------------------------------------------------------------------

std::wstring Text(HWND w);
std::vector<HWND> Frames();
HWND Child(HWND frame, const wchar_t* className);
HWND List(HWND frame);
HWND Pane(HWND frame);
HWND Combo(HWND frame);
HWND Edit(HWND frame);
HWND Toolbar(HWND frame);
int Rows(HWND frame);
// A row's text as the list answers it inside the viewer.
std::wstring Row(HWND frame, int i);
std::wstring Entry(HWND frame);
bool Contains(const std::wstring& text, const std::wstring& part);
void Command(HWND frame, UINT id);
// Types the word into the search box and runs the search command.
void Search(HWND frame, const std::wstring& word);
// A message box of the viewer: its text, answered with OK.
HWND FindBox();
std::wstring BoxText(HWND box);
std::wstring AnswerBox(DWORD timeout = 5000);
bool WaitRows(HWND frame, int n);
bool WaitEntry(HWND frame, const std::wstring& part);
bool WaitTitle(HWND frame, const std::wstring& part);

// ---- Menu probe --------------------------------------------------------------------------------

// The menu item's state (MF_GRAYED, MF_CHECKED) and text; state 0xFFFFFFFF
// when there is no such item or the probe did not answer.
ProbeReply MenuItem(HWND frame, UINT id, bool systemMenu = false);
ProbeReply AskProbe(HWND frame, WPARAM question);
bool Grayed(HWND frame, UINT id);
bool Checked(HWND frame, UINT id);

// ---- Screenshots ---------------------------------------------------------------------------------

// %TAVOLIN_BUILD%\ui-shots\<case>-<state>.png
void Shot(const std::wstring& state);

// ---- The viewer process ----------------------------------------------------------------------------

struct Viewer {
    PROCESS_INFORMATION pi = {};
    HWND frame = nullptr;
    DWORD exitCode = STILL_ACTIVE;

    bool Start(bool expectFrame = true);
    bool Running();
    DWORD WaitExit(DWORD timeout = 8000);
    // Posts IDM_EXIT and waits for the exit code.
    DWORD Exit();
    ~Viewer();
};
