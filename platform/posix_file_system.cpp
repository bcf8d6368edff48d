// The native file system: program paths with '\' separators, resolved on a
// case-sensitive file system one component at a time without regard to case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The entry of `directory` named like `name` ignoring case; empty when none.
std::string FindNoCase(const std::string& directory, const std::string& name) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (EqualNoCase(name, entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

class PosixFileSource : public FileSource {
public:
    PosixFileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFileSource() override { ::close(fd_); }
    size_t Read(void* buffer, size_t n) override {
        size_t total = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (total < n) {
            ssize_t got = ::read(fd_, out + total, n - total);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            total += size_t(got);
        }
        position_ += total;
        return total;
    }
    bool Seek(uint64_t position) override {
        if (position > uint64_t(INT64_MAX)) return false;
        if (::lseek(fd_, off_t(position), SEEK_SET) < 0) return false;
        position_ = position;
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return size_; }

private:
    int fd_;
    uint64_t size_;
    uint64_t position_ = 0;
};

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<FileSource> OpenRead(const std::string& path) override {
        if (path.empty()) return nullptr;
        std::string resolved = ResolvePathNoCase(path);
        int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixFileSource>(fd, uint64_t(st.st_size));
    }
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
