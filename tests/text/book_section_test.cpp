// Copyright and menu lists: one row per book that has the section, one row
// per reference of the menus.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"
#include "text/book_section.h"

namespace {

using bookwriter::TextAddress;
using bookwriter::TextEncoder;

// Pages count from 1: position 0 is on page 1 and position kBlockBytes on page 2. The remainder is
// dropped, so a section's text has to begin on a block boundary for the page to name its exact
// start.
uint32_t StartPage(uint32_t position) { return position / bookwriter::kBlockBytes + 1; }

// The Shift JIS characters of the row's items drawn in the reference colour.
std::string BluePart(const DecodedText* text) {
    // A zero second byte marks a one-byte character. Blue parts that lie apart in the line would
    // be joined here without a gap.
    std::string out;
    for (const DisplayItem& item : text->items) {
        if (item.attributes.textColour != kMenuReferenceColour) continue;
        out += char(item.code[0]);
        if (item.code[1]) out += char(item.code[1]);
    }
    return out;
}

// Frees the text each row carries and clears the pointer, so that the list, which lives on after
// this call, holds no pointer to freed text.
void ReleaseRows(HitList* rows) {
    for (SearchHit& hit : rows->hits) {
        ReleaseDecodedText(hit.decoded);
        hit.decoded = nullptr;
    }
}

// Returns the text position of the new entry, which the menus use as the target of a reference.
uint32_t AddEntry(CraftedBook& book, const std::string& heading) {
    return book.AddText(TextEncoder().BeginEntry(1, heading).Text("本文。").Newline());
}

TEST(MenuRows, EachReferenceOfALineIsARowShowingTheLineWithItsReferenceBlue) {
    CraftedBook book;
    // The entries are written before the menu because its references need their positions.
    const uint32_t apple = AddEntry(book, "りんご"), pear = AddEntry(book, "なし"), plum = AddEntry(book, "すもも");
    TextEncoder menu;
    menu.Text("果物：").Reference("→林檎", TextAddress::At(apple)).Text("、").Reference("→梨", TextAddress::At(pear))
        .Text("、").Reference("→李", TextAddress::At(plum)).Newline()
        .Text("無効：").Reference("→無", TextAddress{0, 0}).Newline()  // block 0 leads nowhere
        .Text("参照なし").Newline()
        .Text("最後：").Reference("→林檎", TextAddress::At(apple));  // no newline after it
    const uint32_t menuAt = book.AddText(menu);
    // The index names the menu's page, so it can be added only once the menu has its place in the
    // text.
    book.dict.AddIndex(kIndexMenu, StartPage(menuAt), 1);
    Subbook* subbook = book.Publish();
    ASSERT_NE(subbook, nullptr);

    HitListPtr menus = SectionHits({subbook}, BookSection::kMenu, nullptr);
    ASSERT_TRUE(menus);
    ASSERT_EQ(menus->size(), 1u);
    EXPECT_EQ((*menus)[0].heading, kMenuHeading);
    EXPECT_EQ((*menus)[0].textPosition, menuAt);
    // The only hit is the first and the last at once, so it has both flags.
    EXPECT_EQ((*menus)[0].flags, kHitShowsHeading | kHitLast);

    // The list is handed over here, so menus must not be used afterwards.
    HitListPtr rows = BuildMenuRows(std::move(menus), nullptr);
    ASSERT_TRUE(rows);
    // The three rows all come from the first line. The reference to block 0, the line without a
    // reference and the unfinished last line add none.
    ASSERT_EQ(rows->size(), 3u);
    const uint32_t targets[] = {apple, pear, plum};
    const char* blue[] = {"→林檎", "→梨", "→李"};
    for (size_t i = 0; i < 3; ++i) {
        const SearchHit& row = (*rows)[i];
        ASSERT_NE(row.decoded, nullptr) << i;
        // The rows share the whole line as their text and differ in which reference is blue and
        // where they lead.
        EXPECT_EQ(PlainText(row.decoded), "果物：→林檎、→梨、→李") << i;
        EXPECT_EQ(Render(row.decoded), "果物：→林檎、→梨、→李") << i << ": no links left";
        EXPECT_EQ(BluePart(row.decoded), blue[i]) << i;
        // A row's position is the target of its reference, no longer the place of the menu, so
        // opening the row leads to the entry.
        EXPECT_EQ(row.textPosition, targets[i]) << i;
        EXPECT_EQ(row.subbook, subbook);
        EXPECT_TRUE(row.heading.empty());
        // The mask leaves out kHitLast, which differs between the rows and is checked below.
        EXPECT_EQ(row.flags & (kHitOwnText | kHitShowsHeading | kHitRemembered), kHitOwnText) << i;
    }
    // The first row carries the number of rows in the list.
    EXPECT_EQ((*rows)[0].count, 3u);
    EXPECT_TRUE((*rows)[2].flags & kHitLast);
    EXPECT_FALSE((*rows)[1].flags & kHitLast);
    // The reference that leads nowhere is passed over without a message to the user.
    EXPECT_TRUE(book.reports.ids.empty());
    ReleaseRows(rows.get());
}

TEST(MenuRows, WithoutReferencesOrReadableTextTheMenusStayAsTheyCame) {
    CraftedBook book;
    const uint32_t plain = book.AddText(TextEncoder().Text("目次はありません").Newline().Text("以上").Newline());
    book.dict.AddIndex(kIndexMenu, StartPage(plain), 1);
    Subbook* subbook = book.Publish();
    ASSERT_NE(subbook, nullptr);

    // Neither line has a reference, so the single menu hit comes back with its heading and without
    // decoded text. That leaves this test no row text to release.
    HitListPtr rows = BuildMenuRows(SectionHits({subbook}, BookSection::kMenu, nullptr), nullptr);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].heading, kMenuHeading);
    EXPECT_EQ((*rows)[0].decoded, nullptr);

    // A menu whose start lies past the end of the file.
    (*rows)[0].textPosition = 0x7FFFF000;
    // The same list goes in again, now with a position that cannot be read. The hit is kept and
    // nothing is reported.
    rows = BuildMenuRows(std::move(rows), nullptr);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].heading, kMenuHeading);
    EXPECT_TRUE(book.reports.ids.empty());
}

