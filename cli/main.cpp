// tavolin-cli: look words up in EPWING dictionaries from a terminal or a script.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/books.h"
#include "cli/encoding.h"
#include "cli/gaiji_map.h"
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

bool ParsePosition(const std::string& text, uint32_t* position) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    char* end = nullptr;
    unsigned long block = std::strtoul(text.c_str(), &end, 10);
    if (end != text.c_str() + colon || block == 0 || block > 0x200000) return false;
    unsigned long offset = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (*end != 0 || offset >= kBlockSize) return false;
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
    bool any = false;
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
        if (!context.options->json && books.chosen.size() > 1)
            std::printf("== %d %s\n", SubbookNumber(books, s), SubbookTitle(*s).c_str());
        any = PrintTextAt(context, s, MakeTextPosition(entry->startPage, 0), menu ? "menu" : "copyright") || any;
    }
    return any;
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
    if (!options.gaijiMap.empty() && !gaijiMap.Load(options.gaijiMap, &error)) return Fail(error);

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

    // A fault of book data that left a lookup without an answer makes the run
    // fail (status 2); each fault is told once.
    bool bookError = false;
    auto lookUp = [&](const std::string& word) {
        BookFault fault;
        const size_t hits = LookUpWord(context, word, &fault);
        if (fault) {
            // Memory that ran out has been told by the reporter.
            if (fault.kind != FaultKind::kNoMemory && books.toldFaults.insert(ShownFault(fault)).second)
                std::fprintf(stderr, "%s: %s\n", kProgram, ShownFault(fault).c_str());
            if (hits == 0) bookError = true;
        }
        return hits;
    };

    bool found = false;
    if (options.list) {
        PrintList(books, options.json);
        found = true;
    }
    if (options.menu) found = PrintSections(context, books, true) || found;
    if (options.copyright) found = PrintSections(context, books, false) || found;
    if (!options.follow.empty()) {
        uint32_t position = 0;
        if (!ParsePosition(options.follow, &position)) return Fail("--follow takes BLOCK:OFFSET, e.g. 12:340");
        if (!PrintTextAt(context, books.chosen.front(), position, "text")) {
            std::string why = textFault ? ": " + ShownFault(textFault) : std::string();
            return Fail("no text at " + options.follow + " in " + SubbookTitle(*books.chosen.front()) + why);
        }
        found = true;
    }
    for (const std::string& word : options.words) found = lookUp(word) > 0 || found;
    if (options.batch) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!options.json) {
                std::fputs("== ", stdout);
                std::fputs(line.c_str(), stdout);
                std::fputc('\n', stdout);
            }
            size_t hits = line.empty() ? 0 : lookUp(line);
            if (options.json) std::printf("{\"word\":%s,\"hits\":%zu}\n", JsonString(line).c_str(), hits);
            else {
                char digits[24];
                auto end = std::to_chars(digits, digits + sizeof digits, hits).ptr;
                *end = 0;
                std::fputs("hits: ", stdout);
                std::fputs(digits, stdout);
                std::fputc('\n', stdout);
            }
            found = found || hits > 0;
        }
    }
    std::fflush(stdout);
    // A text of the book that could not be read (a heading, an entry, a
    // menu) makes the run a book error, whatever else was printed.
    if (textFault) {
        const std::string shown = ShownFault(textFault);
        if (books.toldFaults.insert(shown).second) std::fprintf(stderr, "%s: %s\n", kProgram, shown.c_str());
        return kExitError;
    }
    if (bookError) return kExitError;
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
    std::fflush(stdout);
    SetReporter(nullptr);
    SetSettingsBackend(nullptr);
    FreeBookList();
    return status;
}
