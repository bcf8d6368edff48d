// The customiser's button picker, class "ZUBRI_BLIST_WCLS": one row per
// toolbar button (image and tooltip text, grey when the button is already on
// the toolbar); a row dragged onto the frame's toolbar inserts that button.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/win/app.h"
#include "app/win/customizer.h"
#include "platform/win/gdi.h"

namespace {

// Paints a scrolling list straight from the static button table and turns a captured mouse drag
// into a toolbar insertion. The messages of ButtonPickerProc share one CustomizerState: a press
// records the entry and takes the capture, and the release ends the drag and hands a screen point
// to Drop. Drop checks the target, inserts, saves the layout and repaints the row. Nothing stores
// which rows are grey, because painting asks the toolbar itself. The class must be registered
// before a picker can exist, and LoadCustomizerImages must run before ResetButtonPicker, which
// builds the rows from the image height.
constexpr COLORREF kPlacedText = RGB(0x81, 0x81, 0x81);
constexpr int kRowRepaintWidth = 512;

// Reads the toolbar's present commands on each call, so the answer follows insertions and removals
// without any bookkeeping. Without a toolbar every command counts as not placed.
bool OnToolbar(HWND toolbar, uint32_t command) {
    if (!toolbar) return false;
    for (int placed : ToolbarCommands(toolbar)) {
        // Separators are passed over before the unsigned compare, so their marker value cannot
        // match a command.
        if (placed != kToolbarSeparator && uint32_t(placed) == command) return true;
    }
    return false;
}

void UpdateScrollBar(HWND picker, const PickerGeometry& geometry) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL greys the bar instead of hiding it when there is nothing to scroll, so
    // the client width stays the same. No page size is set, so the thumb can reach nMax itself.
    info.fMask = SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = geometry.ScrollMax();
    info.nPos = geometry.firstVisible;
    ::SetScrollInfo(picker, SB_VERT, &info, TRUE);
}

void OnPaint(HWND picker) {
    CustomizerState& state = Customizer();
    PaintDc paint(picker);
    HDC dc = paint.get();
    if (!dc) return;
    ScopedFont font(::CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"ＭＳ Ｐゴシック"));
    // Declared after the font and therefore destroyed before it, so the selection ends while the
    // font still exists.
    SelectedObject selected(dc, font.get());
    ::SetBkMode(dc, TRANSPARENT);
    HWND toolbar = state.frame ? state.frame->hwndToolbar : nullptr;
    const PickerGeometry& g = state.geometry;
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        // Entries count from the top of the table, rows from the top of the window: with
        // firstVisible 3, entry 5 is row 2, and at a row height of 20 it starts at y 40. Entries
        // scrolled off the top give a negative row.
        const int row = i - g.firstVisible;
        if (row < 0) continue;
        const int top = row * g.rowHeight;
        // Rows only go further down from here, so the first one below the area ends the loop.
        if (top > paint.Area().bottom) break;
        // The table index is also the image index, so the strip and kToolbarButtons must keep the
        // same order. A strip that failed to load leaves the text without pictures.
        if (state.images.get()) ::ImageList_Draw(state.images.get(), i, dc, 2, top + 2, ILD_TRANSPARENT);
        const std::wstring tip = Wide(LoadSjisString(kToolbarButtons[i].tip));
        ::SetTextColor(dc, OnToolbar(toolbar, kToolbarButtons[i].command) ? kPlacedText : RGB(0, 0, 0));
        ::TextOutW(dc, state.imageWidth + 9, top + 4, tip.c_str(), int(tip.size()));
    }
}

void OnScroll(HWND picker, WPARAM wParam) {
    PickerGeometry& g = Customizer().geometry;
    PickerScroll request;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: request = PickerScroll::kLineUp; break;
    case SB_LINEDOWN: request = PickerScroll::kLineDown; break;
    case SB_PAGEUP: request = PickerScroll::kPageUp; break;
    case SB_PAGEDOWN: request = PickerScroll::kPageDown; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: request = PickerScroll::kThumb; break;
    // Other codes, such as SB_ENDSCROLL, move nothing.
    default: return;
    }
    // ScrollTo's result is taken as the number of rows moved. At 0 the picture is already right
    // and no repaint is made. A change of 2 at row height 20 shifts the pixels by -40, that is,
    // upwards, and only the uncovered strip is invalidated.
    const int change = g.ScrollTo(PickerScrollTarget(g, request, short(HIWORD(wParam))));
    if (change == 0) return;
    ::ScrollWindowEx(picker, 0, -change * g.rowHeight, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    UpdateScrollBar(picker, g);
    ::UpdateWindow(picker);
}

