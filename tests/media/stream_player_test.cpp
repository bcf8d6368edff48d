/*
 * Plays whole streams against recording devices and checks what the player did and when. A test
 * builds scenes, installs them in a StreamRig, opens the stream and calls Run, which moves the
 * clock on by 5 ms and then calls OnTimer for as long as the host's timer is on. The results are
 * read from the log, whose lines start with the time, and from the player's variables, cues and
 * areas. The clock stands at 1000 when a stream is opened, so an event due at 200 ms appears at
 * 1200 or at a tick soon after. Jump targets are positions inside a script, so some tests first
 * build a script of the same length to measure where the next cue begins.
 */
#include "media/stream_player.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

using namespace mediawriter;

namespace {

// Lines of the log that contain `needle`, each with its time.
std::vector<std::string> Lines(const EventLog& log, const std::string& needle) {
    std::vector<std::string> out;
    // Any line containing the text counts, in log order, so "wave" also collects the open, write,
    // reset and close lines.
    for (const std::string& l : log.lines)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace

// Results wrap in 64 bits instead of overflowing, and division cuts towards zero, so -7 / 2 is -3.
// INT64_MIN / -1 has no 64-bit result and would trap on many machines; here it gives INT64_MIN
// again.
TEST(StreamArithmetic, WrapsAndKeepsTheDestinationOnZeroDivisors) {
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarDiv, 7, 0), 7);
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarDiv, -7, 2), -3);
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarDiv, INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarAdd, INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarSub, INT64_MIN, 1), INT64_MAX);
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarMul, INT64_MAX, 2), -2);
    EXPECT_EQ(StreamArithmetic(StreamOp::kVarSet, 5, -9), -9);
    // r / (32767 / 10): 0 to 10, 10 only for the topmost values
    EXPECT_EQ(StreamRandomValue(0, true, 9), 0);
    // The step is 32767 / 10 = 3276. 32760 / 3276 is exactly 10, while 32755 / 3276 stays just
    // below and is cut to 9.
    EXPECT_EQ(StreamRandomValue(32760, true, 9), 10);
    EXPECT_EQ(StreamRandomValue(32755, true, 9), 9);
    EXPECT_EQ(StreamRandomValue(32767, true, 32767), 32767);  // a zero divisor counts as 1
    // As a signed 32-bit number the source is -1, and adding one gives 0, which cannot be divided
    // by. The raw value comes back unchanged.
    EXPECT_EQ(StreamRandomValue(100, true, 0xFFFFFFFFll), 100);
    EXPECT_EQ(StreamRandomValue(32767, false, 10), 10);
    // Without an immediate operand the value is scaled instead: 16384 * 100 / 32767 is a little
    // over 50 and is cut to 50.
    EXPECT_EQ(StreamRandomValue(16384, false, 100), 50);
    // signed 32-bit: negative sources give negative values, sign-extended
    EXPECT_EQ(StreamRandomValue(32767, false, -1), -1);
    EXPECT_EQ(StreamRandomValue(100, false, -1), 0);
    EXPECT_EQ(StreamRandomValue(8191, true, -5), -1);  // 8191 / (32767 / -4)
    // The source is first cut to 32 bits, leaving 0x80000000. Three times that wraps to INT32_MIN,
    // and dividing by 32767 gives -65538.
    EXPECT_EQ(StreamRandomValue(3, false, 0x180000000ll), -65538);  // 3 * 0x80000000 wraps to INT32_MIN
    StreamRandom random;
    random.Seed(12345);
    for (int i = 0; i < 1000; ++i) {
        int r = random.Next();
        // The formulas above are built on a raw value from 0 to 32767, so a generator leaving that
        // range would break the bounds of the results.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    // Conditions 1 to 6 are greater than, at least, equal to, not equal to, at most and less than
    // zero. Codes 0 and 7 hold for every value tried here.
    for (int c = 0; c <= 7; ++c) {
        bool expected[3];  // for -1, 0, 1
        switch (c) {
            case 1: expected[0] = false, expected[1] = false, expected[2] = true; break;
            case 2: expected[0] = false, expected[1] = true, expected[2] = true; break;
            case 3: expected[0] = false, expected[1] = true, expected[2] = false; break;
            case 4: expected[0] = true, expected[1] = false, expected[2] = true; break;
            case 5: expected[0] = true, expected[1] = true, expected[2] = false; break;
            case 6: expected[0] = true, expected[1] = false, expected[2] = false; break;
            default: expected[0] = expected[1] = expected[2] = true; break;
        }
        // Adding 1 turns the values -1 to 1 into the indices 0 to 2.
        for (int v = -1; v <= 1; ++v) EXPECT_EQ(StreamCondition(c, v), expected[v + 1]) << c << " " << v;
    }
}