TEST(SectionHits, OneRowPerBookThatHasTheSectionInTheOrderGiven) {
    CraftedBook book;
    const uint32_t notice = book.AddText(TextEncoder().Text("著作権表示").Newline());
    book.dict.AddIndex(kIndexCopyright2, StartPage(notice), 1);
    book.dict.AddIndex(kIndexCopyright, 1, 1);  // 0x21 comes first
    bookwriter::SubbookWriter& second = book.writer.AddSubbook("第二", "SECOND");
    const uint32_t secondText = second.honmon.AppendBlocks(TextEncoder().Text("本文").Newline().bytes());
    second.AddIndex(kIndexText, secondText, 1);
    second.AddIndex(kIndexMenu, 0, 1);  // a section at page 0 is none
    Subbook* first = book.Publish();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);

    HitListPtr copyright = SectionHits({first->next, first}, BookSection::kCopyright, nullptr);
    ASSERT_TRUE(copyright);
    ASSERT_EQ(copyright->size(), 1u);
    EXPECT_EQ((*copyright)[0].subbook, first);
    EXPECT_EQ((*copyright)[0].heading, kCopyrightHeading);
    EXPECT_EQ((*copyright)[0].textPosition, notice);
    EXPECT_EQ((*copyright)[0].count, 1u);

    // The first book has no menu and the second has one only at page 0, so the result is null, not
    // an empty list.
    EXPECT_FALSE(SectionHits({first, first->next}, BookSection::kMenu, nullptr));
    EXPECT_FALSE(SectionHits({nullptr}, BookSection::kMenu, nullptr));
    // Of the calls in this test only this one reports anything: it returns null and asks for a
    // book to be selected, whereas SectionHits finds nothing silently.
    EXPECT_FALSE(BookSectionList(0, BookSection::kCopyright, nullptr));
    EXPECT_EQ(book.reports.ids, std::vector<int>{kStrSelectBook});
}

}  // namespace

namespace {

// The features book's menu: a title line, then three lines that are one
// reference each.
TEST(MenuRows, TheFeaturesBookMenuGivesARowPerLine) {
    const std::string dir = PrebuiltBook("features");
    if (dir.empty()) GTEST_SKIP() << "features book not available";
    LoadedBook book = LoadBook(dir);
    Subbook* features = book.Find("FEATURES");
    ASSERT_NE(features, nullptr);
    HitListPtr rows = BuildMenuRows(SectionHits({features}, BookSection::kMenu, nullptr), nullptr);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    const char* blue[] = {"使い方", "付録", "図版と音声"};
    // These are fixed places in the prebuilt book, so a change to its text that moves the entries
    // has to be followed here.
    const uint32_t targets[] = {MakeTextPosition(5, 90), MakeTextPosition(5, 224), MakeTextPosition(5, 524)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(BluePart((*rows)[i].decoded), blue[i]) << i;
        EXPECT_EQ(PlainText((*rows)[i].decoded), blue[i]) << i << ": the line is the reference alone";
        EXPECT_EQ((*rows)[i].textPosition, targets[i]) << i;
    }
    ReleaseRows(rows.get());
}

}  // namespace
