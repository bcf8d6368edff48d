// A one-subbook book held in memory: its text file and index table, for the
// picture and sound readers.
#pragma once
#include <memory>
#include <string>

#include "book/book.h"
#include "platform/file.h"
#include "tools/bookwriter/media_writer.h"

class MemoryBook {
public:
    explicit MemoryBook(const char* path = "MEM\\BOOK") : scoped_(fs_) {
        std::snprintf(subbook_.path, sizeof subbook_.path, "%s", path);
        subbook_.indexTable = &table_;
    }
    mediawriter::BlockFile& text() { return text_; }
    void AddIndex(uint8_t id, uint32_t startPage) {
        IndexEntry e;
        e.indexId = id;
        e.startPage = startPage;
        e.pageCount = 1;
        table_.entries.push_back(e);
    }
    // Publishes the text file as it now stands.
    const Subbook* Publish() {
        fs_.AddFile(std::string(subbook_.path) + "\\data\\honmon", text_.bytes());
        return &subbook_;
    }
    Subbook& subbook() { return subbook_; }

private:
    MemoryFileSystem fs_;
    ScopedFileSystem scoped_;
    mediawriter::BlockFile text_;
    IndexTable table_;
    Subbook subbook_;
};

// The bytes of a file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
