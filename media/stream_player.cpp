/*
 * Plays a stream file on a timer. Open loads the first scene, and each OnTimer tick passes due
 * events of the current cue to Dispatch, which draws, plays sound, changes variables or asks for a
 * change of cue. Dispatch answers with a result code that StopsTick, or ButtonUp for a clicked
 * area, turns into stopping, closing, starting a cue or swapping scenes. Two scenes are held:
 * current_ plays while spare_ receives the next one, and a swap exchanges only the pointers.
 * Events refer to data in their scene, so sound buffers must be taken back before a scene is
 * reset.
 */
#include "media/stream_player.h"

#include <algorithm>
#include <cstring>

#include "book/book.h"
#include "media/media_bytes.h"
#include "media/picture.h"
#include "media/stream_effects.h"
#include "search/search.h"

namespace {

constexpr size_t kInfoHeader = 40;
constexpr uint8_t kHitLastElement = 0x02;
constexpr MediaColour kBlack{0, 0, 0};
constexpr MediaColour kOverFrame{0, 0, 255};
constexpr MediaColour kPressedFrame{0, 128, 64};

// The two fields are the bit count and the used colours of a bitmap info header. With no used
// count, 8 bits give 256 colours and 24 bits give none. The mask limits the table to 65535
// entries.
uint32_t ColourCountOf(const uint8_t* header) {
    uint16_t bitCount = LoadLe16(header + 14);
    uint32_t used = LoadLe32(header + 32);
    uint32_t count = used != 0 ? used : (bitCount <= 8 ? (1u << bitCount) : 0u);
    return count & 0xFFFF;
}

bool Inside(const StreamHotArea& a, int x, int y) {
    // All four edges belong to the area: x = 10 with width 5 accepts 10 to 15.
    return a.x <= x && x <= a.x + a.width && a.y <= y && y <= a.y + a.height;
}

}  // namespace

bool StreamCondition(int condition, int64_t v) {
    switch (condition) {
        case 1: return v > 0;
        case 2: return v >= 0;
        case 3: return v == 0;
        case 4: return v != 0;
        case 5: return v <= 0;
        case 6: return v < 0;
        // Any other code, 0 included, means unconditional.
        default: return true;
    }
}

int64_t StreamArithmetic(StreamOp op, int64_t d, int64_t s) {
    // Unsigned operands make overflow wrap, where signed overflow would be undefined.
    uint64_t a = uint64_t(d), b = uint64_t(s);
    switch (op) {
        case StreamOp::kVarAdd: return int64_t(a + b);
        case StreamOp::kVarSub: return int64_t(a - b);
        case StreamOp::kVarMul: return int64_t(a * b);
        case StreamOp::kVarDiv:
            // Division by zero leaves the variable as it was.
            if (s == 0) return d;
            if (s == -1) return int64_t(0 - a);  // INT64_MIN / -1 wraps instead of trapping
            return d / s;
        case StreamOp::kVarSet: return s;
        default: return d;
    }
}

int64_t StreamRandomValue(int r, bool immediate, int64_t source) {
    // signed 32-bit arithmetic; the product wraps as the 32-bit multiply does
    const uint32_t low = uint32_t(uint64_t(source));
    int32_t result;
    if (!immediate) {
        // The random number is scaled by the source: r = 16384 and a source of 10 give 163840 /
        // 32767 = 5.
        result = int32_t(uint32_t(r) * low) / 32767;
    } else {
        // Here the random number is divided into steps. A source of 9 gives range 10 and step
        // 3276, so r = 16384 yields 5. A source of -1 gives range 0, which must not be divided by;
        // there, and for ranges above 32767, step becomes 1 and r is returned unchanged.
        int32_t range = int32_t(low + 1u);
        int32_t step = range == 0 ? 0 : 32767 / range;
        if (step == 0) step = 1;
        result = int32_t(r) / step;
    }
    return int64_t(result);
}

StreamPlayer::StreamPlayer(StreamHost& host, StreamCanvas& canvas, WaveOutput* wave, CdAudio* cd)
    : host_(host), canvas_(canvas), wave_(wave), cd_(cd) {}

StreamPlayer::~StreamPlayer() {
    StopTimer();
    Close();
}

// Null when no cue is selected. The pointer leads into the scene's cue list, so it lasts only
// until that scene is reset; swapping scenes does not affect it.
StreamCue* StreamPlayer::CurrentCue() {
    StreamScene* s = current_;
    if (s->currentCue < 0 || size_t(s->currentCue) >= s->cues.size()) return nullptr;
    return &s->cues[size_t(s->currentCue)];
}