// A two-scene stream played start to end: the device log over simulated time.
TEST(StreamPlayer, RecordedRunOfAChainedStream) {
    StreamRig rig;
    StreamBuilder b(true, 2, 64, 32);
    b.AddScene(512, 8192);
    b.AddScene(512, 8192);
    uint32_t p1 = b.AddPicture(0, SmallBmp(16, 8));
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(2205, 0x80));  // 200 ms
    uint32_t wav = b.AddData(0, fmt);
    uint32_t p2 = b.AddPicture(1, SmallBmp(16, 8));
    Script s0;
    s0.TimedCue(3)
        .Picture(100, 0, 0, 16, 8, p1).Effect(3, 1, 0, 4)  // wipe down over 40 ms
        .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wav, wav + uint32_t(fmt.size()))
        .EndTimedCue();
    Script s1;
    s1.TimedCue(1).Picture(100, 16, 8, 16, 8, p2).EndTimedCue();
    b.SetScript(0, s0);
    b.SetScript(1, s1);
    b.SetNext(0, b.SceneStart(1));
    // The chained cue finds the second scene through this record. No jump in the script leads
    // there.
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(2000);
    EXPECT_FALSE(rig.host.timer);  // end behaviour 1 stopped it
    EXPECT_EQ(rig.player.CurrentScene().position, b.SceneStart(1));
    // The wipe starts on the tick at 1010 and uncovers a row every 40 / 8 = 5 ms, so the first
    // shows at 1015 and the seventh at 1045. The full picture follows at 1050 and is copied to the
    // back buffer at 1055. The second scene is due at 1200 and its first event runs on the tick
    // after. Its picture has no effect, so 10 ms lie between its show and the copy.
    std::vector<std::string> expected = {
        "1000 resize 64x32",
        "1000 title book 1",
        "1000 wave open 1ch 8bit 11025",
        "1000 wave write 2205",
        "1005 palette 4",
        // the wipe uncovers 8 rows over 40 ms, one band per tick
        "1015 view part 0,0 16x1 at 0,0",
        "1020 view part 0,1 16x1 at 0,1",
        "1025 view part 0,2 16x1 at 0,2",
        "1030 view part 0,3 16x1 at 0,3",
        "1035 view part 0,4 16x1 at 0,4",
        "1040 view part 0,5 16x1 at 0,5",
        "1045 view part 0,6 16x1 at 0,6",
        "1050 view stretch 0,0 16x8 colours 4",
        "1055 back stretch 0,0 16x8 colours 4",
        // the next cue at the sound's end (200 ms after the start)
        "1205 palette 4",
        "1210 view stretch 16,8 16x8 colours 4",
        "1220 back stretch 16,8 16x8 colours 4",
    };
    std::vector<std::string> drawn;
    // Keeps the lines that matter for this timeline, so other log entries do not have to be listed
    // above.
    for (const std::string& l : rig.log.lines)
        if (l.find("wave") != std::string::npos || l.find("palette") != std::string::npos ||
            l.find("part") != std::string::npos || l.find("stretch") != std::string::npos ||
            l.find("resize") != std::string::npos || l.find("title") != std::string::npos)
            drawn.push_back(l);
    EXPECT_EQ(drawn, expected) << rig.log.Text();
    // Setting the environment variable SHOW_LOG prints the full log, which helps when a time in
    // the list has shifted.
    if (getenv("SHOW_LOG")) printf("%s", rig.log.Text().c_str());
}

namespace {

// One scene with the given script built by `make(builder, script)`.
template <class Make>
Bytes OneScene(Make make, bool strm = true) {
    StreamBuilder b(strm, 1, 64, 32);
    b.AddScene(1024, 16384);
    Script s;
    // The callback gets the builder as well as the script, because pictures and sounds must be
    // added first to learn the positions that the script words carry.
    make(b, s);
    b.SetScript(0, s);
    return b.Build();
}

}  // namespace

TEST(StreamPlayer, TimedEventAfterTwoSequentialEventsFiresAt1200Ms) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t p = b.AddPicture(0, SmallBmp());
        uint32_t wav = b.AddData(0, Bytes(110, 0x80));
        s.TimedCue(1)
            .Picture(100, 0, 0, 16, 8, p).Effect(1, 0, 0, 50)
            .Picture(100, 0, 0, 16, 8, p).Effect(2, 0, 0, 50)
            .WaveSound(100, 2, 0, 0, 0, 0, 0, 0, 12, wav, wav + 110)
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(3000);
    // The two dissolves take 500 ms each and the sound comes 200 ms after them: 1000 + 500 + 500 +
    // 200 = 2200.
    EXPECT_EQ(Lines(rig.log, "wave write"), (std::vector<std::string>{"2200 wave write 110"}));
    // the dissolves step through the patterns as time passes
    std::vector<std::string> dissolves = Lines(rig.log, "dissolve");
    ASSERT_FALSE(dissolves.empty());
    // The patterns run from 0 to 16 over the dissolve, so seeing both ends shows that it was
    // neither cut short nor started late.
    EXPECT_NE(dissolves.front().find("pattern 0"), std::string::npos);
    EXPECT_NE(dissolves.back().find("pattern 16"), std::string::npos);
    EXPECT_FALSE(rig.host.timer);
}

TEST(StreamPlayer, JumpConditionOnVariableFive) {
    for (int variable5 : {0, 1}) {
        for (int w3 : {500, 0}) {
            StreamRig rig;
            StreamBuilder b(true, 1, 64, 32);
            b.AddScene(1024, 1024);
            Script s;
            s.TimedCue(1).Jump(3000, 0, w3).Arithmetic(501, 100, 0, 0, 0, 1).EndTimedCue();
            size_t targetWord = s.size();
            s.TimedCue(1).Arithmetic(501, 200, 0, 0, 0, 7).EndTimedCue();
            // patch the jump's target now that the second cue's position is known
            Script final;
            final.TimedCue(1).Jump(3000, b.WordPosition(0, targetWord), w3).Arithmetic(501, 100, 0, 0, 0, 1).EndTimedCue();
            final.TimedCue(1).Arithmetic(501, 200, 0, 0, 0, 7).EndTimedCue();
            // The target was measured in the first script, so it is right only if the patched
            // script has exactly the same number of words.
            ASSERT_EQ(final.size(), s.size());
            b.SetScript(0, final);
            rig.Install(1, b.Build());
            ASSERT_EQ(rig.Open(), 1);
            // Set between Open and Run, because the jump is evaluated on a timer tick and has not
            // run yet.
            rig.player.SetVariable(5, variable5);
            rig.Run(500);
            // Condition 3 asks for zero, so with 500 the jump is taken when variable 5 is 0. With
            // 0 as the last operand there is no condition and the jump is taken in both rounds.
            bool jumps = w3 == 0 || variable5 == 0;
            // A taken jump skips the rest of the first cue and sets variable 2. Otherwise variable
            // 1 is set and end behaviour 1 stops playing before the second cue is reached.
            EXPECT_EQ(rig.player.Variable(2), jumps ? 7 : 0) << variable5 << " " << w3;
            EXPECT_EQ(rig.player.Variable(1), jumps ? 0 : 1) << variable5 << " " << w3;
        }
    }
}

