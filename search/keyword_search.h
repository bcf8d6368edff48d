// Keyword (condition) search over a 3 x 3 grid of words and multi search over
// the conditions of a subbook's multi-search table, with the registry values
// that remember their inputs, and the candidate lists of conditions.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "resources/resource.h"
#include "search/search.h"

constexpr int kKeywordEditCount = KEYWORD_EDIT_COUNT;
constexpr int kKeywordFirstEditId = IDC_KEYWORD_EDIT1;  // three per row
constexpr int kKeywordRowLength = 3;
constexpr size_t kKeywordEditBytes = 511;
constexpr int kMultiConditionLimit = MULTI_CONDITION_COUNT;
constexpr int kMultiFirstEditId = IDC_MULTI_EDIT1;  // one per condition
constexpr size_t kMultiEditBytes = 255;
constexpr uint8_t kConditionCandidates = 0x01;  // index record of a candidate list
// Largest stored dialog value: nine "%d:%s/" pieces with full edits.
constexpr size_t kDialogValueSize = kKeywordEditCount * (4 + 1 + kKeywordEditBytes + 1) + 1;

// ---- Remembered inputs ----------------------------------------------------------

// "%d:%s" with the id and the title of the first selected subbook; empty when
// no subbook is selected.
std::string DialogValueName(uint32_t id, BookSelection selection);
// "%d:%s/" for each non-empty text, with ids firstId, firstId + 1, ...
std::string BuildDialogValue(const std::vector<std::string>& texts, int firstId);
// The pieces of a stored value as (control id, text), in stored order; pieces
// whose id is outside firstId..lastId or that have no ':' are left out.
std::vector<std::pair<int, std::string>> ParseDialogValue(const std::string& value, int firstId,
                                                          int lastId);
// The texts for the edits firstId..lastId from the stored value `name`: for
// the keyword grid a later piece replaces an earlier one (firstPieceWins
// false); the multi dialog takes the first piece of an id.
std::vector<std::string> LoadDialogTexts(const std::string& name, int firstId, int lastId,
                                         bool firstPieceWins);

// ---- Keyword search -------------------------------------------------------------

// The nine edits in control-id order. Writes the remembered value first, then
// searches the keyword index of the selected subbooks: the words of a row are
// united, the rows intersected. Null when nothing (or no word) is found;
// `fault` gets the first fault of the word searches.
HitListPtr KeywordSearch(const std::array<std::string, kKeywordEditCount>& edits,
                         BookSelection selection, void* owner, BookFault* fault = nullptr);

// ---- Multi search ------------------------------------------------------------------

// The multi search with command id `commandId` of the first selected subbook:
// the subbook and its 0xFF entry, or false when there is no such slot.
bool FindMultiSearch(BookSelection selection, uint32_t commandId, Subbook** subbook,
                     const IndexEntry** entry);

// Searches each filled condition (at most five) and intersects the results;
// writes the remembered value unless a condition or an intersection found
// nothing (with no condition filled it remembers the empty inputs).
HitListPtr MultiSearch(Subbook* subbook, const IndexEntry* multiEntry, uint32_t commandId,
                       BookSelection selection, const std::vector<std::string>& texts,
                       BookFault* fault = nullptr);

// One condition of a multi search; `fault` as for SearchRequest::fault (a text
// file that does not open is silent here, and noted).
HitListPtr SearchCondition(Subbook* subbook, const IndexEntry* multiEntry,
                           const MultiSearchEntry& condition, const char* word,
                           BookFault* fault = nullptr);

// The condition's index record of that id, or null.
const MultiSearchIndex* FindConditionIndex(const MultiSearchEntry& condition, uint8_t indexId);

// ---- Candidate lists ------------------------------------------------------------------

// Position of a condition's candidate list, 0 when it has none. Its lines are
// read with the text reader: ReadCandidateList (text/candidate_list.h).
uint32_t CandidateListPosition(const MultiSearchEntry& condition);
