// The page scanner over crafted texts: headings introduced by an indent code,
// width counting, marks read backwards, and damaged input.
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

using bookwriter::TextAddress;
using bookwriter::TextEncoder;

namespace {

int64_t Back(Subbook* subbook, uint32_t position, int lineLimit = 30000, int width = 30000,
             BookFault* fault = nullptr) {
    SearchHit hit = HitAt(subbook, position);
    BookFile file = OpenTextFile(subbook);
    return ScanBack(file, &hit, lineLimit, width, 1, fault);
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
        BookFault fault;
        int64_t found = Back(subbook, at + current, 30000, 30000, &fault);
        EXPECT_TRUE(found == -1 || (found >= at && found < at + current)) << c.what << ": " << found;
        EXPECT_FALSE(fault) << c.what << ": finding nothing is no fault of the file";
    }
}

TEST(PageScanner, APositionBeyondTheFileIsNamed) {
    CraftedBook book;
    TextEncoder e;
    e.Text("一").Newline();
    book.AddText(e);
    uint32_t second = book.AddText(e);
    uint32_t third = book.AddText(e);
    book.CutTextFile(second + 4);  // the index table still lists the third text
    Subbook* subbook = book.Publish();
    struct Case {
        uint32_t position;
        FaultKind fault;
    } cases[] = {
        {second + 4, FaultKind::kNone},  // the end of the file: the scan reads only before it
        {third + 2, FaultKind::kTruncated},
        {0x7FFFFFF0u, FaultKind::kOutOfRange},
    };
    for (const Case& c : cases) {
        RecordingReporter reports;
        SearchHit hit = HitAt(subbook, c.position);
        BookFault fault;
        int64_t found = FindPreviousText(&hit, nullptr, &fault);
        EXPECT_EQ(fault.kind, c.fault) << c.position;
        if (fault) {
            EXPECT_EQ(found, -1) << c.position;
            EXPECT_EQ(fault.block, c.position / kBlockSize + 1) << c.position;
            EXPECT_EQ(fault.file, TextFilePath(subbook));
        } else {
            EXPECT_GE(found, 0) << c.position;
        }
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

// Marks right after an entry's heading, with marks nested inside them or
// nothing inside: each is read back to its opening code and operands, so the
// heading before it is still found at its indent code.
TEST(PageScanner, MarksWithOperandsReadBackWholeWhateverTheyHold) {
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> mark;
    } cases[] = {
        {"decoration around emphasis", [](TextEncoder& e) { e.Word(0x1FE0).Bcd(1).Emphasis("強").Word(0x1FE1); }},
        {"keep-together group around a subscript",
         [](TextEncoder& e) { e.Word(0x1FE4).Bcd(0).Subscript("下").Word(0x1FE5); }},
        {"CD audio around emphasis",
         [](TextEncoder& e) { e.Word(0x1F48).Bcd(100).Bcd(0).Bcd(0).Bcd(100).Bcd(0).Emphasis("曲").Word(0x1F68); }},
        {"picture around emphasis",
         [](TextEncoder& e) {
             e.Word(0x1F44).Bcd(1).Bcd(0).Bcd(16).Bcd(0).Bcd(16).Emphasis("図").Word(0x1F64).Address(TextAddress{9, 0});
         }},
        {"sound around a reference",
         [](TextEncoder& e) {
             e.Word(0x1F4A).Bcd(1).Word(0x1010).Address(TextAddress{9, 0}).Address(TextAddress{9, 100});
             e.Reference("参", TextAddress{2, 0}).Word(0x1F6A);
         }},
        {"empty decoration", [](TextEncoder& e) { e.Decoration(1, ""); }},
        {"empty CD audio", [](TextEncoder& e) { e.CdAudio(1, 0, 0, 0, 0, 1, 0, ""); }},
        {"empty picture", [](TextEncoder& e) { e.MonoPicture(1, 16, 16, "", TextAddress{9, 0}); }},
        {"empty colour picture", [](TextEncoder& e) { e.ColourPicture(9, 1, "", TextAddress{9, 0}); }},
        {"decoration around an indent", [](TextEncoder& e) { e.Word(0x1FE0).Bcd(1).Indent(2).Word(0x1FE1); }},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.BeginEntry(1, "前").Text("本文").Newline();
        uint32_t previous = uint32_t(e.Size());
        e.Indent(1).Keyword(0x0100, "見");
        c.mark(e);
        e.Newline();
        uint32_t current = uint32_t(e.Size());
        e.BeginEntry(1, "次");
        uint32_t at = book.AddText(e);
        Subbook* subbook = book.Publish();
        EXPECT_EQ(Back(subbook, at + current), int64_t(at + previous)) << c.what;
    }
}

// Which words count towards the line limit on the way back. Each text is
// "前", newline, the passage, newline, then the current text; a line holds two
// full-width characters and the scan stops at the second line, so a passage
// that fills a line stops the scan inside or right after it, and one that does
// not lets the scan go on to the first newline.
TEST(PageScanner, LinesCountedBackwards) {
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> passage;
        bool fillsALine;
        int lineLimit = 2;
    } cases[] = {
        {"full-width characters", [](TextEncoder& e) { e.Text("あい"); }, true},
        {"external characters", [](TextEncoder& e) { e.Gaiji(0xA121).Gaiji(0xA122); }, true},
        {"a subscript counts half", [](TextEncoder& e) { e.Subscript("あい"); }, false},
        {"characters skipped back to an unknown code's opening",
         [](TextEncoder& e) { e.Word(0x1F50).Text("あい").Word(0x1F70); }, true},
        {"text hidden by a code without action", [](TextEncoder& e) { e.Word(0x1F4B).Text("あい").Word(0x1F6B); }, false},
        // its own newline and the one after it make two lines; the group end makes the third
        {"a keep-together group ending in a newline counts one more line",
         [](TextEncoder& e) { e.Open(0x1F10).Text("あ").Newline().Close(0x1F11); }, true, 3},
        {"a keep-together group without a newline", [](TextEncoder& e) { e.KeepTogether("あ"); }, false},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.Text("前");
        uint32_t firstNewline = uint32_t(e.Size());
        e.Newline();
        c.passage(e);
        e.Newline();
        uint32_t current = uint32_t(e.Size());
        e.Text("今");
        uint32_t at = book.AddText(e);
        Subbook* subbook = book.Publish();
        int64_t found = Back(subbook, at + current, c.lineLimit, 2);
        ASSERT_GE(found, int64_t(at)) << c.what;
        if (c.fillsALine) {
            EXPECT_GT(found, int64_t(at + firstNewline)) << c.what;
        } else {
            EXPECT_EQ(found, int64_t(at + firstNewline)) << c.what;
        }
    }
}

