// The search bar: the search box with its history and key filter, the books
// menu, the search methods, the saved selection and the counter popup.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/keyword_history.h"
#include "app/win/app.h"
#include "book/book.h"
#include "media/win/stream_window.h"
#include "platform/win/gdi.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

// Lets the user type a word, pick a search method and pick books, and keeps these choices in the
// registry. A message hook catches Enter, Tab and Ctrl+F in the search box that last took the
// filter. BuildBooksMenu must run after the book list is loaded: it fills the menu and restores
// the selection from saved titles, and the command handlers then change that selection and write
// it back. The hook record, the small font and the counter popup are shared by all frames.
constexpr uint8_t kStreamKind = 240;

ScopedFont g_searchBoxFont;  // shared by the small search boxes of all frames

// One hook serves the whole thread. Edit and frame name the search box it works for at the moment,
// and all three are null while no filter is installed.
struct KeyFilter {
    HHOOK hook = nullptr;
    HWND edit = nullptr;
    HWND frame = nullptr;
};
KeyFilter g_filter;

LRESULT CALLBACK KeyFilterProc(int code, WPARAM wParam, LPARAM lParam) {
    // A message that is merely peeked at stays in the queue and comes by again; acting on removal
    // alone keeps a key from posting its command twice.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        // This is the very message the loop is about to receive, so a change to wParam here
        // changes what the loop dispatches.
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (msg->message == WM_KEYDOWN && msg->hwnd == g_filter.edit && g_filter.frame) {
            FrameState* frame = FrameOf(g_filter.frame);
            const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
            if (frame && msg->wParam == 'F' && ctrl) {
                ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_FIND_IN_PAGE, 0);
            } else if (frame && msg->wParam == VK_TAB) {
                // Tab goes to the display if it is visible, else to the result list; if neither is
                // visible the focus stays, but the key is still swallowed.
                if (frame->hwndDisplay && ::IsWindowVisible(frame->hwndDisplay)) {
                    frame->hwndLastFocus = frame->hwndDisplay;
                    ::SetFocus(frame->hwndDisplay);
                } else if (frame->hwndResultList && ::IsWindowVisible(frame->hwndResultList)) {
                    ::SetFocus(frame->hwndResultList);
                }
                msg->wParam = 0;  // no tab character in the edit field
            } else if (frame && msg->wParam == VK_RETURN) {
                ::PostMessageW(frame->hwndFrame, WM_COMMAND, IDM_SEARCH, 0);
                msg->wParam = 0;  // the edit field ignores the key: no beep
            }
        }
    }
    return ::CallNextHookEx(g_filter.hook, code, wParam, lParam);
}

// ---- Counter popup ----------------------------------------------------------------

constexpr wchar_t kCounterClass[] = L"ZUBRISIN_CLASS";
constexpr UINT_PTR kCounterTimer = 1;

// The single counter window, made by EnsureCounter at first use and then reused for every frame.
// The text is a copy, as the sender's buffer is gone after the call.
struct CounterPopup {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::string text;
    bool visible = false;
};
CounterPopup g_counter;

void PaintCounter(HWND hwnd) {
    PaintDc dc(hwnd);
    ::SetBkMode(dc.get(), OPAQUE);
    // The popup's own default font, the one its size is measured with.
    std::wstring text = Wide(g_counter.text);
    ::TextOutW(dc.get(), 1, 1, text.c_str(), int(text.size()));
}

