// Shift JIS inside, UTF-16 at the W APIs, whatever the system code page.
#include <vector>

#include "app/win/app.h"
#include "platform/sjis.h"
#include "platform/win/cp932.h"

// Wraps the Windows text calls so that callers hand over and get back byte strings: text going out
// passes through Wide, text coming in through Sjis, and the message boxes build on both.
std::wstring Wide(const std::string& sjis) { return Cp932ToWide(sjis); }
std::string Sjis(const std::wstring& wide) { return WideToCp932(wide); }

std::string LoadSjisString(UINT id) {
    // Room for 1023 characters and the terminator; LoadStringW cuts a longer string there.
    wchar_t buffer[1024];
    int length = ::LoadStringW(App().instance, id, buffer, int(sizeof buffer / sizeof buffer[0]));
    // Zero stands for a missing string as well as an empty one, so callers cannot tell them apart.
    if (length <= 0) return std::string();
    return Sjis(std::wstring(buffer, size_t(length)));
}

void SetWindowTextSjis(HWND hwnd, const std::string& text) { ::SetWindowTextW(hwnd, Wide(text).c_str()); }

std::string WindowTextSjis(HWND hwnd, size_t maxBytes) {
    int length = ::GetWindowTextLengthW(hwnd);
    if (length <= 0) return std::string();
    // One more for the terminator, which GetWindowTextW counts in its size.
    std::vector<wchar_t> buffer(size_t(length) + 1);
    ::GetWindowTextW(hwnd, buffer.data(), length + 1);
    // Converted text holds whole characters only: no lead byte ends it alone.
    return CutAtCharacter(Sjis(std::wstring(buffer.data())), maxBytes);
}

void ShowMessageSjis(HWND owner, const std::string& text, UINT extraFlags) {
    ::MessageBoxW(owner, Wide(text).c_str(), Wide(App().title.empty() ? "Tavolin" : App().title).c_str(),
                  MB_OK | MB_ICONINFORMATION | extraFlags);
}

void ShowStringBox(HWND owner, UINT id, UINT extraFlags) { ShowMessageSjis(owner, LoadSjisString(id), extraFlags); }
