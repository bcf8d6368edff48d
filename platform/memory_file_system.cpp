/*
 * Keeps whole files in memory and hands out readers over them. Adding, removing and opening reduce
 * the path to the same key and search one list by it. A reader shares ownership of the bytes, so
 * it goes on seeing the old content and version after its file is replaced or removed.
 */
#include <algorithm>
#include <cstring>

#include "platform/file.h"

namespace {

// Lookup key: ASCII lower case, '/' as '\', no doubled separators.
std::string MakeKey(const std::string& path) {
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        // Converted before the doubling test so that mixed pairs collapse too: A//B/\C becomes
        // a\b\c.
        if (c == '/') c = '\\';
        if (c == '\\' && !key.empty() && key.back() == '\\') continue;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        key += c;
    }
    return key;
}

class MemoryFileSource : public FileSource {
public:
    MemoryFileSource(std::shared_ptr<const std::vector<uint8_t>> bytes, uint64_t version)
        : bytes_(std::move(bytes)), version_(version) {}
    size_t Read(void* buffer, size_t n) override {
        uint64_t size = bytes_->size();
        if (position_ >= size) return 0;
        // A read across the end is cut short: with 10 bytes, position 8 and n 4, it returns 2.
        size_t count = size_t(std::min<uint64_t>(n, size - position_));
        if (count) std::memcpy(buffer, bytes_->data() + position_, count);
        position_ += count;
        return count;
    }
    // Like a disc file: any position up to the end can be reached.
    bool Seek(uint64_t position) override {
        // The end itself is allowed and reads there return 0. A refused seek leaves the position
        // as it was.
        if (position > bytes_->size()) return false;
        position_ = position;
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return bytes_->size(); }
    uint64_t Version() const override { return version_; }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    uint64_t version_;
    uint64_t position_ = 0;
};

// Every added file is a new version, across all in-memory file systems.
uint64_t NextVersion() {
    static uint64_t last = 0;
    // Incremented before use, so the first version is 1 and never the 0 that means unknown.
    return ++last;
}

}  // namespace

void MemoryFileSystem::AddFile(const std::string& path, std::vector<uint8_t> bytes) {
    std::string key = MakeKey(path);
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    uint64_t version = NextVersion();
    for (Entry& e : files_) {
        // Replacing the entry in place keeps each key unique, which lets OpenRead stop at its
        // first match.
        if (e.key == key) {
            e.bytes = std::move(shared);
            e.version = version;
            return;
        }
    }
    files_.push_back(Entry{std::move(key), std::move(shared), version});
}

void MemoryFileSystem::RemoveFile(const std::string& path) {
    std::string key = MakeKey(path);
    // A path that was never added leaves the list unchanged.
    files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const Entry& e) { return e.key == key; }),
                 files_.end());
}

std::unique_ptr<FileSource> MemoryFileSystem::OpenRead(const std::string& path) {
    std::string key = MakeKey(path);
    for (const Entry& e : files_)
        if (e.key == key) return std::make_unique<MemoryFileSource>(e.bytes, e.version);
    return nullptr;
}
