// tavolin-cli: look words up in EPWING dictionaries from a terminal or a script.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "book/gaiji_map.h"
#include "cli/books.h"
#include "cli/encoding.h"
#include "cli/lookup.h"
#include "cli/options.h"
#include "platform/report.h"
#include "settings/settings.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

constexpr int kExitFound = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitError = 2;
constexpr const char* kProgram = "tavolin-cli";
constexpr const char* kVersion = "1.0.0";

// What the core reports during lookups goes to standard error.
class StderrReporter : public Reporter {
public:
    void ShowString(int id, void*) override {
        // A lookup that cannot read a book tells its fault, naming the file.
        if (id == kStrCannotRead) return;
        const char* text = id == kStrNoMemory      ? "out of memory"
                           : id == kStrSelectBook  ? "no subbook selected"
                                                   : nullptr;
        if (text) std::fprintf(stderr, "%s: %s\n", kProgram, text);
        else std::fprintf(stderr, "%s: message %d\n", kProgram, id);
    }
    void ShowText(const std::string& text, void*) override {
        std::fprintf(stderr, "%s: %s\n", kProgram, SjisToUtf8(text).c_str());
    }
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return kExitError;
}

// The map named by --gaiji-map; false with a message naming the file (and
// the line) when it cannot be read or a line is malformed.
bool LoadMapFile(const std::string& path, GaijiMap* map, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the gaiji map";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    int badLine = 0;
    if (!map->Parse(text.str(), &badLine)) {
        *error = path + ":" + std::to_string(badLine) + ": expected hXXXX or zXXXX, a tab and a code point";
        return false;
    }
    return true;
}