TEST(StreamPlayer, CallsNestSixteenDeepThenStop) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        s.TimedCue(1).Jump(100, b.WordPosition(0, 0), 0).EndTimedCue();  // calls its own cue
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(1000);
    // Every pass pushes one more return position. After sixteen the next call is refused and the
    // timer goes off, so a script that calls itself cannot grow the stack without end.
    EXPECT_EQ(rig.player.CallDepth(), 16u);
    EXPECT_FALSE(rig.host.timer);
}

TEST(StreamPlayer, ReturnContinuesAfterTheCall) {
    StreamRig rig;
    StreamBuilder b(true, 1, 64, 32);
    b.AddScene(1024, 1024);
    auto script = [&](uint32_t target) {
        Script s;
        s.TimedCue(1).Jump(100, target, 0).Arithmetic(501, 100, 0, 0, 0, 5).EndTimedCue();
        return s;
    };
    // A jump takes the same number of words whatever its target, so the size measured with target
    // 0 is also where the called cue will start.
    size_t calleeWord = script(0).size();
    Script s = script(b.WordPosition(0, calleeWord));
    s.TimedCue(1).Arithmetic(501, 200, 0, 0, 0, 9).Jump(200, 0, 0).EndTimedCue();
    b.SetScript(0, s);
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(500);
    EXPECT_EQ(rig.player.Variable(2), 9);
    // The arithmetic stands right after the call in the same cue, so the 5 shows that the return
    // resumed at the following event and did not start the cue again.
    EXPECT_EQ(rig.player.Variable(1), 5);
    EXPECT_EQ(rig.player.CallDepth(), 0u);
    EXPECT_FALSE(rig.host.timer);
}

TEST(StreamPlayer, ReturnWithoutACallStopsPlaying) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder&, Script& s) {
        s.TimedCue(2).Jump(200, 0, 0).Arithmetic(501, 100, 0, 0, 0, 5).EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(200);
    EXPECT_FALSE(rig.host.timer);
    // With nothing to return to, playing ends at once, and the arithmetic behind the return does
    // not run.
    EXPECT_EQ(rig.player.Variable(1), 0);
}

TEST(StreamPlayer, VariablesOverATimedRun) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder&, Script& s) {
        s.TimedCue(1)
            .Arithmetic(501, 100, 0, 0, 0, 7)   // v1 = 7
            .Arithmetic(400, 102)               // v1 /= v2 (0): unchanged
            .Arithmetic(501, 300, 1003, 0, 0, 0)  // v3 = -3 * 10^12
            .Arithmetic(100, 301)               // v3 += v1
            .Arithmetic(601, 400, 0, 0, 0, 9)   // v4 = random 0-10
            .Arithmetic(101, 2100, 0, 0, 0, 1)  // variable 21 does not exist: nothing
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(200);
    EXPECT_EQ(rig.player.Variable(1), 7);
    // The immediate set had written -3 * 10^12 with no further groups, and adding variable 1
    // brings in the 7. The earlier division by variable 2, which is 0, must have left that 7
    // alone.
    EXPECT_EQ(rig.player.Variable(3), -3000000000000ll + 7);
    // The operand 9 allows results up to 10 and not 9, because the step 32767 / 10 is cut to 3276
    // and the topmost raw values reach one more.
    EXPECT_GE(rig.player.Variable(4), 0);
    EXPECT_LE(rig.player.Variable(4), 10);
}

TEST(StreamPlayer, JumpIntoAnotherBookHandsItOverAndClosesTheStream) {
    for (int book : {2, 3, 9}) {
        StreamRig rig;
        rig.Install(1, OneScene([&](StreamBuilder&, Script& s) {
            // The arithmetic after the jump shows whether the stream went on: it runs unless the
            // window was closed.
            s.TimedCue(1).Jump(book, 4096 + 10, 0).Arithmetic(501, 100, 0, 0, 0, 1).EndTimedCue();
        }));
        ASSERT_EQ(rig.Open(), 1);
        rig.Run(200);
        if (book == 9) {  // no such entry: the jump does nothing
            EXPECT_TRUE(rig.host.jumps.empty());
            EXPECT_EQ(rig.player.Variable(1), 1);
            continue;
        }
        ASSERT_EQ(rig.host.jumps.size(), 1u) << book;
        const SearchHit& hit = *rig.host.jumps[0];
        EXPECT_EQ(hit.subbook, rig.Book(book));
        EXPECT_EQ(hit.textPosition, 4106u);
        EXPECT_EQ(hit.count, 1u);
        EXPECT_EQ(hit.flags, 0x02);
        // a dictionary closes the stream window; another stream book does not
        EXPECT_EQ(rig.host.closed, book == 2) << book;
        EXPECT_EQ(rig.player.Variable(1), book == 2 ? 0 : 1) << book;
    }
}

