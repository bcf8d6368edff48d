// English base forms from the wordflex tables: whole irregular forms first,
// and only when none matches, regular endings undone by the rule table.
#include "search/base_forms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wordflex/tables.h"

namespace {

// The library's table heads, fetched once and kept for the process.
const InflectionBlock* LibraryIrregularTable() {
    // Initialised once, on the first call; a null head would be kept just the same, and the table
    // walks then find nothing.
    static const InflectionBlock* const head = GetEITBL();
    return head;
}

const InflectionBlock* LibraryRuleTable() {
    static const InflectionBlock* const head = GetERTBL();
    return head;
}

// Only the low byte of formCount is the row width, so each loop over a row's forms has to take its
// bound from here and not from the raw field.
unsigned FormsPerRow(const InflectionBlock& block) { return block.formCount & 0xFF; }

// Compares the whole word, byte for byte and case-sensitively, with each form; a match adds the
// row's key, which in this table is the base form. Rows lacking a key or forms are passed over.
void CollectIrregular(const char* word, const InflectionBlock* block, BaseFormList& candidates) {
    for (; block != nullptr; block = block->next) {
        const unsigned slots = FormsPerRow(*block);
        for (const InflectionRow* row = block->rows; row != nullptr; row = row->next) {
            if (row->key == nullptr || row->forms == nullptr) continue;
            for (unsigned i = 0; i < slots; ++i) {
                const char* form = row->forms[i].text;
                // An empty slot is skipped rather than taken as the end of the row, since later
                // slots may still hold forms.
                if (form == nullptr || std::strcmp(form, word) != 0) continue;
                candidates.emplace_back(row->key);
                if (candidates.size() == kMaxIrregularCandidates) return;
                // One match settles the row: with key "put" and forms "put", "put", the key is
                // added once.
                break;
            }
        }
    }
}

// The library's irregular table by form: for each form string, the keys of
// the rows that hold it, in table order, each row once. A lookup then costs a
// hash instead of a walk over every row.
using IrregularIndex = std::unordered_map<std::string_view, std::vector<const char*>>;

// The map holds views and pointers into the table's own strings, not copies, so the table must
// stay in place and unchanged for as long as the index is used.
IrregularIndex BuildIrregularIndex(const InflectionBlock* block) {
    IrregularIndex index;
    for (; block != nullptr; block = block->next) {
        const unsigned slots = FormsPerRow(*block);
        for (const InflectionRow* row = block->rows; row != nullptr; row = row->next) {
            if (row->key == nullptr || row->forms == nullptr) continue;
            for (unsigned i = 0; i < slots; ++i) {
                const char* form = row->forms[i].text;
                if (form == nullptr) continue;
                std::vector<const char*>& keys = index[std::string_view(form)];
                bool sameRow = false;
                // Looks back through the earlier slots of this row, because a repeated form would
                // otherwise list the key twice. This gives the same result as the break in
                // CollectIrregular.
                for (unsigned k = 0; k < i && !sameRow; ++k)
                    sameRow = row->forms[k].text != nullptr && std::strcmp(row->forms[k].text, form) == 0;
                if (!sameRow) keys.push_back(row->key);
            }
        }
    }
    return index;
}

// Yields the same candidates, order and limit as CollectIrregular does over the table the index
// was built from.
void CollectIrregularIndexed(const char* word, const IrregularIndex& index, BaseFormList& candidates) {
    auto found = index.find(std::string_view(word));
    if (found == index.end()) return;
    for (const char* key : found->second) {
        candidates.emplace_back(key);
        if (candidates.size() == kMaxIrregularCandidates) return;
    }
}

// Tests the restored base, not the word as typed. The condition's first character decides whether
// it is a pattern for the tail or a literal ending; a null condition accepts every base.
bool ConditionHolds(const char* base, size_t length, const char* condition) {
    if (condition == nullptr) return true;
    if (condition[0] == kWordflexNonVowel || condition[0] == kWordflexVowel)
        return wordflex::TailMatchesPattern(base, length, condition);
    return wordflex::EndsWithAtBoundary(base, length, condition);
}

// The base that one form record gives, in `base`; false when the record does
// not apply to the word or the base would not fit the candidate buffer.
bool BaseFromRecord(const char* word, size_t wordLength, const InflectionForm& record,
                    const char* condition, char (&base)[kRuleCandidateBufferSize],
                    size_t& baseLength) {
    const char* ending = record.ending;
    if (ending == nullptr) return false;
    const size_t endingLength = std::strlen(ending);
    // Must come before the subtraction: the lengths are unsigned, so a longer ending would wrap
    // stemLength round to a huge value.
    if (endingLength > wordLength) return false;
    const size_t stemLength = wordLength - endingLength;
    const size_t restoredLength = record.text != nullptr ? std::strlen(record.text) : 0;
    // The 1 is for the NUL. A stem of 124 bytes plus 3 restored ones needs 128 and just fits; a
    // stem of 125 is refused before anything is copied.
    if (stemLength + restoredLength + 1 > kRuleCandidateBufferSize) return false;
    // The word is Shift JIS, where the second byte of a double-byte character can have the value
    // of an ASCII letter, so a plain byte comparison could match half a character.
    if (!wordflex::EndsWithAtBoundary(word, wordLength, ending)) return false;
    std::memcpy(base, word, stemLength);
    if (restoredLength != 0) std::memcpy(base + stemLength, record.text, restoredLength);
    baseLength = stemLength + restoredLength;
    base[baseLength] = '\0';
    // For "tries" with ending "ies" and text "y", the stem is 5 - 3 = 2 bytes, giving "try" with
    // length 3. When the condition then fails, the buffer has already been overwritten, so callers
    // may use it only after a true result.
    return ConditionHolds(base, baseLength, condition);
}

// Tries every rule row in table order, reusing one buffer; each accepted base is copied into the
// list before the next record overwrites it.
void CollectByRules(const char* word, const InflectionBlock* block, BaseFormList& candidates) {
    const size_t wordLength = std::strlen(word);
    char base[kRuleCandidateBufferSize];
    size_t found = 0;
    for (; block != nullptr; block = block->next) {
        const unsigned slots = FormsPerRow(*block);
        for (const InflectionRow* row = block->rows; row != nullptr; row = row->next) {
            if (row->forms == nullptr) continue;
            for (unsigned i = 0; i < slots; ++i) {
                size_t baseLength = 0;
                // Here row->key is the condition on the base, not a dictionary form as in the
                // irregular table. That is why a row with a null key is still tried.
                if (!BaseFromRecord(word, wordLength, row->forms[i], row->key, base, baseLength))
                    continue;
                candidates.emplace_back(base, baseLength);
                // Counts candidates before duplicates are dropped, so the final list can be
                // shorter than the limit even when the limit ended the search.
                if (++found == kMaxRuleCandidates) return;
                break;  // a row gives at most one candidate
            }
        }
    }
}

// Drops every string that occurs again later; the rest keep their order.
void KeepLastOccurrences(BaseFormList& candidates) {
    BaseFormList kept;
    kept.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Searches only ahead of i, where no string has been moved out yet. For "a", "b", "a" the
        // first "a" is dropped and the result is "b", "a".
        const auto later = std::find(candidates.begin() + i + 1, candidates.end(), candidates[i]);
        if (later == candidates.end()) kept.push_back(std::move(candidates[i]));
    }
    candidates.swap(kept);
}

}  // namespace