LRESULT CALLBACK CounterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Pointer-carrying commands are taken only from this thread.
        if (::InSendMessage()) return 0;
        // The pointer is good only while the sender waits, so this command must be sent and not
        // posted; the text is copied at once.
        if (LOWORD(wParam) == IDM_COUNTER_SET && lParam) {
            g_counter.text = reinterpret_cast<const char*>(lParam);
            ::SetWindowTextW(hwnd, Wide(g_counter.text).c_str());
        } else if (LOWORD(wParam) == IDM_COUNTER_SHOW) {
            TEXTMETRICW metrics = {};
            ::GetTextMetricsW(WindowDc(hwnd).get(), &metrics);
            // An estimate from the byte count, at half the widest character each: "3/12" with a
            // tmMaxCharWidth of 14 gives 4 * 7 = 28, and the window becomes 30 wide.
            const int width = int(g_counter.text.size()) * (metrics.tmMaxCharWidth / 2);
            // The high word is x and the low word y. The cast to short brings back negative places
            // on screens left of or above the main one: 0xFFF6 becomes -10.
            const int x = short(HIWORD(lParam)), y = short(LOWORD(lParam));
            // Left of the list, but kept on the screen when the list touches its edge.
            const int left = std::max(int(::GetSystemMetrics(SM_XVIRTUALSCREEN)), x - width);
            ::SetWindowPos(hwnd, HWND_TOPMOST, left, y, width + 2, metrics.tmHeight + 2,
                           SWP_NOACTIVATE | SWP_SHOWWINDOW);
            // Setting the timer again under the same id restarts it, so the popup hides one second
            // after the last showing, not the first.
            g_counter.visible = true;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            ::SetTimer(hwnd, kCounterTimer, 1000, nullptr);
        } else {
            // Any other command empties the text, and so does IDM_COUNTER_SET with a null pointer.
            g_counter.text.clear();
        }
        return 0;
    case WM_TIMER:
        ::ShowWindow(hwnd, SW_HIDE);
        // Windows timers repeat, so the timer is stopped here to fire once per showing.
        g_counter.visible = false;
        ::KillTimer(hwnd, kCounterTimer);
        return 0;
    case WM_PAINT:
        PaintCounter(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        // A click on the popup must not take the activation away from the frame.
        return MA_NOACTIVATE;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

bool EnsureCounter() {
    if (g_counter.window) return true;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CounterProc;
    wc.hInstance = App().instance;
    // A class brush may be a system colour index plus one; this is the background colour of
    // tooltips.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kCounterClass;
    ::RegisterClassW(&wc);
    // Windows destroys a popup together with its owner. This hidden window owns the counter in
    // place of a frame, so the counter outlives the frame it was first shown for.
    g_counter.owner =
        ::CreateWindowExW(0, L"STATIC", L"", WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr, App().instance, nullptr);
    g_counter.window = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kCounterClass, L"",
                                         WS_POPUP | WS_BORDER, 0, 0, 0, 0, g_counter.owner, nullptr,
                                         App().instance, nullptr);
    return g_counter.window != nullptr;
}

bool IsMultiSearchId(uint32_t id) {
    for (uint32_t slot : kMultiSearchCommandIds) {
        if (slot == id) return true;
    }
    return false;
}

// A missing subbook or catalog gives 0, which counts as no stream.
uint8_t CatalogKind(const Subbook* subbook) { return subbook && subbook->catalog ? subbook->catalog->mediaKind : 0; }

// BuildBooksMenu reads this string back as titles parted by '/'. An empty selection is stored as
// an empty string.
void WriteSelection(FrameState* frame) {
    const char* titles = SelectionTitles(frame->bookSelection);
    RegWriteString(kSettingSelectedBooks, titles ? titles : "");
}

// Items of a pop-up up to and including its first separator.
int FixedItemCount(HMENU popup) {
    // GetMenuItemCount gives -1 on failure, which ends as 0 below. Two items, a separator and a
    // book give 3; without a separator the whole pop-up counts as fixed.
    const int count = ::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        if (::GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) return i + 1;
    }
    return std::max(count, 0);
}

// The lowest selected slot only.
BookSelection FirstOnly(BookSelection mask) {
    // Adding one to the inverted mask gives its negative, which shares just the lowest set bit
    // with it: 1100 & 0100 = 0100 in binary.
    return mask ? (mask & (~mask + 1)) : 0;
}

}  // namespace

// The methods that may be stored and restored. Keyword and multi searches open a dialog instead
// and never become the frame's method through HandleMethodCommand.
bool IsPlainMethod(uint32_t id) {
    return id == IDM_SRCH_NORMAL || id == IDM_SRCH_EXACT || id == IDM_SRCH_FORWARD || id == IDM_SRCH_BACKWARD ||
           id == IDM_SRCH_CROSS;
}

// ---- Search box ------------------------------------------------------------------

