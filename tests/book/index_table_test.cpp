/*
 * Builds small books in memory, discovers them and checks what LoadIndexTable makes of their index
 * tables. Intact tables must come back entry by entry in file order, with multi-search conditions
 * attached and the subbook's eight command slots filled. Damaged ones must leave no table behind,
 * and the fault passed back says what was wrong and in which file. The tests differ in where the
 * damage is made: some change the writer before the files are built, others cut or remove the
 * finished files. A search index that merely points outside the text file is marked on its own
 * entry and does not stop the load.
 */
#include <cstring>
#include <functional>

#include "tests/book/book_test_env.h"

namespace {

using bookwriter::BookWriter;
using bookwriter::MultiSearchCondition;
using bookwriter::SubbookWriter;

// Expected when LoadIndexTable gets no subbook, or one without a catalog entry. Faults in the
// files themselves are not reported with this text.
const char kBadBookInfo[] = "書籍情報が不正です。";

class IndexTableTest : public BookTest {
protected:
    // Writes the book at C:\b\ and discovers it; the first subbook.
    Subbook* Load(const BookWriter& book) {
        book.WriteTo(files, "C:\\b\\");
        return Discover();
    }
    // Takes files already built, so that a test can damage their bytes between building and
    // discovery.
    Subbook* LoadFiles(const std::vector<BookWriter::File>& bookFiles) {
        BookWriter::WriteFilesTo(bookFiles, files, "C:\\b\\");
        return Discover();
    }
    Subbook* Discover() {
        ListDirectories("C:\\b\\");
        EXPECT_EQ(DiscoverBooks(), 1);
        return FirstSubbook();
    }
    // Returns a reference into the list, so resizing the result cuts the file that LoadFiles will
    // write. The list must not be empty, because the fallback after the failure returns its first
    // file.
    std::vector<uint8_t>& Honmon(std::vector<BookWriter::File>& bookFiles) {
        for (auto& f : bookFiles)
            if (f.path.find("HONMON") != std::string::npos) return f.bytes;
        ADD_FAILURE() << "no HONMON";
        return bookFiles.front().bytes;
    }
    // Makes a condition whose index k starts at page 100 + k and has 2 pages. The first index has
    // id 0xA1 and the others 0x01, so a test can tell from the values whether the records were
    // read in order.
    static MultiSearchCondition Condition(const char* label, int indexes) {
        MultiSearchCondition c;
        c.label = label;
        c.entryByte1 = 0x11;
        for (int k = 0; k < indexes; ++k) {
            bookwriter::MultiSearchIndexRecord r;
            r.indexId = k == 0 ? 0xA1 : 0x01;
            r.startPage = 100 + uint32_t(k);
            r.pageCount = 2;
            r.availability = 0x02;
            c.indexes.push_back(r);
        }
        return c;
    }
    // A failed load must clear both pointers to the table, the subbook's and the catalog entry's,
    // and leave the first multi-search slot empty. A slot that still pointed to an entry of a
    // dropped table would dangle.
    void ExpectNoTable(Subbook* s) {
        EXPECT_EQ(s->indexTable, nullptr);
        EXPECT_EQ(s->catalog->indexTable, nullptr);
        EXPECT_EQ(HasIndex(s, kIndexText), 0);
        EXPECT_EQ(s->multiSearches[0].entry, nullptr);
    }
};

TEST_F(IndexTableTest, ReadsEntriesInFileOrderKeepingUnknownIds) {
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    sub.honmon.ReserveBlocks(30);
    // These seven bytes are the header and trailer values in the order checked below: header bytes
    // 2 and 3, the global availability, header byte 5, then the three trailer bytes. Availability
    // is 0x02 here because byte 5 would otherwise be read as 0.
    sub.indexTableBytes = {0x12, 0x34, 0x02, 0x56, 0x78, 0x9A, 0xBC};
    auto& text = sub.AddIndex(kIndexText, 2, 3);
    text.entryByte1 = 0x44;
    text.availability = 0x02;
    text.styleFlags1 = 0x41;
    text.styleFlags2 = 0x55;
    text.styleFlags3 = 0x54;
    sub.AddIndex(0x05, 7, 1);
    sub.AddIndex(kIndexWordMixed, 8, 3);
    sub.AddIndex(0xD8, 21, 26);
    sub.AddIndex(kIndexWordMixed, 11, 1);  // a second one of the same id
    Subbook* s = Load(book);
    ASSERT_NE(s, nullptr);

    ASSERT_EQ(LoadIndexTable(s), 0);
    ASSERT_NE(s->indexTable, nullptr);
    // The catalog entry holds the table through a smart pointer and the subbook has a plain
    // pointer to the same object, so the two must always agree.
    EXPECT_EQ(s->catalog->indexTable.get(), s->indexTable);
    const IndexTable& t = *s->indexTable;
    EXPECT_EQ(t.entryCount, 5);
    EXPECT_EQ(t.headerByte2, 0x12);
    EXPECT_EQ(t.headerByte3, 0x34);
    EXPECT_EQ(t.globalAvailability, 0x02);
    EXPECT_EQ(t.headerByte5, 0x56);
    EXPECT_EQ(t.trailerByte1, 0x78);
    EXPECT_EQ(t.trailerByte2, 0x9A);
    EXPECT_EQ(t.trailerByte3, 0xBC);
    ASSERT_EQ(t.entries.size(), 5u);
    // Id 0x05 and both 0x91 entries stay where the file has them: nothing is sorted, merged or
    // filtered out.
    const uint8_t ids[] = {0x00, 0x05, 0x91, 0xD8, 0x91};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.entries[i].indexId, ids[i]);
    const IndexEntry& e = t.entries[0];
    EXPECT_EQ(e.entryByte1, 0x44);
    EXPECT_EQ(e.startPage, 2u);
    EXPECT_EQ(e.pageCount, 3u);
    EXPECT_EQ(e.availability, 0x02);
    EXPECT_EQ(e.styleFlags1, 0x41);
    EXPECT_EQ(e.styleFlags2, 0x55);
    EXPECT_EQ(e.styleFlags3, 0x54);

