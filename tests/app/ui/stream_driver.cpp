// Black-box UI tests of the stream window: opens the sample book's stream
// subbook from the books menu, photographs the view at chosen moments of its
// transition effects and places each photograph at the moment of the effect
// it shows, as the player logic draws it over a software canvas (the same
// stream run in 1 ms ticks); clicks the areas, follows the one that opens a
// dictionary entry, and compares what was played (SOUND_CAPTURE) with the
// stream's sounds, also when the stream is closed or replaced while a sound
// plays. One case per run:
//   stream_driver.exe VIEWER.exe CASE SAMPLE_BOOK_DIR
#include "tests/app/ui/ui_support.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "media/stream.h"
#include "resources/resource.h"
#include "tests/app/ui/pixels.h"
#include "tests/app/ui/stream_reference.h"
#include "tools/bookwriter/book_writer.h"
#include "tools/bookwriter/media_writer.h"

using namespace ui;

namespace {

const std::wstring kSampleEJ = L"Ｔａｖｏｌｉｎ　サンプル英和辞典";
constexpr UINT kStreamItem = IDM_BOOK1 + 2;  // the third subbook of the sample book
constexpr POINT kButton = {250, 210};         // the morning's and the garden's button
constexpr POINT kFlower = {160, 110};         // the garden's flower
constexpr uint32_t kAreaFrame = 0x0000FF;     // the frame of an area the pointer is over
std::wstring g_sampleBook;

// ---- The stream window ------------------------------------------------------------

HWND StreamWindow(const Viewer& v) {
    const std::vector<HWND> windows = WindowsOf(L"ZUBRA-STREAMWND", v.Process());
    return windows.empty() ? nullptr : windows[0];
}
HWND ViewOf(HWND stream) { return ::FindWindowExW(stream, nullptr, L"ZUBRA-STREAMVIEW", nullptr); }

HWND OpenStream(const Viewer& v) {
    Command(v.frame, kStreamItem);
    HWND stream = nullptr;
    WaitUntil([&] { return (stream = StreamWindow(v)) != nullptr && ::IsWindowVisible(stream); });
    return stream;
}

void Click(HWND view, POINT p) {
    ::PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

// The pointer far from every window, so that no area lights up on its own.
void PointerAway() { ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2); }

void SaveShot(const Image& image, const std::wstring& state) {
    std::wstring dir = EnvPath(L"TAVOLIN_BUILD");
    if (dir.empty()) return;
    dir += L"\\ui-shots";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    SavePng(image, dir + L"\\" + caseName + L"-" + state + L".png");
}

bool WaitShows(HWND view, const Image& expected, DWORD timeout) {
    const uint64_t hash = ImageHash(expected);
    return WaitUntil([&] { return ImageHash(CaptureClient(view)) == hash; }, timeout);
}

// A scene at rest: its last picture is on the screen, and a moment later
// also in the back buffer (kept one tick after it is shown), so that a
// click goes to the scene as the reference clicks it.
bool WaitRests(HWND view, const Image& expected, DWORD timeout) {
    if (!WaitShows(view, expected, timeout)) return false;
    ::Sleep(250);
    return ImageHash(CaptureClient(view)) == ImageHash(expected);
}

// ---- The reference -----------------------------------------------------------------

// Scene i's cue j is current and all its sequential events have passed.
std::function<bool(StreamPlayer&)> RestsAt(int scene, int cue) {
    return [=](StreamPlayer& p) {
        StreamCue* c = p.CurrentCue();
        return p.CurrentScene().position == p.File().table[size_t(scene)].offset &&
               p.CurrentScene().currentCue == cue && c && size_t(std::max(c->current, 0)) >= c->sequential.size();
    };
}

// The sample stream as a user goes through it: the morning until its button
// is there, a click on it, the garden until its button is there, a click,
// the night until the moon is up.
struct Walk {
    StreamReference reference;
    Image morning, garden, night;  // each scene at rest
    bool ok = false;
    Walk() {
        ok = reference.Open(g_sampleBook + L"\\STREAM") && reference.RunUntil(RestsAt(0, 1), 20000);
        morning = reference.View();
        reference.Click(kButton.x, kButton.y);
        ok = ok && reference.RunUntil(RestsAt(1, 1), 20000);
        garden = reference.View();
        reference.Click(kButton.x, kButton.y);
        ok = ok && reference.RunUntil(RestsAt(2, 0), 20000);
        night = reference.View();
        Check(ok, "the player logic walks the sample stream");
    }
};

// Photographs the view at the chosen moments of an effect (percent of its
// time) and checks each photograph against the effect's moments. The
// effect's start is found first: the first photograph that shows it under way.
void ShootEffect(HWND view, const StreamReference& reference, const std::string& name, std::vector<int> percents) {
    const EffectRun* run = reference.Effect(name);
    Check(run != nullptr, name + ": the stream runs this effect");
    if (!run) return;
    const double duration = run->duration;
    DWORD start = 0;
    const bool begun = WaitUntil([&] {
        const DWORD now = ::GetTickCount();
        const EffectMoment m = reference.Find(CaptureClient(view));
        if (m.effect != run || m.first == 0) return false;
        start = now - (m.first + m.last) / 2;
        return true;
    }, 20000);
    Check(begun, name + ": the view shows the effect under way");
    if (!begun) return;
    for (int percent : percents) {
        const std::string what = name + " at " + std::to_string(percent) + " %";
        const DWORD chosen = start + DWORD(duration * percent / 100);
        const LONG wait = LONG(chosen - ::GetTickCount());
        if (wait > 0) ::Sleep(DWORD(wait));
        const DWORD taken = ::GetTickCount();
        const Image shown = CaptureClient(view);
        SaveShot(shown, std::wstring(name.begin(), name.end()) + L"-" + std::to_wstring(percent));
        const EffectMoment m = reference.Find(shown);
        if (m.effect != run) {
            Check(false, what + ": the photograph is a moment of the effect (differing from its start in " +
                             std::to_string(Mismatches(shown, run->before)) + " pixels, from its end in " +
                             std::to_string(Mismatches(shown, run->after)) + ")");
            continue;
        }
        const double at = (m.first + m.last) / 2.0, expected = double(taken - start);
        Check(m.first > 0 && ImageHash(shown) != run->afterHash,
              what + ": under way, the effect's pixels of " + std::to_string(m.first) + "-" + std::to_string(m.last) +
                  " ms of " + std::to_string(run->duration));
        // Ticks come when they come: the moment lies near the chosen one.
        Check(at > expected - 0.3 * duration - 100 && at < expected + 0.3 * duration + 100,
              what + ": shown at " + std::to_string(int(at)) + " ms, photographed " + std::to_string(int(expected)) +
                  " ms after the start");
    }
}

// ---- Sounds ----------------------------------------------------------------------------

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring CapturePath() { return EnvPath(L"SOUND_CAPTURE"); }
size_t CaptureSize() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(CapturePath().c_str(), GetFileExInfoStandard, &data)) return 0;
    return size_t(data.nFileSizeLow);
}

