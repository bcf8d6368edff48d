// The script compiler: walks a scene's 16-bit codes and builds its cues,
// events, clickable areas and sounds.
#include <algorithm>
#include <cstring>
#include <new>

#include "book/book.h"
#include "media/media_bytes.h"
#include "media/stream.h"
#include "platform/sjis.h"

namespace {

// Each opening code and its end code differ by 0x20, as 0x1F4C and 0x1F6C do. Blocks can nest,
// since a cue's body holds further codes.
enum Code : uint16_t {
    kTimedCue = 0x1F4C, kTimedCueEnd = 0x1F6C,
    kPicture = 0x1F4D, kPictureEnd = 0x1F6D,
    kSound = 0x1F4E, kSoundEnd = 0x1F6E,
    kAreaJump = 0x1F4F, kAreaJumpEnd = 0x1F6F,
    kImmediateCue = 0x1F35, kImmediateCueEnd = 0x1F55,
    kArithmetic = 0x1F36, kArithmeticEnd = 0x1F56,
    kJump = 0x1F37, kJumpEnd = 0x1F57,
    kEffect = 0x1F38, kEffectEnd = 0x1F58,
};

// Cues inside cues recurse through CompileUntil and CompileCode, so this bounds the stack; the
// 65th level fails the scene.
constexpr int kMaxNesting = 64;
constexpr uint32_t kDefaultShowMs = 10;
constexpr size_t kBmpFileHeader = 14;
constexpr size_t kBmpInfoHeader = 40;
constexpr size_t kPictureSkip = 8;
// A wave with a "fmt " chunk keeps its format fields at bytes 8 to 23, the data count at byte 28
// and its samples from byte 32.
constexpr size_t kFmtHeader = 32;

// Effect kinds of the transition code.
constexpr int kEffectShow = 0, kEffectDissolveA = 1, kEffectDissolveB = 2, kEffectWipe = 3, kEffectMosaic = 4,
              kEffectPush = 5, kEffectReveal = 6, kEffectSlide = 7, kEffectBlock = 8;
// These kinds draw nothing themselves. They prepare the window for a later picture's palette, and
// the A and B forms are handled alike.
constexpr int kAnnounceFillA = 0x80, kAnnounceFadeA = 0x81, kAnnounceFillB = 0x90, kAnnounceFadeB = 0x91;

// A fill or fade that waits until a picture brings a palette. PictureCode turns it into events
// placed before that palette's install.
struct Announcement {
    int kind = 0;  // 0 none, else the 0x80-0x91 kind
    int colour = -1;
    uint32_t duration = 0;
};

// Single-pass compiler with one shared cursor: each method takes its operands from there and
// leaves the cursor behind what it read. Events point to pictures, sounds, captions and palettes
// held in the scene's deques, whose elements stay in place as more are appended.
struct Compiler {
    const CompileContext& context;
    StreamScene* scene;
    size_t cursor = 0;
    // An index, because the cue vector may move when it grows. It stays set after a cue's end
    // code, so codes standing between two cues still go to the earlier one.
    int cue = -1;  // the latest cue
    int depth = 0;
    // A palette install that fell on a picture without a colour table; the next picture that has
    // one carries it out.
    bool paletteDue = false;
    // Set once this scene has queued an install. The context's flag of the same name covers what
    // was installed before this compile.
    bool paletteInstalled = false;
    Announcement announced;
    Announcement slotAnnouncement;  // made in the effect slot of the picture being compiled

    const std::vector<uint16_t>& words() const { return scene->script; }
    bool AtEnd() const { return cursor >= words().size(); }
    // The script starts 8 bytes into the scene, so word 3 of a scene at position 1000 lies at 1000
    // + 8 + 6 = 1014.
    uint32_t PositionOfWord(size_t index) const { return scene->position + 8u + uint32_t(2 * index); }

    bool Word(uint16_t* w) {
        if (AtEnd()) return false;
        *w = words()[cursor++];
        return true;
    }
    bool Bcd(int* v) {
        uint16_t w;
        if (!Word(&w)) return false;
        *v = BcdWord(w);
        return true;
    }
    // Block high digits, block low digits, offset; block 0 gives 0 ("none")
    // and `block` tells the block itself.
    bool Position(uint32_t* p, uint32_t* block = nullptr, int* offset = nullptr) {
        int hi, lo, off;
        if (!Bcd(&hi) || !Bcd(&lo) || !Bcd(&off)) return false;
        // The block number is split over two words of four decimal digits: 12 and 345 name block
        // 120345.
        uint32_t b = uint32_t(hi) * 10000u + uint32_t(lo);
        if (block) *block = b;
        // Reported even for block 0, because AreaJumpCode reads a book number from it when the
        // file is not "strm".
        if (offset) *offset = off;
        *p = b == 0 ? 0 : MakeTextPosition(b, uint32_t(off));
        return true;
    }
    // The word is consumed even when it does not match; the callers then fail the scene, so the
    // cursor no longer matters.
    bool Expect(uint16_t end) {
        uint16_t w;
        return Word(&w) && w == end;
    }
    // Ends behind the end code or at the end of the script, and a missing end code is no failure.
    void SkipTo(uint16_t end) {
        uint16_t w;
        while (Word(&w) && w != end) {}
    }

