// A subbook over an in-memory text file for the fuzz targets.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "book/book.h"
#include "platform/file.h"

struct FuzzBook {
    MemoryFileSystem files;
    CatalogEntry catalog;
    IndexTable indexTable;
    Subbook subbook;

    explicit FuzzBook(std::vector<uint8_t> honmon) {
        std::strcpy(subbook.rootPath, "F:\\");
        std::strcpy(subbook.path, "F:\\BOOK");
        subbook.catalog = &catalog;
        IndexEntry text;
        text.indexId = kIndexText;
        text.startPage = 1;
        text.pageCount = uint32_t(honmon.size() / kBlockSize + 1);
        indexTable.entries.push_back(text);
        indexTable.entryCount = 1;
        subbook.indexTable = &indexTable;
        files.AddFile("F:\\BOOK\\data\\honmon", std::move(honmon));
        SetFileSystem(&files);
    }
    ~FuzzBook() { SetFileSystem(nullptr); }
};

// A position inside (or just past) the file, from four input bytes.
inline uint32_t FuzzPosition(const uint8_t* data, size_t size, size_t at) {
    if (size < at + 4 || size == 0) return 0;
    uint32_t v = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
    return v % uint32_t(size + 16);
}
