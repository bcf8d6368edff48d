// Loaded into the viewer by a WH_GETMESSAGE hook the UI driver sets: Wine keeps
// menus per process, so only code inside the viewer can read a frame's menu.
// The question is a registered message posted to the frame (wParam = item
// id, with kSystemMenuFlag for the system menu; lParam = the driver's reply
// window); the answer is a WM_COPYDATA with the item's state and text.
#include <windows.h>

#include "tests/app/ui/menu_probe.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeGetMsg(int code, WPARAM wp, LPARAM lp) {
    static const UINT ask = ::RegisterWindowMessageW(kProbeMessageName);
    MSG* m = reinterpret_cast<MSG*>(lp);
    if (code == HC_ACTION && wp == PM_REMOVE && m->message == ask) {
        ProbeReply reply = {};
        if (m->wParam & kRowTextFlag) {
            reply.id = UINT(m->wParam & 0xFFFF);
            HWND list = ::FindWindowExW(m->hwnd, nullptr, L"ListBox", nullptr);
            LRESULT n = list ? ::SendMessageW(list, LB_GETTEXTLEN, reply.id, 0) : LB_ERR;
            if (n >= 0 && n < 128) {
                reply.state = UINT(::SendMessageW(list, LB_GETTEXT, reply.id, reinterpret_cast<LPARAM>(reply.text)));
            } else {
                reply.state = 0xFFFFFFFFu;
            }
            COPYDATASTRUCT data = {kProbeReplyTag, sizeof reply, &reply};
            ::SendMessageTimeoutW(reinterpret_cast<HWND>(m->lParam), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                  SMTO_ABORTIFHUNG, 2000, nullptr);
            m->message = WM_NULL;
            return ::CallNextHookEx(nullptr, code, wp, lp);
        }
        if (m->wParam & kPaneScrollFlag) {
            HWND pane = ::FindWindowExW(m->hwnd, nullptr, L"ZUBRIDP_CLASS", nullptr);
            reply.state = pane ? UINT(::GetScrollPos(pane, SB_VERT)) : 0xFFFFFFFFu;
            COPYDATASTRUCT data = {kProbeReplyTag, sizeof reply, &reply};
            ::SendMessageTimeoutW(reinterpret_cast<HWND>(m->lParam), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                  SMTO_ABORTIFHUNG, 2000, nullptr);
            m->message = WM_NULL;
            return ::CallNextHookEx(nullptr, code, wp, lp);
        }
        const bool system = (m->wParam & kSystemMenuFlag) != 0;
        reply.id = UINT(m->wParam & ~kSystemMenuFlag);
        HMENU menu = system ? ::GetSystemMenu(m->hwnd, FALSE) : ::GetMenu(m->hwnd);
        reply.state = ::GetMenuState(menu, reply.id, MF_BYCOMMAND);
        ::GetMenuStringW(menu, reply.id, reply.text, 128, MF_BYCOMMAND);
        COPYDATASTRUCT data = {kProbeReplyTag, sizeof reply, &reply};
        ::SendMessageTimeoutW(reinterpret_cast<HWND>(m->lParam), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_ABORTIFHUNG, 2000, nullptr);
        m->message = WM_NULL;  // the viewer never sees the question
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}