TEST(StreamPlayer, SecondStreamReplacesTheFirst) {
    StreamRig rig;
    // A full second of sound is still on the device when the second stream is opened after 20 ms,
    // so the replacement has something to take back.
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(11025, 0x80));
    rig.Install(1, OneScene([&](StreamBuilder& b, Script& s) {
        uint32_t wav = b.AddData(0, fmt);
        s.TimedCue(1).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wav, wav + uint32_t(fmt.size())).EndTimedCue();
    }));
    StreamBuilder other(true, 1, 200, 100);
    other.AddScene(64, 64);
    Script s;
    s.TimedCue(1).Arithmetic(501, 100, 0, 0, 0, 3).EndTimedCue();
    other.SetScript(0, s);
    rig.Install(3, other.Build());
    ASSERT_EQ(rig.Open(1), 1);
    rig.player.SetVariable(7, 42);
    rig.Run(20);
    EXPECT_TRUE(rig.wave.open);
    rig.log.lines.clear();
    ASSERT_EQ(rig.Open(3), 1);
    EXPECT_FALSE(rig.wave.open);
    EXPECT_EQ(rig.player.Stream(), rig.Book(3));
    EXPECT_EQ(rig.player.File().width, 200u);
    // Opening another stream starts the variables afresh, so the 42 set for the first one must be
    // gone.
    EXPECT_EQ(rig.player.Variable(7), 0);
    EXPECT_TRUE(rig.log.Has("wave close"));
    EXPECT_TRUE(rig.log.Has("resize 200x100"));
    EXPECT_TRUE(rig.log.Has("title book 3"));
    rig.Run(100);
    EXPECT_EQ(rig.player.Variable(1), 3);
    // a stream that cannot be opened leaves nothing open
    EXPECT_EQ(rig.Open(2), 0);
    // No stream file is installed for book 2. The stream of book 3 was open until this call, so a
    // failed Open also gives up the stream before it.
    EXPECT_FALSE(rig.player.IsOpen());
}

TEST(StreamPlayer, ClickableSoundAreaPlaysAndLeavesThePresentationStopped) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t p = b.AddPicture(0, SmallBmp());
        uint32_t wav = b.AddData(0, Bytes(500, 0x80));
        s.TimedCue(2).Picture(100, 0, 0, 16, 8, p)
            .WaveSound(1120, 0, 10, 10, 20, 20, 0, 0, 12, wav, wav + 500)  // frame while over it
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(100);
    EXPECT_FALSE(rig.log.Has("wave write"));  // thousands digit 1: nothing timed
    rig.log.lines.clear();
    rig.player.MouseMove(5, 5);   // outside: nothing
    EXPECT_TRUE(rig.log.lines.empty());
    rig.player.MouseMove(15, 15);  // over it
    rig.player.Paint();
    EXPECT_TRUE(rig.log.Has("frame 10,10 20x20 0,0,255 width 2"));
    // The area starts at 10,10 and measures 20 by 20, so its far corner lies at 30,30.
    rig.player.ButtonDown(30, 30);  // the edge counts as inside
    // State 2 is a pressed area. State 0 is idle, 1 has the pointer over it and 3 is fixed.
    EXPECT_EQ(rig.player.CurrentCue()->areas[0].state, 2);
    // The sound starts on release. The press before it changed just the state of the area.
    rig.player.ButtonUp(30, 30);
    EXPECT_TRUE(rig.log.Has("wave write 500"));
    EXPECT_FALSE(rig.host.timer);
    rig.player.MouseMove(50, 50);
    EXPECT_EQ(rig.player.CurrentCue()->areas[0].state, 0);
}

// A click that leads to another cue leaves no frame of the pressed area
// behind: the area goes idle and the view is repainted from the back buffer.
TEST(StreamPlayer, AreaLeftByItsClickGoesIdleAndItsFrameWithIt) {
    StreamRig rig;
    StreamBuilder b(true, 1, 64, 32);
    b.AddScene(1024, 16384);
    uint32_t p = b.AddPicture(0, SmallBmp());
    Script probe;  // where the second cue starts
    // Has the same codes as the first cue below, so its size in words is where the second cue
    // begins.
    probe.TimedCue(2).Picture(100, 0, 0, 16, 8, p).AreaJump(1022, 0, 10, 10, 20, 20, 0, 0, 1).EndTimedCue();
    const uint32_t second = b.WordPosition(0, probe.size());
    Script s;
    s.TimedCue(2).Picture(100, 0, 0, 16, 8, p).AreaJump(1022, 0, 10, 10, 20, 20, 0, 0, second).EndTimedCue();
    s.TimedCue(2).Picture(100, 16, 8, 16, 8, p).EndTimedCue();
    b.SetScript(0, s);
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(100);
    // The pointer is used again after the click. That works because the click leads to a cue of
    // the same scene, so the scene's list of cues stays loaded.
    StreamCue* first = rig.player.CurrentCue();
    ASSERT_EQ(first->areas.size(), 1u);
    rig.player.ButtonDown(15, 15);
    rig.player.Paint();
    EXPECT_TRUE(rig.log.Has("frame 10,10 20x20 0,128,64 width 2"));  // pressed
    rig.log.lines.clear();
    // The release follows the jump straight away, with no tick in between, so the pressed area
    // must be put back to idle before its cue is left.
    rig.player.ButtonUp(15, 15);
    EXPECT_EQ(rig.player.CurrentScene().currentCue, 1);
    EXPECT_EQ(first->areas[0].state, 0);
    EXPECT_TRUE(rig.log.Has("invalidate"));
    rig.log.lines.clear();
    rig.player.Paint();
    EXPECT_FALSE(rig.log.Has("frame"));
}

