// A stream subbook in memory with recording devices and a simulated clock.
#pragma once
#include <memory>
#include <string>

#include "book/book.h"
#include "fake_devices.h"
#include "media/stream_player.h"
#include "platform/file.h"
#include "tools/bookwriter/media_writer.h"

// A small 8-bit BMP with four colours (entry 1 is blue 1, green 2, red 3).
inline mediawriter::Bytes SmallBmp(int w = 16, int h = 8, uint32_t colours = 4) {
    mediawriter::BmpShape shape;
    shape.width = w;
    shape.height = h;
    shape.bitCount = 8;
    shape.tableEntries = colours;
    shape.coloursUsed = colours;
    return mediawriter::BmpFile(shape);
}

// Books: subbook 1 is the stream (media kind 240), subbook 2 a dictionary,
// subbook 3 another stream, all in one CATALOGS.
class StreamRig {
public:
    StreamRig() : scoped_(fs_), wave(log), cd(log), canvas(log), host(log), player(host, canvas, &wave, &cd) {
        const uint8_t kinds[3] = {kStreamMediaKind, 0x00, kStreamMediaKind};
        for (int i = 0; i < 3; ++i) {
            entries_[i].mediaKind = kinds[i];
            if (i < 2) entries_[i].next = &entries_[i + 1];
            std::snprintf(subbooks_[i].path, sizeof subbooks_[i].path, "MEM\\SUB%d", i + 1);
            std::snprintf(subbooks_[i].rootPath, sizeof subbooks_[i].rootPath, "Q:\\");
            std::snprintf(subbooks_[i].title, sizeof subbooks_[i].title, "book %d", i + 1);
            subbooks_[i].root = &root_;
            subbooks_[i].catalog = &entries_[i];
            if (i < 2) subbooks_[i].next = &subbooks_[i + 1];
        }
        root_.entries = &entries_[0];
    }
    void Install(int subbook, const mediawriter::Bytes& file, const char* name = "play") {
        fs_.AddFile(std::string(subbooks_[subbook - 1].path) + "\\stream\\" + name, file);
    }
    Subbook* Book(int i) { return &subbooks_[i - 1]; }
    BookRoot& Root() { return root_; }
    int Open(int i = 1) { return player.Open(Book(i), Book(1)); }
    // Runs 5 ms ticks while the timer is on, for at most `ms` milliseconds.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms && host.timer && !host.closed; t += 5) {
            host.now += 5;
            player.OnTimer();
        }
    }

private:
    MemoryFileSystem fs_;
    ScopedFileSystem scoped_;
    BookRoot root_;
    CatalogEntry entries_[3];
    Subbook subbooks_[3];

public:
    EventLog log;
    FakeWave wave;
    FakeCd cd;
    FakeCanvas canvas;
    FakeHost host;
    StreamPlayer player;
};
