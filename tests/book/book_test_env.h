// A controlled world for book tests: in-memory files and settings, fake
// drives, recorded messages; the book list is freed afterwards.
#pragma once
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "book/book.h"
#include "platform/file.h"
#include "platform/report.h"
#include "settings/settings.h"
#include "tools/bookwriter/book_writer.h"

class FakeDrives : public DriveProvider {
public:
    // letter -> DriveKind
    std::map<char, int> kinds;
    uint32_t LogicalDrives() override {
        uint32_t bits = 0;
        for (const auto& [letter, kind] : kinds) bits |= 1u << (letter - 'A');
        return bits;
    }
    int DriveType(const std::string& path) override {
        if (path.size() < 2 || path[1] != ':') return kDriveNoRoot;
        auto it = kinds.find(path[0]);
        return it == kinds.end() ? kDriveNoRoot : it->second;
    }
};

class BookTest : public ::testing::Test {
protected:
    BookTest() : scopedFiles(files) {
        SetSettingsBackend(&settings);
        SetDriveProvider(&drives);
    }
    ~BookTest() override {
        FreeBookList();
        SetDriveProvider(nullptr);
        SetSettingsBackend(nullptr);
    }
    // Lists directories in "test_drives" and loads them from any drive.
    void ListDirectories(const std::string& list, bool anyDrive = true) {
        RegWriteDword("test_mode", 1);
        RegWriteString("test_drives", list.c_str());
        RegWriteDword("hd_ok", anyDrive ? 1 : 0);
        RegWriteDword("no_drive_srch", 1);
    }
    int CountSubbooks() {
        int n = 0;
        for (Subbook* s = FirstSubbook(); s; s = s->next) ++n;
        return n;
    }

    MemoryFileSystem files;
    ScopedFileSystem scopedFiles;
    MemorySettings settings;
    FakeDrives drives;
    RecordingReporter reports;
};