    EXPECT_EQ(HasIndex(s, 0xD8), 1);
    EXPECT_EQ(HasIndex(s, kIndexWholeKana), 0);
    // With two entries of the same id the first in table order wins, so the lookup gives page 8
    // and not page 11. The result points into the table itself and is not a copy.
    EXPECT_EQ(FindIndexEntry(s, kIndexWordMixed), &t.entries[2]);
    EXPECT_EQ(FindIndexEntry(t.entries, kIndexWordMixed)->startPage, 8u);
    EXPECT_EQ(FindIndexEntry(nullptr, kIndexText), nullptr);
    EXPECT_EQ(HasIndex(nullptr, kIndexText), 0);
    EXPECT_TRUE(reports.ids.empty());
}

TEST_F(IndexTableTest, ByteFiveIsKeptOnlyWhenByteFourIsTwo) {
    for (uint8_t availability : {0, 1, 2}) {
        BookWriter book;
        SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
        sub.indexTableBytes.globalAvailability = availability;
        sub.indexTableBytes.headerByte5 = 0x77;
        sub.AddIndex(kIndexText, 2, 1);
        Subbook* s = Load(book);
        ASSERT_EQ(LoadIndexTable(s), 0);
        // With availability 0 or 1 the stored 0x77 must come back as 0.
        EXPECT_EQ(s->indexTable->headerByte5, availability == 2 ? 0x77 : 0);
        EXPECT_EQ(s->indexTable->entries.at(0).startPage, 2u);  // entries at 16 either way
    }
}

