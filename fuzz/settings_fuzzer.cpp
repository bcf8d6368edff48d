// The settings as the program reads them, from untrusted values in the
// in-memory settings store: book discovery (test_mode, test_drives, hd_ok,
// no_drive_srch over a drive list and drive types from the input), the
// search limit, the remembered keyword and multi search inputs and the
// search-word history. Each result is checked against what the settings
// allow.
//
// Input: the logical drive mask (4 bytes), 13 bytes of drive types (a
// nibble per drive letter), then values: a selector byte (which setting),
// a type byte, a 2-byte length and the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/keyword_history.h"
#include "book/book.h"
#include "fuzz/fuzz_input.h"
#include "platform/file.h"
#include "platform/report.h"
#include "search/key.h"
#include "search/keyword_search.h"
#include "search/search.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

constexpr int kDriveLetters = 26;
constexpr size_t kDriveListBytes = 512;  // what discovery reads of test_drives
constexpr int kLimitTestHits = 40;

// Directories holding a CATALOGS file; one is named in Shift JIS with a trail
// byte that is a backslash (表 is 0x95 0x5C).
const char* const kBookDirectories[] = {"C:\\BOOKS\\A\\", "C:\\BOOKS\\B\\", "D:\\", "Q:\\", "C:\\\x95\x5C\\"};

enum Selector : uint8_t {
    kTestMode, kTestDrives, kHdOk, kNoDriveSearch, kSearchLimit, kKeys, kKeywordDialog, kMultiDialog, kSelectors
};

class FuzzDrives : public DriveProvider {
public:
    uint32_t mask = 0;
    uint8_t types[kDriveLetters] = {};
    uint32_t LogicalDrives() override { return mask; }
    int DriveType(const std::string& path) override {
        if (path.empty()) return kDriveUnknown;
        char letter = path[0];
        if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') return kDriveNoRoot;
        return types[letter - 'A'];
    }
};

// A CATALOGS file of one subbook, BOOK.
std::vector<uint8_t> Catalogs() {
    std::vector<uint8_t> bytes(16 + 164, 0);
    bytes[1] = 1;                                       // one subbook
    bytes[3] = 1;                                       // version
    const uint8_t title[] = {0x3C, 0x2D, 0x3D, 0x71};  // 辞書 in JIS X 0208
    std::memcpy(&bytes[16 + 2], title, sizeof title);
    std::memcpy(&bytes[16 + 82], "BOOK", 4);
    return bytes;
}

bool EndsInsideCharacter(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) i += IsSjisLeadByte(uint8_t(text[i])) ? 2 : 1;
    return i != text.size();
}

// Whether discovery was allowed to load a book from this root.
bool MayLoad(const std::string& root, FuzzDrives& drives) {
    if (RegReadDword(kSettingNoDriveSearch) == 0 && root.size() == 3 && root[1] == ':' && root[2] == '\\') {
        const int letter = root[0] - 'A';
        const int type = drives.DriveType(root);
        if (letter >= 0 && letter < kDriveLetters && (drives.mask & (1u << letter)) &&
            (type == kDriveCdrom || type == kDriveRemote))
            return true;
    }
    char list[kDriveListBytes];
    if (RegReadDword(kSettingTestMode) == 0 || !RegReadString(kSettingTestDrives, list, sizeof list)) return false;
    const bool anyDrive = RegReadDword(kSettingHardDiskOk) != 0;
    for (std::string directory : SplitDriveList(list)) {
        if (!anyDrive && drives.DriveType(directory) != kDriveCdrom) continue;
        if (directory.back() != '\\' && directory.back() != '/') directory += '\\';
        if (directory == root) return true;
    }
    return false;
}

void CheckDiscovery(FuzzDrives& drives) {
    for (Subbook* subbook = FirstSubbook(); subbook; subbook = subbook->next)
        if (!MayLoad(subbook->rootPath, drives)) __builtin_trap();

    char list[kDriveListBytes];
    RegReadString(kSettingTestDrives, list, sizeof list);
    size_t total = 0;
    for (const std::string& piece : SplitDriveList(list)) {
        if (piece.empty()) __builtin_trap();
        total += piece.size();
    }
    if (total > std::strlen(list)) __builtin_trap();
}

