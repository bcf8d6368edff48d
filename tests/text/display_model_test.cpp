// The display model: preparing texts, line layout, scroll arithmetic and
// serial view through the features book.
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"
#include "text/display_model.h"

using bookwriter::TextAddress;
using bookwriter::TextEncoder;

namespace {

class RecordingHost : public DisplayHost {
public:
    void SaveWindowRect() override { ++savedRects; }
    void SetScrollRange(int maxPos, int pos, bool visible) override {
        rangeMax = maxPos;
        barVisible = visible;
        position = pos;
    }
    void SetScrollPosition(int pos) override { position = pos; }
    void ScrollContents(int dy) override { scrolledBy += dy; }
    void RecordScrollPosition(int pos) override { recorded = pos; }
    int savedRects = 0;
    int rangeMax = -1;
    bool barVisible = true;
    int position = -1;
    int scrolledBy = 0;
    int recorded = -1;
};

DisplayModel Model(int width, int height, DisplayHost* host = nullptr) {
    DisplayModel m;
    m.clientWidth = width;
    m.clientHeight = height;
    m.lineHeight = 16;
    m.charWidth = 16;
    m.host = host;
    return m;
}

// Reads, prepares and returns a crafted entry.
DecodedTextPtr Prepared(CraftedBook& book, const TextEncoder& e, SearchHit& hit) {
    uint32_t at = book.AddText(e);
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    if (text) PrepareForDisplay(text.get());
    return text;
}

}  // namespace