// Closes whatever is open before looking at the new subbook, so a failed call leaves the player
// closed.
int StreamPlayer::Open(const Subbook* subbook, const Subbook* bookList) {
    if (open_) {
        StopTimer();
        Close();
    }
    if (!subbook) return 0;
    StreamFile file;
    if (!OpenStreamFile(StreamFilePath(subbook), &file)) return 0;
    file_ = std::move(file);
    subbook_ = subbook;
    bookList_ = bookList;
    open_ = true;
    closePending_ = false;
    variables_.fill(0);
    callStack_.clear();
    palette_.clear();
    savedPalette_.bytes.clear();
    char root = subbook->rootPath[0];
    drive_[0] = root;
    drive_[1] = ':';
    drive_[2] = 0;
    canvas_.Resize(int(file_.width), int(file_.height));
    random_.Seed(host_.TickCount());
    host_.SetTitle(subbook->title);
    // A first scene that does not load still counts as opened: the function returns 1, but no
    // timer runs.
    if (LoadAndCompile(current_, FirstScenePosition(file_))) Start();
    return 1;
}

void StreamPlayer::Close() {
    // closing_ keeps a nested call, made while the parts below shut down, from running this twice.
    if (closing_ || !open_) return;
    closing_ = true;
    StopTimer();
    // Sound must end before the scenes are emptied, because the device may still be reading
    // samples from their buffers.
    CloseSoundPlayer();
    file_.file.Close();
    file_ = StreamFile{};
    ResetScene(&scenes_[0]);
    ResetScene(&scenes_[1]);
    scenes_[0].buffer.clear();
    scenes_[1].buffer.clear();
    palette_.clear();
    savedPalette_.bytes.clear();
    callStack_.clear();
    open_ = false;
    playState_ = 0;
    closing_ = false;
}

void StreamPlayer::StopTimer() {
    if (timerRunning_) host_.StopTimer();
    timerRunning_ = false;
}

void StreamPlayer::SwapScenes() { std::swap(current_, spare_); }

// Begins or resumes the current cue, also from within a tick by way of StopsTick. Without a cue to
// play, the timer is not started.
void StreamPlayer::Start() {
    // The first tick counts its time from here, so time spent loading or standing still is not
    // charged to the events.
    lastTick_ = host_.TickCount();
    random_.Seed(lastTick_);
    playState_ = kStreamRunning;
    StreamScene* s = current_;
    if (s->currentCue < 0 && !s->cues.empty()) s->currentCue = 0;
    StreamCue* cue = CurrentCue();
    if (!cue) return;
    StartCueSounds(cue);
    busy_ = false;
    host_.StartTimer(kStreamTimerMs);
    timerRunning_ = true;
}

// The sounds of a cue that starts, unless they are queued already.
void StreamPlayer::StartCueSounds(StreamCue* cue) {
    // A cursor of 0 or more means QueueNextSounds already wrote these sounds ahead; writing them
    // again would play them twice.
    if (cue->sounds.empty() || cue->soundCursor >= 0) return;
    // An open wave device is left running, so the new sounds follow what is still queued without a
    // gap.
    if (soundKind_ != 2) CloseSoundPlayer();
    WriteCueSounds(cue);
}

bool StreamPlayer::OpenWaveFor(const WaveFormat& format) {
    if (!wave_) return false;
    // An open device is accepted in whatever format it has. Callers must compare with waveFormat_
    // or close the device first.
    if (wave_->IsOpen()) return true;
    if (!wave_->Supports(format) || !wave_->Open(format)) return false;
    soundKind_ = 2;
    soundState_ = 1;
    waveFormat_ = format;
    return true;
}

// Writes the cue's sounds in order. Only sounds in the format the device was
// opened with are written; others would play as noise.
void StreamPlayer::WriteCueSounds(StreamCue* cue) {
    if (cue->sounds.empty()) return;
    if (!OpenWaveFor(cue->sounds.front()->format)) return;
    const WaveFormat first = waveFormat_;
    int i = 0;
    for (const StreamSound* sound : cue->sounds) {
        ++i;
        if (!(sound->format == first)) continue;
        if (wave_->Write(sound->samples, sound->sampleBytes)) {
            soundState_ = 2;
            MarkQueued(sound);
        }
        cue->soundCursor = i;
    }
    // Marks the cue as handled even if sounds were skipped for their format. If the device could
    // not be opened, the cursor stays at -1 and a later start of the cue tries again.
    cue->soundCursor = int(cue->sounds.size());
}

void StreamPlayer::CloseSoundPlayer() {
    if (soundKind_ == 2 && wave_) wave_->Close();
    if (soundKind_ == 1 && cd_ && soundState_ != 0) {
        cd_->Stop();
        cd_->Close();
    }
    soundState_ = 0;
    soundKind_ = 0;
    soundPlaying_ = nullptr;
    // With the player closed, neither scene counts as having samples on the device.
    queued_[0] = queued_[1] = false;
}

