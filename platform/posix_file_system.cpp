// The native file system: program paths with '\' separators, resolved on a
// case-sensitive file system one component at a time without regard to case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/file.h"

namespace {

bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (y == 0) return false;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return b[i] == 0;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether `entry` is `name` as an ISO 9660 disc writes it: with the
// version ";1", after a '.' when the name has no extension (HONMON;1,
// CATALOGS.;1).
bool IsIsoNameOf(const std::string& name, const char* entry) {
    std::string base = entry;
    if (base.size() < 3 || base.compare(base.size() - 2, 2, kIsoVersionSuffix) != 0) return false;
    base.resize(base.size() - 2);
    if (!base.empty() && base.back() == '.' && name.find('.') == std::string::npos) base.pop_back();
    return EqualNoCase(name, base.c_str());
}

// The entry of `directory` named like `name` ignoring case, or else with an
// ISO 9660 version; empty when none.
std::string FindNoCase(const std::string& directory, const std::string& name) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::string found, iso;
    while (dirent* entry = ::readdir(dir)) {
        if (EqualNoCase(name, entry->d_name)) {
            found = entry->d_name;
            break;
        }
        if (iso.empty() && IsIsoNameOf(name, entry->d_name)) iso = entry->d_name;
    }
    ::closedir(dir);
    return found.empty() ? iso : found;
}

// A book file kept open for later opens of the same path, with the blocks
// read from it. Books are read-only: an open of the path finds it again as
// long as the file keeps its identity (device, inode, size, modification
// time); otherwise it is opened afresh.
struct OpenFile {
    static constexpr size_t kBlockBytes = 2048;
    static constexpr size_t kMaxBlocks = 4096;  // at most 8 MB of cached blocks per file
    // Blocks are kept in sets of a few slots chosen by the block number, the
    // least recently used slot of a set giving way; a file of at most
    // kMaxBlocks blocks has one slot per block. The bytes of the slots are
    // allocated at once but untouched (so not resident) until a block is read
    // into them; they never move.
    static constexpr size_t kWays = 8;
    struct Slot {
        uint64_t index = UINT64_MAX;  // UINT64_MAX: unused
        uint64_t lastUse = 0;
        size_t length = 0;
        const unsigned char* bytes = nullptr;
    };

    std::string nativePath;
    int fd = -1;
    struct stat identity {};
    int64_t checkedAt = 0;  // monotonic time of the last identity check
    std::unique_ptr<Slot[]> slots;
    std::unique_ptr<unsigned char[]> slotBytes;
    size_t sets = 0;
    size_t ways = 0;
    uint64_t uses = 0;

    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }

    bool SameFile(const struct stat& st) const {
        // A removed or replaced file has no name left (no links).
        return st.st_nlink > 0 && st.st_dev == identity.st_dev && st.st_ino == identity.st_ino && st.st_size == identity.st_size &&
               st.st_mtim.tv_sec == identity.st_mtim.tv_sec && st.st_mtim.tv_nsec == identity.st_mtim.tv_nsec;
    }

    uint64_t Version() const {
        return FoldFileVersion({uint64_t(identity.st_dev), uint64_t(identity.st_ino), uint64_t(identity.st_size),
                                uint64_t(identity.st_mtim.tv_sec), uint64_t(identity.st_mtim.tv_nsec)});
    }

    size_t ReadAt(void* buffer, size_t n, uint64_t position) {
        size_t total = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (total < n) {
            ssize_t got = ::pread(fd, out + total, n - total, off_t(position + total));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            total += size_t(got);
        }
        return total;
    }

    void AllocateSlots() {
        const uint64_t fileBlocks = (uint64_t(identity.st_size) + kBlockBytes - 1) / kBlockBytes;
        if (fileBlocks <= kMaxBlocks) {
            sets = size_t(fileBlocks ? fileBlocks : 1);
            ways = 1;
        } else {
            sets = kMaxBlocks / kWays;
            ways = kWays;
        }
        slots = std::make_unique<Slot[]>(sets * ways);
        slotBytes.reset(new unsigned char[sets * ways * kBlockBytes]);
    }

    const Slot* GetBlock(uint64_t index) {
        if (!slots) AllocateSlots();
        const size_t first = size_t(index % sets) * ways;
        Slot* set = &slots[first];
        Slot* victim = set;
        for (size_t i = 0; i < ways; ++i) {
            Slot& slot = set[i];
            if (slot.index == index) {
                slot.lastUse = ++uses;
                return &slot;
            }
            if (slot.lastUse < victim->lastUse) victim = &slot;
        }
        unsigned char* bytes = &slotBytes[(first + size_t(victim - set)) * kBlockBytes];
        victim->index = index;
        victim->lastUse = ++uses;
        victim->bytes = bytes;
        victim->length = ReadAt(bytes, kBlockBytes, index * kBlockBytes);
        return victim;
    }
};

