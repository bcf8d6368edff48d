// Black-box UI tests of the viewer's picture and sound windows: clicks the
// marks of an entry as a user would (found by their icons on the screen),
// compares what the picture window shows with the picture's own pixels,
// reads the clipboard back, and compares what was played (SOUND_CAPTURE)
// with the book's wave data. One case per run:
//   media_driver.exe VIEWER.exe CASE [SAMPLE_BOOK_DIR SAMPLE_SOURCE]
#include "tests/app/ui/ui_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "resources/resource.h"
#include "tests/app/ui/media_books.h"
#include "tests/app/ui/pixels.h"

using namespace ui;

namespace {

const std::wstring kFeaturesTitle = L"機能見本辞典（テスト用）";
const std::wstring kSampleEJ = L"Ｔａｖｏｌｉｎ　サンプル英和辞典";
const std::wstring kSoundTitle = L"音の再生";

struct Marks {
    std::vector<POINT> sounds, pictures;  // centres, in reading order
};
std::wstring g_sampleBook, g_sampleSource;

// ---- Marks in the display pane -------------------------------------------------------

constexpr uint32_t kLinkColour = 0x008040;  // linked text, as RGB

// The linked runs of text the pane shows, in reading order: the centre of
// each run of link-coloured pixels on a line (runs more than a character's
// width apart are separate links). The tests know which of them are the sound and
// picture marks of their entries.
std::vector<POINT> LinksShown(HWND pane) {
    int lineHeight = 0, charWidth = 0;
    FontMetrics(&lineHeight, &charWidth);
    const Image shown = CaptureClient(pane);
    std::vector<POINT> links;
    for (int top = 2; top + lineHeight <= shown.height; top += lineHeight) {
        int runStart = -1, lastLinked = -1000;
        auto close = [&] {
            if (runStart >= 0) links.push_back(POINT{(runStart + lastLinked) / 2, top + lineHeight / 2});
            runStart = -1;
        };
        for (int x = 0; x < shown.width; ++x) {
            bool linked = false;
            for (int y = top; y < top + lineHeight && !linked; ++y) linked = shown.At(x, y) == kLinkColour;
            if (!linked) continue;
            if (x - lastLinked > charWidth) close();
            if (runStart < 0) runStart = x;
            lastLinked = x;
        }
        close();
    }
    return links;
}

// The links once the pane has painted them (the same twice running).
std::vector<POINT> FindLinks(HWND pane) {
    std::vector<POINT> last, now;
    WaitUntil([&] {
        last = now;
        now = LinksShown(pane);
        return !now.empty() && now.size() == last.size();
    }, 3000);
    return now;
}

void Click(HWND window, POINT p, WPARAM keys = 0, bool right = false) {
    const LPARAM at = MAKELPARAM(p.x, p.y);
    ::PostMessageW(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, (right ? MK_RBUTTON : MK_LBUTTON) | keys, at);
    ::PostMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, keys, at);
}

// A drag with the left button from `from` to `to` (client points of the
// window), as real mouse input: a drag holds the mouse captured, and the
// system's own moves must see the button down.
void Drag(HWND window, POINT from, POINT to) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    auto input = [&](POINT p, DWORD flags) {
        ::ClientToScreen(window, &p);
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = LONG((p.x * 65536 + width / 2) / width);
        in.mi.dy = LONG((p.y * 65536 + height / 2) / height);
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        ::SendInput(1, &in, sizeof in);
        ::Sleep(100);
    };
    input(from, 0);
    input(from, MOUSEEVENTF_LEFTDOWN);
    input(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, 0);
    input(to, 0);
    input(to, MOUSEEVENTF_LEFTUP);
    ::Sleep(200);
}

// ---- Picture windows ---------------------------------------------------------------

std::vector<HWND> PictureWindows(const Viewer& v) { return WindowsOf(L"ZUBRA-PICTWND", v.Process()); }
HWND ViewOf(HWND picture) { return ::FindWindowExW(picture, nullptr, L"ZUBRA-PICTVIEW", nullptr); }

// Clicks a picture mark and waits for the window it opens.
HWND OpenPicture(const Viewer& v, POINT mark) {
    const std::vector<HWND> before = PictureWindows(v);
    Click(Pane(v.frame), mark);
    HWND opened = nullptr;
    WaitUntil([&] {
        for (HWND w : PictureWindows(v)) {
            if (std::find(before.begin(), before.end(), w) == before.end() && ::IsWindowVisible(w)) opened = w;
        }
        return opened != nullptr;
    });
    ::Sleep(300);
    return opened;
}