// Drop of table entry n at screen point p onto the owner frame's toolbar.
void Drop(HWND picker, int entry, POINT p) {
    CustomizerState& state = Customizer();
    FrameState* frame = state.frame;
    if (!frame || !frame->hwndToolbar || entry < 0 || entry >= kToolbarButtonCount) return;
    HWND toolbar = frame->hwndToolbar;
    if (OnToolbar(toolbar, kToolbarButtons[entry].command)) return;  // a button appears once
    // The point must still be in screen coordinates here; the next call converts it to the
    // toolbar's own.
    if (!::WindowFromPoint(p)) return;
    ::ScreenToClient(toolbar, &p);
    RECT client = {};
    ::GetClientRect(toolbar, &client);
    if (!DropLandsOnToolbar(p.x, p.y, client.right)) return;
    // One span per button in toolbar order, separators included, so that the position worked out
    // from p.x is an index the toolbar itself uses.
    std::vector<ButtonSpan> spans;
    const int count = int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r = {};
        ::SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        spans.push_back({r.left, r.right});
    }
    // A failed insertion leaves before the save, so the stored layout is not rewritten for a
    // button that was not added.
    if (!InsertToolbarButton(toolbar, entry, ToolbarDropPosition(spans, p.x))) return;
    SaveToolbarLayout(toolbar);
    ApplyToToolbar(toolbar, frame->commands);  // the new button shows its command's state
    // Only the dropped entry changes colour, so one strip is enough: entry 7 with firstVisible 4
    // is row 3, and at row height 20 the strip runs from y 60 to 80.
    const int row = entry - state.geometry.firstVisible;
    RECT strip = {0, row * state.geometry.rowHeight, kRowRepaintWidth, (row + 1) * state.geometry.rowHeight};
    ::InvalidateRect(picker, &strip, TRUE);
}

void OnButtonDown(HWND picker, LPARAM lParam) {
    CustomizerState& state = Customizer();
    const int entry = state.geometry.EntryAt(short(HIWORD(lParam)));
    if (entry < 0) return;  // below the last row: nothing to drag
    state.pressedEntry = entry;
    state.pressed = state.dragging = true;
    ::SetCapture(picker);
    if (state.dragCursor) ::SetCursor(state.dragCursor);
}

void OnButtonUp(HWND picker, LPARAM lParam) {
    CustomizerState& state = Customizer();
    // A release without a recorded press, for example after the capture was lost, drops nothing.
    if (!state.pressed) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this same window procedure
    // before it returns. The entry number is kept for Drop.
    state.pressed = state.dragging = false;
    ::ReleaseCapture();
    // Under capture the point can lie left of or above the picker. The cast to short keeps the
    // sign: 0xFFF6 becomes -10, not 65526.
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    ::ClientToScreen(picker, &p);
    Drop(picker, state.pressedEntry, p);
}

LRESULT CALLBACK ButtonPickerProc(HWND picker, UINT message, WPARAM wParam, LPARAM lParam) {
    CustomizerState& state = Customizer();
    switch (message) {
    case WM_PAINT:
        OnPaint(picker);
        return 0;
    case WM_VSCROLL:
        OnScroll(picker, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(picker, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(picker, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken away: the drag ends without a drop.
        if (reinterpret_cast<HWND>(lParam) != picker) state.pressed = state.dragging = false;
        return 0;
    case WM_SETCURSOR:
        if (state.dragging && state.dragCursor) {
            ::SetCursor(state.dragCursor);
            // TRUE ends the message here; DefWindowProcW would put the class arrow back.
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        // Windows sends no WM_SETCURSOR while the mouse is captured, so during a drag the cursor
        // is kept up from the moves.
        if (state.dragging && state.dragCursor) ::SetCursor(state.dragCursor);
        return 0;
    }
    return ::DefWindowProcW(picker, message, wParam, lParam);
}

}  // namespace

int RegisterButtonPickerClass(HINSTANCE instance) {
    WNDCLASSW picker = {};
    picker.lpfnWndProc = ButtonPickerProc;
    picker.hInstance = instance;
    picker.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one stands in for a brush handle, and the window does not have to
    // free it.
    picker.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    picker.lpszClassName = kButtonPickerClass;
    return ::RegisterClassW(&picker) ? 1 : 0;
}

void LoadCustomizerImages(CustomizerState& state) {
    const bool large = state.frame && (state.frame->flags & kFrameLargeToolbar);
    state.imageWidth = large ? 28 : 16;
    // The image list call takes only a width, so the height is kept here for the row geometry.
    // Without a frame the small size is used.
    state.imageHeight = large ? 27 : 15;
    // The strips' background grey shows as the picker's button face.
    state.images.Reset(::ImageList_LoadImageW(App().instance,
                                              MAKEINTRESOURCEW(large ? IDB_TOOLBAR_LARGE : IDB_TOOLBAR_SMALL),
                                              state.imageWidth, 0, RGB(0xC0, 0xC0, 0xC0), IMAGE_BITMAP, 0));
}

void ResetButtonPicker(HWND picker) {
    CustomizerState& state = Customizer();
    RECT client = {};
    ::GetClientRect(picker, &client);
    // The client rectangle starts at 0, so bottom is the height. The geometry is built anew from
    // two numbers, so the old scroll position is not carried over.
    state.geometry = PickerGeometry(state.imageHeight, client.bottom);
    UpdateScrollBar(picker, state.geometry);
    ::InvalidateRect(picker, nullptr, TRUE);
}
