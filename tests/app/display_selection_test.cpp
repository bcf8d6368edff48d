#include <gtest/gtest.h>

#include "app/display_hit_test.h"
#include "app/display_selection.h"
#include "tests/app/display_fixture.h"

namespace {

TEST(DisplaySelection, CharacterClasses) {
    struct Case { const char* sjis; int cls; };
    const Case cases[] = {
        {"\n", 1}, {" ", 2}, {"　", 2}, {"a", 3}, {"Ｚ", 3}, {"7", 4}, {"７", 4}, {"あ", 5}, {"ア", 6},
        {"ｱ", 6}, {"ー", 6}, {"。", 7}, {"、", 8}, {"!", 9}, {"【", 9}, {"漢", 10},
    };
    for (const Case& c : cases) {
        auto text = MakeText(c.sjis);
        EXPECT_EQ(CharacterClass(text->items[0]), c.cls) << c.sjis;
    }
    DisplayItem invalid;
    invalid.code[0] = 0x88;
    invalid.code[1] = 0x20;  // not a trail byte
    EXPECT_EQ(CharacterClass(invalid), 11);
    invalid.code[0] = 0xF0;
    invalid.code[1] = 0x40;
    EXPECT_EQ(CharacterClass(invalid), 12);
}

TEST(DisplaySelection, ClickSelectsTheRunOfOneClassAndABlankTheWordBefore) {
    Fixture f("apple pie　ひらがなカタカナ漢字\nnext");
    SelectWordAt(f.model, f.refs(), f.X(1), f.Y(1), nullptr);
    EXPECT_EQ(f.Selected(), "apple");
    // The blank between "apple" and "pie" selects the word before it.
    SelectWordAt(f.model, f.refs(), f.X(5), f.Y(5), nullptr);
    EXPECT_EQ(f.Selected(), "apple");
    SelectWordAt(f.model, f.refs(), f.X(12), f.Y(12), nullptr);
    EXPECT_EQ(f.Selected(), "ひらがな");
    SelectWordAt(f.model, f.refs(), f.X(15), f.Y(15), nullptr);
    EXPECT_EQ(f.Selected(), "カタカナ");
    SelectWordAt(f.model, f.refs(), f.X(19), f.Y(19), nullptr);
    EXPECT_EQ(f.Selected(), "漢字");
    EXPECT_TRUE(IsOnSelection(f.model, f.refs(), f.X(19), f.Y(19)));
    EXPECT_FALSE(IsOnSelection(f.model, f.refs(), f.X(12), f.Y(12)));
    // Only the selected items carry the mark.
    int marked = 0;
    for (const DisplayItem& item : f.text->items) marked += (item.itemFlags & kItemSelected) ? 1 : 0;
    EXPECT_EQ(marked, 2);
}

TEST(DisplaySelection, DragSelectsForwardAndBackwardAcrossLines) {
    Fixture f("abcd\nefgh");
    // Press on the left half of "b", drag to the right half of "f".
    BeginSelection(f.model, f.refs(), f.X(1), f.Y(1), nullptr);
    ExtendSelection(f.model, f.refs(), f.X(6, true), f.Y(6), nullptr);
    EXPECT_EQ(f.Selected(), "bcd\r\nef");
    // Back before the anchor: from "a" (left half) to the item before "b".
    ExtendSelection(f.model, f.refs(), f.X(0), f.Y(0), nullptr);
    EXPECT_EQ(f.Selected(), "a");
    // Back onto the anchor itself: nothing selected.
    ExtendSelection(f.model, f.refs(), f.X(1), f.Y(1), nullptr);
    EXPECT_EQ(f.start, nullptr);
    ClearSelection(f.model, f.refs(), nullptr);
    EXPECT_EQ(f.end, nullptr);
}

TEST(DisplaySelection, SelectedTextFormsGaijiNewlinesAndProtectedItems) {
    Fixture f("ab\ncd");
    f.text->items[1].attributes.layoutFlags |= kLayoutProtected;
    f.text->items[3].attributes.charFormat |= kFormatGaiji;                // wide
    f.text->items[4].attributes.charFormat |= kFormatGaiji | kSizeNarrow;  // narrow
    f.start = &f.text->items[0];
    f.end = &f.text->items[4];
    bool skipped = false;
    EXPECT_EQ(SelectedText(f.model, f.refs(), &skipped), "a\r\n□\xDB");
    EXPECT_TRUE(skipped);
}

TEST(DisplayHitTest, PointsMapToItemsAndHalves) {
    Fixture f("ab\ncd");
    DisplayHit hit = HitTest(f.model, f.X(4, true), f.Y(4));
    EXPECT_EQ(hit.item, &f.text->items[4]);
    EXPECT_TRUE(hit.rightHalf);
    hit = HitTest(f.model, f.X(3), f.Y(3));
    EXPECT_EQ(hit.item, &f.text->items[3]);
    EXPECT_FALSE(hit.rightHalf);
    // Past the end of the first line: its last item, right half.
    hit = HitTest(f.model, 200, f.Y(0));
    EXPECT_TRUE(hit.rightHalf);
    EXPECT_EQ(hit.item->y, f.text->items[0].y);
    // Above the pane: the first item in view.
    hit = HitTest(f.model, 0, -5);
    EXPECT_EQ(hit.item, &f.text->items[0]);
    // Scrolled by one line, the first line is out of view.
    f.model.scrollOffset = -kLine;
    hit = HitTest(f.model, f.X(3), f.Y(3) - kLine);
    EXPECT_EQ(hit.item, &f.text->items[3]);
}

TEST(DisplayHitTest, FirstVisibleSoundLinkIsTheFirstDrawnSoundInView) {
    // Three lines; a picture on line 0, sounds on lines 1 and 2.
    Fixture f("ab\ncd\nef");
    LinkRecord picture, first, second;
    picture.linkKind = kLinkPicture;
    first.linkKind = second.linkKind = kLinkSound;
    f.text->items[0].link = &picture;
    f.text->items[4].link = &first;
    f.text->items[6].link = &second;
    f.model.clientHeight = 3 * kLine;
    EXPECT_EQ(FirstVisibleSoundLink(f.model), nullptr) << "a text not drawn in the last paint";
    f.text->viewFlags |= kViewDrawn;
    EXPECT_EQ(FirstVisibleSoundLink(f.model), &f.text->items[4]) << "the first in chain order, not the picture";
    // Scrolled so that line 1 lies above the pane: the next sound.
    f.model.scrollOffset = -(2 * kLine);
    EXPECT_EQ(FirstVisibleSoundLink(f.model), &f.text->items[6]);
    // Below the pane nothing counts.
    f.model.scrollOffset = 0;
    f.model.clientHeight = kLine;
    EXPECT_EQ(FirstVisibleSoundLink(f.model), nullptr);
}

}  // namespace
