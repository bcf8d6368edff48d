// Frame windows: the record, creation, the two content panes and their
// layout, the splitter, titles and the remembered geometry.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "app/shell_text.h"
#include "app/win/app.h"
#include "book/book.h"
#include "platform/win/gdi.h"
#include "settings/setting_names.h"
#include "settings/settings.h"
#include "text/text.h"
#include "text/win/display_paint.h"

namespace {

// Creates the top-level frame windows, arranges a result list and a display pane in them, and
// takes both down again. CreateFrame and ShowInFrame make the panes, LayoutFrame places them from
// splitPos and divideType, and ReleaseShownEntry and ClearFrame remove them. The window owns its
// FrameState: WM_NCCREATE stores the pointer and WM_NCDESTROY deletes the record. Frames share one
// remembered geometry and one splitter drag. While a frame is being built,
// g_frameUnderConstruction makes LayoutFrame and the activation and destruction handling pass it
// over, so it must be cleared before the final layout.
struct Geometry {
    int left = 0, top = 0, width = 400, height = 460;
    // Zero means no split has been used yet, and CreateFrame then works out a default. Otherwise
    // it is a client x when the panes stand side by side, a client y when they are stacked.
    int splitPos = 0;
    // 1 puts the list above the entry, 0 puts it to the left.
    int divideType = 0;
    bool loaded = false;  // "表示ウィンドウ" read for the first frame
};
// One copy for the process. The defaults hold until the stored rectangle is read or LayoutFrame
// records a frame with contents.
Geometry& Remembered() {
    static Geometry geometry;
    return geometry;
}

bool g_classesRegistered = false;
HCURSOR g_cursorSideBySide = nullptr;
HCURSOR g_cursorStacked = nullptr;

// Splitter drag state (one drag at a time in the process).
struct SplitDrag {
    bool active = false;
    // Must match what is on the screen, because the line is erased by drawing it again at this
    // position.
    int lastLine = -1;  // client coordinate of the drawn line, -1 none
};
SplitDrag g_drag;

// Frames that are still being built: their destruction is not a shut-down.
FrameState* g_frameUnderConstruction = nullptr;

// Activations counted rather than timed: a tick count wraps after 49.7 days.
DWORD g_activations = 0;

bool LoadRememberedRect() {
    RECT r;
    // With no usable stored rectangle the geometry keeps the values it has.
    if (!ReadWindowRect(kSettingFrameRect, &r)) return false;
    Geometry& g = Remembered();
    g.left = r.left;
    g.top = r.top;
    g.width = r.right - r.left;
    g.height = r.bottom - r.top;
    return true;
}

// The window height of a frame without panes. With a toolbar of 30, borders of 4, a menu of 20 and
// a caption of 23 it is 30 + 8 + 20 + 23 + 2 = 83. The menu is counted as one row.
int BareFrameHeight(FrameState* frame) {
    return ToolbarHeight(frame) + 2 * ::GetSystemMetrics(SM_CYSIZEFRAME) + ::GetSystemMetrics(SM_CYMENU) +
           ::GetSystemMetrics(SM_CYCAPTION) + 2;
}

void SizeToRemembered(FrameState* frame) {
    // A maximised frame keeps its size; resizing it here would leave it marked as maximised at the
    // wrong size.
    if (::IsZoomed(frame->hwndFrame)) return;
    ::SetWindowPos(frame->hwndFrame, nullptr, 0, 0, Remembered().width, Remembered().height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void MeasureDisplayFont(FrameState* frame) {
    // Must run again after a font change and before a new layout, since row heights and the
    // default split are derived from these metrics.
    FontMetricsOf(frame->hwndFrame, DisplayBaseFont(), &frame->model.lineHeight, &frame->model.charWidth);
}

namespace {

// True only if both panes have contents and the list is not switched off. LayoutFrame uses it to
// choose between one pane and two.
bool Split(const FrameState* f) { return f->results && f->model.display && (f->flags & kFrameListShown); }

// The one-pixel outline around a focused pane, as four strips in the frame.
void InvalidateOutline(FrameState* frame, HWND child) {
    if (!child) return;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, frame->hwndFrame, reinterpret_cast<POINT*>(&r), 2);
    // The strips lie outside the child, three pixels wide, so the child itself is not repainted.
    // For a left edge at 10 the left strip covers x 7 to 9.
    const RECT strips[] = {
        {r.left - 3, r.top - 3, r.right + 3, r.top},
        {r.left - 3, r.bottom, r.right + 3, r.bottom + 3},
        {r.left - 3, r.top - 3, r.left, r.bottom + 3},
        {r.right, r.top - 3, r.right + 3, r.bottom + 3},
    };
    for (const RECT& s : strips) ::InvalidateRect(frame->hwndFrame, &s, TRUE);
}

void PaintFocusOutline(FrameState* frame) {
    PaintDc dc(frame->hwndFrame);
    HWND focus = ::GetFocus();
    for (HWND child : {frame->hwndDisplay, frame->hwndResultList}) {
        // Only a visible pane that has the focus gets an outline. It is drawn one pixel outside
        // the pane, within the strips InvalidateOutline marks.
        if (!child || child != focus || !::IsWindowVisible(child)) continue;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, frame->hwndFrame, reinterpret_cast<POINT*>(&r), 2);
        ::InflateRect(&r, 1, 1);
        ::FrameRect(dc.get(), &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
}

// ---- Splitter --------------------------------------------------------------------

bool OnSplitter(FrameState* f, int x, int y) {
    // Does not compare the point with splitPos. The panes are child windows and receive the mouse
    // over themselves, so a point that reaches the frame below the toolbar is in a gap between or
    // beside them.
    if (!f->results || !f->model.display) return false;
    if (y < ContentTop(f)) return false;
    if (f->divideType == 1) return y >= 2 && y < f->clientHeight - 2;
    return x >= 2 && x < f->clientWidth - 2;
}

void DrawDragLine(FrameState* f, int position) {
    if (position < 0) return;
    // Drawn on the screen so that the line crosses the child windows. XOR with white inverts the
    // pixels, and drawing the same line a second time restores them.
    WindowDc screen(nullptr);
    HDC dc = screen.get();
    const int oldRop = ::SetROP2(dc, R2_XORPEN);
    ScopedPen pen(::CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
    // Declared after the pen, so it is destroyed first and the pen is no longer selected when it
    // is deleted.
    SelectedObject selected(dc, pen.get());
    POINT a, b;
    if (f->divideType == 1) {
        a = {0, position};
        b = {f->clientWidth, position};
    } else {
        a = {position, ContentTop(f)};
        // ContentTop cancels out and the line ends at clientHeight + 1; LineTo leaves out its end
        // point.
        b = {position, ContentTop(f) + f->clientHeight - ContentTop(f) + 1};
    }
    ::ClientToScreen(f->hwndFrame, &a);
    ::ClientToScreen(f->hwndFrame, &b);
    ::MoveToEx(dc, a.x, a.y, nullptr);
    ::LineTo(dc, b.x, b.y);
    ::SetROP2(dc, oldRop);
}

// Keeps the line inside the client area while the captured pointer may be far outside. At a width
// of 600, x -20 becomes 1 and x 700 becomes 599.
int ClampedLine(FrameState* f, int x, int y) {
    if (f->divideType == 1) return std::max(ContentTop(f) + 1, std::min(y, f->clientHeight - 1));
    return std::max(1, std::min(x, f->clientWidth - 1));
}

// Ends a drag without moving the splitter: the capture went elsewhere (a
// window switch, a dialog) or a move came without the button, as the
// picture window's drags end.
void CancelSplitDrag(FrameState* f) {
    if (!g_drag.active) return;
    const int line = g_drag.lastLine;
    // Cleared before the capture is released, because the release sends WM_CAPTURECHANGED, which
    // calls this function again; that call then finds no active drag. The saved position is used
    // to erase the line.
    g_drag = SplitDrag{};
    if (::GetCapture() == f->hwndFrame) ::ReleaseCapture();
    DrawDragLine(f, line);
}

void SplitterMouse(FrameState* f, UINT message, WPARAM keys, int x, int y) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // A press off the splitter starts nothing, so later moves only set the cursor.
        if (!OnSplitter(f, x, y)) return;
        ::SetCapture(f->hwndFrame);
        g_drag.active = true;
        g_drag.lastLine = ClampedLine(f, x, y);
        DrawDragLine(f, g_drag.lastLine);
        return;
    case WM_MOUSEMOVE:
        if (!g_drag.active) {
            ::SetCursor(OnSplitter(f, x, y) ? (f->divideType == 1 ? g_cursorStacked : g_cursorSideBySide)
                                            : ::LoadCursorW(nullptr, IDC_ARROW));
            return;
        }
        // The button went up without this window hearing of it; following the pointer further
        // would move the line with no button held.
        if (!(keys & MK_LBUTTON)) {
            CancelSplitDrag(f);
            return;
        }
        // Erase at the old position, then draw at the new one. In the other order lastLine would
        // be overwritten and the old line would stay on the screen.
        DrawDragLine(f, g_drag.lastLine);
        g_drag.lastLine = ClampedLine(f, x, y);
        DrawDragLine(f, g_drag.lastLine);
        return;
    case WM_LBUTTONUP: {
        if (!g_drag.active) return;
        int line = g_drag.lastLine;
        g_drag = SplitDrag{};  // before the capture goes: its loss is no cancel here
        ::ReleaseCapture();
        DrawDragLine(f, line);
        // A line dropped within about three pixels of an edge is ignored and the old split stays.
        // At a client width of 600, positions 4 to 596 are accepted.
        bool valid = f->divideType == 1 ? (line > ContentTop(f) + 3 && line < f->clientHeight - 3)
                                        : (line > 3 && line < f->clientWidth - 3);
        if (valid) {
            f->splitPos = line;
            Remembered().splitPos = line;
            LayoutFrame(f);
        }
        return;
    }
    }
}

}  // namespace

void InvalidateFocusOutline(FrameState* frame, HWND child) { InvalidateOutline(frame, child); }

// ---- Record access ------------------------------------------------------------------

FrameState* FrameOf(HWND hwnd) {
    // Walks up the parents, so a pane or a control inside it finds its frame too. The result is
    // null if no ancestor has the frame class, and also for a frame whose record is not yet stored
    // or already gone.
    while (hwnd) {
        wchar_t name[32] = {};
        ::GetClassNameW(hwnd, name, 32);
        if (lstrcmpW(name, kFrameClass) == 0) {
            return reinterpret_cast<FrameState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        }
        hwnd = ::GetParent(hwnd);
    }
    return nullptr;
}

SearchHit* ShownHit(FrameState* frame) {
    // The hit belongs to the first shown text; it is null when no entry is shown.
    return frame && frame->model.display ? frame->model.display->source : nullptr;
}

int FrameCount() {
    int n = 0;
    ForEachFrame([&](HWND) { ++n; });
    return n;
}

// Lists are compared by address. A null hits would match a frame without a list, so
// ReleaseFrameList rules that out before asking.
bool AnotherFrameShows(FrameState* frame, HitList* hits) {
    bool shared = false;
    ForEachFrame([&](HWND w) {
        FrameState* other = FrameOf(w);
        if (other && other != frame && other->results == hits) shared = true;
    });
    return shared;
}

// ---- Classes ----------------------------------------------------------------------------

int RegisterFrameClasses(HINSTANCE instance) {
    // CreateFrame calls this for every frame; the flag is set only once both classes, the cursors
    // and the divide type are ready.
    if (g_classesRegistered) return 1;
    WNDCLASSEXW frameClass = {};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = FrameWindowProc;
    frameClass.hInstance = instance;
    frameClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_TAVOLIN));
    frameClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_SMALL), IMAGE_ICON, 16, 16, 0));
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frameClass.lpszMenuName = MAKEINTRESOURCEW(IDR_MAIN_MENU);
    frameClass.lpszClassName = kFrameClass;
    if (!::RegisterClassExW(&frameClass)) return 0;

    WNDCLASSEXW paneClass = {};
    paneClass.cbSize = sizeof paneClass;
    // Without this style Windows sends two plain presses and the pane would get no
    // WM_LBUTTONDBLCLK, which starts a search.
    paneClass.style = CS_DBLCLKS;
    paneClass.lpfnWndProc = DisplayPaneProc;
    paneClass.hInstance = instance;
    paneClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    paneClass.lpszClassName = kDisplayClass;
    if (!::RegisterClassExW(&paneClass)) return 0;

    g_cursorSideBySide = ::LoadCursorW(instance, MAKEINTRESOURCEW(IDCUR_SPLIT_SIDE));
    g_cursorStacked = ::LoadCursorW(instance, MAKEINTRESOURCEW(IDCUR_SPLIT_STACKED));
    LoadPaneCursors(instance);
    // A stored value other than 0 becomes 1, because the layout code compares with 1 exactly.
    Remembered().divideType = RegReadDword(kSettingDivideType) != 0 ? 1 : 0;
    g_classesRegistered = true;
    return 1;
}

