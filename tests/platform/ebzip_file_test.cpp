// Books compressed with ebzip: the reader against files ebzip made, and
// every check on a small file with one thing wrong.
#include <filesystem>
#include <map>
#include <random>

#include "platform/ebzip_file.h"
#include "platform/file.h"
#include "tests/support/ebzip_maker.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The same size and seed give the same bytes, so a test can rebuild the text it expects. In each
// run of 3000 bytes the first 2500 repeat a 12-byte pattern and the last 500 come from the
// generator: with 5000 bytes, offsets 2500 to 2999 are random.
std::vector<uint8_t> Sample(size_t size, unsigned seed = 1) {
    // Text-like bytes that compress, with a random run that does not.
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i % 3000 < 2500 ? "abcdefgh  \x24\x22"[i % 12] : random());
    return bytes;
}

// Reads from the current position into a buffer of the full size and trims it to the count
// returned, so a short read shows as a different length when the result is compared.
std::vector<uint8_t> ReadAll(BookFile& file) {
    std::vector<uint8_t> bytes(size_t(file.Size()));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

// Slices inflated, by file and slice number.
std::map<std::pair<std::string, uint64_t>, int> g_inflated;
// The key holds the file name as well, so slice 0 of two files is counted apart.
void CountSlice(const std::string& name, uint64_t slice) { ++g_inflated[{name, slice}]; }

// Puts an in-memory file system in place of the real one for the length of a test and counts the
// slices inflated meanwhile. The EbzipNative tests below do without it because they need files on
// disc.
class EbzipTest : public ::testing::Test {
protected:
    EbzipTest() : scoped(files) {
        // The map outlives the fixture, so the counts of an earlier test must go before the
        // observer adds new ones.
        g_inflated.clear();
        SetEbzipSliceObserver(CountSlice);
    }
    ~EbzipTest() override { SetEbzipSliceObserver(nullptr); }
    // Sums the counts, not the keys: one slice inflated twice adds two.
    int Inflations() const {
        int n = 0;
        for (const auto& [key, count] : g_inflated) n += count;
        return n;
    }
    // Must stay declared before scoped: members are built in this order and destroyed in reverse,
    // so the file system is there as long as scoped refers to it.
    MemoryFileSystem files;
    ScopedFileSystem scoped;
};

TEST_F(EbzipTest, EveryLevelReadsBackTheOriginalAcrossSlices) {
    // A slice holds 2048 << level bytes, so this size makes 74 slices at level 0 and 3 at level 5,
    // the last one partly filled in both.
    const std::vector<uint8_t> original = Sample(150000);
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        files.AddFile("A:\\DATA\\HONMON.ebz", MakeEbzip(original, {.level = level}));
        BookFault fault;
        // Asked for without the extension and in another case than it was stored, so the reader
        // has to find the .ebz name itself.
        BookFile file = BookFile::Open("A:\\data\\honmon", &fault);
        ASSERT_TRUE(file) << DescribeFault(fault);
        EXPECT_TRUE(file.IsCompressed());
        EXPECT_EQ(file.Size(), original.size());
        EXPECT_EQ(ReadAll(file), original);
        // Pieces that start and end anywhere, the end of the file included.
        std::mt19937 random(level);
        for (int i = 0; i < 200; ++i) {
            // A piece may be empty or reach over several slices: at level 0, 4999 bytes from
            // offset 2047 touch four of them.
            size_t at = random() % original.size(), n = random() % 5000;
            std::vector<uint8_t> piece(n);
            ASSERT_TRUE(file.Seek(at));
            size_t got = file.Read(piece.data(), n);
            ASSERT_EQ(got, std::min(n, original.size() - at));
            ASSERT_TRUE(std::equal(piece.begin(), piece.begin() + long(got), original.begin() + long(at)));
        }
        EXPECT_TRUE(file.Seek(original.size() + 10));  // like a plain file: past the end reads nothing
        EXPECT_EQ(file.Read(&fault, 1), 0u);
        // Zero bytes at the end of the data is no failure, so no fault may be left behind.
        EXPECT_EQ(file.ReadFault(), nullptr);
    }
}

