/*
 * Builds the list of subbooks from the given directories, narrows it to those the user asked for,
 * and describes single subbooks for listing. LoadCliBooks has to run first: it fills `all` with
 * pointers into the global book list, and ChooseSubbooks resolves numbers and names against that
 * vector. A failure does not stop the loading; it becomes a line in `errors`, and the directory or
 * subbook is left out or kept with less to offer. Titles and paths stay in Shift JIS internally
 * and turn into UTF-8 where they are shown.
 */
#include "cli/books.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "book/book_list_build.h"
#include "cli/encoding.h"
#include "platform/report.h"

namespace {

// Catches what the core reports while one book is loaded.
class CapturingReporter : public Reporter {
public:
    void ShowString(int id, void*) override { ids.push_back(id); }
    void ShowText(const std::string& text, void*) override { texts.push_back(text); }
    std::vector<int> ids;
    std::vector<std::string> texts;
};

// An empty string stays empty, because adding a separator would turn it into the root directory. A
// trailing backslash counts as a separator on every platform.
std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') {
#ifdef _WIN32
        dir += '\\';
#else
        dir += '/';
#endif
    }
    return dir;
}

std::string ShownPath(std::string path) {
#ifndef _WIN32
    for (char& c : path)
        if (c == '\\') c = '/';
#endif
    return SjisToUtf8(path);
}

// Folds only a to z, by subtracting 32 ('k' 107 becomes 'K' 75), so the result does not depend on
// the locale. Other bytes must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Works on a copy whose file is already the resolved UTF-8 path, so DescribeFault builds its text
// around the shown name. A fault without a file keeps the name empty.
std::string ShownFault(const BookFault& fault) {
    BookFault shown;
    shown.kind = fault.kind;
    shown.block = fault.block;
    if (!fault.file.empty()) shown.file = ShownPath(ResolvePathNoCase(fault.file));
    return DescribeFault(shown);
}

void LoadCliBooks(const std::vector<std::string>& directories, CliBooks* books) {
    BeginBookList();
    for (const std::string& given : directories) {
        std::string dir = WithSeparator(given);
        if (!BookFile::Open(JoinPath(dir, "catalogs")).IsOpen()) {
            books->errors.push_back(ShownPath(given) + ": no CATALOGS file found");
            continue;
        }
        // The length tested here includes the separator that WithSeparator may have added.
        if (dir.size() > kMaxRootPath) {
            books->errors.push_back(ShownPath(given) + ": the directory path is too long");
            continue;
        }
        auto root = std::make_unique<BookRoot>();
        BookFault fault;
        if (!ReadCatalogs(dir.c_str(), root.get(), &fault)) {
            books->errors.push_back(ShownFault(fault));
            continue;
        }
        // Checked before the root joins the list; on this path the unique_ptr still owns it and
        // frees it.
        if (root->subbookCount == 0) {
            books->errors.push_back(ShownPath(ResolvePathNoCase(JoinPath(dir, "catalogs"))) +
                                    ": the CATALOGS file lists no subbooks");
            continue;
        }
        // The move leaves `root` empty, so the subbooks are attached through the returned pointer.
        BookRoot* added = AppendBookRoot(std::move(root));
        // A fault here does not undo the root: the loop goes on and only the message records it.
        AppendSubbooks(dir.c_str(), added, &fault);
        if (fault) books->errors.push_back(ShownFault(fault) + "; that subbook is left out");
    }
    Reporter& tool = CurrentReporter();
    // Runs after all directories are in, so numbering continues across them: with three subbooks
    // in the first directory, the second directory's first one is number 4.
    for (Subbook* s = FirstSubbook(); s; s = s->next) {
        CapturingReporter reporter;
        // The capturing reporter lives for one pass of the loop. The tool's own reporter must be
        // put back before the pass ends, or the current reporter would refer to a destroyed
        // object.
        SetReporter(&reporter);
        auto tell = [books](const BookFault& fault, const char* consequence) {
            const std::string shown = ShownFault(fault);
            // The set keeps the text without the consequence, so the same fault met later can be
            // recognised by its ShownFault string alone.
            books->toldFaults.insert(shown);
            books->errors.push_back(shown + "; " + consequence);
        };
        BookFault tableFault, gaijiFault;
        if (LoadIndexTable(s, &tableFault) != 0) tell(tableFault, "the subbook's index table cannot be read, it is not searched");
        // The table may be null after a failed load. When it exists, its entries can still carry
        // faults of their own, and each is told separately because the other indexes stay usable.
        if (s->indexTable) {
            for (const IndexEntry& entry : s->indexTable->entries)
                if (entry.fault) tell(entry.fault, "an index of the subbook is not searched");
        }
        LoadGaijiFonts(s, &gaijiFault);
        if (gaijiFault) tell(gaijiFault, "the subbook's gaiji are not shown");
        SetReporter(&tool);
        books->all.push_back(s);
        // Pushed even when there is no fault, so that tableFaults[i] always belongs to all[i];
        // LookUpWord indexes it by subbook number minus one.
        books->tableFaults.push_back(tableFault);
    }
}