void CheckSearchLimit() {
    const int limit = LoadSearchLimit();
    if (limit < 0) __builtin_trap();
    auto list = std::make_unique<HitList>();
    for (int i = 0; i < kLimitTestHits; ++i) {
        list->hits.emplace_back();
        list->hits.back().textPosition = uint32_t(i);
    }
    HitListPtr kept = ApplySearchLimit(FinishHitList(std::move(list)));
    const size_t expected = limit == 0 || limit >= kLimitTestHits ? size_t(kLimitTestHits) : size_t(limit);
    if (!kept || kept->size() != expected || kept->hits.front().count != expected ||
        !(kept->hits.back().flags & kHitLast))
        __builtin_trap();
    for (size_t i = 0; i < kept->size(); ++i)
        if ((*kept)[i].textPosition != i) __builtin_trap();
}

void CheckDialogTexts(const std::string& name, int firstId, int lastId, bool firstPieceWins, size_t limit) {
    const std::vector<std::string> texts = LoadDialogTexts(name, firstId, lastId, firstPieceWins);
    if (texts.size() != size_t(lastId - firstId + 1)) __builtin_trap();
    for (const std::string& text : texts)
        if (text.size() > limit || EndsInsideCharacter(text)) __builtin_trap();
}

void CheckKeywordHistory() {
    char stored[kKeywordStoreReadBytes];
    if (!RegReadString(kSettingKeywords, stored, sizeof stored)) return;
    KeywordHistory history;
    history.Load(stored);
    const std::vector<std::string>& words = history.Words();
    if (words.size() > kKeywordHistoryMax) __builtin_trap();
    for (const std::string& word : words)
        if (word.empty() || word.size() > kKeywordMaxBytes) __builtin_trap();
    // What is stored again reads back as the same words, newest first (as
    // many as fit the stored value).
    const std::string joined = history.Joined();
    if (joined.size() >= kKeywordStoreLimit) __builtin_trap();
    KeywordHistory again;
    again.Load(joined);
    const std::vector<std::string>& back = again.Words();
    if (back.size() > words.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i] != words[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzDrives drives;
    drives.mask = input.U32();
    for (int i = 0; i < kDriveLetters; i += 2) {
        const uint8_t b = input.Byte();
        drives.types[i] = uint8_t((b >> 4) % 7);
        drives.types[i + 1] = uint8_t((b & 15) % 7);
    }
    struct Pending {
        uint8_t selector;
        uint32_t type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Pending> values;
    while (!input.Empty()) {
        Pending value;
        value.selector = uint8_t(input.Byte() % kSelectors);
        value.type = input.Byte() % 5;
        value.bytes = input.Bytes(input.U16());
        values.push_back(std::move(value));
    }

    RecordingReporter reporter;
    MemorySettings settings;
    SetSettingsBackend(&settings);
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    SetDriveProvider(&drives);
    for (const char* directory : kBookDirectories) files.AddFile(std::string(directory) + "CATALOGS", Catalogs());

    static const char* const kNames[] = {kSettingTestMode,      kSettingTestDrives,  kSettingHardDiskOk,
                                         kSettingNoDriveSearch, kSettingSearchLimit, kSettingKeywords};
    auto store = [&](bool dialogs) {
        for (const Pending& value : values) {
            const bool dialog = value.selector == kKeywordDialog || value.selector == kMultiDialog;
            if (dialog != dialogs) continue;
            std::string name;
            if (value.selector == kKeywordDialog) name = DialogValueName(kMethodKeyword, SelectSubbook(0, kFirstSubbookId));
            else if (value.selector == kMultiDialog) name = DialogValueName(kMultiSearchCommandIds[0], SelectSubbook(0, kFirstSubbookId));
            else name = kNames[value.selector];
            if (!name.empty()) settings.Store(name, value.type, value.bytes.data(), value.bytes.size());
        }
    };
    store(false);
    DiscoverBooks();
    CheckDiscovery(drives);
    store(true);  // the dialogs' value names take the first subbook's title

    CheckSearchLimit();
    const std::string keywordName = DialogValueName(kMethodKeyword, SelectSubbook(0, kFirstSubbookId));
    CheckDialogTexts(keywordName, kKeywordFirstEditId, kKeywordFirstEditId + kKeywordEditCount - 1, false,
                     kKeywordEditBytes);
    const std::string multiName = DialogValueName(kMultiSearchCommandIds[0], SelectSubbook(0, kFirstSubbookId));
    CheckDialogTexts(multiName, kMultiFirstEditId, kMultiFirstEditId + kMultiConditionLimit - 1, true,
                     kMultiEditBytes);
    CheckKeywordHistory();
    uint8_t binary[64];
    RegReadBinary(kSettingTestDrives, binary, sizeof binary);

    FreeBookList();
    SetDriveProvider(nullptr);
    SetSettingsBackend(nullptr);
    return 0;
}
