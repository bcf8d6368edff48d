/*
 * Checks how the bytes of a stream file become a StreamFile, then a StreamScene, then compiled
 * cues. StreamBuilder lays out the bytes, FileRig serves them from a file system in memory and
 * opens them, and Compiled adds loading and compiling for a single scene. Scripts and next records
 * have to be set before Build, since it produces the bytes that are opened. Positions asked of the
 * builder go both into the scripts and into the expected values, so they are offsets from the
 * start of the file. The library calls report failure as 0, and Compiled answers -1 when a step
 * before compiling fails.
 */
#include "media/stream.h"

#include "media_fixture.h"
#include "stream_fixture.h"
#include <gtest/gtest.h>

using namespace mediawriter;

namespace {

// The order of the members matters: scoped is built from fs, so fs has to exist first and be
// destroyed last.
struct FileRig {
    MemoryFileSystem fs;
    ScopedFileSystem scoped{fs};
    StreamFile file;
    int Open(const Bytes& bytes) {
        // The path stays the same on repeated calls, so a rig that is opened again relies on the
        // new bytes taking the place of the earlier ones.
        fs.AddFile("MEM\\S\\stream\\play", bytes);
        // Starting from a fresh StreamFile keeps a refused file from being judged by fields left
        // over from the previous open.
        file = StreamFile{};
        return OpenStreamFile("MEM\\S\\stream\\play", &file);
    }
};

// Takes the bytes by value, so the caller's copy stays whole and calls can be nested to change two
// bytes. The index is not checked and must lie inside the data.
Bytes WithByte(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

}  // namespace

TEST(StreamFile, OpensPlayingAndSelectionStreams) {
    StreamBuilder strm(true, 3, 320, 200);
    for (int i = 0; i < 3; ++i) strm.AddScene(64, 64);
    FileRig rig;
    ASSERT_EQ(rig.Open(strm.Build()), 1);
    EXPECT_TRUE(rig.file.isStrm);
    EXPECT_EQ(rig.file.sceneCount, 3u);
    EXPECT_EQ(rig.file.width, 320u);
    EXPECT_EQ(rig.file.height, 200u);
    EXPECT_EQ(rig.file.controlValue, 12345u);
    ASSERT_EQ(rig.file.table.size(), 3u);
    EXPECT_EQ(rig.file.table[1].offset, strm.SceneStart(1));
    EXPECT_EQ(rig.file.table[2].valueA, 3);
    // This is 170 bytes, the size of each of the three equal scenes. The first 8 hold the "scrp"
    // tag and the script length, followed by the 64 script bytes.
    EXPECT_EQ(rig.file.sceneCapacity, 8u + 64 + 34 + 64);

    StreamBuilder slct(false, 1);
    slct.AddScene(64, 64);
    ASSERT_EQ(rig.Open(slct.Build()), 1);
    EXPECT_FALSE(rig.file.isStrm);
    EXPECT_EQ(rig.file.width, 640u);
    EXPECT_EQ(rig.file.height, 480u);
    // Byte 12 is where a playing stream has its "cntl" chunk. A selection stream begins its first
    // scene there, and the room for a scene is then the whole file size instead of a size taken
    // from a table.
    EXPECT_EQ(FirstScenePosition(rig.file), 12u);
    EXPECT_EQ(rig.file.sceneCapacity, rig.file.fileSize);
}

TEST(StreamFile, RefusesBrokenHeadersAgainstTheRealFileSize) {
    StreamBuilder good(true, 2);
    good.AddScene(64, 64);
    good.AddScene(64, 64);
    Bytes g = good.Build();
    // Builds the same two scenes but writes other control values, so the scene count or picture
    // size in the header disagrees with what the file holds.
    auto control = [](uint32_t n, uint32_t w, uint32_t h) {
        StreamBuilder b(true, 2);
        b.AddScene(64, 64);
        b.AddScene(64, 64);
        b.SetControl(n, w, h);
        return b.Build();
    };
    // Comes to 156, where the table entries start. An entry has 8 bytes with the offset in its
    // last four, lowest byte first, so table + 8 + 7 is the top byte of the second entry's offset.
    size_t table = 12 + 8 + 128 + 8;
    // The two huge counts test the size calculation. At 8 bytes an entry, 0x20000001 entries need
    // 0x100000008 bytes, which a 32-bit product would cut to 8 and accept. The last case ends at
    // byte 60, inside the control chunk that runs up to byte 148.
    struct Case { const char* what; Bytes bytes; } cases[] = {
        {"no WING", WithByte(g, 0, 'X')},
        {"unknown kind", WithByte(g, 8, 'x')},
        {"no cntl", WithByte(g, 12, 'x')},
        {"no tabl", WithByte(g, 12 + 8 + 128, 'x')},
        {"no scenes", control(0, 320, 240)},
        {"a table larger than the file", control(0x20000000, 320, 240)},
        {"a count whose bytes wrap 32 bits", control(0x20000001, 320, 240)},
        {"zero width", control(2, 0, 240)},
        {"huge height", control(2, 320, 5000)},
        {"offset beyond the file", WithByte(g, table + 8 + 7, 0x7F)},
        {"offsets descending", WithByte(WithByte(g, table + 8 + 4, 0), table + 8 + 5, 0)},
        {"truncated control", Bytes(g.begin(), g.begin() + 60)},
    };
    FileRig rig;
    for (const Case& c : cases) EXPECT_EQ(rig.Open(c.bytes), 0) << c.what;
}

TEST(StreamFile, LoadsTheSceneHoldingAPositionWithItsNextRecord) {
    StreamBuilder b(true, 3);
    b.AddScene(64, 64);
    b.AddScene(64, 64, false);  // no "next" chunk
    b.AddScene(64, 64);
    Script s;
    s.TimedCue(2).EndTimedCue().Word(0).Word(0);
    b.SetScript(0, s);
    b.SetNext(0, b.SceneStart(2));
    // Scene 2 keeps its "next" chunk but names block 0, while scene 1 has no chunk at all. The two
    // cases reach the same answer, 0, by different routes.
    b.SetNext(2, 0);
    FileRig rig;
    ASSERT_EQ(rig.Open(b.Build()), 1);
    StreamScene scene;
    // a position between two offsets: the lower scene
    ASSERT_EQ(LoadScene(rig.file, &scene, b.SceneStart(1) - 3), 1);
    EXPECT_EQ(scene.position, b.SceneStart(0));
    EXPECT_EQ(scene.tableIndex, 0);
    EXPECT_EQ(scene.script.size(), 3u);  // trailing zero words dropped
    EXPECT_EQ(NextScenePosition(scene), b.SceneStart(2));
    // A position equal to a table offset belongs to the scene that starts there, while three bytes
    // less still found scene 0.
    ASSERT_EQ(LoadScene(rig.file, &scene, b.SceneStart(1)), 1);
    EXPECT_EQ(scene.tableIndex, 1);
    EXPECT_EQ(NextScenePosition(scene), 0u);  // no "next" chunk
    // The last scene has no following offset to bound it, so a position inside it is matched
    // against the end of the file.
    ASSERT_EQ(LoadScene(rig.file, &scene, b.SceneStart(2) + 10), 1);
    EXPECT_EQ(NextScenePosition(scene), 0u);  // block 0
    EXPECT_EQ(LoadScene(rig.file, &scene, b.SceneStart(0) - 1), 0);
    EXPECT_EQ(LoadScene(rig.file, &scene, uint32_t(rig.file.fileSize) + 1), 0);
    // The same object held a loaded scene before these failures. A refused load has to clear that
    // mark, or the caller would go on with the old scene.
    EXPECT_FALSE(scene.loaded);
}

TEST(StreamFile, RefusesScenesWhoseScriptOrNextRecordRunsPastTheirEnd) {
    StreamBuilder b(true, 2);
    // With no data bytes, the "next" record is the last thing in a scene. Cutting the end of the
    // file therefore hits that record and nothing else.
    b.AddScene(64, 0, true);
    b.AddScene(64, 0, true);
    Bytes bytes = b.Build();
    FileRig rig;
    StreamScene scene;
    // script length beyond the scene
    Bytes longScript = bytes;
    // The length field starts at byte 4 of the scene. With 0xFF in it the script claims at least
    // 255 bytes, more than the 106 that the scene takes.
    longScript[b.SceneStart(0) + 4] = 0xFF;
    // Opening still succeeds, because damage inside a scene is found by LoadScene and not by
    // OpenStreamFile.
    ASSERT_EQ(rig.Open(longScript), 1);
    EXPECT_EQ(LoadScene(rig.file, &scene, b.SceneStart(0)), 0);
    // "scrp" missing
    ASSERT_EQ(rig.Open(WithByte(bytes, b.SceneStart(0), 'x')), 1);
    EXPECT_EQ(LoadScene(rig.file, &scene, b.SceneStart(0)), 0);
    // a "next" tag whose record is cut by the end of the file
    Bytes cut(bytes.begin(), bytes.begin() + b.SceneStart(1) + 8 + 64 + 12);
    ASSERT_EQ(rig.Open(cut), 1);
    ASSERT_EQ(LoadScene(rig.file, &scene, b.SceneStart(1)), 1);
    // Only 12 of the record's 34 bytes are left. Unlike a bad script this does not fail the load:
    // the scene is usable and just has no successor.
    EXPECT_FALSE(scene.hasNext);
}

TEST(StreamFile, SelectionSubbookChoosesTheFileName) {
    StreamRig rig;
    // The field holds the number of the selection subbook, counted from 1. Book 2 matches and gets
    // the name Select, and book 1 keeps play.
    rig.Root().bcdField1 = 2;  // the second entry is the selection subbook
    EXPECT_EQ(StreamFilePath(rig.Book(2)), "MEM\\SUB2\\stream\\Select");
    EXPECT_EQ(StreamFilePath(rig.Book(1)), "MEM\\SUB1\\stream\\play");
    rig.Root().bcdField1 = 10;  // d = 0
    EXPECT_EQ(StreamFilePath(rig.Book(2)), "MEM\\SUB2\\stream\\play");
    // A negative number matches no subbook, so the playing name is used.
    rig.Root().bcdField1 = -3;
    EXPECT_EQ(StreamFilePath(rig.Book(2)), "MEM\\SUB2\\stream\\play");
}

// ---- Compiling --------------------------------------------------------------

namespace {

// Members are initialised in the order written here: scene calls AddScene on builder, so builder
// has to come first. The one scene has 1024 bytes for its script and 16384 for pictures and
// sounds, which bounds what the failure cases must exceed.
struct Compiled {
    StreamBuilder builder{true, 1};
    int scene = builder.AddScene(1024, 16384);
    FileRig rig;
    StreamScene loaded;
    // Returns the result of CompileScene, or -1 when the file cannot be opened or the scene cannot
    // be loaded. A test that expects 0 therefore fails if its setup broke before the compiler ran.
    int Compile(const Script& s, bool strm = true, bool paletteInstalled = false) {
        builder.SetScript(scene, s);
        if (rig.Open(builder.Build()) != 1 || LoadScene(rig.file, &loaded, builder.SceneStart(scene)) != 1) return -1;
        CompileContext c;
        c.isStrm = strm;
        // Tells the compiler that an earlier scene already installed a palette, which decides
        // whether a picture brings its own InstallPalette event.
        c.paletteInstalled = paletteInstalled;
        return CompileScene(c, &loaded);
    }
    // Writes each event as name/duration/start in milliseconds, so that a whole list can be
    // compared and printed at once.
    std::vector<std::string> Ops(const std::vector<StreamEvent>& events) {
        std::vector<std::string> out;
        for (const StreamEvent& e : events) out.push_back(std::string(StreamOpName(e.op)) + "/" + std::to_string(e.duration) + "/" + std::to_string(e.start));
        return out;
    }
};

}  // namespace

TEST(StreamCompile, TimedCueAddsTheSequentialTimeToTimedEvents) {
    Compiled c;
    uint32_t p1 = c.builder.AddPicture(0, SmallBmp());
    uint32_t p2 = c.builder.AddPicture(0, SmallBmp());
    Bytes samples(1102, 0x80);  // 11025 bytes a second: 99 ms
    uint32_t wav = c.builder.AddData(0, samples);
    Script s;
    s.TimedCue(2)
        .Picture(100, 0, 0, 16, 8, p1).Effect(3, 2, 0, 50)   // wipe upward over 500 ms
        .Picture(100, 16, 0, 16, 8, p2).Effect(1, 0, 0, 50)  // dissolve over 500 ms
        .WaveSound(100, 2, 0, 0, 0, 0, 0, 0, 12, wav, wav + 1102)  // at 200 ms
        .EndTimedCue();
    ASSERT_EQ(c.Compile(s), 1);
    ASSERT_EQ(c.loaded.cues.size(), 1u);
    const StreamCue& q = c.loaded.cues[0];
    EXPECT_EQ(q.mode, 0);
    EXPECT_EQ(q.start, c.builder.WordPosition(0, 0));
    // A picture followed by an effect becomes three events: the effect with its duration, a show
    // without delay and a keep. The second picture adds no InstallPalette, since the first has
    // already brought one.
    EXPECT_EQ(c.Ops(q.sequential), (std::vector<std::string>{
        "InstallPalette/0/0", "WipePicture/500/0", "ShowPicture/0/0", "KeepPicture/0/0",
        "DissolvePicture/500/0", "ShowPicture/0/0", "KeepPicture/0/0"}));
    EXPECT_EQ(q.sequential[1].variant, 2);
    // The sound is written for 200 ms, but the sequential events before it take 500 + 500 ms, so
    // it starts at 1200.
    EXPECT_EQ(c.Ops(q.timed), (std::vector<std::string>{"PlayStreamSound/0/1200"}));
    EXPECT_EQ(q.timed[0].sound->format, (WaveFormat{1, 1, 11025, 11025, 1, 8}));
    // The script size counts words, so this is the position just after the cue's closing code.
    EXPECT_EQ(q.end, c.builder.WordPosition(0, s.size()));
}

TEST(StreamCompile, ChainedCueQueuesSoundsAndMovesOn) {
    Compiled c;
    uint32_t p = c.builder.AddPicture(0, SmallBmp());
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(2205, 0x80));  // 200 ms
    uint32_t wav = c.builder.AddData(0, fmt);
    Script s;
    s.TimedCue(3).Picture(100, 0, 0, 16, 8, p)
        .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wav, wav + uint32_t(fmt.size()))
        .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wav, wav + uint32_t(fmt.size()))
        .EndTimedCue()
        .TimedCue(1).EndTimedCue();
    ASSERT_EQ(c.Compile(s), 1);
    const StreamCue& q = c.loaded.cues[0];
    // Both sounds use the same bytes and still count as two entries, which makes the total length
    // 2 * 200 = 400 ms.
    EXPECT_EQ(q.sounds.size(), 2u);
    EXPECT_EQ(c.Ops(q.sequential), (std::vector<std::string>{"InstallPalette/0/0", "ShowPicture/10/0",
                                                             "KeepPicture/0/0", "ReadAheadScene/0/0"}));
    // D = 400 ms of sound: queue at D / 5, next cue at max(T, D)
    EXPECT_EQ(c.Ops(q.timed), (std::vector<std::string>{"QueueNextSounds/0/80", "NextCue/0/400"}));
    EXPECT_EQ(c.loaded.cues[1].endBehaviour, 1);
}