// Puts a picture window on top, beside the viewer's frame, for its pixels to be seen.
void ToFront(HWND picture, int x = 420, int y = 40) {
    ::SetWindowPos(picture, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
    ::SetForegroundWindow(picture);
    ::Sleep(200);
}

SIZE ClientSize(HWND w) {
    RECT r = {};
    ::GetClientRect(w, &r);
    return SIZE{r.right, r.bottom};
}

bool ClientIs(HWND w, int width, int height) {
    return WaitUntil([&] {
        const SIZE s = ClientSize(w);
        return s.cx == width && s.cy == height;
    }, 3000);
}

// The view shows the picture at the zoom, scrolled to (dx, dy): every pixel
// of its client area.
void CheckShown(HWND view, const Image& picture, int zoom, int dx, int dy, const std::string& what) {
    const Image expected = Zoomed(picture, zoom);
    int bad = -1;
    WaitUntil([&] {
        bad = Mismatches(CaptureClient(view), expected, dx, dy);
        return bad == 0;
    }, 3000);
    CheckEq(bad, 0, what + ": differing pixels");
}

// Where in the zoomed picture the view's contents start: the scroll
// positions, found by comparing; (-1, -1) when nothing matches.
POINT ShownOffset(HWND view, const Image& picture, int zoom, int maxDx, int maxDy) {
    const Image shown = CaptureClient(view), expected = Zoomed(picture, zoom);
    for (int dy = 0; dy <= maxDy; ++dy) {
        for (int dx = 0; dx <= maxDx; ++dx) {
            if (Mismatches(shown, expected, dx, dy) == 0) return POINT{dx, dy};
        }
    }
    return POINT{-1, -1};
}

// The zoom as the whole-picture size shows it: the frame fitted to the picture.
void CheckZoom(HWND picture, const Image& source, int zoom, const std::string& what) {
    Command(picture, IDM_PICT_FIT_WINDOW);
    Check(ClientIs(ViewOf(picture), zoom * source.width / 100, zoom * source.height / 100),
          what + " (" + std::to_string(zoom) + " %)");
}

void EmptyTheClipboard() {
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

// The clipboard's device-independent bitmap as an image (rendered by the
// viewer when asked for), and its bit count.
Image ClipboardDib(int* bitCount = nullptr) {
    Image image;
    if (!::OpenClipboard(nullptr)) return image;
    if (HANDLE data = ::GetClipboardData(CF_DIB)) {
        if (const void* p = ::GlobalLock(data)) {
            image = ImageOfPackedDib(p, ::GlobalSize(data));
            if (bitCount) *bitCount = static_cast<const BITMAPINFOHEADER*>(p)->biBitCount;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return image;
}

bool ClipboardHas(UINT format) { return ::IsClipboardFormatAvailable(format) != 0; }

// ---- Sounds ---------------------------------------------------------------------------

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring CapturePath() { return EnvPath(L"SOUND_CAPTURE"); }

// The samples of a wave file ("data" chunk).
std::string WaveSamples(const std::string& wav) {
    for (size_t at = 12; at + 8 <= wav.size();) {
        uint32_t size = 0;
        std::memcpy(&size, wav.data() + at + 4, 4);
        if (wav.compare(at, 4, "data") == 0) return wav.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return std::string();
}

HWND SoundWindow(const Viewer& v) {
    for (HWND w : WindowsOf(L"#32770", v.Process())) {
        if (Text(w) == kSoundTitle) return w;
    }
    return nullptr;
}

std::wstring TimeText(HWND sound) { return Text(::GetDlgItem(sound, IDC_SOUND_TIME)); }
// Elapsed seconds of "mm:ss / mm:ss", -1 when unreadable.
int Elapsed(const std::wstring& text) {
    int m = 0, s = 0, tm = 0, ts = 0;
    return std::swscanf(text.c_str(), L"%d:%d / %d:%d", &m, &s, &tm, &ts) == 4 ? m * 60 + s : -1;
}

// Starts a sound, waits for its window to open and to close by itself, and
// returns what was played. The recording is started afresh for each sound.
std::string PlayAndCapture(const Viewer& v, const std::function<void()>& start, const std::string& what) {
    ::DeleteFileW(CapturePath().c_str());
    start();
    HWND sound = nullptr;
    Check(WaitUntil([&] { return (sound = SoundWindow(v)) != nullptr && ::IsWindowVisible(sound); }),
          what + ": the sound window opens");
    Check(WaitUntil([&] { return !::IsWindow(sound); }, 8000), what + ": it closes by itself after the end");
    return ReadFileBytes(CapturePath());
}

void CheckPlayed(const std::string& played, const std::string& samples, const std::string& what) {
    Check(!samples.empty(), what + ": the expected samples are known");
    Check(played.size() >= samples.size() && played.compare(0, samples.size(), samples) == 0,
          what + ": what was played is the book's wave data (" + std::to_string(played.size()) + " bytes played, " +
              std::to_string(samples.size()) + " expected)");
}

// ---- Cases ---------------------------------------------------------------------------

bool StartOn(Viewer& v, const std::vector<std::wstring>& books, const std::wstring& title) {
    UseBooks(books);
    SetString(L"書籍", title + L"/");
    return v.Start();
}

void FeaturesPictures() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle)) return;
    Search(v.frame, L"ずはん");
    Check(WaitEntry(v.frame, L"カラー図版の見本"), "the entry with the pictures");
    const std::vector<POINT> marks = FindLinks(Pane(v.frame));
    CheckEq(int(marks.size()), 5, "five picture marks on the screen");
    if (marks.size() < 5) return;
    const std::wstring media = Env(L"TAVOLIN_SHARED") + L"\\books\\features\\media\\";
    const wchar_t* names[] = {L"bands8", L"disc24", L"check4", L"arrow1"};
    std::vector<HWND> windows;
    std::vector<Image> pictures;
    for (int i = 0; i < 4; ++i) {
        const std::string name = Utf8(names[i]);
        pictures.push_back(LoadBmpFile(media + names[i] + L".bmp"));
        HWND w = OpenPicture(v, marks[size_t(i)]);
        Check(w != nullptr, name + ": a click opens a picture window");
        if (!w || pictures.back().Empty()) return;
        windows.push_back(w);
        Check(ClientIs(ViewOf(w), pictures.back().width, pictures.back().height), name + ": opens at its own size");
        CheckShown(ViewOf(w), pictures.back(), 100, 0, 0, name + " 1:1 with its colours");
    }
    Check(::GetWindow(windows[0], GW_OWNER) == nullptr, "picture windows have no owner");
    Shot(L"four-pictures");

    // The JPEG is told, not shown.
    const std::vector<HWND> before = PictureWindows(v);
    Click(Pane(v.frame), marks[4]);
    CheckEq(AnswerBox(), std::wstring(L"この絵はJPEG形式のため表示できません。"), "a JPEG picture gives a message");
    CheckEq(int(PictureWindows(v).size()), int(before.size()), "and no window");

    for (size_t i = 1; i < windows.size(); ++i) ::PostMessageW(windows[i], WM_CLOSE, 0, 0);
    Check(WaitUntil([&] { return PictureWindows(v).size() == 1; }), "closing picture windows one by one");
    HWND w = windows[0];
    ToFront(w);
    HWND view = ViewOf(w);
    const Image& bands = pictures[0];  // 64 x 48, 8 bits with a palette

    // 200 %: the frame keeps its size and scrolls; pixels stay sharp.
    Command(w, IDM_PICT_ZOOM_200);
    Check(WaitUntil([&] { return (::GetWindowLongW(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0; }, 3000),
          "at 200 % the frame keeps its size and shows scroll bars");
    CheckShown(view, bands, 200, 0, 0, "200 %, nearest neighbour");
    Shot(L"zoomed");
    // Dragging in normal mode pans by the mouse's way, as far as the picture reaches.
    const SIZE client = ClientSize(view);
    const POINT from = {client.cx - 4, client.cy - 4}, to = {4, 4};
    Drag(view, from, to);
    const POINT want = {std::min(from.x - to.x, 128 - client.cx), std::min(from.y - to.y, 96 - client.cy)};
    POINT offset = {-1, -1};
    Check(WaitUntil([&] { return (offset = ShownOffset(view, bands, 200, 128, 96)).x >= 0; }, 3000),
          "after a drag the view shows the zoomed picture");
    Check(std::abs(offset.x - want.x) <= 1 && std::abs(offset.y - want.y) <= 1,
          "a drag pans the picture with the mouse (" + std::to_string(offset.x) + ", " + std::to_string(offset.y) +
              " for " + std::to_string(want.x) + ", " + std::to_string(want.y) + ")");
    // Fit the window to the picture, then the picture to a smaller window.
    CheckZoom(w, bands, 200, "the window fits the zoomed picture");
    CheckShown(view, bands, 200, 0, 0, "the whole picture at 200 %");
    RECT frame;
    ::GetWindowRect(w, &frame);
    ::SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left - 40, frame.bottom - frame.top - 30,
                   SWP_NOMOVE | SWP_NOZORDER);
    ::Sleep(300);
    Command(w, IDM_PICT_ZOOM_FIT);
    Check(WaitUntil([&] {
        const SIZE s = ClientSize(view);
        // Some zoom below 200 % of the 64 x 48 picture.
        return s.cx >= 32 && s.cx < 128 && std::abs(s.cx * 48 - s.cy * 64) <= 64;
    }, 3000), "fit to window: the whole picture, smaller");
    Check((::GetWindowLongW(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == 0, "without scroll bars");

    // Zoom steps: six in from 100 % reach 400 %, and stay; out ends at 50 %.
    Command(w, IDM_PICT_ZOOM_100);
    for (int i = 0; i < 6; ++i) Command(w, IDM_PICT_ZOOM_IN);
    CheckZoom(w, bands, 400, "six steps in reach the largest zoom");
    Command(w, IDM_PICT_ZOOM_IN);
    CheckZoom(w, bands, 400, "and it stays there");
    CheckShown(view, bands, 400, 0, 0, "400 %, nearest neighbour");
    for (int i = 0; i < 8; ++i) Command(w, IDM_PICT_ZOOM_OUT);
    CheckZoom(w, bands, 50, "zooming out ends at the smallest zoom");
    // The mouse: Ctrl+click zooms in, Ctrl+Shift+click out; in zoom mode a
    // plain click zooms in, Shift+click and a right click out, Shift+right in.
    struct Step { bool zoomMode; WPARAM keys; bool right; int zoom; const char* what; } steps[] = {
        {false, MK_CONTROL, false, 150, "Ctrl+click zooms in"},
        {false, MK_CONTROL | MK_SHIFT, false, 100, "Ctrl+Shift+click zooms out"},
        {true, 0, false, 150, "zoom mode: a click zooms in"},
        {true, MK_SHIFT, false, 100, "zoom mode: Shift+click zooms out"},
        {true, 0, true, 50, "zoom mode: a right click zooms out"},
        {true, MK_SHIFT, true, 100, "zoom mode: Shift+right click zooms in"},
    };
    Command(w, IDM_PICT_ZOOM_100);
    CheckZoom(w, bands, 100, "back to 1:1");
    bool zoomMode = false;
    for (const Step& s : steps) {
        if (s.zoomMode != zoomMode) Command(w, IDM_PICT_ZOOM_MODE);
        zoomMode = s.zoomMode;
        Click(view, POINT{10, 10}, s.keys, s.right);
        CheckZoom(w, bands, s.zoom, s.what);
    }
    Command(w, IDM_PICT_ZOOM_MODE);  // zoom mode off again

    // Selection mode: drag a rectangle, copy it.
    EmptyTheClipboard();
    Command(w, IDM_PICT_COPY);
    ::Sleep(300);
    Check(!ClipboardHas(CF_BITMAP) && !ClipboardHas(CF_DIB), "copy with no selection copies nothing");
    Command(w, IDM_PICT_SELECT_MODE);
    Drag(view, POINT{10, 8}, POINT{30, 20});
    ::Sleep(300);
    Shot(L"selection");
    Command(w, IDM_PICT_COPY);
    ::Sleep(300);
    Check(ClipboardHas(CF_BITMAP) && ClipboardHas(CF_DIB) && ClipboardHas(CF_PALETTE),
          "a copy offers a bitmap, a DIB and the palette");
    Image part = ClipboardDib();
    CheckEq(int(part.width), 20, "the copied DIB is as wide as the selection");
    CheckEq(int(part.height), 12, "and as high");
    if (!part.Empty()) CheckEq(Mismatches(part, Part(bands, 10, 8, 20, 12)), 0, "it holds the selected pixels");
    Command(w, IDM_PICT_ZOOM_MODE);
    CheckShown(view, bands, 100, 0, 0, "switching to zoom mode takes the selection frame away");
    Command(w, IDM_PICT_SELECT_ALL);
    Command(w, IDM_PICT_COPY);
    ::Sleep(300);
    Image all = ClipboardDib();
    CheckEq(int(all.width), 64, "select all copies the whole picture");
    if (!all.Empty()) CheckEq(Mismatches(all, bands), 0, "pixel for pixel");
    // Copied again and not read: the window renders it as it goes.
    EmptyTheClipboard();
    Command(w, IDM_PICT_COPY);
    ::Sleep(300);
    ::PostMessageW(w, WM_CLOSE, 0, 0);
    Check(WaitUntil([&] { return PictureWindows(v).empty(); }), "the picture window closes");
    Image kept = ClipboardDib();
    CheckEq(int(kept.width), 64, "the copy outlives the window");
    Check(v.Running(), "the viewer runs on");
}

// The sample book's picture definitions: mono rows of '#' and '.', colour
// rows of cells named in the header (c=RRGGBB).
std::map<std::string, Image> SamplePictures() {
    std::map<std::string, Image> pictures;
    std::ifstream in(g_sampleSource.c_str());
    std::string line, name;
    std::map<char, uint32_t> colours;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@picture ", 0) == 0) {
            std::istringstream parts(line.substr(9));
            std::string kind, cell;
            parts >> kind >> name;
            colours = {{'#', 0x000000}, {'.', 0xFFFFFF}};
            while (parts >> cell) {
                if (cell.size() == 8 && cell[1] == '=') colours[cell[0]] = uint32_t(std::stoul(cell.substr(2), nullptr, 16));
            }
            continue;
        }
        // A row holds only cells of the palette; anything else ends the picture.
        const bool row = !line.empty() && std::all_of(line.begin(), line.end(), [&](char c) { return colours.count(c) != 0; });
        if (name.empty() || !row) {
            name.clear();
            continue;
        }
        Image& image = pictures[name];
        if (image.width == 0) image.width = int(line.size());
        if (int(line.size()) != image.width) continue;
        for (char c : line) image.pixels.push_back(colours[c]);
        ++image.height;
    }
    return pictures;
}

void SamplePicturesAndSound() {
    std::wstring dir = g_sampleBook;
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    Viewer v;
    if (!StartOn(v, {dir}, kSampleEJ)) return;
    std::map<std::string, Image> expected = SamplePictures();
    Check(expected["rainbow"].width == 32 && expected["key"].width == 32, "the picture definitions are read");
    Search(v.frame, L"picture");
    Check(WaitEntry(v.frame, L"虹の絵"), "the entry with a colour and a monochrome picture");
    // 例: 虹の絵, 鍵の絵, then a reference.
    std::vector<POINT> marks = FindLinks(Pane(v.frame));
    CheckEq(int(marks.size()), 3, "two picture marks and a reference");
    if (marks.size() < 2) return;
    HWND rainbow = OpenPicture(v, marks[0]);
    Check(rainbow != nullptr, "the colour picture opens");
    if (!rainbow) return;
    CheckShown(ViewOf(rainbow), expected["rainbow"], 100, 0, 0, "the colour picture with its palette");
    HWND key = OpenPicture(v, marks[1]);
    Check(key != nullptr, "the monochrome picture opens");
    if (!key) return;
    HWND view = ViewOf(key);
    CheckShown(view, expected["key"], 100, 0, 0, "the monochrome picture: inked dots black");
    Command(key, IDM_PICT_ZOOM_200);
    CheckZoom(key, expected["key"], 200, "200 %");
    CheckShown(view, expected["key"], 200, 0, 0, "enlarged monochrome dots stay sharp");
    Shot(L"pictures");
    Command(key, IDM_PICT_SELECT_ALL);
    EmptyTheClipboard();
    Command(key, IDM_PICT_COPY);
    ::Sleep(300);
    int bits = 0;
    Image dib = ClipboardDib(&bits);
    CheckEq(int(bits), 1, "the monochrome copy is a 1-bit DIB");
    if (!dib.Empty()) CheckEq(Mismatches(dib, expected["key"]), 0, "holding the picture");
    Check(!ClipboardHas(CF_PALETTE), "a monochrome picture offers no palette");
    // The bitmap format: inked dots are 0 bits.
    if (::OpenClipboard(nullptr)) {
        HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        BITMAP shape = {};
        Check(bitmap && ::GetObjectW(bitmap, sizeof shape, &shape) && shape.bmBitsPixel == 1 && shape.bmWidth == 32 &&
                  shape.bmHeight == 14,
              "the monochrome bitmap is 1 bit, 32 x 14");
        std::vector<uint8_t> rows(size_t(shape.bmWidthBytes) * 14);
        if (bitmap && ::GetBitmapBits(bitmap, LONG(rows.size()), rows.data())) {
            int wrong = 0;
            const Image& k = expected["key"];
            for (int y = 0; y < 14; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const bool bit = (rows[size_t(y * shape.bmWidthBytes + x / 8)] >> (7 - x % 8)) & 1;
                    if (bit != (k.At(x, y) != 0)) ++wrong;
                }
            }
            CheckEq(wrong, 0, "the book's inked dots are 0 bits");
        }
        ::CloseClipboard();
    }

    // A sound of the sample book plays its wave data.
    Search(v.frame, L"sound");
    Check(WaitEntry(v.frame, L"カッコウ"), "the entry with four sounds");
    // 例: ベル, 雨, カッコウ, 音階, then a reference.
    marks = FindLinks(Pane(v.frame));
    CheckEq(int(marks.size()), 5, "four sound marks and a reference");
    if (marks.empty()) return;
    std::string honmon = ReadFileBytes(dir + L"SAMPLEEJ\\DATA\\HONMON");
    std::string played = PlayAndCapture(v, [&] {
        Click(Pane(v.frame), marks[0]);
        WaitUntil([&] { return SoundWindow(v) != nullptr; });
        Shot(L"sound");
    }, "bell");
    // The bell's samples are in the book after its "fmt " and "data" headers.
    std::string samples;
    for (size_t at = honmon.find("fmt "); at != std::string::npos; at = honmon.find("fmt ", at + 1)) {
        uint32_t count = 0;
        if (at + 32 > honmon.size() || honmon.compare(at + 24, 4, "data") != 0) continue;
        std::memcpy(&count, honmon.data() + at + 28, 4);
        std::string data = honmon.substr(at + 32, count);
        if (played.compare(0, data.size(), data) == 0) samples = data;
    }
    CheckPlayed(played, samples, "the sample book's bell");
}

void FeaturesSounds() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle)) return;
    Search(v.frame, L"おと");
    Check(WaitEntry(v.frame, L"音声データの見本"), "the entry with three sounds");
    const std::vector<POINT> marks = FindLinks(Pane(v.frame));
    CheckEq(int(marks.size()), 3, "three sound marks");
    if (marks.size() < 3) return;
    const std::wstring media = Env(L"TAVOLIN_SHARED") + L"\\books\\features\\media\\";
    const wchar_t* files[] = {L"beep8m11k.wav", L"tone16m22k.wav", L"chord16s44k.wav"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = Utf8(files[i]);
        std::string played = PlayAndCapture(v, [&] { Click(Pane(v.frame), marks[size_t(i)]); }, name);
        CheckPlayed(played, WaveSamples(ReadFileBytes(media + files[i])), name);
    }
    // Enter in the pane plays the first sound in view.
    HWND pane = Pane(v.frame);
    std::string played = PlayAndCapture(v, [&] { ::PostMessageW(pane, WM_KEYDOWN, VK_RETURN, 0); }, "Enter");
    CheckPlayed(played, WaveSamples(ReadFileBytes(media + files[0])), "Enter plays the first sound in view");
}