TEST_F(IndexTableTest, MultiSearchTablesAndTheirEightSlots) {
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    sub.AddIndex(kIndexText, 2, 1);
    // A label filling all 30 bytes has no terminator in the file.
    std::vector<MultiSearchCondition> first = {Condition("条件一", 2), Condition("全角十五文字の条件名ですよね！", 1)};
    // Nine multi-search entries with a keyword index after the fourth make a table of 1 + 9 + 1 =
    // 11 entries. The keyword in between shows that slots are counted by multi-search entries and
    // not by position in the table.
    for (int i = 0; i < 9; ++i) {
        if (i == 0)
            sub.AddMultiSearch(first);
        else
            sub.AddMultiSearch({Condition("他", 1)});
        if (i == 3) sub.AddIndex(kIndexKeyword, 5, 1);
    }
    Subbook* s = Load(book);
    ASSERT_EQ(LoadIndexTable(s), 0);
    ASSERT_EQ(s->indexTable->entries.size(), 11u);

    const IndexEntry* multi = FindIndexEntry(s, kIndexMultiSearch);
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->multiSearch.size(), 2u);
    const MultiSearchEntry& c0 = multi->multiSearch[0];
    // The number of conditions belongs to the whole multi-search table but is repeated in each of
    // its entries, so the second condition below also says 2. indexCount is the condition's own.
    EXPECT_EQ(c0.conditionCount, 2);
    EXPECT_EQ(c0.indexCount, 2);
    EXPECT_EQ(c0.entryByte1, 0x11);
    EXPECT_STREQ(c0.label, "条件一");
    ASSERT_EQ(c0.indexes.size(), 2u);
    EXPECT_EQ(c0.indexes[0].indexId, 0xA1);
    EXPECT_EQ(c0.indexes[1].indexId, 0x01);
    EXPECT_EQ(c0.indexes[1].startPage, 101u);
    EXPECT_EQ(c0.indexes[1].pageCount, 2u);
    EXPECT_EQ(c0.indexes[1].availability, 0x02);
    // Fifteen characters of two bytes fill the 30-byte field, so the reader has to add the
    // terminator itself; otherwise the label would run on into the bytes after it.
    EXPECT_STREQ(multi->multiSearch[1].label, "全角十五文字の条件名ですよね！");
    EXPECT_EQ(multi->multiSearch[1].conditionCount, 2);

    // The first eight 0xFF entries get the slots in table order; the ninth none.
    std::vector<const IndexEntry*> multis;
    for (const IndexEntry& e : s->indexTable->entries)
        if (e.indexId == kIndexMultiSearch) multis.push_back(&e);
    ASSERT_EQ(multis.size(), 9u);
    // The command ids are not consecutive, so they are listed here and cannot be computed from the
    // slot number.
    const uint32_t commandIds[] = {40073, 40081, 40084, 40085, 40087, 40088, 40089, 40090};
    for (int j = 0; j < kMultiSearchSlots; ++j) {
        EXPECT_EQ(s->multiSearches[j].commandId, commandIds[j]);
        EXPECT_EQ(s->multiSearches[j].entry, multis[size_t(j)]);
    }
}

// Entries past the eighth cannot be run: their tables are only checked, not
// kept, so many entries naming one table cost nothing.
TEST_F(IndexTableTest, MultiSearchEntriesPastTheSlotsAreCheckedButNotKept) {
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    sub.AddIndex(kIndexText, 2, 1);
    sub.AddMultiSearch({Condition("一", 1), Condition("二", 2), Condition("三", 1)});
    // The built table is a 16-byte header, the text entry, the multi-search entry and the trailer.
    // The test takes these pieces apart and puts them together again with more copies of the third
    // one.
    std::vector<uint8_t> table = sub.BuildIndexTable();
    const size_t header = 16, entry = 16;
    ASSERT_GE(table.size(), header + 2 * entry);
    // Forty copies of the multi-search entry, all naming the same table.
    std::vector<uint8_t> multiEntry(table.begin() + header + entry, table.begin() + header + 2 * entry);
    ASSERT_EQ(multiEntry[0], kIndexMultiSearch);
    std::vector<uint8_t> trailer(table.begin() + header + 2 * entry, table.end());
    table.resize(header + entry);
    for (int i = 0; i < 40; ++i) table.insert(table.end(), multiEntry.begin(), multiEntry.end());
    table.insert(table.end(), trailer.begin(), trailer.end());
    // The first two bytes are the entry count, high byte first: one text entry and forty copies
    // make 41.
    table[0] = 0;
    table[1] = 41;
    sub.rawIndexTable = table;
    Subbook* s = Load(book);
    ASSERT_EQ(LoadIndexTable(s), 0);
    ASSERT_EQ(s->indexTable->entries.size(), 41u);
    for (size_t i = 1; i < 41; ++i) {
        const IndexEntry& e = s->indexTable->entries[i];
        // Entry 0 is the text index, so entries 1 to 8 own the slots and keep their three
        // conditions. Entries 9 to 40 stay in the table with an empty list.
        EXPECT_EQ(e.multiSearch.size(), i <= size_t(kMultiSearchSlots) ? 3u : 0u) << i;
    }
    EXPECT_EQ(s->multiSearches[7].entry, &s->indexTable->entries[8]);
}