TEST(StreamCompile, PaletteAnnouncementsCaptionsAndEffectEdges) {
    Compiled c;
    uint32_t p = c.builder.AddPicture(0, SmallBmp());
    uint32_t p24;
    {
        BmpShape shape;
        shape.width = 4;
        shape.height = 4;
        shape.bitCount = 24;
        p24 = c.builder.AddPicture(0, BmpFile(shape));
    }
    Script s;
    s.TimedCue(2)
        .Picture(0, 0, 0, 16, 8, p, {0x2422, 0x0101})             // caption あ and a code with no conversion
        .Word(0x1F38).Word(0x0800 | 7).Word(0).Word(0).Word(0).Bcd(10).Word(0x1F58)  // block variant 7: plain
        .Effect(0x80, 0, 3, 0)                                   // announce a fill with colour 3
        .Picture(100, 0, 0, 24, 8, p24)                           // no colour table: still due
        .Picture(100, 0, 0, 16, 8, p).Effect(4, 0, 3, 0)          // mosaic 3 is unknown: plain
        .Effect(0x81, 0, 0, 20)                                   // announce a fade of 200 ms
        .Picture(100, 0, 0, 16, 8, p).Effect(0, 0, 5, 0)          // show with variant word 5: not kept
        .EndTimedCue();
    ASSERT_EQ(c.Compile(s), 1);
    const StreamCue& q = c.loaded.cues[0];
    // The announced fill waits until a picture with a colour table arrives: the 24-bit picture
    // passes without it, and the next 8-bit one gets FillWindow and InstallPalette ahead of its
    // show.
    EXPECT_EQ(c.Ops(q.sequential), (std::vector<std::string>{
        "SetStreamTitle/0/0", "InstallPalette/0/0", "ShowPicture/100/0", "KeepPicture/0/0",
        "ShowPicture/10/0", "KeepPicture/0/0",
        "FillWindow/0/0", "InstallPalette/0/0", "ShowPicture/0/0", "KeepPicture/0/0",
        "FadeToBlack/200/0", "FillWindow/0/0", "InstallPalette/0/0", "ShowPicture/0/0"}));
    // The first code becomes its two Shift-JIS bytes. The code without a conversion becomes two
    // spaces, so the caption keeps its width.
    EXPECT_EQ(*q.sequential[0].caption, std::string("\x82\xa0  "));
    EXPECT_EQ(q.sequential[6].colourIndex, 3);
    // The fill that follows a fade takes no colour number from the script and is marked with -1,
    // unlike the announced fill with colour 3.
    EXPECT_EQ(q.sequential[11].colourIndex, -1);
}

