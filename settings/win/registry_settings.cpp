// Settings in HKEY_CURRENT_USER\Software\Orvo\Zubri through the W APIs; value
// names and string values are converted to and from Shift JIS (code page 932).
#include <windows.h>

#include <cstring>

#include "platform/win/cp932.h"
#include "settings/settings.h"

namespace {

// Reads and writes settings under one per-user key, with text in code page 932 on the caller's
// side and UTF-16 in the registry. DefaultSettings hands out the one backend, and each of its
// methods opens the key afresh through a RegistryKey that closes it on return, so no handle or
// value is kept between calls. Query converts string types on the way out; Store converts only
// kSettingSz on the way in, and anything else passes as raw bytes.
constexpr wchar_t kKeyPath[] = L"Software\\Orvo\\Zubri";

// Owns one key handle for one open: a second open on the same object would overwrite key_ and
// leave the first handle unclosed.
class RegistryKey {
public:
    ~RegistryKey() {
        if (key_) ::RegCloseKey(key_);
    }
    LONG OpenForRead() { return ::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key_); }
    LONG OpenForWrite() {
        DWORD disposition = 0;
        // Creates the key when it is missing, so the first write needs no setup; OpenForRead fails
        // in that case, which makes Query return false.
        return ::RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE,
                                 KEY_WRITE, nullptr, &key_, &disposition);
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

class RegistrySettings : public SettingsBackend {
public:
    bool KeyReadable() override {
        RegistryKey key;
        return key.OpenForRead() == ERROR_SUCCESS;
    }

    bool Query(const std::string& name, std::vector<uint8_t>* data, uint32_t* type) override {
        RegistryKey key;
        if (key.OpenForRead() != ERROR_SUCCESS) return false;
        std::wstring wideName = Cp932ToWide(name);
        DWORD valueType = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &valueType, nullptr, &size) != ERROR_SUCCESS)
            return false;
        std::vector<uint8_t> raw(size);
        // The value may change between the two calls: retry while it grows.
        for (;;) {
            DWORD got = DWORD(raw.size());
            LONG result = ::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &valueType,
                                             raw.empty() ? nullptr : raw.data(), &got);
            if (result == ERROR_MORE_DATA) {
                raw.resize(got);
                continue;
            }
            if (result != ERROR_SUCCESS) return false;
            raw.resize(got);
            break;
        }
        if (type) *type = valueType;
        if (!data) return true;
        if (IsStringType(valueType)) {
            // The byte count need not be even or include a terminator, so whole characters are
            // copied and the text is cut at the first NUL, if there is one. Six bytes holding "ab"
            // and a NUL give three characters, cut to two, and come back as the three bytes a, b,
            // 0.
            std::wstring wide(raw.size() / sizeof(wchar_t), L'\0');
            if (!wide.empty()) std::memcpy(wide.data(), raw.data(), wide.size() * sizeof(wchar_t));
            size_t end = wide.find(L'\0');
            if (end != std::wstring::npos) wide.resize(end);
            std::string narrow = WideToCp932(wide);
            data->assign(narrow.begin(), narrow.end());
            data->push_back(0);
        } else {
            *data = std::move(raw);
        }
        return true;
    }

    long Store(const std::string& name, uint32_t type, const void* data, size_t length) override {
        RegistryKey key;
        LONG opened = key.OpenForWrite();
        if (opened != ERROR_SUCCESS) return opened;
        std::wstring wideName = Cp932ToWide(name);
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (type == kSettingSz) {
            std::string narrow(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
            std::wstring wide = Cp932ToWide(narrow);
            ::RegSetValueExW(key.get(), wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                             DWORD((wide.size() + 1) * sizeof(wchar_t)));
        } else {
            ::RegSetValueExW(key.get(), wideName.c_str(), 0, type, bytes, DWORD(bytes ? length : 0));
        }
        return 0;
    }
};

}  // namespace

SettingsBackend& DefaultSettings() {
    static RegistrySettings settings;
    return settings;
}
