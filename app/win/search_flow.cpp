// From the search word to what the user sees: searching, the not-found
// message, where hits and entries are shown, the history navigation, the
// previous and next page, and the arrangement of the frames.
#include <windows.h>

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "app/arrange.h"
#include "app/display_selection.h"
#include "app/keyword_history.h"
#include "app/shell_text.h"
#include "app/win/app.h"
#include "book/book.h"
#include "platform/report.h"
#include "text/text.h"

namespace {

constexpr size_t kSearchWordBytes = 255;
constexpr UINT_PTR kFlashTimer = 1;

// Set when SearchAndReport enabled the frames itself (no hits), so that its
// caller does not enable them a second time.
bool g_enabledBySearch = false;

std::map<HWND, int> g_flashTicks;  // frame -> ticks of its caption flash

void CALLBACK FlashTick(HWND hwnd, UINT, UINT_PTR, DWORD) {
    int tick = ++g_flashTicks[hwnd];
    ::FlashWindow(hwnd, (tick % 2) == 1 ? TRUE : FALSE);
    if (tick >= 4) {
        ::KillTimer(hwnd, kFlashTimer);
        g_flashTicks.erase(hwnd);
        ::SetFocus(hwnd);
    }
}

bool ShowsDrawnTextOf(FrameState* frame, const SearchHit* hit) {
    for (DecodedText* text = frame->model.display; text; text = text->next) {
        if (text->source == hit && (text->viewFlags & kViewDrawn)) return true;
    }
    return false;
}

HitList* SingleHitList(const SearchHit& from, uint32_t position) {
    auto list = std::unique_ptr<HitList>(new (std::nothrow) HitList());
    if (!list) return nullptr;
    SearchHit hit;
    hit.subbook = from.subbook;
    hit.textPosition = position;
    hit.headingPosition = 0;
    // Not remembered, no own heading: the copy starts a life of its own.
    hit.flags = uint8_t((from.flags & ~(kHitRemembered | kHitShowsHeading)) | kHitLast);
    hit.count = 1;
    try {
        list->hits.push_back(std::move(hit));
    } catch (...) {
        return nullptr;
    }
    return list.release();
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

void RememberSingle(FrameState* frame, HitList* hits) {
    HistoryNode* node = AddHistoryNode(frame->hwndFrame, nullptr, nullptr, &(*hits)[0]);
    AdoptSingleHitList(node, hits);
    RefreshMenus(frame);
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

HitList* SearchWithFramesDisabled(const std::string& word, FrameState* frame, int interactive) {
    DisableAllFrames();
    HitList* hits = SearchAndReport(word, frame, interactive);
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

DecodedText* ReadEntryForDisplay(SearchHit* hit) {
    DecodedText* text = ReadEntryText(hit);
    if (!text) return nullptr;
    PrepareForDisplay(text);
    LoadGaijiForText(text);
    return text;
}

void RunSearch(FrameState* frame, int interactive) {
    std::string word = WindowTextSjis(SearchEdit(frame), kSearchWordBytes);
    if (IsBlankWord(word) && frame->selStart) word = CutAtCharacter(SelectedText(frame->model, {frame->selAnchor, frame->selStart, frame->selEnd}), kSearchWordBytes);
    if (IsBlankWord(word)) {
        if (interactive) ShowStringBox(frame->hwndFrame, IDS_NO_SEARCH_WORD);
        return;
    }
    HitList* hits = SearchWithFramesDisabled(word, frame, interactive);
    if (hits) ShowResults(hits, frame);
}

HitList* SearchAndReport(const std::string& word, FrameState* frame, int interactive) {
    SearchRequest request;
    request.SetWord(word.c_str());
    CurrentKeywordHistory().Add(CutAtCharacter(word, kKeywordMaxBytes));

    AppState& app = App();
    app.searchBusy = true;
    HitListPtr found = RunIndexSearch(request, frame->bookSelection, frame->searchMethod, frame->hwndFrame);
    app.searchBusy = false;
    if (found) return found.release();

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

void ShowResults(HitList* hits, FrameState* frame) {
    if (!hits || hits->size() == 0) {
        FreeHitList(hits);
        return;
    }
    if (App().searchLimit > 0 && hits->size() > size_t(App().searchLimit)) {
        HitListPtr cut = ApplySearchLimit(HitListPtr(hits), App().searchLimit);
        if (!cut) return;  // out of memory, reported by the cut
        hits = cut.release();
    }
    const bool single = hits->size() == 1;
    SearchHit* hit = &(*hits)[0];
    const bool busy = frame->results || frame->model.display;

    if (single) {
        if (busy) {
            if (HistoryNode* node = FindHistoryByPosition(hit)) {
                if (!frame->results) node->scrollLine = 0;
                FreeHitList(hits);
                ShowHistoryNode(node, nullptr, node->results);
                return;
            }
        }
        DecodedText* entry = ReadEntryForDisplay(hit);
        if (!entry) {
            FreeHitList(hits);
            return;
        }
        if (busy && NewWindowMode()) {
            HWND created = CreateFrame(App().instance, nullptr, entry);
            if (!created) {
                ReleaseDecodedText(entry);
                FreeHitList(hits);
                return;
            }
            RememberSingle(FrameOf(created), hits);
            return;
        }
        if (busy) ClearFrame(frame);
        if (!ShowInFrame(frame, nullptr, entry)) {
            ReleaseDecodedText(entry);
            FreeHitList(hits);
            return;
        }
        RememberSingle(frame, hits);
        return;
    }

    if (busy) {
        if (HistoryNode* node = FindHistoryByList(hits)) {
            FreeHitList(hits);
            ShowHistoryNode(node, nullptr, node->results);
            return;
        }
    }
    FrameState* target = frame;
    if (busy && NewWindowMode()) {
        HWND created = CreateFrame(App().instance, hits, nullptr);
        if (!created) {
            FreeHitList(hits);
            return;
        }
        target = FrameOf(created);
    } else {
        if (busy) ClearFrame(frame);
        if (!ShowInFrame(frame, hits, nullptr)) {
            FreeHitList(hits);
            return;
        }
    }
    SelectRow(target, 0);
    RefreshMenus(target);
    ShowSelectedHit(target);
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
    DecodedText* entry = ReadEntryForDisplay(hit);
    if (!entry) return;
    if (!frame->model.display) {
        if (!ShowInFrame(frame, nullptr, entry)) {
            ReleaseDecodedText(entry);
            return;
        }
        AddHistoryNode(frame->hwndFrame, nullptr, results, hit);
    } else if (NewWindowMode()) {
        HWND created = CreateFrame(App().instance, results, entry);
        if (!created) {
            ReleaseDecodedText(entry);
            return;
        }
        FrameState* other = FrameOf(created);
        AddHistoryNode(created, nullptr, results, hit);
        SelectRow(other, i);
        RefreshMenus(other);
    } else {
        ReleaseShownEntry(frame);
        if (!ShowInFrame(frame, nullptr, entry)) {
            ReleaseDecodedText(entry);
            return;
        }
        AddHistoryNode(frame->hwndFrame, nullptr, results, hit);
    }
    RefreshMenus(frame);
}

// ---- History navigation ----------------------------------------------------------------

void ShowHistoryNode(HistoryNode* node, HWND after, HitList* results) {
    if (!node || !node->hit) return;
    HWND shownIn = static_cast<HWND>(node->window);
    FrameState* showing = shownIn && ::IsWindow(shownIn) ? FrameOf(shownIn) : nullptr;
    if (showing && showing->hwndFrame == shownIn && ShowsDrawnTextOf(showing, node->hit)) {
        ::ShowWindow(shownIn, SW_SHOWNORMAL);
        ::SetWindowPos(shownIn, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        g_flashTicks[shownIn] = 0;
        ::SetTimer(shownIn, kFlashTimer, 200, FlashTick);
        return;
    }
    DecodedText* entry = ReadEntryForDisplay(node->hit);
    if (!entry) return;
    FrameState* target = nullptr;
    if (NewWindowMode()) {
        HWND created = CreateFrame(App().instance, results, entry);
        if (!created) {
            ReleaseDecodedText(entry);
            return;
        }
        target = FrameOf(created);
        node->window = created;
    } else {
        target = FrameOf(::FindWindowW(kFrameClass, nullptr));
        if (!target) {
            ReleaseDecodedText(entry);
            return;
        }
        if (results && results == target->results) {
            ReleaseShownEntry(target);
        } else {
            ClearFrame(target);
            if (results) ShowInFrame(target, results, nullptr);
        }
        node->window = target->hwndFrame;
        if (!ShowInFrame(target, nullptr, entry)) {
            ReleaseDecodedText(entry);
            return;
        }
    }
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
    HitList* hits = SingleHitList(target, target.textPosition);
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    SearchHit* hit = &(*hits)[0];
    if (HistoryNode* node = FindHistoryByPosition(hit)) {
        FreeHitList(hits);
        ShowHistoryNode(node, nullptr, node->results);
        return;
    }
    DecodedText* entry = ReadEntryForDisplay(hit);
    if (!entry) {
        FreeHitList(hits);
        return;
    }
    if (DecodedText* heading = ReadHeadings(hit, 1)) {
        PrepareForDisplay(heading);
        hit->decoded = heading;
    }
    // The parent is the entry that holds the reference; going back returns
    // to the line where it was clicked.
    SearchHit* from = text && text->source ? text->source : ShownHit(frame);
    auto* parent = from ? static_cast<HistoryNode*>(from->history) : nullptr;
    if (!parent && from) parent = AddHistoryNode(frame->hwndFrame, nullptr, nullptr, from);
    if (parent) {
        int above = 0;
        for (DecodedText* t = frame->model.display; t && t != text; t = t->next) above += t->height;
        const int line = frame->model.scrollPos - above / std::max(1, int(frame->model.lineHeight));
        parent->scrollLine = uint16_t(std::max(0, line));
    }
    HistoryNode* node = nullptr;
    if (NewWindowMode()) {
        HWND created = CreateFrame(App().instance, nullptr, entry);
        if (!created) {
            ReleaseDecodedText(entry);
            FreeHitList(hits);
            return;
        }
        node = AddHistoryNode(created, parent, nullptr, hit);
        RefreshMenus(FrameOf(created));
    } else {
        ReleaseShownEntry(frame);
        if (!ShowInFrame(frame, nullptr, entry)) {
            ReleaseDecodedText(entry);
            FreeHitList(hits);
            return;
        }
        node = AddHistoryNode(frame->hwndFrame, parent, nullptr, hit);
    }
    AdoptSingleHitList(node, hits);
    RefreshMenus(frame);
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
    HitList* hits = SingleHitList(*shown, uint32_t(position));
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    ShowResults(hits, frame);
}

void ShowNextPage(FrameState* frame) {
    SearchHit* shown = ShownHit(frame);
    if (!shown || !frame->model.display->nextPosition) return;
    HitList* hits = SingleHitList(*shown, frame->model.display->nextPosition);
    if (!hits) {
        ShowStringBox(frame->hwndFrame, IDS_NO_MEMORY);
        return;
    }
    ShowResults(hits, frame);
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
