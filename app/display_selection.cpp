/*
 * Keeps a text selection over the chain of decoded texts and turns it into text to copy. The
 * selection is held twice: as a flag on each selected item and as pointers to its first and last
 * item, with an anchor for dragging. BeginSelection sets the anchor, ExtendSelection then
 * recomputes the range for each new point, and SelectWordAt selects a run of one character class.
 * The pointers are turned into Places, which can be ordered and stepped across texts.
 */
#include "app/display_selection.h"

#include <algorithm>

#include "app/display_hit_test.h"
#include "book/gaiji_map.h"
#include "platform/sjis.h"

namespace {

// An item's place in the chain: which text, which item.
struct Place {
    DecodedText* text = nullptr;
    // Counts the empty texts too, so that places made by different helpers compare correctly.
    int textIndex = -1;
    int index = -1;
    bool valid() const { return text != nullptr; }
    DisplayItem* item() const { return valid() ? &text->items[size_t(index)] : nullptr; }
};

bool Before(const Place& a, const Place& b) {
    return a.textIndex < b.textIndex || (a.textIndex == b.textIndex && a.index < b.index);
}
bool Same(const Place& a, const Place& b) { return a.textIndex == b.textIndex && a.index == b.index; }

// Finds the item by its address within each text's item array. A null pointer, or one that belongs
// to no text of the chain, gives an invalid place, which callers take as no selection.
Place Locate(const DisplayModel& model, const DisplayItem* item) {
    int t = 0;
    for (DecodedText* text = model.display; text && item; text = text->next, ++t) {
        if (text->items.empty()) continue;
        const DisplayItem* first = &text->items.front();
        if (item >= first && item < first + text->items.size()) return {text, t, int(item - first)};
    }
    return {};
}

Place Next(const DisplayModel& model, Place p) {
    if (!p.valid()) return p;
    if (size_t(p.index + 1) < p.text->items.size()) return {p.text, p.textIndex, p.index + 1};
    for (DecodedText* text = p.text->next; text; text = text->next) {
        // Raised for empty texts as well, to agree with the numbering in Locate.
        ++p.textIndex;
        if (!text->items.empty()) return {text, p.textIndex, 0};
    }
    return {};
}

Place Previous(const DisplayModel& model, Place p) {
    if (!p.valid()) return p;
    if (p.index > 0) return {p.text, p.textIndex, p.index - 1};
    // Steps back over a text's start by walking from the head of the chain and remembering the
    // last item of the latest text that is not empty. It stays invalid when nothing comes before
    // p.
    Place last;
    int t = 0;
    for (DecodedText* text = model.display; text && text != p.text; text = text->next, ++t) {
        if (!text->items.empty()) last = {text, t, int(text->items.size()) - 1};
    }
    return last;
}

void Invalidate(const DisplayModel& model, const DisplayItem& item, SelectionHost* host) {
    if (host) host->InvalidateItem(item.x, item.y + model.scrollOffset, item.width, model.lineHeight);
}

// Marks from..to (inclusive, in chain order) selected.
void Mark(DisplayModel& model, Place from, Place to, SelectionRefs selection, SelectionHost* host) {
    // Precondition: from must not come after to, otherwise the walk below never meets to and marks
    // everything up to the end of the chain.
    selection.start = from.item();
    selection.end = to.item();
    for (Place p = from; p.valid(); p = Next(model, p)) {
        DisplayItem* item = p.item();
        if (!(item->itemFlags & kItemSelected)) {
            item->itemFlags |= kItemSelected;
            Invalidate(model, *item, host);
        }
        p.text->viewFlags |= kViewHasSelection;
        if (Same(p, to)) break;
    }
}

// Goes through every item rather than from start to end, so it also works when those pointers are
// null.
void Unmark(DisplayModel& model, SelectionHost* host) {
    for (DecodedText* text = model.display; text; text = text->next) {
        for (DisplayItem& item : text->items) {
            if (item.itemFlags & kItemSelected) {
                item.itemFlags &= uint8_t(~kItemSelected);
                Invalidate(model, item, host);
            }
        }
        text->viewFlags &= uint8_t(~kViewHasSelection);
    }
}

bool InRange(uint16_t code, uint16_t low, uint16_t high) { return code >= low && code <= high; }

// What an external character copies as without a replacement.
constexpr char kCopiedWideGaiji[] = "□";
constexpr uint8_t kCopiedNarrowGaiji = 0xDB;

}  // namespace

