// wordflex.dll as the viewer sees it: loaded from the program's directory, its
// tables reached through the exports by name and by ordinal.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "wordflex/tables.h"
#include "wordflex/wordflex.h"

namespace {

using TableFunction = const InflectionBlock*(WINAPI*)(void);
using SearchFunction = int(WINAPI*)(ConjRequest*);

// GetProcAddress hands out a generic function pointer.
template <typename Function>
Function As(FARPROC p) {
    // The step through void* avoids compiler warnings about casting between unrelated function
    // types.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(p));
}

// Gives the path of the DLL beside the running executable, so the search path plays no part:
// C:\\t\\tests.exe yields C:\\t\\wordflex.dll. With no separator, npos + 1 wraps to 0 and the bare
// file name remains.
std::wstring DllPath() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + L"wordflex.dll";
}

class WordflexDll : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(DllPath().c_str());
        ASSERT_NE(module_, nullptr) << "wordflex.dll not loaded, error " << GetLastError();
    }
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the module may still be
    // null here.
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    FARPROC ByName(const char* name) { return GetProcAddress(module_, name); }
    // An ordinal travels in the low word of the name pointer; GetProcAddress takes a pointer with
    // a zero high word as a number, not a string.
    FARPROC ByOrdinal(int ordinal) { return GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)); }
    // A module handle is the base address of its mapped image, so an address belongs to the DLL
    // exactly when its region's allocation base equals the handle. This tells the DLL's tables
    // from the copy linked into the test.
    bool InsideDll(const void* p) {
        MEMORY_BASIC_INFORMATION info{};
        return VirtualQuery(p, &info, sizeof info) != 0 &&
               info.AllocationBase == static_cast<void*>(module_);
    }

    HMODULE module_ = nullptr;
};

// Null equals only null here; it does not equal an empty string, because a null key or ending has
// its own meaning in the tables.
bool SameString(const char* a, const char* b) {
    return (a == nullptr && b == nullptr) || (a && b && std::strcmp(a, b) == 0);
}

// Walks both lists in step; counts blocks and rows of `dll`.
void ExpectSameTables(const InflectionBlock* dll, const InflectionBlock* local, size_t& blocks,
                      size_t& rows) {
    // The counts are reset on entry, so a caller can reuse the same variables for several tables.
    // They come back through references because ASSERT macros need a function returning void.
    blocks = rows = 0;
    for (; dll != nullptr && local != nullptr; dll = dll->next, local = local->next, ++blocks) {
        ASSERT_NE(dll, local) << "the DLL must hand out its own copy";
        EXPECT_EQ(dll->selector1, local->selector1);
        EXPECT_EQ(dll->selector2, local->selector2);
        ASSERT_EQ(dll->formCount, local->formCount);
        for (unsigned i = 0; i < dll->formCount; ++i) EXPECT_EQ(dll->formIds[i], local->formIds[i]);
        const InflectionRow* a = dll->rows;
        const InflectionRow* b = local->rows;
        for (; a != nullptr && b != nullptr; a = a->next, b = b->next, ++rows) {
            ASSERT_TRUE(SameString(a->key, b->key)) << "block " << blocks << " row " << rows;
            for (unsigned i = 0; i < dll->formCount; ++i) {
                ASSERT_TRUE(SameString(a->forms[i].text, b->forms[i].text)) << a->key;
                ASSERT_TRUE(SameString(a->forms[i].ending, b->forms[i].ending)) << a->key;
            }
        }
        // The row loop stops at the end of the shorter list, so both pointers must be null for the
        // lists to have equal length. The same check on the blocks follows the outer loop.
        ASSERT_EQ(a == nullptr, b == nullptr) << "row counts differ in block " << blocks;
    }
    ASSERT_EQ(dll == nullptr, local == nullptr) << "block counts differ";
}

TEST_F(WordflexDll, ExportsByNameAndByOrdinalAgree) {
    const char* names[] = {"GetEITBL", "GetERTBL", "SearchConj"};
    for (int ordinal = 1; ordinal <= 3; ++ordinal) {
        FARPROC named = ByName(names[ordinal - 1]);
        ASSERT_NE(named, nullptr) << names[ordinal - 1];
        EXPECT_EQ(named, ByOrdinal(ordinal)) << names[ordinal - 1];
        EXPECT_TRUE(InsideDll(reinterpret_cast<const void*>(named)));
    }
    EXPECT_EQ(ByOrdinal(4), nullptr);
    // These are the names 32-bit stdcall decoration would give: the suffix is the argument size in
    // bytes, 0 for no arguments and 4 for one pointer.
    EXPECT_EQ(ByName("GetEITBL@0"), nullptr) << "exported names are undecorated";
    EXPECT_EQ(ByName("_SearchConj@4"), nullptr);
}

TEST_F(WordflexDll, TablesWalkedThroughOrdinalsMatchTheSources) {
    auto irregularHead = As<TableFunction>(ByOrdinal(1));
    auto ruleHead = As<TableFunction>(ByOrdinal(2));
    ASSERT_TRUE(irregularHead && ruleHead);
    const InflectionBlock* irregular = irregularHead();
    const InflectionBlock* rules = ruleHead();
    EXPECT_TRUE(InsideDll(irregular));
    EXPECT_TRUE(InsideDll(rules));
    // The program's own import of the library reaches the same module.
    EXPECT_EQ(GetEITBL(), irregular);
    EXPECT_EQ(GetERTBL(), rules);

    size_t blocks = 0, rows = 0;
    ExpectSameTables(irregular, wordflex::IrregularTable(), blocks, rows);
    EXPECT_EQ(blocks, 11u);
    EXPECT_GT(rows, 1900u);
    ExpectSameTables(rules, wordflex::RuleTable(), blocks, rows);
    EXPECT_EQ(blocks, 45u);
    EXPECT_EQ(rows, 120u);
}

TEST_F(WordflexDll, SearchConjByOrdinal) {
    auto irregularHead = As<TableFunction>(ByName("GetEITBL"));
    auto ruleHead = As<TableFunction>(ByName("GetERTBL"));
    auto search = As<SearchFunction>(ByOrdinal(3));
    ASSERT_TRUE(irregularHead && ruleHead && search);

    // Zero initialisation leaves the unused list and pair pointers null.
    ConjRequest request{};
    request.irregularBlocks = irregularHead();
    request.ruleBlocks = ruleHead();
    request.word = "abide";
    request.wordClass = 1;
    request.tableClass = 'T';
    ASSERT_EQ(search(&request), 1);
    EXPECT_EQ(request.matchedKind, 'i');
    EXPECT_STREQ(request.matchedRow->key, "abide");
    EXPECT_TRUE(InsideDll(request.matchedRow));

    // The irregular comparison is case-sensitive, so the capital form misses the "abide" row and
    // the search goes on to the rule blocks, which report 'r'.
    request.word = "Abide";
    ASSERT_EQ(search(&request), 1);
    EXPECT_EQ(request.matchedKind, 'r');

    // Both block lists stay null, so there is nothing to search even though a word is given.
    ConjRequest empty{};
    empty.word = "abide";
    EXPECT_EQ(search(&empty), 0);
}

}  // namespace