// The samples of the stream's sounds, in scene order: chime, birds, lullaby.
std::vector<std::string> StreamSounds(StreamReference& reference) {
    std::vector<std::string> sounds;
    StreamFile& file = const_cast<StreamFile&>(reference.Player().File());
    for (const SceneTableEntry& entry : file.table) {
        StreamScene scene;
        if (!LoadScene(file, &scene, entry.offset) || !CompileScene(CompileContext{true, true}, &scene)) continue;
        for (const StreamCue& cue : scene.cues)
            for (const StreamSound* s : cue.sounds)
                sounds.emplace_back(reinterpret_cast<const char*>(s->samples), s->sampleBytes);
    }
    return sounds;
}

// ---- Cases ---------------------------------------------------------------------------------

bool StartViewer(Viewer& v) {
    UseBooks({g_sampleBook + L"\\"});
    SetString(L"書籍", kSampleEJ + L"/");
    ::DeleteFileW(CapturePath().c_str());
    PointerAway();
    return v.Start();
}

void Effects() {
    Walk walk;
    if (!walk.ok) return;
    StreamReference& reference = walk.reference;
    Viewer v;
    if (!StartViewer(v)) return;
    HWND stream = OpenStream(v);
    Check(stream != nullptr, "the stream item of the books menu opens the stream window");
    if (!stream) return;
    HWND view = ViewOf(stream);
    RECT client = {};
    ::GetClientRect(view, &client);
    CheckEq(client.right, 320, "the view is as wide as the stream's pictures");
    CheckEq(client.bottom, 240, "and as high");
    ShootEffect(view, reference, "wipe", {30, 70});
    ShootEffect(view, reference, "mosaic", {50});
    Check(WaitRests(view, walk.morning, 8000), "the morning comes to rest as the logic draws it");
    CheckEq(Text(stream), L"朝の丘", "the morning's picture titles the window");
    SaveShot(CaptureClient(view), L"morning");
    Shot(L"morning-screen");
    Click(view, kButton);
    ShootEffect(view, reference, "push", {30, 70});
    ShootEffect(view, reference, "block", {50});
    ShootEffect(view, reference, "dissolve", {50});
    Check(WaitRests(view, walk.garden, 8000), "the button leads to the garden, which comes to rest");
    CheckEq(Text(stream), L"花の庭（花を押すと辞書が開きます）", "the garden's title");
    SaveShot(CaptureClient(view), L"garden");
    Click(view, kButton);
    ShootEffect(view, reference, "reveal", {30, 70});
    ShootEffect(view, reference, "slide", {50});
    Check(WaitShows(view, walk.night, 8000), "its button leads to the night");
    CheckEq(Text(stream), L"夜空", "the night's title");
    SaveShot(CaptureClient(view), L"night");

    // Each scene's sound played as it began.
    const std::vector<std::string> sounds = StreamSounds(reference);
    CheckEq(int(sounds.size()), 3, "three sounds in the stream");
    if (sounds.size() != 3) return;
    std::string played;
    WaitUntil([&] { return (played = ReadFileBytes(CapturePath())).find(sounds[2]) != std::string::npos; }, 8000);
    size_t at = 0;
    const char* names[] = {"chime", "birds", "lullaby"};
    for (int i = 0; i < 3; ++i) {
        const size_t found = played.find(sounds[size_t(i)], at);
        Check(found != std::string::npos, std::string(names[i]) + ": its samples were played, after the one before (" +
                                              std::to_string(played.size()) + " bytes played)");
        if (found != std::string::npos) at = found + sounds[size_t(i)].size();
    }
}

