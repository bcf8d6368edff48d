// The capture of a word from the program in front: its selection is copied
// to the clipboard by the keystrokes of a copy command (or the copy message),
// read back, and searched in the frame activated last.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "lookup/lookup.h"
#include "lookup/win/lookup_win.h"
#include "platform/win/cp932.h"
#include "resources/resource.h"

namespace {

// The other program fills the clipboard while this thread asks. Each
// question is asked for this long, once a millisecond: a count of questions
// would end in a millisecond on a fast system, before a busy program copies.
constexpr DWORD kClipboardWaitMs = 1000;

bool g_capturing = false;

// Asks until the answer is yes or the time is up; false when it is up.
template <typename Question>
bool AskUntil(Question question) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (question()) return true;
        if (::GetTickCount() - start >= kClipboardWaitMs) return false;
        ::Sleep(1);
    }
}

void EmptyClipboardIfOpen() {
    if (!::OpenClipboard(nullptr)) return;
    ::EmptyClipboard();
    ::CloseClipboard();
}

INPUT Key(WORD virtualKey, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Ctrl down, key down, key up, Ctrl up, to the window with the focus.
void SendCtrlKey(HWND focus, WORD virtualKey) {
    if (HWND root = ::GetAncestor(focus, GA_ROOT)) ::SetForegroundWindow(root);
    INPUT keys[4] = {Key(VK_CONTROL, false), Key(virtualKey, false), Key(virtualKey, true), Key(VK_CONTROL, true)};
    ::SendInput(4, keys, sizeof(INPUT));
}

// The text on the open clipboard, read no further than the block's size:
// another program's text need not end with a zero. Unicode text is preferred
// and converted with code page 932.
std::string ClipboardText(size_t maxBytes) {
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
        const size_t units = std::min<size_t>(::GlobalSize(block) / sizeof(wchar_t), maxBytes + 1);
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(block))) {
            std::wstring wide(text, ::wcsnlen(text, units));
            ::GlobalUnlock(block);
            return WideToCp932(wide);
        }
    }
    if (HANDLE block = ::GetClipboardData(CF_TEXT)) {
        const size_t bytes = std::min<size_t>(::GlobalSize(block), maxBytes + 1);
        if (const auto* text = static_cast<const char*>(::GlobalLock(block))) {
            std::string narrow(text, ::strnlen(text, bytes));
            ::GlobalUnlock(block);
            return narrow;
        }
    }
    return std::string();
}

}  // namespace

int ReadClipboardWord(HWND owner, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    const bool hasOwner = AskUntil([] { return ::GetClipboardOwner() != nullptr; });
    if (!hasOwner && ::CountClipboardFormats() == 0) return 0;
    if (!AskUntil([owner] { return ::OpenClipboard(owner) != 0; })) return 0;
    const std::string text = ClipboardText(size);
    ::CloseClipboard();
    std::string word;
    if (!ClipboardWord(text.data(), text.size(), size, &word)) return 0;
    std::memcpy(buffer, word.c_str(), word.size() + 1);
    return 1;
}

HWND FindTargetFrame() {
    LookupHost* host = CurrentLookupHost();
    if (!host) return nullptr;
    const std::vector<LookupHost::Frame> frames = host->Frames();
    std::vector<uint32_t> activations;
    for (const LookupHost::Frame& f : frames) activations.push_back(f.activation);
    const int latest = LatestActivated(activations);
    return latest < 0 ? nullptr : frames[size_t(latest)].window;
}

int CaptureWord(HWND receiver) {
    if (g_capturing) return 0;
    g_capturing = true;
    struct EndCapture {
        ~EndCapture() { g_capturing = false; }
    } endCapture;

    HWND foreground = ::GetForegroundWindow();
    if (!foreground) return 0;
    // The focus window of another thread is known only while attached to its input.
    const DWORD own = ::GetCurrentThreadId();
    const DWORD other = ::GetWindowThreadProcessId(foreground, nullptr);
    const bool attached = other != own && ::AttachThreadInput(own, other, TRUE);
    HWND focus = ::GetFocus();
    if (attached) ::AttachThreadInput(own, other, FALSE);
    if (!focus) return 0;

    // The clipboard's contents are given up: what arrives next is the copy.
    EmptyClipboardIfOpen();
    char word[kClipboardWordBuffer];
    const SHORT layoutC = ::VkKeyScanW(L'c');
    const WORD keyC = layoutC == -1 ? WORD('C') : WORD(layoutC & 0xFF);
    SendCtrlKey(focus, keyC);
    bool found = ReadClipboardWord(receiver, word, sizeof word) != 0;
    if (!found) {
        SendCtrlKey(focus, VK_INSERT);
        found = ReadClipboardWord(receiver, word, sizeof word) != 0;
    }
    if (!found) {
        ::PostMessageW(focus, WM_COPY, 0, 0);
        found = ReadClipboardWord(receiver, word, sizeof word) != 0;
    }
    if (!found) return 0;

    g_capturing = false;
    HWND target = FindTargetFrame();
    HWND edit = target ? CurrentLookupHost()->SearchEdit(target) : nullptr;
    if (!edit) return 0;
    ::SetWindowTextW(edit, Cp932ToWide(word).c_str());
    ::PostMessageW(target, WM_COMMAND, IDM_SEARCH, 0);
    return 1;
}
