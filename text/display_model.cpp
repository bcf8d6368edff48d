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

// Pixels kept free at the left and right of the lines and above the first line of each text.
constexpr int kMargin = 2;
// Serial view reads at most this many texts in one update or scroll, so that
// a run of empty texts cannot keep it reading.
constexpr int kMaxTextsPerStep = 256;

const TextMeasure& MeasureOf(const DisplayModel& model) {
    return model.measure ? *model.measure : DefaultTextMeasure();
}

// Whole lines only: 50 pixels at a line height of 16 are 3 lines. A line height of 0 gives 0
// rather than a division by zero.
int LinesOf(int pixels, int lineHeight) { return lineHeight > 0 ? pixels / lineHeight : 0; }

// Both heights are rounded down to lines before subtracting: content of 100 and a pane of 50 at
// line height 16 give 6 - 3 = 3.
void RecomputeScrollMax(DisplayModel& model) {
    model.scrollMax = std::max(0, LinesOf(model.contentHeight, model.lineHeight) -
                                      LinesOf(model.clientHeight, model.lineHeight));
}

// scrollPos counts lines, scrollOffset is what to add to an item's y to get its place in the pane:
// position 3 at line height 16 gives -48.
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

// Lays out every text below the one before it, so item positions are coordinates in the whole
// chain. Anything that changes the front of the chain has to call this again.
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
    // Touching edges do not count as visible: with a view from 32 to 96, a text that starts at 96
    // is outside.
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
    // The neighbour takes the first hit's flags except the two that belong to that hit alone: its
    // text is read from the book, not supplied with the hit.
    hit->flags = uint8_t((first->flags & ~(kHitRemembered | kHitOwnText)) | kHitLast);
    DecodedText* text = ReadEntryText(hit.get());
    if (!text) return nullptr;
    // The text takes over its hit, so both are freed together. The hit must last that long because
    // later neighbour searches read the source of the first and last text.
    text->ownedSource = std::move(hit);
    PrepareForDisplay(text);
    LoadGaijiForText(text);
    return text;
}

void SetRange(DisplayModel& model) {
    if (model.host) model.host->SetScrollRange(model.scrollMax, model.scrollPos, model.scrollMax > 0);
}

}  // namespace

// At a charWidth of 16 a normal two-byte character takes 16, a single-byte one 8, and the sound
// and picture placeholders 16 although they are single-byte codes.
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

// Unlike TextMeasure::ItemWidth this gives placeholders half a width, like any other single-byte
// item.
int RowItemAdvance(const DisplayItem& item, int charWidth) {
    const bool full = !item.IsSingleByte() && (item.attributes.charFormat & kFormatSizeMask) == kSizeNormal;
    return full ? charWidth : charWidth / 2;
}

int RowHeadingWidth(const SearchHit& hit, int charWidth) {
    // Without a decoded text the heading is measured by its bytes, so a two-byte character comes
    // out at a full width.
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
        // Read before the release, after which t must not be touched.
        DecodedText* next = t->next;
        ReleaseDecodedText(t);
        t = next;
    }
    model.display = nullptr;
    model.textCount = 0;
    model.contentHeight = 0;
    model.scrollPos = model.scrollMax = model.scrollOffset = 0;
}

// Takes over the whole chain that starts at `text`. The old chain is released first, so `text`
// must not be part of it. Nothing is laid out here; UpdateDisplay does that.
void SetDisplayText(DisplayModel& model, DecodedText* text) {
    ClearDisplay(model);
    model.display = text;
    for (DecodedText* t = text; t; t = t->next) ++model.textCount;
}

