/*
 * Routes book opens through the installed file system, or the native one when none is installed,
 * and holds small helpers for positions, versions and paths.
 */
#include "platform/file.h"

#include "platform/ebzip_file.h"

namespace {
FileSystem* g_installed = nullptr;
}

FileSystem& CurrentFileSystem() { return g_installed ? *g_installed : NativeFileSystem(); }

void SetFileSystem(FileSystem* fileSystem) { g_installed = fileSystem; }

BookFile BookFile::Open(const std::string& path, BookFault* fault) {
    return BookFile(OpenBookSource(CurrentFileSystem(), path, fault));
}

bool BookFile::Skip(int64_t delta) {
    if (!source_) return false;
    uint64_t here = source_->Tell();
    // Adding 1 before negating keeps INT64_MIN from overflowing. At position 10, a delta of -11
    // gives 11 > 10 and fails.
    if (delta < 0 && uint64_t(-(delta + 1)) + 1 > here) return false;
    // A negative delta wraps as unsigned, so the sum still moves back: 10 with -4 gives 6.
    return source_->Seek(here + uint64_t(delta));
}

uint64_t FoldFileVersion(std::initializer_list<uint64_t> fields) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (uint64_t field : fields) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (field >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    // Zero is reserved for an unknown version.
    return hash ? hash : 1;
}

std::string JoinPath(const std::string& directory, const std::string& relative) {
    if (directory.empty()) return relative;
    char last = directory.back();
    if (last == '\\' || last == '/') return directory + relative;
    return directory + '\\' + relative;
}