// BLOCK:OFFSET of a text: block from 1, an even offset inside the block
// (text is made of two-byte codes).
bool ParsePosition(const std::string& text, uint32_t* position, std::string* error) {
    size_t colon = text.find(':');
    char* end = nullptr;
    unsigned long block = 0, offset = 0;
    bool ok = colon != std::string::npos && colon != 0 && colon + 1 < text.size();
    if (ok) {
        block = std::strtoul(text.c_str(), &end, 10);
        ok = end == text.c_str() + colon && block != 0 && block <= 0x200000;
    }
    if (ok) {
        offset = std::strtoul(text.c_str() + colon + 1, &end, 10);
        ok = *end == 0 && std::isdigit(uint8_t(text[colon + 1]));
    }
    if (!ok) {
        *error = "--follow takes BLOCK:OFFSET, e.g. 12:340, not '" + text + "'";
        return false;
    }
    if (offset >= kBlockSize || offset % 2 != 0) {
        *error = "--follow " + text + ": no text starts there: the offset must be even and below " +
                 std::to_string(kBlockSize);
        return false;
    }
    *position = MakeTextPosition(uint32_t(block), uint32_t(offset));
    return true;
}

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    // The console passes arguments in the ANSI code page; take them as UTF-16.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 1; i < count; ++i) {
            int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string s(size_t(n > 0 ? n - 1 : 0), '\0');
            if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), n, nullptr, nullptr);
            args.push_back(s);
        }
        LocalFree(wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void PrintList(const CliBooks& books, bool json) {
    for (size_t i = 0; i < books.all.size(); ++i) {
        const Subbook& s = *books.all[i];
        std::string root = SjisToUtf8(s.rootPath);
        if (json) {
            std::string line = "{\"subbook\":" + std::to_string(i + 1) + ",\"title\":" + JsonString(SubbookTitle(s)) +
                               ",\"directory\":" + JsonString(SubbookDirectory(s)) + ",\"book\":" + JsonString(root) +
                               ",\"features\":" + JsonString(SubbookFeatures(s)) +
                               ",\"compressed\":" + JsonString(SubbookCompressedFiles(s)) + "}\n";
            std::fputs(line.c_str(), stdout);
        } else {
            std::printf("%zu\t%s\t%s\t%s\tcompressed=%s\n", i + 1, SubbookTitle(s).c_str(),
                        SubbookDirectory(s).c_str(), SubbookFeatures(s).c_str(), SubbookCompressedFiles(s).c_str());
        }
    }
}

// --menu / --copyright: the section's text of each chosen subbook that has one.
bool PrintSections(const LookupContext& context, const CliBooks& books, bool menu) {
    const uint8_t menuIds[] = {kIndexMenu2, kIndexMenu};
    const uint8_t copyrightIds[] = {kIndexCopyright3, kIndexCopyright2, kIndexCopyright};
    bool any = false, has = false;
    for (Subbook* s : books.chosen) {
        const IndexEntry* entry = nullptr;
        if (menu) {
            for (uint8_t id : menuIds)
                if (!entry) entry = FindIndexEntry(s, id);
        } else {
            for (uint8_t id : copyrightIds)
                if (!entry) entry = FindIndexEntry(s, id);
        }
        if (!entry || entry->startPage == 0) continue;
        has = true;
        if (!context.options->json && books.chosen.size() > 1)
            std::printf("== %d %s\n", SubbookNumber(books, s), SubbookTitle(*s).c_str());
        any = PrintTextAt(context, s, MakeTextPosition(entry->startPage, 0), menu ? "menu" : "copyright") || any;
    }
    if (!has)
        std::fprintf(stderr, "%s: %s %s\n", kProgram,
                     books.chosen.size() == 1 ? "the subbook has no" : "no chosen subbook has a",
                     menu ? "menu" : "copyright notice");
    return any;
}

// "hits: N", and how many were shown when the limit cut the list.
void PrintHitCount(const LookupCount& count, bool json, const std::string& word) {
    if (json) {
        std::string line = "{\"word\":" + JsonString(word) + ",\"hits\":" + std::to_string(count.found);
        if (count.shown != count.found) line += ",\"shown\":" + std::to_string(count.shown);
        line += "}\n";
        std::fputs(line.c_str(), stdout);
        return;
    }
    char line[64];
    char* end = std::to_chars(line, line + 24, count.found).ptr;
    if (count.shown != count.found) {
        end = std::copy_n(" (", 2, end);
        end = std::to_chars(end, end + 24, count.shown).ptr;
        end = std::copy_n(" shown)", 7, end);
    }
    *end = 0;
    std::fputs("hits: ", stdout);
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
}

// The words of the command line and of standard input (batch), looked up and
// printed; *found is set when one had hits. False when the run is to fail:
// a word the books cannot hold, or a fault that left a lookup without an
// answer.
bool LookUpWords(const LookupContext& context, const CliOptions& options, CliBooks& books, bool* found) {
    // A subbook whose index table could not be read is searched all the same,
    // so that its fault is told.
    bool offered = false;
    for (const Subbook* s : books.chosen) {
        const size_t number = size_t(SubbookNumber(books, s));
        const bool damaged = number > 0 && number <= books.tableFaults.size() && books.tableFaults[number - 1];
        offered = offered || damaged || SubbookOffers(*s, options.method);
    }
    if (!offered) {
        // Told once; a batch still gets its blocks, each with no hits.
        std::fprintf(stderr, "%s: %s %s search (see --list)\n", kProgram,
                     books.chosen.size() == 1 ? "the subbook has no" : "no chosen subbook has",
                     CliMethodName(options.method));
        if (!options.batch) return true;
    }

    // A word with a character the books cannot hold is told and not
    // searched; a fault of book data is told once. Either makes the run fail
    // (status 2), also when other subbooks answered: their hits are printed,
    // but a script must not take a damaged book's silence for "not there".
    bool failed = false;
    auto lookUp = [&](const std::string& word) {
        LookupCount count;
        if (!offered) return count;
        std::string problem;
        BookFault fault;
        if (!LookUpWord(context, word, &count, &problem, &fault)) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
            failed = true;
        }
        if (fault) {
            // Memory that ran out has been told by the reporter.
            if (fault.kind != FaultKind::kNoMemory && books.toldFaults.insert(ShownFault(fault)).second)
                std::fprintf(stderr, "%s: %s\n", kProgram, ShownFault(fault).c_str());
            failed = true;
        }
        *found = *found || count.found > 0;
        return count;
    };
    for (const std::string& word : options.words) lookUp(word);
    if (options.batch) {
        std::string line;
        while (std::getline(std::cin, line) && !std::ferror(stdout)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!options.json) {
                std::fputs("== ", stdout);
                std::fputs(line.c_str(), stdout);
                std::fputc('\n', stdout);
            }
            const LookupCount count = line.empty() ? LookupCount() : lookUp(line);
            PrintHitCount(count, options.json, line);
        }
    }
    return !failed;
}