// A keyword starts an entry when it is a heading keyword (second-highest
// nibble of its operand 1) with an indent code at most four words before it;
// otherwise the scan goes on to the entry before.
TEST(PageScanner, HeadingKeywordRule) {
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> start;
        bool startsAnEntry;
    } cases[] = {
        {"indent and heading keyword", [](TextEncoder& e) { e.Indent(1).Keyword(0x0100, "見"); }, true},
        {"only the nibble counts", [](TextEncoder& e) { e.Indent(1).Keyword(0x1100, "見"); }, true},
        {"another keyword", [](TextEncoder& e) { e.Indent(1).Keyword(0x0200, "見"); }, false},
        {"indent four words before", [](TextEncoder& e) { e.Indent(1).Text("一二").Keyword(0x0100, "見"); }, true},
        {"indent five words before", [](TextEncoder& e) { e.Indent(1).Text("一二三").Keyword(0x0100, "見"); }, false},
        {"no indent", [](TextEncoder& e) { e.Keyword(0x0100, "見"); }, false},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.Text("始").Newline();
        uint32_t earlier = uint32_t(e.Size());
        e.BeginEntry(1, "前").Text("本文").Newline();
        uint32_t previous = uint32_t(e.Size());
        c.start(e);
        e.Newline().Text("本文").Newline();
        uint32_t current = uint32_t(e.Size());
        e.BeginEntry(1, "次");
        uint32_t at = book.AddText(e);
        Subbook* subbook = book.Publish();
        EXPECT_EQ(Back(subbook, at + current), int64_t(at + (c.startsAnEntry ? previous : earlier))) << c.what;
    }
}

// A hit just after a 0x1F02 whose previous word closes a 0x1F02 text: the
// scan stays inside that text, even when it has no heading of its own and a
// heading stands before it.
TEST(PageScanner, HitAfterNestedTextStaysInThePreviousNestedText) {
    CraftedBook book;
    TextEncoder e;
    e.BeginEntry(1, "前").Text("本文").Newline();
    uint32_t previous = uint32_t(e.Size());
    e.BeginNested().Text("続き").Newline().Text("終").EndNested();
    e.BeginNested();
    uint32_t current = uint32_t(e.Size());
    e.BeginEntry(1, "次").EndNested();
    uint32_t at = book.AddText(e);
    Subbook* subbook = book.Publish();
    int64_t found = Back(subbook, at + current);
    EXPECT_GE(found, int64_t(at + previous));
    EXPECT_LT(found, int64_t(at + current));
}

// Without stop-at-heading a heading neither stops the scan nor is the
// result: the scan runs on to its limits and the last code it consumed wins.
TEST(PageScanner, WithoutStopAtHeadingTheLastCodeConsumedIsTheResult) {
    CraftedBook book;
    TextEncoder e;
    e.Text("始");
    uint32_t firstNewline = uint32_t(e.Size());
    e.Newline().BeginEntry(1, "前").Text("本文").Newline();
    uint32_t current = uint32_t(e.Size());
    e.BeginEntry(1, "次");
    uint32_t at = book.AddText(e);
    Subbook* subbook = book.Publish();
    SearchHit hit = HitAt(subbook, at + current);
    BookFile file = OpenTextFile(subbook);
    EXPECT_EQ(ScanBack(file, &hit, 30000, 30000, 0), int64_t(at + firstNewline));
}