std::string TempBookDir() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "oddmedia\\";
}

void OddMedia() {
    const std::string dir = TempBookDir();
    Check(WriteOddMediaBook(dir), "the odd media book is written");
    Viewer v;
    if (!StartOn(v, {std::wstring(dir.begin(), dir.end())}, kOddMediaTitle)) return;
    Search(v.frame, L"ばっど");
    Check(WaitEntry(v.frame, L"壊れた絵と音"), "the entry of broken media");
    // One mark per line: the pictures, then the sounds.
    const std::vector<POINT> links = FindLinks(Pane(v.frame));
    CheckEq(int(links.size()), kOddPictureMarks + kOddSoundMarks, "its marks");
    if (int(links.size()) < kOddPictureMarks + kOddSoundMarks) return;
    Marks marks;
    marks.pictures.assign(links.begin(), links.begin() + kOddPictureMarks);
    marks.sounds.assign(links.begin() + kOddPictureMarks, links.end());
    const char* pictures[] = {"a BMP with a wrong magic", "a JPEG", "a zero-sized picture", "a refused table entry",
                              "a BMP whose bits lie beyond it"};
    for (size_t i = 0; i < marks.pictures.size() && i < kOddPictureMarks; ++i) {
        Click(Pane(v.frame), marks.pictures[i]);
        if (i == 1) {
            CheckEq(AnswerBox(), std::wstring(L"この絵はJPEG形式のため表示できません。"), "a JPEG is told");
        } else {
            ::Sleep(700);
            Check(FindBox() == nullptr, std::string(pictures[i]) + ": no message");
        }
        Check(PictureWindows(v).empty(), std::string(pictures[i]) + ": no window");
    }
    const char* sounds[] = {"a short fmt chunk", "zero rates", "an end before the start",
                            "a CD track without a CD drive"};
    for (size_t i = 0; i < marks.sounds.size() && i < kOddSoundMarks; ++i) {
        Click(Pane(v.frame), marks.sounds[i]);
        ::Sleep(900);
        Check(SoundWindow(v) == nullptr && FindBox() == nullptr, std::string(sounds[i]) + ": fails quietly");
    }
    Check(v.Running(), "the viewer runs on");
    Search(v.frame, L"ながい");
    Check(WaitEntry(v.frame, L"長い音"), "searching still works");
}

