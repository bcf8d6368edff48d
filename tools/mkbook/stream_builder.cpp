/*
 * Turns one stream subbook of a dictionary source into the bytes of its STREAM/PLAY file and adds
 * it to a book. Scripts contain positions that depend on the sizes of scripts and resources, so
 * each scene is assembled twice: first with placeholder positions, to learn its size, cue offsets,
 * pictures and sounds, then with real ones. In between, the pictures and sounds are stored and
 * their positions noted in a Layout per scene. Both passes must write the same number of words.
 * Faults in the source end the build with a Failure.
 */
#include "tools/mkbook/stream_builder.h"

#include <algorithm>

#include "book/book.h"
#include "tools/bookwriter/media_writer.h"
#include "tools/mkbook/book_media.h"

namespace mkbook {
namespace {

using mediawriter::Script;

// Timed-cue end behaviours.
constexpr int kCueStop = 1, kCueContinue = 2, kCueChain = 3;
// Digits of the operand words: hundreds 0 gives a picture its title; a wave
// sound needs hundreds 1; thousands 1 adds no timed event to an area, 3 makes
// a timed next cue; tens 2 and units 2 frame an area while pointed at and
// while pressed; hundreds 3 of a jump closes the stream.
constexpr int kPictureWithTitle = 0, kPictureWithoutTitle = 100;
constexpr int kWaveSound = 100;
constexpr int kAreaOnly = 1000, kTimedNextCue = 3000, kTimedJump = 0;
constexpr int kFramed = 22;
constexpr int kCloseStream = 300;
constexpr uint16_t kFormatWord = 1;  // mono, 16 bits, 22050 Hz; the data carries its own "fmt " chunk
constexpr int kFadeToBlack = 0x81;

// Ties an effect's source name to its code. The flag tells which argument of Script::Effect takes
// the variant: the third when it is set, otherwise the second.
struct EffectKind {
    const char* name;
    int kind;
    bool variantInSecondWord;
};
constexpr EffectKind kEffects[] = {
    {"show", 0, true},   {"dissolve", 1, false}, {"wipe", 3, false},  {"mosaic", 4, true},
    {"push", 5, false},  {"reveal", 6, false},   {"slide", 7, false}, {"block", 8, false},
};

// Dissolve and show take variant 0 only, while wipe, push, reveal and slide refuse 0. An unknown
// name would pass with 0 too, so the caller searches kEffects first.
bool VariantKnown(const std::string& effect, int v) {
    if (effect == "wipe" || effect == "push" || effect == "reveal" || effect == "slide") return v >= 1 && v <= 4;
    if (effect == "mosaic") return v == 1 || v == 2 || v == 4 || v == 8;
    if (effect == "block") return v >= 0 && v <= 3;
    return v == 0;
}

[[noreturn]] void Fail(int line, const std::string& what) {
    throw Failure{"line " + std::to_string(line) + ": " + what};
}

// JIS X 0208 codes of a title.
std::vector<uint16_t> CaptionCodes(const std::string& utf8) {
    const std::string jis = bookwriter::SjisToJis(WideTitle(utf8));
    std::vector<uint16_t> codes;
    // Each code joins two bytes, high byte first: 0x24 and 0x22 give 0x2422. The uint8_t casts
    // prevent sign extension, and a lone last byte is dropped.
    for (size_t i = 0; i + 1 < jis.size(); i += 2) codes.push_back(uint16_t((uint8_t(jis[i]) << 8) | uint8_t(jis[i + 1])));
    return codes;
}

// Hundreds of milliseconds, as the delays of sounds and areas are stored.
int Tenths(const StreamStep& step) {
    // 1500 ms is stored as 15, 1550 ms is refused rather than rounded, and 999900 ms is the
    // longest delay that passes.
    if (step.milliseconds % 100 != 0 || step.milliseconds / 100 > 9999)
        Fail(step.line, "a delay is a multiple of 100 ms below 1000 s");
    return step.milliseconds / 100;
}

// Hundredths, as effect times are stored.
int Hundredths(const StreamStep& step) {
    if (step.milliseconds % 10 != 0 || step.milliseconds / 10 > 9999)
        Fail(step.line, "an effect time is a multiple of 10 ms below 100 s");
    return step.milliseconds / 10;
}

// Good for one Build call: sceneIndex_ is kept, so a second call would report the first scene as a
// duplicate. It holds references to the source and the entry positions, which must outlive it.
class StreamFileBuilder {
public:
    StreamFileBuilder(const DictionarySource& source, size_t index, const EntryPositions& entries)
        : source_(source), stream_(source.subbooks[index]), entries_(entries) {}

