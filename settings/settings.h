// Persistent settings: named values under the program's registry key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum SettingType : uint32_t { kSettingSz = 1, kSettingBinary = 3, kSettingDword = 4 };

// Storage behind the six accessors: the Windows registry, or memory in tests.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    // False when the key cannot be opened for reading.
    virtual bool KeyReadable() = 0;
    // False when the value is missing or unreadable; data gets the raw bytes.
    virtual bool Query(const std::string& name, std::vector<uint8_t>* data, uint32_t* type) = 0;
    // Returns 0 or the error of opening/creating the key.
    virtual long Store(const std::string& name, uint32_t type, const void* data, size_t length) = 0;
};

SettingsBackend& CurrentSettings();
// The platform's own store: the registry key on Windows, memory elsewhere.
SettingsBackend& DefaultSettings();
void SetSettingsBackend(SettingsBackend* backend);  // nullptr restores the default

uint32_t RegReadDword(const char* name);
void RegWriteDword(const char* name, uint32_t value);
int RegReadString(const char* name, char* buffer, size_t size);
void RegWriteString(const char* name, const char* text);
size_t RegReadBinary(const char* name, void* buffer, size_t size);
long RegWriteBinary(const char* name, const void* data, size_t length);

// In-memory store for tests (and for the native tools).
class MemorySettings : public SettingsBackend {
public:
    // The key exists once something was written or a value was put in.
    bool KeyReadable() override { return keyExists || !values.empty(); }
    bool Query(const std::string& name, std::vector<uint8_t>* data, uint32_t* type) override;
    long Store(const std::string& name, uint32_t type, const void* data, size_t length) override;
    struct Value { std::string name; uint32_t type; std::vector<uint8_t> data; };
    std::vector<Value> values;
    bool keyExists = false;
};
