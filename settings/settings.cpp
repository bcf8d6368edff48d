// The six accessors. They never report errors: what cannot be read reads as
// absent (0, empty, zero bytes), what cannot be written is not written; so
// too when memory runs out.
#include "settings/settings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

SettingsBackend* g_installed = nullptr;

constexpr size_t kDwordSize = 4;
constexpr long kStoreOutOfMemory = 8;  // the registry's ERROR_NOT_ENOUGH_MEMORY

// The backend's calls; memory that runs out reads as a missing value and
// as a write that did not happen.
bool QueryValue(SettingsBackend& store, const char* name, std::vector<uint8_t>* data, uint32_t* type) {
    try {
        return store.Query(name, data, type);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

long StoreValue(const char* name, uint32_t type, const void* data, size_t length) {
    try {
        return CurrentSettings().Store(name, type, data, length);
    } catch (const std::bad_alloc&) {
        return kStoreOutOfMemory;
    }
}

}  // namespace

SettingsBackend& CurrentSettings() { return g_installed ? *g_installed : DefaultSettings(); }

void SetSettingsBackend(SettingsBackend* backend) { g_installed = backend; }

uint32_t RegReadDword(const char* name) {
    SettingsBackend& store = CurrentSettings();
    if (!name || !store.KeyReadable()) return 0;
    std::vector<uint8_t> data;
    uint32_t type = 0;
    if (!QueryValue(store, name, &data, &type)) return 0;
    // A value of another type reads as its first four bytes, in the
    // registry's own (little-endian) order.
    uint8_t bytes[kDwordSize] = {};
    std::copy_n(data.begin(), std::min(data.size(), kDwordSize), bytes);
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void RegWriteDword(const char* name, uint32_t value) {
    if (!name) return;
    uint8_t bytes[kDwordSize] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    StoreValue(name, kSettingDword, bytes, kDwordSize);
}

int RegReadString(const char* name, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    SettingsBackend& store = CurrentSettings();
    if (!name || !store.KeyReadable()) return 0;
    std::vector<uint8_t> data;
    uint32_t type = 0;
    if (QueryValue(store, name, &data, &type)) {
        // A value longer than the buffer is cut; the result is always terminated.
        size_t count = std::min(data.size(), size - 1);
        std::copy_n(data.begin(), count, buffer);  // an empty value has no bytes to copy
        buffer[count] = 0;
    }
    return 1;
}

void RegWriteString(const char* name, const char* text) {
    if (!name) return;
    if (!text) text = "";
    StoreValue(name, kSettingSz, text, std::strlen(text) + 1);
}

size_t RegReadBinary(const char* name, void* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    std::memset(buffer, 0, size);
    SettingsBackend& store = CurrentSettings();
    if (!name || !store.KeyReadable()) return 0;
    std::vector<uint8_t> data;
    uint32_t type = 0;
    // A value larger than the buffer fails the query, as the registry's would.
    if (!QueryValue(store, name, &data, &type) || data.size() > size) return 0;
    std::copy(data.begin(), data.end(), static_cast<uint8_t*>(buffer));
    return data.size();
}

long RegWriteBinary(const char* name, const void* data, size_t length) {
    if (!name) return 0;
    return StoreValue(name, kSettingBinary, data, length);
}