// The numbers only group characters: SelectWordAt compares them for equality and gives meaning to
// 1 (line break) and 2 (blank) alone. One-byte and two-byte forms share a class, so 'A' and 0x8260
// both give 3 and a word that mixes them is selected whole.
int CharacterClass(const DisplayItem& item) {
    if (item.IsSingleByte()) {
        const uint8_t c = item.code[0];
        if (c == 10 || c == 13) return 1;
        if (c == 9 || c == 32) return 2;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 3;
        if (c >= '0' && c <= '9') return 4;
        if (InRange(c, 0xA6, 0xDF)) return 6;
        if (c == 0xA1) return 7;
        if (c == 0xA4) return 8;
        // Letters and digits have returned already, so only ASCII signs get here.
        if (InRange(c, 0x21, 0x7E)) return 9;
        return 11;
    }
    const uint16_t code = item.Code();
    if (code == 0x8140) return 2;
    if (InRange(code, 0x8260, 0x8279) || InRange(code, 0x8281, 0x829A)) return 3;
    if (InRange(code, 0x824F, 0x8258)) return 4;
    if (InRange(code, 0x829F, 0x82F1)) return 5;
    if (InRange(code, 0x8340, 0x8396) || code == 0x815B) return 6;
    if (code == 0x8142) return 7;
    if (code == 0x8141) return 8;
    // Tested before the byte checks, so these codes get 12 whatever the lead and trail byte tests
    // would say.
    if (code >= 0xF000) return 12;
    if (!IsSjisLeadByte(item.code[0]) || !IsSjisTrailByte(item.code[1])) return 11;
    if (code < 0x8890) return 9;
    return 10;
}

void ClearSelection(DisplayModel& model, SelectionRefs selection, SelectionHost* host) {
    Unmark(model, host);
    selection.start = selection.end = nullptr;
}

void BeginSelection(DisplayModel& model, SelectionRefs selection, int x, int y, SelectionHost* host) {
    ClearSelection(model, selection, host);
    DisplayHit hit = HitTest(model, x, y);
    Place p = Locate(model, hit.item);
    if (hit.rightHalf) p = Next(model, p);
    // The anchor stands for the gap before its item, so a press on the right half of item 4
    // anchors at item 5.
    selection.anchor = p.item();
}

void ExtendSelection(DisplayModel& model, SelectionRefs selection, int x, int y, SelectionHost* host) {
    const Place anchor = Locate(model, selection.anchor);
    DisplayHit hit = HitTest(model, x, y);
    const Place at = Locate(model, hit.item);
    Place from, to;
    // The range stays empty while the point is on the anchor item, or on the right half of the
    // item just before it, which is the same gap as the anchor's.
    if (anchor.valid() && at.valid() && !Same(at, anchor) && !(hit.rightHalf && Same(Next(model, at), anchor))) {
        // Dragging forward from anchor 3 to item 7 selects 3 to 6 on its left half and 3 to 7 on
        // its right half.
        if (Before(anchor, at)) {
            from = anchor;
            to = hit.rightHalf ? at : Previous(model, at);
        } else {
            // Dragging back from anchor 7 to item 3 selects 3 to 6, or 4 to 6 from the right half.
            // On a line other than the anchor's the item under the point is included whichever
            // half is hit.
            from = (hit.rightHalf && at.item()->y == anchor.item()->y) ? Next(model, at) : at;
            to = Previous(model, anchor);
        }
    }
    // A range of nothing but one line break is treated as no selection.
    const bool lone = from.valid() && to.valid() && Same(from, to) && from.item()->IsNewline();
    const bool selects = from.valid() && to.valid() && !Before(to, from) && !lone;

    // Items change state only within the old range and the new one, which
    // both hold the anchor's neighbours: one walk over the two, so that a
    // long drag costs time in proportion to what it selects.
    Place first = Locate(model, selection.start), last = Locate(model, selection.end);
    // With either end missing there is no old range, and only the new one is walked.
    if (!first.valid() || !last.valid()) first = last = Place{};
    // Widens the walk to cover both ranges. Going from 3..10 to 3..6 walks 3 to 10 and clears the
    // flag on 7 to 10.
    if (selects) {
        if (!first.valid() || Before(from, first)) first = from;
        if (!last.valid() || Before(last, to)) last = to;
    }
    for (DecodedText* text = model.display; text; text = text->next) text->viewFlags &= uint8_t(~kViewHasSelection);
    for (Place p = first; p.valid(); p = Next(model, p)) {
        DisplayItem* item = p.item();
        const bool inRange = selects && !Before(p, from) && !Before(to, p);
        // Flips and repaints only items whose flag differs from the wanted state.
        if (inRange != ((item->itemFlags & kItemSelected) != 0)) {
            item->itemFlags ^= kItemSelected;
            Invalidate(model, *item, host);
        }
        if (inRange) p.text->viewFlags |= kViewHasSelection;
        if (Same(p, last)) break;
    }
    selection.start = selects ? from.item() : nullptr;
    selection.end = selects ? to.item() : nullptr;
    if (selection.start && host) host->ClearSearchBox();
}