// Finds the owning scene by address, so the argument must point at the element in a scene's sound
// list, not at a copy.
void StreamPlayer::MarkQueued(const StreamSound* sound) {
    for (int i = 0; i < 2; ++i)
        for (const StreamSound& owned : scenes_[i].sounds)
            if (&owned == sound) queued_[i] = true;
}

void StreamPlayer::ResetSceneBuffer(StreamScene* scene) {
    // samples of this scene may still be queued on the device: take them back first
    // (the reset hands back the other scene's buffers too: a sound cut short
    // rather than one read from a reused buffer)
    int index = scene == &scenes_[0] ? 0 : 1;
    if (queued_[index] && wave_ && wave_->IsOpen()) {
        wave_->Reset();
        if (soundState_ == 2) soundState_ = 1;
        queued_[0] = queued_[1] = false;
    }
    // The pointer would dangle once the scene's sounds are cleared below.
    if (soundPlaying_) {
        for (const StreamSound& s : scene->sounds)
            if (&s == soundPlaying_) soundPlaying_ = nullptr;
    }
    ResetScene(scene);
}

// The scene is emptied even if loading fails, so callers that must keep playing load into spare_.
int StreamPlayer::LoadAndCompile(StreamScene* scene, uint32_t p) {
    ResetSceneBuffer(scene);
    if (!LoadScene(file_, scene, p)) return 0;
    CompileContext context;
    context.isStrm = file_.isStrm;
    context.paletteInstalled = !savedPalette_.bytes.empty();
    return CompileScene(context, scene);
}

// Carries out a result code and tells whether the tick must end. Stop and close are compared as
// whole values, the cue change and the scene swap as flags.
bool StreamPlayer::StopsTick(int r) {
    if (r == kResultContinue) return false;
    if (r == kResultStop) {
        StopTimer();
        return true;
    }
    if (r == kResultClose) {
        StopTimer();
        // Closing the window may destroy the player, so it is put off until OnTimer has finished
        // its work.
        closePending_ = true;
        return true;
    }
    if (r & kResultCueChanged) {
        // The timer goes on with the new cue: it starts, so its sounds play
        // now unless they were queued ahead.
        if (timerRunning_)
            if (StreamCue* cue = CurrentCue()) StartCueSounds(cue);
        return true;
    }
    if (r & kResultSwapScenes) {
        // The timer is stopped and started anew so that Start can take a fresh time base for the
        // other scene.
        StopTimer();
        SwapScenes();
        Start();
        return true;
    }
    return false;
}

void StreamPlayer::OnTimer() {
    // busy_ rejects a tick that arrives while another is still being handled.
    if (busy_ || !timerRunning_ || !open_) return;
    busy_ = true;
    uint32_t now = host_.TickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    uint32_t delta = now - lastTick_;
    lastTick_ = now;
    StreamCue* cue = CurrentCue();
    StreamCue* const before = cue;
    bool stopped = false;
    // In mode 1 the sequential events run one after another within a single tick, without regard
    // to their durations, until a result ends the tick.
    if (cue && cue->mode == 1) {
        size_t i = cue->current < 0 ? 0 : size_t(cue->current);
        for (; i < cue->sequential.size(); ++i) {
            cue->current = int(i);
            if (StopsTick(Dispatch(cue->sequential[i], 1, int(i)))) {
                stopped = true;
                break;
            }
        }
        if (!stopped && cue->endBehaviour == 2) {
            StopTimer();
            cue->current = -1;
            // With no cue selected, Start picks the first cue of the scene.
            current_->currentCue = -1;
            Start();
        }
    } else if (cue) {
        size_t i = cue->current < 0 ? 0 : size_t(cue->current);
        if (i < cue->sequential.size()) {
            cue->current = int(i);
            StreamEvent& e = cue->sequential[i];
            // An event that is done is not run again, but its time still counts: a picture with a
            // duration of 3000 is drawn once and then holds the sequence for three seconds.
            if (!e.done && StopsTick(Dispatch(e, 1, int(i)))) stopped = true;
            if (!stopped) {
                e.elapsed += delta;
                // The event ran with the time it had before this tick. With a duration of 100 and
                // ticks of 60 it runs at 0 and 60, and at 120 the sequence moves on. A duration of
                // 0 lasts one tick.
                if (e.elapsed >= e.duration) cue->current = int(i + 1);
            }
        }
        // one pass over the timed events per tick
        if (!stopped && cue->fired < int(cue->timed.size())) {
            for (size_t k = 0; k < cue->timed.size(); ++k) {
                StreamEvent& t = cue->timed[k];
                // Each timed event keeps its own clock from the start of the cue, so it fires at
                // the first tick at or after its start time.
                t.elapsed += delta;
                if (t.elapsed >= t.start && !t.done) {
                    ++cue->fired;
                    if (StopsTick(Dispatch(t, 2, int(k)))) {
                        stopped = true;
                        break;
                    }
                }
            }
        }
        // With this ending the last image stays and the clickable areas keep working, since the
        // pointer methods do not need the timer.
        if (!stopped && cue->endBehaviour == 1) {
            size_t passed = cue->current < 0 ? 0 : size_t(cue->current);
            if (passed >= cue->sequential.size() && cue->fired >= int(cue->timed.size())) StopTimer();
        }
    }
    busy_ = false;
    // open_ is tested first because closing empties the scenes, which would leave the pointer
    // invalid. After a swap the old cue lives on in spare_, so it can still be used here.
    if (open_ && before && CurrentCue() != before) LeaveCue(before);
    if (closePending_) {
        closePending_ = false;
        host_.CloseStreamWindow();  // may destroy this player: nothing after it
    }
}

