// The display model: preparing texts, laying them out into lines, the scroll
// state and serial view.
#include "text/display_model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/report.h"
#include "platform/sjis.h"
#include "text/book_section.h"
#include "text/escape_codes.h"

namespace {

constexpr int kMargin = 2;
// Serial view reads at most this many texts in one update or scroll, so that
// a run of empty texts cannot keep it reading.
constexpr int kMaxTextsPerStep = 256;

const TextMeasure& MeasureOf(const DisplayModel& model) {
    return model.measure ? *model.measure : DefaultTextMeasure();
}

int LinesOf(int pixels, int lineHeight) { return lineHeight > 0 ? pixels / lineHeight : 0; }

void RecomputeScrollMax(DisplayModel& model) {
    model.scrollMax = std::max(0, LinesOf(model.contentHeight, model.lineHeight) -
                                      LinesOf(model.clientHeight, model.lineHeight));
}

void SetOffset(DisplayModel& model) { model.scrollOffset = -model.scrollPos * model.lineHeight; }

bool IsSerial(const DisplayModel& model) { return (model.flags & kFrameSerialView) != 0; }

bool HeadingIsCopyright(const SearchHit* hit) { return hit && hit->heading == kCopyrightHeading; }

// The 16-bit word at a position of the subbook's text file.
bool ReadWordAt(const Subbook* subbook, uint32_t position, uint16_t& w) {
    BookFile file = OpenTextFile(subbook);
    uint8_t bytes[2];
    if (!file || !file.Seek(position) || !ReadExact(file, bytes, 2)) return false;
    w = DecodeU16(bytes);
    return true;
}

const IndexEntry* TextArea(const SearchHit* hit) {
    return (hit && hit->subbook) ? FindIndexEntry(hit->subbook, kIndexText) : nullptr;
}

int LayoutChain(DisplayModel& model) {
    int top = 0;
    for (DecodedText* t = model.display; t; t = t->next) top += LayoutText(model, t, top);
    model.contentHeight = top;
    RecomputeScrollMax(model);
    return top;
}

// A text whose lines are in the visible part of the pane is kept like a
// drawn one, so that a model without a painter never drops what is shown.
bool IsPinned(const DisplayModel& model, const DecodedText* text, int textTop) {
    if (text->viewFlags & (kViewHasSelection | kViewDrawn)) return true;
    int viewTop = model.scrollPos * model.lineHeight;
    int viewBottom = viewTop + model.clientHeight;
    return textTop < viewBottom && textTop + text->height > viewTop;
}

// Reads the text at a position as a neighbour of the first text.
DecodedText* ReadNeighbour(DisplayModel& model, uint32_t position) {
    const SearchHit* first = model.display ? model.display->source : nullptr;
    if (!first) return nullptr;
    std::unique_ptr<SearchHit> hit(new (std::nothrow) SearchHit);
    if (!hit) {
        ReportString(kStrNoMemory, model.host ? model.host->Owner() : nullptr);
        return nullptr;
    }
    hit->textPosition = position;
    hit->headingPosition = 0;
    hit->subbook = first->subbook;
    hit->decoded = nullptr;
    hit->history = nullptr;
    hit->count = 1;
    hit->flags = uint8_t((first->flags & ~(kHitRemembered | kHitOwnText)) | kHitLast);
    DecodedText* text = ReadEntryText(hit.get());
    if (!text) return nullptr;
    text->ownedSource = std::move(hit);
    PrepareForDisplay(text);
    LoadGaijiForText(text);
    return text;
}

void SetRange(DisplayModel& model) {
    if (model.host) model.host->SetScrollRange(model.scrollMax, model.scrollPos, model.scrollMax > 0);
}

}  // namespace

int TextMeasure::ItemWidth(const DisplayItem& item, int charWidth) const {
    if (item.IsSingleByte()) {
        if (item.code[0] == kItemSoundPlaceholder || item.code[0] == kItemPicturePlaceholder) return charWidth;
        return charWidth / 2;
    }
    return (item.attributes.charFormat & kFormatSizeMask) == kSizeNormal ? charWidth : charWidth / 2;
}

const TextMeasure& DefaultTextMeasure() {
    static const TextMeasure measure;
    return measure;
}

int RowItemAdvance(const DisplayItem& item, int charWidth) {
    const bool full = !item.IsSingleByte() && (item.attributes.charFormat & kFormatSizeMask) == kSizeNormal;
    return full ? charWidth : charWidth / 2;
}

