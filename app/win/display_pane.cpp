// The display pane: a window over the frame's display model. It feeds the
// model its size and font metrics, turns the model's requests into scroll-bar
// and paint calls, and routes keys and clicks.
#include <windows.h>

#include <cstring>

#include "app/display_find.h"
#include "app/display_hit_test.h"
#include "app/display_selection.h"
#include "app/shell_text.h"
#include "app/win/app.h"
#include "book/gaiji_map.h"
#include "media/win/picture_window.h"
#include "media/win/sound_window.h"
#include "platform/sjis.h"
#include "platform/win/cp932.h"
#include "platform/win/gdi.h"
#include "settings/setting_names.h"
#include "settings/settings.h"
#include "text/text.h"
#include "text/win/display_paint.h"

namespace {

// Shows a frame's entry in a child window and turns mouse, key and scroll messages into calls on
// the frame's display model. DisplayPaneProc finds the FrameState in the window's user data and
// passes messages to the handlers; the model answers through PaneHost, which moves the scroll bar
// or invalidates the pane. A mouse gesture runs from button down to button up over one state
// shared by the panes, and losing the capture resets it. The selection lives in the frame as
// pointers into the shown items, so it must be dropped before those items go.
HCURSOR g_cursorDragSelection = nullptr;
HCURSOR g_cursorLink = nullptr;

// A link counts only if PointOnItem also confirms the point on the item HitTest found. Otherwise
// the hit is empty, so callers test just hit.item and may then use its link unchecked.
DisplayHit LinkAt(FrameState* frame, int x, int y) {
    DisplayHit hit = HitTest(frame->model, x, y);
    if (!hit.item || !hit.item->link || !PointOnItem(frame->model, *hit.item, x, y)) return {};
    return hit;
}

// Mouse state of the panes (one pointer, so one state for the process).
struct PaneMouse {
    // Set for both gestures: a new selection has this flag alone, a drag of the selection has
    // both. OnButtonUp therefore tests this one first.
    bool selecting = false;          // captured by a pane
    bool draggingSelection = false;  // the selection is being dragged away
};
PaneMouse g_mouse;

class PaneSelectionHost : public SelectionHost {
public:
    explicit PaneSelectionHost(FrameState* frame) : frame_(frame) {}
    void InvalidateItem(int x, int y, int width, int height) override {
        // A zero width would make an empty rectangle and repaint nothing, so at least one pixel
        // column is used: x 40 with width 0 gives 40 to 41.
        RECT r = {x, y, x + std::max(width, 1), y + height};
        if (frame_->hwndDisplay) ::InvalidateRect(frame_->hwndDisplay, &r, TRUE);
    }
    void ClearSearchBox() override {
        if (HWND edit = SearchEdit(frame_)) ::SetWindowTextW(edit, L"");
    }

private:
    FrameState* frame_;
};

// Keeps the order anchor, start, end in one place. A null selStart stands for no selection
// throughout these handlers.
SelectionRefs Selection(FrameState* frame) { return {frame->selAnchor, frame->selStart, frame->selEnd}; }

// The selection's text (at most 255 bytes) into the search box, then search.
void SearchSelection(FrameState* frame) {
    // A picture mark is a lone 0x81 and may end the selection: it goes in only
    // where a two-byte character would fit.
    const std::string word =
        CutAtCharacter(SelectedText(frame->model, Selection(frame)), 255, LoneLeadByte::kNeedsTwoBytes);
    // The box is filled before the command goes out. The command is posted, so the search runs
    // only after the current mouse message has been handled.
    if (HWND edit = SearchEdit(frame)) SetWindowTextSjis(edit, word);
    ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_SEARCH, 0);
}