TEST(StreamPlayer, ClickableAreaStateChanges) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t p = b.AddPicture(0, SmallBmp(8, 8));
        s.TimedCue(2).Picture(100, 0, 0, 16, 8, p)
            .AreaJump(0, 0, 0, 0, 10, 10, 0, 0, 0)          // block 0: no area
            .AreaJump(32, 0, 0, 0, 10, 10, p, p, b.SceneStart(0))  // normal picture over it, frame pressed
            .AreaJump(10, 0, 20, 0, 10, 10, p, 0, b.SceneStart(0))  // fixed
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(100);
    StreamCue* cue = rig.player.CurrentCue();
    ASSERT_EQ(cue->areas.size(), 2u);
    StreamHotArea& a = cue->areas[0];
    // The digits of 32 ask for the area's own picture under the pointer and a frame when pressed,
    // and they are stored as two flag bits that add up to 9.
    EXPECT_EQ(a.flags, 1 | 8);
    EXPECT_EQ(cue->areas[1].state, 3);
    // Each row gives the state before, a press or else a plain move, whether the pointer is
    // inside, and the state after. A press outside leaves an idle area alone, yet an area in state
    // 1 becomes pressed wherever the press lands. A plain move takes a pressed area back to 1 or
    // 0.
    struct Step { int state; bool down; bool inside; int next; } steps[] = {
        {0, false, false, 0}, {0, false, true, 1}, {0, true, true, 2},
        {1, false, true, 1}, {1, false, false, 0}, {1, true, true, 2}, {1, true, false, 2},
        {2, true, true, 2}, {2, true, false, 0}, {2, false, true, 1}, {2, false, false, 0},
    };
    for (const Step& st : steps) {
        // The state is written directly so that each row stands alone and does not depend on the
        // one before.
        a.state = st.state;
        int x = st.inside ? 5 : 50;
        if (st.down) rig.player.ButtonDown(x, 5);
        else rig.player.MouseMove(x, 5);
        EXPECT_EQ(a.state, st.next) << st.state << st.down << st.inside;
        // The fixed area must stay in state 3 whatever the pointer does to its neighbour.
        EXPECT_EQ(cue->areas[1].state, 3);
    }
    rig.log.lines.clear();
    a.state = 2;
    rig.player.Paint();
    EXPECT_TRUE(rig.log.Has("frame 0,0 10x10 0,128,64 width 2"));
    // The picture is 8 by 8 in an area of 10 by 10 that starts at 20,0, which leaves one pixel on
    // each side and puts it at 21,1.
    EXPECT_TRUE(rig.log.Has("view part 0,0 8x8 at 21,1"));  // the fixed area's picture, centred
    // The pointer shows the link cursor over both areas, edges included.
    EXPECT_TRUE(rig.player.AreaAt(5, 5) && rig.player.AreaAt(10, 10) && rig.player.AreaAt(25, 5));
    // The first area ends at 10 and the second starts at 20, so 15 falls in the gap, and 11 lies
    // one pixel below both.
    EXPECT_FALSE(rig.player.AreaAt(15, 5) || rig.player.AreaAt(5, 11));
}

// A repaint copies the back buffer over what a wipe uncovered so far: its
// next run draws all of it again, then goes on band by band.
TEST(StreamPlayer, RepaintDuringAWipeDrawsItsBandsAgain) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t p = b.AddPicture(0, SmallBmp(16, 8));
        s.TimedCue(1).Picture(100, 0, 0, 16, 8, p).Effect(3, 1, 0, 8).EndTimedCue();  // 80 ms
    }));
    ASSERT_EQ(rig.Open(), 1);
    // The wipe starts at 1010, so at 1045 it has run for 35 ms and uncovered three rows, the last
    // being row 2.
    rig.Run(45);
    EXPECT_TRUE(rig.log.Has("view part 0,2 16x1 at 0,2"));
    rig.log.lines.clear();
    rig.player.Paint();
    // On the tick at 1050 the wipe has run for 40 ms, so four rows are due. After the repaint they
    // are drawn as one band of 16x4 instead of row 3 alone.
    rig.Run(5);
    rig.Run(10);  // 10 ms a row
    const std::vector<std::string> expected = {"copy back 0,0 64x32", "view part 0,0 16x4 at 0,0",
                                               "view part 0,4 16x1 at 0,4"};
    std::vector<std::string> drawn;
    // Cuts off the time before the first space, since the order of the drawing matters here and
    // not the clock.
    for (const std::string& l : rig.log.lines) drawn.push_back(l.substr(l.find(' ') + 1));
    EXPECT_EQ(drawn, expected) << rig.log.Text();
}

TEST(StreamPlayer, PlayFromAPositionSwapsInItsScene) {
    StreamRig rig;
    StreamBuilder b(true, 2, 64, 32);
    b.AddScene(256, 256);
    b.AddScene(256, 256);
    Script s0;
    s0.TimedCue(1).Arithmetic(501, 100, 0, 0, 0, 1).EndTimedCue();
    Script s1;
    s1.TimedCue(1).Arithmetic(501, 200, 0, 0, 0, 2).EndTimedCue();
    size_t second = s1.size();
    s1.TimedCue(1).Arithmetic(501, 300, 0, 0, 0, 3).EndTimedCue();
    b.SetScript(0, s0);
    b.SetScript(1, s1);
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(100);
    EXPECT_EQ(rig.player.Variable(1), 1);
    rig.player.PlayFrom(0);  // nothing
    EXPECT_FALSE(rig.host.timer);
    // Two bytes past the start of the cue lies inside it, so playing has to begin at the cue that
    // holds the position.
    rig.player.PlayFrom(b.WordPosition(1, second) + 2);
    EXPECT_TRUE(rig.host.timer);
    rig.Run(100);
    EXPECT_EQ(rig.player.CurrentScene().position, b.SceneStart(1));
    // The first cue of the scene is skipped, so variable 2 stays 0 even though its scene was
    // loaded.
    EXPECT_EQ(rig.player.Variable(2), 0);
    EXPECT_EQ(rig.player.Variable(3), 3);
}

TEST(StreamPlayer, SelectionStreamAreasJumpToBooks) {
    StreamRig rig;
    rig.Root().bcdField1 = 1;  // the first subbook is the selection subbook
    rig.Install(1, OneScene([](StreamBuilder&, Script& s) {
        // With edges counting as inside, an area of no size can still be hit at its one point,
        // 0,0.
        s.TimedCue(2).AreaJumpBook(1000, 0, 0, 0, 0, 0, 2).EndTimedCue();  // an area of no size
    }, false), "Select");
    ASSERT_EQ(rig.Open(), 1);
    EXPECT_FALSE(rig.player.File().isStrm);
    // The areas are there as soon as the stream is open. No tick has run yet.
    ASSERT_EQ(rig.player.CurrentCue()->areas.size(), 1u);
    rig.player.ButtonUp(0, 0);
    ASSERT_EQ(rig.host.jumps.size(), 1u);
    EXPECT_EQ(rig.host.jumps[0]->subbook, rig.Book(2));
    EXPECT_EQ(rig.host.jumps[0]->textPosition, 0u);
    // Book 2 is a dictionary, so the jump from the selection stream closes the window, just as it
    // does from a playing stream.
    EXPECT_TRUE(rig.host.closed);
}

