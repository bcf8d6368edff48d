// While the customiser is open, the frame's toolbar takes its buttons by the
// mouse: a button dragged along the toolbar moves there, one dropped off it
// is removed. The toolbar control's own Shift-drag is not relied on: not
// every platform's toolbar offers it.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/win/app.h"
#include "app/win/customizer.h"

namespace {

struct ToolbarDrag {
    HWND toolbar = nullptr;
    WNDPROC original = nullptr;
    int pressed = -1;  // index of the button being dragged, -1 none
};
ToolbarDrag g_drag;

std::vector<ButtonSpan> Spans(HWND toolbar) {
    std::vector<ButtonSpan> spans;
    const int count = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r = {};
        ::SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        spans.push_back({r.left, r.right});
    }
    return spans;
}

void Moved(HWND toolbar) {
    SaveToolbarLayout(toolbar);
    FrameState* frame = FrameOf(toolbar);
    if (!frame) return;
    ApplyToToolbar(toolbar, frame->commands);
    OnCustomizerToolbarChanged(frame);
    LayoutFrame(frame);
}

// The drop of button `from` at toolbar client point p.
void DropButton(HWND toolbar, int from, POINT p) {
    TBBUTTON button = {};
    if (!::SendMessageW(toolbar, TB_GETBUTTON, WPARAM(from), reinterpret_cast<LPARAM>(&button))) return;
    RECT client = {};
    ::GetClientRect(toolbar, &client);
    if (!DropLandsOnToolbar(p.x, p.y, client.right) || p.x < -7) {
        ::SendMessageW(toolbar, TB_DELETEBUTTON, WPARAM(from), 0);
        Moved(toolbar);
        return;
    }
    int to = ToolbarDropPosition(Spans(toolbar), p.x);
    if (to > from) --to;  // counted without the button itself
    if (to == from) return;
    ::SendMessageW(toolbar, TB_DELETEBUTTON, WPARAM(from), 0);
    ::SendMessageW(toolbar, TB_INSERTBUTTONW, WPARAM(to), reinterpret_cast<LPARAM>(&button));
    Moved(toolbar);
}

LRESULT CALLBACK DraggingToolbarProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC original = g_drag.original;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // Separators are taken too: the toolbar's own hit test does not name them.
        const int x = short(LOWORD(lParam));
        const std::vector<ButtonSpan> spans = Spans(toolbar);
        int index = -1;
        for (size_t i = 0; i < spans.size() && index < 0; ++i) {
            if (spans[i].left <= x && x < spans[i].right) index = int(i);
        }
        if (index < 0) break;
        g_drag.pressed = index;
        ::SetCapture(toolbar);
        if (Customizer().dragCursor) ::SetCursor(Customizer().dragCursor);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (g_drag.pressed >= 0) {
            if (Customizer().dragCursor) ::SetCursor(Customizer().dragCursor);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (g_drag.pressed >= 0) {
            const int from = g_drag.pressed;
            g_drag.pressed = -1;
            ::ReleaseCapture();
            DropButton(toolbar, from, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        g_drag.pressed = -1;
        break;
    case WM_NCDESTROY:
        // The toolbar goes (the large-toolbar toggle, the frame's end): let it go.
        ::SetWindowLongPtrW(toolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        g_drag = ToolbarDrag();
        return ::CallWindowProcW(original, toolbar, message, wParam, lParam);
    }
    return ::CallWindowProcW(original, toolbar, message, wParam, lParam);
}

}  // namespace

void StartToolbarDrag(HWND toolbar) {
    StopToolbarDrag();
    if (!toolbar) return;
    g_drag.toolbar = toolbar;
    g_drag.original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(toolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DraggingToolbarProc)));
}

void StopToolbarDrag() {
    if (!g_drag.toolbar) return;
    if (::IsWindow(g_drag.toolbar) && g_drag.original) {
        if (g_drag.pressed >= 0) ::ReleaseCapture();
        ::SetWindowLongPtrW(g_drag.toolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_drag.original));
    }
    g_drag = ToolbarDrag();
}