void OnButtonDown(FrameState* frame, HWND pane, int x, int y) {
    frame->hwndLastFocus = pane;
    PaneSelectionHost host(frame);
    // A press on selected text must leave the selection alone, because dropping it on the search
    // box searches for it. Elsewhere the press starts a new selection and takes the focus.
    if (IsOnSelection(frame->model, Selection(frame), x, y)) {
        ::SetCursor(g_cursorDragSelection);
        g_mouse.draggingSelection = true;
    } else {
        BeginSelection(frame->model, Selection(frame), x, y, &host);
        ::SetFocus(pane);
    }
    DisplayHit hit = LinkAt(frame, x, y);
    // Inside the selection the drag wins over the link, so a link that is selected is dragged
    // rather than followed.
    if (hit.item && !g_mouse.draggingSelection) {
        if (hit.item->link->linkKind == kLinkReference) {
            FollowReference(frame, hit.text, hit.item->link);
            return;  // the frame may show another entry now
        }
        if (hit.item->link->linkKind == kLinkSound) {
            OpenSoundWindow(App().instance, pane, hit.item->link);
        } else if (hit.item->link->linkKind == kLinkPicture) {
            OpenPictureWindow(App().instance, pane, hit.item->link);
        }
        // A link click returns without capture and with selecting still false, so the button-up
        // that follows does nothing in OnButtonUp.
        RefreshMenus(frame);
        return;
    }
    ::SetCapture(pane);
    // Set only now, after the link cases have returned; from here on OnMouseMove and OnButtonUp
    // treat the pointer as part of a gesture.
    g_mouse.selecting = true;
    RefreshMenus(frame);
}

void OnMouseMove(FrameState* frame, int x, int y) {
    if (g_mouse.selecting && !g_mouse.draggingSelection) {
        PaneSelectionHost host(frame);
        // The point is applied at the present scroll position first. Scrolling before it would put
        // different text under the same y.
        ExtendSelection(frame->model, Selection(frame), x, y, &host);
        AutoScroll(frame->model, y);
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return;
    }
    // A running drag keeps its cursor even after the pointer has left the selection. If the link
    // cursor could not be loaded, links show the I-beam instead.
    if (g_mouse.draggingSelection || IsOnSelection(frame->model, Selection(frame), x, y)) {
        ::SetCursor(g_cursorDragSelection);
    } else if (LinkAt(frame, x, y).item && g_cursorLink) {
        ::SetCursor(g_cursorLink);
    } else {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
    }
}

void OnButtonUp(FrameState* frame, HWND pane, int x, int y) {
    // Nothing to finish if the press was a link click or the gesture already ended through a lost
    // capture.
    if (!g_mouse.selecting) return;
    // Releasing the capture ends the gesture (WM_CAPTURECHANGED): what it
    // was is taken first.
    const PaneMouse gesture = g_mouse;
    ::ReleaseCapture();
    if (gesture.draggingSelection) {
        // Dropped on this frame's search box: search the selection.
        POINT p = {x, y};
        ::ClientToScreen(pane, &p);
        HWND target = ::WindowFromPoint(p);
        DWORD process = 0;
        ::GetWindowThreadProcessId(target, &process);
        // Only this frame's own search box accepts the drop. Over no window, another program or
        // another frame's box the gesture just ends and the selection stays.
        if (target && process == ::GetCurrentProcessId() && target == SearchEdit(frame)) SearchSelection(frame);
    } else if (!frame->selStart) {
        // The gesture left nothing selected, as a plain click does, so the word at the release
        // point is selected. A double click relies on this.
        PaneSelectionHost host(frame);
        SelectWordAt(frame->model, Selection(frame), x, y, &host);
    }
    // Releasing the capture normally reset this already through WM_CAPTURECHANGED; doing it again
    // makes the end state certain before the menus are refreshed.
    g_mouse = PaneMouse{};
    RefreshMenus(frame);
}

void Paint(FrameState* frame, HWND pane) {
    PaintDc dc(pane);
    RECT client;
    ::GetClientRect(pane, &client);
    PaintDisplay(dc.get(), PaneView{&frame->model, App().instance}, client.bottom);
}