    Bytes Build() {
        if (stream_.scenes.empty()) Fail(0, "stream " + stream_.directory + " has no @scene");
        for (size_t i = 0; i < stream_.scenes.size(); ++i) {
            const StreamSceneSource& scene = stream_.scenes[i];
            // The index is filled before assembly starts because a jump may name a scene that
            // comes later in the source.
            if (!sceneIndex_.emplace(scene.name, int(i)).second) Fail(scene.line, "a second scene " + scene.name);
        }
        // The palette must be complete before the first PictureRecord call, since records are made
        // from it both when they are measured and when they are stored.
        CollectPalette();
        mediawriter::StreamBuilder file(true, int(stream_.scenes.size()), uint32_t(stream_.width),
                                        uint32_t(stream_.height));
        // Sizes first: the positions of everything follow from them.
        std::vector<Layout> layouts(stream_.scenes.size());
        for (size_t i = 0; i < stream_.scenes.size(); ++i) {
            Layout& layout = layouts[i];
            Assemble(int(i), nullptr, &layout);
            layout.resourceBytes = 0;
            for (const std::string& name : layout.pictureNames)
                layout.resourceBytes += uint32_t(PictureRecord(name).size());
            for (const std::string& name : layout.soundNames) layout.resourceBytes += uint32_t(SoundData(name).size());
            // A script word takes two bytes, so 120 words are announced as 240. Every scene is
            // announced before the next loop asks for the first position.
            file.AddScene(uint32_t(layout.scriptWords * 2), layout.resourceBytes, true);
        }
        for (size_t i = 0; i < stream_.scenes.size(); ++i) {
            Layout& layout = layouts[i];
            // Names are unique within a scene's list but not across scenes, so a picture shown in
            // two scenes is stored once in each.
            for (const std::string& name : layout.pictureNames)
                layout.pictures[name] = file.AddData(int(i), PictureRecord(name));
            for (const std::string& name : layout.soundNames) {
                const Bytes data = SoundData(name);
                const uint32_t at = file.AddData(int(i), data);
                // The end is one past the last byte: 300 bytes stored at 5000 give the pair 5000
                // and 5300.
                layout.sounds[name] = {at, at + uint32_t(data.size())};
            }
        }
        for (size_t i = 0; i < stream_.scenes.size(); ++i) {
            // The layouts now hold real positions, so the same steps are assembled again. The
            // script must have the word count announced to AddScene, so a step may not write more
            // or fewer words depending on whether a file is given.
            Script script = Assemble(int(i), &file, &layouts[i]);
            file.SetScript(int(i), script);
            const std::string& next = stream_.scenes[i].next;
            file.SetNext(int(i), next.empty() ? 0 : file.SceneStart(SceneOf(next, stream_.scenes[i].line)));
        }
        return file.Build();
    }

private:
    // What is known of one scene between the passes. The first Assemble fills the script size, cue
    // indexes and names, Build adds the byte count and positions, and the second Assemble reads
    // them.
    struct Layout {
        size_t scriptWords = 0;
        std::vector<size_t> cueWords;  // word index of each cue code
        std::vector<std::string> pictureNames, soundNames;  // in the order they are stored
        uint32_t resourceBytes = 0;
        std::map<std::string, uint32_t> pictures;
        std::map<std::string, std::pair<uint32_t, uint32_t>> sounds;
    };

    int SceneOf(const std::string& name, int line) const {
        auto found = sceneIndex_.find(name);
        if (found == sceneIndex_.end()) Fail(line, "no scene " + name);
        return found->second;
    }

    const Picture& PictureNamed(const std::string& name, int line) const {
        // A picture of the right name that is not marked for streams or has no rows is passed
        // over, so a later one of the same name can still match.
        for (const Picture& p : source_.pictures)
            if (p.name == name && p.stream && !p.rows.empty()) return p;
        Fail(line, "no stream picture " + name);
    }

    const Sound& SoundNamed(const std::string& name, int line) const {
        for (const Sound& s : source_.sounds)
            if (s.name == name) return s;
        Fail(line, "no sound " + name);
    }

    // The colours of every stream picture the scenes show, in the order met:
    // one colour table for all, so that every picture draws in its colours.
    void CollectPalette() {
        for (const StreamSceneSource& scene : stream_.scenes)
            for (const StreamCueSource& cue : scene.cues)
                for (const StreamStep& step : cue.steps) {
                    if (step.kind != StreamStep::kPicture) continue;
                    const Picture& picture = PictureNamed(step.name, step.line);
                    for (const std::string& row : picture.rows)
                        for (char cell : row) {
                            auto colour = picture.palette.find(cell);
                            if (colour == picture.palette.end())
                                Fail(step.line, "picture " + picture.name + ": a cell without a palette colour");
                            if (std::find(palette_.begin(), palette_.end(), colour->second) == palette_.end())
                                palette_.push_back(colour->second);
                        }
                }
        // Exactly 256 different colours still pass; the count is over the whole stream, not per
        // picture.
        if (palette_.size() > 256) Fail(0, "the stream's pictures use more than 256 colours");
    }