// Over the flower the pointer is the link cursor and the area is framed;
// a click shows the entry "flower" in the frame and closes the stream.
void Dictionary() {
    Walk walk;
    if (!walk.ok) return;
    Viewer v;
    if (!StartViewer(v)) return;
    HWND stream = OpenStream(v);
    HWND view = stream ? ViewOf(stream) : nullptr;
    Check(view != nullptr, "the stream window opens");
    if (!view) return;
    Check(WaitRests(view, walk.morning, 10000), "the morning comes to rest");
    Click(view, kButton);
    Check(WaitRests(view, walk.garden, 10000), "the garden comes to rest");
    POINT over = kFlower;
    ::ClientToScreen(view, &over);
    ::SetCursorPos(over.x, over.y);
    Check(WaitUntil([&] { return CaptureClient(view).At(111, 100) == kAreaFrame; }, 3000),
          "the area under the pointer is framed");
    CURSORINFO cursor = {};
    cursor.cbSize = sizeof cursor;
    ::GetCursorInfo(&cursor);
    Check(cursor.hCursor != ::LoadCursorW(nullptr, IDC_ARROW), "the pointer over an area is not the arrow");
    SaveShot(CaptureClient(view), L"pointer-over-the-flower");
    PointerAway();
    Check(WaitShows(view, walk.garden, 3000), "the frame goes when the pointer leaves");
    ::SetCursorPos(over.x, over.y);
    Click(view, kFlower);
    Check(WaitUntil([&] { return !::IsWindow(stream); }), "the jump into the dictionary closes the stream");
    Check(WaitEntry(v.frame, L"名詞　花。"), "the frame shows the entry flower");
    Check(Contains(Text(v.frame), L"flower"), "under its heading (" + Utf8(Text(v.frame)) + ")");
    Shot(L"flower-entry");
}

