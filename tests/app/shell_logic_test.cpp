#include <gtest/gtest.h>

#include "app/arrange.h"
#include "app/keyword_history.h"
#include "app/shell_text.h"

namespace {

TEST(KeywordHistory, KeepsNewestFirstWithoutDuplicatesAndAtMostTwenty) {
    KeywordHistory history;
    history.Add("apple");
    history.Add("run");
    history.Add("apple");
    EXPECT_EQ(history.Words(), (std::vector<std::string>{"apple", "run"}));
    for (int i = 0; i < 21; ++i) history.Add("w" + std::to_string(i));
    ASSERT_EQ(history.Words().size(), 20u);
    EXPECT_EQ(history.Words().front(), "w20");
    EXPECT_EQ(history.Words().back(), "w1");
}

TEST(KeywordHistory, StoredValueRoundTripsAndSplitsOnSlash) {
    KeywordHistory saved;
    saved.Add("old");
    saved.Add("a/b");  // a slash inside a word splits it on the next start
    saved.Add("辞書");
    const std::string stored = saved.Joined();
    EXPECT_EQ(stored, "辞書/a/b/old");

    KeywordHistory loaded;
    loaded.Load(stored);
    EXPECT_EQ(loaded.Words(), (std::vector<std::string>{"辞書", "a", "b", "old"}));

    // "表" ends in the byte '\\'; "ソ" in 0x83 0x5C; neither splits, and empty
    // runs of separators give no words.
    KeywordHistory tricky;
    tricky.Load("//表/ソ//");
    EXPECT_EQ(tricky.Words(), (std::vector<std::string>{"表", "ソ"}));
}

TEST(KeywordHistory, OverlongWordsAreDroppedOnLoadAndCutOnSave) {
    KeywordHistory loaded;
    loaded.Load("ok/" + std::string(256, 'x') + "/" + std::string(255, 'y'));
    EXPECT_EQ(loaded.Words(), (std::vector<std::string>{"ok", std::string(255, 'y')}));

    KeywordHistory history;
    for (int i = 0; i < 5; ++i) history.Add(std::string(250, char('a' + i)));
    // 4 words of 250 bytes and 3 separators are 1003 bytes; the fifth does not fit.
    std::string joined = history.Joined();
    EXPECT_EQ(joined.size(), 4 * 250u + 3);
    EXPECT_EQ(joined.substr(0, 3), "eee");
    EXPECT_TRUE(KeywordHistory().Joined().empty());
}

TEST(ShellText, NotFoundMessageCutsLongWordsAndNamesTheBook) {
    EXPECT_EQ(NotFoundMessage("abc", "はありませんでした。", ""), "「abc」はありませんでした。");
    EXPECT_EQ(NotFoundMessage("abcdefghijklmnopqrst", "X", ""), "「abcdefghijklmnop ...」X");
    EXPECT_EQ(NotFoundMessage(std::string(16, 'a'), "X", ""), "「" + std::string(16, 'a') + "」X");
    // 17 bytes of two-byte characters are cut at a character boundary.
    EXPECT_EQ(NotFoundMessage("ああああああああa", "X", "辞典"), "辞典に、「ああああああああ ...」X");
}

TEST(ShellText, BlankWordsAndTitles) {
    EXPECT_TRUE(IsBlankWord(""));
    EXPECT_TRUE(IsBlankWord(" \t　、，"));
    EXPECT_FALSE(IsBlankWord(" a "));
    EXPECT_FALSE(IsBlankWord("。"));

    const std::string heading(70, 'h');
    EXPECT_EQ(ListTitle(heading), std::string(64, 'h') + "...");
    EXPECT_EQ(CutAtCharacter("aあい", 2), "a");
    EXPECT_EQ(EntryTitleFromText(std::string(200, 'x'), "book").size(), 127u);
    EXPECT_EQ(EntryTitleFromText("apple", "機能"), "apple 機能");
}

TEST(Arrange, TileChoosesTheFirstSizeThatHoldsAllFrames) {
    const WorkArea area{0, 0, 1024, 738};
    struct Case { int n; int width; int height; };
    const Case cases[] = {{1, 500, 300}, {4, 500, 300}, {6, 500, 200}, {8, 341, 200},
                          {12, 256, 200}, {13, 256, 100}, {100, 256, 100}};
    for (const Case& c : cases) {
        auto rects = TileRects(area, c.n);
        ASSERT_EQ(rects.size(), size_t(c.n));
        EXPECT_EQ(rects[0].width, c.width) << c.n;
        EXPECT_EQ(rects[0].height, c.height) << c.n;
    }
    auto rects = TileRects(area, 8);
    // Columns of three 200-pixel rows (the fourth would end at 800 > 738).
    EXPECT_EQ(rects[2], (ArrangedRect{0, 400, 341, 200}));
    EXPECT_EQ(rects[3], (ArrangedRect{341, 0, 341, 200}));
}

TEST(Arrange, CascadeStepsAndStartsNewColumns) {
    const WorkArea area{0, 0, 1024, 738};
    auto rects = CascadeRects(area, 25);
    EXPECT_EQ(rects[0], (ArrangedRect{20, 20, 500, 300}));
    EXPECT_EQ(rects[1], (ArrangedRect{40, 40, 500, 300}));
    // y + 300 passes 738 at the 22nd frame: a new column 20 pixels right.
    EXPECT_EQ(rects[21], (ArrangedRect{20, 20, 500, 300}));
    EXPECT_EQ(rects[22], (ArrangedRect{40, 40, 500, 300}));
}

}  // namespace
