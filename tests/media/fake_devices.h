// Recording fakes of the device interfaces: each call appends a line to a
// shared log, stamped with the simulated time when a clock is attached.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/media_devices.h"
#include "search/search.h"

// The fakes hold this log by reference, so it must outlive them. The clock is read anew at each
// Add: with the clock at 1000, "wave pause" is stored as "1000 wave pause".
struct EventLog {
    std::vector<std::string> lines;
    const uint32_t* clock = nullptr;
    void Add(const std::string& line) {
        if (clock) lines.push_back(std::to_string(*clock) + " " + line);
        else lines.push_back(line);
    }
    // Looks for the text anywhere in a line, so callers can leave out the time stamp or the
    // numbers at the end.
    bool Has(const std::string& needle) const {
        for (const std::string& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int Count(const std::string& needle) const {
        int n = 0;
        for (const std::string& l : lines)
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
    // Ends each line with a line break, the last one too. An empty log gives an empty string.
    std::string Text() const {
        std::string t;
        for (const std::string& l : lines) t += l + "\n";
        return t;
    }
};

// Position first, then size: x 1, y 2, width 16 and height 8 give "1,2 16x8". Four ints with their
// signs and separators fit in the 64 bytes.
inline std::string RectText(MediaRect r) {
    char b[64];
    std::snprintf(b, sizeof b, "%d,%d %dx%d", r.x, r.y, r.width, r.height);
    return b;
}

class FakeWave : public WaveOutput {
public:
    explicit FakeWave(EventLog& log) : log_(log) {}
    // Switches for the results of the calls. Open and Write log before they look at theirs, so a
    // refused attempt shows in the log as well.
    bool supports = true, openWorks = true, writeWorks = true;
    bool open = false;
    // Set by the test, as nothing here plays the queue. Reset of an open device puts it back to 0,
    // while Close leaves it.
    uint64_t position = 0;
    bool positionWorks = true;
    // Keeps the caller's pointers and not the bytes, so the buffers must still exist when a test
    // looks into them.
    std::vector<std::pair<const uint8_t*, size_t>> queued;
    WaveFormat openedFormat;

    bool Supports(const WaveFormat&) override { return supports; }
    bool Open(const WaveFormat& f) override {
        log_.Add("wave open " + std::to_string(f.channels) + "ch " + std::to_string(f.bitsPerSample) + "bit " +
                 std::to_string(f.samplesPerSecond));
        // A refused open leaves both the open flag and the format of the last successful open
        // unchanged.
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
    // Silent on a closed device, so a "wave reset" line proves that the device was open.
    void Reset() override {
        if (!open) return;
        log_.Add("wave reset");
        queued.clear();
        position = 0;
    }
    void Pause() override { log_.Add("wave pause"); }
    void Restart() override { log_.Add("wave restart"); }
    // The position is written even when the call reports failure.
    bool Position(uint64_t* bytes) override {
        *bytes = position;
        return positionWorks;
    }
    // A second close logs nothing, so the number of "wave close" lines is the number of real
    // closes.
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
    // Logs the letter with a colon, as in "cd open Q:", before the result is given.
    bool Open(char drive) override {
        log_.Add(std::string("cd open ") + drive + ":");
        return openWorks;
    }
    // A null start means playing on from the present place and is logged as "here", for example
    // "cd play here to 5:00:00:0".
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
    // Track, minute, second and frame, with just minute and second padded: track 4, 1 minute, 5
    // seconds, frame 0 give "4:01:05:0". It is static, so it can be called without a device.
    static std::string Time(const CdTime& t) {
        char b[32];
        std::snprintf(b, sizeof b, "%d:%02d:%02d:%d", t.track, t.minute, t.second, t.frame);
        return b;
    }

private:
    EventLog& log_;
};

// Draws nothing. Lines for calls that take a surface begin with "view" for kView and "back" for
// the other one.
class FakeCanvas : public StreamCanvas {
public:
    explicit FakeCanvas(EventLog& log) : log_(log) {}
    void Resize(int w, int h) override { log_.Add("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    void StretchPicture(StreamSurface s, const DibImage& image, MediaRect target) override {
        log_.Add(std::string(s == StreamSurface::kView ? "view" : "back") + " stretch " + RectText(target) +
                 " colours " + std::to_string(image.colourCount));
    }
    void DrawPicturePart(StreamSurface s, const DibImage&, MediaRect source, int x, int y) override {
        log_.Add(std::string(s == StreamSurface::kView ? "view" : "back") + " part " + RectText(source) + " at " +
                 std::to_string(x) + "," + std::to_string(y));
    }
    // The area is left out of the line, so a test can check the surface and the colour but not the
    // place.
    void Fill(StreamSurface s, MediaRect, MediaColour c) override {
        char b[48];
        std::snprintf(b, sizeof b, " fill %d,%d,%d", c.red, c.green, c.blue);
        log_.Add(std::string(s == StreamSurface::kView ? "view" : "back") + b);
    }
    void Dissolve(const DibImage&, MediaRect area, int pattern) override {
        log_.Add("dissolve " + RectText(area) + " pattern " + std::to_string(pattern));
    }
    void FadeView(int pattern) override { log_.Add("fade pattern " + std::to_string(pattern)); }
    void SaveBackBuffer() override { log_.Add("save back"); }
    void DrawSaved(MediaRect source, int x, int y) override {
        log_.Add("saved " + RectText(source) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    void CopyBackBuffer(MediaRect area) override { log_.Add("copy back " + RectText(area)); }
    // Logs the number of entries and not their colours.
    void SetPalette(const PaletteEntry*, size_t count) override { log_.Add("palette " + std::to_string(count)); }
    void FrameOutside(MediaRect area, MediaColour c, int thickness) override {
        char b[48];
        std::snprintf(b, sizeof b, " %d,%d,%d width %d", c.red, c.green, c.blue, thickness);
        log_.Add("frame " + RectText(area) + b);
    }
    void Invalidate() override { log_.Add("invalidate"); }

private:
    EventLog& log_;
};

class FakeHost : public StreamHost {
public:
    // Points the log's clock at this host's own time, so lines from other fakes on the same log
    // are stamped too. The log must get no more lines once the host is gone, unless its clock is
    // cleared.
    explicit FakeHost(EventLog& log) : log_(log) { log_.clock = &now; }
    // Moves when the test changes it, so that timing is exact.
    uint32_t now = 1000;
    bool timer = false;
    bool closed = false;
    std::vector<std::unique_ptr<SearchHit>> jumps;
    uint32_t TickCount() override { return now; }
    // Notes that a timer runs and ignores the interval. No tick comes from here.
    void StartTimer(int) override { timer = true; }
    void StopTimer() override { timer = false; }
    void SetTitle(const std::string& t) override { log_.Add("title " + t); }
    bool SendBookJump(std::unique_ptr<SearchHit> hit) override {
        // The position is read before the hit is moved into jumps, because the pointer is null
        // afterwards. The hit itself must not be null.
        log_.Add("jump to book at " + std::to_string(hit->textPosition));
        jumps.push_back(std::move(hit));
        return true;
    }
    void CloseStreamWindow() override {
        log_.Add("close window");
        closed = true;
    }

private:
    EventLog& log_;
};