HWND CreateSearchBox(FrameState* frame) {
    // For a drop-down combo box the height of 200 includes the opened list, not just the visible
    // field.
    HWND box = ::CreateWindowExW(0, L"COMBOBOX", L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 5, 200, 200,
                                 frame->hwndFrame, reinterpret_cast<HMENU>(IDC_SEARCH_BOX), App().instance, nullptr);
    if (!box) return nullptr;
    if (!(frame->flags & kFrameLargeToolbar)) {
        // WM_SETFONT does not hand the font over, so it must live as long as any box uses it;
        // hence one shared font, created by the first small box.
        if (!g_searchBoxFont) {
            g_searchBoxFont.Reset(::CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                DEFAULT_PITCH, L"ＭＳ Ｐゴシック"));
        }
        if (g_searchBoxFont) ::SendMessageW(box, WM_SETFONT, WPARAM(g_searchBoxFont.get()), TRUE);
    }
    ::SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
    HWND tips = frame->hwndToolbar ? reinterpret_cast<HWND>(::SendMessageW(frame->hwndToolbar, TB_GETTOOLTIPS, 0, 0))
                                   : nullptr;
    // The tip is tied to the inner edit field, which covers the typing area and gets the mouse
    // there. It needs the toolbar's tooltip window, so the toolbar must exist before the box.
    if (edit && tips) {
        TOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = frame->hwndFrame;
        tool.uId = reinterpret_cast<UINT_PTR>(edit);
        tool.hinst = App().instance;
        tool.lpszText = MAKEINTRESOURCEW(IDS_TIP_SEARCH_BOX);
        ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return box;
}

// The lookup host passes the result of FrameOf straight in, so a null frame must give null.
HWND SearchEdit(FrameState* frame) {
    if (!frame || !frame->hwndSearchBox) return nullptr;
    return ::FindWindowExW(frame->hwndSearchBox, nullptr, L"Edit", nullptr);
}

void FillSearchBoxList(FrameState* frame) {
    HWND box = frame->hwndSearchBox;
    if (!box) return;
    // Keep what is typed: resetting the list must not clear the edit field.
    std::wstring typed;
    if (HWND edit = SearchEdit(frame)) {
        // The buffer needs room for the closing zero, which is cut off again afterwards: five
        // typed characters take six, then five.
        int n = ::GetWindowTextLengthW(edit);
        typed.resize(size_t(n) + 1);
        ::GetWindowTextW(edit, typed.data(), n + 1);
        typed.resize(size_t(n));
    }
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::string& word : CurrentKeywordHistory().Words()) {
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(word).c_str()));
    }
    if (HWND edit = SearchEdit(frame)) ::SetWindowTextW(edit, typed.c_str());
}

// When the hook is already there, just its target changes, so moving between frames never stacks a
// second hook.
void InstallKeyFilter(FrameState* frame) {
    HWND edit = SearchEdit(frame);
    g_filter.edit = edit;
    g_filter.frame = frame->hwndFrame;
    if (!g_filter.hook) {
        g_filter.hook = ::SetWindowsHookExW(WH_GETMESSAGE, KeyFilterProc, nullptr, ::GetCurrentThreadId());
    }
}

void RemoveKeyFilter(FrameState* frame) {
    // Another frame's box may have taken the focus (and the filter) already:
    // a frame that closes or loses the focus removes only its own.
    if (!frame || g_filter.frame != frame->hwndFrame) return;
    if (g_filter.hook) ::UnhookWindowsHookEx(g_filter.hook);
    // Clearing the handle as well makes the next InstallKeyFilter set a new hook.
    g_filter = KeyFilter{};
}

// ---- Keyword history ----------------------------------------------------------------

void LoadKeywordHistory() {
    char buffer[kKeywordStoreReadBytes + 1] = {};
    if (!RegReadString(kSettingKeywords, buffer, sizeof buffer)) return;
    CurrentKeywordHistory().Load(std::string(buffer, strnlen(buffer, sizeof buffer)));
}

void SaveKeywordHistory() {
    std::string joined = CurrentKeywordHistory().Joined();
    // An empty history is not written, so the stored words stay as they are.
    if (!joined.empty()) RegWriteString(kSettingKeywords, joined.c_str());
}