int RowHeadingWidth(const SearchHit& hit, int charWidth) {
    if (!hit.decoded) return int(hit.heading.size()) * (charWidth / 2);
    int width = 0;
    for (const DisplayItem& item : hit.decoded->items) width += RowItemAdvance(item, charWidth);
    return width;
}

int RowTitleWidth(const char* title, int charWidth) { return title ? int(std::strlen(title)) * charWidth / 2 : 0; }

DecodedText* LastText(const DisplayModel& model) {
    DecodedText* t = model.display;
    while (t && t->next) t = t->next;
    return t;
}

void ClearDisplay(DisplayModel& model) {
    DecodedText* t = model.display;
    while (t) {
        DecodedText* next = t->next;
        ReleaseDecodedText(t);
        t = next;
    }
    model.display = nullptr;
    model.textCount = 0;
    model.contentHeight = 0;
    model.scrollPos = model.scrollMax = model.scrollOffset = 0;
}

void SetDisplayText(DisplayModel& model, DecodedText* text) {
    ClearDisplay(model);
    model.display = text;
    for (DecodedText* t = text; t; t = t->next) ++model.textCount;
}

void PrepareForDisplay(DecodedText* text) {
    if (!text) return;
    std::vector<DisplayItem>& items = text->items;
    size_t kept = 0;
    int pendingIndent = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        DisplayItem item = items[i];
        ItemAttributes& a = item.attributes;
        if (a.layoutFlags & kLayoutIndentMarker) {
            pendingIndent = IndentValue(a.layoutFlags);
            continue;
        }
        if (pendingIndent >= 0) {
            a.layoutFlags = (a.layoutFlags & ~0x00FF0000u) | kLayoutIndentMarker | (uint32_t(pendingIndent) << 16);
            pendingIndent = -1;
        }
        if (item.link) a.textColour = kLinkTextColour;
        if ((a.charFormat & kFormatSizeMask) == kSizeNarrow && !item.IsGaiji() && !item.IsSingleByte()) {
            if (uint8_t ascii = AsciiOfWideCode(item.Code())) {
                item.code[0] = ascii;
                item.code[1] = 0;
                a.charFormat &= ~kFormatSizeMask;
            }
        }
        items[kept++] = item;
    }
    items.resize(kept);
    text->itemCount = int32_t(kept);
}

int LayoutText(DisplayModel& model, DecodedText* text, int top) {
    if (!text) return 0;
    const TextMeasure& measure = MeasureOf(model);
    std::vector<DisplayItem>& items = text->items;
    const int w = model.clientWidth;
    // Widths first, then the width of each keep-together run from every item
    // to its end, so that layout stays linear.
    std::vector<int> runWidth(items.size());
    for (size_t i = items.size(); i-- > 0;) {
        DisplayItem& item = items[i];
        int width = item.IsNewline() ? 0 : measure.ItemWidth(item, model.charWidth);
        if (!item.IsNewline()) item.width = int16_t(width);
        uint32_t group = item.attributes.layoutFlags & kLayoutGroupMask;
        runWidth[i] = width;
        if (group != 0 && i + 1 < items.size() &&
            (items[i + 1].attributes.layoutFlags & kLayoutGroupMask) == group) {
            runWidth[i] += runWidth[i + 1];
        }
    }
    int x = kMargin, y = top + kMargin, indent = 0;
    bool atLineStart = true;
    for (size_t i = 0; i < items.size(); ++i) {
        DisplayItem& item = items[i];
        if (item.attributes.layoutFlags & kLayoutIndentMarker) {
            indent = model.charWidth * std::max(IndentValue(item.attributes.layoutFlags) - 1, 0);
            if (atLineStart) x = indent + kMargin;
        }
        if (item.IsNewline()) {
            item.x = x;
            item.y = y;
            x = indent + kMargin;
            y += model.lineHeight;
            atLineStart = true;
            continue;
        }
        if (x + runWidth[i] >= w - kMargin) {
            x = indent + kMargin;
            y += model.lineHeight;
        }
        item.x = x;
        item.y = y;
        x += item.width;
        atLineStart = false;
    }
    text->height = y - top;
    return text->height;
}

