/*
 * Builds CATALOGS files with the book writer, puts them into the in-memory file system and checks
 * what ReadCatalogs makes of them. It returns 1 or 0, fills a BookRoot whose entries form a linked
 * list, and gives the reason and file of a failure in a BookFault. The cases cover the fields of
 * an entry, the header versions, damaged files and a book without entries, which also goes through
 * DiscoverBooks.
 */
#include <cstring>

#include "tests/book/book_test_env.h"

namespace {

using bookwriter::BookWriter;

class CatalogsTest : public BookTest {
protected:
    std::vector<uint8_t> CatalogsOf(const BookWriter& book) { return book.BuildCatalogs(); }
};

TEST_F(CatalogsTest, ReadsEveryFieldOfAnEntry) {
    BookWriter book;
    auto& sub = book.AddSubbook("辞典", "DICT");
    sub.mediaKind = 0x60;
    sub.entryByte1 = 0x01;
    // Four different bytes, so that a wrong byte order would show.
    sub.entryWord1 = 0x01020304;
    sub.entryWord2 = 0xA0B0C0D0;
    sub.indexPageOverride = 7;
    // The empty names in the middle show that slots keep their places: ABCDEFGH must arrive in
    // slot 3.
    sub.wideFontNames = {"GAI16F", "", "", "ABCDEFGH"};
    sub.narrowFontNames = {"GAI16H", "GAI24H", "", ""};
    files.AddFile("D:\\CATALOGS", CatalogsOf(book));

    BookRoot root;
    ASSERT_EQ(ReadCatalogs("D:\\", &root), 1);
    EXPECT_EQ(root.subbookCount, 1);
    EXPECT_EQ(root.version, 1);
    ASSERT_NE(root.entries, nullptr);
    const CatalogEntry& e = *root.entries;
    EXPECT_EQ(e.mediaKind, 0x60);
    EXPECT_EQ(e.entryByte1, 0x01);
    EXPECT_EQ(JisToSjisText(reinterpret_cast<const uint8_t*>(e.title), 80), "辞典");
    // Names are padded with blanks to eight characters and the reader keeps the padding, while an
    // empty slot below reads as "".
    EXPECT_STREQ(e.directory, "DICT    ");
    EXPECT_EQ(e.entryWord1, 0x01020304u);
    EXPECT_EQ(e.indexPage, 7);
    EXPECT_EQ(e.entryWord2, 0xA0B0C0D0u);
    EXPECT_STREQ(e.wideFontNames[0], "GAI16F  ");
    EXPECT_STREQ(e.wideFontNames[3], "ABCDEFGH");  // a full field is still terminated
    EXPECT_STREQ(e.wideFontNames[1], "");
    EXPECT_STREQ(e.narrowFontNames[1], "GAI24H  ");
    EXPECT_EQ(e.next, nullptr);
}

TEST_F(CatalogsTest, BothHeaderVersionsPlaceTheFirstEntryAtSixteen) {
    for (uint16_t version : {1, 2, 3}) {
        BookWriter book;
        book.version = version;
        book.bcdField1 = 1998;
        book.bcdField2 = 42;
        book.AddSubbook("一", "ONE");
        book.AddSubbook("二", "TWO");
        std::vector<uint8_t> bytes = CatalogsOf(book);
        if (version != 2) {  // other versions may hold anything in bytes 4..15
            // In BCD these two bytes spell 1998, yet versions 1 and 3 must report 0 below.
            bytes[4] = 0x19;
            bytes[5] = 0x98;
        }
        files.AddFile("D:\\CATALOGS", bytes);
        BookRoot root;
        ASSERT_EQ(ReadCatalogs("D:\\", &root), 1) << version;
        EXPECT_EQ(root.version, version);
        EXPECT_EQ(root.bcdField1, version == 2 ? 1998 : 0);
        EXPECT_EQ(root.bcdField2, version == 2 ? 42 : 0);
        ASSERT_NE(root.entries, nullptr);
        ASSERT_NE(root.entries->next, nullptr);
        EXPECT_STREQ(root.entries->directory, "ONE     ");
        EXPECT_STREQ(root.entries->next->directory, "TWO     ");
    }
}

TEST_F(CatalogsTest, DamagedFilesAreUsedWholeOrNotAtAll) {
    BookWriter book;
    book.AddSubbook("一", "ONE");
    book.AddSubbook("二", "TWO");
    const std::vector<uint8_t> good = CatalogsOf(book);

    std::vector<uint8_t> hugeCount = good;
    // Both count bytes at 0xFF ask for 65535 entries in either byte order, while the file holds
    // two.
    hugeCount[0] = 0xFF;
    hugeCount[1] = 0xFF;
    // Losing one byte of the second entry costs the first as well, though that one is still whole.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in an entry", {good.begin(), good.end() - 1}},
        {"cut in the header", {good.begin(), good.begin() + 10}},
        {"more entries than the file holds", hugeCount},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        files.AddFile("D:\\CATALOGS", c.bytes);
        BookRoot root;
        BookFault fault;
        EXPECT_EQ(ReadCatalogs("D:\\", &root, &fault), 0) << c.what;
        EXPECT_EQ(root.entries, nullptr);
        EXPECT_TRUE(root.entryStore.empty());
        EXPECT_EQ(fault.kind, FaultKind::kTruncated) << c.what;
        // The file was added as CATALOGS and is still found, so letter case does not matter here;
        // the fault carries the reader's own spelling.
        EXPECT_EQ(fault.file, "D:\\catalogs") << c.what;
    }
    // Nothing was added under Q:, so this is a failure to open and not a truncated file.
    BookRoot missing;
    BookFault fault;
    EXPECT_EQ(ReadCatalogs("Q:\\", &missing, &fault), 0);
    EXPECT_EQ(fault.kind, FaultKind::kCannotOpen);
    EXPECT_EQ(fault.file, "Q:\\catalogs");
    // Unreadable CATALOGS files are passed over silently.
    EXPECT_TRUE(reports.ids.empty());
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(CatalogsTest, NoEntriesGivesAnEmptyRootAndDiscoveryFindsNothing) {
    BookWriter book;
    files.AddFile("D:\\CATALOGS", CatalogsOf(book));
    BookRoot root;
    // A count of zero is a valid file, unlike the damaged ones above; only discovery reports 0 for
    // it.
    ASSERT_EQ(ReadCatalogs("D:\\", &root), 1);
    EXPECT_EQ(root.subbookCount, 0);
    EXPECT_EQ(root.entries, nullptr);

    ListDirectories("D:\\");
    EXPECT_EQ(DiscoverBooks(), 0);
    EXPECT_EQ(FirstSubbook(), nullptr);
}

}  // namespace