// ---- Creation -----------------------------------------------------------------------------

HWND CreateFrame(HINSTANCE instance, HitList* hits, DecodedText* display) {
    // Makes a frame that shows a list, an entry, both or neither. On null the caller still owns
    // hits and display.
    if (!RegisterFrameClasses(instance)) return nullptr;
    std::unique_ptr<FrameState> owned(new (std::nothrow) FrameState());
    if (!owned) {
        ShowStringBox(nullptr, IDS_NO_MEMORY);
        return nullptr;
    }
    FrameState* frame = owned.get();
    frame->host.frame = frame;
    // The model reaches the scroll bar and the pane only through its host, so the link is made
    // before anything can scroll or lay out.
    frame->model.host = &frame->host;
    frame->model.display = display;
    frame->model.textCount = display ? 1 : 0;
    frame->results = hits;
    frame->divideType = Remembered().divideType;
    if (RegReadDword(kSettingSerialView) != 0) frame->model.flags |= kFrameSerialView;
    if (RegReadDword(kSettingLargeToolbar) != 0) frame->flags |= kFrameLargeToolbar;

    Geometry& g = Remembered();
    int x, y, width, height;
    // A frame with contents lets Windows choose the place and takes the remembered size. An empty
    // one goes to the remembered place at the bare height.
    if (hits || display) {
        x = y = CW_USEDEFAULT;
        width = g.width;
        height = g.height;
    } else {
        // The stored rectangle is read once at most, for the first empty frame. After that the
        // geometry in memory, which LayoutFrame updates, is the one that counts.
        if (!g.loaded) {
            LoadRememberedRect();
            g.loaded = true;
        }
        x = g.left;
        y = g.top;
        width = g.width;
        height = BareFrameHeight(frame);
    }

    // Set before the window exists, because WM_SIZE and WM_ACTIVATE can arrive from inside the
    // calls below while the toolbar and panes are still absent.
    g_frameUnderConstruction = frame;
    HWND hwnd = ::CreateWindowExW(0, kFrameClass, Wide(App().title).c_str(), WS_OVERLAPPEDWINDOW, x, y, width,
                                  height, nullptr, nullptr, instance, frame);
    if (!hwnd) {
        g_frameUnderConstruction = nullptr;
        return nullptr;
    }
    owned.release();  // the window owns the record now (freed on WM_NCDESTROY)

    auto fail = [&]() -> HWND {
        frame->results = nullptr;  // the caller keeps what it passed in
        frame->model.display = nullptr;
        ::DestroyWindow(hwnd);
        // Cleared only after DestroyWindow, so that WM_DESTROY does not run OnFrameDestroyed for a
        // frame that never opened. The record is deleted during that call and must not be touched
        // here.
        g_frameUnderConstruction = nullptr;
        return nullptr;
    };

    ::InsertMenuW(::GetSystemMenu(hwnd, FALSE), SYSMENU_POS_RBUTTON, MF_BYPOSITION | MF_STRING, IDM_RBUTTON_SEARCH,
                  Wide(LoadSjisString(IDS_SYSMENU_RBUTTON)).c_str());
    RECT client;
    ::GetClientRect(hwnd, &client);
    frame->clientWidth = client.right;
    frame->clientHeight = client.bottom;
    // Comes before the split and the list: both need the line height, the list through
    // WM_MEASUREITEM while it is being created.
    MeasureDisplayFont(frame);
    // Without a remembered split the list gets 150 pixels side by side, or four lines stacked: a
    // content top of 34 and lines of 16 give 98.
    frame->splitPos = g.splitPos ? g.splitPos
                                 : (frame->divideType == 1 ? ContentTop(frame) + 4 * frame->model.lineHeight : 150);
    if (RegReadDword(kSettingAlwaysTop) != 0) {
        frame->flags |= kFrameAlwaysTop;
        ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    frame->hwndRule = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 2, hwnd,
                                        reinterpret_cast<HMENU>(IDC_FRAME_RULE), instance, nullptr);
    frame->hwndToolbar = CreateToolbar(frame);
    if (!frame->hwndToolbar) return fail();
    frame->hwndSearchBox = CreateSearchBox(frame);
    if (!frame->hwndSearchBox) return fail();

    InitSearchMethod(frame);
    BuildBooksMenu(frame);
    frame->hwndLastFocus = SearchEdit(frame);
    ::SetFocus(frame->hwndLastFocus);
    FillSearchBoxList(frame);

    const int top = ContentTop(frame);
    if (hits) {
        int listWidth = display ? frame->splitPos : frame->clientWidth;
        frame->hwndResultList = CreateResultList(frame, 1, top + 1, listWidth, frame->clientHeight - top);
        if (!frame->hwndResultList) return fail();
        // A list on its own names the window; together with an entry the title is left to
        // SetEntryTitle below.
        if (!display) {
            SetListTitle(frame, hits);
            SizeToRemembered(frame);
        }
        frame->hwndLastFocus = frame->hwndResultList;
    }
    if (display) {
        // A provisional place. With a split of 150 and a width of 600 the pane starts at 153, 449
        // wide; the final LayoutFrame moves it to 154 and makes it 444 wide.
        int paneX = hits ? frame->splitPos + 3 : 1;
        int paneWidth = hits ? frame->clientWidth - frame->splitPos - 1 : frame->clientWidth;
        frame->hwndDisplay = CreateDisplayPane(frame, paneX, top + 1, paneWidth, frame->clientHeight - top - 1);
        if (!frame->hwndDisplay) return fail();
        SizeToRemembered(frame);
        RelayoutDisplay(frame);
        SetEntryTitle(frame, display);
        frame->hwndLastFocus = frame->hwndDisplay;
    }
    // Set only when both panes exist, since Split trusts this flag together with the two pointers.
    if (hits && display) frame->flags |= kFrameListShown;
    // Has to come before LayoutFrame, which returns at once for the frame under construction.
    g_frameUnderConstruction = nullptr;
    LayoutFrame(frame);

    // Showing the frame activates it, and WM_ACTIVATE then points hwndLastFocus at the search box.
    // The intended target is saved here and put back afterwards.
    HWND focusTarget = frame->hwndLastFocus;
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    frame->hwndLastFocus = focusTarget;
    ::SetFocus(focusTarget);
    return hwnd;
}

