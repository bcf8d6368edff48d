// Display model rules: which narrow full-width characters become ASCII, and
// serial view never dropping a text that holds the selection or was drawn.
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"
#include "text/display_model.h"

using bookwriter::TextEncoder;

TEST(DisplayPrepare, NarrowFullWidthFormsBecomeTheirAsciiCharacters) {
    const struct {
        const char* narrow;
        const char* shown;
    } cases[] = {
        {"０９ＡＺａｚ", "09AZaz"},
        {"！＃＄％＆（）＊＋，－．／：；＜＝＞？＠", "!#$%&()*+,-./:;<=>?@"},
        {"［＼］＾＿｀｛｜｝～", "[\\]^_`{|}~"},
        {"￥‘’”　", "\\`'\" "},
        {"あア。", "あア。"},  // kana and ideographic punctuation stay double-byte
    };
    for (const auto& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.BeginNarrow().Text(c.narrow).EndNarrow();
        SearchHit hit;
        uint32_t at = book.AddText(e);
        DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
        ASSERT_TRUE(text) << c.shown;
        PrepareForDisplay(text.get());
        EXPECT_EQ(PlainText(text.get()), c.shown);
    }
}

namespace {

class SerialPinning : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = PrebuiltBook("features");
        if (dir.empty()) GTEST_SKIP() << "features book not available";
        book = LoadBook(dir);
        Subbook* features = book.Find("FEATURES");
        ASSERT_TRUE(features);
        start = HitAt(features, (FindIndexEntry(features, kIndexText)->startPage - 1) * kBlockSize);
        model.clientWidth = 600;
        model.clientHeight = 64;
        model.flags = kFrameSerialView | kFrameFollowingText;
        DecodedText* text = ReadEntryText(&start);
        ASSERT_NE(text, nullptr);
        PrepareForDisplay(text);
        SetDisplayText(model, text);
        UpdateDisplay(model);
        firstPosition = start.textPosition;
    }
    void TearDown() override { ClearDisplay(model); }
    // Scrolls down a line at a time until the chain is taller than three
    // panes (or nothing follows).
    void ScrollFar() {
        for (int i = 0; i < 2000 && model.contentHeight <= 3 * model.clientHeight &&
                        (model.flags & kFrameFollowingText);
             ++i)
            ScrollDisplay(model, 1);
    }
    LoadedBook book;
    SearchHit start;
    DisplayModel model;
    uint32_t firstPosition = 0;
    RecordingReporter reports;
};

}  // namespace

TEST_F(SerialPinning, AFrontTextHoldingTheSelectionStaysUntilItIsReleased) {
    model.display->viewFlags |= kViewHasSelection;
    ScrollFar();
    ASSERT_GT(model.contentHeight, 3 * model.clientHeight);  // would have been dropped
    EXPECT_EQ(model.display->source->textPosition, firstPosition);
    EXPECT_FALSE(model.flags & kFramePreviousText);
    // without the selection the front texts go on the next scroll past the end
    ASSERT_TRUE(model.flags & kFrameFollowingText);
    model.display->viewFlags = 0;
    ScrollDisplay(model, model.scrollMax - model.scrollPos + 1);
    EXPECT_NE(model.display->source->textPosition, firstPosition);
    EXPECT_TRUE(model.flags & kFramePreviousText);
    EXPECT_LE(model.scrollPos, model.scrollMax);
}

TEST_F(SerialPinning, ADrawnTextAtTheEndIsNotDroppedWhenScrollingUp) {
    ScrollFar();
    ASSERT_TRUE(model.flags & kFramePreviousText);  // the front was dropped
    DecodedText* last = LastText(model);
    const uint32_t lastPosition = last->source->textPosition;
    last->viewFlags |= kViewDrawn;
    for (int i = 0; i < 3000 && (model.flags & kFramePreviousText); ++i) ScrollDisplay(model, -3);
    EXPECT_EQ(model.display->source->textPosition, firstPosition);
    EXPECT_EQ(LastText(model)->source->textPosition, lastPosition);
    EXPECT_GT(model.contentHeight, 2 * model.clientHeight);
}
