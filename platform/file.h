// Read-only file access for book files, behind a small interface so that the
// core runs natively, under Windows, and over in-memory files in tests and fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
FileSystem& NativeFileSystem();

// Move-only handle to an open file; the invalid handle stands for the -1 of
// the old file calls.
class BookFile {
public:
    BookFile() = default;
    explicit BookFile(std::unique_ptr<FileSource> source) : source_(std::move(source)) {}
    static BookFile Open(const std::string& path);

    bool IsOpen() const { return source_ != nullptr; }
    explicit operator bool() const { return IsOpen(); }
    size_t Read(void* buffer, size_t n) { return source_ ? source_->Read(buffer, n) : 0; }
    bool Seek(uint64_t position) { return source_ && source_->Seek(position); }
    // Moves relative to the current position.
    bool Skip(int64_t delta);
    uint64_t Tell() const { return source_ ? source_->Tell() : 0; }
    uint64_t Size() const { return source_ ? source_->Size() : 0; }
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

// Joins a directory (ending in a separator or not) and a relative part.
std::string JoinPath(const std::string& directory, const std::string& relative);

// Native only: resolves a program path (with '\' or '/' separators) to an
// existing file, matching each component without regard to case. Returns the
// path unchanged when nothing matches.
std::string ResolvePathNoCase(const std::string& path);
