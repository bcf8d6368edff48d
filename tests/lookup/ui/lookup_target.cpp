// The other program of the lookup UI tests: a window with a multi-line edit
// control whose text and selection the driver sets. Its title counts what
// reached it: right-button presses, context-menu requests, F5 and F8 presses, hotkey
// messages and copies. The context menu itself is never opened (no modal
// loop in the way of the test). It opens below the viewer's frames, with a
// strip of its own below the edit for the driver's clicks.
//   lookup_target.exe [--raw-ansi TEXT | --raw-unicode TEXT] [--hotkey VK MODS]
// --raw-*: a copy puts TEXT on the clipboard with no terminating zero.
// --hotkey: registers that hotkey first, so that the viewer cannot.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kClass[] = L"TavolinLookupTarget";

HWND g_window = nullptr;
HWND g_edit = nullptr;
WNDPROC g_editProc = nullptr;
int g_rightDowns = 0, g_contextMenus = 0, g_f5 = 0, g_f8 = 0, g_hotkeys = 0, g_copies = 0;
enum class Raw { kNone, kAnsi, kUnicode } g_raw = Raw::kNone;
std::wstring g_rawText;

void ShowCounts() {
    wchar_t title[128];
    std::swprintf(title, 128, L"target rdown=%d ctx=%d f5=%d f8=%d hotkey=%d copies=%d", g_rightDowns,
                  g_contextMenus, g_f5, g_f8, g_hotkeys, g_copies);
    ::SetWindowTextW(g_window, title);
}

// The raw text as a block of exactly its own size: no zero after it.
void RawCopy() {
    if (!::OpenClipboard(g_window)) return;
    ::EmptyClipboard();
    std::string bytes;
    UINT format = CF_UNICODETEXT;
    if (g_raw == Raw::kAnsi) {
        int n = ::WideCharToMultiByte(932, 0, g_rawText.c_str(), int(g_rawText.size()), nullptr, 0, nullptr, nullptr);
        bytes.resize(size_t(n));
        ::WideCharToMultiByte(932, 0, g_rawText.c_str(), int(g_rawText.size()), bytes.data(), n, nullptr, nullptr);
        format = CF_TEXT;
    } else {
        bytes.assign(reinterpret_cast<const char*>(g_rawText.data()), g_rawText.size() * sizeof(wchar_t));
    }
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size())) {
        std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
        ::GlobalUnlock(block);
        if (!::SetClipboardData(format, block)) ::GlobalFree(block);
    }
    ::CloseClipboard();
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (message) {
    case WM_RBUTTONDOWN:
        ++g_rightDowns;
        ShowCounts();
        break;
    case WM_CONTEXTMENU:
        ++g_contextMenus;
        ShowCounts();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F5 || wParam == VK_F8) {
            ++(wParam == VK_F5 ? g_f5 : g_f8);
            ShowCounts();
        }
        if (g_raw != Raw::kNone && ctrl && (wParam == 'C' || wParam == VK_INSERT)) {
            RawCopy();
            ++g_copies;
            ShowCounts();
            return 0;
        }
        break;
    case WM_COPY:
        ++g_copies;
        ShowCounts();
        if (g_raw != Raw::kNone) {
            RawCopy();
            return 0;
        }
        break;
    }
    return ::CallWindowProcW(g_editProc, hwnd, message, wParam, lParam);
}

// A strip below the edit stays the window's own: a click there brings the
// program to the front without touching the edit's selection.
constexpr int kStripHeight = 30;
int EditHeight(int clientHeight) { return clientHeight > kStripHeight ? clientHeight - kStripHeight : clientHeight; }

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (g_edit) ::MoveWindow(g_edit, 0, 0, LOWORD(lParam), EditHeight(HIWORD(lParam)), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (g_edit) ::SetFocus(g_edit);
        return 0;
    case WM_HOTKEY:
        ++g_hotkeys;
        ShowCounts();
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    UINT hotkeyKey = 0, hotkeyModifiers = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::wcscmp(argv[i], L"--raw-ansi") && i + 1 < argc) {
            g_raw = Raw::kAnsi;
            g_rawText = argv[++i];
        } else if (!std::wcscmp(argv[i], L"--raw-unicode") && i + 1 < argc) {
            g_raw = Raw::kUnicode;
            g_rawText = argv[++i];
        } else if (!std::wcscmp(argv[i], L"--hotkey") && i + 2 < argc) {
            hotkeyKey = UINT(std::wcstoul(argv[i + 1], nullptr, 0));
            hotkeyModifiers = UINT(std::wcstoul(argv[i + 2], nullptr, 0));
            i += 2;
        }
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc);
    // Below the viewer's first frame, which opens at (0, 0) and grows to 460 pixels.
    g_window = ::CreateWindowExW(0, kClass, L"target", WS_OVERLAPPEDWINDOW, 300, 472, 640, 290, nullptr, nullptr,
                                 instance, nullptr);
    RECT client;
    ::GetClientRect(g_window, &client);
    g_edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                               ES_NOHIDESEL, 0, 0, client.right, EditHeight(client.bottom), g_window, nullptr, instance, nullptr);
    HFONT font = ::CreateFontW(24, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, L"ＭＳ ゴシック");
    ::SendMessageW(g_edit, WM_SETFONT, WPARAM(font), TRUE);
    ::SendMessageW(g_edit, EM_SETLIMITTEXT, 4 * 1024 * 1024, 0);
    g_editProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(g_edit, GWLP_WNDPROC, LONG_PTR(EditProc)));
    if (hotkeyKey && !::RegisterHotKey(g_window, 1, hotkeyModifiers, hotkeyKey)) return 3;
    ShowCounts();
    ::ShowWindow(g_window, SW_SHOW);
    ::SetFocus(g_edit);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::LocalFree(argv);
    ::DeleteObject(font);
    return 0;
}