TEST(StreamPlayer, FillFadeAndPaletteOperations) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t p = b.AddPicture(0, SmallBmp());
        s.TimedCue(2).Picture(100, 0, 0, 16, 8, p)
            .Effect(0x80, 0, 1, 0).Picture(100, 0, 0, 16, 8, p)       // fill with colour 1
            .Effect(0x90, 0, 999, 0).Picture(100, 0, 0, 16, 8, p)     // colour 999 does not exist: black
            .Effect(0x81, 0, 0, 2).Picture(100, 0, 0, 16, 8, p)       // fade over 20 ms
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(300);
    // One picture with its fill takes 25 ms: a tick each for fill, palette and keep, and 10 ms for
    // the show. The fills therefore come at 1025 and 1050. The third waits for the 20 ms fade that
    // starts at 1075.
    EXPECT_EQ(Lines(rig.log, "view fill"), (std::vector<std::string>{
        "1025 view fill 3,2,1", "1050 view fill 0,0,0", "1095 view fill 0,0,0"}));
    // The fade steps through its patterns by elapsed time: 5 ms of 20 is a quarter of 16 patterns,
    // so every tick moves on by 4.
    EXPECT_EQ(Lines(rig.log, "fade"), (std::vector<std::string>{
        "1075 fade pattern 1", "1080 fade pattern 5", "1085 fade pattern 9", "1090 fade pattern 13"}));
    EXPECT_EQ(rig.log.Count("palette 4"), 4);
    EXPECT_EQ(rig.player.Palette().size(), 4u);
    // The file stores blue, green and red as 1, 2 and 3, while a palette entry puts red first. The
    // fill colour 3,2,1 above is this same entry.
    EXPECT_EQ(rig.player.Palette()[1], (PaletteEntry{3, 2, 1, 0}));
}

TEST(StreamPlayer, SoundsOfTheNextSceneAreQueuedAheadAndPlayedOnce) {
    StreamRig rig;
    StreamBuilder b(true, 2, 64, 32);
    b.AddScene(256, 4096);
    b.AddScene(256, 4096);
    Bytes a = WaveFmtData(1, 11025, 8, Bytes(2205, 0x80));  // 200 ms
    Bytes c = WaveFmtData(1, 11025, 8, Bytes(1000, 0x80));
    uint32_t wa = b.AddData(0, a), wc = b.AddData(1, c);
    Script s0;
    s0.TimedCue(3).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wa, wa + uint32_t(a.size())).EndTimedCue();
    Script s1;
    s1.TimedCue(1).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wc, wc + uint32_t(c.size())).EndTimedCue();
    b.SetScript(0, s0);
    b.SetScript(1, s1);
    b.SetNext(0, b.SceneStart(1));
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(1000);
    // queued at D / 5 = 40 ms, the next scene taken at 200 ms without writing again
    EXPECT_EQ(Lines(rig.log, "wave"), (std::vector<std::string>{"1000 wave open 1ch 8bit 11025", "1000 wave write 2205",
                                                                 "1040 wave write 1000"}));
    // The second scene was entered and its sound had already been written at 1040, so starting its
    // cue must not write it a second time.
    EXPECT_EQ(rig.player.CurrentScene().position, b.SceneStart(1));
    EXPECT_FALSE(rig.host.timer);
}

TEST(StreamPlayer, ReloadingASceneTakesItsQueuedSamplesBackFirst) {
    StreamRig rig;
    StreamBuilder b(true, 3, 64, 32);
    for (int i = 0; i < 3; ++i) b.AddScene(256, 16384);
    Bytes a = WaveFmtData(1, 11025, 8, Bytes(11025, 0x80));  // a second: still playing at the jumps
    uint32_t wa = b.AddData(0, a);
    Script s0;
    // The jump follows the sound directly, so the player leaves the scene while the device still
    // holds its samples.
    s0.TimedCue(2).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wa, wa + uint32_t(a.size()))
        .Jump(0, b.SceneStart(1), 0).EndTimedCue();
    Script s1;
    s1.TimedCue(2).Jump(0, b.SceneStart(2), 0).EndTimedCue();
    Script s2;
    s2.TimedCue(1).Arithmetic(501, 100, 0, 0, 0, 1).EndTimedCue();
    b.SetScript(0, s0);
    b.SetScript(1, s1);
    b.SetScript(2, s2);
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(500);
    EXPECT_EQ(rig.player.Variable(1), 1);
    EXPECT_EQ(rig.player.CurrentScene().position, b.SceneStart(2));
    // the buffer of scene 0 (its samples on the device) was reused for scene 2
    // only after the device gave them back
    std::vector<std::string> wave = Lines(rig.log, "wave");
    // The three lines are the open, the one write and the reset. Loading over the samples without
    // that reset would leave the device reading memory that now holds another scene.
    ASSERT_EQ(wave.size(), 3u);
    EXPECT_NE(wave[1].find("wave write 11025"), std::string::npos);
    EXPECT_NE(wave[2].find("wave reset"), std::string::npos);
    EXPECT_TRUE(rig.wave.queued.empty());
}

