// A whole book from untrusted bytes, on the real native file system: the
// input is laid out as a book in a temporary directory (its block cache and
// case-blind name resolution included) and used the way tavolin-cli and the
// viewer use one: the book list with index tables and gaiji fonts, every
// search method through tavolin-cli's lookup (headings and entries rendered
// as text or JSON, with a gaiji map), the menu and copyright texts, and for
// the first hits the viewer's road: gaiji glyphs, picture and sound marks,
// the previous text, and the entry in serial view scrolled both ways.
//
// Input: an options byte (Options), the display's width and height (a byte each),
// then chunks (fuzz_input.h): 'C' the CATALOGS file, 'T' a text file (the
// first for the first subbook and so on; later subbooks take the last one),
// 'W' / 'N' the wide / narrow 16-dot gaiji font, 'S' search words (UTF-8,
// one a line), 'M' a gaiji map.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/gaiji_map.h"
#include "cli/books.h"
#include "cli/encoding.h"
#include "cli/lookup.h"
#include "fuzz/fuzz_input.h"
#include "media/picture.h"
#include "media/sound.h"
#include "platform/report.h"
#include "search/search.h"
#include "settings/settings.h"
#include "text/display_model.h"
#include "text/text.h"

namespace {

constexpr size_t kSubbooksLaidOut = 4;
constexpr size_t kMaxWords = 3;
constexpr size_t kMaxWordBytes = 80;
constexpr int kHitsPerLookup = 4;
constexpr int kHitsShown = 2;

enum Options : uint8_t {
    kMarkup = 0x01,
    kNoReferences = 0x02,
    kLowerCaseNames = 0x04,
    kSerialView = 0x08,
    kJson = 0x10,
    kPositions = 0x20,
    kChooseSubbooks = 0x40,  // -b with the first subbook's number and the last one's directory
};

constexpr CliMethod kMethods[] = {CliMethod::Normal, CliMethod::Exact,  CliMethod::Forward,
                                  CliMethod::Backward, CliMethod::Cross, CliMethod::Keyword};
constexpr uint8_t kTextIndexes[] = {kIndexMenu, kIndexMenu2, kIndexCopyright, kIndexCopyright2, kIndexCopyright3};
constexpr int kScrolls[] = {2, 30, -50, 400, -800};

volatile size_t g_sink;

// The directory the book is laid out in, made once per run and removed at exit.
const std::filesystem::path& WorkDirectory() {
    static const std::filesystem::path dir = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavolin-whole-book-XXXXXX";
        if (!mkdtemp(pattern.data())) __builtin_trap();
        return std::filesystem::path(pattern);
    }();
    static const bool cleanup = [] {
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(WorkDirectory(), ignored);
        });
        return true;
    }();
    (void)cleanup;
    return dir;
}

void WriteBookFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Book names as a disc may spell them: all upper or all lower case. The
// program asks for "data\honmon" and the stored names, so upper case makes
// every open go through the case-blind resolution.
std::string Spelled(std::string name, bool lower) {
    for (char& c : name) {
        if (lower && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (!lower && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return name;
}

struct Layout {
    uint8_t options = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> catalogs;
    std::vector<std::vector<uint8_t>> texts;
    std::vector<uint8_t> wideFont, narrowFont;
    bool haveWide = false, haveNarrow = false;
    std::vector<std::string> words;
    std::string map;
};

Layout ParseInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    Layout layout;
    layout.options = input.Byte();
    layout.width = 1 + input.Byte() * 2;
    layout.height = 16 + input.Byte();
    FuzzInput::Chunk chunk;
    while (input.NextChunk(&chunk)) {
        switch (chunk.tag) {
        case 'C': layout.catalogs = std::move(chunk.bytes); break;
        case 'T': layout.texts.push_back(std::move(chunk.bytes)); break;
        case 'W': layout.wideFont = std::move(chunk.bytes); layout.haveWide = true; break;
        case 'N': layout.narrowFont = std::move(chunk.bytes); layout.haveNarrow = true; break;
        case 'S': layout.words = FuzzLines(chunk.bytes, kMaxWords, kMaxWordBytes); break;
        case 'M': layout.map.assign(chunk.bytes.begin(), chunk.bytes.end()); break;
        default: break;
        }
    }
    return layout;
}

// Writes CATALOGS and, for the first few subbooks it names, their text file
// and gaiji fonts. Returns the book directory in the program's form.
std::string LayOut(const Layout& layout) {
    const std::filesystem::path book = WorkDirectory() / "book";
    std::error_code ignored;
    std::filesystem::remove_all(book, ignored);
    std::filesystem::create_directories(book);
    const bool lower = (layout.options & kLowerCaseNames) != 0;
    WriteBookFile(book / Spelled("CATALOGS", lower), layout.catalogs);
    const std::string directory = book.string() + "/";

    BookRoot root;
    if (!ReadCatalogs(directory.c_str(), &root)) return directory;
    size_t n = 0;
    for (const CatalogEntry* entry = root.entries; entry && n < kSubbooksLaidOut; entry = entry->next, ++n) {
        const std::string name = SafeBookName(entry->directory, sizeof entry->directory - 1);
        if (name.empty()) continue;
        const std::filesystem::path subbook = book / Spelled(name, lower);
        if (!layout.texts.empty())
            WriteBookFile(subbook / Spelled("DATA", lower) / Spelled("HONMON", lower),
                          layout.texts[std::min(n, layout.texts.size() - 1)]);
        const std::string wide = SafeBookName(entry->wideFontNames[0], sizeof entry->wideFontNames[0] - 1);
        if (layout.haveWide && !wide.empty())
            WriteBookFile(subbook / Spelled("GAIJI", lower) / Spelled(wide, lower), layout.wideFont);
        const std::string narrow = SafeBookName(entry->narrowFontNames[0], sizeof entry->narrowFontNames[0] - 1);
        if (layout.haveNarrow && !narrow.empty())
            WriteBookFile(subbook / Spelled("GAIJI", lower) / Spelled(narrow, lower), layout.narrowFont);
    }
    return directory;
}

void TouchMedia(const DecodedText& text) {
    for (const std::unique_ptr<LinkRecord>& link : text.links) {
        if (link->linkKind == kLinkPicture) {
            std::unique_ptr<PictureObject> picture = LoadPicture(PictureSourceFromLink(*link));
            if (picture) {
                g_sink = g_sink + picture->monoRows.size() + picture->dib.size();
                FreePicture(picture);
            }
        } else if (link->linkKind == kLinkSound) {
            const SoundSource sound = SoundSourceFromLink(*link);
            std::vector<uint8_t> bytes;
            WaveLayout wave;
            if (sound.mediaKind == kMediaWave && ReadWaveData(sound, &bytes, &wave) == 1)
                g_sink = g_sink + wave.sampleBytes;
        }
    }
}

// The entry of a hit in the display pane, scrolled down and up; in serial
// view that reads and drops the texts before and after it.
void ShowInDisplay(SearchHit& hit, const Layout& layout) {
    DecodedText* text = ReadEntryText(&hit);
    if (!text) return;
    PrepareForDisplay(text);
    DisplayModel model;
    model.clientWidth = layout.width;
    model.clientHeight = layout.height;
    if (layout.options & kSerialView) model.flags |= kFrameSerialView;
    SetDisplayText(model, text);
    if (HasPreviousText(model)) model.flags |= kFramePreviousText;
    if (HasFollowingText(model)) model.flags |= kFrameFollowingText;
    UpdateDisplay(model);
    for (int lines : kScrolls) ScrollDisplay(model, lines);
    ClearDisplay(model);
}

// What the viewer does with the hits of a search: the result list's
// headings, then for the first hits their entry with its gaiji and media
// marks, the text before it, and the display.
void ViewerRoad(const std::string& utf8, BookSelection selection, const Layout& layout) {
    std::string sjis;
    Utf8ToSjis(utf8, &sjis);
    auto request = std::make_unique<SearchRequest>();
    request->SetWord(sjis.c_str());
    HitListPtr hits = ApplySearchLimit(RunIndexSearch(*request, selection, kMethodNormal, nullptr), kHitsShown);
    if (!hits) return;
    DecodedText* headings = ReadHeadings(&(*hits)[0], 1);
    if (headings) ReleaseDecodedText(headings);
    for (SearchHit& hit : hits->hits) {
        DecodedTextPtr text(ReadEntryText(&hit));
        if (text) {
            LoadGaijiForText(text.get());
            TouchMedia(*text);
        }
        g_sink = g_sink + size_t(FindPreviousText(&hit, nullptr) + 1);
    }
    ShowInDisplay((*hits)[0], layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Layout layout = ParseInput(data, size);
    RecordingReporter reporter;
    MemorySettings settings;  // keyword search remembers its inputs
    SetSettingsBackend(&settings);
    const std::string directory = LayOut(layout);

    CliBooks books;
    LoadCliBooks({directory}, &books);
    SetReporter(&reporter);  // the loader put back the default one
    std::string error;
    std::vector<std::string> chosen;
    if ((layout.options & kChooseSubbooks) && !books.all.empty())
        chosen = {"1", SubbookDirectory(*books.all.back())};
    if (!ChooseSubbooks(chosen, &books, &error)) ChooseSubbooks({}, &books, &error);
    for (const Subbook* subbook : books.all)  // --list
        g_sink = g_sink + SubbookTitle(*subbook).size() + SubbookFeatures(*subbook).size();
    GaijiMap map;
    if (!layout.map.empty()) map.Parse(layout.map);

    static std::FILE* const out = std::fopen("/dev/null", "w");
    CliOptions options;
    options.entries = true;
    options.limit = kHitsPerLookup;
    options.json = (layout.options & kJson) != 0;
    options.positions = (layout.options & kPositions) != 0;
    LookupContext context;
    context.options = &options;
    context.books = &books;
    context.render.markup = (layout.options & kMarkup) != 0;
    context.render.references = (layout.options & kNoReferences) == 0;
    context.render.gaijiMap = &map;
    context.out = out;

    for (const std::string& word : layout.words) {
        for (CliMethod method : kMethods) {
            options.method = method;
            LookupCount count;
            std::string problem;
            LookUpWord(context, word, &count, &problem);
        }
    }
    for (Subbook* subbook : books.all) {
        for (uint8_t id : kTextIndexes) {
            const IndexEntry* entry = FindIndexEntry(subbook, id);
            if (!entry || entry->startPage == 0) continue;
            const uint32_t position = MakeTextPosition(entry->startPage, 0);
            PrintTextAt(context, subbook, position, "text");
            // The viewer shows the menu with its glyphs and marks.
            SearchHit hit;
            hit.subbook = subbook;
            hit.textPosition = position;
            DecodedTextPtr text(ReadEntryText(&hit));
            if (text) {
                LoadGaijiForText(text.get());
                TouchMedia(*text);
            }
        }
    }
    BookSelection selection = 0;
    for (const Subbook* subbook : books.chosen) selection = SelectSubbook(selection, subbook->subbookId);
    for (const std::string& word : layout.words)
        if (selection != 0) ViewerRoad(word, selection, layout);

    FreeBookList();
    SetSettingsBackend(nullptr);
    return 0;
}