void UpdateDisplay(DisplayModel& model) {
    if (model.host) model.host->SaveWindowRect();
    if (!IsSerial(model)) {
        model.contentHeight = model.display ? LayoutText(model, model.display, 0) : 0;
        model.scrollPos = model.scrollOffset = 0;
        if (model.clientHeight >= model.contentHeight) {
            model.scrollMax = 0;
            if (model.host) model.host->SetScrollRange(0, 0, false);
            return;
        }
        model.scrollMax = LinesOf(model.contentHeight, model.lineHeight) - LinesOf(model.clientHeight, model.lineHeight);
        SetRange(model);
        return;
    }
    LayoutChain(model);
    for (int read = 0; read < kMaxTextsPerStep && (model.flags & kFrameFollowingText) && model.scrollMax <= 0;
         ++read) {
        DecodedText* last = LastText(model);
        if (!last || last->nextPosition == 0) break;
        DecodedText* text = ReadNeighbour(model, last->nextPosition);
        if (!text) {
            model.flags &= ~kFrameFollowingText;
            break;
        }
        last->next = text;
        ++model.textCount;
        LayoutChain(model);
        if (!HasFollowingText(model)) {
            model.flags &= ~kFrameFollowingText;
            break;
        }
        model.flags |= kFrameFollowingText;
    }
    model.scrollPos = std::clamp(model.scrollPos, 0, model.scrollMax);
    SetOffset(model);
    SetRange(model);
}

namespace {

int MoveBy(DisplayModel& model, int n) {
    int move = n <= 0 ? -std::min(-n, model.scrollPos) : std::min(n, model.scrollMax - model.scrollPos);
    move = n <= 0 ? std::min(move, 0) : std::max(move, 0);
    model.scrollPos += move;
    SetOffset(model);
    return move;
}

// Serial view, scrolling up past the top: puts previous texts in front.
// Returns true when the chain changed.
bool ReadPreviousTexts(DisplayModel& model, int n) {
    bool changed = false;
    for (int read = 0; read < kMaxTextsPerStep && model.scrollPos + n < 0 && (model.flags & kFramePreviousText);
         ++read) {
        int64_t position = FindPreviousText(model.display->source, model.host ? model.host->Owner() : nullptr);
        if (position < 0) {
            model.flags &= ~kFramePreviousText;
            break;
        }
        DecodedText* text = ReadNeighbour(model, uint32_t(position));
        if (!text) {
            model.flags &= ~kFramePreviousText;
            break;
        }
        text->next = model.display;
        model.display = text;
        ++model.textCount;
        changed = true;
        LayoutChain(model);
        model.scrollPos += LinesOf(text->height, model.lineHeight);
        if (HasPreviousText(model)) {
            model.flags |= kFramePreviousText;
        } else {
            model.flags &= ~kFramePreviousText;
            break;
        }
    }
    // Kept in place, the shown text would sit below the top even when the
    // whole chain fits the pane and there is nothing to scroll.
    if (changed && model.scrollPos > model.scrollMax) {
        model.scrollPos = model.scrollMax;
        SetOffset(model);
    }
    return changed;
}

bool DropTextsAtEnd(DisplayModel& model) {
    bool changed = false;
    while (model.contentHeight > 2 * model.clientHeight && model.display && model.display->next) {
        DecodedText* beforeLast = model.display;
        int top = 0;
        while (beforeLast->next->next) {
            top += beforeLast->height;
            beforeLast = beforeLast->next;
        }
        top += beforeLast->height;
        DecodedText* last = beforeLast->next;
        if (IsPinned(model, last, top)) break;
        beforeLast->next = nullptr;
        model.contentHeight -= last->height;
        ReleaseDecodedText(last);
        model.flags |= kFrameFollowingText;
        --model.textCount;
        RecomputeScrollMax(model);
        changed = true;
    }
    return changed;
}

bool ReadFollowingTexts(DisplayModel& model, int n) {
    bool changed = false;
    for (int read = 0; read < kMaxTextsPerStep && model.scrollPos + n > model.scrollMax &&
                       (model.flags & kFrameFollowingText);
         ++read) {
        DecodedText* last = LastText(model);
        DecodedText* text = (last && last->nextPosition) ? ReadNeighbour(model, last->nextPosition) : nullptr;
        if (!text) {
            model.flags &= ~kFrameFollowingText;
            break;
        }
        last->next = text;
        ++model.textCount;
        changed = true;
        model.contentHeight += LayoutText(model, text, model.contentHeight);
        RecomputeScrollMax(model);
        if (HasFollowingText(model)) {
            model.flags |= kFrameFollowingText;
        } else {
            model.flags &= ~kFrameFollowingText;
            break;
        }
    }
    return changed;
}

bool DropTextsAtFront(DisplayModel& model) {
    bool changed = false;
    while (2 * model.clientHeight < model.contentHeight && model.display && model.display->next &&
           !IsPinned(model, model.display, 0)) {
        DecodedText* dropped = model.display;
        model.display = dropped->next;
        model.scrollPos = std::max(0, model.scrollPos - LinesOf(dropped->height, model.lineHeight));
        ReleaseDecodedText(dropped);
        model.flags |= kFramePreviousText;
        --model.textCount;
        LayoutChain(model);
        model.scrollPos = std::min(model.scrollPos, model.scrollMax);
        SetOffset(model);
        changed = true;
    }
    return changed;
}

}  // namespace

