// What the stream window must show, from the player logic itself: the
// sample book's stream run over a software canvas in 1 ms ticks, with the
// view of every tick of every transition effect remembered by a hash of its
// pixels, so that a screenshot of the viewer can be placed at the moment of
// its effect it shows.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "media/stream_player.h"
#include "tests/app/ui/pixels.h"

namespace ui {

uint64_t ImageHash(const Image& image);

// One transition effect as it ran.
struct EffectRun {
    std::string name;           // "wipe", "mosaic", ...
    StreamOp op = StreamOp::kNone;
    MediaRect rect;
    uint32_t duration = 0;      // ms
    Image before;               // the view as the effect began
    Image after;                // the view once its picture is complete
    uint64_t beforeHash = 0, afterHash = 0;
    std::map<uint64_t, std::pair<uint32_t, uint32_t>> frames;  // view hash -> elapsed ms (first, last)
};

// The view at one moment of an effect: which effect and when (ms since it began).
struct EffectMoment {
    const EffectRun* effect = nullptr;
    uint32_t first = 0, last = 0;
};

class StreamReference {
public:
    StreamReference();
    ~StreamReference();
    // Opens the stream subbook in `directory` (a book directory of the sample book).
    bool Open(const std::wstring& subbookDirectory);
    // Ticks of 1 ms until `stop` holds or `limit` ms have passed; false on the limit.
    bool RunUntil(const std::function<bool(StreamPlayer&)>& stop, uint32_t limit);
    // Until every sequential event of the current cue has passed.
    bool RunUntilCueRests(uint32_t limit = 60000);
    // A click as the viewer gets it from posted messages: down, up, then the
    // repaint the press asked for.
    void Click(int x, int y);
    const Image& View() const;
    StreamPlayer& Player() { return *player_; }
    const std::vector<std::unique_ptr<EffectRun>>& Effects() const { return effects_; }
    const EffectRun* Effect(const std::string& name) const;
    // Where in its effect a screenshot of the view lies; no effect when none matches.
    EffectMoment Find(const Image& shown) const;

private:
    void Tick();
    class Canvas;
    class Host;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<StreamPlayer> player_;
    BookRoot root_;
    CatalogEntry entry_;
    Subbook subbook_;
    std::vector<std::unique_ptr<EffectRun>> effects_;
    EffectRun* running_ = nullptr;
    const StreamEvent* runningEvent_ = nullptr;
    EffectRun* finishing_ = nullptr;  // waiting for its picture to be complete
};

}  // namespace ui