// With a palette already installed by an earlier scene, a picture changes it
// only as the very first event of the scene's first cue, in a cue that stops
// (end behaviour 1), or when announced.
TEST(StreamCompile, PaletteChangeDueOnlyForTheSceneFirstEvent) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. What they need
        // comes in through the parameters.
        void (*build)(Script&, uint32_t p);
        std::vector<std::string> ops;  // of the last cue
    };
    const Case cases[] = {
        {"titled picture opening the scene",
         [](Script& s, uint32_t p) { s.TimedCue(2).Picture(0, 0, 0, 16, 8, p).EndTimedCue(); },
         {"SetStreamTitle/0/0", "InstallPalette/0/0", "ShowPicture/10/0", "KeepPicture/0/0"}},
        {"announced fill dropped by the opening picture",
         [](Script& s, uint32_t p) { s.TimedCue(2).Effect(0x80, 0, 2, 0).Picture(100, 0, 0, 16, 8, p).EndTimedCue(); },
         {"InstallPalette/0/0", "ShowPicture/10/0", "KeepPicture/0/0"}},
        {"picture after an arithmetic event",
         [](Script& s, uint32_t p) { s.TimedCue(2).Arithmetic(501, 100, 0, 0, 0, 1).Picture(100, 0, 0, 16, 8, p).EndTimedCue(); },
         {"VarSet/0/0", "ShowPicture/10/0", "KeepPicture/0/0"}},
        {"first picture of the second cue",
         [](Script& s, uint32_t p) { s.TimedCue(2).EndTimedCue().TimedCue(2).Picture(100, 0, 0, 16, 8, p).EndTimedCue(); },
         {"ShowPicture/10/0", "KeepPicture/0/0"}},
        {"picture in a stopping cue",
         [](Script& s, uint32_t p) { s.TimedCue(2).EndTimedCue().TimedCue(1).Picture(100, 0, 0, 16, 8, p).EndTimedCue(); },
         {"InstallPalette/0/0", "ShowPicture/10/0", "KeepPicture/0/0"}},
        {"announced fill in the second cue",
         [](Script& s, uint32_t p) {
             s.TimedCue(2).EndTimedCue().TimedCue(2).Effect(0x90, 0, 2, 0).Picture(100, 0, 0, 16, 8, p).EndTimedCue();
         },
         {"FillWindow/0/0", "InstallPalette/0/0", "ShowPicture/10/0", "KeepPicture/0/0"}},
    };
    for (const Case& k : cases) {
        Compiled c;
        uint32_t p = c.builder.AddPicture(0, SmallBmp());
        Script s;
        k.build(s, p);
        ASSERT_EQ(c.Compile(s, true, true), 1) << k.what;
        // Looks at the last cue, because several cases put an empty cue first to move the picture
        // away from the start of the scene.
        EXPECT_EQ(c.Ops(c.loaded.cues.back().sequential), k.ops) << k.what;
    }
}

