// The page scanner over crafted texts: headings introduced by an indent code,
// width counting, marks read backwards, and damaged input.
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

using bookwriter::TextAddress;
using bookwriter::TextEncoder;

namespace {

int64_t Back(Subbook* subbook, uint32_t position, int lineLimit = 30000, int width = 30000) {
    SearchHit hit = HitAt(subbook, position);
    BookFile file = OpenTextFile(subbook);
    return ScanBack(file, &hit, lineLimit, width, 1);
}

}  // namespace

TEST(PageScanner, FindsTheHeadingAtItsIndentCodeOrTheNestedTextBeforeIt) {
    for (bool nested : {false, true}) {
        CraftedBook book;
        TextEncoder e;
        e.Text("前の本文").Newline();
        uint32_t previous = uint32_t(e.Size());
        if (nested) e.BeginNested();
        e.BeginEntry(1, "見出し").Text("本文").Emphasis("強").Reference("→参", TextAddress{2, 0});
        e.MonoPicture(1, 16, 16, "図", TextAddress{9, 0}).CdAudio(1, 0, 0, 0, 0, 1, 0, "曲");
        e.Sound(1, 2, TextAddress{9, 0}, TextAddress{9, 100}, "音").ColourPicture(9, 1, "絵", TextAddress{9, 0});
        e.Decoration(1, "斜").Word(0x1FE4).Bcd(0).Text("組").Word(0x1FE5).Word(0x1F47).Text("尾").Word(0x1F67).Word(0x1E01);
        e.Keyword(0x0200, "索").Subscript("下").Newline();
        if (nested) e.EndNested();
        uint32_t current = uint32_t(e.Size());
        e.BeginEntry(1, "次");
        uint32_t at = book.AddText(e);
        Subbook* subbook = book.Publish();
        EXPECT_EQ(Back(subbook, at + current), int64_t(at + previous)) << nested;
    }
}

TEST(PageScanner, NarrowPassagesCountHalfWidth) {
    // newline, three characters, newline, the current text; one line holds
    // two full-width characters (width 2) and the scan stops after two lines
    for (bool narrow : {false, true}) {
        CraftedBook book;
        TextEncoder e;
        e.Text("前");
        uint32_t firstNewline = uint32_t(e.Size());
        e.Newline();
        if (narrow) e.BeginNarrow();
        e.Text("あいう");
        if (narrow) e.EndNarrow();
        uint32_t secondNewline = uint32_t(e.Size());
        e.Newline();
        uint32_t current = uint32_t(e.Size());
        e.Text("今");
        uint32_t at = book.AddText(e);
        Subbook* subbook = book.Publish();
        SearchHit hit = HitAt(subbook, at + current);
        BookFile file = OpenTextFile(subbook);
        int64_t found = ScanBack(file, &hit, 2, 2, 0);
        // full width: the characters fill a line and the scan stops at once;
        // narrow: they do not, and the scan goes on to the first newline
        EXPECT_EQ(found, int64_t(at + (narrow ? firstNewline : secondNewline))) << narrow;
    }
}

TEST(PageScanner, DamagedInputFailsCleanly) {
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> build;
    } cases[] = {
        {"a closing code whose opening code is not in the area",
         [](TextEncoder& e) { e.Text("中").EndNested(); }},
        {"an unknown code without its opening", [](TextEncoder& e) { e.Text("中").Word(0x1F6B); }},
        {"nesting thousands deep",
         [](TextEncoder& e) {
             for (int i = 0; i < 3000; ++i) e.BeginNested();
             e.Text("深");
             for (int i = 0; i < 3000; ++i) e.Word(i % 2 ? 0x1F03 : 0x1F07);
         }},
        {"keyword closing code without its opening", [](TextEncoder& e) { e.Text("字").Word(0x1F61); }},
        {"a position operand without its mark", [](TextEncoder& e) { e.Word(0x1F62).Bcd(1).Bcd(2).Bcd(3); }},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        c.build(e);
        uint32_t current = uint32_t(e.Size());
        e.Text("今");
        uint32_t at = book.AddText(e);
        Subbook* subbook = book.Publish();
        int64_t found = Back(subbook, at + current);
        EXPECT_TRUE(found == -1 || (found >= at && found < at + current)) << c.what << ": " << found;
    }
}

TEST(PageScanner, NothingBeforeTheTextArea) {
    CraftedBook book;
    TextEncoder e;
    e.Text("一").Newline();
    uint32_t at = book.AddText(e);
    Subbook* subbook = book.Publish();
    EXPECT_EQ(Back(subbook, at), -1);      // the first text of the area
    EXPECT_EQ(Back(subbook, at - 100), -1);  // a hit before the area
    EXPECT_EQ(Back(subbook, 0), -1);
    SearchHit hit = HitAt(subbook, at + 4);
    BookFile closed;
    EXPECT_EQ(ScanBack(closed, &hit, 30000, 30000, 1), -1);
    // no text area at all
    Subbook bare;
    std::snprintf(bare.path, sizeof bare.path, "%s", subbook->path);
    IndexTable empty;
    bare.indexTable = &empty;
    BookFile file = OpenTextFile(&bare);
    SearchHit bareHit = HitAt(&bare, at + 4);
    EXPECT_EQ(ScanBack(file, &bareHit, 30000, 30000, 1), -1);
}