// Here the index table itself can be read and the fault lies in a multi-search table it names.
// Such a fault reaches the caller only through the BookFault argument; no message is shown.
TEST_F(IndexTableTest, ABadMultiSearchTableCostsTheWholeTableSilently) {
    struct Case {
        const char* what;
        std::function<void(BookWriter&, std::vector<BookWriter::File>&)> damage;
        FaultKind kind;
    };
    std::vector<Case> cases = {
        {"no conditions", [](BookWriter& b, auto&) { b.subbooks[0]->AddMultiSearch({}); }, FaultKind::kBadHeader},
        {"cut in a condition",
         [this](BookWriter& b, auto& f) {
             b.subbooks[0]->AddMultiSearch({Condition("一", 3)});
             f = b.BuildFiles();
             // Leaves 16 + 32 + 16 = 64 bytes of the file's last 2048, too few for a condition
             // with three index records.
             Honmon(f).resize(Honmon(f).size() - 2048 + 16 + 32 + 16);
         },
         FaultKind::kTruncated},
        {"table beyond the file", [](BookWriter& b, auto&) { b.subbooks[0]->AddIndex(kIndexMultiSearch, 500, 1); },
         FaultKind::kOutOfRange},
        {"table at block 0", [](BookWriter& b, auto&) { b.subbooks[0]->AddIndex(kIndexMultiSearch, 0, 1); },
         FaultKind::kOutOfRange},
        // A ninth entry has no slot, but its table is still checked.
        {"a ninth table without conditions",
         [](BookWriter& b, auto&) {
             // Eight valid tables use up the slots, so the empty one after them is the ninth.
             for (int i = 0; i < 8; ++i) b.subbooks[0]->AddMultiSearch({Condition("良", 1)});
             b.subbooks[0]->AddMultiSearch({});
         },
         FaultKind::kBadHeader},
        // Entries are read in order: the bad multi search comes before the
        // end of the file that the announced count runs into.
        {"no conditions, then a count beyond the file",
         [](BookWriter& b, auto&) {
             SubbookWriter& sub = *b.subbooks[0];
             sub.AddMultiSearch({});
             std::vector<uint8_t> table = sub.BuildIndexTable();
             // Announces 0xFFFF = 65535 entries. Reading on to the end of the file would give
             // kTruncated, so the expected kBadHeader proves that loading stops at the first bad
             // entry.
             table[0] = 0xFF;
             table[1] = 0xFF;
             sub.rawIndexTable = table;
         },
         FaultKind::kBadHeader},
    };
    for (const Case& c : cases) {
        BookWriter book;
        book.AddSubbook("辞典", "DICT").AddIndex(kIndexText, 2, 1);
        std::vector<BookWriter::File> bookFiles;
        c.damage(book, bookFiles);
        // A case that only changed the writer leaves the list empty, and the files are built now.
        // A case that built and cut them itself must not have them built again, or its damage
        // would be lost.
        if (bookFiles.empty()) bookFiles = book.BuildFiles();
        Subbook* s = LoadFiles(bookFiles);
        ASSERT_NE(s, nullptr);
        BookFault fault;
        EXPECT_EQ(LoadIndexTable(s, &fault), 1) << c.what;
        ExpectNoTable(s);
        EXPECT_TRUE(reports.ids.empty()) << c.what;
        EXPECT_EQ(fault.kind, c.kind) << c.what << ": " << DescribeFault(fault);
        // The fault gives the path as the program forms it, in lower case, although the writer's
        // file is named HONMON.
        EXPECT_EQ(fault.file, "C:\\b\\DICT\\data\\honmon") << c.what;
    }
}