// A sound of more than 43 MB: its times, pause, play, fast-forward, rewind,
// stop, the close box, and a book update closing the window.
void LongSound() {
    const std::string dir = TempBookDir();
    Check(WriteOddMediaBook(dir), "the odd media book is written");
    const std::wstring bookDir(dir.begin(), dir.end());
    Viewer v;
    if (!StartOn(v, {bookDir}, kOddMediaTitle)) return;
    Search(v.frame, L"ながい");
    Check(WaitEntry(v.frame, L"長い音"), "the entry with the long sound");
    const std::vector<POINT> marks = FindLinks(Pane(v.frame));
    CheckEq(int(marks.size()), 1, "one sound mark");
    if (marks.empty()) return;
    auto open = [&]() -> HWND {
        Click(Pane(v.frame), marks[0]);
        HWND sound = nullptr;
        WaitUntil([&] { return (sound = SoundWindow(v)) != nullptr && ::IsWindowVisible(sound); });
        return sound;
    };
    HWND sound = open();
    Check(sound != nullptr, "the sound window opens");
    if (!sound) return;
    Check(Contains(TimeText(sound), L" / 04:09"), "44,000,000 bytes at 176,400 a second are 4:09 (" +
                                                      Utf8(TimeText(sound)) + ")");
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_PAUSE, 0);
    ::Sleep(700);
    const int paused = Elapsed(TimeText(sound));
    ::Sleep(1500);
    CheckEq(Elapsed(TimeText(sound)), paused, "pause holds the time");
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_PLAY, 0);
    Check(WaitUntil([&] { return Elapsed(TimeText(sound)) > paused; }, 4000), "play after pause goes on");
    Check(Elapsed(TimeText(sound)) < paused + 10, "from where it was paused");
    Shot(L"sound-window");
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_PAUSE, 0);
    ::Sleep(700);
    const int before = Elapsed(TimeText(sound));
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_FAST_FORWARD, 0);
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_PAUSE, 0);
    ::Sleep(700);
    const int forward = Elapsed(TimeText(sound));
    Check(forward >= before + 5 && forward <= before + 6, "fast-forward adds 5 seconds (" + std::to_string(before) +
                                                              " -> " + std::to_string(forward) + ")");
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_REWIND, 0);
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_PAUSE, 0);
    ::Sleep(700);
    const int back = Elapsed(TimeText(sound));
    Check(back >= forward - 5 && back <= forward - 4, "rewind takes 5 seconds off (" + std::to_string(forward) +
                                                          " -> " + std::to_string(back) + ")");
    ::SendMessageW(sound, WM_COMMAND, IDM_SOUND_STOP, 0);
    Check(WaitUntil([&] { return !::IsWindow(sound); }, 2000), "stop closes the window");
    ::Sleep(600);
    Check(SoundWindow(v) == nullptr, "nothing is left playing");

    sound = open();
    Check(sound != nullptr, "the sound opens again");
    ::PostMessageW(sound, WM_SYSCOMMAND, SC_CLOSE, 0);
    Check(WaitUntil([&] { return !::IsWindow(sound); }, 2000), "the close box closes it");

    // A book update closes the sound windows with everything else.
    sound = open();
    Check(sound != nullptr, "and once more");
    Command(v.frame, IDM_UPDATE_BOOKS);
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = ::FindWindowW(L"#32770", L"CD-ROMドライブ設定 - Tavolin -")) != nullptr; });
    Check(dialog != nullptr, "the drive dialog opens");
    if (!dialog) return;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND question = nullptr;
    WaitUntil([&] { return (question = FindBox()) != nullptr && ::IsWindowVisible(question); });
    if (question) ::PostMessageW(question, WM_COMMAND, IDYES, 0);
    Check(WaitUntil([&] { return !::IsWindow(sound); }, 4000), "updating the books closes the sound window");
    Check(WaitUntil([&] { return Text(v.frame) == L"Tavolin"; }), "and the books are loaded again");
}