// Adds the first list or the first entry to an existing frame. Returns 1 when it is shown or when
// there was nothing to add, and 0 when the window could not be made; the frame is then as empty as
// before and the caller keeps what it passed.
int ShowInFrame(FrameState* frame, HitList* hits, DecodedText* display) {
    if (::IsIconic(frame->hwndFrame)) ::ShowWindow(frame->hwndFrame, SW_RESTORE);
    HWND target = nullptr;
    const int top = ContentTop(frame);
    // Hits are taken only by a frame that has no list yet; otherwise the call is about the entry,
    // and a frame that already shows one is left alone.
    if (!hits || frame->results) {
        if (!display || frame->model.display) return 1;
        frame->model.scrollPos = 0;
        // Set before the pane is made, because CreateDisplayPane asks the model whether texts
        // precede or follow. The failure branch takes it back.
        frame->model.display = display;
        frame->model.textCount = 1;
        int paneX = frame->results ? frame->splitPos + 3 : 1;
        int paneWidth = frame->results ? frame->clientWidth - frame->splitPos - 1 : frame->clientWidth;
        frame->hwndDisplay = CreateDisplayPane(frame, paneX, top + 1, paneWidth, frame->clientHeight - top - 1);
        if (!frame->hwndDisplay) {
            frame->model.display = nullptr;
            frame->model.textCount = 0;
            return 0;
        }
        if (frame->results) {
            // The flag goes first: LayoutFrame would otherwise give the whole area to the entry
            // and hide the list.
            frame->flags |= kFrameListShown;
            LayoutFrame(frame);
        }
        SizeToRemembered(frame);
        RelayoutDisplay(frame);
        SetEntryTitle(frame, display);
        // With osKind 2 the call minimises and restores the window, so it is skipped for a frame
        // already in front.
        if (App().osKind != 2 || ::GetForegroundWindow() != frame->hwndFrame) BringFrameForward(frame);
        target = frame->hwndDisplay;
    } else {
        frame->results = hits;
        frame->hwndResultList = CreateResultList(frame, 1, top + 1, frame->clientWidth, frame->clientHeight - top);
        if (!frame->hwndResultList) {
            frame->results = nullptr;
            return 0;
        }
        SizeToRemembered(frame);
        LayoutFrame(frame);
        SetListTitle(frame, hits);
        ::SetForegroundWindow(frame->hwndFrame);
        target = frame->hwndResultList;
    }
    // Done last, because the activation above may have set hwndLastFocus to the search box.
    frame->hwndLastFocus = target;
    ::SetFocus(target);
    return 1;
}

