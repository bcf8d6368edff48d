// The registry store under Windows (or Wine): Japanese value names and strings
// must arrive in the registry as those characters.
#include <windows.h>

#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace {

// QueryW and SavedValue open this key with the Win32 calls, past the settings functions under
// test, so both sides must mean the same key.
constexpr wchar_t kKey[] = L"Software\\Orvo\\Zubri";

// Saves a value before a test and puts it back (or removes it) afterwards, so
// that tests sharing the user's registry see nothing of this one.
class SavedValue {
public:
    // The first query, without a buffer, gives type and size; the second fetches the bytes. A
    // missing value leaves data_ unset, but keyExisted_ still records that the key was there.
    explicit SavedValue(const wchar_t* name) : name_(name) {
        HKEY key;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        keyExisted_ = true;
        DWORD size = 0;
        if (::RegQueryValueExW(key, name, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            data_.emplace(size);
            ::RegQueryValueExW(key, name, nullptr, &type_, data_->data(), &size);
        }
        ::RegCloseKey(key);
    }
    // Also runs when an ASSERT returns early from a test, provided the object was made before the
    // first write.
    ~SavedValue() {
        HKEY key;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE | KEY_READ, &key) != ERROR_SUCCESS) return;
        if (data_)
            ::RegSetValueExW(key, name_, 0, type_, data_->data(), DWORD(data_->size()));
        else
            ::RegDeleteValueW(key, name_);
        // Counted after the value was put back or removed, so that the key goes only if this test
        // created it and nothing else is in it.
        DWORD values = 0, subkeys = 0;
        ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                           nullptr, nullptr);
        ::RegCloseKey(key);
        if (!keyExisted_ && values == 0 && subkeys == 0) ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    }

private:
    // Not copied: the name must outlive the object, as the literals in the tests do.
    const wchar_t* name_;
    bool keyExisted_ = false;
    DWORD type_ = 0;
    // Unset means that the value did not exist, which differs from a value of zero bytes.
    std::optional<std::vector<BYTE>> data_;
};

// Returns the stored bytes unconverted, including the closing zero of a string; false if the key
// or the value is missing.
bool QueryW(const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = ::RegQueryValueExW(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data->resize(size);
        ok = ::RegQueryValueExW(key, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    }
    ::RegCloseKey(key);
    return ok;
}

TEST(RegistrySettings, IsTheDefaultStore) {
    SetSettingsBackend(nullptr);
    EXPECT_EQ(&CurrentSettings(), &DefaultSettings());
}

TEST(RegistrySettings, JapaneseValueNamesAreStoredAsThoseCharacters) {
    SavedValue saved(L"検索上限値");
    RegWriteDword("検索上限値", 1234);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(QueryW(L"検索上限値", &type, &data));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    ASSERT_EQ(data.size(), 4u);
    DWORD value;
    // Copied because a byte buffer is not a DWORD object to read through a cast pointer.
    std::memcpy(&value, data.data(), 4);
    EXPECT_EQ(value, 1234u);
    EXPECT_EQ(RegReadDword("検索上限値"), 1234u);
}

TEST(RegistrySettings, JapaneseStringsAreStoredAsThoseCharacters) {
    SavedValue saved(L"書籍");
    RegWriteString("書籍", "ＥＤＩＣＴ和英辞典/機能見本辞典（テスト用）/");
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(QueryW(L"書籍", &type, &data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The length counts the stored closing zero, so the expected string needs one added by hand.
    std::wstring stored(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    EXPECT_EQ(stored, std::wstring(L"ＥＤＩＣＴ和英辞典/機能見本辞典（テスト用）/") + L'\0');

    char text[512];
    EXPECT_EQ(RegReadString("書籍", text, sizeof text), 1);
    EXPECT_STREQ(text, "ＥＤＩＣＴ和英辞典/機能見本辞典（テスト用）/");
    // Full-width characters take two bytes each in these strings: three of them and the closing
    // zero fill seven bytes. The cut read still returns 1.
    char cut[7];
    EXPECT_EQ(RegReadString("書籍", cut, sizeof cut), 1);
    EXPECT_STREQ(cut, "ＥＤＩ");
}

TEST(RegistrySettings, BinaryValuesKeepTheirBytes) {
    SavedValue saved(L"hotkey");
    // The zero bytes at the start and in the middle would cut the value short if it were handled
    // as a string.
    const uint8_t hotkey[8] = {0, 0, 0, 0x70, 0, 0, 0, 3};
    EXPECT_EQ(RegWriteBinary("hotkey", hotkey, sizeof hotkey), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(QueryW(L"hotkey", &type, &data));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(data, std::vector<BYTE>(hotkey, hotkey + 8));
    uint8_t small[7];
    EXPECT_EQ(RegReadBinary("hotkey", small, sizeof small), 0u);  // no room: absent
    // A buffer larger than the value: the result is the stored size, 8, not the room of 16.
    uint8_t got[16];
    EXPECT_EQ(RegReadBinary("hotkey", got, sizeof got), 8u);
    EXPECT_EQ(std::memcmp(got, hotkey, 8), 0);
}

}  // namespace