// Damage to the index table itself shows the cannot-read message exactly once, unlike a bad
// multi-search table. The fault still carries the detail.
TEST_F(IndexTableTest, AnUnreadableTableShowsCannotReadAndIsDropped) {
    struct Case {
        const char* what;
        std::function<void(BookWriter&, std::vector<BookWriter::File>&)> damage;
        FaultKind kind;
    };
    auto cutHonmon = [this](size_t size) {
        // The size is captured by value because the returned function is stored in the case list
        // and runs long after cutHonmon has returned.
        return [this, size](BookWriter& b, std::vector<BookWriter::File>& f) {
            f = b.BuildFiles();
            Honmon(f).resize(size);
        };
    };
    // The cut sizes count from the start of the table, which begins the text file here. 10 bytes
    // end inside the 16-byte header, 37 end 5 bytes into the second entry, and 53 hold both
    // entries but only 5 bytes of what follows them.
    std::vector<Case> cases = {
        {"no text file",
         [](BookWriter& b, auto& f) {
             f = b.BuildFiles();
             // Item 1 of the built files is the text file; without it the book is still
             // discovered.
             f.erase(f.begin() + 1);
         },
         FaultKind::kCannotOpen},
        {"header cut", cutHonmon(10), FaultKind::kTruncated},
        {"entries cut", cutHonmon(16 + 16 + 5), FaultKind::kTruncated},
        {"trailer cut", cutHonmon(16 + 2 * 16 + 5), FaultKind::kTruncated},
        {"count larger than the file",
         [](BookWriter& b, auto&) {
             std::vector<uint8_t> table = b.subbooks[0]->BuildIndexTable();
             table[0] = 0xFF;
             table[1] = 0xFF;
             b.subbooks[0]->rawIndexTable = table;
         },
         FaultKind::kTruncated},
        {"index page 0", [](BookWriter& b, auto&) { b.subbooks[0]->indexPageOverride = 0; }, FaultKind::kOutOfRange},
        {"index page past the end", [](BookWriter& b, auto&) { b.subbooks[0]->indexPageOverride = 60000; },
         FaultKind::kOutOfRange},
    };
    for (const Case& c : cases) {
        reports.ids.clear();
        BookWriter book;
        SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
        sub.AddIndex(kIndexText, 2, 1);
        sub.AddIndex(kIndexWordAlpha, 3, 1);
        std::vector<BookWriter::File> bookFiles;
        c.damage(book, bookFiles);
        if (bookFiles.empty()) bookFiles = book.BuildFiles();
        // Starts from an empty file system. Otherwise the text file of an earlier round would
        // still be there when the case without one runs.
        files = MemoryFileSystem();
        Subbook* s = LoadFiles(bookFiles);
        ASSERT_NE(s, nullptr) << c.what;
        BookFault fault;
        EXPECT_EQ(LoadIndexTable(s, &fault), 1) << c.what;
        ExpectNoTable(s);
        EXPECT_EQ(reports.ids, std::vector<int>{kStrCannotRead}) << c.what;
        EXPECT_EQ(fault.kind, c.kind) << c.what << ": " << DescribeFault(fault);
        // A file that could not be opened has no block to name. The other faults name the index
        // page from the catalog, even where that page is the overridden 0 or 60000.
        EXPECT_EQ(fault.block, c.kind == FaultKind::kCannotOpen ? 0u : uint32_t(s->catalog->indexPage)) << c.what;
    }
}