// Pairs a picture's bits with the colours of the installed palette. The header and colour table
// lie in dibScratch_, so the result is valid only until the next call, and the bits still belong
// to the picture.
DibImage StreamPlayer::StreamDib(const StreamPicture& picture) {
    DibImage dib;
    uint32_t count = ColourCountOf(picture.header);
    dibScratch_.assign(kInfoHeader + size_t(count) * 4, 0);
    std::memcpy(dibScratch_.data(), picture.header, kInfoHeader);
    dibScratch_[0] = uint8_t(kInfoHeader);
    dibScratch_[1] = dibScratch_[2] = dibScratch_[3] = 0;
    // the colour table of the saved palette source, as far as it reaches; the rest stays 0
    const std::vector<uint8_t>& src = savedPalette_.bytes;
    if (src.size() >= kInfoHeader) {
        size_t headerSize = LoadLe32(src.data());
        if (headerSize <= src.size()) {
            size_t available = src.size() - headerSize;
            std::memcpy(dibScratch_.data() + kInfoHeader, src.data() + headerSize, std::min(available, size_t(count) * 4));
        }
    }
    dib.header = dibScratch_.data();
    dib.headerSize = kInfoHeader;
    dib.colours = dibScratch_.data() + kInfoHeader;
    dib.colourCount = count;
    dib.bits = picture.bits;
    dib.bitsSize = picture.bitsSize;
    dib.width = picture.pictureWidth;
    dib.height = picture.pictureHeight;
    return dib;
}

// The back buffer is filled as well because Paint restores the view from it.
void StreamPlayer::FillBoth(MediaColour colour) {
    MediaRect all{0, 0, int(file_.width), int(file_.height)};
    canvas_.Fill(StreamSurface::kView, all, colour);
    canvas_.Fill(StreamSurface::kBackBuffer, all, colour);
}

// Replaces the palette only when the source is usable; otherwise the previous one stays in force.
// A source of 1064 bytes with a header of 40 supplies (1064 - 40) / 4 = 256 colours.
void StreamPlayer::InstallPaletteSource(const PaletteSource& source) {
    if (source.bytes.size() < kInfoHeader) return;
    size_t headerSize = LoadLe32(source.bytes.data());
    if (headerSize < kInfoHeader || headerSize > source.bytes.size()) return;
    std::vector<PaletteEntry> built = BuildPictureDibPalette(source.bytes.data(), headerSize,
                                                             source.bytes.data() + headerSize,
                                                             (source.bytes.size() - headerSize) / 4);
    if (built.empty()) return;
    palette_ = std::move(built);
    // Changed together with palette_. A non-empty savedPalette_ is also the sign that a palette is
    // installed, which the picture drawing code checks.
    savedPalette_ = source;
    canvas_.SetPalette(palette_.data(), palette_.size());
}

void StreamPlayer::DrawEffect(StreamEvent& e) {
    const StreamPicture& p = *e.picture;
    // Leaving before EffectStep keeps the event's progress untouched, so nothing is marked as
    // shown that was not drawn.
    if (savedPalette_.bytes.empty()) return;
    MediaRect rect{p.x, p.y, p.width, p.height};
    DibImage dib = StreamDib(p);
    for (const EffectDraw& d : EffectStep(e, rect)) {
        switch (d.kind) {
            case EffectDraw::kPicture: canvas_.DrawPicturePart(StreamSurface::kView, dib, d.source, d.x, d.y); break;
            case EffectDraw::kSaved: canvas_.DrawSaved(d.source, d.x, d.y); break;
            case EffectDraw::kSaveBack: canvas_.SaveBackBuffer(); break;
            case EffectDraw::kDissolve: canvas_.Dissolve(dib, d.source, d.pattern); break;
        }
    }
}

