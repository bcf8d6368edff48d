// The sample book's stream subbook as the stream window plays it: its scenes
// load and compile, show the effects and play the sounds the source asks
// for in turn, its button jumps to the next scene and its flower hands the
// entry "flower" of the English-Japanese subbook to the frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "book/book.h"
#include "media/stream_player.h"
#include "search/search.h"
#include "settings/settings.h"
#include "tests/media/fake_devices.h"
#include "tests/support/test_support.h"

namespace {

class SampleStreamTest : public ::testing::Test {
protected:
    SampleStreamTest() : wave(log), cd(log), canvas(log), host(log), player(host, canvas, &wave, &cd) {}
    void SetUp() override {
        SetSettingsBackend(&settings);
        RegWriteDword("test_mode", 1);
        RegWriteString("test_drives", (BuildDir() + "sample-book/").c_str());
        RegWriteDword("hd_ok", 1);
        RegWriteDword("no_drive_srch", 1);
        ASSERT_EQ(DiscoverBooks(), 1);
        for (Subbook* s = FirstSubbook(); s; s = s->next) {
            LoadIndexTable(s);
            if (s->catalog->mediaKind == kStreamMediaKind) stream = s;
            else if (!dictionary) dictionary = s;  // the English-Japanese subbook comes first
        }
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(dictionary, nullptr);
        ASSERT_EQ(player.Open(stream, FirstSubbook()), 1);
    }
    void TearDown() override {
        player.Close();
        FreeBookList();
        SetSettingsBackend(nullptr);
    }
    // 5 ms ticks while the timer runs.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms && host.timer && !host.closed; t += 5) {
            host.now += 5;
            player.OnTimer();
        }
    }
    void Click(int x, int y) {
        player.ButtonDown(x, y);
        player.ButtonUp(x, y);
    }
    uint32_t ScenePosition() { return player.CurrentScene().position; }
    uint32_t SceneStart(int i) { return player.File().table[size_t(i)].offset; }

    MemorySettings settings;
    Subbook* stream = nullptr;
    Subbook* dictionary = nullptr;
    EventLog log;
    FakeWave wave;
    FakeCd cd;
    FakeCanvas canvas;
    FakeHost host;
    StreamPlayer player;
};

// Shift JIS of the titles the pictures give the window.
const std::string kMorning = "朝の丘", kGarden = "花の庭（花を押すと辞書が開きます）", kNight = "夜空";

// The sounds of the source: 150 ms notes of 16-bit mono samples at 22050 Hz.
std::string WaveWrite(int notes) { return "wave write " + std::to_string(notes * 3307 * 2); }

TEST_F(SampleStreamTest, ThreeScenesWithSevenEffectsPlayInTurnAndStartAgain) {
    const StreamFile& file = player.File();
    EXPECT_TRUE(file.isStrm);
    EXPECT_EQ(file.width, 320u);
    EXPECT_EQ(file.height, 240u);
    ASSERT_EQ(file.sceneCount, 3u);
    // Every scene compiles; together they use every effect but the plain picture.
    std::set<StreamOp> effects;
    int timedNextCues = 0;
    for (int i = 0; i < 3; ++i) {
        StreamScene scene;
        StreamFile& f = const_cast<StreamFile&>(file);
        ASSERT_EQ(LoadScene(f, &scene, SceneStart(i)), 1) << i;
        ASSERT_EQ(CompileScene(CompileContext{true, true}, &scene), 1) << i;
        for (const StreamCue& cue : scene.cues) {
            for (const StreamEvent& e : cue.sequential)
                if (e.op >= StreamOp::kDissolvePicture && e.op <= StreamOp::kBlockPicture) effects.insert(e.op);
            for (const StreamEvent& e : cue.timed) timedNextCues += e.op == StreamOp::kNextCue;
        }
    }
    EXPECT_EQ(effects, (std::set<StreamOp>{StreamOp::kDissolvePicture, StreamOp::kWipePicture,
                                           StreamOp::kRevealPicture, StreamOp::kPushPicture,
                                           StreamOp::kSlidePicture, StreamOp::kMosaicPicture,
                                           StreamOp::kBlockPicture}));
    EXPECT_EQ(timedNextCues, 4);

    // Left alone it goes morning, garden, night and morning again, each
    // scene's sound starting with it.
    Run(60000);
    std::vector<std::string> shown;
    for (const std::string& line : log.lines) {
        for (const std::string* title : {&kMorning, &kGarden, &kNight})
            if (line.find("title " + *title) != std::string::npos) shown.push_back(*title);
        if (line.find("wave write") != std::string::npos) shown.push_back(line.substr(line.find("wave write")));
    }
    ASSERT_GE(shown.size(), 8u) << log.Text();
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 8),
              (std::vector<std::string>{WaveWrite(4), kMorning, WaveWrite(6), kGarden, WaveWrite(20), kNight,
                                        WaveWrite(4), kMorning}));
    EXPECT_TRUE(host.timer);
    EXPECT_TRUE(host.jumps.empty());
}

TEST_F(SampleStreamTest, TheButtonLeadsToTheGardenAtOnce) {
    Run(4000);  // the morning shows its button
    ASSERT_EQ(ScenePosition(), SceneStart(0));
    Click(20, 20);  // not on the button
    Run(10);
    EXPECT_EQ(ScenePosition(), SceneStart(0));
    Click(250, 210);
    EXPECT_EQ(ScenePosition(), SceneStart(1));
    Run(20);
    EXPECT_TRUE(log.Has("title " + kGarden));
}

TEST_F(SampleStreamTest, TheFlowerHandsItsEntryToTheFrameAndCloses) {
    player.PlayFrom(SceneStart(1));
    Run(5000);  // the garden with its flower and button
    ASSERT_EQ(ScenePosition(), SceneStart(1));
    Click(160, 110);
    Run(20);
    ASSERT_EQ(host.jumps.size(), 1u) << log.Text();
    EXPECT_EQ(host.jumps[0]->subbook, dictionary);
    EXPECT_TRUE(host.closed);
    // The position is where the search finds the entry.
    SearchRequest request;
    request.SetWord("flower");
    HitListPtr hits = RunIndexSearch(request, SelectSubbook(0, dictionary->subbookId), kMethodExact, nullptr);
    ASSERT_TRUE(hits);
    EXPECT_EQ(host.jumps[0]->textPosition, (*hits)[0].textPosition);
}

}  // namespace