TEST(DisplayModel, PrepareFoldsIndentsColoursLinksAndNarrowsLatin) {
    CraftedBook book;
    TextEncoder e;
    e.Indent(3).Text("字").BeginNarrow().Text("Ab1").Text("かな").Gaiji(0xA121).EndNarrow();
    e.Reference("参", TextAddress{2, 0}).Tab(2).Newline();
    SearchHit hit;
    DecodedTextPtr text = Prepared(book, e, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(Render(text.get()), "字Ab1かな{n:A121}[参]<tab 2>\n");
    EXPECT_EQ(text->itemCount, int32_t(text->items.size()));
    const DisplayItem& first = text->items[0];
    EXPECT_TRUE(first.attributes.layoutFlags & kLayoutIndentMarker);  // the indent moved onto 字
    EXPECT_EQ(IndentValue(first.attributes.layoutFlags), 3);
    EXPECT_EQ(text->items[1].attributes.charFormat & kFormatSizeMask, kSizeNormal);  // now ASCII 'A'
    EXPECT_EQ(text->items[4].attributes.charFormat & kFormatSizeMask, kSizeNarrow);  // か stays narrow
    EXPECT_TRUE(text->items[6].IsGaiji());
    EXPECT_EQ(text->items[7].attributes.textColour, kLinkTextColour);
    EXPECT_EQ(text->items[6].attributes.textColour, 0u);
}

TEST(DisplayModel, MediaCaptionsReadAsTextNarrowWhereNarrow) {
    CraftedBook book;
    TextEncoder e;
    // Latin letters and digits of captions stored as book makers store them:
    // full-width forms inside narrow marks, which the picture mark keeps
    // as raw words and the sound mark keeps for its first word only.
    e.NarrowAscii(true).ColourPicture(1, 1, "8ビットBMP（付）", TextAddress{2, 0}).Newline();
    e.Sound(1, 0, TextAddress{3, 0}, TextAddress{3, 64}, "16ビット").Newline();
    // A picture mark whose caption is nothing but narrow codes.
    e.Word(0x1F4D).Bcd(1).Bcd(2).Bcd(0).Bcd(0).Bcd(0).Bcd(0).Address(TextAddress{4, 0});
    e.BeginNarrow().EndNarrow().Word(0x1F6D).NarrowAscii(false).Text("後");
    SearchHit hit;
    DecodedTextPtr text = Prepared(book, e, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(Render(text.get()), "[8ビットBMP（付）]\n[16ビット]\n[<0x81>]後");
    for (const DisplayItem& item : text->items) {
        EXPECT_FALSE(!item.IsGaiji() && item.code[0] == 0x1F) << "an escape word left as an item";
        if (!item.IsSingleByte()) {
            EXPECT_EQ(item.attributes.charFormat & kFormatSizeMask, kSizeNormal) << "kana and brackets stay wide";
        }
    }
    EXPECT_NE(text->items[0].link, nullptr);
    EXPECT_EQ(text->items[0].link, text->items[5].link);  // 8 ... B of one picture mark
    const DisplayItem& placeholder = text->items[text->items.size() - 3];
    EXPECT_EQ(placeholder.code[0], kItemPicturePlaceholder);
    ASSERT_NE(placeholder.link, nullptr);
    EXPECT_EQ(placeholder.link->linkKind, kLinkPicture) << "the empty mark keeps a place to click";
    FormatMediaCaptions(text.get());  // a second run changes nothing
    EXPECT_EQ(Render(text.get()), "[8ビットBMP（付）]\n[16ビット]\n[<0x81>]後");
}

TEST(DisplayModel, LayoutWidthsIndentsAndWrapping) {
    CraftedBook book;
    TextEncoder e;
    // indent 3: lines start at 2 + 2 * 16; 6 full-width characters in a pane
    // of 2 + 32 + 4 * 16 + 2 + 1 pixels wrap after the fourth
    e.Indent(3).Text("一二三四五六").Newline().Indent(1).BeginNarrow().Text("aか").EndNarrow();
    e.Subscript("下").MonoPicture(1, 1, 1, "", TextAddress{2, 0}).Indent(0).Newline().Text("零");
    SearchHit hit;
    DecodedTextPtr text = Prepared(book, e, hit);
    ASSERT_TRUE(text);
    DisplayModel m = Model(2 + 32 + 64 + 2 + 1, 500);
    int height = LayoutText(m, text.get(), 100);
    const auto& it = text->items;
    EXPECT_EQ(it[0].x, 34);
    EXPECT_EQ(it[0].y, 102);
    EXPECT_EQ(it[3].x, 34 + 48);
    EXPECT_EQ(it[4].x, 34);  // wrapped, keeping the indent
    EXPECT_EQ(it[4].y, 118);
    EXPECT_EQ(it[6].y, 118);  // the newline stays on its line
    // indent 1: x = 2; widths of ASCII, narrow kana, subscript and placeholder
    EXPECT_EQ(it[7].x, 2);
    EXPECT_EQ(it[7].width, 8);
    EXPECT_EQ(it[8].width, 8);
    EXPECT_EQ(it[9].width, 8);
    EXPECT_EQ(it[10].width, 16);
    EXPECT_EQ(it[10].x, 2 + 8 + 8 + 8);
    // indent 0 counts as no indent
    EXPECT_EQ(it[12].x, 2);
    EXPECT_EQ(it[12].y, 102 + 3 * 16);
    EXPECT_EQ(height, 2 + 3 * 16);
    EXPECT_EQ(text->height, height);
}

TEST(DisplayModel, KeepTogetherRunsMoveToTheNextLineWhole) {
    CraftedBook book;
    TextEncoder e;
    e.Text("一二").KeepTogether("三四五").Text("六").Newline();
    e.KeepTogether("ABCDEFGHIJKL");  // wider than the whole line
    SearchHit hit;
    DecodedTextPtr text = Prepared(book, e, hit);
    ASSERT_TRUE(text);
    DisplayModel m = Model(2 + 4 * 16 + 2 + 1, 500);  // room for four characters
    LayoutText(m, text.get(), 0);
    const auto& it = text->items;
    EXPECT_EQ(it[1].y, 2);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(it[size_t(i)].y, 18) << i;  // 三四五 together
    EXPECT_EQ(it[2].x, 2);
    EXPECT_EQ(it[5].y, 18);  // 六 fits after them
    // the run too wide for any line starts a new line (the one after the
    // newline stays empty), and every item of it that still does not fit wraps
    EXPECT_EQ(it[7].y, 50);
    EXPECT_GT(it.back().y, 50);
}

TEST(DisplayModel, WordsStayWholeAndClosingPunctuationOffTheLineStart) {
    CraftedBook book;
    TextEncoder e;
    e.NarrowAscii(true).Text("it is another").Newline();  // room for ten letters a line
    e.Text("a abcdefghijklmn").Newline();                 // a word wider than a line
    e.NarrowAscii(false).Text("一二三四五六七八九十。").Newline();
    e.NarrowAscii(true).Text("abcdef don't").Newline();
    e.Text("abcdefghij k").Newline();   // a space at the end of the line
    e.Text("abcdef ghi.,").Newline();   // two marks after a word
    e.NarrowAscii(false).Text("一二三四五六七八九十。」").Newline();
    SearchHit hit;
    DecodedTextPtr text = Prepared(book, e, hit);
    ASSERT_TRUE(text);
    ASSERT_EQ(Render(text.get()), "it is another\na abcdefghijklmn\n一二三四五六七八九十。\nabcdef don't\n"
              "abcdefghij k\nabcdef ghi.,\n一二三四五六七八九十。」\n");
    const auto& it = text->items;
    struct Place {
        int x, y;
        bool operator==(const Place&) const = default;
    };
    auto placesOf = [&](bool characterWrap) {
        DisplayModel m = Model(2 + 10 * 8 + 2 + 1, 500);
        m.characterWrap = characterWrap;
        LayoutText(m, text.get(), 0);
        std::vector<Place> places;
        for (const DisplayItem& item : it) places.push_back({item.x, item.y});
        return places;
    };
    const std::vector<Place> words = placesOf(false);
    // "another" moves to the next line whole.
    EXPECT_EQ(words[6], (Place{2, 18})) << "a of another";
    EXPECT_EQ(words[12], (Place{2 + 6 * 8, 18})) << "r of another";
    // The word wider than a line breaks between characters where it is.
    EXPECT_EQ(words[16], (Place{2 + 2 * 8, 34})) << "a of the long word";
    EXPECT_EQ(words[24], (Place{2, 50})) << "its ninth letter starts the next line";
    // Five kanji a line; the full stop after the tenth stays on its line.
    EXPECT_EQ(words[31 + 9], (Place{2 + 4 * 16, 82}));
    EXPECT_EQ(words[31 + 10], (Place{2 + 5 * 16, 82})) << "。 at the end of the line, not the start of one";
    // The apostrophe holds its word together: "don't" moves on whole.
    EXPECT_EQ(words[50], (Place{2, 114})) << "d of don't";
    EXPECT_EQ(words[54], (Place{2 + 4 * 8, 114})) << "t of don't";
    // The space stays at the end of the full line; the next word starts one.
    EXPECT_EQ(words[66], (Place{2 + 10 * 8, 130})) << "the space";
    EXPECT_EQ(words[67], (Place{2, 146})) << "k";
    // ".," needs the room of its first mark: "ghi" goes on with both.
    EXPECT_EQ(words[76], (Place{2, 178})) << "g of ghi";
    EXPECT_EQ(words[80], (Place{2 + 4 * 8, 178})) << "the comma";
    // 。」 after the tenth kanji: it goes on with them, no line starts with 」.
    EXPECT_EQ(words[82 + 8], (Place{2 + 3 * 16, 210})) << "九";
    EXPECT_EQ(words[82 + 9], (Place{2, 226})) << "十 goes to the next line with its marks";
    EXPECT_EQ(words[82 + 11], (Place{2 + 2 * 16, 226})) << "」";

    // The characters as they come, with the setting.
    const std::vector<Place> characters = placesOf(true);
    EXPECT_EQ(characters[6], (Place{2 + 6 * 8, 2})) << "a of another";
    EXPECT_EQ(characters[10], (Place{2, 18})) << "anot|her";
    EXPECT_EQ(characters[31 + 10], (Place{2, 98})) << "a line that starts with 。";
    EXPECT_EQ(characters[53], (Place{2, 130})) << "don|'t, a line further down after the one of 。";
}

TEST(DisplayModel, ShortTextsHaveNoScrollBarAndLongOnesScrollByLines) {
    CraftedBook book;
    TextEncoder shortText, longText;
    shortText.Text("一").Newline();
    for (int i = 0; i < 20; ++i) longText.Text("行").Newline();
    uint32_t shortAt = book.AddText(shortText);
    uint32_t longAt = book.AddText(longText);
    Subbook* subbook = book.Publish();
    SearchHit h1 = HitAt(subbook, shortAt), h2 = HitAt(subbook, longAt);
    RecordingHost host;
    DisplayModel m = Model(400, 100, &host);
    SetDisplayText(m, ReadEntryText(&h1));
    UpdateDisplay(m);
    EXPECT_EQ(m.scrollMax, 0);
    EXPECT_EQ(m.scrollPos, 0);
    EXPECT_FALSE(host.barVisible);
    EXPECT_EQ(host.savedRects, 1);

    SetDisplayText(m, ReadEntryText(&h2));
    UpdateDisplay(m);
    EXPECT_EQ(m.contentHeight, 2 + 20 * 16);
    EXPECT_EQ(m.scrollMax, 20 - 6);
    EXPECT_TRUE(host.barVisible);
    EXPECT_EQ(ScrollDisplay(m, 5), 5);
    EXPECT_EQ(m.scrollOffset, -80);
    EXPECT_EQ(host.scrolledBy, -80);
    EXPECT_EQ(host.recorded, 5);
    EXPECT_EQ(ScrollDisplay(m, 100), 9);  // stops at scrollMax
    EXPECT_EQ(ScrollDisplay(m, -100), -14);
    EXPECT_EQ(ScrollDisplay(m, -1), 0);
    // scroll-bar requests: L = 6 lines, a page is L - 1
    EXPECT_EQ(ScrollBarLines(m, kScrollPageDown, 0), 5);
    EXPECT_EQ(ScrollBarLines(m, kScrollPageUp, 0), -5);
    EXPECT_EQ(ScrollBarLines(m, kScrollLineDown, 0), 1);
    EXPECT_EQ(ScrollBarLines(m, kScrollThumbTrack, 70000), 70000);  // 32-bit thumb positions
    EXPECT_EQ(ScrollBarLines(m, 8, 0), 0);
    OnScrollBar(m, kScrollThumbTrack, 3);
    EXPECT_EQ(m.scrollPos, 3);
    AutoScroll(m, -5);
    EXPECT_EQ(m.scrollPos, 2);
    AutoScroll(m, 150);
    EXPECT_EQ(m.scrollPos, 3);
    AutoScroll(m, 50);
    EXPECT_EQ(m.scrollPos, 3);
    // a pane of exactly one line pages by one line
    m.clientHeight = 16;
    EXPECT_EQ(ScrollBarLines(m, kScrollPageDown, 0), 1);
    ClearDisplay(m);
}

TEST(DisplayModel, AResizedPaneKeepsItsTopLine) {
    CraftedBook book;
    TextEncoder e;
    for (int i = 0; i < 30; ++i) e.Text("一二三四五六七八九十" + std::to_string(i % 10)).Newline();
    SearchHit hit;
    DecodedTextPtr text = Prepared(book, e, hit);
    ASSERT_TRUE(text);
    const auto& it = text->items;
    RecordingHost host;
    DisplayModel m = Model(2 + 11 * 16 + 8, 160, &host);  // every paragraph on one line
    m.display = text.release();
    m.textCount = 1;
    UpdateDisplay(m);
    ScrollDisplay(m, 12);
    const DisplayItem& top = it[12 * 12];  // paragraph 12 starts the top line
    ASSERT_EQ(top.y + m.scrollOffset, 2);
    struct Case {
        int width;
        int topLine;  // where paragraph 12 begins
    } cases[] = {
        {2 + 6 * 16 + 3, 24},       // narrower: six characters a line, two lines a paragraph
        {2 + 3 * 16 + 3, 48},       // four
        {2 + 11 * 16 + 8, 12},      // as it was
        {1000, 12},                 // wider than any paragraph
    };
    for (const Case& c : cases) {
        m.clientWidth = c.width;
        UpdateDisplayKeepingTop(m);
        EXPECT_EQ(m.scrollPos, c.topLine) << c.width;
        EXPECT_EQ(top.y + m.scrollOffset, 2) << "the paragraph's first line is the top line";
        EXPECT_EQ(host.position, m.scrollPos);
        EXPECT_EQ(host.recorded, m.scrollPos) << "the history remembers the new line";
    }
    // Near the end the scroll range decides: the last lines fill the pane.
    ScrollDisplay(m, 100);
    m.clientHeight = 320;
    UpdateDisplayKeepingTop(m);
    EXPECT_EQ(m.scrollPos, m.scrollMax);
    ClearDisplay(m);
}

namespace {

class SerialView : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = PrebuiltBook("features");
        if (dir.empty()) GTEST_SKIP() << "features book not available";
        book = LoadBook(dir);
        features = book.Find("FEATURES");
        ASSERT_TRUE(features);
        start = HitAt(features, (FindIndexEntry(features, kIndexText)->startPage - 1) * kBlockSize);
        start.heading = "りんご";
    }
    // Shows a text in a serial-view pane of a few lines.
    void Show(SearchHit& hit, int height) {
        model = Model(600, height, &host);
        model.flags = kFrameSerialView | kFrameFollowingText | kFramePreviousText;
        DecodedText* text = ReadEntryText(&hit);
        ASSERT_NE(text, nullptr);
        PrepareForDisplay(text);
        SetDisplayText(model, text);
        if (!HasPreviousText(model)) model.flags &= ~kFramePreviousText;
        UpdateDisplay(model);
    }
    void TearDown() override { ClearDisplay(model); }
    std::string FirstHeading() {
        std::string r = PlainText(model.display);
        return r.substr(0, r.find('\n'));
    }
    LoadedBook book;
    Subbook* features = nullptr;
    SearchHit start;
    RecordingHost host;
    DisplayModel model;
    RecordingReporter reports;
};

}  // namespace

