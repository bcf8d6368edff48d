// Read-only file access for book files, behind a small interface so that the
// core runs natively, under Windows, and over in-memory files in tests and fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"

// One open file. Implementations: native (POSIX or Win32) and in-memory.
class FileSource {
public:
    virtual ~FileSource() = default;
    // Reads up to n bytes at the current position; returns the count read.
    virtual size_t Read(void* buffer, size_t n) = 0;
    // Moves to an absolute position; false when the position is not reachable.
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
    // Tells versions of a file apart: two opens of the same unchanged file
    // give the same non-zero value; 0 when the file system cannot tell.
    virtual uint64_t Version() const { return 0; }
    // True when the bytes are decompressed from a file of another name.
    virtual bool IsCompressed() const { return false; }
    // The first fault of a failed (short) read, when the file layer could
    // name it; null otherwise.
    virtual const BookFault* ReadFault() const { return nullptr; }
};

// Opens files by path. Paths inside the program use '\' as separator and are
// Shift JIS on Windows; book-given components are plain ASCII.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<FileSource> OpenRead(const std::string& path) = 0;
};

// The process-wide file system: the native one unless a test installs another.
FileSystem& CurrentFileSystem();
// Installs a file system (nullptr restores the native one). Not owned.
void SetFileSystem(FileSystem* fileSystem);
// The native file systems also find a file under the name an ISO 9660 disc
// gives it, the name followed by this version (after a '.' when the name
// has no extension): HONMON;1, CATALOGS.;1.
constexpr char kIsoVersionSuffix[] = ";1";
FileSystem& NativeFileSystem();

// Move-only handle to an open file; the invalid handle stands for the -1 of
// the old file calls.
class BookFile {
public:
    BookFile() = default;
    explicit BookFile(std::unique_ptr<FileSource> source) : source_(std::move(source)) {}
    // Opens a book file through the current file system; a file kept
    // compressed by ebzip (path + ".ebz") opens as its uncompressed bytes.
    // On failure `fault` (when given) says why: missing, or a damaged
    // compressed file.
    static BookFile Open(const std::string& path, BookFault* fault = nullptr);

    bool IsOpen() const { return source_ != nullptr; }
    explicit operator bool() const { return IsOpen(); }
    size_t Read(void* buffer, size_t n) { return source_ ? source_->Read(buffer, n) : 0; }
    bool Seek(uint64_t position) { return source_ && source_->Seek(position); }
    // Moves relative to the current position.
    bool Skip(int64_t delta);
    uint64_t Tell() const { return source_ ? source_->Tell() : 0; }
    uint64_t Size() const { return source_ ? source_->Size() : 0; }
    bool IsCompressed() const { return source_ && source_->IsCompressed(); }
    // The fault behind a short read, when the file layer named one.
    const BookFault* ReadFault() const { return source_ ? source_->ReadFault() : nullptr; }
    void Close() { source_.reset(); }

private:
    std::unique_ptr<FileSource> source_;
};

// In-memory file system for tests and fuzzers. Lookups ignore case and treat
// '/' and '\' alike.
class MemoryFileSystem : public FileSystem {
public:
    void AddFile(const std::string& path, std::vector<uint8_t> bytes);
    void RemoveFile(const std::string& path);
    std::unique_ptr<FileSource> OpenRead(const std::string& path) override;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        uint64_t version = 0;
    };
    std::vector<Entry> files_;
};

// Installs a file system for the lifetime of the object (tests).
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fs) { SetFileSystem(&fs); }
    ~ScopedFileSystem() { SetFileSystem(nullptr); }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
};

// Folds the fields that identify a file's version (device, file number,
// size, modification time) into one non-zero FileSource::Version value.
uint64_t FoldFileVersion(std::initializer_list<uint64_t> fields);

// Joins a directory (ending in a separator or not) and a relative part.
std::string JoinPath(const std::string& directory, const std::string& relative);

// Native only: resolves a program path (with '\' or '/' separators) to an
// existing file, matching each component without regard to case. Returns the
// path unchanged when nothing matches.
std::string ResolvePathNoCase(const std::string& path);
