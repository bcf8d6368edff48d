// English base forms: candidate dictionary forms of an inflected word, taken
// from the wordflex tables (irregular forms first, then ending rules).
#pragma once
#include <memory>
#include <string>
#include <vector>

struct InflectionBlock;

// Distinct candidates in the order they were found; a candidate may equal the
// word itself (the search engine skips those).
using BaseFormList = std::vector<std::string>;

// Working limits of one lookup.
constexpr size_t kMaxIrregularCandidates = 31;
constexpr size_t kMaxRuleCandidates = 63;
constexpr size_t kRuleCandidateBufferSize = 128;  // a rule candidate plus its NUL

// The word as typed (Shift JIS; only ASCII letters can match the tables).
// Null when there is no candidate or the word is null, and when memory runs
// out (then *outOfMemory is set, for the caller to report).
std::unique_ptr<BaseFormList> BaseForms(const char* word, bool* outOfMemory = nullptr);

// Releases a list returned by BaseForms and leaves the pointer null.
void FreeBaseForms(std::unique_ptr<BaseFormList>& list);

// Same as BaseForms over explicit table heads (the library's tables or a
// test's own); either head may be null.
std::unique_ptr<BaseFormList> BaseFormsFromTables(const char* word,
                                                  const InflectionBlock* irregularTable,
                                                  const InflectionBlock* ruleTable);