// A raw sound's format word is plain binary read by its decimal digits:
// thousands + 1 channels, tens 0 for 16 bits, units 0/1/other for 44100/22050/11025.
TEST(StreamCompile, RawSoundFormatWordDigits) {
    // For 1010 the thousands digit gives 2 channels, the tens digit 8 bits and the units digit
    // 44100. That makes a block of 2 bytes and 44100 * 2 = 88200 bytes a second.
    struct Case { uint16_t word; WaveFormat format; } cases[] = {
        {101, {1, 1, 22050, 44100, 2, 16}},    // 0x0065: not read as the digits 6 and 5
        {1001, {1, 2, 22050, 88200, 4, 16}},
        {1010, {1, 2, 44100, 88200, 2, 8}},
        {12, {1, 1, 11025, 11025, 1, 8}},
    };
    Compiled c;
    uint32_t wav = c.builder.AddData(0, Bytes(64, 0x80));
    Script s;
    s.TimedCue(2);
    for (const Case& k : cases) s.WaveSound(100, 0, 0, 0, 0, 0, 0, 0, k.word, wav, wav + 64);
    s.EndTimedCue();
    ASSERT_EQ(c.Compile(s), 1);
    const StreamCue& q = c.loaded.cues[0];
    ASSERT_EQ(q.sounds.size(), std::size(cases));
    for (size_t i = 0; i < q.sounds.size(); ++i) {
        EXPECT_EQ(q.sounds[i]->format, cases[i].format) << cases[i].word;
        EXPECT_EQ(q.sounds[i]->sampleBytes, 64u);
    }
}

