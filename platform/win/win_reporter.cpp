// On Windows the core's messages are information message boxes captioned "Tavolin".
#include <windows.h>

#include "platform/report.h"
#include "platform/win/cp932.h"

namespace {

void ShowBox(void* owner, const std::wstring& text) {
    ::MessageBoxW(static_cast<HWND>(owner), text.c_str(), L"Tavolin", MB_OK | MB_ICONINFORMATION);
}

class MessageBoxReporter : public Reporter {
public:
    void ShowString(int id, void* owner) override {
        wchar_t buffer[1024];
        int length = ::LoadStringW(::GetModuleHandleW(nullptr), UINT(id), buffer, int(sizeof buffer / sizeof buffer[0]));
        if (length <= 0) return;  // no such string: nothing sensible to show
        ShowBox(owner, std::wstring(buffer, size_t(length)));
    }
    void ShowText(const std::string& text, void* owner) override { ShowBox(owner, Cp932ToWide(text)); }
};

}  // namespace

Reporter& DefaultReporter() {
    static MessageBoxReporter reporter;
    return reporter;
}
