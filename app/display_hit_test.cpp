/*
 * Finds display items by pane position, scanning the chain of texts in order. Items hold document
 * positions, and ScreenY adds the scroll offset before anything is compared with the pane.
 */
#include "app/display_hit_test.h"

namespace {

int ScreenY(const DisplayModel& model, const DisplayItem& item) { return item.y + model.scrollOffset; }

bool LastOfLine(const DecodedText& text, size_t i) {
    return i + 1 >= text.items.size() || text.items[i + 1].y != text.items[i].y;
}

}  // namespace

DisplayHit HitTest(const DisplayModel& model, int x, int y) {
    for (DecodedText* text = model.display; text; text = text->next) {
        const size_t count = text->items.size();
        for (size_t i = 0; i < count; ++i) {
            DisplayItem& item = text->items[i];
            const int top = ScreenY(model, item);
            // Above the pane x is ignored: the hit is the first item whose line starts at or below
            // the pane's top.
            if (y < 0) {
                if (top >= 0) return {text, &item, false};
                continue;
            }
            if (y < top || y >= top + model.lineHeight) continue;
            // The point lies left of the line's first item, or on its left edge.
            if (item.x >= x) return {text, &item, false};
            for (size_t j = i; j < count && text->items[j].y == item.y; ++j) {
                DisplayItem& on = text->items[j];
                // An item at x 100 with width 16 has its left half at 100 to 107.
                if (x >= on.x && x < on.x + on.width / 2) return {text, &on, false};
                // Past the line end the last item is hit on its right half.
                if (x < on.x + on.width || LastOfLine(*text, j)) return {text, &on, true};
            }
            return {text, &item, true};
        }
    }
    return {};
}

bool PointOnItem(const DisplayModel& model, const DisplayItem& item, int x, int y) {
    const int top = ScreenY(model, item);
    return x >= item.x && x < item.x + item.width && y >= top && y < top + model.lineHeight;
}

DisplayItem* FirstVisibleSoundLink(const DisplayModel& model) {
    for (DecodedText* text = model.display; text; text = text->next) {
        if (!(text->viewFlags & kViewDrawn)) continue;
        for (DisplayItem& item : text->items) {
            const int top = ScreenY(model, item);
            // Only the line's top is tested: a line cut by the pane's top edge is skipped, one cut
            // by the bottom edge counts.
            if (top < 0 || top > model.clientHeight) continue;
            if (item.link && item.link->linkKind == kLinkSound) return &item;
        }
    }
    return nullptr;
}