// ---- Books menu -----------------------------------------------------------------------

void BuildBooksMenu(FrameState* frame) {
    HMENU bar = ::GetMenu(frame->hwndFrame);
    HMENU books = bar ? ::GetSubMenu(bar, MENU_POS_BOOKS) : nullptr;
    if (!books) return;
    // The pop-up's own items come from the menu resource, up to its first
    // separator; the books of this run follow them.
    const int fixed = FixedItemCount(books);
    while (::GetMenuItemCount(books) > fixed) ::DeleteMenu(books, UINT(fixed), MF_BYPOSITION);
    // Counts just the subbooks that get an item, so skipped ones leave no gap. The '&' makes the
    // first digit the access key: "&1.Title" answers to 1.
    int number = 1;
    for (Subbook* subbook = FirstSubbook(); subbook; subbook = subbook->next) {
        if (!subbook->subbookId) continue;
        char label[128];
        std::snprintf(label, sizeof label, "&%d.%s", number++, subbook->title);
        ::AppendMenuW(books, MF_STRING, subbook->subbookId, Wide(label).c_str());
        // A separator parts books with different root paths: the roots A, A, B give one after the
        // second book.
        if (subbook->next && std::strcmp(subbook->next->rootPath, subbook->rootPath) != 0) {
            ::AppendMenuW(books, MF_SEPARATOR, 0, nullptr);
        }
    }

    // The lowest bit alone decides; the value written for "on" has all bits set, so it passes.
    if (RegReadDword(kSettingMultiBook) & 1) {
        frame->flags |= kFrameMultiBook;
    } else {
        frame->flags &= ~kFrameMultiBook;
    }
    // The selection is rebuilt by title from the current book list, as UpdateBooks may just have
    // replaced that list.
    frame->bookSelection = 0;
    char stored[512] = {};
    if (RegReadString(kSettingSelectedBooks, stored, sizeof stored)) {
        std::string titles(stored, strnlen(stored, sizeof stored));
        size_t start = 0;
        // For "A/B" start goes 0, 2, 4: the last title ends at size 3, and 4 ends the loop. Empty
        // pieces between slashes are skipped.
        while (start <= titles.size()) {
            size_t end = titles.find('/', start);
            if (end == std::string::npos) end = titles.size();
            std::string title = titles.substr(start, end - start);
            start = end + 1;
            if (title.empty()) continue;
            Subbook* subbook = FindSubbookByTitle(title.c_str());
            if (subbook && subbook->subbookId && CatalogKind(subbook) < kStreamKind) {
                frame->bookSelection = SelectSubbook(frame->bookSelection, subbook->subbookId);
                // Without multi-book mode the first stored title that is found wins.
                if (!(frame->flags & kFrameMultiBook)) break;
            }
        }
    }
    // Falls back to the first subbook alone; if that is a stream or has no id, nothing is
    // selected.
    if (!frame->bookSelection) {
        Subbook* first = FirstSubbook();
        if (first && first->subbookId && CatalogKind(first) != kStreamKind) {
            frame->bookSelection = SelectSubbook(0, first->subbookId);
        }
    }
    WriteSelection(frame);
    ::DrawMenuBar(frame->hwndFrame);
}

// ---- Methods and books ------------------------------------------------------------------

void InitSearchMethod(FrameState* frame) {
    // Only the five plain methods are taken from the setting: a stored
    // keyword or multi search id must not open its dialog here.
    uint32_t stored = RegReadDword(kSettingSearchMethod);
    HandleMethodCommand(frame, IsPlainMethod(stored) ? stored : IDM_SRCH_NORMAL);
}

// Returns 1 when the id was a method command and 0 to let the caller try other handlers. The two
// dialog searches leave the frame's method and the stored one unchanged.
int HandleMethodCommand(FrameState* frame, uint32_t id) {
    if (id == IDM_SRCH_KEYWORD) {
        ShowKeywordSearch(frame);
        return 1;
    }
    if (IsMultiSearchId(id)) {
        ShowMultiSearch(frame, id);
        return 1;
    }
    if (!IsPlainMethod(id)) return 0;
    frame->searchMethod = id;
    RegWriteDword(kSettingSearchMethod, id);
    if (HWND edit = SearchEdit(frame)) {
        frame->hwndLastFocus = edit;
        ::SetFocus(edit);
    }
    return 1;
}

