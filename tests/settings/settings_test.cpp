/*
 * Checks the registry-style settings functions against a store held in memory. The fixture makes
 * its own store the backend before each test and takes it away afterwards, so no value passes from
 * one test to the next. Values get in through the write functions, or through Put when a test
 * needs stored bytes of a chosen type and length. They are then read back into buffers filled with
 * junk where the test has to show that the read itself cleared or terminated them.
 */
#include "settings/settings.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Members are built before this body runs and destroyed after the destructor's body, so the
    // backend points at a live store for the whole test.
    SettingsTest() { SetSettingsBackend(&store); }
    ~SettingsTest() override { SetSettingsBackend(nullptr); }
    // Appends without looking for the name, so each call needs a name the store does not hold yet.
    void Put(const char* name, uint32_t type, std::vector<uint8_t> data) {
        store.values.push_back(MemorySettings::Value{name, type, std::move(data)});
    }
    MemorySettings store;
};

TEST_F(SettingsTest, AFreshStoreReadsAsAbsent) {
    char text[8];
    std::memset(text, 'x', sizeof text);
    uint8_t binary[8];
    std::memset(binary, 0xEE, sizeof binary);
    EXPECT_EQ(RegReadDword("検索上限値"), 0u);
    EXPECT_EQ(RegReadString("keys", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(RegReadBinary("hotkey", binary, sizeof binary), 0u);
    EXPECT_EQ(std::vector<uint8_t>(binary, binary + 8), std::vector<uint8_t>(8, 0));

    // Once the key exists, a missing string reads as an empty success.
    RegWriteDword("always_top", 0);
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(RegReadString("keys", text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(RegReadDword("missing"), 0u);
}

TEST_F(SettingsTest, ValuesComeBackAsWritten) {
    RegWriteDword("always_top", 0xFFFFFFFFu);
    RegWriteDword("検索上限値", 250);
    RegWriteString("書籍", "ＥＤＩＣＴ和英辞典/");
    // The leading zero bytes show that a binary value is not cut at the first zero.
    const uint8_t hotkey[8] = {0, 0, 0, 0x70, 0, 0, 0, 3};
    EXPECT_EQ(RegWriteBinary("hotkey", hotkey, sizeof hotkey), 0);

    EXPECT_EQ(RegReadDword("always_top"), 0xFFFFFFFFu);
    EXPECT_EQ(RegReadDword("検索上限値"), 250u);
    char text[512];
    EXPECT_EQ(RegReadString("書籍", text, sizeof text), 1);
    EXPECT_STREQ(text, "ＥＤＩＣＴ和英辞典/");
    uint8_t got[8];
    EXPECT_EQ(RegReadBinary("hotkey", got, sizeof got), 8u);
    EXPECT_EQ(std::memcmp(got, hotkey, 8), 0);

    RegWriteDword("always_top", 0);  // overwriting keeps one value
    EXPECT_EQ(RegReadDword("always_top"), 0u);
    // Five writes under four names: the second always_top replaced the first.
    EXPECT_EQ(store.values.size(), 4u);
}

TEST_F(SettingsTest, StringsAreAlwaysTerminatedAndCut) {
    // Ten characters into five bytes leave "abcd" and the terminator, and the cut read still
    // counts as a success.
    RegWriteString("keys", "abcdefghij");
    Put("unterminated", kSettingBinary, {'x', 'y', 'z'});
    // The stored type does not matter to a string read: the four bytes come back as "ABCD".
    Put("number", kSettingDword, {0x41, 0x42, 0x43, 0x44});
    char small[5];
    EXPECT_EQ(RegReadString("keys", small, sizeof small), 1);
    EXPECT_STREQ(small, "abcd");
    char text[16];
    std::memset(text, 'q', sizeof text);
    EXPECT_EQ(RegReadString("unterminated", text, sizeof text), 1);
    EXPECT_STREQ(text, "xyz");
    std::memset(text, 'q', sizeof text);
    EXPECT_EQ(RegReadString("number", text, sizeof text), 1);
    EXPECT_STREQ(text, "ABCD");
}

TEST_F(SettingsTest, BinaryReadsAreZeroFilledAndNeedRoom) {
    Put("short", kSettingBinary, {1, 2, 3, 4});
    // One byte more than the buffer holds. Unlike a string, a binary value is refused whole, not
    // cut.
    Put("long", kSettingBinary, std::vector<uint8_t>(9, 7));
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(RegReadBinary("short", buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(RegReadBinary("long", buffer, sizeof buffer), 0u);  // does not fit: absent
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), std::vector<uint8_t>(8, 0));
}

TEST_F(SettingsTest, DwordsReadTheFirstFourBytesOfAnyValue) {
    Put("binary", kSettingBinary, {0x01, 0x02, 0x03, 0x04, 0x05});
    Put("two", kSettingBinary, {0x34, 0x12});
    Put("text", kSettingSz, {'1', 0});
    // The lowest byte comes first and the fifth is ignored. With two bytes, 0x34 0x12, the missing
    // upper half reads as zero, giving 0x1234.
    EXPECT_EQ(RegReadDword("binary"), 0x04030201u);
    EXPECT_EQ(RegReadDword("two"), 0x1234u);
    EXPECT_EQ(RegReadDword("text"), 0x31u);
}

}  // namespace
