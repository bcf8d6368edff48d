// One lookup of tavolin-cli: search a word and print its hits.
#pragma once
#include <cstdio>
#include <string>

#include "cli/books.h"
#include "cli/options.h"
#include "cli/render.h"
#include "platform/fault.h"

// The line that ends each entry of plain -e output.
constexpr char kEntrySeparator[] = "\f\n";

struct LookupContext {
    const CliOptions* options = nullptr;
    const CliBooks* books = nullptr;
    RenderOptions render;
    std::FILE* out = stdout;
    // Keeps the first text of a book that could not be read (a damaged
    // book: the tool says so and exits 2); null to ignore such faults.
    BookFault* textFault = nullptr;
};

struct LookupCount {
    size_t found = 0;  // hits of the search
    size_t shown = 0;  // hits printed (fewer when the limit cut the list)
};

// Searches one word (UTF-8) in the chosen subbooks and prints the hits. False
// when the word cannot be searched (a character the books cannot hold); the
// message that names it is in *problem. `fault` gets the first fault of book
// data the search met, and, when nothing was found, the index table fault of
// a chosen subbook that could not be searched.
bool LookUpWord(const LookupContext& context, const std::string& word, LookupCount* count,
                std::string* problem, BookFault* fault = nullptr);

// Prints the text at a position of a subbook (--follow, --menu, --copyright);
// false when it cannot be read (the fault kept in context.textFault).
bool PrintTextAt(const LookupContext& context, Subbook* subbook, uint32_t textPosition, const char* what);

// The subbook's number in the list (from 1).
int SubbookNumber(const CliBooks& books, const Subbook* subbook);