    Bytes PictureRecord(const std::string& name) const {
        return mediawriter::ColourPictureRecord(IndexedBmp(PictureNamed(name, 0), palette_));
    }

    Bytes SoundData(const std::string& name) const {
        return mediawriter::WaveFmtData(1, kSampleRate, 16, ToneSamples(SoundNamed(name, 0)));
    }

    static void Note(std::vector<std::string>* names, const std::string& name) {
        // Keeps the order of first use and drops repeats, so a sound played three times in a scene
        // is measured and stored once.
        if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
    }

    // The script of scene i. Without the file (the first pass) positions are
    // stand-ins of the same size, and the layout learns the script's size,
    // where its cues start and which pictures and sounds it needs.
    Script Assemble(int i, const mediawriter::StreamBuilder* file, Layout* layout) {
        const StreamSceneSource& scene = stream_.scenes[size_t(i)];
        if (!file) {
            layout->cueWords.clear();
            layout->pictureNames.clear();
            layout->soundNames.clear();
        }
        auto sceneStart = [&](const std::string& name, int line) -> uint32_t {
            const int target = SceneOf(name, line);
            return file ? file->SceneStart(target) : 1;
        };
        auto cueStart = [&](const std::string& name, int line) -> uint32_t {
            // Only cues of the same scene can be reached. The target may stand further down,
            // because the first pass recorded all of cueWords before real positions are asked for.
            for (size_t c = 0; c < scene.cues.size(); ++c)
                if (scene.cues[c].name == name) return file ? file->WordPosition(i, layout->cueWords[c]) : 1;
            Fail(line, "no cue " + name + " in scene " + scene.name);
        };
        auto picture = [&](const std::string& name) -> uint32_t { return file ? layout->pictures.at(name) : 1; };
        auto sound = [&](const std::string& name) -> std::pair<uint32_t, uint32_t> {
            return file ? layout->sounds.at(name) : std::pair<uint32_t, uint32_t>{1, 2};
        };
        Script script;
        for (const StreamCueSource& cue : scene.cues) {
            // Taken before the cue's opening code is written, so the index points at that code and
            // not behind it.
            if (!file) layout->cueWords.push_back(script.size());
            const bool immediate = cue.mode == "immediate";
            if (immediate) script.ImmediateCue();
            else script.TimedCue(cue.mode == "stop" ? kCueStop : cue.mode == "chain" ? kCueChain : kCueContinue);
            for (const StreamStep& step : cue.steps) AssembleStep(step, script, layout, file != nullptr, sceneStart,
                                                                  cueStart, picture, sound);
            if (immediate) script.EndImmediateCue();
            else script.EndTimedCue();
        }
        if (!file) layout->scriptWords = script.size();
        return script;
    }