// Keys of the pane: scrolling, Tab to the next pane, and the edit commands.
void OnDisplayKey(FrameState* frame, WPARAM key) {
    HWND pane = frame->hwndDisplay;
    if (!pane) return;
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Keys are posted as scroll-bar messages, so they take the same path through OnScrollBar as
    // the mouse does. The position word can be 0 because only thumb codes use a position.
    auto scroll = [&](int code) { ::PostMessageW(pane, WM_VSCROLL, MAKEWPARAM(code, 0), 0); };
    if (ctrl) {
        switch (key) {
        case VK_SPACE: scroll(SB_LINEUP); return;
        case 'A': ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_SELECT_ALL, 0); return;
        case 'C': ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_COPY, 0); return;
        case 'F': ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_FIND_IN_PAGE, 0); return;
        }
        // Other Ctrl combinations stop here, so Ctrl+Down, for instance, does not scroll.
        return;
    }
    switch (key) {
    case VK_TAB:
        // A hidden list cannot usefully take the focus, so Tab then goes to the search box.
        if (frame->hwndResultList && ::IsWindowVisible(frame->hwndResultList)) {
            ::SetFocus(frame->hwndResultList);
        } else if (HWND edit = SearchEdit(frame)) {
            ::SetFocus(edit);
        }
        return;
    case VK_SPACE:
    case VK_DOWN: scroll(SB_LINEDOWN); return;
    case VK_UP: scroll(SB_LINEUP); return;
    case VK_PRIOR: scroll(SB_PAGEUP); return;
    case VK_NEXT: scroll(SB_PAGEDOWN); return;
    }
}

// A block of global memory for the clipboard, freed unless handed over.
class GlobalBlock {
public:
    // The clipboard requires movable memory, which is why Fill has to lock the block to get an
    // address.
    explicit GlobalBlock(size_t bytes) : handle_(::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes)) {}
    // A copy would free the same handle a second time.
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock() {
        if (handle_) ::GlobalFree(handle_);
    }
    explicit operator bool() const { return handle_ != nullptr; }
    // The caller must keep size within the bytes given to the constructor. False means the
    // allocation or the lock failed and nothing was written.
    bool Fill(const void* bytes, size_t size) {
        void* target = handle_ ? ::GlobalLock(handle_) : nullptr;
        if (!target) return false;
        std::memcpy(target, bytes, size);
        ::GlobalUnlock(handle_);
        return true;
    }
    // The clipboard owns the block once it took it.
    bool HandTo(UINT format) {
        // On failure handle_ stays set, so the destructor still frees the block.
        if (!handle_ || !::SetClipboardData(format, handle_)) return false;
        handle_ = nullptr;
        return true;
    }

private:
    HGLOBAL handle_;
};

// The Unicode form of a copied piece, and its Shift JIS form: a mapped
// external character copies as its replacement, in the Shift JIS copy too
// when code page 932 holds it exactly.
void AppendPiece(const CopyPiece& piece, std::string& sjis, std::wstring& wide) {
    // Without a replacement the Shift JIS bytes go to both strings. With one, say é, which code
    // page 932 lacks, the wide string gets é and the narrow one falls back to piece.sjis.
    std::wstring mapped = Utf8ToWide(piece.mapped);
    if (mapped.empty()) {
        sjis += piece.sjis;
        wide += Wide(piece.sjis);
        return;
    }
    wide += mapped;
    std::string exact;
    sjis += ExactCp932(mapped, &exact) ? exact : piece.sjis;
}

// The text of one item as the pane shows it (WM_GETTEXT).
std::wstring ShownItemText(const DecodedText& text, const DisplayItem& item) {
    if (item.IsGaiji()) {
        const bool narrow = (item.attributes.charFormat & kFormatSizeMask) != 0;
        const std::string* mapped = MappedGaiji(text.source ? text.source->subbook : nullptr, narrow, item.Code());
        std::wstring wide = mapped ? Utf8ToWide(*mapped) : std::wstring();
        return !wide.empty() ? wide : (narrow ? L"?" : L"\u25A1");
    }
    if (item.IsNewline()) return L"\r\n";
    if (item.IsSingleByte()) {
        // Control codes below 0x20 and the sound and picture placeholders have no readable text
        // and yield an empty string.
        const uint8_t c = item.code[0];
        return c >= 0x20 && c != kItemSoundPlaceholder && c != kItemPicturePlaceholder ? Wide(std::string(1, char(c)))
                                                                                       : std::wstring();
    }
    return Wide(std::string{char(item.code[0]), char(item.code[1])});
}

