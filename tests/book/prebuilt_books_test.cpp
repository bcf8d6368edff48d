// Discovery and index tables of the real books made with FreePWING.
#include <cstring>

#include "tests/book/book_test_env.h"
#include "tests/support/test_support.h"

namespace {

// One row of an index table: id, first page and number of pages, in the order in which the entries
// are compared below.
struct ExpectedIndex {
    uint8_t id;
    uint32_t start;
    uint32_t count;
};

// The indexes are listed in table order, because the test compares them by position and not by id.
struct ExpectedSubbook {
    const char* title;
    const char* directory;
    std::vector<ExpectedIndex> indexes;
};

// Read from the books' CATALOGS and index tables (and checked with ebinfo).
const ExpectedSubbook kFeatures = {"機能見本辞典（テスト用）", "FEATURES",
                                   {{0x00, 2, 3}, {0x05, 7, 1}, {0x07, 7, 1}, {0x91, 8, 3}, {0x71, 11, 3},
                                    {0x80, 14, 1}, {0x01, 5, 1}, {0x02, 6, 1}, {0xD2, 15, 6}, {0xD8, 21, 26}}};
// The second subbook of the features book. It shares that book's root path and comes directly
// after it in the list.
const ExpectedSubbook kExtra = {"第二副本（検索の重複用）", "EXTRA",
                                {{0x00, 2, 1}, {0x05, 3, 1}, {0x07, 3, 1}, {0x91, 4, 1}, {0x71, 5, 1}}};
const ExpectedSubbook kEdict = {"ＥＤＩＣＴ和英辞典", "EDICT",
                                {{0x00, 2, 374}, {0x05, 377, 58}, {0x07, 377, 58}, {0x91, 435, 127},
                                 {0x71, 562, 128}, {0x80, 690, 301}, {0x02, 376, 1}}};
const ExpectedSubbook kGcide = {"ＧＣＩＤＥ英英辞典", "GCIDE",
                                {{0x00, 2, 760}, {0x05, 766, 29}, {0x07, 766, 29}, {0x91, 795, 53},
                                 {0x71, 848, 55}, {0x02, 762, 4}}};

class PrebuiltBooksTest : public BookTest {
protected:
    // The base class is constructed first, so this call replaces a file system that its
    // constructor has set.
    PrebuiltBooksTest() { SetFileSystem(nullptr); }  // the real files
};

TEST_F(PrebuiltBooksTest, DiscoversTheThreeBooksWithTitlesPathsIdsAndIndexTables) {
    std::string features = PrebuiltBook("features");
    std::string edict = PrebuiltBook("edict-small");
    std::string gcide = PrebuiltBook("gcide-small");
    SKIP_IF_EMPTY(features, "the prebuilt books (TAVOLIN_SHARED/books/prebuilt)");
    SKIP_IF_EMPTY(edict, "the prebuilt edict-small book");
    SKIP_IF_EMPTY(gcide, "the prebuilt gcide-small book");
    // Several roots are passed as one string separated by commas, and their order decides the
    // order of the subbooks.
    ListDirectories(features + "," + edict + "," + gcide);
    ASSERT_EQ(DiscoverBooks(), 1);

    // Four subbooks come from three roots, so the features root appears twice.
    const std::pair<std::string, const ExpectedSubbook*> expected[] = {
        {features, &kFeatures}, {features, &kExtra}, {edict, &kEdict}, {gcide, &kGcide}};
    Subbook* s = FirstSubbook();
    // The list and the expected array advance together. After four rounds the pointer must be
    // null, which shows that no further subbook was found.
    for (size_t i = 0; i < 4; ++i, s = s->next) {
        ASSERT_NE(s, nullptr) << i;
        const ExpectedSubbook& e = *expected[i].second;
        EXPECT_STREQ(s->title, e.title);
        EXPECT_EQ(std::string(s->rootPath), expected[i].first);
        // The directory is appended directly, so a root path has to end with its separator.
        EXPECT_EQ(std::string(s->path), expected[i].first + e.directory);
        // Ids follow discovery order across books: 40024 to 40027 here.
        EXPECT_EQ(s->subbookId, 40024u + uint32_t(i));
        EXPECT_EQ(s->catalog->mediaKind, 0x60);
        EXPECT_EQ(FindSubbookByTitle(e.title), s);

        ASSERT_EQ(LoadIndexTable(s), 0) << e.title;
        ASSERT_EQ(s->indexTable->entries.size(), e.indexes.size()) << e.title;
        for (size_t k = 0; k < e.indexes.size(); ++k) {
            const IndexEntry& got = s->indexTable->entries[k];
            EXPECT_EQ(got.indexId, e.indexes[k].id) << e.title << " " << k;
            EXPECT_EQ(got.startPage, e.indexes[k].start) << e.title << " " << k;
            EXPECT_EQ(got.pageCount, e.indexes[k].count) << e.title << " " << k;
        }
        EXPECT_EQ(s->multiSearches[0].entry, nullptr);
    }
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(reports.ids.empty());

    // The books' text files open through the program's paths.
    BookFile text = OpenTextFile(FirstSubbook());
    ASSERT_TRUE(text);
    // 94208 bytes are 46 blocks of 2048, and the last index, pages 21 to 46, ends exactly there.
    // The same size is expected from a compressed copy, so Size() counts expanded bytes.
    EXPECT_EQ(text.Size(), 94208u);
    // On a compressed copy (BookCopy) every run of these tests reads HONMON.ebz.
    EXPECT_EQ(text.IsCompressed(), !BookCopy().empty());

    // The features book names all eight gaiji fonts; the EXTRA subbook none.
    const CatalogEntry* c = FirstSubbook()->catalog;
    // Font names keep the trailing blanks that fill them up to eight characters.
    EXPECT_STREQ(c->wideFontNames[0], "GAI16F  ");
    EXPECT_STREQ(c->narrowFontNames[3], "GAI48H  ");
    EXPECT_STREQ(FirstSubbook()->next->catalog->wideFontNames[0], "");

    // Bit n of the mask selects the subbook at position n: 0x5 sets bits 0 and 2, which skips the
    // EXTRA subbook. A slash follows each title, including the last.
    EXPECT_STREQ(SelectionTitles(0x5), "機能見本辞典（テスト用）/ＥＤＩＣＴ和英辞典/");
}

}  // namespace
