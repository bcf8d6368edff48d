// Helpers shared by the unit tests: where the shared books are, temporary files.
#pragma once
#include <string>

#include <gtest/gtest.h>

// Directory of the shared test material, from TAVOLIN_SHARED; empty when absent.
std::string SharedDir();
// A prebuilt book directory ("features", "edict-small", "gcide-small") in the
// program's path form, ending with a separator; empty when it is not there.
// With a book copy chosen (BookCopy), the compressed copy of the book.
std::string PrebuiltBook(const char* name);
// A full book ("edict", "gcide") built by the test set-up into
// $TAVOLIN_FULL_BOOKS/<name>; empty when it has not been built. With a book
// copy chosen, its compressed copy.
std::string FullBook(const char* name);
// The copies of the books the tests read, from TAVOLIN_BOOK_COPY: empty for
// the plain books, "level0" or "level5" for the copies that
// scripts/compressed-books.sh made with ebzip into $TAVOLIN_BOOK_COPIES.
// ctest runs the programs that read real books once per copy.
std::string BookCopy();
// The build directory (TAVOLIN_BUILD), program path form.
std::string BuildDir();
// A fresh empty temporary directory for one test, ending with a separator;
// removed when the test program ends (unless TAVOLIN_KEEP_TEMP is set).
std::string MakeTempDir(const char* tag);
// Writes bytes to a file (creating directories); false on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Skips the current test with a clear message when a book is missing.
#define SKIP_IF_EMPTY(dir, what)                                          \
    do {                                                                  \
        if ((dir).empty()) GTEST_SKIP() << what << " not available";      \
    } while (0)