void BringFrameForward(FrameState* frame) {
    // The detour through the minimised state is visible to the user and sends size messages;
    // LayoutFrame leaves the minimised state out of the remembered geometry.
    if (App().osKind == 2) {
        ::ShowWindow(frame->hwndFrame, SW_MINIMIZE);
        ::ShowWindow(frame->hwndFrame, SW_RESTORE);
    }
    ::SetForegroundWindow(frame->hwndFrame);
}

void ReleaseShownEntry(FrameState* frame) {
    if (!frame->model.display) return;
    // The hit is found through the shown text, so this must happen before ClearDisplay.
    if (SearchHit* hit = ShownHit(frame)) {
        if (auto* node = static_cast<HistoryNode*>(hit->history)) {
            // The history node may by now point at another frame that shows the same entry; only a
            // link to this frame is removed.
            if (node->window == frame->hwndFrame) node->window = nullptr;
        }
    }
    ClearDisplay(frame->model);
    frame->model.display = nullptr;
    frame->model.textCount = 0;
    // These point into the items of the released texts and would dangle.
    frame->selAnchor = frame->selStart = frame->selEnd = nullptr;
    if (frame->hwndDisplay) {
        HWND pane = frame->hwndDisplay;
        // Cleared before the window is destroyed, so that DisplayPaneProc handles the closing
        // messages by default and does not use the emptied model.
        frame->hwndDisplay = nullptr;
        if (frame->hwndLastFocus == pane) frame->hwndLastFocus = SearchEdit(frame);
        ::DestroyWindow(pane);
    }
}

