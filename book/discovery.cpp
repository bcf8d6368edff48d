// Finding the books: the configured directories first, then every CD-ROM and
// network drive in letter order.
#include <cstring>
#include <new>

#include "book/book.h"
#include "book/book_list_build.h"
#include "platform/report.h"
#include "platform/sjis.h"
#include "settings/setting_names.h"
#include "settings/settings.h"

namespace {

DriveProvider* g_installedDrives = nullptr;

constexpr size_t kDriveListSize = 512;
constexpr int kDriveLetters = 26;
constexpr char kCatalogsName[] = "catalogs";
constexpr size_t kCatalogsNameLength = sizeof kCatalogsName - 1;

// Whether the line ends in the file name "catalogs" in any letter case, the
// name beginning on a character of its own (not on the trail byte of a
// two-byte character).
bool EndsInCatalogs(const std::string& line) {
    if (line.size() < kCatalogsNameLength) return false;
    const size_t start = line.size() - kCatalogsNameLength;
    size_t i = 0;
    while (i < start) i += (IsSjisLeadByte(uint8_t(line[i])) && i + 1 < line.size()) ? 2 : 1;
    if (i != start) return false;
    for (size_t k = 0; k < kCatalogsNameLength; ++k) {
        char c = line[start + k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kCatalogsName[k]) return false;
    }
    return true;
}

// Reads one directory's CATALOGS into the lists; returns the subbooks added.
int LoadDirectory(const char* given, BookFault* fault) {
    if (given[0] == 0) return 0;
    std::string directory;
    BookRoot* added = nullptr;
    try {
        directory = given;
        if (directory.back() != '\\' && directory.back() != '/') directory += '\\';
        // Its subbook paths would not fit.
        if (directory.size() > kMaxRootPath) return NoteFault(fault, FaultKind::kTooLarge, directory);
        auto root = std::make_unique<BookRoot>();
        BookFault why;
        if (!ReadCatalogs(directory.c_str(), root.get(), &why)) {
            // A drive or directory without a book is no fault of a book.
            if (why.kind != FaultKind::kCannotOpen) NoteFault(fault, why);
            return 0;
        }
        added = AppendBookRoot(std::move(root));
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        return NoteFault(fault, FaultKind::kNoMemory);
    }
    return AppendSubbooks(directory.c_str(), added, fault);
}

}  // namespace

DriveProvider& CurrentDriveProvider() { return g_installedDrives ? *g_installedDrives : NativeDriveProvider(); }

void SetDriveProvider(DriveProvider* provider) { g_installedDrives = provider; }

std::vector<std::string> SplitDriveList(const char* list) {
    std::vector<std::string> parts;
    if (!list) return parts;
    std::string current;
    for (size_t i = 0; list[i] != 0; ++i) {
        uint8_t b = uint8_t(list[i]);
        if (IsSjisLeadByte(b) && list[i + 1] != 0) {
            // A trail byte may have the value of ','; it stays with its lead byte.
            current += list[i];
            current += list[++i];
        } else if (b == ',') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += list[i];
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

std::string JoinDriveLines(const std::vector<std::string>& lines, size_t maxBytes) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!EndsInCatalogs(line)) continue;
        const std::string directory = line.substr(0, line.size() - kCatalogsNameLength);
        if (directory.empty()) continue;
        const size_t needed = joined.size() + (joined.empty() ? 0 : 1) + directory.size();
        if (needed > maxBytes) continue;  // would be cut on reading: left out whole
        if (!joined.empty()) joined += ',';
        joined += directory;
    }
    return joined;
}

bool ListsDirectoryOffCdrom(const char* list) {
    DriveProvider& drives = CurrentDriveProvider();
    for (const std::string& directory : SplitDriveList(list)) {
        if (drives.DriveType(directory) != kDriveCdrom) return true;
    }
    return false;
}

int DiscoverBooks(BookFault* fault) {
    BeginBookList();
    DriveProvider& drives = CurrentDriveProvider();
    int found = 0;
    try {
        char list[kDriveListSize];
        if (RegReadDword(kSettingTestMode) != 0 && RegReadString(kSettingTestDrives, list, sizeof list)) {
            bool anyDrive = RegReadDword(kSettingHardDiskOk) != 0;
            for (const std::string& directory : SplitDriveList(list)) {
                if (anyDrive || drives.DriveType(directory) == kDriveCdrom)
                    found += LoadDirectory(directory.c_str(), fault);
            }
        }

        if (RegReadDword(kSettingNoDriveSearch) == 0) {
            uint32_t present = drives.LogicalDrives();
            for (int i = 0; i < kDriveLetters; ++i) {
                if (!(present & (1u << i))) continue;
                char rootPath[4] = {char('A' + i), ':', '\\', 0};
                int type = drives.DriveType(rootPath);
                if (type == kDriveCdrom || type == kDriveRemote) found += LoadDirectory(rootPath, fault);
            }
        }
    } catch (const std::bad_alloc&) {
        // The books found so far stay listed.
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
    }
    return found > 0 ? 1 : 0;
}
