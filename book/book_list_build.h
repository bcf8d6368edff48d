// Building the global book list (discovery's side of the list).
#pragma once
#include <memory>

#include "book/book.h"

// Longest suffix the program appends to a subbook's path ("\gaiji\" and an
// 8-byte font name; "\stream\Select" is one byte shorter), so a root whose
// subbook paths cannot hold it is skipped.
constexpr size_t kLongestPathSuffix = 7 + 8;
constexpr size_t kMaxDirectoryName = 8;
// The longest root directory (with its separator) that Subbook::rootPath can take.
constexpr size_t kMaxRootPath = sizeof(Subbook::path) - 1 - kMaxDirectoryName - kLongestPathSuffix;

// Empties the lists and resets the subbook id counter.
void BeginBookList();
// Appends a root that was read; the list owns it from now on.
BookRoot* AppendBookRoot(std::unique_ptr<BookRoot> root);
// Appends the subbooks of a root in entry order, handing out ids; returns how
// many. `fault` gets the first subbook rejected (MakeSubbook) or kNoMemory
// (string 2; then the root contributes none).
int AppendSubbooks(const char* rootPath, BookRoot* root, BookFault* fault = nullptr);