TEST(StreamCompile, OperandEdgesAndFailures) {
    struct Case { const char* what; int result; size_t events; };
    // Every case gets its own builder and script, so positions and scenes do not carry over. The
    // event count is read only after a successful compile and is 0 otherwise.
    auto run = [](auto build, bool strm = true) {
        Compiled c;
        Script s;
        build(c, s);
        int r = c.Compile(s, strm);
        size_t n = r == 1 && !c.loaded.cues.empty() ? c.loaded.cues[0].sequential.size() : 0;
        return std::pair<int, size_t>(r, n);
    };
    // arithmetic on variables beyond 20 does nothing; the others compile
    EXPECT_EQ(run([](Compiled&, Script& s) {
                  // 2120 means destination 21 and source 20, and 1221 means destination 12 and
                  // source 21, so both name a variable that does not exist. Of the other two, just
                  // the set written as 500 leaves an event.
                  s.TimedCue(2).Arithmetic(100, 2120).Arithmetic(100, 1221).Arithmetic(500, 102).Arithmetic(700, 102).EndTimedCue();
              }),
              (std::pair<int, size_t>(1, 1)));
    // a jump to block 0 offset 0 is not added; a close is
    EXPECT_EQ(run([](Compiled&, Script& s) { s.TimedCue(2).Jump(0, 0, 0).Jump(300, 0, 0).EndTimedCue(); }),
              (std::pair<int, size_t>(1, 1)));
    // a picture outside the scene fails it; so does one whose bits run past the scene
    EXPECT_EQ(run([](Compiled&, Script& s) { s.TimedCue(2).Picture(100, 0, 0, 8, 8, 99999).EndTimedCue(); }).first, 0);
    EXPECT_EQ(run([](Compiled& c, Script& s) {
                  BmpShape shape;
                  shape.width = 8;
                  shape.height = 8;
                  shape.fileSizeAdjust = 20000;  // the file runs past the scene
                  uint32_t p = c.builder.AddPicture(0, BmpFile(shape));
                  s.TimedCue(2).Picture(100, 0, 0, 8, 8, p).EndTimedCue();
              }).first, 0);
    // an effect without its end code, an unknown effect kind
    EXPECT_EQ(run([](Compiled& c, Script& s) {
                  uint32_t p = c.builder.AddPicture(0, SmallBmp());
                  // Spells out the effect word by word with a 0 where the closing code 0x1F58
                  // belongs.
                  s.TimedCue(2).Picture(100, 0, 0, 8, 8, p).Word(0x1F38).Word(0x0301).Word(0).Word(0).Word(0).Bcd(5).Word(0).EndTimedCue();
              }).first, 0);
    EXPECT_EQ(run([](Compiled& c, Script& s) {
                  uint32_t p = c.builder.AddPicture(0, SmallBmp());
                  s.TimedCue(2).Picture(100, 0, 0, 8, 8, p).Effect(0x42, 1, 0, 5).EndTimedCue();
              }).first, 0);
    // a sound whose data lies outside the scene
    EXPECT_EQ(run([](Compiled&, Script& s) { s.TimedCue(2).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 11, 10, 99999).EndTimedCue(); }).first, 0);
    // a "fmt" sound shorter than its header, and one with a zero byte rate
    EXPECT_EQ(run([](Compiled& c, Script& s) {
                  Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(10, 0));
                  uint32_t w = c.builder.AddData(0, fmt);
                  s.TimedCue(2).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, w, w + 20).EndTimedCue();
              }).first, 0);
    EXPECT_EQ(run([](Compiled& c, Script& s) {
                  // The two extra zeros give the header a byte rate of 0, and a sound's length in
                  // milliseconds is its size divided by that rate.
                  Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(10, 0), 0, 0);
                  uint32_t w = c.builder.AddData(0, fmt);
                  s.TimedCue(2).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, w, w + uint32_t(fmt.size())).EndTimedCue();
              }).first, 0);
    // cues nested deeper than 64 fail the scene
    EXPECT_EQ(run([](Compiled&, Script& s) {
                  for (int i = 0; i < 70; ++i) s.TimedCue(2);
              }).first, 0);
    // codes before the first cue are ignored
    EXPECT_EQ(run([](Compiled&, Script& s) { s.Arithmetic(100, 102).TimedCue(2).EndTimedCue(); }),
              (std::pair<int, size_t>(1, 0)));
}

