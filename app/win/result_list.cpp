// The result list: an owner-drawn list box without data of its own; rows are
// drawn from the frame's hit list. It also answers LB_GETTEXT with a row's
// heading, for accessibility tools and the UI tests.
#include <windows.h>

#include "app/win/app.h"
#include "text/display_model.h"
#include "text/text.h"
#include "text/win/display_paint.h"

namespace {

// Shows the frame's hits in a list box that stores no strings. CreateResultList gives the window a
// pointer to the hit list and replaces its procedure; drawing and text queries then read the hits
// by row number. Headings are decoded late, by EnsureRowHeading, when a row is first drawn or
// asked for. The replaced procedure is kept here once for all result lists, since they share the
// LISTBOX class, and gets every message not answered by ResultListProc.
WNDPROC g_listBoxProc = nullptr;

// The index is unsigned, so a row of -1 becomes a huge number and fails the range test like a row
// past the end.
std::wstring RowText(HWND list, WPARAM index) {
    auto* hits = reinterpret_cast<HitList*>(::GetWindowLongPtrW(list, GWLP_USERDATA));
    if (!hits || index >= hits->size()) return std::wstring();
    SearchHit& hit = (*hits)[index];
    EnsureRowHeading(hit);
    std::string text;
    if (hit.decoded) {
        for (const DisplayItem& item : hit.decoded->items) {
            if (item.IsGaiji()) {
                text += (item.attributes.charFormat & kFormatSizeMask) ? "?" : "□";
            } else if (item.IsSingleByte()) {
                // Control codes and single bytes from 0x80 up are dropped: 0x41 adds "A", 0x0A
                // adds nothing.
                if (item.code[0] >= 0x20 && item.code[0] < 0x80) text += char(item.code[0]);
            } else {
                // The two bytes of a character go in together, and the text is converted as a
                // whole at the end, so a pair is not split.
                text += char(item.code[0]);
                text += char(item.code[1]);
            }
        }
    } else {
        text = hit.heading;
    }
    return Wide(text);
}

LRESULT CALLBACK ResultListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case LB_GETTEXTLEN:
        // Both messages build the text with RowText, so the length told here fits the text copied
        // later. It leaves out the closing zero, for which the caller must add one character.
        return LRESULT(RowText(list, wParam).size());
    case LB_GETTEXT: {
        std::wstring text = RowText(list, wParam);
        if (!lParam) return LB_ERR;
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        text.copy(out, text.size());
        out[text.size()] = 0;
        return LRESULT(text.size());
    }
    }
    return ::CallWindowProcW(g_listBoxProc, list, message, wParam, lParam);
}

}  // namespace

// Decodes a heading at most once per hit, as decoded is then set. If ReadHeadings gives nothing,
// decoded stays null and the next draw or text query tries again.
void EnsureRowHeading(SearchHit& hit) {
    if (hit.decoded || (hit.flags & kHitShowsHeading) || !hit.subbook) return;
    if (DecodedText* heading = ReadHeadings(&hit, 1)) {
        PrepareForDisplay(heading);
        LoadGaijiForText(heading);
        hit.decoded = heading;
    }
}

void DrawResultListRow(const DRAWITEMSTRUCT* drawItem, FrameState* frame) {
    // Windows sends an itemID of -1 for a list box without items.
    if (!drawItem || !frame || !frame->results || int(drawItem->itemID) < 0) return;
    if (drawItem->itemID >= frame->results->size()) return;
    EnsureRowHeading((*frame->results)[drawItem->itemID]);
    ResultRowView view;
    view.hits = frame->results;
    view.severalBooks = CountSelected(frame->bookSelection) > 1;
    view.lineHeight = frame->model.lineHeight;
    view.charWidth = frame->model.charWidth;
    view.marks = App().instance;
    // The widths go in by address, so what is stored through them lasts from one row to the next;
    // CreateResultList starts both at 0.
    view.headingWidth = &frame->listHeadingWidth;
    view.titleWidth = &frame->listTitleWidth;
    DrawResultRow(drawItem, view);
}

// Returns null when there are no hits. The window keeps a bare pointer to the hit list, so the
// list must outlive the window or at least its last text query.
HWND CreateResultList(FrameState* frame, int x, int y, int width, int height) {
    HitList* hits = frame->results;
    if (!hits || hits->size() == 0) return nullptr;
    HWND list = ::CreateWindowExW(WS_EX_STATICEDGE, L"LISTBOX", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                                      LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT |
                                      LBS_NODATA,
                                  x, y, std::max(0, width), std::max(0, height), frame->hwndFrame,
                                  reinterpret_cast<HMENU>(IDC_RESULT_LIST), App().instance, nullptr);
    if (!list) return nullptr;
    ::SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hits));
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ResultListProc)));
    // The first list created supplies the class's own procedure; later lists would give the same
    // one.
    if (!g_listBoxProc) g_listBoxProc = previous;
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, frame->model.lineHeight);
    ::SendMessageW(list, LB_SETCOUNT, hits->size(), 0);
    frame->listHeadingWidth = frame->listTitleWidth = 0;
    return list;
}

// Without a list this gives -1, the same value as LB_ERR for a list without a selection, so
// callers need one test for both.
int SelectedHitIndex(FrameState* frame) {
    if (!frame->hwndResultList) return -1;
    return int(::SendMessageW(frame->hwndResultList, LB_GETCURSEL, 0, 0));
}
