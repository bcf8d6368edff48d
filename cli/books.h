// The books tavolin-cli works on: the book list built from the given
// directories, and the subbooks the user chose.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "book/book.h"
#include "cli/options.h"

struct CliBooks {
    std::vector<Subbook*> all;       // list order; number = index + 1
    std::vector<Subbook*> chosen;    // what -b selected (all when none)
    std::vector<std::string> errors; // one line per unusable directory or subbook
    // Per subbook of `all`: why its index table could not be loaded (none
    // when it was). Such a subbook is listed but finds nothing.
    std::vector<BookFault> tableFaults;
    std::set<std::string> toldFaults;  // ShownFault of the faults in `errors`
};

// Builds the book list from the directories (each should hold a CATALOGS
// file), loading index tables and gaiji fonts. Directories that do not work
// give a message naming the file and what is wrong.
void LoadCliBooks(const std::vector<std::string>& directories, CliBooks* books);

// A fault as the tool shows it: what is wrong, the block, and the file as it
// is named on disk (UTF-8, '/' separators outside Windows).
std::string ShownFault(const BookFault& fault);

// Resolves -b arguments (numbers from 1, titles in UTF-8, or directory
// names); false with a message for one that names no subbook.
bool ChooseSubbooks(const std::vector<std::string>& names, CliBooks* books, std::string* error);

// The subbook's title and directory in UTF-8.
std::string SubbookTitle(const Subbook& subbook);
std::string SubbookDirectory(const Subbook& subbook);
// Whether the subbook has an index the method searches.
bool SubbookOffers(const Subbook& subbook, CliMethod method);
// The search methods, gaiji and media a subbook offers, for --list.
std::string SubbookFeatures(const Subbook& subbook);
// The subbook's files kept compressed by ebzip (HONMON and gaiji font
// names, comma-separated), "-" when none is.
std::string SubbookCompressedFiles(const Subbook& subbook);
