// Find in the shown text and the text a copy puts on the clipboard.
#include <gtest/gtest.h>

#include <vector>

#include "app/display_find.h"
#include "app/display_selection.h"
#include "book/book.h"
#include "tests/app/display_fixture.h"

namespace {

// Records the rectangles the model asks to repaint.
class Repaints : public SelectionHost {
public:
    void InvalidateItem(int, int, int, int) override { ++count; }
    int count = 0;
};

bool Found(const DisplayItem& item) {
    return item.attributes.backColour == kFoundBackColour && item.attributes.textColour == kFoundTextColour;
}

// Which items are highlighted, as a string of '^' and '.'.
std::string Marks(const DecodedText& text) {
    std::string marks;
    for (const DisplayItem& item : text.items) marks += Found(item) ? '^' : '.';
    return marks;
}

TEST(FindInDisplay, HighlightsEveryCaseSensitiveMatchAndTakesBackTheLastFind) {
    Fixture f("abc ABC abc\nあいabc");
    LinkRecord link;
    f.text->items[0].link = &link;
    f.text->items[0].attributes.textColour = kLinkTextColour;
    Repaints repaints;
    FindOutcome found = FindInDisplay(f.model, "abc", &repaints);
    EXPECT_EQ(found.matches, 3);
    EXPECT_EQ(found.scrolledTo, -1);
    EXPECT_EQ(Marks(*f.text), "^^^.....^^^...^^^");
    EXPECT_EQ(repaints.count, 9);

    // Two-byte items match two bytes of the needle; the earlier highlights go.
    found = FindInDisplay(f.model, "いa", nullptr);
    EXPECT_EQ(found.matches, 1);
    EXPECT_EQ(Marks(*f.text), ".............^^..");
    EXPECT_EQ(f.text->items[0].attributes.textColour, kLinkTextColour) << "a link gets its colour back";
    EXPECT_EQ(f.text->items[1].attributes.textColour, kReaderTextColour);
    EXPECT_EQ(f.text->items[1].attributes.backColour, kReaderBackColour);

    EXPECT_EQ(FindInDisplay(f.model, "\x82", nullptr).matches, 0) << "half a two-byte character";
    EXPECT_EQ(FindInDisplay(f.model, "abcd", nullptr).matches, 0);
    EXPECT_EQ(Marks(*f.text), ".................") << "a find without matches also takes back";

    FindInDisplay(f.model, "ABC", nullptr);
    EXPECT_EQ(ClearFindHighlights(f.model, nullptr), 3);
    EXPECT_EQ(Marks(*f.text), ".................");
}

TEST(FindInDisplay, MatchesStayInsideOneTextAndSkipExternalCharacters) {
    Fixture f("xab");
    auto second = MakeText("cdあ");
    f.text->next = second.get();
    EXPECT_EQ(FindInDisplay(f.model, "bc", nullptr).matches, 0);
    EXPECT_EQ(FindInDisplay(f.model, "cd", nullptr).matches, 1);
    // An external character whose code bytes happen to spell the needle.
    second->items[2].attributes.charFormat |= kFormatGaiji;
    EXPECT_EQ(FindInDisplay(f.model, "あ", nullptr).matches, 0);
}

TEST(FindInDisplay, ScrollsAMatchOutOfViewToTheTopOrBottomLine) {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += (i == 3 ? "top" : i == 15 ? "end" : i == 6 ? "mid" : "---") + std::string("\n");
    Fixture f(lines);
    f.model.clientHeight = 5 * kLine;  // five lines in view
    f.model.clientWidth = 400;
    UpdateDisplay(f.model);
    ASSERT_GT(f.model.scrollMax, 12);

    // Below the view: the match's line becomes the bottom line.
    FindOutcome found = FindInDisplay(f.model, "end", nullptr);
    EXPECT_EQ(found.matches, 1);
    EXPECT_EQ(found.scrolledTo, 15 - 5 + 1);
    EXPECT_EQ(f.model.scrollPos, 11);
    // Above it: the top line.
    found = FindInDisplay(f.model, "top", nullptr);
    EXPECT_EQ(found.scrolledTo, 3);
    EXPECT_EQ(f.model.scrollPos, 3);
    // One match in view and one out of it: the view stays.
    found = FindInDisplay(f.model, "-", nullptr);
    EXPECT_EQ(found.scrolledTo, -1);
    EXPECT_EQ(f.model.scrollPos, 3);
    // Matches above and below the view: the one above wins.
    OnScrollBar(f.model, kScrollThumbTrack, 8);
    ASSERT_EQ(f.model.scrollPos, 8);
    found = FindInDisplay(f.model, "d", nullptr);  // "mid" on line 6, "end" on line 15
    EXPECT_EQ(found.matches, 2);
    EXPECT_EQ(f.model.scrollPos, 6);
}

TEST(CopiedSelection, GaijiCopyAsTheMapSaysNewlinesAsCrLfAcrossTexts) {
    Subbook subbook;
    subbook.gaijiMap = std::make_unique<GaijiMap>();
    ASSERT_TRUE(subbook.gaijiMap->Parse("zA121\tu9AD9\nhA122\tu00E9\n"));
    SearchHit hit;
    hit.subbook = &subbook;

    // a, wide A121, newline, narrow A122, narrow A123, then the end of the text.
    Fixture f("a漢\n漢漢");
    auto second = MakeText("cd");
    const uint16_t codes[] = {0, 0xA121, 0, 0xA122, 0xA123};
    for (int i : {1, 3, 4}) {
        DisplayItem& item = f.text->items[size_t(i)];
        item.code[0] = uint8_t(codes[i] >> 8);
        item.code[1] = uint8_t(codes[i]);
        item.attributes.charFormat |= kFormatGaiji | (i == 1 ? kSizeNormal : kSizeNarrow);
    }
    DisplayItem endOfText;
    endOfText.code[0] = kItemEndOfText;
    f.text->items.push_back(endOfText);
    f.text->next = second.get();
    f.text->source = second->source = &hit;
    f.start = &f.text->items[0];
    f.end = &second->items[1];

    CopiedText copied = CopiedSelection(f.model, f.refs());
    EXPECT_FALSE(copied.skipped);
    EXPECT_EQ(copied.Sjis(), "a□\r\n\xDB\xDB" "cd");
    ASSERT_EQ(copied.pieces.size(), 5u);
    EXPECT_EQ(copied.pieces[0].sjis, "a");
    EXPECT_EQ(copied.pieces[1].sjis, "□");
    EXPECT_EQ(copied.pieces[1].mapped, "\xE9\xAB\x99");  // 髙
    EXPECT_EQ(copied.pieces[2].sjis, "\r\n");
    EXPECT_EQ(copied.pieces[3].mapped, "\xC3\xA9");       // é
    EXPECT_EQ(copied.pieces[4].sjis, "\xDB" "cd") << "an unmapped one copies as the byte 0xDB";
    EXPECT_TRUE(copied.pieces[4].mapped.empty());
}

TEST(CopiedSelection, ALongSelectionAndProtectedText) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "あ";
    Fixture f(text + "xyz");
    f.text->items[2001].attributes.layoutFlags |= kLayoutProtected;
    f.start = &f.text->items.front();
    f.end = &f.text->items.back();
    CopiedText copied = CopiedSelection(f.model, f.refs());
    EXPECT_TRUE(copied.skipped);
    EXPECT_EQ(copied.Sjis(), text + "xz");
    ASSERT_EQ(copied.pieces.size(), 1u);
    f.start = f.end = nullptr;
    EXPECT_TRUE(CopiedSelection(f.model, f.refs()).pieces.empty());
}

}  // namespace