TEST_F(EbzipTest, PlainSlicesAndPositionsBeyondTheIndexWidthAndTheEmptyFile) {
    // With one 65536-byte slice, the 2-byte index fills offsets 22 to 25 and the slice runs from
    // 26 to 65562, which wraps to 26: start and end look the same. With 65000 bytes at level 0, 32
    // slices start at 88 and end at 65624, which wraps to 88.
    struct Case {
        const char* what;
        size_t size;
        int level;
    } cases[] = {
        // ebzip keeps a slice that does not shrink as it is; a small file
        // then outgrows its 2-byte index, whose entries wrap around.
        {"a 64 KB plain slice under a 2-byte index", 10240, 5},
        {"2 KB plain slices past 64 KB under a 2-byte index", 65000, 0},
        {"a 3-byte index", 70000, 1},
        {"an empty file", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> original = Sample(c.size, 7);
        // The cases share one name, so an open must show the newest content and nothing kept from
        // the case before.
        files.AddFile("A:\\F.ebz", MakeEbzip(original, {.level = c.level, .storeAll = true}));
        BookFault fault;
        BookFile file = BookFile::Open("A:\\F", &fault);
        ASSERT_TRUE(file) << DescribeFault(fault);
        EXPECT_EQ(ReadAll(file), original);
    }
}

TEST_F(EbzipTest, DamagedFilesDoNotOpenAndNameTheirFault) {
    const std::vector<uint8_t> sound = MakeEbzip(Sample(5000));  // 3 slices, 2-byte index at 22
    // The size takes six bytes at offset 8. Byte 5 has the mode in its high half and the level in
    // its low half: 0x10 is mode 1 with level 0.
    auto withSize = [&](uint64_t size, int modeLevel) {
        std::vector<uint8_t> bytes = sound;
        PutBigEndian(bytes, 8, size, 6);
        bytes[5] = uint8_t(modeLevel);
        return bytes;
    };
    // Works on a copy, as withSize does, so a case carries its own damage and none from its
    // neighbours.
    auto edited = [&](size_t at, uint64_t value, size_t width) {
        std::vector<uint8_t> bytes = sound;
        PutBigEndian(bytes, at, value, width);
        return bytes;
    };
    // Three slices need four index entries, as the end of a slice is the start of the next; the
    // data then begins at 30.
    const size_t dataStart = 22 + 4 * 2;
    // Some sizes are caught by the index they imply. 5000 + 2048 bytes make 4 slices and 5
    // entries, so the data should begin at 32, but the first entry still says 30. Entry 1, at
    // offset 24, ends the first slice: 30 + 2049 makes it one byte longer than a slice of 2048.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        FaultKind kind;
    } cases[] = {
        {"not an ebzip header", edited(0, 'X', 1), FaultKind::kBadHeader},
        {"level 6", edited(5, 0x16, 1), FaultKind::kBadHeader},
        // The slice size comes from the level: a bomb claiming 64 MB slices.
        {"level 15", edited(5, 0x1F, 1), FaultKind::kBadHeader},
        {"an unknown mode", edited(5, 0x30, 1), FaultKind::kBadHeader},
        {"mode 1 beyond 4 GB", withSize(uint64_t(1) << 32, 0x10), FaultKind::kBadHeader},
        {"a size no index can address", withSize(uint64_t(1) << 41, 0x20), FaultKind::kTooLarge},
        // Sizes the little file cannot back, refused before any allocation.
        {"a bomb of 4 GB", withSize(uint64_t(1) << 32, 0x20), FaultKind::kTruncated},
        {"a bomb of 512 GB", withSize(uint64_t(1) << 39, 0x20), FaultKind::kTooLarge},
        {"a stored size one slice longer", withSize(5000 + 2048, 0x10), FaultKind::kBadHeader},
        {"the first slice not after the index", edited(22, dataStart + 1, 2), FaultKind::kBadHeader},
        {"a slice longer than a slice", edited(24, dataStart + 2049, 2), FaultKind::kBadHeader},
        {"the header cut short", std::vector<uint8_t>(sound.begin(), sound.begin() + 10), FaultKind::kTruncated},
        {"the index cut short", std::vector<uint8_t>(sound.begin(), sound.begin() + 26), FaultKind::kTruncated},
        {"the last slice past the end of the file", std::vector<uint8_t>(sound.begin(), sound.end() - 1),
         FaultKind::kOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.AddFile("A:\\BOOK\\DATA\\HONMON.EBZ", c.bytes);
        BookFault fault;
        EXPECT_FALSE(BookFile::Open("A:\\BOOK\\DATA\\HONMON", &fault));
        EXPECT_EQ(fault.kind, c.kind) << DescribeFault(fault);
        // The fault names the compressed file that was tried, with the extension in lower case
        // although the file was stored as .EBZ.
        EXPECT_EQ(fault.file, "A:\\BOOK\\DATA\\HONMON.ebz");
        EXPECT_FALSE(BookFile::Open("A:\\BOOK\\DATA\\HONMON"));  // without a fault record too
    }
    // The header, the index and the file length are enough to refuse these files; no slice is
    // inflated on the way.
    EXPECT_EQ(Inflations(), 0);
}

TEST_F(EbzipTest, ASliceThatDoesNotInflateToItsSizeFailsTheRead) {
    const std::vector<uint8_t> original = Sample(6000);
    // The slices are made by hand so that the middle one can be swapped. The third holds the
    // remaining 1904 bytes.
    const std::vector<uint8_t> first = DeflateSlice(original.data(), 2048, 2048);
    const std::vector<uint8_t> third = DeflateSlice(original.data() + 4096, 6000 - 4096, 2048);
    std::vector<uint8_t> corrupt = DeflateSlice(original.data() + 2048, 2048, 2048);
    // Changes bits in the middle without changing the length, so the index built from it stays
    // consistent.
    corrupt[corrupt.size() / 2] ^= 0x55;
    struct Case {
        const char* what;
        std::vector<uint8_t> second;
    } cases[] = {
        {"damaged deflate data", corrupt},
        {"too few bytes", DeflateSlice(original.data() + 2048, 1000, 1000)},
        {"too many bytes", DeflateSlice(original.data(), 3000, 3000)},
        {"no zlib stream", std::vector<uint8_t>(100, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index matches the lengths of the slices given, so the open succeeds and the damage
        // comes to light when the second slice is read.
        files.AddFile("A:\\F.ebz", AssembleEbzip(original.size(), {first, c.second, third}));
        BookFile file = BookFile::Open("A:\\F");
        ASSERT_TRUE(file);
        std::vector<uint8_t> bytes(original.size());
        EXPECT_EQ(file.Read(bytes.data(), bytes.size()), 2048u);  // the first slice, then the read stops
        ASSERT_NE(file.ReadFault(), nullptr);
        EXPECT_EQ(file.ReadFault()->kind, FaultKind::kBadCompressedData);
        // Counted from 1: the bad slice covers bytes 2048 to 4095 and is reported as block 2.
        EXPECT_EQ(file.ReadFault()->block, 2u);
        EXPECT_EQ(file.ReadFault()->file, "A:\\F.ebz");
        // Offset 4096 is the start of the third slice, so this read does not need the bad one. A
        // fault must not close the file or block later reads.
        ASSERT_TRUE(file.Seek(4096));  // the slices after it still read
        EXPECT_EQ(file.Read(bytes.data(), 100), 100u);
    }
}

TEST_F(EbzipTest, ThePlainFileWinsAndAMissingFileSaysSo) {
    files.AddFile("A:\\F.ebz", MakeEbzip(Sample(3000)));
    // Three bytes against 3000, so the size also tells which of the two was opened.
    files.AddFile("A:\\F", {1, 2, 3});
    BookFile plain = BookFile::Open("a:\\f");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain.IsCompressed());
    EXPECT_EQ(plain.Size(), 3u);
    BookFault fault;
    EXPECT_FALSE(BookFile::Open("A:\\G", &fault));
    EXPECT_EQ(fault.kind, FaultKind::kCannotOpen);
    // With neither name there, the fault gives the path as asked for, without the extension.
    EXPECT_EQ(fault.file, "A:\\G");
}

TEST_F(EbzipTest, SlicesAreInflatedOnceAcrossReadsAndOpensUntilTheFileChanges) {
    // Three slices of 65536 bytes, the last one 100 bytes short.
    const std::vector<uint8_t> original = Sample(3 * 65536 - 100);
    files.AddFile("A:\\DATA\\HONMON.ebz", MakeEbzip(original, {.level = 5}));
    for (int open = 0; open < 3; ++open) {
        // The file goes out of scope at the end of each round, so the inflated slices have to
        // outlive the BookFile that read them.
        BookFile file = BookFile::Open("A:\\DATA\\HONMON");
        ASSERT_TRUE(file);
        // Block after block, as the index walk and the text reader go.
        std::vector<uint8_t> block(2048);
        for (size_t at = 0; at < original.size(); at += 2048) {
            ASSERT_TRUE(file.Seek(at));
            // One round makes 96 reads, 32 to a slice, and the last returns 1948 bytes. Three
            // rounds make 288 reads for three inflations.
            size_t got = file.Read(block.data(), block.size());
            ASSERT_TRUE(std::equal(block.begin(), block.begin() + long(got), original.begin() + long(at)));
        }
    }
    EXPECT_EQ(Inflations(), 3);
    // The total alone could hide one slice inflated twice and another not counted; with a count of
    // 1 per key there must be three different slices.
    for (const auto& [key, count] : g_inflated) EXPECT_EQ(count, 1) << key.second;

    // Written anew: the new bytes are read, not the kept slices.
    std::vector<uint8_t> changed = original;
    // Offset 70000 lies in the second slice, 4464 bytes in. One flipped bit leaves the original
    // size as it was, so the size cannot give the change away.
    changed[70000] ^= 1;
    files.AddFile("A:\\DATA\\HONMON.ebz", MakeEbzip(changed, {.level = 5}));
    BookFile file = BookFile::Open("A:\\DATA\\HONMON");
    EXPECT_EQ(ReadAll(file), changed);
}

TEST(EbzipNative, FindsTheCompressedNameWhateverItsCase) {
    const std::vector<uint8_t> original = Sample(9000);
    const std::vector<uint8_t> packed = MakeEbzip(original, {.level = 1});
    std::string dir = MakeTempDir("ebzip");
    // The two files differ from the requests in different parts of the name: here the directories
    // and base name, below the base name and the extension.
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/HONMON.ebz", std::string(packed.begin(), packed.end())));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/GAIJI/gai16h.EBZ", std::string(packed.begin(), packed.end())));
    for (const char* name : {"book\\data\\honmon", "BOOK\\GAIJI\\GAI16H"}) {
        SCOPED_TRACE(name);
        BookFault fault;
        BookFile file = BookFile::Open(dir + name, &fault);
        ASSERT_TRUE(file) << DescribeFault(fault);
        EXPECT_TRUE(file.IsCompressed());
        EXPECT_EQ(ReadAll(file), original);
    }
    // Rewritten on disc: opened again, the new bytes show.
    std::vector<uint8_t> other = Sample(9000, 99);
    // Same size as before; the two samples differ only in their three random runs of 500 bytes.
    const std::vector<uint8_t> repacked = MakeEbzip(other, {.level = 1});
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/HONMON.ebz", std::string(repacked.begin(), repacked.end())));
    BookFile again = BookFile::Open(dir + "book\\data\\honmon");
    ASSERT_TRUE(again);
    EXPECT_EQ(ReadAll(again), other);
}

