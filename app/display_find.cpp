/*
 * Marks matches by recolouring the display items themselves. The found background colour is the
 * only record of a highlight, so a later find or clear recognises old matches by it. FindInDisplay
 * walks the chain of texts once, taking back old highlights, colouring new matches and noting
 * which lines they are on, and scrolls only after the walk. A null host skips the repaint requests
 * but not the recolouring.
 */
#include "app/display_find.h"

#include <algorithm>

namespace {

bool IsFound(const DisplayItem& item) { return item.attributes.backColour == kFoundBackColour; }

void Invalidate(const DisplayModel& model, const DisplayItem& item, SelectionHost* host) {
    if (host) host->InvalidateItem(item.x, item.y + model.scrollOffset, item.width, model.lineHeight);
}

bool Unhighlight(const DisplayModel& model, DisplayItem& item, SelectionHost* host) {
    if (!IsFound(item)) return false;
    item.attributes.backColour = kReaderBackColour;
    // The earlier colours are not saved; they are worked out again from whether the item has a
    // link.
    item.attributes.textColour = item.link ? kLinkTextColour : kReaderTextColour;
    Invalidate(model, item, host);
    return true;
}

// Items of `text` from `first` that spell `needle`; 0 when they do not.
size_t MatchLength(const DecodedText& text, size_t first, std::string_view needle) {
    size_t at = 0;  // bytes of the needle matched so far
    size_t i = first;
    for (; i < text.items.size() && at < needle.size(); ++i) {
        const DisplayItem& item = text.items[i];
        if (item.IsGaiji()) return 0;
        if (item.IsSingleByte()) {
            if (uint8_t(needle[at]) != item.code[0]) return 0;
            at += 1;
        } else {
            // A two-byte item needs two bytes left in the needle, so a needle that ends in the
            // middle of a pair does not match.
            if (at + 1 >= needle.size() || uint8_t(needle[at]) != item.code[0] ||
                uint8_t(needle[at + 1]) != item.code[1]) {
                return 0;
            }
            at += 2;
        }
    }
    return at == needle.size() ? i - first : 0;
}

}  // namespace

int ClearFindHighlights(DisplayModel& model, SelectionHost* host) {
    int changed = 0;
    for (DecodedText* text = model.display; text; text = text->next) {
        for (DisplayItem& item : text->items) changed += Unhighlight(model, item, host) ? 1 : 0;
    }
    return changed;
}

FindOutcome FindInDisplay(DisplayModel& model, std::string_view needle, SelectionHost* host) {
    FindOutcome outcome;
    // Both values are at least 1, so an unset line height cannot divide by zero and a very low
    // pane still counts as one line.
    const int lineHeight = std::max(1, int(model.lineHeight));
    const int linesInView = std::max(1, int(model.clientHeight) / lineHeight);
    const int firstLine = model.scrollPos, lastLine = model.scrollPos + linesInView - 1;
    bool visible = false;
    int above = -1, below = -1;  // lines of the first match above and below the view

    for (DecodedText* text = model.display; text; text = text->next) {
        const size_t count = text->items.size();
        for (size_t i = 0; i < count; ++i) {
            // Items inside a new match are jumped over and miss this call, but they are given the
            // found colours below anyway.
            Unhighlight(model, text->items[i], host);
            const size_t length = needle.empty() ? 0 : MatchLength(*text, i, needle);
            if (length == 0) continue;
            ++outcome.matches;
            // The line of the first item stands for the whole match.
            const int line = text->items[i].y / lineHeight;
            if (line >= firstLine && line <= lastLine) {
                visible = true;
            } else if (line < firstLine) {
                if (above < 0) above = line;
            } else if (below < 0) {
                below = line;
            }
            for (size_t j = i; j < i + length; ++j) {
                DisplayItem& item = text->items[j];
                item.attributes.textColour = kFoundTextColour;
                item.attributes.backColour = kFoundBackColour;
                Invalidate(model, item, host);
            }
            // Together with the loop's ++i this lands just past the match, so matches never
            // overlap: "aa" is found twice in "aaaa", not three times.
            i += length - 1;  // the search goes on after the match
        }
    }
    if (visible || outcome.matches == 0) return outcome;
    const int target = above >= 0 ? above : below - linesInView + 1;
    OnScrollBar(model, kScrollThumbTrack, target);
    // Read back from the model, since the scroll call decides the final position.
    outcome.scrolledTo = model.scrollPos;
    return outcome;
}