void ClearFrame(FrameState* frame) {
    // The entry first: its text refers to a hit of the list.
    ReleaseShownEntry(frame);
    ReleaseFrameList(frame);
    if (frame->hwndResultList) {
        HWND list = frame->hwndResultList;
        // As with the pane, the frame forgets the handle first and moves the remembered focus to
        // the search box, so WM_SETFOCUS has a live window to pass the focus to.
        frame->hwndResultList = nullptr;
        if (frame->hwndLastFocus == list) frame->hwndLastFocus = SearchEdit(frame);
        ::DestroyWindow(list);
    }
    // The positions belong to the entry just released; the next one would otherwise start from
    // them.
    frame->model.contentHeight = frame->model.scrollOffset = frame->model.scrollMax = frame->model.scrollPos = 0;
    frame->model.flags &= ~(kFramePreviousText | kFrameFollowingText);
    frame->listHeadingWidth = frame->listTitleWidth = 0;
}

void ReleaseFrameList(FrameState* frame) {
    // The frame lets go before the question is asked, so a second call does nothing. The list is
    // freed only by the last frame that shows it; after that, pointers to its hits are invalid.
    HitList* hits = std::exchange(frame->results, nullptr);
    if (hits && !AnotherFrameShows(frame, hits)) FreeHitList(hits);
}