TEST(StreamCompile, ArithmeticImmediatesAndJumpFields) {
    Compiled c;
    Script s;
    s.ImmediateCue()
        .Arithmetic(501, 300, 1003, 1, 2, 3)   // VarSet v3 = -(3 * 10^12) + 1 * 10^8 + 2 * 10^4 + 3
        .Arithmetic(401, 300, 0, 0, 0, 0)      // VarDiv v3 by an immediate 0
        .Arithmetic(600, 405)                  // VarRandom v4 from variable 5
        .Jump(3102, 12345, 500)                // call, condition 3 on variable 5, book 2
        .Jump(3000, 12345, 0)                  // variable 0: no condition
        .Jump(200, 0, 0)                       // return
        .EndImmediateCue();
    ASSERT_EQ(c.Compile(s), 1);
    const StreamCue& q = c.loaded.cues[0];
    // An immediate cue has mode 1 where a timed cue has 0, and its end behaviour is 2 although the
    // script gives none.
    EXPECT_EQ(q.mode, 1);
    EXPECT_EQ(q.endBehaviour, 2);
    // Six codes give six events. The division by an immediate 0 is compiled like the others and is
    // left to the arithmetic at run time.
    ASSERT_EQ(q.sequential.size(), 6u);
    EXPECT_EQ(q.sequential[0].op, StreamOp::kVarSet);
    // The sign covers the first group alone: 1003 gives -3 * 10^12 and the other groups are added,
    // which makes -2999899979997.
    EXPECT_EQ(q.sequential[0].value, -3000000000000ll + 100000000ll + 20000 + 3);
    EXPECT_EQ(q.sequential[0].destination, 3);
    EXPECT_TRUE(q.sequential[0].immediate);
    EXPECT_FALSE(q.sequential[2].immediate);
    EXPECT_EQ(q.sequential[2].source, 5);
    EXPECT_EQ(q.sequential[3].op, StreamOp::kCallTo);
    // 3102 is read by digits: thousands 3 is the condition, hundreds 1 makes it a call and units 2
    // is the book. The hundreds of the last operand, 500, name variable 5.
    EXPECT_EQ(q.sequential[3].condition, 3);
    EXPECT_EQ(q.sequential[3].variable, 5);
    EXPECT_EQ(q.sequential[3].book, 2);
    EXPECT_EQ(q.sequential[3].target, 12345u);
    EXPECT_EQ(q.sequential[4].condition, 0);
    EXPECT_EQ(q.sequential[5].op, StreamOp::kReturnFrom);
}