// Every file of the books' compressed copies (made by ebzip itself in the
// test set-up) reads as the plain file, whole and in pieces.
TEST(EbzipNative, FilesMadeByEbzipReadAsTheirOriginals) {
    // getenv gives null for an unset variable, and a std::string must not be built from null;
    // unset becomes empty and the test is skipped.
    const std::string copies = [] {
        const char* env = std::getenv("TAVOLIN_BOOK_COPIES");
        return std::string(env ? env : "");
    }();
    const std::string shared = SharedDir();
    if (copies.empty() || shared.empty() || !fs::is_directory(copies))
        GTEST_SKIP() << "the compressed copies (scripts/compressed-books.sh) not available";
    // May be null, which is checked before its one use as a fallback directory.
    const char* full = std::getenv("TAVOLIN_FULL_BOOKS");
    int compared = 0;
    for (const char* level : {"level0", "level5"}) {
        // Both level directories must exist under the copies, as the iterator throws on a missing
        // one.
        for (const auto& book : fs::directory_iterator(fs::path(copies) / level)) {
            if (!book.is_directory()) continue;
            const std::string name = book.path().filename().string();
            fs::path plainRoot = fs::path(shared) / "books" / "prebuilt" / name;
            if (!fs::is_directory(plainRoot) && full) plainRoot = fs::path(full) / name;
            // A book without a plain version in either place has nothing to be compared with and
            // is passed over.
            if (!fs::is_directory(plainRoot)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(book.path())) {
                if (entry.path().extension() != ".ebz") continue;
                // Path inside the book with the extension taken off: DATA/HONMON.ebz becomes
                // DATA/HONMON, which names the plain file and makes the reader look for the
                // compressed one.
                fs::path relative = fs::relative(entry.path(), book.path()).replace_extension();
                SCOPED_TRACE(entry.path().string());
                BookFault fault;
                BookFile packed = BookFile::Open((book.path() / relative).string(), &fault);
                BookFile plain = BookFile::Open((plainRoot / relative).string());
                ASSERT_TRUE(packed) << DescribeFault(fault);
                ASSERT_TRUE(plain);
                // Without this, a plain file lying beside the compressed one would be opened first
                // and the comparison would prove nothing.
                ASSERT_TRUE(packed.IsCompressed());
                ASSERT_EQ(packed.Size(), plain.Size());
                std::vector<uint8_t> a(1 << 16), b(1 << 16);
                // There is no seek: both files advance by their own reads, and at only counts the
                // pieces and marks the place in a failure message.
                for (uint64_t at = 0; at < plain.Size(); at += a.size()) {
                    size_t got = packed.Read(a.data(), a.size());
                    ASSERT_EQ(got, plain.Read(b.data(), b.size())) << at;
                    ASSERT_TRUE(std::equal(a.begin(), a.begin() + long(got), b.begin())) << at;
                }
                ++compared;
            }
        }
    }
    // Books are skipped quietly above, so this keeps the test from passing when hardly a file was
    // compared.
    EXPECT_GT(compared, 20);
}

}  // namespace