// The night's lullaby is cut when the stream window closes and when another
// stream replaces it; nothing of it plays afterwards.
void SoundStops() {
    Walk walk;
    if (!walk.ok) return;
    const std::vector<std::string> sounds = StreamSounds(walk.reference);
    if (sounds.size() != 3) return;
    const std::string& lullaby = sounds[2];
    const std::string lullabyStart = lullaby.substr(0, 8192);
    Viewer v;
    if (!StartViewer(v)) return;
    auto toTheNight = [&](HWND view) {
        Check(WaitRests(view, walk.morning, 10000), "the morning comes to rest");
        Click(view, kButton);
        Check(WaitRests(view, walk.garden, 10000), "the garden comes to rest");
        const size_t before = ReadFileBytes(CapturePath()).size();
        Click(view, kButton);
        // A second of the lullaby.
        return WaitUntil([&] {
            const std::string played = ReadFileBytes(CapturePath());
            const size_t at = played.find(lullabyStart, before);
            return at != std::string::npos && played.size() > at + 44100;
        }, 10000);
    };
    HWND stream = OpenStream(v);
    HWND view = stream ? ViewOf(stream) : nullptr;
    Check(view && toTheNight(view), "the lullaby plays in the night");
    if (!view) return;
    ::PostMessageW(stream, WM_CLOSE, 0, 0);
    Check(WaitUntil([&] { return !::IsWindow(stream); }), "the stream window closes");
    ::Sleep(300);
    const size_t closedAt = CaptureSize();
    ::Sleep(1500);
    CheckEq(long(CaptureSize()), long(closedAt), "nothing plays once the stream window is closed");
    std::string played = ReadFileBytes(CapturePath());
    Check(played.find(lullabyStart) != std::string::npos && played.find(lullaby) == std::string::npos,
          "the lullaby was cut");

    stream = OpenStream(v);
    view = stream ? ViewOf(stream) : nullptr;
    Check(view && toTheNight(view), "opened again, the stream plays the lullaby again");
    if (!view) return;
    // The capture starts afresh whenever the wave device is opened again.
    Command(v.frame, kStreamItem);  // the same stream afresh, in the same window
    Check(WaitShows(view, walk.reference.Effect("wipe")->before, 5000), "the stream starts again from the black view");
    CheckEq(reinterpret_cast<LONG_PTR>(StreamWindow(v)), reinterpret_cast<LONG_PTR>(stream), "in the same window");
    Check(WaitUntil([&] { return ReadFileBytes(CapturePath()).find(sounds[0]) != std::string::npos; }, 5000),
          "its chime plays");
    ::Sleep(2500);  // longer than the rest of the lullaby
    played = ReadFileBytes(CapturePath());
    const size_t chimeAt = played.find(sounds[0]);
    Check(played.find(lullaby) == std::string::npos, "the lullaby did not play to its end");
    Check(chimeAt != std::string::npos &&
              played.find(lullaby.substr(lullaby.size() / 2, 4096), chimeAt) == std::string::npos &&
              played.find(lullaby.substr(lullaby.size() - 4096), chimeAt) == std::string::npos,
          "none of it plays once the stream was replaced");
}

// ---- Bad streams -------------------------------------------------------------------------

