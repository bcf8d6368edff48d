/*
 * Runs a stream player over plain pixel buffers and a clock moved by hand, and notes which view a
 * transition effect showed at which elapsed time. Open fills in a one-entry subbook and starts the
 * player; RunUntil then calls Tick, in which the player draws into the canvas and a changed view
 * is filed by its hash under the running effect. Find takes the hash of another picture and looks
 * it up in those records. The canvas flags for a drawn and an invalidated view are the link
 * between drawing and Tick.
 */
#include "tests/app/ui/stream_reference.h"

#include <algorithm>
#include <cstring>

#include "media/stream_effects.h"
#include "platform/win/cp932.h"

namespace ui {

// A pixel is xored in and then multiplied, so the order of the pixels counts. The top byte is
// masked off: pictures that differ only there hash alike.
uint64_t ImageHash(const Image& image) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : image.pixels) {
        h ^= (p & 0x00FFFFFF);
        h *= 1099511628211ull;
    }
    // The size goes in last: the same pixels laid out as 2 x 8 and as 4 x 4 hash differently.
    h ^= uint64_t(image.width) << 32 | uint32_t(image.height);
    return h;
}

namespace {

// Null marks an event that is no transition effect; Tick relies on this to start and end its
// recordings.
const char* EffectName(StreamOp op) {
    switch (op) {
    case StreamOp::kDissolvePicture: return "dissolve";
    case StreamOp::kWipePicture: return "wipe";
    case StreamOp::kRevealPicture: return "reveal";
    case StreamOp::kPushPicture: return "push";
    case StreamOp::kSlidePicture: return "slide";
    case StreamOp::kMosaicPicture: return "mosaic";
    case StreamOp::kBlockPicture: return "block";
    default: return nullptr;
    }
}

uint32_t Rgb(MediaColour c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// A picture's pixel as RGB, (0, 0) its top left.
uint32_t PixelOf(const DibImage& d, int x, int y) {
    // biBitCount sits at offset 14 of a BITMAPINFOHEADER; memcpy reads it whatever the alignment.
    uint16_t bitCount;
    std::memcpy(&bitCount, d.header + 14, 2);
    const int height = d.height < 0 ? -d.height : d.height;
    // A positive height means rows stored bottom up: of 10 rows, y 0 is stored row 9.
    const int row = d.height < 0 ? y : height - 1 - y;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32
    // bytes.
    const size_t stride = (size_t(d.width) * bitCount + 31) / 32 * 4;
    const uint8_t* p = d.bits + size_t(row) * stride;
    auto colour = [&](uint32_t index) -> uint32_t {
        if (index >= d.colourCount) return 0;
        const uint8_t* q = d.colours + index * 4;
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    switch (bitCount) {
    // The leftmost pixel is in the highest bits of its byte, here and with 4 bits a pixel.
    case 1: return colour((p[x / 8] >> (7 - x % 8)) & 1);
    case 4: return colour((p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return colour(p[x]);
    case 24: return uint32_t(p[3 * x + 2]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x];
    case 32: return uint32_t(p[4 * x + 2]) << 16 | uint32_t(p[4 * x + 1]) << 8 | p[4 * x];
    default: return 0;
    }
}

bool PatternBit(int pattern, int x, int y) { return (kDitherPatterns[pattern][y % 8] >> (7 - x % 8)) & 1; }

}  // namespace

// The two surfaces as plain pixels, drawn as GDI draws them on a true-colour screen.
class StreamReference::Canvas : public StreamCanvas {
public:
    Image view, back, saved;
    bool dirty = false, invalidated = false;

    void Resize(int w, int h) override {
        for (Image* i : {&view, &back, &saved}) {
            i->width = w;
            i->height = h;
            i->pixels.assign(size_t(w) * size_t(h), 0);
        }
        dirty = true;
    }
    void StretchPicture(StreamSurface s, const DibImage& d, MediaRect t) override {
        const int height = d.height < 0 ? -d.height : d.height;
        // Nearest neighbour: column 5 of a 10 wide target takes column 5 * 40 / 10 = 20 of a 40
        // wide picture. An empty target skips the loops and so the division.
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                Put(Of(s), t.x + x, t.y + y, PixelOf(d, x * d.width / t.width, y * height / t.height));
    }
    void DrawPicturePart(StreamSurface s, const DibImage& d, MediaRect r, int x, int y) override {
        const int height = d.height < 0 ? -d.height : d.height;
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i) {
                const int sx = r.x + i, sy = r.y + j;
                // Outside the picture the target keeps its pixel, where a set pattern bit in
                // Dissolve paints black.
                if (sx >= 0 && sy >= 0 && sx < d.width && sy < height) Put(Of(s), x + i, y + j, PixelOf(d, sx, sy));
            }
    }
    void Fill(StreamSurface s, MediaRect a, MediaColour c) override {
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) Put(Of(s), x, y, Rgb(c));
    }
    void Dissolve(const DibImage& d, MediaRect a, int pattern) override {
        const int height = d.height < 0 ? -d.height : d.height;
        for (int j = 0; j < a.height; ++j)
            for (int i = 0; i < a.width; ++i) {
                uint32_t p = 0;
                // Set bits take the picture, clear ones the back buffer, so an earlier pass leaves
                // no trace in the view.
                if (PatternBit(pattern, i, j)) p = i < d.width && j < height ? PixelOf(d, i, j) : 0;
                else p = Get(back, a.x + i, a.y + j);
                Put(view, a.x + i, a.y + j, p);
            }
    }
    void FadeView(int pattern) override {
        // Clear bits leave the view as it is, so passes with different patterns add up.
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if (PatternBit(pattern, x, y)) Put(view, x, y, 0);
    }
    void SaveBackBuffer() override { saved = back; }
    void DrawSaved(MediaRect r, int x, int y) override {
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i) Put(view, x + i, y + j, Get(saved, r.x + i, r.y + j));
    }
    void CopyBackBuffer(MediaRect a) override {
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) Put(view, x, y, Get(back, x, y));
    }
    void SetPalette(const PaletteEntry*, size_t) override {}
    void FrameOutside(MediaRect a, MediaColour c, int t) override {
        // The top and bottom strips include the corners: around (10, 10) with t 2 both start at x
        // 8.
        Fill(StreamSurface::kView, MediaRect{a.x - t, a.y - t, a.width + 2 * t, t}, c);
        Fill(StreamSurface::kView, MediaRect{a.x - t, a.y + a.height, a.width + 2 * t, t}, c);
        Fill(StreamSurface::kView, MediaRect{a.x - t, a.y, t, a.height}, c);
        Fill(StreamSurface::kView, MediaRect{a.x + a.width, a.y, t, a.height}, c);
    }
    void Invalidate() override { invalidated = true; }

private:
    Image& Of(StreamSurface s) { return s == StreamSurface::kView ? view : back; }
    void Put(Image& i, int x, int y, uint32_t p) {
        if (x < 0 || y < 0 || x >= i.width || y >= i.height) return;
        i.pixels[size_t(y) * size_t(i.width) + size_t(x)] = p;
        // Drawing into the back buffer does not count, since Tick files what was put on the view
        // itself.
        if (&i == &view) dirty = true;
    }
    static uint32_t Get(const Image& i, int x, int y) {
        if (x < 0 || y < 0 || x >= i.width || y >= i.height) return 0;
        return i.At(x, y);
    }
};