// place tells where the event comes from: 1 for the sequential list, 2 for the timed list, 0 for a
// clickable area. Call stores it with index so that Return can find its way back. One-shot events
// are marked done here, while effects and fades stay undone and run again at later ticks.
int StreamPlayer::Dispatch(StreamEvent& e, int place, int index) {
    switch (e.op) {
        case StreamOp::kShowPicture:
        case StreamOp::kKeepPicture: {
            e.done = true;
            if (!e.picture || savedPalette_.bytes.empty()) return kResultContinue;
            const StreamPicture& p = *e.picture;
            // A shown picture goes to the view alone and is lost at the next Paint; a kept one
            // goes to the back buffer and appears when that is copied.
            canvas_.StretchPicture(e.op == StreamOp::kShowPicture ? StreamSurface::kView : StreamSurface::kBackBuffer,
                                   StreamDib(p), MediaRect{p.x, p.y, p.width, p.height});
            return kResultContinue;
        }
        case StreamOp::kDissolvePicture: case StreamOp::kWipePicture: case StreamOp::kRevealPicture:
        case StreamOp::kPushPicture: case StreamOp::kSlidePicture: case StreamOp::kMosaicPicture:
        case StreamOp::kBlockPicture:
            if (e.picture) DrawEffect(e);
            return kResultContinue;
        case StreamOp::kFillWindow: {
            e.done = true;
            MediaColour colour = kBlack;
            // Black is used unless the event names a colour and the entry lies fully inside its
            // palette. With a header of 40, index 3 occupies bytes 52 to 55.
            if (e.colourIndex >= 0 && e.palette && !savedPalette_.bytes.empty() && e.palette->bytes.size() >= kInfoHeader) {
                size_t headerSize = LoadLe32(e.palette->bytes.data());
                size_t at = headerSize + size_t(e.colourIndex) * 4;
                if (headerSize <= e.palette->bytes.size() && at + 4 <= e.palette->bytes.size()) {
                    const uint8_t* q = e.palette->bytes.data() + at;
                    // Entries are stored blue first, so the bytes are taken in reverse.
                    colour = MediaColour{q[2], q[1], q[0]};
                }
            }
            FillBoth(colour);
            return kResultContinue;
        }
        case StreamOp::kFadeToBlack:
            canvas_.FadeView(FadePattern(e.elapsed, e.duration));
            // A repaint during the fade then shows black and not the old contents.
            canvas_.Fill(StreamSurface::kBackBuffer, MediaRect{0, 0, int(file_.width), int(file_.height)}, kBlack);
            return kResultContinue;
        case StreamOp::kInstallPalette:
            e.done = true;
            if (e.palette) InstallPaletteSource(*e.palette);
            return kResultContinue;
        case StreamOp::kSetStreamTitle:
            e.done = true;
            if (e.caption) host_.SetTitle(*e.caption);
            return kResultContinue;
        case StreamOp::kPlayStreamSound:
            e.done = true;
            PlaySound(e.sound);
            return kResultContinue;
        case StreamOp::kQueueNextSounds: return QueueNextSounds(e);
        case StreamOp::kNextCue: return NextCue(e);
        case StreamOp::kReadAheadScene:
            e.done = true;
            return ReadAhead();
        case StreamOp::kJumpTo:
            e.done = true;
            return Jump(e);
        case StreamOp::kCallTo:
            e.done = true;
            return Call(e, place, index);
        case StreamOp::kReturnFrom:
            e.done = true;
            return Return(e);
        case StreamOp::kCloseStream:
            e.done = true;
            return kResultClose;
        case StreamOp::kVarAdd: case StreamOp::kVarSub: case StreamOp::kVarMul: case StreamOp::kVarDiv:
        case StreamOp::kVarSet: case StreamOp::kVarRandom: {
            e.done = true;
            // An index outside the variable array makes the operation a no-op.
            if (e.destination < 0 || e.destination >= kStreamVariableCount) return kResultContinue;
            int64_t source = e.immediate ? e.value : Variable(e.source);
            int64_t& d = variables_[size_t(e.destination)];
            if (e.op == StreamOp::kVarRandom) d = StreamRandomValue(random_.Next(), e.immediate, source);
            else d = StreamArithmetic(e.op, d, source);
            return kResultContinue;
        }
        default:
            e.done = true;
            return kResultContinue;
    }
}

