/*
 * Values live in a vector searched linearly by exact name, and storing under a known name
 * overwrites that entry, so Store adds no duplicates.
 */
#include <cstring>

#include "settings/settings.h"

bool MemorySettings::Query(const std::string& name, std::vector<uint8_t>* data, uint32_t* type) {
    for (const Value& v : values) {
        if (v.name == name) {
            if (data) *data = v.data;
            if (type) *type = v.type;
            return true;
        }
    }
    // For a missing name the caller's data and type stay untouched.
    return false;
}

long MemorySettings::Store(const std::string& name, uint32_t type, const void* data, size_t length) {
    keyExists = true;  // the first write creates the key
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stores an empty value whatever the length; copying before the search means a
    // failed allocation leaves the old value intact.
    std::vector<uint8_t> copy(bytes, bytes + (bytes ? length : 0));
    for (Value& v : values) {
        if (v.name == name) {
            v.type = type;
            v.data = std::move(copy);
            return 0;
        }
    }
    values.push_back(Value{name, type, std::move(copy)});
    return 0;
}