// WM_VSCROLL carries only 16 bits of thumb position, so 70000 would arrive as 4464. GetScrollInfo
// gives the full value, and 0 remains if it fails.
int32_t TrackPosition(HWND pane) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    ::GetScrollInfo(pane, SB_VERT, &info);
    return info.nTrackPos;
}

}  // namespace

void LoadPaneCursors(HINSTANCE instance) {
    g_cursorDragSelection = ::LoadCursorW(instance, MAKEINTRESOURCEW(IDCUR_DRAG_SELECTION));
    g_cursorLink = ::LoadCursorW(instance, MAKEINTRESOURCEW(IDCUR_LINK));
}

// ---- The model's host --------------------------------------------------------------

void PaneHost::SaveWindowRect() {
    HWND hwnd = frame->hwndFrame;
    // A minimised or maximised rectangle is not the frame's normal place, so the stored one is
    // kept. The leading :: picks the free function; without it the name would mean this member.
    if (!::IsIconic(hwnd) && !::IsZoomed(hwnd)) ::SaveWindowRect(hwnd, kSettingFrameRect);
}

void PaneHost::SetScrollRange(int maxPos, int pos, bool visible) {
    HWND pane = frame->hwndDisplay;
    if (!pane) return;
    if (!visible) {
        ::ShowScrollBar(pane, SB_VERT, FALSE);
        return;
    }
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // No page size is set, so the thumb can reach nMax itself: a maxPos of 40 gives positions 0 to
    // 40.
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = maxPos;
    info.nPos = pos;
    ::ShowScrollBar(pane, SB_VERT, TRUE);
    ::SetScrollInfo(pane, SB_VERT, &info, TRUE);
}

void PaneHost::SetScrollPosition(int pos) {
    if (frame->hwndDisplay) ::SetScrollPos(frame->hwndDisplay, SB_VERT, pos, TRUE);
}

void PaneHost::ScrollContents(int dy) {
    // Redrawn rather than copied: items carry their own background.
    // Also when texts were read or dropped without a move (dy 0).
    if (frame->hwndDisplay) ::InvalidateRect(frame->hwndDisplay, nullptr, TRUE);
}

void PaneHost::RecordScrollPosition(int pos) {
    SearchHit* hit = ShownHit(frame);
    if (auto* node = hit ? static_cast<HistoryNode*>(hit->history) : nullptr) {
        // The history keeps 16 bits. Clamping stores 65535 for a position of 65536, where a bare
        // cast would wrap to 0.
        node->scrollLine = uint16_t(std::max(0, std::min(pos, 0xFFFF)));
    }
}

void* PaneHost::Owner() { return frame->hwndFrame; }

// ---- Pane ------------------------------------------------------------------------------

HWND CreateDisplayPane(FrameState* frame, int x, int y, int width, int height) {
    frame->model.scrollOffset = 0;
    frame->model.characterWrap = RegReadDword(kSettingCharacterWrap) != 0;
    HWND pane = ::CreateWindowExW(WS_EX_STATICEDGE, kDisplayClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, x, y,
                                  std::max(0, width), std::max(0, height), frame->hwndFrame,
                                  reinterpret_cast<HMENU>(IDC_DISPLAY_PANE), App().instance, frame);
    if (!pane) return nullptr;
    // Until this is set, DisplayPaneProc sends the pane's messages to the default handling, so
    // creation cannot start a layout. On failure above, the caller still has its display to take
    // back.
    frame->hwndDisplay = pane;
    frame->model.flags &= ~(kFramePreviousText | kFrameFollowingText);
    if (HasPreviousText(frame->model)) frame->model.flags |= kFramePreviousText;
    if (HasFollowingText(frame->model)) frame->model.flags |= kFrameFollowingText;
    return pane;
}