// Stops what is playing before starting the new sound; a null sound leaves the old one alone.
// Dispatch does not use the return value.
int StreamPlayer::PlaySound(const StreamSound* sound) {
    if (!sound) return 0;
    CloseSoundPlayer();
    if (sound->kind == 1) {
        char letter = drive_[0];
        if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
        if (!cd_ || letter < 'A' || letter > 'Z' || !cd_->Open(letter)) return 0;
        soundKind_ = 1;
        soundState_ = 1;
        CdTime from{sound->track, sound->startMinute, sound->startSecond, 0};
        // Seconds carry over into minutes: a start of 3:50 with a length of 0:25 gives 75 seconds,
        // so the end is 4:15.
        int seconds = sound->startSecond + sound->lengthSecond;
        CdTime to{sound->track, uint8_t(sound->startMinute + sound->lengthMinute + seconds / 60), uint8_t(seconds % 60), 0};
        if (cd_->Play(&from, to)) {
            soundState_ = 2;
            soundPlaying_ = sound;
        }
        return 1;
    }
    if (!OpenWaveFor(sound->format)) return 0;
    if (wave_->Write(sound->samples, sound->sampleBytes)) {
        soundState_ = 2;
        soundPlaying_ = sound;
        MarkQueued(sound);
    }
    return 1;
}

// Writes the sounds of the following cue ahead of time so that they join on without a pause. This
// applies only to cues with end behaviour 3, and once per run of the cue.
int StreamPlayer::QueueNextSounds(StreamEvent& e) {
    StreamCue* cue = CurrentCue();
    if (!cue || cue->endBehaviour != 3 || cue->nextSoundsQueued) {
        e.done = true;
        return kResultContinue;
    }
    StreamCue* next = nullptr;
    StreamScene* s = current_;
    if (size_t(s->currentCue) + 1 < s->cues.size()) {
        next = &s->cues[size_t(s->currentCue) + 1];
    } else {
        // At the last cue the following one is in the next scene, which counts only if ReadAhead
        // has already put it into spare_; nothing is loaded here.
        uint32_t p = NextScenePosition(*s);
        if (p != 0 && spare_->Contains(p) && !spare_->cues.empty())
            next = &spare_->cues[size_t(spare_->currentCue < 0 ? 0 : spare_->currentCue)];
    }
    if (next && !next->sounds.empty() && next->soundCursor < 0) {
        WriteCueSounds(next);
        cue->nextSoundsQueued = true;
        e.done = true;
    } else {
        // Takes back the increment OnTimer made before dispatching this timed event.
        --cue->fired;  // not fired: it runs again on the next tick
    }
    return kResultContinue;
}

int StreamPlayer::ReadAhead() {
    uint32_t p = NextScenePosition(*current_);
    if (p == 0) return kResultContinue;
    // A scene that is already there is kept, since loading it again would discard sounds queued
    // ahead.
    if (spare_->Contains(p)) return kResultContinue;
    // No following scene is no error, but one that exists and cannot be loaded stops playback.
    return LoadAndCompile(spare_, p) ? kResultContinue : kResultStop;
}

int StreamPlayer::NextCue(StreamEvent& e) {
    e.done = true;
    StreamScene* s = current_;
    if (s->currentCue >= 0 && size_t(s->currentCue) + 1 < s->cues.size()) {
        ++s->currentCue;
        StreamCue& q = s->cues[size_t(s->currentCue)];
        q.current = q.sequential.empty() ? -1 : 0;
        return kResultCueChanged;
    }
    uint32_t p = NextScenePosition(*s);
    // ReadAhead also reports success when there is nothing to load, hence the separate test that
    // spare_ really holds the position.
    if (p == 0 || ReadAhead() != kResultContinue || !spare_->Contains(p)) {
        StopTimer();
        return kResultCueChanged;
    }
    // NextCue swaps by itself and reports only a cue change, so the timer runs on without a
    // restart. The scene just left stays in spare_, where a jump back can find it.
    SwapScenes();
    current_->currentCue = current_->cues.empty() ? -1 : 0;
    if (StreamCue* q = CurrentCue()) q->current = q->sequential.empty() ? -1 : 0;
    return kResultCueChanged;
}

// Selects the cue at a position, with its scene's cues reset. If the target is outside the current
// scene it is prepared in spare_ and the swap is left to the caller, so a failed load leaves the
// current scene in place.
int StreamPlayer::JumpWithin(uint32_t p) {
    if (current_->Contains(p)) {
        for (StreamCue& q : current_->cues) ResetCue(&q);
        current_->currentCue = CueContaining(*current_, p);
        return kResultCueChanged;
    }
    if (spare_->Contains(p)) {
        for (StreamCue& q : spare_->cues) ResetCue(&q);
    } else if (!LoadAndCompile(spare_, p)) {
        return kResultStop;
    }
    spare_->currentCue = CueContaining(*spare_, p);
    return kResultSwapScenes;
}

