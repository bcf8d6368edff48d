/*
 * Asks one question per call and blocks until the probe's reply or a timeout. AskProbe runs the
 * question on a fresh thread, which creates a message-only window, hooks the frame's thread, posts
 * the question to the frame and pumps messages until ReplyProc has stored the reply. The caller's
 * ProbeQuestion, reached through the window's user data, carries the question in and the answer
 * out. MenuItem and Row encode the question; Grayed and Checked test bits of the state.
 */
#include "tests/app/ui/menu_probe_client.h"

namespace ui {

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
            // The system keeps lpData valid only while WM_COPYDATA is handled, so the whole reply
            // is copied out here.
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
        // WM_COPYDATA is a sent message: PeekMessageW hands it to ReplyProc without returning it,
        // so answered changes during that call. The unsigned difference survives a wrap of the
        // tick count: start 0xFFFFFFF0 and now 0x10 give 32 ms.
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
    // Without an answer the state is 0xFFFFFFFF, the value Row and Checked test for.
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

}  // namespace ui
