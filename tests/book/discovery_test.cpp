/*
 * Writes small books into the in-memory file system, sets drives and settings, and checks which
 * subbooks DiscoverBooks puts into the global list, in what order and with which ids. The list is
 * walked from FirstSubbook along next, and a new discovery replaces it. What was skipped shows in
 * the BookFault, while the return value is 1 as long as a subbook was found. The helpers that
 * split, join and judge the text of the directory list are tested at the end.
 */
#include <cstring>

#include "tests/book/book_test_env.h"

namespace {

using bookwriter::BookWriter;

class DiscoveryTest : public BookTest {
protected:
    // A one-subbook book whose directory and title name it.
    void PutBook(const std::string& root, const std::string& name) {
        // The name serves as the directory too, so the paths in the list tell which books were
        // found.
        BookWriter book;
        book.AddSubbook(name, name);
        book.WriteTo(files, root);
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        // The list order is kept, because several tests compare it.
        for (Subbook* s = FirstSubbook(); s; s = s->next) paths.push_back(s->path);
        return paths;
    }
};

TEST_F(DiscoveryTest, ListedDirectoriesFirstThenOpticalAndNetworkDrivesInLetterOrder) {
    // E: and F: hold books too, but fixed and removable drives are not scanned, so these must stay
    // out of the result.
    drives.kinds = {{'C', kDriveFixed}, {'D', kDriveCdrom}, {'E', kDriveFixed},
                    {'F', kDriveRemovable}, {'N', kDriveRemote}, {'R', kDriveCdrom}};
    PutBook("C:\\books\\", "LISTED");
    PutBook("D:\\", "DISC");
    PutBook("E:\\", "FIXED");
    PutBook("F:\\", "FLOPPY");
    PutBook("N:\\", "NET");
    // R: is an empty CD-ROM drive.
    RegWriteDword("test_mode", 1);
    RegWriteString("test_drives", "C:\\books\\");
    // Lets the listed directory on the fixed drive C: load; it does not add E: to the scan.
    // "no_drive_srch" is left unset so that the scan runs.
    RegWriteDword("hd_ok", 1);

    BookFault fault;
    ASSERT_EQ(DiscoverBooks(&fault), 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"C:\\books\\LISTED", "D:\\DISC", "N:\\NET"}));
    EXPECT_FALSE(fault) << "an empty drive is no fault: " << DescribeFault(fault);
    Subbook* first = FirstSubbook();
    // Ids start at 40024 and count up in list order, across all the books found.
    EXPECT_EQ(first->subbookId, 40024u);
    EXPECT_STREQ(first->rootPath, "C:\\books\\");
    EXPECT_EQ(first->next->subbookId, 40025u);
    EXPECT_STREQ(first->next->rootPath, "D:\\");
    EXPECT_EQ(first->next->next->subbookId, 40026u);
    EXPECT_EQ(FindSubbookById(40025), first->next);
    EXPECT_EQ(FindSubbookByTitle(first->next->title), first->next);
}

TEST_F(DiscoveryTest, SettingsDecideWhatIsLoaded) {
    drives.kinds = {{'C', kDriveFixed}, {'D', kDriveCdrom}};
    PutBook("C:\\books\\", "LISTED");
    PutBook("D:\\extra\\", "LISTCD");
    PutBook("D:\\", "DISC");
    struct Case {
        uint32_t testMode, hdOk, noDriveSearch;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 1, 0, {"C:\\books\\LISTED", "D:\\extra\\LISTCD", "D:\\DISC"}},
        {1, 0, 0, {"D:\\extra\\LISTCD", "D:\\DISC"}},  // a hard disk needs "hd_ok"
        {0, 1, 0, {"D:\\DISC"}},
        {1, 1, 1, {"C:\\books\\LISTED", "D:\\extra\\LISTCD"}},
        {0, 0, 1, {}},
    };
    // The list stays the same in all cases; only the three switches change.
    RegWriteString("test_drives", "C:\\books\\,D:\\extra\\");
    for (const Case& c : cases) {
        RegWriteDword("test_mode", c.testMode);
        RegWriteDword("hd_ok", c.hdOk);
        RegWriteDword("no_drive_srch", c.noDriveSearch);
        // The earlier list is not freed here: each call must replace it, or the paths of the case
        // before would still be there.
        EXPECT_EQ(DiscoverBooks(), c.expected.empty() ? 0 : 1);
        EXPECT_EQ(Paths(), c.expected) << c.testMode << c.hdOk << c.noDriveSearch;
        // Every build hands ids out anew from the first.
        if (!c.expected.empty()) {
            EXPECT_EQ(FirstSubbook()->subbookId, 40024u);
        }
    }
}