TEST_F(SerialView, FillsThePaneAndRunsOnToTheEndOfTheContext) {
    Show(start, 200);
    EXPECT_FALSE(model.flags & kFramePreviousText);  // the first text of the area
    EXPECT_GT(model.textCount, 1);                    // following texts fill the pane
    EXPECT_GT(model.scrollMax, 0);
    EXPECT_EQ(model.display->next->source->textPosition, model.display->nextPosition);
    // scroll far down: texts are read on, far ones dropped
    int maxTexts = 0;
    std::string last;
    for (int i = 0; i < 2000 && (model.flags & kFrameFollowingText); ++i) {
        ScrollDisplay(model, 3);
        maxTexts = std::max(maxTexts, model.textCount);
        ASSERT_LE(model.contentHeight, 2 * model.clientHeight + 16 * 40);
        ASSERT_LE(model.scrollPos, model.scrollMax);
    }
    EXPECT_FALSE(model.flags & kFrameFollowingText);
    EXPECT_TRUE(model.flags & kFramePreviousText);  // texts were dropped at the front
    EXPECT_LT(model.textCount, 20);
    // the run stops before the second context, which begins with 0x1F02
    std::string lastText = PlainText(LastText(model));
    EXPECT_EQ(lastText.substr(0, lastText.find('\n')), "途中の検索キー");
    EXPECT_EQ(HasFollowingText(model), 0);
    // and scrolling back up reads the dropped texts again
    for (int i = 0; i < 3000 && (model.flags & kFramePreviousText); ++i) ScrollDisplay(model, -3);
    ScrollDisplay(model, -1000);
    EXPECT_EQ(model.scrollPos, 0);
    EXPECT_EQ(FirstHeading(), "りんご【林檎】");
    EXPECT_TRUE(reports.ids.empty());
}