void ResizeToEmptyFrame(FrameState* frame) {
    // Room for the toolbar and 211 pixels beside it, but never under 365. With an edge width of 2,
    // a toolbar ending at 100 gives 315 and so 365; one ending at 300 gives 515.
    int width = std::max(365, ToolbarRightEdge(frame) + 2 * ::GetSystemMetrics(SM_CXEDGE) + 211);
    ::SetWindowPos(frame->hwndFrame, nullptr, 0, 0, width, BareFrameHeight(frame),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Layout -------------------------------------------------------------------------------

void LayoutFrame(FrameState* frame) {
    if (!frame || !frame->hwndFrame || frame == g_frameUnderConstruction) return;
    HWND hwnd = frame->hwndFrame;
    // Empty frames are left out, as their bare height would otherwise become the height of the
    // next frame with contents.
    if ((frame->results || frame->model.display) && !::IsIconic(hwnd)) {
        RECT r;
        ::GetWindowRect(hwnd, &r);
        // A maximised frame gives its size too: the next frame opens as large.
        Geometry& g = Remembered();
        g.left = r.left;
        g.top = r.top;
        g.width = r.right - r.left;
        g.height = r.bottom - r.top;
        g.splitPos = frame->splitPos;
    }
    RECT client;
    ::GetClientRect(hwnd, &client);
    if (client.right == 0 && client.bottom == 0) return;  // minimised
    frame->clientWidth = client.right;
    frame->clientHeight = client.bottom;
    const int w = frame->clientWidth, h = frame->clientHeight, top = ContentTop(frame);

    if (frame->hwndToolbar) {
        ::SetWindowPos(frame->hwndToolbar, nullptr, 0, 0, std::max(0, w - 201), ToolbarHeight(frame),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (frame->hwndRule) ::SetWindowPos(frame->hwndRule, nullptr, 0, 0, w, 2, SWP_NOMOVE | SWP_NOZORDER);

    const bool split = Split(frame);
    // These hold x, y, width and height in left, top, right and bottom, as MoveWindow takes them;
    // they are not corner coordinates.
    RECT list = {}, pane = {};
    if (frame->divideType == 1) {
        // In a split the list ends just above the splitter: a top of 34 and a split of 134 give a
        // height of 99, starting at 35.
        int listHeight = split ? frame->splitPos - 1 - top : h - 3 - top;
        list = {1, top + 1, w - 2, std::max(0, listHeight)};
        if (split && frame->hwndResultList) {
            ::MoveWindow(frame->hwndResultList, list.left, list.top, list.right, list.bottom, FALSE);
            RECT actual;
            ::GetWindowRect(frame->hwndResultList, &actual);
            // A list box can settle on a height of whole rows, so the split follows its actual
            // height. If 99 was asked and it took 96, a top of 34 gives 131 and the entry starts
            // at 135.
            frame->splitPos = top + (actual.bottom - actual.top) + 1;
            Remembered().splitPos = frame->splitPos;
        }
        pane = split ? RECT{1, frame->splitPos + 4, w - 2, h - frame->splitPos - 6}
                     : RECT{1, top + 1, w - 2, h - top - 3};
    } else {
        int listWidth = (frame->results && frame->model.display) ? frame->splitPos - 1 : w;
        list = {1, top + 1, listWidth, h - top - 2};
        // With a split of 150 in a width of 600 the entry starts at 154 and is 444 wide, which
        // leaves the splitter gap on its left and two pixels on its right.
        pane = split ? RECT{frame->splitPos + 4, top + 1, w - frame->splitPos - 6, h - top - 2}
                     : RECT{1, top + 1, w - 2, h - top - 2};
    }
    // The outline is marked before the move and again after it: once to clear the old place, once
    // to draw the new one.
    InvalidateOutline(frame, frame->hwndResultList);
    InvalidateOutline(frame, frame->hwndDisplay);
    if (frame->hwndResultList) {
        // The list shows when it is alone or shares the frame with an entry; switched off beside
        // an entry, it is hidden but not destroyed.
        bool visible = !frame->model.display || split;
        ::MoveWindow(frame->hwndResultList, list.left, list.top, std::max<LONG>(0, list.right),
                     std::max<LONG>(0, list.bottom), TRUE);
        ::ShowWindow(frame->hwndResultList, visible ? SW_SHOWNA : SW_HIDE);
        ::InvalidateRect(frame->hwndResultList, nullptr, TRUE);
    }
    if (frame->hwndDisplay) {
        ::MoveWindow(frame->hwndDisplay, pane.left, pane.top, std::max<LONG>(0, pane.right),
                     std::max<LONG>(0, pane.bottom), TRUE);
        ::InvalidateRect(frame->hwndDisplay, nullptr, TRUE);
    }
    InvalidateOutline(frame, frame->hwndResultList);
    InvalidateOutline(frame, frame->hwndDisplay);
}

void ChangeDivideType(FrameState* frame) {
    // With a single pane there is no split to turn.
    if (!frame->results || !frame->model.display) return;
    if (frame->divideType == 1) {
        frame->divideType = 0;
        // The old position was measured along the other axis and means nothing now, so the list
        // starts again with a third of the frame.
        frame->splitPos = std::max(1, frame->clientWidth / 3);
    } else {
        frame->divideType = 1;
        // A third of the height, but at least the toolbar and two lines. At a height of 150 with a
        // toolbar of 30 and lines of 16, 50 is raised to 64.
        frame->splitPos = std::max(frame->clientHeight / 3, ToolbarHeight(frame) + 2 * frame->model.lineHeight + 2);
    }
    Remembered().divideType = frame->divideType;
    Remembered().splitPos = frame->splitPos;
    // Only the direction is written to the settings here; the split position is remembered in
    // memory.
    RegWriteDword(kSettingDivideType, uint32_t(frame->divideType));
    ::InvalidateRect(frame->hwndFrame, nullptr, TRUE);
    LayoutFrame(frame);
}

void ToggleResultList(FrameState* frame) {
    if (frame->flags & kFrameListShown) {
        // Asked before the list is hidden, so that the answer does not depend on what hiding does
        // to the focus. Keys would otherwise have no visible pane to go to.
        bool hadFocus = frame->hwndResultList && ::GetFocus() == frame->hwndResultList;
        frame->flags &= ~kFrameListShown;
        if (frame->hwndResultList) ::ShowWindow(frame->hwndResultList, SW_HIDE);
        if (hadFocus && frame->hwndDisplay) {
            frame->hwndLastFocus = frame->hwndDisplay;
            ::SetFocus(frame->hwndDisplay);
        }
    } else {
        frame->flags |= kFrameListShown;
    }
    RefreshMenus(frame);
    // Gives the freed area to the entry, or shows the list again, since the branch that turns it
    // on only sets the flag.
    LayoutFrame(frame);
}

namespace {
// The cast brings back negative coordinates, as on a screen left of the primary one: 0xFFFFFF38
// reads as -200.
int32_t ReadBigEndian(const uint8_t* b) { return int32_t(DecodeU32(b)); }
}  // namespace

// Returns false, with rect untouched, if the value is absent, has another size, has no area or
// lies off the screens. The stored order is top, bottom, left, right, as WriteRect writes it,
// which is not the order of RECT.
bool ReadWindowRect(const char* name, RECT* rect) {
    uint8_t buffer[16] = {};
    if (RegReadBinary(name, buffer, sizeof buffer) != sizeof buffer) return false;
    const int top = ReadBigEndian(buffer), bottom = ReadBigEndian(buffer + 4);
    const int left = ReadBigEndian(buffer + 8), right = ReadBigEndian(buffer + 12);
    if (right <= left || bottom <= top) return false;  // a rectangle without size counts as absent
    // A rectangle wholly off the screens (a changed display) is not used.
    const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN), screenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int screenRight = screenLeft + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screenBottom = screenTop + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // One pixel in common with the virtual screen is enough. On a single screen 1920 wide, a left
    // edge of 1919 passes and 1920 does not.
    if (right <= screenLeft || left >= screenRight || bottom <= screenTop || top >= screenBottom) return false;
    *rect = RECT{left, top, right, bottom};
    return true;
}

// If the metrics cannot be read the structure stays zero and 16 is used for both results, so
// callers may rely on positive values.
void FontMetricsOf(HWND hwnd, HGDIOBJ font, int32_t* lineHeight, int32_t* charWidth) {
    TEXTMETRICW metrics = {};
    {
        WindowDc dc(hwnd);
        SelectedObject selected(dc.get(), font);
        ::GetTextMetricsW(dc.get(), &metrics);
        // The advance of a full-width character. On a Japanese system's OEM
        // font this equals the maximum width; substitute fonts (Wine's) report a
        // maximum far wider than any kana or kanji.
        SIZE full = {};
        ::GetTextExtentPoint32W(dc.get(), L"\u3042", 1, &full);
        // The width is only ever lowered: a maximum of 40 with a measured advance of 16 becomes
        // 16, while a larger or failed measurement changes nothing.
        if (full.cx > 0 && full.cx < metrics.tmMaxCharWidth) metrics.tmMaxCharWidth = full.cx;
    }
    *lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    *charWidth = metrics.tmMaxCharWidth > 0 ? metrics.tmMaxCharWidth : 16;
}

namespace {

// The order of the four values has to stay in step with ReadWindowRect.
void WriteRect(const char* name, const RECT& r) {
    uint8_t value[16];
    EncodeU32(uint32_t(r.top), value);
    EncodeU32(uint32_t(r.bottom), value + 4);
    EncodeU32(uint32_t(r.left), value + 8);
    EncodeU32(uint32_t(r.right), value + 12);
    RegWriteBinary(name, value, sizeof value);
}

}  // namespace

void SaveLastFramePlace(FrameState* frame) {
    HWND hwnd = frame->hwndFrame;
    // In these states the rectangle is not the normal place, so the one stored earlier remains.
    if (::IsIconic(hwnd) || ::IsZoomed(hwnd)) return;
    RECT r;
    if (!::GetWindowRect(hwnd, &r)) return;
    // An empty frame shows only its search bar: its place is kept with the
    // size the next entry will have.
    if (!frame->results && !frame->model.display) {
        // The place is the frame's own and the size is the remembered one: a left edge of 100 with
        // a width of 400 stores a right edge of 500.
        r.right = r.left + Remembered().width;
        r.bottom = r.top + Remembered().height;
    }
    WriteRect(kSettingFrameRect, r);
}

// Stores the rectangle as it stands, so a caller that must not record a minimised or maximised
// window has to check first, as PaneHost does.
void SaveWindowRect(HWND hwnd, const char* name) {
    RECT r;
    if (!::GetWindowRect(hwnd, &r)) return;
    WriteRect(name, r);
}

// ---- Titles ----------------------------------------------------------------------------------

void SetListTitle(FrameState* frame, HitList* hits) {
    // The title comes from the first hit. Without one, or if its heading is empty, the window
    // keeps the title it has.
    if (!hits || hits->size() == 0 || (*hits)[0].heading.empty()) return;
    SetWindowTextSjis(frame->hwndFrame, ListTitle((*hits)[0].heading));
}

void SetEntryTitle(FrameState* frame, DecodedText* display) {
    SearchHit* hit = display ? display->source : nullptr;
    if (!hit) return;
    std::string bookTitle = hit->subbook ? hit->subbook->title : "";
    std::string title;
    // Heading text the hit carries is preferred, as it needs no reading from the book.
    if ((hit->flags & kHitShowsHeading) && !hit->heading.empty()) {
        title = EntryTitleFromText(hit->heading, bookTitle);
    } else {
        // The heading is read only when first needed and kept in the hit, so showing the same hit
        // again finds it there. It is prepared and its external characters loaded before it is
        // stored.
        if (!hit->decoded && hit->subbook) {
            if (DecodedText* heading = ReadHeadings(hit, 1)) {
                PrepareForDisplay(heading);
                LoadGaijiForText(heading);
                hit->decoded = heading;
            }
        }
        // A hit without a decoded heading (a page or reference hit whose
        // heading cannot be read) gives a title of the book alone.
        title = EntryTitleFromItems(hit->decoded, bookTitle);
    }
    SetWindowTextSjis(frame->hwndFrame, title);
}

// ---- Window procedure --------------------------------------------------------------------------

LRESULT CALLBACK FrameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* frame = static_cast<FrameState*>(create->lpCreateParams);
        // Set here and not after CreateWindowExW returns, because messages sent during creation
        // already reach code that uses hwndFrame.
        frame->hwndFrame = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* frame = reinterpret_cast<FrameState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // True for messages that come before WM_NCCREATE and for those after WM_NCDESTROY has cleared
    // the pointer.
    if (!frame) return ::DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) LayoutFrame(frame);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && frame != g_frameUnderConstruction) {
            SaveSelection(frame);
            // A higher number means a more recent activation, which gives the frames an order.
            frame->activatedAt = ++g_activations;
            // Each activation sends the focus back to the search box. Code that wants another
            // target sets hwndLastFocus after activating the frame.
            if (HWND edit = SearchEdit(frame)) frame->hwndLastFocus = edit;
        }
        break;  // the default handling gives the frame the focus, which passes it on
    case WM_SETFOCUS:
        // The remembered window may have been destroyed since, so the handle is checked before it
        // gets the focus.
        if (frame->hwndLastFocus && ::IsWindow(frame->hwndLastFocus)) ::SetFocus(frame->hwndLastFocus);
        RefreshMenus(frame);
        return 0;
    case WM_PAINT:
        PaintFocusOutline(frame);
        return 0;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Arrives while the list box is being created, which is why the font must have been
        // measured by then.
        measure->itemHeight = UINT(frame->model.lineHeight);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam == IDC_RESULT_LIST) {
            DrawResultListRow(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), frame);
            return TRUE;
        }
        break;
    case WM_VKEYTOITEM:
        // The list box acts on the returned value, so the key handler's result is passed back
        // unchanged.
        if (reinterpret_cast<HWND>(lParam) == frame->hwndResultList) return OnResultListKey(frame, wParam);
        break;
    case WM_NOTIFY:
        return OnToolbarNotify(frame, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
        DispatchCommand(frame, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The system keeps the low four bits of wParam for itself.
        if ((wParam & 0xFFF0) == (IDM_RBUTTON_SEARCH & 0xFFF0)) {
            DispatchCommand(frame, IDM_RBUTTON_SEARCH, 0);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Signed, because during a drag the captured pointer can leave the frame to the left or
        // above; ClampedLine then brings it back inside.
        SplitterMouse(frame, message, wParam, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture. When it is not this frame, a drag still
        // active is cancelled; one that ended normally was already cleared in SplitterMouse.
        if (reinterpret_cast<HWND>(lParam) != hwnd) CancelSplitDrag(frame);
        return 0;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT) return TRUE;  // WM_MOUSEMOVE sets it
        break;
    case WM_COPY:
        ::SendMessageW(hwnd, WM_COMMAND, IDM_COPY, 0);
        return 0;
    case WM_DESTROY:
        // A frame that failed while being built goes without the shut-down work of an opened one.
        if (frame != g_frameUnderConstruction) OnFrameDestroyed(frame);
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The stored pointer is cleared first, so later messages find no record. After this the
        // frame must not be used, and the default handling gets only the message.
        std::unique_ptr<FrameState>{frame}.reset();
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}
