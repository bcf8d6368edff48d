// Opening a book from untrusted bytes: the CATALOGS file, then for every
// subbook it names, the index table at the start of its text file.
// Input: 2 bytes (big endian) CATALOGS length, the CATALOGS bytes, and the
// rest as the HONMON file of every subbook.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "platform/file.h"
#include "platform/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t catalogsSize = (size_t(data[0]) << 8) | data[1];
    data += 2;
    size -= 2;
    if (catalogsSize > size) catalogsSize = size;
    std::vector<uint8_t> catalogs(data, data + catalogsSize);
    std::vector<uint8_t> honmon(data + catalogsSize, data + size);

    RecordingReporter reporter;
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    const char kRoot[] = "C:\\BOOK\\";
    files.AddFile(std::string(kRoot) + "CATALOGS", catalogs);

    BookRoot root;
    if (!ReadCatalogs(kRoot, &root)) return 0;
    for (CatalogEntry* entry = root.entries; entry; entry = entry->next) {
        std::unique_ptr<Subbook> subbook = MakeSubbook(kRoot, &root, entry);
        if (!subbook) continue;
        files.AddFile(std::string(subbook->path) + "\\DATA\\HONMON", honmon);
        if (LoadIndexTable(subbook.get()) == 0 && subbook->indexTable) {
            for (const IndexEntry& index : subbook->indexTable->entries)
                (void)HasIndex(subbook.get(), index.indexId);
        }
    }
    return 0;
}
