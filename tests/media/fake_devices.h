// Recording fakes of the device interfaces: each call appends a line to a
// shared log, stamped with the simulated time when a clock is attached.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/media_devices.h"
#include "search/search.h"

struct EventLog {
    std::vector<std::string> lines;
    const uint32_t* clock = nullptr;
    void Add(const std::string& line) {
        if (clock) lines.push_back(std::to_string(*clock) + " " + line);
        else lines.push_back(line);
    }
    bool Has(const std::string& needle) const {
        for (const std::string& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& needle) const {
        int n = 0;
        for (const std::string& l : lines)
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
    std::string Text() const {
        std::string t;
        for (const std::string& l : lines) t += l + "\n";
        return t;
    }
};

inline std::string RectText(MediaRect r) {
    char b[64];
    std::snprintf(b, sizeof b, "%d,%d %dx%d", r.x, r.y, r.width, r.height);
    return b;
}

class FakeWave : public WaveOutput {
public:
    explicit FakeWave(EventLog& log) : log_(log) {}
    bool supports = true, openWorks = true, writeWorks = true;
    bool open = false;
    uint64_t position = 0;
    bool positionWorks = true;
    std::vector<std::pair<const uint8_t*, size_t>> queued;
    WaveFormat openedFormat;

    bool Supports(const WaveFormat&) override { return supports; }
    bool Open(const WaveFormat& f) override {
        log_.Add("wave open " + std::to_string(f.channels) + "ch " + std::to_string(f.bitsPerSample) + "bit " +
                 std::to_string(f.samplesPerSecond));
        if (!openWorks) return false;
        open = true;
        openedFormat = f;
        return true;
    }
    bool IsOpen() const override { return open; }
    bool Write(const uint8_t* p, size_t n) override {
        log_.Add("wave write " + std::to_string(n));
        if (!writeWorks) return false;
        queued.emplace_back(p, n);
        return true;
    }
    void Reset() override {
        if (!open) return;
        log_.Add("wave reset");
        queued.clear();
        position = 0;
    }
    void Pause() override { log_.Add("wave pause"); }
    void Restart() override { log_.Add("wave restart"); }
    bool Position(uint64_t* bytes) override {
        *bytes = position;
        return positionWorks;
    }
    void Close() override {
        if (!open) return;
        log_.Add("wave close");
        queued.clear();
        open = false;
    }

private:
    EventLog& log_;
};

class FakeCd : public CdAudio {
public:
    explicit FakeCd(EventLog& log) : log_(log) {}
    bool openWorks = true;
    CdTime position;
    bool Open(char drive) override {
        log_.Add(std::string("cd open ") + drive + ":");
        return openWorks;
    }
    bool Play(const CdTime* from, const CdTime& to) override {
        std::string f = from ? Time(*from) : "here";
        log_.Add("cd play " + f + " to " + Time(to));
        return true;
    }
    void Pause() override { log_.Add("cd pause"); }
    void Stop() override { log_.Add("cd stop"); }
    bool Position(CdTime* now) override {
        *now = position;
        return true;
    }
    void Close() override { log_.Add("cd close"); }
    static std::string Time(const CdTime& t) {
        char b[32];
        std::snprintf(b, sizeof b, "%d:%02d:%02d:%d", t.track, t.minute, t.second, t.frame);
        return b;
    }

private:
    EventLog& log_;
};