int StreamPlayer::Jump(StreamEvent& e) {
    if (!StreamCondition(e.condition, Variable(e.variable))) return kResultContinue;
    if (e.book != 0) {
        if (!subbook_ || !subbook_->root) return kResultContinue;
        const CatalogEntry* entry = subbook_->root->entries;
        // The book number is a position in the catalog list counted from 1; a number past the end
        // is ignored and playback goes on.
        for (int i = 1; entry && i < e.book; ++i) entry = entry->next;
        if (!entry) return kResultContinue;
        const Subbook* target = nullptr;
        for (const Subbook* s = bookList_ ? bookList_ : FirstSubbook(); s; s = s->next)
            if (s->catalog == entry) {
                target = s;
                break;
            }
        if (!target) return kResultContinue;
        auto hit = std::make_unique<SearchHit>();
        hit->textPosition = file_.isStrm ? e.target : 0;
        hit->subbook = const_cast<Subbook*>(target);
        hit->count = 1;
        hit->flags = kHitLastElement;
        host_.SendBookJump(std::move(hit));
        // The request has already been handed to the host, so this player may close. Targets of
        // the stream kind or above do not close it from here.
        return entry->mediaKind < kStreamMediaKind ? kResultClose : kResultContinue;
    }
    return JumpWithin(e.target);
}

int StreamPlayer::Call(StreamEvent& e, int place, int index) {
    if (!StreamCondition(e.condition, Variable(e.variable))) return kResultContinue;
    // The limit stops scripts that call without returning from growing the stack for ever.
    if (callStack_.size() >= size_t(kStreamCallDepth)) return kResultStop;
    StreamCallFrame frame;
    frame.subbook = subbook_;
    StreamCue* cue = CurrentCue();
    // The position is stored and not a pointer, because the calling scene may have been replaced
    // by the time of the return.
    frame.cueStart = cue ? cue->start : 0;
    frame.place = place;
    frame.index = index;
    frame.palette = savedPalette_;
    callStack_.push_back(std::move(frame));
    return Jump(e);
}

// Pops the last call, restores its palette and goes back to the calling cue. Where that cue
// resumes depends on the place of the call. An empty stack stops playback.
int StreamPlayer::Return(StreamEvent& e) {
    if (!StreamCondition(e.condition, Variable(e.variable))) return kResultContinue;
    if (callStack_.empty()) return kResultStop;
    StreamCallFrame frame = std::move(callStack_.back());
    callStack_.pop_back();
    if (!frame.palette.bytes.empty()) InstallPaletteSource(frame.palette);
    if (frame.subbook != subbook_) return kResultContinue;
    int r = JumpWithin(frame.cueStart);
    if (r == kResultStop) return r;
    // The swap has not happened yet, so a cue in the other scene is still reached through spare_.
    StreamScene* s = r == kResultCueChanged ? current_ : spare_;
    if (s->currentCue < 0) return r;
    StreamCue& q = s->cues[size_t(s->currentCue)];
    if (frame.place == 1) {
        // continue after the calling event; past the last one the cue is complete
        size_t next = size_t(frame.index) + 1;
        // A call from event 2 of 5 resumes at event 3.
        if (frame.index >= 0 && next < q.sequential.size()) {
            q.current = int(next);
        } else {
            // the calling cue is complete: the scene starts again at its first cue
            s->currentCue = 0;
            ResetCue(&s->cues[0]);
        }
    } else if (frame.place == 2 && frame.index >= 0 && size_t(frame.index) < q.timed.size()) {
        // resume at the calling event's time: what lay before it counts as done
        uint32_t at = q.timed[size_t(frame.index)].start;
        for (StreamEvent& t : q.timed) {
            t.elapsed = at;
            if (t.start <= at) {
                t.done = true;
                ++q.fired;
            }
        }
        uint64_t sum = 0;
        size_t i = 0;
        for (; i < q.sequential.size(); ++i) {
            // For a call at 2500 with three events of 1000 each, the first two are done and the
            // third resumes with an elapsed time of 500. An event that ends exactly at that moment
            // counts as done.
            if (sum + q.sequential[i].duration > at) break;
            sum += q.sequential[i].duration;
            q.sequential[i].done = true;
        }
        q.current = int(i);
        if (i < q.sequential.size()) q.sequential[i].elapsed = uint32_t(at - sum);
    }
    // a call from a clickable area resumes the calling cue from its start
    return r;
}

// Draws the areas by state: 0 shows nothing, 1 is under the pointer, 2 is pressed and 3 shows its
// normal picture permanently.
void StreamPlayer::DrawAreas() {
    StreamCue* cue = CurrentCue();
    if (!cue || savedPalette_.bytes.empty()) {
        if (!cue) return;
    }
    for (const StreamHotArea& a : cue->areas) {
        MediaRect r{a.x, a.y, a.width, a.height};
        const StreamPicture* picture = nullptr;
        if (a.state == 1) {
            // A frame takes precedence over a picture when both flags are set. Frames are drawn
            // without a palette, pictures need one.
            if (a.flags & 2) canvas_.FrameOutside(r, kOverFrame, 2);
            else if (a.flags & 1) picture = a.normal;
        } else if (a.state == 2) {
            if (a.flags & 8) canvas_.FrameOutside(r, kPressedFrame, 2);
            else if (a.flags & 4) picture = a.pressed;
        } else if (a.state == 3) {
            picture = a.normal;
        }
        if (picture && !savedPalette_.bytes.empty()) {
            int pw = picture->pictureWidth, ph = picture->PixelHeight();
            // The picture is centred in its area: at x = 10, a width of 100 and a picture of 60
            // give 10 + 20 = 30.
            canvas_.DrawPicturePart(StreamSurface::kView, StreamDib(*picture), MediaRect{0, 0, pw, ph},
                                    a.x + (a.width - pw) / 2, a.y + (a.height - ph) / 2);
        }
    }
}