// Walks the given irregular table directly, because the index in BaseForms belongs to the
// library's table alone. Running out of memory looks the same to the caller as finding no
// candidate.
std::unique_ptr<BaseFormList> BaseFormsFromTables(const char* word,
                                                  const InflectionBlock* irregularTable,
                                                  const InflectionBlock* ruleTable) {
    if (word == nullptr) return nullptr;
    try {
        auto candidates = std::make_unique<BaseFormList>();
        CollectIrregular(word, irregularTable, *candidates);
        if (candidates->empty()) CollectByRules(word, ruleTable, *candidates);
        KeepLastOccurrences(*candidates);
        if (candidates->empty()) return nullptr;
        return candidates;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<BaseFormList> BaseForms(const char* word, bool* outOfMemory) {
    if (outOfMemory) *outOfMemory = false;
    if (word == nullptr) return nullptr;
    try {
        // Built on the first lookup, inside the try block. If memory runs out while building, the
        // static stays uninitialised, the failure is reported through outOfMemory, and the next
        // call builds it again.
        static const IrregularIndex index = BuildIrregularIndex(LibraryIrregularTable());
        auto candidates = std::make_unique<BaseFormList>();
        CollectIrregularIndexed(word, index, *candidates);
        if (candidates->empty()) CollectByRules(word, LibraryRuleTable(), *candidates);
        KeepLastOccurrences(*candidates);
        if (candidates->empty()) return nullptr;
        return candidates;
    } catch (const std::bad_alloc&) {
        if (outOfMemory) *outOfMemory = true;
        return nullptr;
    }
}

void FreeBaseForms(std::unique_ptr<BaseFormList>& list) { list.reset(); }