    // Writes the words of one step. The position lookups are lambdas, each with a type of its own,
    // hence the template. While `positioned` is false, the names of pictures and sounds are
    // collected.
    template <typename SceneStart, typename CueStart, typename PicturePosition, typename SoundPosition>
    void AssembleStep(const StreamStep& step, Script& script, Layout* layout, bool positioned, SceneStart sceneStart,
                      CueStart cueStart, PicturePosition picturePosition, SoundPosition soundPosition) {
        switch (step.kind) {
            case StreamStep::kPicture: {
                const Picture& p = PictureNamed(step.name, step.line);
                if (!positioned) Note(&layout->pictureNames, p.name);
                const int w = PictureWidth(p), h = PictureHeight(p);
                // A picture may touch the edge: in a view 640 wide, one of width 200 fits at x 440
                // but not at 441.
                if (step.x + w > stream_.width || step.y + h > stream_.height)
                    Fail(step.line, "picture " + p.name + " does not fit into the stream's view");
                script.Picture(step.title.empty() ? kPictureWithoutTitle : kPictureWithTitle, step.x, step.y, w, h,
                               picturePosition(p.name), step.title.empty() ? std::vector<uint16_t>{} : CaptionCodes(step.title));
                if (step.effect.empty()) return;
                const EffectKind* effect = nullptr;
                for (const EffectKind& e : kEffects)
                    if (step.effect == e.name) effect = &e;
                if (!effect) Fail(step.line, "unknown effect " + step.effect);
                if (!VariantKnown(step.effect, step.variant)) Fail(step.line, "effect " + step.effect + " has no variant " + std::to_string(step.variant));
                if (step.milliseconds == 0 && effect->kind != 0) Fail(step.line, "an effect needs time=");
                // A mosaic of variant 4 over 500 ms gives Effect(4, 0, 4, 50), a wipe of variant 2
                // over the same time Effect(3, 2, 0, 50).
                if (effect->variantInSecondWord) script.Effect(effect->kind, 0, uint16_t(step.variant), Hundredths(step));
                else script.Effect(effect->kind, step.variant, 0, Hundredths(step));
                return;
            }
            case StreamStep::kFade:
                script.Effect(kFadeToBlack, 0, 0, Hundredths(step));
                return;
            case StreamStep::kSound: {
                const Sound& s = SoundNamed(step.name, step.line);
                if (!positioned) Note(&layout->soundNames, s.name);
                const auto [start, end] = soundPosition(s.name);
                script.WaveSound(kWaveSound, Tenths(step), 0, 0, 0, 0, 0, 0, kFormatWord, start, end);
                return;
            }
            case StreamStep::kArea: {
                if (step.width <= 0 || step.height <= 0 || step.x + step.width > stream_.width ||
                    step.y + step.height > stream_.height)
                    Fail(step.line, "an area lies inside the stream's view");
                // A plain area gets 1000 and a framed one 1022; with the 100 added below for a
                // sound, a framed area becomes 1122.
                const int w1 = kAreaOnly + (step.frame ? kFramed : 0);
                // A sound takes precedence: when an area has one, its scene and cue are not looked
                // at.
                if (!step.sound.empty()) {
                    const Sound& s = SoundNamed(step.sound, step.line);
                    if (!positioned) Note(&layout->soundNames, s.name);
                    const auto [start, end] = soundPosition(s.name);
                    script.WaveSound(w1 + kWaveSound, 0, step.x, step.y, step.width, step.height, 0, 0, kFormatWord,
                                     start, end);
                    return;
                }
                // A scene name wins over a cue name, and the cue is looked for in the current
                // scene.
                const uint32_t target = step.scene.empty() ? cueStart(step.cue, step.line) : sceneStart(step.scene, step.line);
                script.AreaJump(w1, 0, step.x, step.y, step.width, step.height, 0, 0, target);
                return;
            }
            case StreamStep::kNext:
                // the code wants a target position, any will do: the first scene's
                script.AreaJump(kTimedNextCue, Tenths(step), 0, 0, 0, 0, 0, 0, sceneStart(stream_.scenes[0].name, step.line));
                return;
            case StreamStep::kGo:
                script.AreaJump(kTimedJump, Tenths(step), 0, 0, 0, 0, 0, 0, sceneStart(step.name, step.line));
                return;
            case StreamStep::kBook: {
                // Subbooks are numbered from 1 in source order, which leaves 0 free to mean not
                // found.
                int number = 0;
                for (size_t b = 0; b < source_.subbooks.size(); ++b)
                    if (source_.subbooks[b].directory == step.subbook) number = int(b) + 1;
                // The entry positions cover only dictionary subbooks built so far, so a stream
                // must come after the subbooks it jumps into.
                auto book = entries_.find(step.subbook);
                if (number == 0 || book == entries_.end()) Fail(step.line, "no dictionary subbook " + step.subbook + " before the stream");
                auto entry = book->second.find(step.heading);
                if (entry == book->second.end()) Fail(step.line, "no entry \"" + step.heading + "\" in " + step.subbook);
                script.Jump(number, entry->second, 0);
                return;
            }
            case StreamStep::kJump:
                script.Jump(0, sceneStart(step.name, step.line), 0);
                return;
            case StreamStep::kClose:
                script.Jump(kCloseStream, 0, 0);
                return;
        }
    }

    const DictionarySource& source_;
    const SubbookSource& stream_;
    const EntryPositions& entries_;
    std::map<std::string, int> sceneIndex_;
    std::vector<uint32_t> palette_;
};

}  // namespace

std::vector<uint8_t> StreamFileOf(const DictionarySource& source, size_t index, const EntryPositions& entries) {
    return StreamFileBuilder(source, index, entries).Build();
}

void BuildStreamSubbook(const DictionarySource& source, size_t index, const EntryPositions& entries,
                        bookwriter::BookWriter& book) {
    const SubbookSource& stream = source.subbooks[index];
    // Built before the book is touched: if the source is at fault, the exception leaves the book
    // without a new subbook.
    Bytes file = StreamFileOf(source, index, entries);
    bookwriter::SubbookWriter& writer = book.AddSubbook(WideTitle(stream.title), stream.directory);
    writer.mediaKind = kStreamMediaKind;
    writer.AddFile("STREAM/PLAY", std::move(file));
}

}  // namespace mkbook
