// Gaiji maps: the map format and the map a book keeps beside its subbook
// directories.
#include "tests/book/book_test_env.h"

#include "book/gaiji_map.h"

namespace {

using bookwriter::BookWriter;

TEST(GaijiMapFormat, ReadsCodesCommentsAndReplacements) {
    GaijiMap map;
    // One text covers the lenient side of the format: a byte order mark, both line endings, a
    // third field that is ignored, an empty line, a capital Z, lower-case hex digits and a last
    // line without a newline.
    ASSERT_TRUE(map.Parse("\xEF\xBB\xBF# comment\r\nhA121\tu00E9\textra\nzA122\tu0041,u030A\nhA123\t[x]\n\nZb021\tU1F600"));
    ASSERT_NE(map.Find(true, 0xA121), nullptr);
    EXPECT_EQ(*map.Find(true, 0xA121), "\xC3\xA9");
    // Code points joined by a comma become one string: u0041,u030A gives "A" followed by the two
    // UTF-8 bytes of the combining ring.
    EXPECT_EQ(*map.Find(false, 0xA122), "A\xCC\x8A");
    // A replacement that is not written as code points is taken literally.
    EXPECT_EQ(*map.Find(true, 0xA123), "[x]");
    EXPECT_EQ(*map.Find(false, 0xB021), "\xF0\x9F\x98\x80");
    EXPECT_EQ(map.Find(false, 0xA121), nullptr);  // narrow and wide codes are apart
    EXPECT_EQ(map.size(), 4u);
}

TEST(GaijiMapFormat, NamesTheFirstMalformedLine) {
    struct Case { const char* text; int line; };
    const Case cases[] = {
        {"hA121\tu00E9\nqA122\tu0041\n", 2},  // neither h nor z
        {"hA121 u00E9\n", 1},                 // no tab
        {"# ok\nhA12\tu00E9\n", 2},           // three digits
        {"hA12G\tu00E9\n", 1},                // not hexadecimal
        {"hA1211\tu00E9\n", 1},               // five digits
    };
    for (const Case& c : cases) {
        GaijiMap map;
        int line = 0;
        EXPECT_FALSE(map.Parse(c.text, &line)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

class GaijiMapFileTest : public BookTest {
protected:
    // Writing the book leaves other files in place, so a test can add DICT.map before calling
    // this.
    Subbook* Book() {
        BookWriter book;
        book.AddSubbook("辞典", "DICT");
        book.WriteTo(files, "C:\\books\\");
        ListDirectories("C:\\books\\");
        EXPECT_EQ(DiscoverBooks(), 1);
        return FirstSubbook();
    }
};

TEST_F(GaijiMapFileTest, TheMapBesideTheSubbookDirectoryIsRead) {
    files.AddFile("C:\\books\\DICT.map", {'h', 'A', '1', '2', '1', '\t', 'u', '0', '0', 'E', '9', '\n'});
    Subbook* s = Book();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GaijiMapPath(*s), "C:\\books\\DICT.map");
    ASSERT_EQ(LoadGaijiMap(s), 1);
    ASSERT_NE(MappedGaiji(s, true, 0xA121), nullptr);
    EXPECT_EQ(*MappedGaiji(s, true, 0xA121), "\xC3\xA9");
    EXPECT_EQ(MappedGaiji(s, false, 0xA121), nullptr);
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(GaijiMapFileTest, NoMapIsNoMessage) {
    Subbook* s = Book();
    // The result 0 alone does not tell a missing map from a rejected one; only the reports differ.
    EXPECT_EQ(LoadGaijiMap(s), 0);
    EXPECT_EQ(MappedGaiji(s, true, 0xA121), nullptr);
    EXPECT_TRUE(reports.texts.empty() && reports.ids.empty());
}

TEST_F(GaijiMapFileTest, AMalformedOrHugeMapIsReportedAndNotUsed) {
    // The second line lacks its h or z. The first line is valid, yet its mapping must be dropped
    // as well.
    const std::string bad = "hA121\tu00E9\nA122\tu00E8\n";
    files.AddFile("C:\\books\\DICT.map", std::vector<uint8_t>(bad.begin(), bad.end()));
    Subbook* s = Book();
    EXPECT_EQ(LoadGaijiMap(s), 0);
    EXPECT_EQ(MappedGaiji(s, true, 0xA121), nullptr);  // not half a map either
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0], "外字対応表 C:\\books\\DICT.map の 2 行目が正しくないため、この対応表は使いません。");

    // One byte over the limit and made only of '#', which would parse as a comment, so nothing but
    // the size can cause the rejection. It also shows that a failed load can be tried again on the
    // same subbook.
    files.AddFile("C:\\books\\DICT.map", std::vector<uint8_t>(kMaxGaijiMapBytes + 1, '#'));
    EXPECT_EQ(LoadGaijiMap(s), 0);
    ASSERT_EQ(reports.texts.size(), 2u);
    EXPECT_EQ(reports.texts[1], "外字対応表 C:\\books\\DICT.map は大きすぎるため使いません。");
}

}  // namespace