TEST_F(SerialView, ShowingAnEntryInTheMiddleReadsBackwards) {
    SearchHit middle = HitAt(features, 2418);  // はし【橋】
    Show(middle, 48);
    EXPECT_TRUE(model.flags & kFramePreviousText);
    ScrollDisplay(model, -2);
    EXPECT_EQ(FirstHeading(), "apple");  // prepared: narrow Latin letters are ASCII
    EXPECT_GE(model.textCount, 2);
    EXPECT_EQ(model.scrollOffset, -model.scrollPos * model.lineHeight);
}

TEST_F(SerialView, APaneTallerThanTheTextsStaysAtTheTopWhenEarlierTextsComeInFront) {
    SearchHit middle = HitAt(features, 2418);  // はし【橋】
    Show(middle, 4000);
    ASSERT_TRUE(model.flags & kFramePreviousText);
    ASSERT_EQ(model.scrollMax, 0);
    ScrollDisplay(model, -1);
    EXPECT_GE(model.textCount, 2);
    EXPECT_EQ(model.scrollMax, 0);
    EXPECT_EQ(model.scrollPos, 0);  // not scrolled past a range that is empty
    EXPECT_EQ(model.scrollOffset, 0);
}

TEST_F(SerialView, CopyrightTextsAndNonSerialPanesGetNoNeighbours) {
    SearchHit copyright = HitAt(features, 2418);
    copyright.heading = "著作権";
    Show(copyright, 48);
    EXPECT_EQ(HasPreviousText(model), 0);
    EXPECT_EQ(HasFollowingText(model), 0);
    ClearDisplay(model);
    // a neighbour hit has no heading: that is no copyright text
    SearchHit plain = HitAt(features, 2418);
    Show(plain, 48);
    EXPECT_EQ(HasPreviousText(model), 1);
    EXPECT_EQ(HasFollowingText(model), 1);
    DisplayModel empty;
    EXPECT_EQ(HasPreviousText(empty), 0);
    EXPECT_EQ(HasFollowingText(empty), 0);
    EXPECT_EQ(ScrollDisplay(empty, 3), 0);
}