void RelayoutDisplay(FrameState* frame) {
    HWND pane = frame->hwndDisplay;
    // Showing or hiding the scroll bar resizes the client area and sends WM_SIZE from within the
    // loop; the flag keeps that from starting a nested layout.
    if (!pane || frame->updatingDisplay) return;
    frame->updatingDisplay = true;
    // Showing or hiding the scroll bar changes the width; a second pass lays
    // the text out for the final width.
    for (int pass = 0; pass < 2; ++pass) {
        RECT client;
        ::GetClientRect(pane, &client);
        // If the first pass at width 400 brings in a bar 17 pixels wide, the second lays out for
        // 383. If the size did not change, one pass is enough.
        if (pass == 1 && client.right == frame->model.clientWidth && client.bottom == frame->model.clientHeight) break;
        frame->model.clientWidth = client.right;
        frame->model.clientHeight = client.bottom;
        // A new entry starts at its top; a resized one keeps its top line.
        UpdateDisplayKeepingTop(frame->model);
    }
    frame->updatingDisplay = false;
    ::InvalidateRect(pane, nullptr, TRUE);
}

void SelectAllText(FrameState* frame) {
    DecodedText* first = frame->model.display;
    DecodedText* last = LastText(frame->model);
    // The first and last texts must have items because front and back are taken below; empty texts
    // between them do no harm.
    if (!first || !last || first->items.empty() || last->items.empty()) return;
    for (DecodedText* text = first; text; text = text->next) {
        for (DisplayItem& item : text->items) item.itemFlags |= kItemSelected;
        text->viewFlags |= kViewHasSelection;
    }
    frame->selAnchor = &first->items.front();
    frame->selStart = &first->items.front();
    frame->selEnd = &last->items.back();
    if (frame->hwndDisplay) ::InvalidateRect(frame->hwndDisplay, nullptr, TRUE);
}

std::wstring DisplayPlainText(FrameState* frame) {
    std::wstring text;
    for (DecodedText* t = frame ? frame->model.display : nullptr; t; t = t->next) {
        for (const DisplayItem& item : t->items) text += ShownItemText(*t, item);
        // The break stands between texts only, so the result does not end with an extra one.
        if (t->next) text += L"\r\n";
    }
    return text;
}

void FindInPage(FrameState* frame) {
    if (!frame->model.display) return;
    const std::string word = WindowTextSjis(SearchEdit(frame), kFindTextBytes);
    if (IsBlankWord(word)) {
        ShowStringBox(frame->hwndFrame, IDS_NO_SEARCH_WORD);
        return;
    }
    PaneSelectionHost host(frame);
    if (FindInDisplay(frame->model, word, &host).matches == 0) ShowStringBox(frame->hwndFrame, IDS_FIND_NOT_FOUND);
}

void CancelFind(FrameState* frame) {
    PaneSelectionHost host(frame);
    ClearFindHighlights(frame->model, &host);
}

void CopySelection(FrameState* frame) {
    if (!frame->selStart) return;
    const CopiedText copied = CopiedSelection(frame->model, Selection(frame));
    std::string sjis;
    std::wstring wide;
    for (const CopyPiece& piece : copied.pieces) AppendPiece(piece, sjis, wide);
    // The notice comes before the clipboard is opened; a message box shown later would keep other
    // programs out of it until closed.
    if (copied.skipped) ShowStringBox(frame->hwndFrame, IDS_COPY_PROTECTED);
    if (sjis.empty()) return;
    // Both sizes include the terminator: three wide characters need 8 bytes. The blocks are filled
    // before the clipboard is emptied, so a lack of memory leaves its old contents.
    GlobalBlock narrowBlock(sjis.size() + 1), wideBlock((wide.size() + 1) * sizeof(wchar_t));
    if (!narrowBlock || !wideBlock || !narrowBlock.Fill(sjis.c_str(), sjis.size() + 1) ||
        !wideBlock.Fill(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t))) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    // Another program holding the clipboard: it stays as it was.
    if (!::OpenClipboard(frame->hwndDisplay ? frame->hwndDisplay : frame->hwndFrame)) return;
    ::EmptyClipboard();
    // The formats are independent: a block the clipboard refuses is freed by its destructor while
    // the other can still be placed.
    narrowBlock.HandTo(CF_TEXT);
    wideBlock.HandTo(CF_UNICODETEXT);
    ::CloseClipboard();
}