TEST_F(IndexTableTest, MissingCatalogEntryAndStreamSubbooks) {
    EXPECT_EQ(LoadIndexTable(nullptr), 1);
    // A default-constructed subbook has no catalog entry and is refused with the same message as a
    // null pointer.
    Subbook orphan;
    EXPECT_EQ(LoadIndexTable(&orphan), 1);
    EXPECT_EQ(reports.texts, (std::vector<std::string>{kBadBookInfo, kBadBookInfo}));

    // A stream subbook loads nothing, without touching its (missing) text file.
    BookWriter book;
    book.AddSubbook("動画", "MOVIE").mediaKind = kStreamMediaKind;
    std::vector<BookWriter::File> bookFiles = book.BuildFiles();
    bookFiles.erase(bookFiles.begin() + 1);
    Subbook* s = LoadFiles(bookFiles);
    ASSERT_NE(s, nullptr);
    // Success without the text file shows that the media kind is checked before the file is
    // opened.
    EXPECT_EQ(LoadIndexTable(s), 0);
    EXPECT_EQ(s->indexTable, nullptr);
    EXPECT_TRUE(reports.ids.empty());
}

// Search indexes whose pages the text file does not hold are marked when the
// table is read; the table itself loads, with its other entries untouched.
TEST_F(IndexTableTest, SearchIndexesOutsideTheTextFileAreMarked) {
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    sub.honmon.ReserveBlocks(10);  // the table in block 1, then blocks 2 to 11
    // The block expected in a fault is the first one the file lacks. The file ends at block 11, so
    // pages 8 to 37 fail at 12 and a start at 300 fails at 300 itself. Pages 2 to 11 just fit.
    const struct {
        uint8_t id;
        uint32_t start, count;
        FaultKind kind;
        uint32_t block;
    } entries[] = {
        {kIndexWordMixed, 2, 10, FaultKind::kNone, 0},        // its last page is the file's last one
        {kIndexWordKana, 5, 0, FaultKind::kNone, 0},          // extent unknown: its first page is there
        {kIndexWordAlpha, 8, 30, FaultKind::kTruncated, 12},  // runs past the end
        {kIndexBackwardMixed, 300, 2, FaultKind::kTruncated, 300},
        {kIndexKeyword, 0, 1, FaultKind::kOutOfRange, 0},
        {kIndexText, 900, 5, FaultKind::kNone, 0},           // not a search index: the readers of text check it
        {kIndexMonoPictures, 0, 0, FaultKind::kNone, 0},
    };
    for (const auto& e : entries) sub.AddIndex(e.id, e.start, e.count);
    Subbook* s = Load(book);
    ASSERT_NE(s, nullptr);
    BookFault fault;
    ASSERT_EQ(LoadIndexTable(s, &fault), 0);
    // The marks stay on the entries: the fault passed back for the load as a whole must remain
    // clear.
    EXPECT_FALSE(fault);
    EXPECT_TRUE(reports.ids.empty());
    ASSERT_EQ(s->indexTable->entries.size(), std::size(entries));
    for (size_t i = 0; i < std::size(entries); ++i) {
        const IndexEntry& got = s->indexTable->entries[i];
        EXPECT_EQ(got.fault.kind, entries[i].kind) << i << ": " << DescribeFault(got.fault);
        EXPECT_EQ(got.fault.block, entries[i].block) << i;
        if (got.fault) { EXPECT_EQ(got.fault.file, "C:\\b\\DICT\\data\\honmon"); }
    }
}

TEST_F(IndexTableTest, ALargeTableAfterTheLastBlockAndReloading) {
    BookWriter book;
    SubbookWriter& sub = book.AddSubbook("辞典", "DICT");
    // Ids run from 0 to 199 and so never reach 0xFF, which would be read as a multi-search entry.
    // With 16 bytes per entry the table takes more than 3200 bytes and crosses a 2048-byte block
    // boundary.
    for (int i = 0; i < 200; ++i) sub.AddIndex(uint8_t(i), uint32_t(i + 2), 1);
    Subbook* s = Load(book);
    EXPECT_GT(s->catalog->indexPage, 1);
    ASSERT_EQ(LoadIndexTable(s), 0);
    EXPECT_EQ(s->indexTable->entries.size(), 200u);
    EXPECT_EQ(s->indexTable->entries[199].startPage, 201u);
    // The count must stay 200; entries appended to the old table would make it 400.
    ASSERT_EQ(LoadIndexTable(s), 0);  // loading again replaces the table
    EXPECT_EQ(s->indexTable->entries.size(), 200u);
}

}  // namespace
