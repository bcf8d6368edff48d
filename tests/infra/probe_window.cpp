// A window program for checking the UI-test runner and its template prefix.
//   probe_window check   shows a window, checks what the runner set up
//                        (imported registry values, Japanese system, font
//                        replacements, screen), writes a registry value,
//                        and exits with the number of failed checks
//   probe_window hang    shows a window and never exits
//   probe_window crash   dies of an access violation
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const wchar_t kProbeKey[] = L"Software\\Tavolin\\InfraProbe";
// Raised by Check and returned by WinMain as the exit code.
int failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    // Flushed at once, so that lines already printed are not lost when the process is killed or
    // crashes.
    std::fflush(stdout);
    if (!ok) ++failures;
}

bool ReadString(HKEY key, const wchar_t* name, std::wstring* out) {
    wchar_t buf[256] = {};
    // Leaves the last wide character of the zeroed buffer unfilled: registry strings may come
    // without a terminator, and buf must still end in one. A value too long for the other 255
    // makes the query fail.
    DWORD type = 0, size = sizeof buf - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    *out = buf;
    return true;
}

std::wstring FaceOf(const wchar_t* asked) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0,
                             FIXED_PITCH, asked);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    // A font must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return face;
}

// The registry checks share one open key. If it cannot be opened they are left out, and the whole
// group counts as one failure.
void CheckSetup() {
    Check(GetACP() == 932, "code page 932");
    Check(GetSystemMetrics(SM_CXSCREEN) == 1024 && GetSystemMetrics(SM_CYSCREEN) == 768,
          "screen 1024x768");
    Check(FaceOf(L"ＭＳ ゴシック") == L"ＭＳ ゴシック", "ＭＳ ゴシック is replaced, keeps its name");

    HKEY key = nullptr;
    bool opened = RegOpenKeyExW(HKEY_CURRENT_USER, kProbeKey, 0, KEY_READ | KEY_WRITE, &key) ==
                  ERROR_SUCCESS;
    Check(opened, "imported key exists");
    if (!opened) return;
    std::wstring title;
    Check(ReadString(key, L"Title", &title) && title == L"辞書ビューア",
          "imported Japanese value intact");
    DWORD count = 0, type = 0, size = sizeof count;
    Check(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count),
                           &size) == ERROR_SUCCESS &&
              type == REG_DWORD && count == 7,
          "imported DWORD value");
    const wchar_t seen[] = L"表示";
    // sizeof seen includes the terminator, which belongs to REG_SZ data: 3 wide characters, 6
    // bytes.
    Check(RegSetValueExW(key, L"Seen", 0, REG_SZ, reinterpret_cast<const BYTE*>(seen),
                         sizeof seen) == ERROR_SUCCESS,
          "registry write");
    std::wstring back;
    Check(ReadString(key, L"Seen", &back) && back == seen, "registry read back");
    RegCloseKey(key);
}

// The timer destroys the window, its destruction posts the quit message, and that ends the loop in
// WinMain.
LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_TIMER:
            KillTimer(hwnd, wp);
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdline, int show) {
    // The command line comes without the program name and is compared whole, so `check` with
    // anything added is an unknown mode.
    std::string mode = cmdline ? cmdline : "";
    if (mode == "crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour used as a class brush needs + 1, so that colour 0 is not taken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"TavolinInfraProbe";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(L"TavolinInfraProbe", L"試験窓", WS_OVERLAPPEDWINDOW, 100, 100, 400,
                              300, nullptr, nullptr, instance, nullptr);
    Check(hwnd != nullptr, "window created");
    if (!hwnd) return 100;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    if (mode == "check") {
        CheckSetup();
        // Leaves the window up for 1.5 seconds. Hang mode enters the same loop without a timer, so
        // nothing here closes its window.
        SetTimer(hwnd, 1, 1500, nullptr);
    } else if (mode != "hang") {
        return 2;
    }
    MSG msg;
    // GetMessageW gives 0 for the quit message and -1 on an error; the test for > 0 ends the loop
    // on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::printf("%d failed\n", failures);
    return failures;
}