int HandleBookCommand(FrameState* frame, uint32_t id) {
    if (id == IDM_MULTI_BOOK) {
        frame->flags ^= kFrameMultiBook;
        const bool on = (frame->flags & kFrameMultiBook) != 0;
        // Leaving multi-book mode keeps the lowest selected slot, as single mode allows one book.
        if (!on && CountSelected(frame->bookSelection) > 1) frame->bookSelection = FirstOnly(frame->bookSelection);
        RegWriteDword(kSettingMultiBook, on ? 0xFFFFFFFFu : 0u);
        WriteSelection(frame);
        return 1;
    }
    if (!IsSubbookId(id)) return 0;
    Subbook* subbook = FindSubbookById(id);
    if (!subbook) return 0;  // an empty slot is no book command: nothing is selected or searched
    if (CatalogKind(subbook) == kStreamKind) {
        // A stream plays in the stream window; the selection stays as it is.
        frame->hwndStream = OpenStreamWindow(App().instance, frame->hwndFrame, subbook);
        return 1;
    }
    if (!(frame->flags & kFrameMultiBook)) {
        frame->bookSelection = SelectSubbook(0, id);
    } else if (!IsSubbookSelected(frame->bookSelection, id)) {
        frame->bookSelection = SelectSubbook(frame->bookSelection, id);
    } else if (CountSelected(frame->bookSelection) > 1) {
        // Needs at least two selected books, so choosing the sole selected one again leaves it
        // selected and the selection cannot become empty here.
        frame->bookSelection = DeselectSubbook(frame->bookSelection, id);
    }
    WriteSelection(frame);
    return 1;
}

bool IsStreamSubbook(const Subbook* subbook) { return CatalogKind(subbook) == kStreamKind; }

// Unlike a menu choice, a jump never deselects: in multi-book mode the target is added, otherwise
// it replaces the selection.
void SelectJumpTarget(FrameState* frame, Subbook* subbook) {
    if (!subbook || !IsSubbookId(subbook->subbookId)) return;
    const uint32_t id = subbook->subbookId;
    if (!(frame->flags & kFrameMultiBook)) frame->bookSelection = SelectSubbook(0, id);
    else frame->bookSelection = SelectSubbook(frame->bookSelection, id);
    WriteSelection(frame);
}

void SaveSelection(FrameState* frame) {
    // With nothing selected, the stored titles and mode are kept for the next start.
    if (frame->bookSelection) {
        RegWriteDword(kSettingMultiBook, (frame->flags & kFrameMultiBook) ? 0xFFFFFFFFu : 0u);
        WriteSelection(frame);
    }
    if (IsPlainMethod(frame->searchMethod)) RegWriteDword(kSettingSearchMethod, frame->searchMethod);
}

void ShowCounter(FrameState* frame) {
    if (!EnsureCounter()) return;
    if (!frame->results || !frame->hwndResultList) return;
    const int index = SelectedHitIndex(frame);
    // No row is selected, so there is no position to show.
    if (index < 0) return;
    ::EnableWindow(g_counter.window, TRUE);
    // The buffer lives on this stack; SendMessageW returns after CounterProc has copied it, which
    // a posted message would not wait for. The third of 120 hits reads "3/120".
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", index + 1, int(frame->results->size()));
    ::SendMessageW(g_counter.window, WM_COMMAND, IDM_COUNTER_SET, reinterpret_cast<LPARAM>(text));
    RECT list, item;
    ::GetWindowRect(frame->hwndResultList, &list);
    ::SendMessageW(frame->hwndResultList, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    // The row's top is relative to the list, so the list's screen top is added. A left of -10 and
    // a y of 132 pack into 0xFFF60084, which CounterProc takes apart again.
    const LPARAM position = LPARAM((uint32_t(list.left) << 16) | (uint32_t(list.top + item.top) & 0xFFFF));
    ::SendMessageW(g_counter.window, WM_COMMAND, IDM_COUNTER_SHOW, position);
}