namespace {

// An escape code kept as an item (the raw words of a media mark).
bool IsRawEscape(const DisplayItem& item) { return !item.IsGaiji() && textcodes::IsEscapeWord(item.Code()); }

// Whether a raw narrow start at `begin` has its raw end within its mark.
bool RawNarrowEndFollows(const std::vector<DisplayItem>& items, size_t begin) {
    const LinkRecord* link = items[begin].link;
    // The search stays within one mark and one line, since the narrow run is cut off at either
    // anyway.
    for (size_t i = begin + 1; i < items.size() && items[i].link == link && !items[i].IsNewline(); ++i) {
        if (!IsRawEscape(items[i])) continue;
        const uint16_t code = items[i].Code();
        if (code == textcodes::kEndNarrow) return true;
        // A second start before an end means that this one was left open.
        if (code == textcodes::kBeginNarrow) return false;
    }
    return false;
}

// `dropped` must have a link, as its kind picks the placeholder. The copy keeps that link, so the
// placeholder still leads to the sound or picture.
DisplayItem PlaceholderFor(const DisplayItem& dropped) {
    DisplayItem item = dropped;
    item.attributes.charFormat &= ~kFormatSizeMask;
    item.code[0] = dropped.link->linkKind == kLinkSound ? kItemSoundPlaceholder : kItemPicturePlaceholder;
    item.code[1] = 0;
    return item;
}

}  // namespace

// Removes the raw escape words from media marks, makes the characters between a narrow start and
// its end narrow, and leaves a placeholder for a mark with no visible item. The list is compacted
// in place: `kept` is the write index and does not pass the read index. A mark holding only a
// start and an end becomes one placeholder; with three characters between them, those three remain
// and no placeholder is added.
void FormatMediaCaptions(DecodedText* text) {
    if (!text) return;
    std::vector<DisplayItem>& items = text->items;
    size_t kept = 0;
    bool narrow = false, closed = false;
    const LinkRecord* narrowLink = nullptr;
    const LinkRecord* lastKeptLink = nullptr;
    // A mark whose items were all dropped so far: its placeholder, written
    // when the mark ends without a kept item. Each stands for a dropped
    // item, so writing it never overtakes the reading.
    bool placeholderPending = false;
    DisplayItem placeholder;
    for (size_t i = 0; i < items.size(); ++i) {
        DisplayItem item = items[i];
        // Written before the new item is looked at, so that the placeholder stays in its mark's
        // place.
        if (placeholderPending && item.link != placeholder.link) {
            items[kept++] = placeholder;
            lastKeptLink = placeholder.link;
            placeholderPending = false;
        }
        if (IsRawEscape(item)) {
            const uint16_t code = item.Code();
            if (code == textcodes::kBeginNarrow) {
                narrow = true;
                narrowLink = item.link;
                closed = RawNarrowEndFollows(items, i);
            } else if (code == textcodes::kEndNarrow) {
                narrow = false;
            }
            // One placeholder per mark at most: none if the mark has already kept an item, and
            // none while one is waiting.
            if (item.link && item.link != lastKeptLink && !placeholderPending) {
                placeholder = PlaceholderFor(item);
                placeholderPending = true;
            }
            continue;
        }
        // A run is left at the end of its mark or line. One without a raw end also stops at the
        // first character that has no ASCII form, so a forgotten end does not narrow the Japanese
        // text that follows.
        if (narrow && (item.link != narrowLink || item.IsNewline() ||
                       (!closed && (item.IsGaiji() || item.IsSingleByte() || !AsciiOfWideCode(item.Code()))))) {
            narrow = false;
        }
        if (narrow && !item.IsGaiji() && !item.IsSingleByte() &&
            (item.attributes.charFormat & kFormatSizeMask) == kSizeNormal) {
            item.attributes.charFormat |= kSizeNarrow;
        }
        // The mark has a visible item after all, so its placeholder is dropped.
        if (placeholderPending && item.link == placeholder.link) placeholderPending = false;
        lastKeptLink = item.link;
        items[kept++] = item;
    }
    // The last mark has no following item to trigger the write in the loop.
    if (placeholderPending) items[kept++] = placeholder;
    items.resize(kept);
    text->itemCount = int32_t(kept);
}

