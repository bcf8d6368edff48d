#include "platform/file.h"

namespace {
FileSystem* g_installed = nullptr;
}

FileSystem& CurrentFileSystem() { return g_installed ? *g_installed : NativeFileSystem(); }

void SetFileSystem(FileSystem* fileSystem) { g_installed = fileSystem; }

BookFile BookFile::Open(const std::string& path) { return BookFile(CurrentFileSystem().OpenRead(path)); }

bool BookFile::Skip(int64_t delta) {
    if (!source_) return false;
    uint64_t here = source_->Tell();
    if (delta < 0 && uint64_t(-(delta + 1)) + 1 > here) return false;
    return source_->Seek(here + uint64_t(delta));
}

std::string JoinPath(const std::string& directory, const std::string& relative) {
    if (directory.empty()) return relative;
    char last = directory.back();
    if (last == '\\' || last == '/') return directory + relative;
    return directory + '\\' + relative;
}
