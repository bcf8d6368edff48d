// The platform-free rules of lookup from other programs: the stored hotkey's
// bytes, the dialog's refusals, the word taken from clipboard text, the frame
// a lookup goes to and the right-button setting.
#include "lookup/lookup.h"

#include <cstring>

#include <gtest/gtest.h>

#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

// Puts an in-memory store behind the settings functions for one test. The backend is a pointer to
// `store`, so the destructor takes it back while that member is still alive.
class LookupSettingsTest : public ::testing::Test {
protected:
    LookupSettingsTest() { SetSettingsBackend(&store); }
    ~LookupSettingsTest() override { SetSettingsBackend(nullptr); }
    void PutBinary(const char* name, std::vector<uint8_t> bytes) {
        store.values.push_back(MemorySettings::Value{name, kSettingBinary, std::move(bytes)});
    }
    // Stored low byte first, as Windows keeps a DWORD: 1 becomes 1, 0, 0, 0. The hotkey's bytes
    // run the other way.
    void PutDword(const char* name, uint32_t value) {
        store.values.push_back(MemorySettings::Value{
            name, kSettingDword, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}});
    }
    // Gives the first value of that name, while the Put functions only append: clear
    // `store.values` before giving a name a new value. The pointer is good until the vector
    // changes.
    const MemorySettings::Value* Find(const char* name) const {
        for (const auto& v : store.values) {
            if (v.name == name) return &v;
        }
        return nullptr;
    }
    MemorySettings store;
};

TEST_F(LookupSettingsTest, StoredHotkeyIsKeyThenModifiersBigEndian) {
    WriteStoredHotkey({0x77, kHotkeyCtrl | kHotkeyExtended});  // Ctrl+F8
    const auto* value = Find(kSettingHotkey);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, kSettingBinary);
    // Key 0x77 fills the first four bytes, high byte first; Ctrl and the extended flag together
    // make the 0x0A that ends the last four.
    EXPECT_EQ(value->data, (std::vector<uint8_t>{0, 0, 0, 0x77, 0, 0, 0, 0x0A}));
    HotkeyPair back;
    ASSERT_TRUE(ReadStoredHotkey(&back));
    EXPECT_EQ(back, (HotkeyPair{0x77, 0x0A}));

    // A pair of zeros is stored too: it means "no hotkey" and still reads back.
    WriteStoredHotkey({});
    ASSERT_TRUE(ReadStoredHotkey(&back));
    EXPECT_TRUE(back.Empty());
}