// Turns freshly read items into the form that layout expects. It must run once per text: the first
// pass moves each indent marker onto the item after it, and a second pass would take that item for
// a bare marker and remove it.
void PrepareForDisplay(DecodedText* text) {
    if (!text) return;
    // Has to come first, because the narrow size it sets is what the loop below turns into
    // single-byte characters.
    FormatMediaCaptions(text);
    std::vector<DisplayItem>& items = text->items;
    size_t kept = 0;
    int pendingIndent = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        DisplayItem item = items[i];
        ItemAttributes& a = item.attributes;
        if (a.layoutFlags & kLayoutIndentMarker) {
            // Of several markers in a row the last one wins, and a marker with no item after it is
            // lost.
            pendingIndent = IndentValue(a.layoutFlags);
            continue;
        }
        if (pendingIndent >= 0) {
            // Bits 16 to 23 hold the indent, so a value of 3 is stored as 0x00030000; the old bits
            // are cleared first.
            a.layoutFlags = (a.layoutFlags & ~0x00FF0000u) | kLayoutIndentMarker | (uint32_t(pendingIndent) << 16);
            pendingIndent = -1;
        }
        if (item.link) a.textColour = kLinkTextColour;
        if ((a.charFormat & kFormatSizeMask) == kSizeNarrow && !item.IsGaiji() && !item.IsSingleByte()) {
            // A wide "Ａ" becomes the single byte 'A'; a result of 0 means that there is no ASCII
            // form and the item stays as it is. The size is cleared because a single-byte item is
            // half a width already.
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

namespace {

bool IsAsciiLetterOrDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character of a word that is kept together: a narrow Latin letter or
// digit (single-byte after PrepareForDisplay), or an apostrophe inside one.
bool IsWordCharacter(const std::vector<DisplayItem>& items, size_t i) {
    auto letter = [&](size_t k) {
        const DisplayItem& item = items[k];
        return !item.IsGaiji() && item.IsSingleByte() && IsAsciiLetterOrDigit(item.code[0]);
    };
    if (letter(i)) return true;
    const DisplayItem& item = items[i];
    // The apostrophe in "don't" joins its two halves, while one at the start or end of a word is
    // not part of it.
    return !item.IsGaiji() && item.IsSingleByte() && item.code[0] == '\'' && i > 0 && i + 1 < items.size() &&
           letter(i - 1) && letter(i + 1);
}

// Punctuation that Japanese typesetting keeps off the start of a line.
bool IsClosingPunctuation(const DisplayItem& item) {
    if (item.IsGaiji()) return false;
    if (item.IsSingleByte()) {
        switch (item.code[0]) {
        case ',': case '.': case ':': case ';': case '?': case '!': case ')':
        case 0xA1: case 0xA3: case 0xA4: case 0xA5:  // ｡ ｣ ､ ･
            return true;
        }
        return false;
    }
    switch (item.Code()) {
    case 0x8141: case 0x8142: case 0x8143: case 0x8144: case 0x8145:  // 、。，．・
    case 0x8146: case 0x8147: case 0x8148: case 0x8149:               // ：；？！
    case 0x816A: case 0x816C: case 0x8176: case 0x8178: case 0x817A:  // ）〕」』】
        return true;
    }
    return false;
}

}  // namespace

// Gives every item its width and position and returns the height used. It works in two passes: one
// from the back to measure what must stay together, one from the front to place items and wrap.
// The items are changed in place and none is added or removed, so pointers to them stay valid.
int LayoutText(DisplayModel& model, DecodedText* text, int top) {
    if (!text) return 0;
    const TextMeasure& measure = MeasureOf(model);
    std::vector<DisplayItem>& items = text->items;
    const size_t n = items.size();
    const int w = model.clientWidth;
    const bool words = !model.characterWrap;
    // Widths first, then, from every item to its end, the width of each
    // keep-together run and each word, and where a word and a run of closing
    // punctuation end, so that layout stays linear.
    std::vector<int> runWidth(n);
    // For an item of a word, the index just past the word's end; 0 for everything else.
    std::vector<size_t> wordEnd(words ? n : 0);
    // closing[i] is the width of the run of closing marks that starts at i, and lastMark[i] the
    // width of the final mark in that run. The extra element stays 0, so that looking past the
    // last item needs no check.
    std::vector<int> closing(words ? n + 1 : 0), lastMark(words ? n + 1 : 0);
    for (size_t i = n; i-- > 0;) {
        DisplayItem& item = items[i];
        int width = item.IsNewline() ? 0 : measure.ItemWidth(item, model.charWidth);
        if (!item.IsNewline()) item.width = int16_t(width);
        uint32_t group = item.attributes.layoutFlags & kLayoutGroupMask;
        runWidth[i] = width;
        if (group != 0) {
            // The sum runs to the end of the group: three items of 16 get 48, 32 and 16.
            if (i + 1 < n && (items[i + 1].attributes.layoutFlags & kLayoutGroupMask) == group) {
                runWidth[i] += runWidth[i + 1];
            }
            // Grouped items get no word or punctuation entry, so a word stops at the edge of a
            // group.
            continue;
        }
        if (!words) continue;
        if (IsWordCharacter(items, i)) {
            const bool continues = i + 1 < n && wordEnd[i + 1] != 0;
            wordEnd[i] = continues ? wordEnd[i + 1] : i + 1;
            if (continues) runWidth[i] += runWidth[i + 1];
        }
        if (IsClosingPunctuation(item)) {
            closing[i] = width + closing[i + 1];
            lastMark[i] = closing[i + 1] ? lastMark[i + 1] : width;
        }
    }
    int x = kMargin, y = top + kMargin, indent = 0;
    bool atLineStart = true;
    for (size_t i = 0; i < n; ++i) {
        DisplayItem& item = items[i];
        if (item.attributes.layoutFlags & kLayoutIndentMarker) {
            // An indent of 1 means the left edge: at a charWidth of 16, 1 gives 0 pixels and 3
            // gives 32.
            indent = model.charWidth * std::max(IndentValue(item.attributes.layoutFlags) - 1, 0);
            // In the middle of a line a new indent only takes effect from the next line on.
            if (atLineStart) x = indent + kMargin;
        }
        if (item.IsNewline()) {
            // A newline gets a position at the end of its line but is never wrapped itself.
            item.x = x;
            item.y = y;
            x = indent + kMargin;
            y += model.lineHeight;
            atLineStart = true;
            continue;
        }
        // The rule for groups and for character wrap. Reaching the margin already wraps: in a pane
        // 100 wide, an item of 16 at x = 82 ends at 98 and goes to the next line.
        bool wrap = x + runWidth[i] >= w - kMargin;
        if (words && !(item.attributes.layoutFlags & kLayoutGroupMask)) {
            const bool lineStart = x <= indent + kMargin;
            if (closing[i] > 0) {
                // Closing punctuation stays on the line of what it closes
                // (the fit was decided with it), drawn into the margin.
                wrap = x >= w - kMargin;
            } else if (!item.IsGaiji() && item.IsSingleByte() && item.code[0] == ' ') {
                wrap = false;  // a space at the end of a line is not carried over
            } else if (wordEnd[i] != 0 && i > 0 && wordEnd[i - 1] != 0) {
                // Inside a word: it fitted from its first letter, or it is
                // wider than a line and breaks between its characters.
                wrap = x + item.width >= w - kMargin;
            } else {
                // A word or a character, with the closing punctuation after
                // it but the last mark (which may reach into the margin).
                const size_t end = wordEnd[i] ? wordEnd[i] : i + 1;
                const int unit = runWidth[i];
                const int lineWidth = w - kMargin - (indent + kMargin);
                // A word 24 wide followed by two marks of 16 has closing 32 and lastMark 16, so it
                // needs 40; the second mark may hang into the margin.
                int run = unit + (closing[end] ? closing[end] - lastMark[end] : 0);
                // A word wider than a whole line cannot be kept together, so only its first
                // character has to fit here.
                if (wordEnd[i] && unit > lineWidth) run = item.width;
                // A unit that does not fit an empty line goes on where it is.
                wrap = !lineStart && x + run >= w - kMargin;
            }
        }
        if (wrap) {
            x = indent + kMargin;
            y += model.lineHeight;
        }
        item.x = x;
        item.y = y;
        x += item.width;
        atLineStart = false;
    }
    // The margin above the text is included: three lines that each end in a newline at line height
    // 16 give 2 + 48 = 50.
    text->height = y - top;
    return text->height;
}

// Lays everything out again for the current pane. A single text goes back to its top, while serial
// view keeps its scroll position as far as the new range allows and first reads following texts
// until there is something to scroll.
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
            // Cleared on failure so that later scrolling does not try the same text again.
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
    // The new layout may have fewer lines than the old one, so the position has to be brought back
    // into range before the offset is derived from it.
    model.scrollPos = std::clamp(model.scrollPos, 0, model.scrollMax);
    SetOffset(model);
    SetRange(model);
}

void UpdateDisplayKeepingTop(DisplayModel& model) {
    // The first item on the top line of the view, in chain coordinates.
    // (The offset belongs to the last layout: the line height may be new.)
    const DisplayItem* anchor = nullptr;
    // At position 0 no anchor is needed, as the top stays the top.
    for (DecodedText* t = model.scrollPos > 0 ? model.display : nullptr; t && !anchor; t = t->next) {
        for (const DisplayItem& item : t->items) {
            if (item.y + model.scrollOffset >= 0) {
                anchor = &item;
                break;
            }
        }
    }
    UpdateDisplay(model);
    if (!anchor || model.lineHeight <= 0) return;
    // The anchor is still valid here: UpdateDisplay moves items but only appends texts. Its y now
    // belongs to the new layout, so dividing by the line height gives the line it has moved to.
    const int line = std::clamp(int(anchor->y / model.lineHeight), 0, std::max(model.scrollMax, 0));
    if (line == model.scrollPos) return;
    model.scrollPos = line;
    SetOffset(model);
    if (model.host) {
        SetRange(model);
        if (!IsSerial(model)) model.host->RecordScrollPosition(model.scrollPos);
        model.host->ScrollContents(0);
    }
}

namespace {

int MoveBy(DisplayModel& model, int n) {
    // Limits the move to the range: from position 3, a request for -5 moves -3.
    int move = n <= 0 ? -std::min(-n, model.scrollPos) : std::min(n, model.scrollMax - model.scrollPos);
    // Keeps a move from going the wrong way when the position is past the range: at 5 with a
    // maximum of 3, a request for +1 gives -2 above and 0 here.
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
        // A negative result means that no earlier text was found.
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
        // A new text in front shifts all the others down, so the whole chain is laid out again.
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
    // Trims the chain towards two pane heights. The first text always stays, and a last text that
    // is visible, drawn or holds a selection stops the trimming.
    while (model.contentHeight > 2 * model.clientHeight && model.display && model.display->next) {
        DecodedText* beforeLast = model.display;
        int top = 0;
        // Stops at the last text but one and adds up the heights on the way, which gives the top
        // of the last text for IsPinned.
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
        // What was dropped can be read again when the user scrolls back down.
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
        // Only the new text needs a layout, since adding at the end moves nothing above it.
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
        // Takes the dropped lines off the position so that the same line stays at the top. This
        // needs the height, so it comes before the release.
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

// Returns the lines really moved, negative for up. In serial view, texts are read when the move
// leaves the known range, and texts far from the view are then dropped at the opposite end.
int ScrollDisplay(DisplayModel& model, int lines) {
    if (!model.display) return 0;
    if (!IsSerial(model)) {
        int move = MoveBy(model, lines);
        if (model.host) {
            model.host->SetScrollPosition(model.scrollPos);
            // Contents move against the scroll direction, in pixels: 2 lines down at line height
            // 16 pass -32.
            if (move != 0) model.host->ScrollContents(-move * model.lineHeight);
            model.host->RecordScrollPosition(model.scrollPos);
        }
        return move;
    }
    bool changed = false;
    int before = model.scrollPos;
    if (lines <= 0 && model.scrollPos + lines < 0 && (model.flags & kFramePreviousText)) {
        changed |= ReadPreviousTexts(model, lines);
        // Taken again after reading, because texts put in front raise scrollPos without anything
        // moving on screen.
        before = model.scrollPos;
        MoveBy(model, lines);
        changed |= DropTextsAtEnd(model);
    } else if (lines > 0 && model.scrollPos + lines > model.scrollMax && (model.flags & kFrameFollowingText)) {
        changed |= ReadFollowingTexts(model, lines);
        before = model.scrollPos;
        MoveBy(model, lines);
        int beforeDrop = model.scrollPos;
        changed |= DropTextsAtFront(model);
        // Example: from 10 a move of 2 gives 12, and dropping 5 lines in front gives 7. `before`
        // becomes 10 - 5 = 5, so the move reported below is still 2.
        before -= beforeDrop - model.scrollPos;  // the lines dropped are not a move
    } else {
        MoveBy(model, lines);
    }
    int move = model.scrollPos - before;
    if (model.host) {
        if (changed) SetRange(model);
        model.host->SetScrollPosition(model.scrollPos);
        // A changed chain is passed on even when the view did not move.
        if (move != 0 || changed) model.host->ScrollContents(-move * model.lineHeight);
    }
    return move;
}

int ScrollBarLines(const DisplayModel& model, int code, int32_t thumb) {
    int pageLines = LinesOf(model.clientHeight, model.lineHeight);
    // A page leaves one line of overlap: a pane of 10 lines moves by 9. A pane of one line still
    // moves by 1.
    int page = pageLines > 1 ? pageLines - 1 : pageLines;
    switch (code) {
        case kScrollLineUp: return -1;
        case kScrollLineDown: return 1;
        case kScrollPageUp: return -page;
        case kScrollPageDown: return page;
        // The thumb gives an absolute position, which is turned into a relative move.
        case kScrollThumbTrack: return thumb - model.scrollPos;
        default: return 0;
    }
}

void OnScrollBar(DisplayModel& model, int code, int32_t thumb) {
    int lines = ScrollBarLines(model, code, thumb);
    if (lines != 0) ScrollDisplay(model, lines);
}

// One line per call while y lies outside the pane; y equal to clientHeight is the first pixel
// below it.
void AutoScroll(DisplayModel& model, int y) {
    if (y < 0) ScrollDisplay(model, -1);
    else if (y >= model.clientHeight) ScrollDisplay(model, 1);
}

// Decides from the book's data, without reading a whole text, whether one may precede the first
// shown text. Anything that cannot be checked counts as no.
int HasPreviousText(const DisplayModel& model) {
    const DecodedText* first = model.display;
    if (!first || !first->source || !first->source->subbook) return 0;
    const SearchHit* hit = first->source;
    if (HeadingIsCopyright(hit)) return 0;
    if (const IndexEntry* area = TextArea(hit)) {
        uint64_t start = area->startPage == 0 ? 0 : BlockOffset(area->startPage);
        // The first text of the text area has nothing before it to show.
        if (start >= hit->textPosition) return 0;
    }
    if (hit->textPosition < 2) return 0;
    uint16_t w;
    // The word just before the text: if it is one of the two nested text codes, no previous text
    // is offered.
    if (!ReadWordAt(hit->subbook, hit->textPosition - 2, w)) return 0;
    return w != textcodes::kNestedText && w != textcodes::kNestedTextEnd;
}

int HasFollowingText(const DisplayModel& model) {
    const DecodedText* first = model.display;
    if (!first) return 0;
    // In serial view the chain grows at its end, so the last text decides; otherwise only the
    // first is shown.
    const DecodedText* text = IsSerial(model) ? LastText(model) : first;
    const SearchHit* hit = text->source;
    if (!hit || !hit->subbook) return 0;
    if (HeadingIsCopyright(first->source) || HeadingIsCopyright(hit)) return 0;
    if (const IndexEntry* area = TextArea(hit)) {
        uint64_t end = uint64_t(area->startPage) + area->pageCount;
        // Pages count from 1, so the byte just past the area is one page less than the sum: start
        // 10 with 5 pages covers pages 10 to 14 and ends at 14 * kBlockSize. The sum is made in 64
        // bits so that it cannot overflow.
        uint64_t endByte = end == 0 ? 0 : (end - 1) * kBlockSize;
        if (text->nextPosition >= endByte) return 0;
    }
    if (text->nextPosition == 0) return 0;
    uint16_t w;
    if (!ReadWordAt(hit->subbook, text->nextPosition, w)) return 0;
    return w != textcodes::kNestedText && w != textcodes::kNestedTextEnd;
}