// The clock stands still until Tick moves it, and the timer requests are ignored because Tick
// calls OnTimer itself.
class StreamReference::Host : public StreamHost {
public:
    uint32_t now = 1000;
    uint32_t TickCount() override { return now; }
    void StartTimer(int) override {}
    void StopTimer() override {}
    void SetTitle(const std::string&) override {}
    bool SendBookJump(std::unique_ptr<SearchHit>) override { return false; }
    void CloseStreamWindow() override {}
};

StreamReference::StreamReference()
    : canvas_(new Canvas), host_(new Host), player_(new StreamPlayer(*host_, *canvas_, nullptr, nullptr)) {}

// The player goes first: root_, entry_ and subbook_ are declared after it and would otherwise be
// destroyed before it.
StreamReference::~StreamReference() { player_.reset(); }

bool StreamReference::Open(const std::wstring& directory) {
    entry_.mediaKind = kStreamMediaKind;
    root_.entries = &entry_;
    subbook_.root = &root_;
    subbook_.catalog = &entry_;
    const std::string path = WideToCp932(directory);
    // Equal length is refused too, since strcpy needs one more byte for the terminator.
    if (path.empty() || path.size() >= sizeof subbook_.path) return false;
    std::strcpy(subbook_.path, path.c_str());
    std::strcpy(subbook_.rootPath, path.substr(0, 3).c_str());
    return player_->Open(&subbook_, &subbook_) == 1 && player_->TimerRunning();
}

