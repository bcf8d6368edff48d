// Reading a book file kept compressed by ebzip from untrusted bytes: the
// input is the .ebz file; it is opened under its plain name and read
// through, forwards in odd-sized pieces and then block by block backwards.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    files.AddFile("C:\\BOOK\\DATA\\HONMON.ebz", std::vector<uint8_t>(data, data + size));
    BookFault fault;
    BookFile file = BookFile::Open("C:\\BOOK\\DATA\\HONMON", &fault);
    if (!file) return 0;
    // A small file may claim many slices; a few megabytes show every path.
    constexpr uint64_t kMaxRead = uint64_t(4) << 20;
    std::vector<uint8_t> buffer(3001);
    uint64_t total = 0;
    while (total < kMaxRead) {
        size_t got = file.Read(buffer.data(), buffer.size());
        total += got;
        if (got < buffer.size()) break;
    }
    const uint64_t end = file.Size() < kMaxRead ? file.Size() : kMaxRead;
    for (uint64_t at = end; at >= 2048; at -= 2048) {
        if (!file.Seek(at - 2048)) break;
        file.Read(buffer.data(), 2048);
    }
    return 0;
}