    // The pointer holds until the next cue is appended, so it must not be kept across
    // CompileUntil.
    StreamCue* Cue() { return cue >= 0 ? &scene->cues[size_t(cue)] : nullptr; }

    // Needs a cue. CompileCode ensures this by skipping codes that come before the first one.
    void AddSequential(StreamEvent e) { Cue()->sequential.push_back(std::move(e)); }
    void AddTimed(StreamEvent e) { Cue()->timed.push_back(std::move(e)); }

    bool Run();  // the main loop up to the end of the script
    int CompileCode(uint16_t code, size_t at);  // 1 ok, 0 fail
    int CompileUntil(uint16_t end);
    int TimedCue(size_t at);
    int ImmediateCue(size_t at);
    int PictureCode();
    int EffectCode(bool inPictureSlot, StreamEvent* drawing, bool* gaveDrawing);
    int SoundCode();
    int AreaJumpCode();
    int ArithmeticCode();
    int JumpCode();
    int AreaHeader(StreamHotArea* area, int* w1, int* w2);
};

// End codes are not listed, so a stray one is passed over like any unknown word.
bool IsTableCode(uint16_t w) {
    switch (w) {
        case kTimedCue: case kPicture: case kSound: case kAreaJump:
        case kImmediateCue: case kArithmetic: case kJump: case kEffect:
            return true;
        default:
            return false;
    }
}

// Writes two bytes for each code, high byte first. A code without a Shift-JIS form becomes two
// spaces, which keeps the byte count at two per character.
std::string CaptionFromJis(const std::vector<uint16_t>& jis) {
    std::string out;
    for (uint16_t c : jis) {
        const uint16_t sjis = JisToSjis(c);
        if (sjis == 0) {
            out += "  ";
            continue;
        }
        out += char(sjis >> 8);
        out += char(sjis & 0xFF);
    }
    return out;
}

// 0 means the mosaic variant is usable (1, 2, 4 or 8); 1 asks for the plain picture instead.
uint32_t MosaicFallback(int v) { return (v == 1 || v == 2 || v == 4 || v == 8) ? 0 : 1; }

bool Compiler::Run() {
    cursor = 0;
    while (!AtEnd()) {
        size_t at = cursor;
        uint16_t w = words()[cursor++];
        // Unknown words are stepped over one at a time, so the scan finds the next known code
        // without knowing how many operands lie between.
        if (!IsTableCode(w)) continue;
        if (!CompileCode(w, at)) return false;
    }
    return true;
}

// Compiles the body of a cue and leaves the cursor just behind its end code, from which the caller
// takes the cue's end position. Inner blocks consume their own end codes, so `end` is matched at
// this level.
int Compiler::CompileUntil(uint16_t end) {
    while (!AtEnd()) {
        size_t at = cursor;
        uint16_t w = words()[cursor++];
        if (w == end) return 1;
        if (!IsTableCode(w)) continue;
        if (!CompileCode(w, at)) return 0;
    }
    return 1;  // the end of the script closes the block
}

int Compiler::CompileCode(uint16_t code, size_t at) {
    if (++depth > kMaxNesting) return 0;
    int ok = 1;
    if (code == kTimedCue) ok = TimedCue(at);
    else if (code == kImmediateCue) ok = ImmediateCue(at);
    else if (!Cue()) {
        // codes before the first cue are ignored with their operands
        static const uint16_t ends[][2] = {{kPicture, kPictureEnd}, {kSound, kSoundEnd}, {kAreaJump, kAreaJumpEnd},
                                           {kArithmetic, kArithmeticEnd}, {kJump, kJumpEnd}, {kEffect, kEffectEnd}};
        // The operands are scanned for the end code and not decoded, so a malformed code here does
        // not fail the scene.
        for (const auto& e : ends)
            if (e[0] == code) SkipTo(e[1]);
    } else if (code == kPicture) ok = PictureCode();
    else if (code == kSound) ok = SoundCode();
    else if (code == kAreaJump) ok = AreaJumpCode();
    else if (code == kArithmetic) ok = ArithmeticCode();
    else if (code == kJump) ok = JumpCode();
    else if (code == kEffect) {
        // Outside a picture's slot an effect code matters just for its announcement. A drawing
        // effect is still checked, and a bad one fails the scene, but its result is dropped.
        StreamEvent ignored;
        bool gave = false;
        ok = EffectCode(false, &ignored, &gave);
    }
    --depth;
    return ok;
}

// Appends the cue first, so that the codes of its body find it as the current one, then works out
// the times that depend on the whole body. A cue code cut off before its operand adds nothing and
// is no failure.
int Compiler::TimedCue(size_t at) {
    int e;
    if (!Bcd(&e)) return 1;
    StreamCue c;
    c.mode = 0;
    c.start = PositionOfWord(at);
    c.endBehaviour = int16_t(e);
    scene->cues.push_back(std::move(c));
    // The index is kept because a nested cue changes `cue` and may move the vector; the reference
    // is taken after the body is compiled for the same reason.
    int self = cue = int(scene->cues.size()) - 1;
    if (!CompileUntil(kTimedCueEnd)) return 0;
    StreamCue& q = scene->cues[size_t(self)];
    // The cursor is just behind the end code. A chained cue that is not directly followed by an
    // immediate cue reads the next scene ahead; the event has no duration and so does not change
    // the sum below.
    if (e == 3 && (AtEnd() || words()[cursor] != kImmediateCue)) {
        StreamEvent ahead;
        ahead.op = StreamOp::kReadAheadScene;
        q.sequential.push_back(ahead);
    }
    // Delays in the script count from the end of the sequential events. With 10 ms and 500 ms of
    // those, a timed event at 2000 moves to 2510. The sum is kept in 64 bits and the starts are
    // capped at the 32-bit maximum.
    uint64_t t = 0;
    for (const StreamEvent& s : q.sequential) t += s.duration;
    for (StreamEvent& s : q.timed) s.start = uint32_t(std::min<uint64_t>(uint64_t(s.start) + t, UINT32_MAX));
    uint64_t d = t;
    if (!q.sounds.empty() && e == 3) {
        // The list holds the waves without a delay, and their lengths add up: 441000 bytes at
        // 44100 bytes per second give 10000 ms, so the next sounds are queued at a fifth of that,
        // 2000 ms.
        d = 0;
        for (const StreamSound* s : q.sounds)
            if (s->kind == 2 && s->format.averageBytesPerSecond != 0)
                d += uint64_t(s->sampleBytes) * 1000 / s->format.averageBytesPerSecond;
        StreamEvent queue;
        queue.op = StreamOp::kQueueNextSounds;
        queue.start = uint32_t(std::min<uint64_t>(d / 5, UINT32_MAX));
        // Added after the loop that shifted the timed events, since this start already counts from
        // the cue's start. The same holds for the kNextCue event below.
        q.timed.push_back(queue);
    }
    if (e == 3) {
        StreamEvent next;
        next.op = StreamOp::kNextCue;
        // The chain waits for the longer of pictures and sounds: 3000 ms of events and 10000 ms of
        // waves move on at 10000.
        next.start = uint32_t(std::min<uint64_t>(std::max(t, d), UINT32_MAX));
        q.timed.push_back(next);
    }
    // Exclusive, as StreamCue::Contains expects: the position of the first word behind the end
    // code.
    q.end = PositionOfWord(cursor);
    return 1;
}

// Has no operand for the end behaviour and therefore continues (2). Its timed events are not
// shifted by the sequential durations, unlike those of a timed cue.
int Compiler::ImmediateCue(size_t at) {
    StreamCue c;
    c.mode = 1;
    c.endBehaviour = 2;
    c.start = PositionOfWord(at);
    scene->cues.push_back(std::move(c));
    int self = cue = int(scene->cues.size()) - 1;
    if (!CompileUntil(kImmediateCueEnd)) return 0;
    scene->cues[size_t(self)].end = PositionOfWord(cursor);
    return 1;
}

// Queues, in this order, the title, the palette preparation and install, the drawing and the
// events that leave the picture standing. The order is what makes the palette ready before the
// first pixel is drawn. A missing operand or an unusable picture fails the scene.
int Compiler::PictureCode() {
    int w1, x, y, w, h;
    uint16_t skipped;
    uint32_t p;
    if (!Bcd(&w1) || !Word(&skipped) || !Bcd(&x) || !Bcd(&y) || !Bcd(&w) || !Bcd(&h) || !Position(&p)) return 0;
    std::vector<uint16_t> text;
    uint16_t word;
    while (Word(&word) && word != kPictureEnd) text.push_back(word);
    StreamCue* q = Cue();
    // The picture is the first event of the scene's first cue only when no
    // sequential event (of any kind) came before its own.
    bool firstEventOfScene = cue == 0 && q->sequential.empty();
    // A hundreds digit of 0 makes the words before the end code the window title. This must follow
    // the test above, because the title would make the sequential list non-empty.
    if (DigitHundreds(w1) == 0) {
        scene->captions.push_back(CaptionFromJis(text));
        StreamEvent title;
        title.op = StreamOp::kSetStreamTitle;
        title.caption = &scene->captions.back();
        AddSequential(title);
    }
    const StreamPicture* found = FindScenePicture(scene, p);
    if (!found) return 0;
    // FindScenePicture reuses one result, so it is copied before the next lookup. The copy's
    // header and bits still point into the scene buffer.
    scene->pictures.push_back(*found);
    StreamPicture* picture = &scene->pictures.back();
    picture->x = int16_t(x);
    picture->y = int16_t(y);
    picture->width = int16_t(w);
    picture->height = int16_t(h);

    StreamEvent drawing;
    drawing.op = StreamOp::kShowPicture;
    drawing.duration = kDefaultShowMs;
    // Clears what an earlier picture's slot left behind, which would otherwise be announced again
    // below.
    slotAnnouncement = Announcement{};
    // An effect code belongs to this picture when it directly follows the picture's end code; with
    // any word between, it is compiled on its own.
    if (!AtEnd() && words()[cursor] == kEffect) {
        ++cursor;
        bool gave = false;
        if (!EffectCode(true, &drawing, &gave)) return 0;
        // The slot held an announcement, not a drawing effect, so the picture is shown plainly for
        // the default time.
        if (!gave) {
            drawing = StreamEvent{};
            drawing.op = StreamOp::kShowPicture;
            drawing.duration = kDefaultShowMs;
        }
    }
    drawing.picture = picture;

    // A palette is installed without any announcement for the first event of the scene, in a file
    // that is not "strm", in a cue that stops at its end, and while no palette has been installed
    // yet.
    bool forced = firstEventOfScene || !context.isStrm || q->endBehaviour == 1 || !(context.paletteInstalled || paletteInstalled);
    // A forced install comes without a fill or fade, so a pending announcement is discarded.
    if (forced) announced = Announcement{};
    bool due = paletteDue || forced || announced.kind != 0;
    bool hasTable = picture->tableEntries > 0;
    if (due && hasTable) {
        PaletteSource copy;
        // The colour table follows the header directly, so one range covers both: a 40-byte header
        // with 256 entries copies 40 + 1024 = 1064 bytes.
        copy.bytes.assign(picture->header, picture->header + picture->headerSize + picture->tableEntries * 4);
        scene->palettes.push_back(std::move(copy));
        const PaletteSource* source = &scene->palettes.back();
        if (announced.kind == kAnnounceFillA || announced.kind == kAnnounceFillB) {
            StreamEvent fill;
            fill.op = StreamOp::kFillWindow;
            fill.colourIndex = announced.colour;
            fill.palette = source;
            AddSequential(fill);
        } else if (announced.kind == kAnnounceFadeA || announced.kind == kAnnounceFadeB) {
            StreamEvent fade;
            fade.op = StreamOp::kFadeToBlack;
            // The fade runs over the announced time (a zero time gives the
            // final pattern at once).
            fade.duration = announced.duration;
            AddSequential(fade);
            // The window is filled with black after the fade and before the install, so the
            // palette changes under a black window.
            StreamEvent fill;
            fill.op = StreamOp::kFillWindow;
            fill.colourIndex = -1;
            fill.palette = source;
            AddSequential(fill);
        }
        StreamEvent install;
        install.op = StreamOp::kInstallPalette;
        install.palette = source;
        AddSequential(install);
        paletteDue = false;
        paletteInstalled = true;
        announced = Announcement{};
    } else if (due) {
        // Without a table there is nothing to install yet, so the request passes to a later
        // picture.
        paletteDue = true;
    }
    // Taken over after the palette step, so an announcement from this picture's own slot applies
    // to the next picture and replaces one still waiting.
    if (slotAnnouncement.kind != 0) announced = slotAnnouncement;

    AddSequential(drawing);
    // After a transition the whole picture is shown once more and then kept, both without a
    // duration, so they add nothing to the cue's length.
    if (drawing.op != StreamOp::kShowPicture) {
        StreamEvent show;
        show.op = StreamOp::kShowPicture;
        show.picture = picture;
        AddSequential(show);
        StreamEvent keep = show;
        keep.op = StreamOp::kKeepPicture;
        AddSequential(keep);
    } else if (drawing.variant == 0) {
        // A plain picture is kept when its variant is 0; a show effect with another second word
        // leaves the show event alone.
        StreamEvent keep;
        keep.op = StreamOp::kKeepPicture;
        keep.picture = picture;
        AddSequential(keep);
    }
    return 1;
}

// Operands w1, w2 (raw), two skipped words, w5 (BCD, 10 ms units), then the
// end code. In a picture's slot the drawing event is filled in.
int Compiler::EffectCode(bool inPictureSlot, StreamEvent* drawing, bool* gaveDrawing) {
    uint16_t w1, w2, s3, s4;
    int w5;
    if (!Word(&w1) || !Word(&w2) || !Word(&s3) || !Word(&s4) || !Bcd(&w5) || !Expect(kEffectEnd)) return 0;
    // The high byte is the kind and the low byte usually the variant: 0x0302 is a wipe of variant
    // 2. Show and mosaic take the variant from w2 instead.
    int kind = w1 >> 8;
    int variant = (kind == kEffectShow || kind == kEffectMosaic) ? w2 : (w1 & 0xFF);
    uint32_t duration = uint32_t(w5) * 10u;
    if (kind == kAnnounceFillA || kind == kAnnounceFillB || kind == kAnnounceFadeA || kind == kAnnounceFadeB) {
        // for the next picture code, also when it stands in a picture's slot
        Announcement& a = inPictureSlot ? slotAnnouncement : announced;
        a.kind = kind;
        // The colour is the raw word, an index into the palette of the picture that will use it; a
        // fade has none.
        a.colour = (kind == kAnnounceFillA || kind == kAnnounceFillB) ? int(w2) : -1;
        a.duration = duration;
        *gaveDrawing = false;
        return 1;
    }
    StreamOp op;
    switch (kind) {
        case kEffectShow: op = StreamOp::kShowPicture; break;
        case kEffectDissolveA: case kEffectDissolveB: op = StreamOp::kDissolvePicture; break;
        case kEffectWipe: op = StreamOp::kWipePicture; break;
        case kEffectMosaic: op = StreamOp::kMosaicPicture; break;
        case kEffectPush: op = StreamOp::kPushPicture; break;
        case kEffectReveal: op = StreamOp::kRevealPicture; break;
        case kEffectSlide: op = StreamOp::kSlidePicture; break;
        case kEffectBlock: op = StreamOp::kBlockPicture; break;
        // An unknown kind fails the whole scene, whereas an unknown variant of a known kind merely
        // loses its effect.
        default: return 0;
    }
    if (!inPictureSlot) {
        *gaveDrawing = false;
        return 1;
    }
    // Variants the effects do not know are drawn as the plain picture.
    bool known = true;
    if (op == StreamOp::kMosaicPicture) known = MosaicFallback(variant) == 0;
    if (op == StreamOp::kWipePicture || op == StreamOp::kRevealPicture || op == StreamOp::kPushPicture ||
        op == StreamOp::kSlidePicture)
        known = variant >= 1 && variant <= 4;
    if (op == StreamOp::kBlockPicture) known = variant >= 0 && variant <= 3;
    // The duration of the code is kept, so the timing of the cue does not change with the
    // fallback.
    if (!known) {
        op = StreamOp::kShowPicture;
        variant = 0;
    }
    drawing->op = op;
    drawing->variant = variant;
    drawing->duration = duration;
    *gaveDrawing = true;
    return 1;
}

// Reads the operands that sound and area-jump codes share and leaves the cursor at the code's own
// ones. Block 0 means no picture; a named picture that cannot be used fails the scene.
int Compiler::AreaHeader(StreamHotArea* area, int* w1, int* w2) {
    uint16_t skipped;
    int x, y, w, h;
    uint32_t normal, pressed;
    if (!Bcd(w1) || !Bcd(w2) || !Word(&skipped) || !Bcd(&x) || !Bcd(&y) || !Bcd(&w) || !Bcd(&h) ||
        !Position(&normal) || !Position(&pressed))
        return 0;
    area->x = int16_t(x);
    area->y = int16_t(y);
    area->width = int16_t(w);
    area->height = int16_t(h);
    if (normal) {
        if (!(area->normal = FindScenePicture(scene, normal))) return 0;
        // Copied at once, because looking up the pressed picture overwrites the shared result.
        scene->pictures.push_back(*area->normal);
        area->normal = &scene->pictures.back();
    }
    if (pressed) {
        if (!(area->pressed = FindScenePicture(scene, pressed))) return 0;
        scene->pictures.push_back(*area->pressed);
        area->pressed = &scene->pictures.back();
    }
    // Tens and units of w1 choose the look of the area: 12 gives state 3 (fixed) with flags 1 and
    // 8, so 9.
    switch (DigitTens(*w1)) {
        case 1: area->state = 3; area->flags |= 1; break;
        case 2: area->flags |= 2; break;
        case 3: area->flags |= 1; break;
        default: break;
    }
    switch (DigitUnits(*w1)) {
        case 1: area->flags |= 4; break;
        case 2: area->flags |= 8; break;
        default: break;
    }
    return 1;
}

// Builds one CD or wave sound and then attaches it to the cue in up to two ways: played by the cue
// itself, and played when its area is clicked. The digits of w1 choose among them.
int Compiler::SoundCode() {
    StreamHotArea area;
    int w1, w2;
    if (!AreaHeader(&area, &w1, &w2)) return 0;
    StreamSound sound;
    if (DigitHundreds(w1) == 0) {
        int t, s, f, l, m;
        uint16_t skipped;
        if (!Bcd(&t) || !Bcd(&s) || !Bcd(&f) || !Bcd(&l) || !Bcd(&m) || !Word(&skipped)) return 0;
        sound.kind = 1;
        // Each word holds two decimal pairs: 345 in the start word is 3 minutes 45 seconds, and
        // 700 in the track word is track 7.
        sound.track = uint8_t(t / 100);
        sound.startMinute = uint8_t(s / 100);
        sound.startSecond = uint8_t(s % 100);
        sound.startFrame = uint8_t(f / 100);
        sound.lengthMinute = uint8_t(l / 100);
        sound.lengthSecond = uint8_t(l % 100);
        sound.lengthFrame = uint8_t(m / 100);
    } else {
        uint16_t formatWord;
        uint32_t from, to;
        if (!Word(&formatWord) || !Position(&from) || !Position(&to)) return 0;
        // `to` is exclusive and may equal the end of the scene. Testing it against `from` first
        // keeps the unsigned subtractions from wrapping.
        if (!scene->Contains(from) || to <= from || to - scene->position > scene->size) return 0;
        const uint8_t* data = scene->buffer.data() + (from - scene->position);
        size_t n = to - from;
        sound.kind = 2;
        sound.cueIndex = cue;
        if (n >= 3 && std::memcmp(data, "fmt", 3) == 0) {
            if (n < kFmtHeader) return 0;
            sound.format.formatTag = LoadLe16(data + 8);
            sound.format.channels = LoadLe16(data + 10);
            sound.format.samplesPerSecond = LoadLe32(data + 12);
            sound.format.averageBytesPerSecond = LoadLe32(data + 16);
            sound.format.blockAlign = LoadLe16(data + 20);
            sound.format.bitsPerSample = LoadLe16(data + 22);
            sound.samples = data + kFmtHeader;
            // The stored count is limited to the bytes present: a count of 5000 in a range of 4032
            // bytes gives 4000.
            sound.sampleBytes = std::min<size_t>(LoadLe32(data + 28), n - kFmtHeader);
        } else {
            // The value 1011 gives 2 channels, 8 bits and 22050 samples per second, hence a block
            // of 2 bytes and 44100 bytes per second.
            int digits = formatWord;  // plain binary; its decimal digits carry the format
            WaveFormat& f = sound.format;
            f.formatTag = 1;
            f.channels = uint16_t(DigitThousands(digits) + 1);
            f.bitsPerSample = DigitTens(digits) == 0 ? 16 : 8;
            f.samplesPerSecond = DigitUnits(digits) == 0 ? 44100 : DigitUnits(digits) == 1 ? 22050 : 11025;
            f.blockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
            f.averageBytesPerSecond = f.samplesPerSecond * f.blockAlign;
            sound.samples = data;
            sound.sampleBytes = n;
        }
        // Lengths are computed by dividing by the byte rate, so a format without one fails the
        // scene.
        if (sound.format.averageBytesPerSecond == 0 || sound.format.blockAlign == 0) return 0;
    }
    scene->sounds.push_back(sound);
    const StreamSound* kept = &scene->sounds.back();
    int thousands = DigitThousands(w1);
    StreamEvent play;
    play.op = StreamOp::kPlayStreamSound;
    play.sound = kept;
    if (thousands == 0) {
        // The delay counts tenths of a second: 25 starts the sound at 2500 ms. A wave without a
        // delay joins the cue's sound list, whose total length TimedCue uses.
        if (w2 != 0) {
            play.start = uint32_t(w2) * 100u;
            AddTimed(play);
        } else if (kept->kind == 2) {
            Cue()->sounds.push_back(kept);
        }
    } else if (thousands == 2) {
        // played at the delay and once more after its own length
        play.start = uint32_t(w2) * 100u;
        AddTimed(play);
        play.start += kept->LengthMs();
        AddTimed(play);
    }
    // An area without a size could not be clicked and is left out. A thousands digit of 1 gives
    // just the area, with no playing by the cue.
    if (thousands <= 2 && area.width != 0 && area.height != 0) {
        area.event = StreamEvent{};
        area.event.op = StreamOp::kPlayStreamSound;
        area.event.sound = kept;
        Cue()->areas.push_back(area);
    }
    return Expect(kSoundEnd) ? 1 : 0;
}

// Makes an area that jumps when clicked and, depending on the thousands digit of w1, an event that
// acts by itself after a delay.
int Compiler::AreaJumpCode() {
    StreamHotArea area;
    int w1, w2;
    if (!AreaHeader(&area, &w1, &w2)) return 0;
    uint32_t target, block;
    int offset;
    if (!Position(&target, &block, &offset)) return 0;
    int thousands = DigitThousands(w1);
    StreamEvent jump;
    jump.op = StreamOp::kJumpTo;
    // A "strm" file jumps to a position within itself; the other kind names a book, held in the
    // offset digits.
    if (context.isStrm) jump.target = target;
    else jump.book = offset;
    if (thousands == 0 && (!context.isStrm || block != 0)) {
        jump.start = uint32_t(w2) * 100u;
        AddTimed(jump);
    } else if (thousands == 3 && context.isStrm && block != 0) {
        StreamEvent next;
        next.op = StreamOp::kNextCue;
        next.start = uint32_t(w2) * 100u;
        AddTimed(next);
    }
    bool addArea = !context.isStrm || (block != 0 && area.width != 0 && area.height != 0);
    if (addArea) {
        area.event = jump;
        // The delay belongs to the automatic jump; a click acts at once.
        area.event.start = 0;
        Cue()->areas.push_back(area);
    }
    return Expect(kAreaJumpEnd) ? 1 : 0;
}

int Compiler::ArithmeticCode() {
    int w1, w2, c, d, f, l;
    if (!Bcd(&w1) || !Bcd(&w2) || !Bcd(&c) || !Bcd(&d) || !Bcd(&f) || !Bcd(&l)) return 0;
    // The end code is checked before the digits are judged, so a code that is ignored below still
    // leaves the cursor behind it.
    if (!Expect(kArithmeticEnd)) return 0;
    static const StreamOp ops[] = {StreamOp::kNone, StreamOp::kVarAdd, StreamOp::kVarSub, StreamOp::kVarMul,
                                   StreamOp::kVarDiv, StreamOp::kVarSet, StreamOp::kVarRandom};
    int opDigit = DigitHundreds(w1);
    if (opDigit < 1 || opDigit > 6) return 1;
    StreamEvent e;
    e.op = ops[opDigit];
    // w2 holds two variable numbers: 305 has destination 3 and source 5.
    e.destination = (w2 / 100) % 100;
    e.source = w2 % 100;
    e.immediate = DigitUnits(w1) != 0;
    // A first group above 1000 is negative and the lower groups are added to it: 1001, 9999, 9999,
    // 9999 gives -1, while 0, 0, 1, 2345 gives 12345. The result fits in 64 bits for all
    // four-digit groups.
    int64_t cp = c <= 1000 ? c : 1000 - c;
    e.value = ((cp * 10000 + d) * 10000 + f) * 10000 + l;
    // there are 21 variables: a code naming another one does nothing
    if (e.destination >= kStreamVariableCount || (!e.immediate && e.source >= kStreamVariableCount)) return 1;
    AddSequential(e);
    return 1;
}

// Jumps, calls, returns and closing are sequential events, so they take their turn among the
// pictures and arithmetic of the cue.
int Compiler::JumpCode() {
    int w1, w3;
    uint32_t p, block;
    int offset;
    if (!Bcd(&w1) || !Position(&p, &block, &offset) || !Bcd(&w3)) return 0;
    SkipTo(kJumpEnd);
    StreamEvent e;
    // w1 carries three values: 4105 is condition 4, a call, and book 5. The condition counts only
    // when w3 names a variable, as 700 names variable 7.
    e.book = w1 % 100;
    e.variable = (w3 / 100) % 100;
    e.condition = e.variable == 0 ? 0 : DigitThousands(w1);
    e.target = p;
    if (e.variable >= kStreamVariableCount) return 1;
    switch (DigitHundreds(w1)) {
        case 0: e.op = StreamOp::kJumpTo; break;
        case 1: e.op = StreamOp::kCallTo; break;
        case 2: e.op = StreamOp::kReturnFrom; break;
        case 3: e.op = StreamOp::kCloseStream; break;
        default: return 1;
    }
    // A jump or call without block and offset leads nowhere and is dropped. Return and close need
    // no target.
    if ((e.op == StreamOp::kJumpTo || e.op == StreamOp::kCallTo) && block == 0 && offset == 0) return 1;
    AddSequential(e);
    return 1;
}

}  // namespace

