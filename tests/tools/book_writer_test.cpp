/*
 * Builds dictionary books in memory and checks the result at three levels: the block arithmetic of
 * a single Honmon, the exact bytes of the catalog and index table, and a directory written to
 * disk. Blocks hold 2048 bytes and are numbered from 1, so block n starts at byte (n - 1) * 2048.
 * The last test closes the loop by having the book discovery code find and load what the writer
 * produced.
 */
#include "tools/bookwriter/book_writer.h"

#include <cstring>

#include "book/book.h"
#include "platform/report.h"
#include "settings/settings.h"
#include "tests/support/test_support.h"

namespace {

using namespace bookwriter;

TEST(Honmon, BuildsBlockByBlock) {
    Honmon h;
    EXPECT_EQ(h.NextBlock(), 1u);
    EXPECT_EQ(h.AppendBlocks({1, 2, 3}), 1u);
    EXPECT_EQ(h.Size(), 2048u);
    EXPECT_EQ(h.AppendBlocks(Bytes(2049, 9)), 2u);  // two blocks
    EXPECT_EQ(h.BlockCount(), 3u);
    EXPECT_EQ(h.ReserveBlocks(2), 4u);
    EXPECT_EQ(h.AppendBlocks({}), 6u);  // an empty block still takes a block
    EXPECT_EQ(h.Size(), 6u * 2048);

    // Block 4 starts at 3 * 2048, so offset 2046 leaves room for two bytes there and the other two
    // open block 5. The value is stored high byte first: A1 at the start, D4 last.
    h.PatchU32(4, 2046, 0xA1B2C3D4);  // across the end of block 4
    const Bytes& b = h.bytes();
    EXPECT_EQ(b[3 * 2048 + 2046], 0xA1);
    EXPECT_EQ(b[4 * 2048 + 1], 0xD4);
    EXPECT_EQ(b[2048 + 2048], 9);  // the second block of the second append
    EXPECT_EQ(b[2048 + 2049], 0);  // padding

    // Block 7 would begin exactly at the current end, so one byte at offset 10 adds 11 bytes.
    h.Patch(7, 10, {5});  // past the end grows the file
    EXPECT_EQ(h.Size(), 6u * 2048 + 11);
    h.AppendRaw({6, 7});
    EXPECT_EQ(h.Size(), 6u * 2048 + 13);
    // The raw bytes left the file partway through block 7, so the next append starts on the
    // following boundary.
    EXPECT_EQ(h.AppendBlocks({8}), 8u);
}

TEST(BookWriter, LaysOutCatalogsAndIndexTable) {
    BookWriter book;
    book.version = 2;
    book.bcdField1 = 1234;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    uint32_t page = sub.honmon.AppendBlocks(Bytes(10, 1));
    EXPECT_EQ(page, 2u);  // block 1 holds the index table
    sub.AddIndex(0x91, page, 1).styleFlags1 = 0x41;
    sub.SetGaijiFont(true, 0, "GAI16H", Bytes(4, 0));

    Bytes catalogs = book.BuildCatalogs();
    ASSERT_EQ(catalogs.size(), 16u + 164u);
    EXPECT_EQ(catalogs[1], 1);
    EXPECT_EQ(catalogs[3], 2);
    // Decimal 1234 is stored as two digits per byte.
    EXPECT_EQ(catalogs[4], 0x12);
    EXPECT_EQ(catalogs[5], 0x34);
    EXPECT_EQ(std::string(catalogs.begin() + 16 + 82, catalogs.begin() + 16 + 90), "DICT    ");
    EXPECT_EQ(catalogs[16 + 95], 1);  // index page
    EXPECT_EQ(std::string(catalogs.begin() + 16 + 132, catalogs.begin() + 16 + 140), "GAI16H  ");

    std::vector<BookWriter::File> files = book.BuildFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].path, "DICT/DATA/HONMON");
    EXPECT_EQ(files[2].path, "DICT/GAIJI/GAI16H");
    const Bytes& honmon = files[1].bytes;
    ASSERT_EQ(honmon.size(), 2u * 2048);
    EXPECT_EQ(honmon[1], 1);           // one entry
    EXPECT_EQ(honmon[16], 0x91);       // at offset 16
    EXPECT_EQ(honmon[16 + 5], 2);      // start page
    EXPECT_EQ(honmon[16 + 11], 0x41);  // style flags
    EXPECT_EQ(honmon[2048], 1);        // the appended block
}

TEST(BookWriter, WritesADirectoryThatDiscoveryReads) {
    std::string dir = MakeTempDir("bookwriter");
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("見本", "SAMPLE");
    // The appended block is number 2, and that number becomes the entry's start page; the
    // multi-search data then lands on page 3.
    sub.AddIndex(0x00, sub.honmon.AppendBlocks(Bytes(100, 0x1F)), 1);
    sub.AddMultiSearch({MultiSearchCondition{"条件", 0, {{0xA1, 5, 1, 0, 0}}}});
    ASSERT_TRUE(book.WriteToDirectory(dir));

    // The backend must be in place before the writes below, which are what point discovery at the
    // temporary directory.
    MemorySettings settings;
    SetSettingsBackend(&settings);
    RegWriteDword("test_mode", 1);
    RegWriteDword("hd_ok", 1);
    RegWriteDword("no_drive_srch", 1);
    RegWriteString("test_drives", dir.c_str());
    RecordingReporter reports;
    ASSERT_EQ(DiscoverBooks(), 1);
    Subbook* s = FirstSubbook();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->title, "見本");
    ASSERT_EQ(LoadIndexTable(s), 0);
    ASSERT_EQ(s->indexTable->entries.size(), 2u);
    EXPECT_EQ(s->indexTable->entries[0].startPage, 2u);
    EXPECT_EQ(s->indexTable->entries[1].startPage, 3u);
    ASSERT_NE(s->multiSearches[0].entry, nullptr);
    EXPECT_STREQ(s->multiSearches[0].entry->multiSearch.at(0).label, "条件");
    EXPECT_TRUE(reports.ids.empty());
    FreeBookList();
    // The backend is a local object, so the global pointer is cleared before it goes out of scope.
    SetSettingsBackend(nullptr);
}

}  // namespace