TEST_F(LookupSettingsTest, HotkeyOfAnotherLengthCountsAsAbsent) {
    HotkeyPair pair{1, 2};
    EXPECT_FALSE(ReadStoredHotkey(&pair)) << "absent";
    // Only 8 bytes, two 32-bit numbers, make a hotkey; 7 and 9 try both sides of that length.
    for (size_t length : {0u, 1u, 7u, 9u, 16u, 5000u}) {
        store.values.clear();
        PutBinary(kSettingHotkey, std::vector<uint8_t>(length, 0x41));
        EXPECT_FALSE(ReadStoredHotkey(&pair)) << length << " bytes";
    }
    // Big-endian, whatever the numbers: no masking of a strange key.
    store.values.clear();
    PutBinary(kSettingHotkey, {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(ReadStoredHotkey(&pair));
    EXPECT_EQ(pair.key, 0x12345678u);
    EXPECT_EQ(pair.modifiers, 0xFFFFFFFFu);
    EXPECT_FALSE(DecodeHotkey(nullptr, 8, &pair));
}

// Shift, Ctrl and Alt are each mapped to the system's own flag. The extended flag and unknown bits
// such as 0xF0 drop out.
TEST(LookupRules, ModifiersAreRearrangedForTheSystem) {
    struct Case { uint32_t control, system; };
    const Case cases[] = {
        {0, 0},
        {kHotkeyShift, kSystemShift},
        {kHotkeyCtrl, kSystemCtrl},
        {kHotkeyAlt, kSystemAlt},
        {kHotkeyExtended, 0},
        {kHotkeyShift | kHotkeyCtrl | kHotkeyAlt | kHotkeyExtended, kSystemShift | kSystemCtrl | kSystemAlt},
        {0xF0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemModifiers(c.control), c.system) << c.control;
}

TEST(LookupRules, PlainLettersAndDigitsAreRefused) {
    struct Case { uint32_t key, modifiers; bool refused; };
    // Each range is tried at its edges: @ and [ lie just outside A to Z, 0x5F and 0x6A just
    // outside the keypad digits 0x60 to 0x69. With Shift, Ctrl or Alt held, a letter or digit is
    // accepted.
    const Case cases[] = {
        {'A', 0, true},   {'Z', 0, true},   {'0', 0, true}, {'9', 0, true},
        {0x60, 0, true},  {0x69, 0, true},                       // keypad digits
        {'A', kHotkeyExtended, true},                            // the extended flag is no modifier
        {'A', kHotkeyCtrl, false}, {'A', kHotkeyShift, false}, {'7', kHotkeyAlt, false},
        {0x74, 0, false},                                        // F5
        {0x6A, 0, false}, {0x5F, 0, false}, {'@', 0, false}, {'[', 0, false},
        {0, 0, false},                                           // nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRefusedHotkey(c.key, c.modifiers), c.refused) << c.key << "/" << c.modifiers;
    }
}

std::string Word(const std::string& text, size_t size = kClipboardWordBuffer) {
    std::string word = "<none>";
    if (!ClipboardWord(text.data(), text.size(), size, &word)) return "<none>";
    return word;
}

TEST(LookupRules, ClipboardWordIsCutJoinedAndChecked) {
    const std::string ka = "\x82\xa9";  // か
    struct Case { std::string text; std::string word; };
    // The buffer size includes the terminator, so at most 127 bytes are kept. That cut comes
    // before line breaks are taken out: 127 newlines and a word give nothing. A lead byte stranded
    // by the cut goes too: after 126 letters, byte 127 is the first half of か, and only the
    // letters remain.
    const Case cases[] = {
        {"apple", "apple"},
        {"Hello\r\nworld", "Helloworld"},
        {"Hello\nworld\r", "Helloworld"},
        {"", "<none>"},
        {"\r\n\r\n\n", "<none>"},                                   // only line breaks
        {"ab\x82", "ab"},                                           // a lead byte at the end
        {"\x82", "<none>"},
        {ka + "\r\n" + ka, ka + ka},
        {std::string("app\0le", 6), "app"},                         // the first zero ends it
        {std::string(127, 'a'), std::string(127, 'a')},
        {std::string(200, 'a'), std::string(127, 'a')},
        {std::string(126, 'a') + ka, std::string(126, 'a')},        // the cut splits か
        {std::string(125, 'a') + ka + "b", std::string(125, 'a') + ka},
        {std::string(127, '\n') + "word", "<none>"},                // the cut comes first
        {std::string(100 * 1024, 'x'), std::string(127, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(Word(c.text), c.word) << c.text.substr(0, 20);
    EXPECT_EQ(Word("abcdef", 4), "abc");
    // Size 1 has room for the terminator alone; size 0, below, has not even that.
    EXPECT_EQ(Word("abcdef", 1), "<none>");
    std::string word;
    EXPECT_FALSE(ClipboardWord("abc", 3, 0, &word));
    EXPECT_FALSE(ClipboardWord(nullptr, 3, 128, &word));
}

TEST(LookupRules, UnterminatedClipboardTextIsReadOnlyAsFarAsItGoes) {
    // Text without a terminating zero, followed by bytes that are not its own:
    // only `available` bytes may be looked at.
    const char block[] = {'a', 'p', 'p', 'l', 'e', 'X', 'Y', 'Z'};
    std::string word;
    ASSERT_TRUE(ClipboardWord(block, 5, kClipboardWordBuffer, &word));
    EXPECT_EQ(word, "apple");
    // A lead byte as the last available byte: its partner is not there.
    const char cut[] = {'a', '\x82', '\xa9'};
    ASSERT_TRUE(ClipboardWord(cut, 2, kClipboardWordBuffer, &word));
    EXPECT_EQ(word, "a");
}

TEST(LookupRules, LookupGoesToTheFrameActivatedLast) {
    // The result is an index into the list, or -1 for an empty one. A later entry wins only if it
    // is greater, which gives ties to the first.
    EXPECT_EQ(LatestActivated({}), -1);
    EXPECT_EQ(LatestActivated({0}), 0);
    EXPECT_EQ(LatestActivated({3, 7, 5}), 1);
    EXPECT_EQ(LatestActivated({7, 2, 7}), 0) << "on equal orders the first in enumeration order";
    EXPECT_EQ(LatestActivated({0, 0}), 0);
    // The orders compare as unsigned; as a signed number 0xFFFFFFFF would be -1 and lose to 1.
    EXPECT_EQ(LatestActivated({1, 0xFFFFFFFFu}), 1);
}

TEST_F(LookupSettingsTest, RightButtonToggleWritesOneOrZero) {
    EXPECT_FALSE(RButtonLookupOn());
    // The toggle returns the new state. An absent value reads as off, so the first call turns the
    // setting on.
    EXPECT_TRUE(ToggleRButtonSetting());
    EXPECT_EQ(RegReadDword(kSettingRbuttonSearch), 1u);
    EXPECT_FALSE(ToggleRButtonSetting());
    EXPECT_EQ(RegReadDword(kSettingRbuttonSearch), 0u);

    // Any non-zero value reads as on; the toggle then writes 0.
    store.values.clear();
    PutDword(kSettingRbuttonSearch, 0xFFFFFFFFu);
    EXPECT_TRUE(RButtonLookupOn());
    EXPECT_FALSE(ToggleRButtonSetting());
    EXPECT_EQ(RegReadDword(kSettingRbuttonSearch), 0u);
}

TEST_F(LookupSettingsTest, RearmAtStartOnlyForOneOnWindows95And98) {
    struct Case { uint32_t value; int osKind; bool rearm; };
    // Stricter than RButtonLookupOn: the value must be exactly 1, so 0xFFFFFFFF, which counts as
    // on there, does not rearm here. Of the system kinds tried, only 1 and 2 do.
    const Case cases[] = {
        {1, 1, true}, {1, 2, true}, {1, 0, false}, {1, 3, false}, {1, 4, false},
        {0xFFFFFFFFu, 1, false}, {0xFFFFFFFFu, 2, false}, {0, 2, false},
    };
    for (const Case& c : cases) {
        store.values.clear();
        PutDword(kSettingRbuttonSearch, c.value);
        EXPECT_EQ(RearmRButtonAtStart(c.osKind), c.rearm) << c.value << " on " << c.osKind;
    }
}

}  // namespace