void SelectWordAt(DisplayModel& model, SelectionRefs selection, int x, int y, SelectionHost* host) {
    DisplayHit hit = HitTest(model, x, y);
    // HitTest also returns an item for points beyond a line's end, so the point must be checked
    // against the item itself. Returning here leaves the earlier selection as it was.
    if (!hit.item || !PointOnItem(model, *hit.item, x, y)) return;
    Place p = Locate(model, hit.item);
    if (!p.valid() || p.item()->IsNewline()) return;
    DecodedText* text = p.text;
    int at = p.index;
    // A blank selects the word before it.
    while (at > 0 && CharacterClass(text->items[size_t(at)]) == 2) --at;
    // Blanks at the very start of a text have no word before them; the class is then still 2 and
    // the blanks themselves are selected.
    const int cls = CharacterClass(text->items[size_t(at)]);
    if (cls == 1) return;
    // Grows both ways over the same class but never into another text: in "ab12" a point on b
    // selects "ab", because digits have another class.
    int first = at, last = at;
    while (first > 0 && CharacterClass(text->items[size_t(first - 1)]) == cls) --first;
    while (size_t(last + 1) < text->items.size() && CharacterClass(text->items[size_t(last + 1)]) == cls) ++last;
    ClearSelection(model, selection, host);
    Mark(model, {text, p.textIndex, first}, {text, p.textIndex, last}, selection, host);
    if (host) host->ClearSearchBox();
}

bool IsOnSelection(const DisplayModel& model, SelectionRefs selection, int x, int y) {
    if (!selection.start) return false;
    DisplayHit hit = HitTest(model, x, y);
    return hit.item && (hit.item->itemFlags & kItemSelected) && PointOnItem(model, *hit.item, x, y);
}

std::string CopiedText::Sjis() const {
    std::string text;
    for (const CopyPiece& piece : pieces) text += piece.sjis;
    return text;
}

CopiedText CopiedSelection(const DisplayModel& model, SelectionRefs selection) {
    CopiedText copied;
    Place from = Locate(model, selection.start), to = Locate(model, selection.end);
    if (!from.valid() || !to.valid()) return copied;
    // Gives the piece that plain characters are added to, and starts a new one after a mapped
    // character so that its piece stays separate. The reference must be used before another piece
    // is added, as the vector may move its contents.
    auto plain = [&]() -> std::string& {
        if (copied.pieces.empty() || !copied.pieces.back().mapped.empty()) copied.pieces.emplace_back();
        return copied.pieces.back().sjis;
    };
    for (Place p = from; p.valid(); p = Next(model, p)) {
        const DisplayItem& item = *p.item();
        // Protected items are left out of the copy, and the flag lets the caller know that
        // something is missing.
        if (item.attributes.layoutFlags & kLayoutProtected) {
            copied.skipped = true;
        } else if (item.IsGaiji()) {
            const bool narrow = (item.attributes.charFormat & kFormatSizeMask) != 0;
            const Subbook* subbook = p.text->source ? p.text->source->subbook : nullptr;
            const std::string* mapped = MappedGaiji(subbook, narrow, item.Code());
            CopyPiece piece;
            piece.sjis = narrow ? std::string(1, char(kCopiedNarrowGaiji)) : std::string(kCopiedWideGaiji);
            if (mapped) {
                piece.mapped = *mapped;
                copied.pieces.push_back(std::move(piece));
            } else {
                plain() += piece.sjis;
            }
        } else if (item.IsNewline()) {
            plain() += "\r\n";
        } else if (item.code[0]) {
            std::string& run = plain();
            run += char(item.code[0]);
            // A zero second byte is not copied, which keeps NUL bytes out of the text.
            if (item.code[1]) run += char(item.code[1]);
        }
        if (Same(p, to)) break;
    }
    return copied;
}

std::string SelectedText(const DisplayModel& model, SelectionRefs selection, bool* skipped) {
    CopiedText copied = CopiedSelection(model, selection);
    // The caller may pass null when it does not need to know about left-out items.
    if (skipped) *skipped = copied.skipped;
    return copied.Sjis();
}