LRESULT CALLBACK DisplayPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return ::DefWindowProcW(pane, message, wParam, lParam);
    }
    auto* frame = reinterpret_cast<FrameState*>(::GetWindowLongPtrW(pane, GWLP_USERDATA));
    // Catches messages during creation, and also during destruction, because ReleaseShownEntry
    // clears hwndDisplay before it destroys the pane. The handlers thus never run for a pane the
    // frame has let go.
    if (!frame || frame->hwndDisplay != pane) return ::DefWindowProcW(pane, message, wParam, lParam);

    switch (message) {
    case WM_SIZE:
        if (!frame->updatingDisplay) RelayoutDisplay(frame);
        return 0;
    case WM_PAINT:
        Paint(frame, pane);
        return 0;
    case WM_VSCROLL: {
        const int code = LOWORD(wParam);
        const int32_t thumb = (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? TrackPosition(pane) : 0;
        OnScrollBar(frame->model, code, thumb);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Turning the wheel away by one notch, 120, gives 1 step and a scroll of -3; a delta of
        // -240 gives +6.
        const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        ScrollDisplay(frame->model, -3 * steps);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && !(::GetKeyState(VK_CONTROL) & 0x8000)) {
            // Enter plays the first sound mark in view.
            if (DisplayItem* sound = FirstVisibleSoundLink(frame->model)) {
                OpenSoundWindow(App().instance, pane, sound->link);
            }
            ::SetFocus(pane);
            return 0;
        }
        OnDisplayKey(frame, wParam);
        return 0;
    case WM_GETDLGCODE:
        // Keeps Tab and Enter coming to the pane if its messages pass through dialog key handling.
        return DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        if (message == WM_SETFOCUS) frame->hwndLastFocus = pane;
        // The outline lies in the frame, outside the pane, so the frame must repaint it both when
        // focus comes and when it goes.
        InvalidateFocusOutline(frame, pane);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The coordinates are signed: with the capture held the pointer can be left of or above
        // the pane, and 0xFFFB must read as -5.
        OnButtonDown(frame, pane, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(frame, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(frame, pane, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDBLCLK:
        // The first click of the pair has already selected the word in OnButtonUp, so the double
        // click only has to search for it.
        if (frame->selStart) SearchSelection(frame);
        return 0;
    case WM_CAPTURECHANGED:
        // A lost capture ends the gesture.
        if (reinterpret_cast<HWND>(lParam) != pane) g_mouse = PaneMouse{};
        return 0;
    case WM_SETCURSOR:
        // Returning TRUE stops the default handling from putting the class cursor back before each
        // move. Outside the client area the default cursors still apply.
        if (LOWORD(lParam) == HTCLIENT) return TRUE;  // set on WM_MOUSEMOVE
        break;
    // Sent rather than posted, so the copy is finished when the sender of WM_COPY gets control
    // back.
    case WM_COPY:
        ::SendMessageW(frame->hwndFrame, WM_COMMAND, IDM_COPY, 0);
        return 0;
    case WM_GETTEXTLENGTH:
        return LRESULT(DisplayPlainText(frame).size());
    case WM_GETTEXT: {
        // wParam counts the terminator as well. With 0 there is no room even for that, and the
        // subtraction below would wrap to a huge size; with 10, at most 9 characters are copied.
        if (wParam == 0 || !lParam) return 0;
        std::wstring text = DisplayPlainText(frame);
        size_t n = std::min(text.size(), size_t(wParam) - 1);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        text.copy(out, n);
        out[n] = 0;
        return LRESULT(n);
    }
    }
    return ::DefWindowProcW(pane, message, wParam, lParam);
}