// A book of stream subbooks, each wrong in one way (after the sample
// book's three subbooks they are books 4 to 8 of the books menu).
enum BadStream { kBadHeader = 3, kHugeView, kTableBeyond, kBadScene, kMissingTargets };
constexpr int kBadSoundBytes = 88200;  // 2 s

mediawriter::Bytes BadSound() {
    mediawriter::Bytes samples(kBadSoundBytes);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + i / 300);
    return mediawriter::WaveFmtData(1, 22050, 16, samples);
}

bool WriteBadStreams(const std::string& directory) {
    using mediawriter::Script;
    using mediawriter::StreamBuilder;
    mediawriter::BmpShape shape;
    shape.width = 64;
    shape.height = 64;
    shape.tableEntries = shape.coloursUsed = 16;
    shape.fill = 5;
    const mediawriter::Bytes bmp = mediawriter::BmpFile(shape);
    auto oneScene = [&](auto script, uint32_t width = 320, uint32_t height = 240) {
        StreamBuilder b(true, 1, width, height);
        b.AddScene(1024, 200000);
        const uint32_t picture = b.AddPicture(0, bmp);
        const mediawriter::Bytes sound = BadSound();
        const uint32_t wave = b.AddData(0, sound);
        Script s;
        script(s, picture, wave, wave + uint32_t(sound.size()));
        b.SetScript(0, s);
        return b.Build();
    };
    auto plain = [](Script& s, uint32_t picture, uint32_t, uint32_t) {
        s.TimedCue(1).Picture(100, 0, 0, 64, 64, picture).EndTimedCue();
    };
    bookwriter::BookWriter book;
    auto add = [&](const char* title, const char* dir, mediawriter::Bytes file) {
        bookwriter::SubbookWriter& sub = book.AddSubbook(title, dir);
        sub.mediaKind = kStreamMediaKind;
        sub.AddFile("STREAM/PLAY", std::move(file));
    };
    mediawriter::Bytes header = oneScene(plain);
    header[1] = 'O';  // "WONG"
    add("見出しの違う流れ", "BADHEAD", header);
    add("巨大な画面の流れ", "HUGEVIEW", oneScene(plain, 100000, 240));
    {
        StreamBuilder b(true, 1, 320, 240);
        b.AddScene(1024, 1024);
        b.SetControl(4, 320, 240);  // a table of four scenes, three of them at offset 0
        add("表の壊れた流れ", "BADTABLE", b.Build());
    }
    add("絵のない場面の流れ", "BADSCENE", oneScene([](Script& s, uint32_t, uint32_t, uint32_t) {
            s.TimedCue(1).Picture(100, 0, 0, 64, 64, 9000000).EndTimedCue();  // the picture lies outside
        }));
    add("行き先のない流れ", "MISSING", oneScene([](Script& s, uint32_t picture, uint32_t from, uint32_t to) {
            s.TimedCue(1)
                .Picture(100, 0, 0, 64, 64, picture)
                .WaveSound(100, 0, 0, 0, 0, 0, 0, 0, 1, from, to)
                .Jump(9, 2048, 0)         // book 9 of a book of five
                .Jump(0, 9000000, 0)      // a scene past the end of the file
                .EndTimedCue();
        }));
    return book.WriteToDirectory(directory);
}

bool Responds(const Viewer& v) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(v.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &result) != 0;
}

bool AllOf(const Image& image, uint32_t colour) {
    if (image.Empty()) return false;
    for (uint32_t p : image.pixels)
        if (p != colour) return false;
    return true;
}

