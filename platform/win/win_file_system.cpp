// The Windows file system: CreateFileW over paths converted from Shift JIS.
// Windows compares file names without regard to case itself.
#include <windows.h>

#include <algorithm>

#include "platform/file.h"
#include "platform/win/cp932.h"

namespace {

// The file's identity and last write; 0 when Windows cannot say.
uint64_t FileVersion(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return 0;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5
    // give 0x100000005.
    auto pair = [](DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; };
    return FoldFileVersion({info.dwVolumeSerialNumber, pair(info.nFileIndexHigh, info.nFileIndexLow),
                            pair(info.nFileSizeHigh, info.nFileSizeLow),
                            pair(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)});
}

// Owns the handle and closes it on destruction. Size and version are those found at opening.
// position_ mirrors the system's file pointer, so Read and Seek must both keep it in step.
class Win32FileSource : public FileSource {
public:
    Win32FileSource(HANDLE handle, uint64_t size, uint64_t version) : handle_(handle), size_(size), version_(version) {}
    ~Win32FileSource() override { ::CloseHandle(handle_); }
    size_t Read(void* buffer, size_t n) override {
        size_t total = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (total < n) {
            // ReadFile takes a 32-bit count, so a large request goes in pieces of up to 1 GiB: 2.5
            // GiB needs at least three.
            DWORD chunk = DWORD(std::min<size_t>(n - total, 1u << 30));
            DWORD got = 0;
            // An error and the end of the file both stop the loop, and the caller gets the bytes
            // read so far.
            if (!::ReadFile(handle_, out + total, chunk, &got, nullptr) || got == 0) break;
            total += got;
        }
        position_ += total;
        return total;
    }
    bool Seek(uint64_t position) override {
        // QuadPart is signed, so a larger position would turn negative.
        if (position > uint64_t(INT64_MAX)) return false;
        LARGE_INTEGER distance;
        distance.QuadPart = LONGLONG(position);
        if (!::SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) return false;
        position_ = position;
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return size_; }
    uint64_t Version() const override { return version_; }

private:
    HANDLE handle_;
    uint64_t size_;
    uint64_t version_;
    uint64_t position_ = 0;
};

class Win32FileSystem : public FileSystem {
    static HANDLE Open(const std::wstring& path) {
        // Sharing is for reading only: while the handle is open, others cannot open the file for
        // writing.
        return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }

public:
    std::unique_ptr<FileSource> OpenRead(const std::string& path) override {
        // Converted before any search for separators: in Shift JIS the byte 0x5C can also be the
        // second half of a character.
        std::wstring wide = Cp932ToWide(path);
        if (wide.empty()) return nullptr;
        for (wchar_t& c : wide)
            if (c == L'/') c = L'\\';
        HANDLE handle = Open(wide);
        // Only a missing name is retried; a missing folder or denied access fails at once.
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
            // The name as an ISO 9660 disc writes it (HONMON;1, CATALOGS.;1).
            const std::wstring version(kIsoVersionSuffix, kIsoVersionSuffix + sizeof kIsoVersionSuffix - 1);
            const size_t slash = wide.find_last_of(L"\\");
            // The search starts after the last backslash, so a dot in a folder name does not count
            // as an extension.
            const bool hasExtension = wide.find(L'.', slash == std::wstring::npos ? 0 : slash + 1) != std::wstring::npos;
            handle = Open(wide + version);
            if (handle == INVALID_HANDLE_VALUE && !hasExtension) handle = Open(wide + L"." + version);
        }
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        // Only disk files are books: reading a pipe, the console or a port
        // can wait for good.
        LARGE_INTEGER size;
        if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
            ::CloseHandle(handle);
            return nullptr;
        }
        // From here the source owns the handle.
        return std::make_unique<Win32FileSource>(handle, uint64_t(size.QuadPart), FileVersion(handle));
    }
};

}  // namespace

FileSystem& NativeFileSystem() {
    static Win32FileSystem fileSystem;
    return fileSystem;
}

// Windows resolves case itself; only the separators are normalised.
std::string ResolvePathNoCase(const std::string& path) {
    // Replacing bytes is enough here, because '/' (0x2F) lies below the trail byte range, which
    // starts at 0x40.
    std::string result = path;
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}