// Keeps the order in which the names were given and drops repeats. On failure `chosen` holds the
// subbooks resolved before the bad name.
bool ChooseSubbooks(const std::vector<std::string>& names, CliBooks* books, std::string* error) {
    books->chosen.clear();
    if (names.empty()) {
        books->chosen = books->all;
        return true;
    }
    for (const std::string& name : names) {
        Subbook* found = nullptr;
        char* end = nullptr;
        long n = std::strtol(name.c_str(), &end, 10);
        // Only a name that strtol consumes whole is a number: "3" picks all[2], while "3x" is
        // compared as a title or directory. A number out of range finds nothing and is not retried
        // as a title.
        if (!name.empty() && *end == 0) {
            if (n >= 1 && size_t(n) <= books->all.size()) found = books->all[size_t(n - 1)];
        } else {
            std::string sjis;
            Utf8ToSjis(name, &sjis);
            for (Subbook* s : books->all) {
                // Titles are compared in Shift JIS and exactly, directory names without regard to
                // ASCII case. The first match in list order wins.
                if (sjis == s->title || EqualNoCase(name, SubbookDirectory(*s))) {
                    found = s;
                    break;
                }
            }
        }
        if (!found) {
            *error = "no subbook '" + name + "' (see --list)";
            return false;
        }
        bool already = false;
        for (Subbook* s : books->chosen) already = already || s == found;
        if (!already) books->chosen.push_back(found);
    }
    return true;
}

std::string SubbookTitle(const Subbook& subbook) { return SjisToUtf8(subbook.title); }

std::string SubbookDirectory(const Subbook& subbook) {
    return subbook.catalog ? SafeBookName(subbook.catalog->directory, 8) : std::string();
}

bool SubbookOffers(const Subbook& subbook, CliMethod method) {
    auto any = [&](std::initializer_list<uint8_t> ids) {
        for (uint8_t id : ids)
            if (HasIndex(&subbook, id)) return true;
        return false;
    };
    // Forward needs one of these three indexes, whereas Normal and Exact also accept the
    // kIndexWhole ones. A subbook with only the latter offers Normal and Exact but not Forward.
    const bool word = any({kIndexWordKana, kIndexWordMixed, kIndexWordAlpha});
    switch (method) {
    case CliMethod::Normal:
    case CliMethod::Exact: return word || any({kIndexWholeKana, kIndexWholeAlpha, kIndexWholeMixed});
    case CliMethod::Forward: return word;
    case CliMethod::Backward: return any({kIndexBackwardKana, kIndexBackwardMixed, kIndexBackwardAlpha});
    case CliMethod::Cross: return any({kIndexCross});
    case CliMethod::Keyword: return any({kIndexKeyword});
    }
    return false;
}

// Gives three tab-separated fields, each "-" when it has nothing. With 120 wide glyphs and no
// narrow ones the middle field is "gaiji=wide:120".
std::string SubbookFeatures(const Subbook& subbook) {
    std::string out;
    auto add = [&out](const char* what) {
        if (!out.empty()) out += ",";
        out += what;
    };
    if (subbook.catalog && subbook.catalog->mediaKind == kStreamMediaKind) add("stream");
    for (CliMethod method : kCliMethods)
        if (SubbookOffers(subbook, method)) add(CliMethodName(method));
    int multi = 0;
    // The comparison adds 1 for each slot that has an entry, so empty slots are not counted.
    for (const MultiSearchSlot& slot : subbook.multiSearches) multi += slot.entry != nullptr;
    if (multi) add(("multi:" + std::to_string(multi)).c_str());
    if (HasIndex(&subbook, kIndexMenu) || HasIndex(&subbook, kIndexMenu2)) add("menu");
    if (HasIndex(&subbook, kIndexCopyright) || HasIndex(&subbook, kIndexCopyright2) ||
        HasIndex(&subbook, kIndexCopyright3))
        add("copyright");
    std::string methods = out.empty() ? "-" : out;
    std::string gaiji;
    if (subbook.gaijiFonts) {
        if (subbook.gaijiFonts->wide.glyphCount > 0)
            gaiji += "wide:" + std::to_string(subbook.gaijiFonts->wide.glyphCount);
        if (subbook.gaijiFonts->narrow.glyphCount > 0)
            gaiji += std::string(gaiji.empty() ? "" : ",") + "narrow:" +
                     std::to_string(subbook.gaijiFonts->narrow.glyphCount);
    }
    std::string media;
    if (HasIndex(&subbook, kIndexMonoPictures)) media += "mono-pictures";
    if (HasIndex(&subbook, kIndexColourPictures)) media += std::string(media.empty() ? "" : ",") + "colour-pictures";
    return "methods=" + methods + "\tgaiji=" + (gaiji.empty() ? "-" : gaiji) + "\tmedia=" +
           (media.empty() ? "-" : media);
}

std::string SubbookCompressedFiles(const Subbook& subbook) {
    std::string out;
    auto add = [&out](const BookFile& file, const std::string& name) {
        if (!file.IsCompressed()) return;
        if (!out.empty()) out += ",";
        out += name;
    };
    add(OpenTextFile(&subbook), "HONMON");
    if (subbook.catalog) {
        // The catalogue's font slots hold the heights 16, 24, 30 and 48.
        const int heights[] = {16, 24, 30, 48};
        for (int narrow = 0; narrow < 2; ++narrow) {
            for (int slot = 0; slot < 4; ++slot) {
                const char* stored = narrow ? subbook.catalog->narrowFontNames[slot] : subbook.catalog->wideFontNames[slot];
                // Height and stored name share the slot number: narrow slot 1 opens the font of
                // height 24 and is listed under narrowFontNames[1].
                add(OpenGaijiFile(&subbook, heights[slot], narrow), SafeBookName(stored, 8));
            }
        }
    }
    return out.empty() ? "-" : out;
}
