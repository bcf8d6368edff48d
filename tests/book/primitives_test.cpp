/*
 * Checks the low-level readers, decoders and position arithmetic of the book code. The fixture
 * registers bytes under a path through the inherited `files` member and opens them as a BookFile,
 * so a test knows exactly what each read must return. BookValues needs no files and works on plain
 * numbers and byte arrays.
 */
#include <cstring>

#include "tests/book/book_test_env.h"

namespace {

class PrimitivesTest : public BookTest {
protected:
    BookFile OpenBytes(std::vector<uint8_t> bytes) {
        files.AddFile("X:\\file", std::move(bytes));
        return BookFile::Open("X:\\file");
    }
};

TEST_F(PrimitivesTest, ReadsBigEndianIntegersAndFailsOnShortReads) {
    // The reads of 2, 4 and 1 bytes use up all seven, so each must go on where the last one
    // stopped. The two reads after them meet the end and return 0.
    BookFile file = OpenBytes({0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x7F});
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    ASSERT_EQ(ReadU16(file, &u16), 1);
    EXPECT_EQ(u16, 0x1234);
    ASSERT_EQ(ReadU32(file, &u32), 1);
    EXPECT_EQ(u32, 0x89ABCDEFu);
    ASSERT_EQ(ReadU8(file, &u8), 1);
    EXPECT_EQ(u8, 0x7F);
    EXPECT_EQ(ReadU8(file, &u8), 0);
    EXPECT_EQ(ReadU16(file, &u16), 0);

    BookFile closed;
    EXPECT_EQ(ReadU32(closed, &u32), 0);
}

TEST_F(PrimitivesTest, ReadExactComparesTheWholeCount) {
    // 10 bytes read of 65546 asked: equal in the low 16 bits, still a short read.
    BookFile file = OpenBytes(std::vector<uint8_t>(10, 1));
    std::vector<uint8_t> buffer(65546);
    EXPECT_EQ(ReadExact(file, buffer.data(), buffer.size()), 0);

    BookFile big = OpenBytes(std::vector<uint8_t>(70000, 2));
    std::vector<uint8_t> all(70000);
    EXPECT_EQ(ReadExact(big, all.data(), all.size()), 1);
    EXPECT_EQ(all.back(), 2);
}

TEST(BookValues, DecodesBcdAndTextPositions) {
    const uint8_t bcd[] = {0x19, 0x98};
    EXPECT_EQ(DecodeBcd4(bcd), 1998);
    const uint8_t wide[] = {0x1A, 0x2B};  // nibbles above 9 count as they are
    EXPECT_EQ(DecodeBcd4(wide), 1000 + 1000 + 20 + 11);

    EXPECT_EQ(StoredTextPosition(0, 100), 0u);
    EXPECT_EQ(StoredTextPosition(1, 0), 0u);
    EXPECT_EQ(StoredTextPosition(2, 3), 2051u);
    // Blocks count from 1 and hold 2048 bytes: (0x200000 - 1) * 2048 is 0xFFFFF800, the last block
    // start that fits in 32 bits.
    EXPECT_EQ(MakeTextPosition(0x200000, 0), 0xFFFFF800u);
    EXPECT_EQ(MakeTextPosition(0x200001, 0), 0u);  // 32-bit arithmetic wraps

    uint8_t bytes[4];
    EncodeU32(0xA1B2C3D4u, bytes);
    EXPECT_EQ(DecodeU32(bytes), 0xA1B2C3D4u);
    EXPECT_EQ(DecodeU16(bytes + 2), 0xC3D4);
    // Block 0 has no place in the file and gives UINT64_MAX; block 3 starts at (3 - 1) * 2048 =
    // 4096.
    EXPECT_EQ(BlockOffset(0), UINT64_MAX);
    EXPECT_EQ(BlockOffset(3), 4096u);
}

TEST_F(PrimitivesTest, OpensTheTextFileOfASubbook) {
    Subbook subbook;
    std::strcpy(subbook.path, "D:\\DICT");
    EXPECT_FALSE(OpenTextFile(&subbook));
    files.AddFile("D:\\DICT\\DATA\\HONMON", {1, 2, 3});
    BookFile file = OpenTextFile(&subbook);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.Size(), 3u);
    EXPECT_FALSE(OpenTextFile(nullptr));
}

}  // namespace