int ScrollDisplay(DisplayModel& model, int lines) {
    if (!model.display) return 0;
    if (!IsSerial(model)) {
        int move = MoveBy(model, lines);
        if (model.host) {
            model.host->SetScrollPosition(model.scrollPos);
            if (move != 0) model.host->ScrollContents(-move * model.lineHeight);
            model.host->RecordScrollPosition(model.scrollPos);
        }
        return move;
    }
    bool changed = false;
    int before = model.scrollPos;
    if (lines <= 0 && model.scrollPos + lines < 0 && (model.flags & kFramePreviousText)) {
        changed |= ReadPreviousTexts(model, lines);
        before = model.scrollPos;
        MoveBy(model, lines);
        changed |= DropTextsAtEnd(model);
    } else if (lines > 0 && model.scrollPos + lines > model.scrollMax && (model.flags & kFrameFollowingText)) {
        changed |= ReadFollowingTexts(model, lines);
        before = model.scrollPos;
        MoveBy(model, lines);
        int beforeDrop = model.scrollPos;
        changed |= DropTextsAtFront(model);
        before -= beforeDrop - model.scrollPos;  // the lines dropped are not a move
    } else {
        MoveBy(model, lines);
    }
    int move = model.scrollPos - before;
    if (model.host) {
        if (changed) SetRange(model);
        model.host->SetScrollPosition(model.scrollPos);
        if (move != 0 || changed) model.host->ScrollContents(-move * model.lineHeight);
    }
    return move;
}

int ScrollBarLines(const DisplayModel& model, int code, int32_t thumb) {
    int pageLines = LinesOf(model.clientHeight, model.lineHeight);
    int page = pageLines > 1 ? pageLines - 1 : pageLines;
    switch (code) {
        case kScrollLineUp: return -1;
        case kScrollLineDown: return 1;
        case kScrollPageUp: return -page;
        case kScrollPageDown: return page;
        case kScrollThumbTrack: return thumb - model.scrollPos;
        default: return 0;
    }
}

void OnScrollBar(DisplayModel& model, int code, int32_t thumb) {
    int lines = ScrollBarLines(model, code, thumb);
    if (lines != 0) ScrollDisplay(model, lines);
}

void AutoScroll(DisplayModel& model, int y) {
    if (y < 0) ScrollDisplay(model, -1);
    else if (y >= model.clientHeight) ScrollDisplay(model, 1);
}

int HasPreviousText(const DisplayModel& model) {
    const DecodedText* first = model.display;
    if (!first || !first->source || !first->source->subbook) return 0;
    const SearchHit* hit = first->source;
    if (HeadingIsCopyright(hit)) return 0;
    if (const IndexEntry* area = TextArea(hit)) {
        uint64_t start = area->startPage == 0 ? 0 : BlockOffset(area->startPage);
        if (start >= hit->textPosition) return 0;
    }
    if (hit->textPosition < 2) return 0;
    uint16_t w;
    if (!ReadWordAt(hit->subbook, hit->textPosition - 2, w)) return 0;
    return w != textcodes::kNestedText && w != textcodes::kNestedTextEnd;
}

int HasFollowingText(const DisplayModel& model) {
    const DecodedText* first = model.display;
    if (!first) return 0;
    const DecodedText* text = IsSerial(model) ? LastText(model) : first;
    const SearchHit* hit = text->source;
    if (!hit || !hit->subbook) return 0;
    if (HeadingIsCopyright(first->source) || HeadingIsCopyright(hit)) return 0;
    if (const IndexEntry* area = TextArea(hit)) {
        uint64_t end = uint64_t(area->startPage) + area->pageCount;
        uint64_t endByte = end == 0 ? 0 : (end - 1) * kBlockSize;
        if (text->nextPosition >= endByte) return 0;
    }
    if (text->nextPosition == 0) return 0;
    uint16_t w;
    if (!ReadWordAt(hit->subbook, text->nextPosition, w)) return 0;
    return w != textcodes::kNestedText && w != textcodes::kNestedTextEnd;
}