TEST(StreamPlayer, TimedCdAndRepeatedWaveSounds) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t wav = b.AddData(0, Bytes(110, 0x80));  // 9 ms
        s.TimedCue(1)
            .CdSound(0, 1, 0, 0, 0, 0, 3, 2, 50, 0, 20)                   // track 3 from 2:50 for 0:20, at 100 ms
            .WaveSound(2100, 3, 0, 0, 0, 0, 0, 0, 12, wav, wav + 110)    // at 300 ms and again after its length
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(1000);
    // 20 seconds from 2:50 end at 3:10, with the track number in front. The CD is stopped at 1300,
    // the moment the wave sound starts.
    EXPECT_EQ(Lines(rig.log, "cd"), (std::vector<std::string>{"1100 cd open Q:", "1100 cd play 3:02:50:0 to 3:03:10:0",
                                                              "1300 cd stop", "1300 cd close"}));
    // Thousands digit 2 makes the sound repeat. Its 9 ms end at 1309, so the repeat falls on the
    // next 5 ms tick, 1310.
    EXPECT_EQ(Lines(rig.log, "wave write"), (std::vector<std::string>{"1300 wave write 110", "1310 wave write 110"}));
}

TEST(StreamPlayer, ImmediateCueRunsWholeOnEveryTickAndStartsAgain) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder&, Script& s) {
        s.ImmediateCue().Arithmetic(101, 100, 0, 0, 0, 1).Arithmetic(101, 200, 0, 0, 0, 2).EndImmediateCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(100);  // 20 ticks, one pass each
    // Both additions run in the same tick, so after 20 ticks the sums are 20 * 1 and 20 * 2. In a
    // timed cue the events would be spread over several ticks.
    EXPECT_EQ(rig.player.Variable(1), 20);
    EXPECT_EQ(rig.player.Variable(2), 40);
    EXPECT_TRUE(rig.host.timer);
}

TEST(StreamPlayer, CloseStreamEndsTheWindowWithoutTouchingTheStateAfterwards) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder&, Script& s) {
        // Condition 4 asks for a value other than zero and variable 1 is still 0, so a jump that
        // obeyed its condition would not be taken.
        s.TimedCue(2).Jump(4300, 0, 100).Jump(300, 0, 0).Arithmetic(501, 200, 0, 0, 0, 1).EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(100);
    EXPECT_TRUE(rig.host.closed);  // the close ignores its condition
    EXPECT_FALSE(rig.host.timer);
    EXPECT_EQ(rig.player.Variable(2), 0);
    // A second close stands next in the cue. The count of one shows that no further event was run
    // once the window had closed.
    EXPECT_EQ(rig.log.Count("close window"), 1);
}

TEST(StreamPlayer, SceneThatCannotBeCompiledLeavesTheStreamStill) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder&, Script& s) {
        s.TimedCue(2).Picture(100, 0, 0, 8, 8, 99999).EndTimedCue();
    }));
    // Opening succeeds although the picture position lies outside the scene. Compiling the scene
    // is what fails, so the stream counts as open but its timer is not started.
    ASSERT_EQ(rig.Open(), 1);
    EXPECT_TRUE(rig.player.IsOpen());
    EXPECT_FALSE(rig.host.timer);
    rig.player.Paint();  // paints the black back buffer, nothing else
    EXPECT_TRUE(rig.log.Has("copy back 0,0 64x32"));
}

TEST(StreamPlayer, BitmapInfoCarriesTheColourCountTheHeaderAsksFor) {
    // the picture asks for 256 colours (8 bits, colours-used 0) but stores 4:
    // the colour table handed to the canvas has 256 entries, the rest zero
    StreamRig rig;
    struct Canvas : FakeCanvas {
        using FakeCanvas::FakeCanvas;
        void StretchPicture(StreamSurface s, const DibImage& image, MediaRect target) override {
            FakeCanvas::StretchPicture(s, image, target);
            // Copies the colour table during the call, so the check afterwards does not depend on
            // how long the image's memory lives.
            lastColours.assign(image.colours, image.colours + size_t(image.colourCount) * 4);
        }
        std::vector<uint8_t> lastColours;
    } canvas(rig.log);
    StreamPlayer player(rig.host, canvas, &rig.wave, nullptr);
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        BmpShape shape;
        shape.width = 8;
        shape.height = 8;
        shape.tableEntries = 4;
        uint32_t p = b.AddPicture(0, BmpFile(shape));
        s.TimedCue(1).Picture(100, 0, 0, 8, 8, p).EndTimedCue();
    }));
    ASSERT_EQ(player.Open(rig.Book(1), rig.Book(1)), 1);
    // Ticks the local player by hand, because the rig's Run would drive the rig's own player with
    // its ordinary canvas.
    for (int i = 0; i < 20 && rig.host.timer; ++i) {
        rig.host.now += 5;
        player.OnTimer();
    }
    // 256 entries of 4 bytes. Code that reads the table by the header's count would run past its
    // end if just the 4 stored entries were passed on.
    ASSERT_EQ(canvas.lastColours.size(), 1024u);
    EXPECT_EQ(canvas.lastColours[4], 1);   // entry 1 as stored: blue 1
    // Entry 1 covers bytes 4 to 7 in the order blue, green, red, so byte 6 is its red value.
    EXPECT_EQ(canvas.lastColours[6], 3);   // red 3
    EXPECT_EQ(canvas.lastColours[16], 0);  // entry 4 was not stored
    // The player's own palette keeps to the 4 colours that the file stores, apart from the 256
    // handed to the canvas.
    EXPECT_EQ(player.Palette().size(), 4u);
}