TEST_F(DiscoveryTest, TheSameDiscListedAndScannedAppearsTwice) {
    drives.kinds = {{'D', kDriveCdrom}};
    PutBook("D:\\", "DISC");
    RegWriteDword("test_mode", 1);
    RegWriteString("test_drives", "D:\\");
    ASSERT_EQ(DiscoverBooks(), 1);
    // The two sources are not compared with each other: the first entry comes from the list, the
    // second from the scan.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"D:\\DISC", "D:\\DISC"}));
}

TEST_F(DiscoveryTest, UnsafeDirectoryNamesLoseOnlyTheirSubbook) {
    BookWriter book;
    book.AddSubbook("一", "GOOD1");
    // Steps to a parent, device names with and without padding, a drive colon, an empty name and a
    // slash: each would lead somewhere other than a plain subdirectory.
    for (const char* bad : {"..\\..\\", "CON", "A:B", "NUL     ", "", "a/b"}) book.AddSubbook("悪", bad);
    // Blanks are taken out at the ends and in the middle, which leaves GOOD2.
    book.AddSubbook("二", " GO OD2 ");
    book.WriteTo(files, "C:\\b\\");
    ListDirectories("C:\\b\\");
    BookFault fault;
    ASSERT_EQ(DiscoverBooks(&fault), 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"C:\\b\\GOOD1", "C:\\b\\GOOD2"}));
    EXPECT_EQ(fault.kind, FaultKind::kUnsafeName);
    EXPECT_EQ(fault.file, "C:\\b\\catalogs");
    // Skipped entries use up no id: GOOD2 follows GOOD1 directly, although six names lie between
    // them.
    EXPECT_EQ(FirstSubbook()->next->subbookId, 40025u);
}

TEST_F(DiscoveryTest, TheThirtyThirdSubbookHasNoId) {
    BookWriter book;
    for (int i = 0; i < 34; ++i) book.AddSubbook("本", "S" + std::to_string(i));
    book.WriteTo(files, "C:\\many\\");
    ListDirectories("C:\\many\\");
    ASSERT_EQ(DiscoverBooks(), 1);
    ASSERT_EQ(CountSubbooks(), 34);
    Subbook* s = FirstSubbook();
    // The 32 ids run from 40024 to 40055.
    for (int i = 0; i < 32; ++i, s = s->next) EXPECT_EQ(s->subbookId, 40024u + uint32_t(i));
    EXPECT_EQ(s->subbookId, 0u);
    EXPECT_EQ(s->next->subbookId, 0u);
    // Subbooks without an id all carry 0, so a search for 0 stops at the first of them, the
    // thirty-third.
    EXPECT_EQ(FindSubbookById(0), s);
    EXPECT_EQ(FindSubbookById(32), nullptr);
    EXPECT_EQ(FindSubbookById(40055)->next, s);
}

TEST_F(DiscoveryTest, DirectoriesWhosePathsCannotFitAreSkipped) {
    // 232 bytes of root leave room for an 8-byte directory and "\gaiji\" + 8.
    std::string fits = "C:\\" + std::string(228, 'a') + "\\";
    // One byte more: 3 + 229 + 1 = 233. The longest path below it would take 233 + 8 + 7 + 8 = 256
    // bytes, against 255 for the root that fits.
    std::string tooLong = "C:\\" + std::string(229, 'b') + "\\";
    ASSERT_EQ(fits.size(), 232u);
    PutBook(fits, "ABCDEFGH");
    PutBook(tooLong, "ABCDEFGH");
    // The one that is too long comes first, to show that discovery goes on after skipping it.
    ListDirectories(tooLong + "," + fits);
    BookFault fault;
    ASSERT_EQ(DiscoverBooks(&fault), 1);
    ASSERT_EQ(CountSubbooks(), 1);
    EXPECT_EQ(fault.kind, FaultKind::kTooLarge);
    // The fault names the listed directory itself, not a catalogs file in it.
    EXPECT_EQ(fault.file, tooLong);
    EXPECT_EQ(std::string(FirstSubbook()->path), fits + "ABCDEFGH");
}

TEST_F(DiscoveryTest, ADamagedCatalogsIsPassedOverAndNamed) {
    PutBook("C:\\good\\", "GOOD");
    PutBook("C:\\cut\\", "CUT");
    // Takes the place of the good file PutBook wrote. Its count 0x0101 asks for 257 entries, but
    // only four bytes follow the 16-byte header.
    files.AddFile("C:\\cut\\CATALOGS", std::vector<uint8_t>(20, 0x01));
    ListDirectories("C:\\cut\\,C:\\good\\");
    BookFault fault;
    ASSERT_EQ(DiscoverBooks(&fault), 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"C:\\good\\GOOD"}));
    EXPECT_EQ(fault.kind, FaultKind::kTruncated);
    EXPECT_EQ(fault.file, "C:\\cut\\catalogs");
    // The damage is told only through the fault; no message is shown.
    EXPECT_TRUE(reports.ids.empty());
}