// Checks a whole BMP before anything points into it. The result is one slot per thread, valid
// until the next call, with the script rectangle left at 0; its header and bits belong to the
// scene buffer.
const StreamPicture* FindScenePicture(StreamScene* scene, uint32_t p) {
    static thread_local StreamPicture found;
    if (!scene->Contains(p)) return nullptr;
    size_t at = p - scene->position;
    ByteSpan b(scene->buffer.data(), scene->size);
    // 8 + 14 + 40 = 62 bytes must be present before any header field is read.
    if (!RangeInside(at, kPictureSkip + kBmpFileHeader + kBmpInfoHeader, b.size())) return nullptr;
    const uint8_t* file = b.data() + at + kPictureSkip;
    if (LoadLe16(file) != 0x4D42) return nullptr;
    uint32_t fileSize = LoadLe32(file + 2);
    uint32_t bitsField = LoadLe32(file + 10);
    size_t fileAt = at + kPictureSkip;
    if (fileSize < kBmpFileHeader + kBmpInfoHeader || !RangeInside(fileAt, fileSize, b.size())) return nullptr;
    const uint8_t* info = file + kBmpFileHeader;
    size_t infoBytes = fileSize - kBmpFileHeader;
    uint32_t headerSize = LoadLe32(info);
    int32_t width = int32_t(LoadLe32(info + 4)), height = int32_t(LoadLe32(info + 8));
    uint16_t bitCount = LoadLe16(info + 14);
    uint32_t compression = LoadLe32(info + 16);
    if (headerSize < kBmpInfoHeader || headerSize > infoBytes) return nullptr;
    // The lower bound comes first, so the subtraction cannot wrap; the bits must start behind the
    // header and inside the file.
    if (bitsField < kBmpFileHeader + headerSize || bitsField - kBmpFileHeader > infoBytes) return nullptr;
    // A negative height is accepted and kept, as it marks rows stored from the top down.
    if (width <= 0 || width > 32767 || height == 0 || height > 32767 || height < -32767) return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    if (compression != 0) return nullptr;  // the stream draws plain rows only
    size_t bitsOffset = bitsField - kBmpFileHeader;
    uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    // Rows are padded to 4 bytes: a width of 101 at 8 bits is 808 bits, which rounds up to 26
    // words or 104 bytes.
    uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (stride * rows > infoBytes - bitsOffset) return nullptr;
    found = StreamPicture{};
    found.header = info;
    found.headerSize = headerSize;
    found.bits = info + bitsOffset;
    found.bitsSize = size_t(stride * rows);
    found.pictureWidth = width;
    found.pictureHeight = height;
    // Counted from the gap between header and bits, not from the header's colour count: bits at
    // 1064 behind a 40-byte header give 256 entries, and bits right behind the header give 0.
    found.tableEntries = (bitsOffset - headerSize) / 4;
    return &found;
}

// Starts from an empty cue list, so a failure at any point leaves none of the cues already built.
// A script without cues succeeds with currentCue at -1.
int CompileScene(const CompileContext& context, StreamScene* scene) {
    scene->cues.clear();
    scene->currentCue = -1;
    if (!scene->loaded) return 0;
    try {
        Compiler c{context, scene, 0, -1, 0, false, false, Announcement{}, Announcement{}};
        if (!c.Run()) {
            scene->cues.clear();
            return 0;
        }
    } catch (const std::bad_alloc&) {
        scene->cues.clear();
        return 0;
    }
    // Done after the whole script is compiled, when each cue's event list is final. A cue with
    // sequential events starts at its first one.
    for (StreamCue& q : scene->cues) q.current = q.sequential.empty() ? -1 : 0;
    scene->currentCue = scene->cues.empty() ? -1 : 0;
    return 1;
}