TEST(StreamPlayer, CueSoundsInAnotherFormatThanTheFirstAreNotWritten) {
    StreamRig rig;
    rig.Install(1, OneScene([](StreamBuilder& b, Script& s) {
        uint32_t w1 = b.AddData(0, Bytes(300, 0x80));
        uint32_t w2 = b.AddData(0, Bytes(400, 0x80));
        uint32_t w3 = b.AddData(0, Bytes(500, 0x80));
        s.TimedCue(1)
            .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 12, w1, w1 + 300)
            .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 10, w2, w2 + 400)  // 8 bits at 44100
            .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 12, w3, w3 + 500)
            .EndTimedCue();
    }));
    ASSERT_EQ(rig.Open(), 1);
    // The first sound sets the device's format. The 400 bytes in between are skipped and the
    // device is not opened again, while the third sound fits and is written. All of this happens
    // during Open, before any tick.
    EXPECT_EQ(Lines(rig.log, "wave"), (std::vector<std::string>{"1000 wave open 1ch 8bit 11025", "1000 wave write 300",
                                                                 "1000 wave write 500"}));
}

TEST(StreamPlayer, ReturnAfterTheLastEventStartsTheSceneAgain) {
    StreamRig rig;
    StreamBuilder b(true, 1, 64, 32);
    b.AddScene(1024, 1024);
    auto script = [&](uint32_t target) {
        Script s;
        // The call is the last event of its cue, so on return there is no event left to resume and
        // the scene begins again.
        s.TimedCue(2).Arithmetic(101, 100, 0, 0, 0, 1).Jump(100, target, 0).EndTimedCue();
        s.TimedCue(1).Arithmetic(101, 200, 0, 0, 0, 1).Jump(200, 0, 0).EndTimedCue();
        return s;
    };
    size_t callee = 0;
    {
        Script probe;
        probe.TimedCue(2).Arithmetic(101, 100, 0, 0, 0, 1).Jump(100, 0, 0).EndTimedCue();
        callee = probe.size();
    }
    b.SetScript(0, script(b.WordPosition(0, callee)));
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(200);  // 40 ticks: every round trip takes a few ticks
    EXPECT_GE(rig.player.Variable(1), 3);
    // The run may end between the call and the called cue's addition, so variable 2 can be one
    // behind variable 1.
    EXPECT_GE(rig.player.Variable(2), rig.player.Variable(1) - 1);
    // The return has to take its entry off the stack. Otherwise the depth would grow with each
    // round and reach the limit of sixteen.
    EXPECT_LE(rig.player.CallDepth(), 1u);
    EXPECT_TRUE(rig.host.timer);
}

TEST(StreamPlayer, ChainedScenesTakeBackSamplesStillQueuedFromTwoScenesAgo) {
    StreamRig rig;
    StreamBuilder b(true, 3, 64, 32);
    for (int i = 0; i < 3; ++i) b.AddScene(256, 4096);
    // The two sounds share one format, so the second can be written without opening the device
    // again. That leaves four lines in all: open, write, write and reset.
    Bytes a = WaveFmtData(1, 11025, 8, Bytes(1100, 0x80));
    uint32_t w0 = b.AddData(0, a), w1 = b.AddData(1, a);
    Script s0, s1, s2;
    s0.TimedCue(3).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, w0, w0 + uint32_t(a.size())).EndTimedCue();
    s1.TimedCue(3).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, w1, w1 + uint32_t(a.size())).EndTimedCue();
    s2.TimedCue(1).Arithmetic(501, 100, 0, 0, 0, 1).EndTimedCue();
    b.SetScript(0, s0);
    b.SetScript(1, s1);
    b.SetScript(2, s2);
    b.SetNext(0, b.SceneStart(1));
    b.SetNext(1, b.SceneStart(2));
    rig.Install(1, b.Build());
    ASSERT_EQ(rig.Open(), 1);
    rig.Run(1000);
    EXPECT_EQ(rig.player.Variable(1), 1);
    // the fake device never finishes a buffer: scene 0's samples are still
    // queued when its buffer is reused for scene 2, so the device is reset first
    std::vector<std::string> wave = Lines(rig.log, "wave");
    ASSERT_EQ(wave.size(), 4u) << rig.log.Text();
    EXPECT_NE(wave[1].find("wave write 1100"), std::string::npos);
    EXPECT_NE(wave[2].find("wave write 1100"), std::string::npos);
    EXPECT_NE(wave[3].find("wave reset"), std::string::npos);
    EXPECT_TRUE(rig.wave.queued.empty());
}

// A cue's sounds play when the cue starts, also when a timer event moves to
// it (the next cue after a silent one, a jump inside the scene).
TEST(StreamPlayer, CueReachedByATimerEventPlaysItsSounds) {
    for (bool byJump : {false, true}) {
        StreamRig rig;
        StreamBuilder b(true, 1, 64, 32);
        b.AddScene(256, 8192);
        uint32_t p = b.AddPicture(0, SmallBmp());
        Bytes a = WaveFmtData(1, 11025, 8, Bytes(1102, 0x80));
        uint32_t wa = b.AddData(0, a);
        Script s;
        if (byJump) {
            Script first;  // as long as the first cue, to find where the second starts
            first.TimedCue(2).Jump(0, 0, 0).EndTimedCue();
            s.TimedCue(2).Jump(0, b.WordPosition(0, first.size()), 0).EndTimedCue();
        } else {
            s.TimedCue(3).Picture(100, 0, 0, 16, 8, p).EndTimedCue();
        }
        s.TimedCue(1).WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 0, wa, wa + uint32_t(a.size())).EndTimedCue();
        b.SetScript(0, s);
        // Names no next scene, so the second cue can be reached only inside this scene.
        b.SetNext(0, 0);
        rig.Install(1, b.Build());
        ASSERT_EQ(rig.Open(), 1);
        // The sound belongs to the second cue, so opening the stream, which starts the first cue,
        // must leave the device alone.
        EXPECT_TRUE(Lines(rig.log, "wave").empty()) << byJump;
        rig.Run(500);
        EXPECT_EQ(rig.player.CurrentScene().currentCue, 1) << byJump;
        // Exactly one write is expected: none would mean that the cue was entered without its
        // sounds, and two that they were started again.
        EXPECT_EQ(Lines(rig.log, "wave write").size(), 1u) << byJump << rig.log.Text();
    }
}