void StreamPlayer::Paint() {
    if (!open_) return;
    canvas_.CopyBackBuffer(MediaRect{0, 0, int(file_.width), int(file_.height)});
    // The copy covers what an effect drew so far: it is drawn again whole
    // (the effects otherwise add only what changed since their last run).
    if (StreamCue* cue = CurrentCue()) {
        if (cue->current >= 0 && size_t(cue->current) < cue->sequential.size())
            cue->sequential[size_t(cue->current)].shown = 0;
    }
    // The areas come last so that the copied buffer does not cover them.
    DrawAreas();
}

bool StreamPlayer::AreaAt(int x, int y) {
    StreamCue* cue = open_ ? CurrentCue() : nullptr;
    if (!cue) return false;
    for (const StreamHotArea& a : cue->areas)
        if (Inside(a, x, y)) return true;
    return false;
}

// Moves each area to the state that fits the pointer. The canvas is invalidated only on a change,
// so moving about inside one area causes no repaint; the new look is drawn by DrawAreas.
static void PointerChange(StreamCue* cue, StreamCanvas& canvas, int x, int y, bool down) {
    if (!cue) return;
    for (StreamHotArea& a : cue->areas) {
        // State 3 does not react to the pointer.
        if (a.state == 3) continue;
        bool inside = Inside(a, x, y);
        int next;
        if (a.state == 0) {
            if (!inside) continue;
            next = down ? 2 : 1;
        } else if (a.state == 1) {
            if (!down && inside) continue;
            next = down ? 2 : 0;
        } else {
            if (down && inside) continue;
            next = inside ? 1 : 0;
        }
        a.state = next;
        canvas.Invalidate();
    }
}

void StreamPlayer::MouseMove(int x, int y) { PointerChange(CurrentCue(), canvas_, x, y, false); }
void StreamPlayer::ButtonDown(int x, int y) { PointerChange(CurrentCue(), canvas_, x, y, true); }

// Runs the event of the first area in the list that contains the point, so order decides where
// areas overlap.
void StreamPlayer::ButtonUp(int x, int y) {
    StreamCue* cue = CurrentCue();
    if (!cue) return;
    for (size_t i = 0; i < cue->areas.size(); ++i) {
        if (!Inside(cue->areas[i], x, y)) continue;
        StopTimer();
        busy_ = false;
        StreamEvent event = cue->areas[i].event;  // the area may go away with its scene
        int r = Dispatch(event, 0, int(i));
        // Both results return with the timer stopped; a cue change or a scene swap starts it again
        // below.
        if (r == kResultStop || r == kResultContinue) return;
        if (r == kResultClose) {
            // No tick is in progress, so the window is closed directly. The player may be gone
            // afterwards, hence the immediate return.
            host_.CloseStreamWindow();
            return;
        }
        if (r & kResultCueChanged) Start();
        else if (r & kResultSwapScenes) {
            SwapScenes();
            Start();
        }
        // The old cue is still in memory after a swap, since loading only ever replaced the other
        // scene.
        if (CurrentCue() != cue) LeaveCue(cue);
        return;
    }
}

void StreamPlayer::PlayFrom(uint32_t p) {
    if (p == 0 || !open_) return;
    // Loading into the spare scene lets the current one play on if this fails.
    if (!LoadAndCompile(spare_, p)) return;
    spare_->currentCue = CueContaining(*spare_, p);
    // Taken before the swap, after which CurrentCue gives the new cue.
    StreamCue* before = CurrentCue();
    StopTimer();
    SwapScenes();
    Start();
    if (before) LeaveCue(before);
}

// Clears the highlights of a cue that is no longer shown. ResetCue does not touch area states, so
// without this an area would still look hovered or pressed when the cue is played again.
void StreamPlayer::LeaveCue(StreamCue* cue) {
    bool drawn = false;
    for (StreamHotArea& a : cue->areas) {
        if (a.state != 1 && a.state != 2) continue;
        a.state = 0;
        drawn = true;
    }
    if (drawn) canvas_.Invalidate();
}