// The shortcuts the picture window's menu shows, typed into the window.
void PictureShortcuts() {
    Viewer v;
    if (!StartOn(v, {BookDir(L"features")}, kFeaturesTitle)) return;
    Search(v.frame, L"ずはん");
    Check(WaitEntry(v.frame, L"カラー図版の見本"), "the entry with the pictures");
    const std::vector<POINT> marks = FindLinks(Pane(v.frame));
    if (marks.empty()) return Check(false, "a picture mark on the screen");
    HWND w = OpenPicture(v, marks[0]);
    Check(w != nullptr, "a click opens the picture window");
    if (!w) return;
    const Image bands = LoadBmpFile(Env(L"TAVOLIN_SHARED") + L"\\books\\features\\media\\bands8.bmp");
    ToFront(w);
    Check(WaitUntil([&] { return ::GetForegroundWindow() == w; }), "the picture window is in front");
    PressKey('I', VK_CONTROL);
    ::Sleep(300);
    CheckZoom(w, bands, 150, "Ctrl+I zooms in");
    ToFront(w);
    PressKey('O', VK_CONTROL);
    ::Sleep(300);
    CheckZoom(w, bands, 100, "Ctrl+O zooms out");
    EmptyTheClipboard();
    ToFront(w);
    PressKey('A', VK_CONTROL);
    PressKey('C', VK_CONTROL);
    Check(WaitUntil([&] { return ClipboardHas(CF_DIB); }, 3000), "Ctrl+A and Ctrl+C copy the picture");
    CheckEq(int(ClipboardDib().width), 64, "the whole picture");
}

