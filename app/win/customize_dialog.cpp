// The toolbar customiser, dialog 108 ("ｶｽﾀﾏｲｽﾞ"): a modeless dialog with
// the button picker, from which buttons are dragged onto the frame's
// toolbar. While it is open the toolbar's buttons are dragged along it and
// off it (toolbar_drag.cpp).
#include <windows.h>
#include <commctrl.h>

#include "app/win/app.h"
#include "app/win/customizer.h"

namespace {

// Runs the customiser as a single modeless dialog whose state lives in one static object.
// OpenToolbarCustomizer records the frame and creates the dialog, WM_INITDIALOG fills in the rest,
// and WM_DESTROY empties it so that the dialog can be opened again. OnClose undoes the frame's
// side first, while state.frame is still set, and only then destroys the window. The two
// OnCustomizerToolbar functions let the owning frame report changes to its toolbar while the
// dialog is open.
void OnClose(HWND dialog) {
    CustomizerState& state = Customizer();
    FrameState* frame = state.frame;
    StopToolbarDrag();
    if (frame) {
        frame->flags &= ~kFrameCustomizing;
        RefreshMenus(frame);
        if (frame->hwndToolbar) {
            NMHDR end = {frame->hwndToolbar, UINT_PTR(::GetDlgCtrlID(frame->hwndToolbar)), UINT(TBN_ENDADJUST)};
            ::SendMessageW(frame->hwndFrame, WM_NOTIFY, end.idFrom, reinterpret_cast<LPARAM>(&end));
        }
    }
    ::DestroyWindow(dialog);
}

INT_PTR CALLBACK CustomizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    CustomizerState& state = Customizer();
    switch (message) {
    case WM_INITDIALOG:
        // Set while CreateDialogParamW is still running, so CustomizerWindow already answers
        // during the rest of the setup.
        state.dialog = dialog;
        state.dragCursor = ::LoadCursorW(App().instance, MAKEINTRESOURCEW(IDCUR_DRAG_BUTTON));
        // Must come before ResetButtonPicker, which takes its row height from the image size set
        // here.
        LoadCustomizerImages(state);
        state.picker = ::GetDlgItem(dialog, IDC_BUTTON_PICKER);
        if (state.picker) ResetButtonPicker(state.picker);
        if (state.frame) StartToolbarDrag(state.frame->hwndToolbar);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) OnClose(dialog);
        return TRUE;
    case WM_CLOSE:
        OnClose(dialog);
        return TRUE;
    case WM_DESTROY:
        // Also reached when the dialog is destroyed without OnClose, as happens when its owner
        // window goes. After an ordinary close this is the second call.
        StopToolbarDrag();
        // The drag cursor is a shared resource cursor: nothing to free.
        state.images.Reset();
        state.dragCursor = nullptr;
        state.dialog = state.picker = nullptr;
        state.frame = nullptr;
        state.pressed = state.dragging = false;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

CustomizerState& Customizer() {
    static CustomizerState state;
    return state;
}

HWND CustomizerWindow() { return Customizer().dialog; }

void OpenToolbarCustomizer(FrameState* frame) {
    CustomizerState& state = Customizer();
    // One dialog serves all frames: a request from another frame brings the open one forward and
    // leaves its owner unchanged.
    if (state.dialog) {
        ::SetForegroundWindow(state.dialog);
        return;
    }
    // A static local, so registration is tried once per process and its result is kept, even a
    // failure.
    static const bool registered = RegisterButtonPickerClass(App().instance) != 0;
    if (!registered) return;
    frame->flags |= kFrameCustomizing;
    // Set before the dialog is created, because WM_INITDIALOG reads it for the image size and the
    // toolbar. If creation fails, both the flag and the pointer are taken back.
    state.frame = frame;
    HWND dialog = ::CreateDialogParamW(App().instance, MAKEINTRESOURCEW(IDD_CUSTOMIZE), frame->hwndFrame,
                                       CustomizeDialogProc, 0);
    if (!dialog) {
        frame->flags &= ~kFrameCustomizing;
        state.frame = nullptr;
        return;
    }
    ::ShowWindow(dialog, SW_SHOW);
}

void OnCustomizerToolbarChanged(FrameState* frame) {
    CustomizerState& state = Customizer();
    // Changes to a frame that does not own the dialog are ignored.
    if (!state.dialog || state.frame != frame || !state.picker) return;
    ::InvalidateRect(state.picker, nullptr, TRUE);
}

void OnCustomizerToolbarReplaced(FrameState* frame) {
    CustomizerState& state = Customizer();
    if (!state.dialog || state.frame != frame) return;
    // The replacement toolbar may have the other button size, so the strip is loaded first, the
    // rows follow from it, and dragging is then started on the new window.
    LoadCustomizerImages(state);
    if (state.picker) ResetButtonPicker(state.picker);
    StartToolbarDrag(frame->hwndToolbar);
}