const Image& StreamReference::View() const { return canvas_->view; }

void StreamReference::Tick() {
    StreamCue* cue = player_->CurrentCue();
    const StreamEvent* e =
        cue && cue->current >= 0 && size_t(cue->current) < cue->sequential.size() ? &cue->sequential[size_t(cue->current)]
                                                                                  : nullptr;
    const char* name = e ? EffectName(e->op) : nullptr;
    if (name && e != runningEvent_) {
        auto run = std::make_unique<EffectRun>();
        run->name = name;
        run->op = e->op;
        run->rect = e->picture ? MediaRect{e->picture->x, e->picture->y, e->picture->width, e->picture->height} : MediaRect{};
        run->duration = e->duration;
        // Taken before OnTimer draws, and filed at 0 ms, so that the untouched view is found too.
        run->before = canvas_->view;
        run->beforeHash = ImageHash(run->before);
        run->frames[run->beforeHash] = {0, 0};
        running_ = run.get();
        runningEvent_ = e;
        effects_.push_back(std::move(run));
    } else if (!name) {
        // The effect is over but its whole picture may still be to come, so the run waits in
        // finishing_.
        if (running_) finishing_ = running_;
        running_ = nullptr;
        runningEvent_ = nullptr;
    }
    // Read before OnTimer, which may move the cue on to another event.
    const uint32_t t = e ? e->elapsed : 0;
    canvas_->dirty = false;
    host_->now += 1;
    player_->OnTimer();
    if (canvas_->invalidated) {
        canvas_->invalidated = false;
        player_->Paint();
    }
    if (running_ && canvas_->dirty) {
        // A view seen at 5 and again at 7 ms keeps one entry, (5, 7).
        auto [at, fresh] = running_->frames.try_emplace(ImageHash(canvas_->view), t, t);
        if (!fresh) at->second.second = std::max(at->second.second, t);
    }
    // The picture is complete once the events drawing it whole have run.
    cue = player_->CurrentCue();
    e = cue && cue->current >= 0 && size_t(cue->current) < cue->sequential.size() ? &cue->sequential[size_t(cue->current)]
                                                                                 : nullptr;
    if (finishing_ && (!e || (e->op != StreamOp::kShowPicture && e->op != StreamOp::kKeepPicture))) {
        finishing_->after = canvas_->view;
        finishing_->afterHash = ImageHash(finishing_->after);
        finishing_ = nullptr;
    }
}

bool StreamReference::RunUntil(const std::function<bool(StreamPlayer&)>& stop, uint32_t limit) {
    for (uint32_t ms = 0; ms < limit; ++ms) {
        if (stop(*player_)) return true;
        Tick();
    }
    // One more test after the last tick; with limit 0 it is the only one.
    return stop(*player_);
}

bool StreamReference::RunUntilCueRests(uint32_t limit) {
    return RunUntil([](StreamPlayer& p) {
        StreamCue* cue = p.CurrentCue();
        return cue && cue->current >= 0 && size_t(cue->current) >= cue->sequential.size();
    }, limit);
}

void StreamReference::Click(int x, int y) {
    player_->ButtonDown(x, y);
    player_->ButtonUp(x, y);
    // The repaint is done here, so the next Tick must not paint it again.
    canvas_->invalidated = false;
    player_->Paint();
}

const EffectRun* StreamReference::Effect(const std::string& name) const {
    for (const auto& run : effects_)
        if (run->name == name) return run.get();
    return nullptr;
}

EffectMoment StreamReference::Find(const Image& shown) const {
    const uint64_t h = ImageHash(shown);
    EffectMoment any;
    for (const auto& run : effects_) {
        auto found = run->frames.find(h);
        if (found == run->frames.end()) continue;
        EffectMoment m{run.get(), found->second.first, found->second.second};
        // A view that is also the effect's start or end says little about the moment, so it is
        // kept as a fallback while the search goes on.
        if (m.first > 0 && h != run->afterHash) return m;  // under way
        if (!any.effect) any = m;
    }
    return any;
}

}  // namespace ui