class PosixFileSource : public FileSource {
public:
    explicit PosixFileSource(std::shared_ptr<OpenFile> file) : file_(std::move(file)) {}

    size_t Read(void* buffer, size_t n) override {
        // Large reads (pictures, sounds) go straight to the file; page-sized
        // ones come through the block cache.
        if (n >= kDirectReadBytes) {
            size_t got = file_->ReadAt(buffer, n, position_);
            position_ += got;
            return got;
        }
        size_t total = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (total < n) {
            uint64_t index = position_ / OpenFile::kBlockBytes;
            size_t offset = size_t(position_ % OpenFile::kBlockBytes);
            const OpenFile::Slot* block = file_->GetBlock(index);
            if (offset >= block->length) break;
            size_t take = std::min(n - total, block->length - offset);
            std::memcpy(out + total, block->bytes + offset, take);
            total += take;
            position_ += take;
        }
        return total;
    }
    bool Seek(uint64_t position) override {
        if (position > uint64_t(INT64_MAX)) return false;
        position_ = position;
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return uint64_t(file_->identity.st_size); }
    uint64_t Version() const override { return file_->Version(); }

private:
    static constexpr size_t kDirectReadBytes = 4 * OpenFile::kBlockBytes;
    std::shared_ptr<OpenFile> file_;
    uint64_t position_ = 0;
};

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<FileSource> OpenRead(const std::string& path) override {
        if (path.empty()) return nullptr;
        // Every reader opens the text file for one operation; finding the
        // kept file costs one stat instead of a name resolution and an open.
        // A file written in place shows on its descriptor at once; one
        // replaced under its name is noticed by the name's check, made at most
        // every kRecheckNanoseconds.
        auto kept = open_.find(path);
        if (kept != open_.end()) {
            OpenFile& file = *kept->second;
            struct stat st;
            int64_t now = MonotonicNanoseconds();
            bool unchanged = ::fstat(file.fd, &st) == 0 && file.SameFile(st);
            if (unchanged && now - file.checkedAt < kRecheckNanoseconds)
                return std::make_unique<PosixFileSource>(kept->second);
            if (unchanged && ::stat(file.nativePath.c_str(), &st) == 0 && file.SameFile(st)) {
                file.checkedAt = now;
                return std::make_unique<PosixFileSource>(kept->second);
            }
            open_.erase(kept);
        }
        auto file = std::make_shared<OpenFile>();
        file->nativePath = ResolvePathNoCase(path);
        // Only regular files are books. Opening a FIFO waits for a writer and
        // opening a device may act on it, so anything else is refused unopened;
        // O_NONBLOCK keeps the open from waiting should the name be swapped
        // for a FIFO meanwhile, and fstat then refuses what was opened.
        struct stat named;
        if (::stat(file->nativePath.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return nullptr;
        file->fd = ::open(file->nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (file->fd < 0) return nullptr;
        if (::fstat(file->fd, &file->identity) != 0 || !S_ISREG(file->identity.st_mode)) return nullptr;
        const int flags = ::fcntl(file->fd, F_GETFL);
        if (flags >= 0) ::fcntl(file->fd, F_SETFL, flags & ~O_NONBLOCK);
        file->checkedAt = MonotonicNanoseconds();
        if (open_.size() >= kMaxOpenFiles) open_.erase(open_.begin());
        open_.emplace(path, file);
        return std::make_unique<PosixFileSource>(std::move(file));
    }

private:
    static constexpr size_t kMaxOpenFiles = 16;
    static constexpr int64_t kRecheckNanoseconds = 1000000000;

    static int64_t MonotonicNanoseconds() {
        struct timespec ts;
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    std::unordered_map<std::string, std::shared_ptr<OpenFile>> open_;  // by program path
};

}  // namespace

FileSystem& NativeFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

std::string ResolvePathNoCase(const std::string& path) {
    std::string unixPath = path;
    for (char& c : unixPath)
        if (c == '\\') c = '/';
    if (unixPath.empty() || Exists(unixPath)) return unixPath;

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= unixPath.size()) {
        size_t slash = unixPath.find('/', start);
        if (slash == std::string::npos) slash = unixPath.size();
        parts.push_back(unixPath.substr(start, slash - start));
        start = slash + 1;
    }
    bool absolute = unixPath[0] == '/';
    std::string resolved = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) continue;
        std::string candidate = resolved + part;
        if (part != "." && part != ".." && !Exists(candidate)) {
            std::string match = FindNoCase(resolved, part);
            if (match.empty()) return unixPath;
            candidate = resolved + match;
        }
        resolved = candidate;
        if (i + 1 < parts.size()) resolved += '/';
    }
    return resolved;
}