// Streams that cannot be opened open no window; a scene that cannot be
// compiled leaves the window still; jumps to a missing book or scene end
// nothing but the scene; closing or replacing it stops its sound.
void BadStreams() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "badstreams\\";
    Check(WriteBadStreams(dir), "the book of bad streams is written");
    Viewer v;
    UseBooks({g_sampleBook + L"\\", std::wstring(dir.begin(), dir.end())});
    SetString(L"書籍", kSampleEJ + L"/");
    ::DeleteFileW(CapturePath().c_str());
    PointerAway();
    if (!v.Start()) return;
    const struct {
        BadStream book;
        const char* what;
    } unopenable[] = {{kBadHeader, "a file that is no stream"},
                      {kHugeView, "a view of 100000 pixels"},
                      {kTableBeyond, "a scene table out of order"}};
    for (const auto& u : unopenable) {
        Command(v.frame, IDM_BOOK1 + u.book);
        ::Sleep(1500);
        Check(StreamWindow(v) == nullptr && Responds(v), std::string(u.what) + ": no stream window, the viewer goes on");
    }
    Command(v.frame, IDM_BOOK1 + kBadScene);
    Check(WaitUntil([&] { return StreamWindow(v) != nullptr; }), "a scene that cannot be compiled: the window opens");
    HWND stream = StreamWindow(v);
    if (!stream) return;
    ::Sleep(800);
    Check(AllOf(CaptureClient(ViewOf(stream)), 0), "and stays black");
    CheckEq(Text(stream), L"絵のない場面の流れ", "under the stream's title");

    Command(v.frame, IDM_BOOK1 + kMissingTargets);
    Check(WaitUntil([&] { return CaptureClient(ViewOf(stream)).At(10, 10) != 0; }, 3000),
          "jumps to a missing book and scene: the picture is shown");
    Check(WaitUntil([&] { return CaptureSize() > 20000; }, 3000), "its sound plays");
    SaveShot(CaptureClient(ViewOf(stream)), L"missing-targets");
    CheckEq(reinterpret_cast<LONG_PTR>(StreamWindow(v)), reinterpret_cast<LONG_PTR>(stream), "in the same window");
    // Replaced by a stream that does not open: the sound stops, the window stays without a stream.
    Command(v.frame, IDM_BOOK1 + kBadHeader);
    ::Sleep(400);
    const size_t replacedAt = CaptureSize();
    ::Sleep(1500);
    Check(CaptureSize() == replacedAt && replacedAt < size_t(kBadSoundBytes), "replaced while its sound plays, it stops (" +
                                                                                  std::to_string(replacedAt) + " bytes played)");
    Check(Responds(v) && ::IsWindow(stream), "the viewer goes on, the window stays");
    // Played again and closed while the sound plays.
    ::DeleteFileW(CapturePath().c_str());
    Command(v.frame, IDM_BOOK1 + kMissingTargets);
    Check(WaitUntil([&] { return CaptureSize() > 20000; }, 3000), "played again, the sound starts again");
    ::PostMessageW(stream, WM_CLOSE, 0, 0);
    Check(WaitUntil([&] { return !::IsWindow(stream); }), "the window closes");
    ::Sleep(300);
    const size_t closedAt = CaptureSize();
    ::Sleep(1500);
    CheckEq(long(CaptureSize()), long(closedAt), "nothing plays once it is closed");
    Check(Responds(v), "the viewer goes on");
}

struct NamedCase {
    const wchar_t* name;
    void (*run)();
};
const NamedCase kCases[] = {
    {L"effects", Effects},
    {L"dictionary", Dictionary},
    {L"sound_stops", SoundStops},
    {L"bad_streams", BadStreams},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::printf("usage: stream_driver VIEWER.exe CASE SAMPLE_BOOK_DIR\n");
        return 2;
    }
    viewerPath = argv[1];
    caseName = argv[2];
    g_sampleBook = argv[3];
    if (::GetFileAttributesW((g_sampleBook + L"\\STREAM\\STREAM\\PLAY").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("%s: skipped, no sample book with its stream built\n", Utf8(caseName).c_str());
        return 77;
    }
    for (const NamedCase& c : kCases) {
        if (caseName != c.name) continue;
        c.run();
        std::printf("%s: %d failed\n", Utf8(caseName).c_str(), failures);
        return failures ? 1 : 0;
    }
    std::printf("unknown case\n");
    return 2;
}
