// From the search word to what the user sees: searching, the not-found
// message, where hits and entries are shown, the history navigation, the
// previous and next page, and the arrangement of the frames.
#include <windows.h>

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "app/arrange.h"
#include "app/best_match.h"
#include "app/display_selection.h"
#include "app/keyword_history.h"
#include "app/shell_text.h"
#include "app/win/app.h"
#include "book/book.h"
#include "media/win/stream_window.h"
#include "media/win/picture_window.h"
#include "platform/report.h"
#include "text/book_section.h"
#include "text/text.h"

namespace {

constexpr size_t kSearchWordBytes = 255;
constexpr UINT_PTR kFlashTimer = 1;

// Set when SearchAndReport enabled the frames itself (no hits), so that its
// caller does not enable them a second time.
bool g_enabledBySearch = false;

// The caption flash of a frame that already shows a history entry; its
// count lives in the frame's record and goes with the frame (and its timer).
void CALLBACK FlashTick(HWND hwnd, UINT, UINT_PTR, DWORD) {
    FrameState* frame = FrameOf(hwnd);
    if (!frame) {
        ::KillTimer(hwnd, kFlashTimer);
        return;
    }
    const int tick = ++frame->flashTicks;
    ::FlashWindow(hwnd, (tick % 2) == 1 ? TRUE : FALSE);
    if (tick >= 4) {
        ::KillTimer(hwnd, kFlashTimer);
        frame->flashTicks = 0;
        ::SetFocus(hwnd);
    }
}

bool ShowsDrawnTextOf(FrameState* frame, const SearchHit* hit) {
    for (DecodedText* text = frame->model.display; text; text = text->next) {
        if (text->source == hit && (text->viewFlags & kViewDrawn)) return true;
    }
    return false;
}

OwnedHitList SingleHitList(const SearchHit& from, uint32_t position) {
    OwnedHitList list(new (std::nothrow) HitList());
    if (!list) return nullptr;
    SearchHit hit;
    hit.subbook = from.subbook;
    hit.textPosition = position;
    hit.headingPosition = 0;
    // Not remembered, no own heading: the copy starts a life of its own.
    hit.flags = uint8_t((from.flags & ~(kHitRemembered | kHitShowsHeading | kHitOwnText)) | kHitLast);
    hit.count = 1;
    try {
        list->hits.push_back(std::move(hit));
    } catch (...) {
        return nullptr;
    }
    return list;
}

void SelectRow(FrameState* frame, int index) {
    if (frame && frame->hwndResultList) ::SendMessageW(frame->hwndResultList, LB_SETCURSEL, WPARAM(index), 0);
}

int RowOf(const HitList* list, const SearchHit* hit) {
    if (!list || !hit) return -1;
    for (size_t i = 0; i < list->size(); ++i) {
        if (&(*list)[i] == hit) return int(i);
    }
    return -1;
}

// Every road that shows an entry comes through here. In a new frame the
// entry is shown with `list` beside it. In `frame` it replaces the shown
// entry when the frame already shows `list`; otherwise the frame is cleared
// and shows `list` (if any) and the entry. Returns the frame that shows the
// entry, or null when it could not be shown (the entry is released then).
FrameState* ShowEntry(FrameState* frame, HitList* list, DecodedTextPtr entry, bool newFrame) {
    if (!entry) return nullptr;
    if (newFrame) {
        HWND created = CreateFrame(App().instance, list, entry.get());
        if (!created) return nullptr;
        (void)entry.release();  // the new frame's display owns it
        return FrameOf(created);
    }
    if (!frame) return nullptr;
    if (list == frame->results) {
        ReleaseShownEntry(frame);
    } else {
        ClearFrame(frame);
        if (list) ShowInFrame(frame, list, nullptr);
    }
    if (!ShowInFrame(frame, nullptr, entry.get())) return nullptr;
    (void)entry.release();
    return frame;
}

// Remembers the hit shown in `target` and recomputes its menus. A one-hit
// list of the hit's own goes to the new node.
void Remember(FrameState* target, HistoryNode* parent, HitList* results, SearchHit* hit, OwnedHitList single) {
    HistoryNode* node = AddHistoryNode(target->hwndFrame, parent, results, hit);
    if (single) {
        // Without a node (no memory) the list is left alive: the shown
        // entry points into it.
        HitList* list = single.release();
        if (node) AdoptSingleHitList(node, list);
    }
    RefreshMenus(target);
}

std::vector<HWND> FramesInOrder(bool skipMinimised) {
    std::vector<HWND> frames;
    ForEachFrame([&](HWND w) {
        if (!skipMinimised || !::IsIconic(w)) frames.push_back(w);
    });
    return frames;
}

WorkArea CurrentWorkArea() {
    RECT r = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

OwnedHitList SearchWithFramesDisabled(const std::string& word, FrameState* frame, int interactive) {
    DisableAllFrames();
    OwnedHitList hits = SearchAndReport(word, frame, interactive);
    if (!g_enabledBySearch) EnableAllFrames();
    g_enabledBySearch = false;
    return hits;
}

// ---- Disabling ---------------------------------------------------------------------

void DisableAllFrames() {
    if (App().disableDepth++ == 0) ForEachFrame([](HWND w) { ::EnableWindow(w, FALSE); });
}

void EnableAllFrames() {
    if (App().disableDepth <= 0) return;
    if (--App().disableDepth == 0) ForEachFrame([](HWND w) { ::EnableWindow(w, TRUE); });
}

// ---- Searching -----------------------------------------------------------------------

DecodedTextPtr ReadEntryForDisplay(SearchHit* hit) {
    DecodedTextPtr text(ReadEntryText(hit));
    if (!text) return nullptr;
    PrepareForDisplay(text.get());
    LoadGaijiForText(text.get());
    return text;
}

void RunSearch(FrameState* frame, int interactive) {
    std::string word = WindowTextSjis(SearchEdit(frame), kSearchWordBytes);
    if (IsBlankWord(word) && frame->selStart) word = CutAtCharacter(SelectedText(frame->model, {frame->selAnchor, frame->selStart, frame->selEnd}), kSearchWordBytes);
    if (IsBlankWord(word)) {
        if (interactive) ShowStringBox(frame->hwndFrame, IDS_NO_SEARCH_WORD);
        return;
    }
    ShowResults(SearchWithFramesDisabled(word, frame, interactive), frame, word);
}

OwnedHitList SearchAndReport(const std::string& word, FrameState* frame, int interactive) {
    SearchRequest request;
    request.SetWord(word.c_str());
    CurrentKeywordHistory().Add(CutAtCharacter(word, kKeywordMaxBytes));

    AppState& app = App();
    app.searchBusy = true;
    HitListPtr found = RunIndexSearch(request, frame->bookSelection, frame->searchMethod, frame->hwndFrame);
    app.searchBusy = false;
    if (found) return OwnedHitList(found.release());

    EnableAllFrames();
    g_enabledBySearch = true;
    if (::IsIconic(frame->hwndFrame)) {
        ::ShowWindow(frame->hwndFrame, SW_RESTORE);
    } else {
        ::SetForegroundWindow(frame->hwndFrame);
    }
    // A damaged index was reported by the search in place of an answer.
    if (!interactive || ReplacesNotFound(request.fault)) return nullptr;
    std::string bookTitle;
    if (CountSelected(frame->bookSelection) > 0) {
        if (Subbook* first = FindSubbookById(NthSelectedId(frame->bookSelection, 0))) bookTitle = first->title;
    }
    std::string message = NotFoundMessage(word, LoadSjisString(IDS_NOT_FOUND), bookTitle);
    if (app.osKind == 2) {
        ::ShowWindow(frame->hwndFrame, SW_MINIMIZE);
        ::ShowWindow(frame->hwndFrame, SW_RESTORE);
    }
    ShowMessageSjis(frame->hwndFrame, message, MB_SETFOREGROUND);
    return nullptr;
}

void ShowResults(OwnedHitList hits, FrameState* frame, const std::string& word) {
    if (!hits || hits->size() == 0) return;
    if (App().searchLimit > 0 && hits->size() > size_t(App().searchLimit)) {
        // The cut drops records without the text reader: texts of their own
        // (menu rows) are given back here.
        for (size_t i = size_t(App().searchLimit); i < hits->size(); ++i) {
            ReleaseDecodedText(std::exchange((*hits)[i].decoded, nullptr));
        }
        HitListPtr cut = ApplySearchLimit(HitListPtr(hits.release()), App().searchLimit);
        if (!cut) return;  // out of memory, reported by the cut
        hits.reset(cut.release());
    }
    const bool single = hits->size() == 1;
    SearchHit* hit = &(*hits)[0];
    const bool busy = frame->results || frame->model.display;

    if (single) {
        if (busy) {
            if (HistoryNode* node = FindHistoryByPosition(hit)) {
                if (!frame->results) node->scrollLine = 0;
                ShowHistoryNode(node, nullptr, node->results);
                return;
            }
        }
        FrameState* target = ShowEntry(frame, nullptr, ReadEntryForDisplay(hit), busy && NewWindowMode());
        if (target) Remember(target, nullptr, nullptr, hit, std::move(hits));
        return;
    }

    if (busy) {
        if (HistoryNode* node = FindHistoryByList(hits.get())) {
            ShowHistoryNode(node, nullptr, node->results);
            return;
        }
    }
    FrameState* target = frame;
    if (busy && NewWindowMode()) {
        HWND created = CreateFrame(App().instance, hits.get(), nullptr);
        if (!created) return;
        target = FrameOf(created);
    } else {
        if (busy) ClearFrame(frame);
        if (!ShowInFrame(frame, hits.get(), nullptr)) return;
    }
    (void)hits.release();  // the frame shows it now (see ReleaseFrameList)
    // The hit whose heading is the word itself is shown first, where the
    // list has it.
    SelectRow(target, int(BestMatchIndex(*target->results, word)));
    RefreshMenus(target);
    ShowSelectedHit(target);
}

void ShowBookSection(FrameState* frame, uint32_t command) {
    const BookSection section = command == IDM_MENU ? BookSection::kMenu : BookSection::kCopyright;
    HitListPtr hits = BookSectionList(frame->bookSelection, section, frame->hwndFrame);
    if (hits) ShowResults(OwnedHitList(hits.release()), frame);
}

void ShowSelectedHit(FrameState* frame) {
    const int i = SelectedHitIndex(frame);
    if (i < 0 || !frame->results || size_t(i) >= frame->results->size()) return;
    HitList* results = frame->results;
    SearchHit* hit = &(*results)[size_t(i)];
    if (HistoryNode* node = FindHistoryByHit(hit)) {
        ShowHistoryNode(node, nullptr, results);
        return;
    }
    const bool newFrame = frame->model.display && NewWindowMode();
    FrameState* target = ShowEntry(frame, results, ReadEntryForDisplay(hit), newFrame);
    if (!target) return;
    Remember(target, nullptr, results, hit, nullptr);
    if (target != frame) {
        SelectRow(target, i);
        RefreshMenus(frame);
    }
}

// ---- History navigation ----------------------------------------------------------------

void ShowHistoryNode(HistoryNode* node, HWND after, HitList* results) {
    if (!node || !node->hit) return;
    HWND shownIn = static_cast<HWND>(node->window);
    FrameState* showing = shownIn && ::IsWindow(shownIn) ? FrameOf(shownIn) : nullptr;
    if (showing && showing->hwndFrame == shownIn && ShowsDrawnTextOf(showing, node->hit)) {
        ::ShowWindow(shownIn, SW_SHOWNORMAL);
        ::SetWindowPos(shownIn, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        showing->flashTicks = 0;
        ::SetTimer(shownIn, kFlashTimer, 200, FlashTick);
        return;
    }
    DecodedTextPtr entry = ReadEntryForDisplay(node->hit);
    if (!entry) return;
    // Shown again in new-window mode in a frame of its own, else in the
    // topmost frame.
    const bool newFrame = NewWindowMode();
    FrameState* topmost = newFrame ? nullptr : FrameOf(::FindWindowW(kFrameClass, nullptr));
    if (!newFrame && !topmost) return;
    FrameState* target = ShowEntry(topmost, results, std::move(entry), newFrame);
    if (!target) return;
    node->window = target->hwndFrame;
    int row = RowOf(target->results, node->hit);
    if (row >= 0) SelectRow(target, row);
    if (node->scrollLine) ScrollDisplay(target->model, int(node->scrollLine) - target->model.scrollPos);
    node->hit->history = node;
    RefreshMenus(target);
}

void GoBack(FrameState* frame) {
    SearchHit* hit = ShownHit(frame);
    auto* node = hit ? static_cast<HistoryNode*>(hit->history) : nullptr;
    if (HistoryNode* previous = HistoryPredecessor(node)) ShowHistoryNode(previous, nullptr, previous->results);
}

void GoForward(FrameState* frame) {
    SearchHit* hit = ShownHit(frame);
    auto* node = hit ? static_cast<HistoryNode*>(hit->history) : nullptr;
    if (HistoryNode* following = HistorySuccessor(node)) ShowHistoryNode(following, nullptr, following->results);
}

void FollowReference(FrameState* frame, DecodedText* text, LinkRecord* link) {
    if (!link || link->linkKind != kLinkReference) return;
    const SearchHit& target = link->reference.hit;
    if (target.textPosition == 0) return;  // a reference to block 0 leads nowhere
    OwnedHitList hits = SingleHitList(target, target.textPosition);
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    SearchHit* hit = &(*hits)[0];
    if (HistoryNode* node = FindHistoryByPosition(hit)) {
        ShowHistoryNode(node, nullptr, node->results);
        return;
    }
    DecodedTextPtr entry = ReadEntryForDisplay(hit);
    if (!entry) return;
    EnsureRowHeading(*hit);
    // The parent is the entry that holds the reference (in serial view the
    // text clicked in, remembered now if it is not yet, with its heading for
    // the history window; a neighbour text hands its own hit to the node);
    // going back returns to the line where it was clicked.
    DecodedText* clicked = text && text->source ? text : frame->model.display;
    if (clicked && clicked->source && !clicked->source->history) EnsureRowHeading(*clicked->source);
    HistoryNode* parent = HistoryNodeOfText(frame->hwndFrame, clicked);
    if (parent) {
        int above = 0;
        for (DecodedText* t = frame->model.display; t && t != text; t = t->next) above += t->height;
        const int line = frame->model.scrollPos - above / std::max(1, int(frame->model.lineHeight));
        parent->scrollLine = uint16_t(std::max(0, line));
    }
    // In place the frame keeps its list beside the followed entry.
    const bool newFrame = NewWindowMode();
    FrameState* shownIn = ShowEntry(frame, newFrame ? nullptr : frame->results, std::move(entry), newFrame);
    if (!shownIn) return;
    Remember(shownIn, parent, nullptr, hit, std::move(hits));
    if (shownIn != frame) RefreshMenus(frame);
}

void ShowStreamJump(FrameState* frame) {
    std::unique_ptr<SearchHit> hit = TakeStreamJump(frame->hwndFrame);
    if (!hit || !hit->subbook) return;
    Subbook* subbook = hit->subbook;
    const bool stream = subbook->catalog && subbook->catalog->mediaKind >= kStreamMediaKind;
    // The book is chosen as from the books menu (a stream opens in the
    // window), but a selected book stays selected.
    if (IsStreamSubbook(subbook)) HandleBookCommand(frame, subbook->subbookId);
    else if (!stream) SelectJumpTarget(frame, subbook);
    RefreshMenus(frame);
    const uint32_t position = hit->textPosition;
    if (position == 0) return;  // only the book
    if (stream) {
        // A stream position has no text to show: the stream plays from it.
        if (HWND window = StreamWindowOf(frame->hwndFrame))
            ::SendMessageW(window, WM_COMMAND, IDM_STREAM_SET_OFFSET, LPARAM(position));
        return;
    }
    OwnedHitList hits = SingleHitList(*hit, position);
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    ShowResults(std::move(hits), frame);
}

// ---- Pages ---------------------------------------------------------------------------------

void ShowPreviousPage(FrameState* frame) {
    SearchHit* shown = ShownHit(frame);
    if (!shown) return;
    // A text file that cannot be opened (the disc was taken out) ends the
    // command without a message; only a scan that finds nothing is reported.
    if (!OpenTextFile(shown->subbook)) return;
    const int64_t position = FindPreviousText(shown, frame->hwndFrame);  // reports its own failure
    if (position < 0) return;
    OwnedHitList hits = SingleHitList(*shown, uint32_t(position));
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    ShowResults(std::move(hits), frame);
}

void ShowNextPage(FrameState* frame) {
    SearchHit* shown = ShownHit(frame);
    if (!shown || !frame->model.display->nextPosition) return;
    OwnedHitList hits = SingleHitList(*shown, frame->model.display->nextPosition);
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    ShowResults(std::move(hits), frame);
}

// ---- Arrangement ----------------------------------------------------------------------------

void ShowAllFrames(bool restore) {
    for (HWND w : FramesInOrder(false)) ::ShowWindow(w, restore ? SW_RESTORE : SW_MINIMIZE);
}

void CloseOtherFrames(FrameState* frame) {
    for (HWND w : FramesInOrder(false)) {
        if (w != frame->hwndFrame) ::DestroyWindow(w);
    }
    std::vector<HWND> pictures;
    for (HWND w = ::FindWindowExW(nullptr, nullptr, kPictureWindowClass, nullptr); w;
         w = ::FindWindowExW(nullptr, w, kPictureWindowClass, nullptr)) {
        pictures.push_back(w);
    }
    for (HWND w : pictures) ::DestroyWindow(w);
}

void CascadeFrames() {
    std::vector<HWND> frames = FramesInOrder(true);
    std::vector<ArrangedRect> rects = CascadeRects(CurrentWorkArea(), int(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        ::SetWindowPos(frames[i], nullptr, rects[i].x, rects[i].y, rects[i].width, rects[i].height, SWP_NOZORDER);
        ::SetFocus(frames[i]);
    }
}

void TileFrames() {
    std::vector<HWND> frames = FramesInOrder(true);
    std::vector<ArrangedRect> rects = TileRects(CurrentWorkArea(), int(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        ::SetWindowPos(frames[i], nullptr, rects[i].x, rects[i].y, rects[i].width, rects[i].height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