TEST_F(DiscoveryTest, AListedDirectoryWithoutItsSeparatorStillWorks) {
    PutBook("C:\\books\\", "DICT");
    ListDirectories("C:\\books");
    ASSERT_EQ(DiscoverBooks(), 1);
    // The missing backslash has been added, so rootPath can be put in front of a file name
    // directly.
    EXPECT_STREQ(FirstSubbook()->rootPath, "C:\\books\\");
}

TEST_F(DiscoveryTest, FreeingTheListEmptiesIt) {
    PutBook("C:\\b\\", "DICT");
    ListDirectories("C:\\b\\");
    ASSERT_EQ(DiscoverBooks(), 1);
    FreeBookList();
    EXPECT_EQ(FirstSubbook(), nullptr);
    EXPECT_EQ(FindSubbookById(40024), nullptr);
    // Freeing an empty list must do nothing; the fixture's destructor frees once more after this.
    FreeBookList();
}

TEST(SplitDriveList, SplitsAtCommasBetweenCharacters) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitDriveList("C:\\a\\,D:\\b\\"), (V{"C:\\a\\", "D:\\b\\"}));
    EXPECT_EQ(SplitDriveList(""), V{});
    // Empty items, from leading, doubled or closing commas, are dropped.
    EXPECT_EQ(SplitDriveList(",,C:\\x\\,"), (V{"C:\\x\\"}));
    // 表 is 0x95 0x5C and ソ 0x83 0x5C: their second bytes are no separators.
    EXPECT_EQ(SplitDriveList("C:\\表\\,D:\\ソ\\"), (V{"C:\\表\\", "D:\\ソ\\"}));
    // A lead byte takes the next byte with it, even a comma.
    EXPECT_EQ(SplitDriveList("A\x81,B,C"), (V{"A\x81,B", "C"}));
    // A lead byte at the very end stays.
    EXPECT_EQ(SplitDriveList("A,\x81"), (V{"A", "\x81"}));
    // A null list counts as an empty one.
    EXPECT_EQ(SplitDriveList(nullptr), V{});
}

TEST(JoinDriveLines, KeepsLinesEndingInCatalogsInAnyLetterCase) {
    using V = std::vector<std::string>;
    // A line counts only if its last part is exactly "catalogs", with a directory before it; the
    // result keeps that directory and its backslash. The last literal is written in two pieces
    // because the C and A after \x83 are hex digits and would become part of the escape.
    struct Case {
        V lines;
        std::string joined;
    } cases[] = {
        // A disc's file name as the browse button returns it, and the stored spelling.
        {{"Z:\\books\\features\\CATALOGS", "D:\\Catalogs", "E:\\catalogs"}, "Z:\\books\\features\\,D:\\,E:\\"},
        {{"C:\\a\\catalog", "C:\\a\\CATALOGS.txt", "Catalogs", ""}, ""},
        // 表 is 0x95 0x5C: a directory named with it keeps its second byte.
        {{"C:\\表\\CATALOGS"}, "C:\\表\\"},
        // "C" as the trail byte of a two-byte character is no file name.
        {{"C:\\x\x83" "CATALOGS"}, ""},
    };
    // 511 leaves ample room for these cases. The limit of 10 in the check below is met exactly:
    // "C:\aa\" takes 6 bytes and ",D:\" another 4.
    for (const Case& c : cases) EXPECT_EQ(JoinDriveLines(c.lines, 511), c.joined) << c.joined;
    // A line that would not fit is left out whole; the next that fits is kept.
    EXPECT_EQ(JoinDriveLines({"C:\\aa\\catalogs", "C:\\bbbbbbb\\catalogs", "D:\\Catalogs"}, 10),
              "C:\\aa\\,D:\\");
}

TEST_F(DiscoveryTest, AListOffTheCdromDrivesAsksForAnyDrive) {
    drives.kinds = {{'C', kDriveFixed}, {'D', kDriveCdrom}, {'N', kDriveRemote}};
    EXPECT_FALSE(ListsDirectoryOffCdrom("D:\\,D:\\books\\"));
    // One directory off the CD-ROM drives is enough, whatever the others are.
    EXPECT_TRUE(ListsDirectoryOffCdrom("D:\\,C:\\books\\"));
    // A network drive needs "any drive" when listed, although the scan takes it in by itself.
    EXPECT_TRUE(ListsDirectoryOffCdrom("N:\\books\\"));
    // A share has no drive letter, so FakeDrives gives no root for it, which is not a CD-ROM
    // either.
    EXPECT_TRUE(ListsDirectoryOffCdrom("\\\\server\\share\\"));
    EXPECT_FALSE(ListsDirectoryOffCdrom(""));
}

}  // namespace