int Run(int argc, char** argv) {
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(Arguments(argc, argv), &options, &error)) {
        return Fail(error + "\nTry '" + kProgram + " --help' for more information.");
    }
    if (options.help) {
        std::fputs(CliUsage(), stdout);
        return kExitFound;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, kVersion);
        return kExitFound;
    }
    if (options.directories.empty()) {
        const char* env = std::getenv("TAVOLIN_BOOKS");
        if (env) options.directories = SplitBookPath(env);
    }
    if (options.directories.empty()) return Fail("no books: give -d DIR or set TAVOLIN_BOOKS");
    bool lookup = !options.words.empty() || options.batch;
    if (!lookup && !options.list && !options.menu && !options.copyright && options.follow.empty())
        return Fail("no word to look up\nTry '" + std::string(kProgram) + " --help' for more information.");

    GaijiMap gaijiMap;
    if (!options.gaijiMap.empty() && !LoadMapFile(options.gaijiMap, &gaijiMap, &error)) return Fail(error);

    // The tool keeps no settings: remembered dialog values stay in memory.
    MemorySettings settings;
    SetSettingsBackend(&settings);
    StderrReporter reporter;
    SetReporter(&reporter);

    CliBooks books;
    LoadCliBooks(options.directories, &books);
    for (const std::string& e : books.errors) std::fprintf(stderr, "%s: %s\n", kProgram, e.c_str());
    if (books.all.empty()) return kExitError;
    if (!ChooseSubbooks(options.subbooks, &books, &error)) return Fail(error);

    BookFault textFault;
    LookupContext context;
    context.options = &options;
    context.books = &books;
    context.textFault = &textFault;
    context.render.markup = options.markup;
    context.render.gaijiMap = options.gaijiMap.empty() ? nullptr : &gaijiMap;

    bool found = false;
    if (options.list) {
        PrintList(books, options.json);
        found = true;
    }
    if (options.menu) found = PrintSections(context, books, true) || found;
    if (options.copyright) found = PrintSections(context, books, false) || found;
    if (!options.follow.empty()) {
        uint32_t position = 0;
        if (!ParsePosition(options.follow, &position, &error)) return Fail(error);
        if (!PrintTextAt(context, books.chosen.front(), position, "text")) {
            std::string why = textFault ? ": " + ShownFault(textFault) : std::string();
            return Fail("no text at " + options.follow + " in " + SubbookTitle(*books.chosen.front()) + why);
        }
        found = true;
    }
    const bool looked = !lookup || LookUpWords(context, options, books, &found);
    std::fflush(stdout);
    // A text of the book that could not be read (a heading, an entry, a
    // menu) makes the run a book error, whatever else was printed.
    if (textFault) {
        const std::string shown = ShownFault(textFault);
        if (books.toldFaults.insert(shown).second) std::fprintf(stderr, "%s: %s\n", kProgram, shown.c_str());
        return kExitError;
    }
    if (!looked) return kExitError;
    return found ? kExitFound : kExitNotFound;
}


}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // UTF-8 bytes go out unchanged.
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::ios::sync_with_stdio(false);
    int status = kExitError;
    try {
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // The core reports what it ran out of memory for; the tool's own
        // buffers end the run here.
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
    }
    // Output that could not be written (a full disk, a closed pipe) fails the run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram,
                     error ? std::strerror(error) : "write error");
        status = kExitError;
    }
    SetReporter(nullptr);
    SetSettingsBackend(nullptr);
    FreeBookList();
    return status;
}
