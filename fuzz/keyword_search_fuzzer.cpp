// Keyword and multi search over an untrusted text file, as the dialogs run
// them: the keyword grid over the book list (rows united, then intersected),
// every multi search of the subbook with its conditions, their candidate
// lists and the lists those lead to, and the remembered inputs read back.
//
// Input: a 2-byte length and that many bytes of words (Shift JIS, one a
// line: nine for the keyword grid, then five for the multi-search
// conditions), the rest the subbook's text file (index table in block 1).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_list_build.h"
#include "fuzz/fuzz_input.h"
#include "platform/file.h"
#include "platform/report.h"
#include "search/key.h"
#include "search/keyword_search.h"
#include "search/search.h"
#include "settings/settings.h"
#include "text/candidate_list.h"
#include "text/text.h"

namespace {

constexpr char kRoot[] = "K:\\";
constexpr size_t kMaxCandidateLines = 6;
constexpr size_t kMaxLineBytes = 64;

std::vector<uint8_t> Catalogs() {
    std::vector<uint8_t> bytes(16 + 164, 0);
    bytes[1] = 1;  // one subbook
    bytes[3] = 1;
    const uint8_t title[] = {0x3C, 0x2D, 0x3D, 0x71};  // 辞書
    std::memcpy(&bytes[16 + 2], title, sizeof title);
    std::memcpy(&bytes[16 + 82], "BOOK", 4);
    bytes[16 + 95] = 1;  // index table in block 1
    return bytes;
}

// The texts remembered for a search read back as they were written, unless
// one holds the separator of the stored value.
void CheckRemembered(const std::string& name, const std::vector<std::string>& written, int firstId, int lastId,
                     bool firstPieceWins) {
    for (const std::string& text : written)
        if (text.find('/') != std::string::npos) return;
    const std::vector<std::string> read = LoadDialogTexts(name, firstId, lastId, firstPieceWins);
    for (size_t i = 0; i < read.size() && i < written.size(); ++i)
        if (read[i] != written[i]) __builtin_trap();
}

std::string Cut(const std::string& text, size_t limit) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = IsSjisLeadByte(uint8_t(text[i])) ? 2 : 1;
        if (i + width > limit || i + width > text.size()) break;
        i += width;
    }
    return text.substr(0, i);
}

// A candidate list and, one level down, the lists its lines lead to.
void WalkCandidates(Subbook* subbook, uint32_t position, int depth) {
    if (position == 0 || depth > 1) return;
    const std::vector<CandidateLine> lines = ReadCandidateList(subbook, position);
    for (size_t i = 0; i < lines.size() && i < kMaxCandidateLines; ++i)
        WalkCandidates(subbook, lines[i].target, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::vector<std::string> words =
        FuzzLines(input.Bytes(input.U16()), kKeywordEditCount + kMultiConditionLimit, kMaxLineBytes);

    RecordingReporter reporter;
    MemorySettings settings;
    SetSettingsBackend(&settings);
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    files.AddFile(std::string(kRoot) + "CATALOGS", Catalogs());
    files.AddFile(std::string(kRoot) + "BOOK\\DATA\\HONMON", input.Rest());

    BeginBookList();
    auto root = std::make_unique<BookRoot>();
    if (ReadCatalogs(kRoot, root.get())) {
        BookRoot* added = AppendBookRoot(std::move(root));
        AppendSubbooks(kRoot, added);
    }
    Subbook* subbook = FirstSubbook();
    if (!subbook || LoadIndexTable(subbook) != 0) {
        FreeBookList();
        SetSettingsBackend(nullptr);
        return 0;
    }
    const BookSelection selection = SelectSubbook(0, subbook->subbookId);

    std::array<std::string, kKeywordEditCount> grid;
    std::vector<std::string> gridTexts;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (i < words.size()) grid[i] = words[i];
        gridTexts.push_back(Cut(grid[i], kKeywordEditBytes));
    }
    HitListPtr keywordHits = KeywordSearch(grid, selection, nullptr);
    if (keywordHits && keywordHits->size() > 0) {
        DecodedText* headings = ReadHeadings(&(*keywordHits)[0], 1);
        if (headings) ReleaseDecodedText(headings);
    }
    CheckRemembered(DialogValueName(kMethodKeyword, selection), gridTexts, kKeywordFirstEditId,
                    kKeywordFirstEditId + kKeywordEditCount - 1, false);

    std::vector<std::string> conditionTexts;
    for (size_t i = kKeywordEditCount; i < words.size(); ++i) conditionTexts.push_back(words[i]);
    for (const MultiSearchSlot& slot : subbook->multiSearches) {
        if (!slot.entry) continue;
        Subbook* found = nullptr;
        const IndexEntry* entry = nullptr;
        if (!FindMultiSearch(selection, slot.commandId, &found, &entry) || found != subbook || entry != slot.entry)
            __builtin_trap();
        std::vector<std::string> texts = conditionTexts;
        for (size_t j = 0; j < entry->multiSearch.size() && j < kMultiConditionLimit; ++j) {
            const uint32_t list = CandidateListPosition(entry->multiSearch[j]);
            WalkCandidates(subbook, list, 0);
            // A condition without a word of its own takes its first candidate,
            // as a user picking one from the list would.
            if (list != 0 && (j >= texts.size() || texts[j].empty())) {
                const std::vector<CandidateLine> lines = ReadCandidateList(subbook, list);
                if (!lines.empty()) {
                    if (texts.size() <= j) texts.resize(j + 1);
                    texts[j] = lines.front().text;
                }
            }
        }
        HitListPtr hits = MultiSearch(subbook, entry, slot.commandId, selection, texts);
        if (hits && hits->size() > 0) {
            DecodedText* headings = ReadHeadings(&(*hits)[0], 1);
            if (headings) ReleaseDecodedText(headings);
        }
    }

    FreeBookList();
    SetSettingsBackend(nullptr);
    return 0;
}
