// On Windows the core's messages are information message boxes captioned
// "Tavolin". Console programs (the unit tests, command-line tools) write them
// to standard error instead, so that nothing waits for a click.
#include <windows.h>

#include <cstdio>

#include "platform/report.h"
#include "platform/win/cp932.h"

namespace {

bool IsConsoleProgram() {
    auto* base = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE && nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

class MessageBoxReporter : public Reporter {
public:
    void ShowString(int id, void* owner) override {
        wchar_t buffer[1024];
        int length = ::LoadStringW(::GetModuleHandleW(nullptr), UINT(id), buffer, int(sizeof buffer / sizeof buffer[0]));
        if (length > 0) {
            Show(owner, std::wstring(buffer, size_t(length)));
        } else if (const char* text = BuiltInReportString(id)) {
            Show(owner, Cp932ToWide(text));  // a program without the string table
        } else {
            Show(owner, L"message " + std::to_wstring(id));
        }
    }
    void ShowText(const std::string& text, void* owner) override { Show(owner, Cp932ToWide(text)); }

private:
    void Show(void* owner, const std::wstring& text) {
        if (console_) {
            std::fprintf(stderr, "Tavolin: %s\n", WideToCp932(text).c_str());
            return;
        }
        ::MessageBoxW(static_cast<HWND>(owner), text.c_str(), L"Tavolin", MB_OK | MB_ICONINFORMATION);
    }
    bool console_ = IsConsoleProgram();
};

}  // namespace

Reporter& DefaultReporter() {
    static MessageBoxReporter reporter;
    return reporter;
}