struct NamedCase {
    const wchar_t* name;
    void (*run)();
    bool sample;
};
const NamedCase kCases[] = {
    {L"features_pictures", FeaturesPictures, false},
    {L"picture_keys", PictureShortcuts, false},
    {L"features_sounds", FeaturesSounds, false},
    {L"sample", SamplePicturesAndSound, true},
    {L"odd", OddMedia, false},
    {L"long_sound", LongSound, false},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: media_driver VIEWER.exe CASE [SAMPLE_BOOK_DIR SAMPLE_SOURCE]\n");
        return 2;
    }
    viewerPath = argv[1];
    caseName = argv[2];
    g_sampleBook = argc > 3 ? argv[3] : L"";
    g_sampleSource = argc > 4 ? argv[4] : L"";
    for (const NamedCase& c : kCases) {
        if (caseName != c.name) continue;
        if (c.sample && ::GetFileAttributesW((g_sampleBook + L"\\CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("%s: skipped, no sample book built\n", Utf8(caseName).c_str());
            return 77;
        }
        if (!c.sample && ::GetFileAttributesW((BookDir(L"features") + L"CATALOGS").c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("%s: skipped, the shared test books are not available (TAVOLIN_SHARED)\n", Utf8(caseName).c_str());
            return 77;
        }
        c.run();
        std::printf("%s: %d failed\n", Utf8(caseName).c_str(), failures);
        return failures ? 1 : 0;
    }
    std::printf("unknown case %s\n", Utf8(caseName).c_str());
    return 2;
}
