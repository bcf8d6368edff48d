// wordflex: English inflection tables (irregular forms and ending rules) and
// their matcher. The records below are the library's published layout; on the
// 32-bit Windows build they are byte-exact (28, 12, 20 and 40 bytes).
#pragma once
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define WORDFLEX_CALL __stdcall
#else
#define WORDFLEX_CALL
#endif

// In rule conditions and matcher keys these bytes stand for a class of letter.
constexpr char kWordflexNonVowel = '\x01';
constexpr char kWordflexVowel = '\x02';

struct InflectionRow;

// One form slot: five string pointers.
// Irregular table: `text` is the inflected form, the rest null.
// Rule table: `text` is the ending put back on the base (null: nothing) and
// `ending` the ending of the inflected form (null: the slot has no rule).
struct InflectionForm {
    const char* text;
    const char* ending;
    const char* reserved[3];
};

struct InflectionRow {
    const char* key;  // irregular: the base form; rule: the condition on the base's ending (null: none)
    const InflectionForm* forms;  // formCount records
    const InflectionRow* next;
};

struct InflectionBlock {
    int8_t selector1;   // word class; -1 matches any request
    int8_t selector2;   // table class, 'Q' upwards
    uint8_t reserved[2];
    int8_t pairCode;    // when not 0, a request must carry a pair with this code
    uint8_t suffixCount;
    const char* const* suffixes;  // one of them must end the word (when suffixCount > 0)
    uint32_t formCount;           // form records per row; readers use the low byte
    const uint32_t* formIds;      // an id per form slot
    const InflectionRow* rows;
    const InflectionBlock* next;
};

// The matcher's request: which lists to search, the word and its classes in;
// the block, kind ('i', 'j' or 'r') and row found out.
struct ConjRequest {
    const InflectionBlock* irregularBlocks;
    const InflectionBlock* secondBlocks;
    const InflectionBlock* ruleBlocks;
    const char* word;
    int8_t wordClass;
    int8_t tableClass;
    uint8_t reserved[2];
    uint8_t pairCount;
    const uint8_t* pairs;  // pairCount pairs of two bytes; the first is a pair code
    const InflectionBlock* matchedBlock;
    int8_t matchedKind;
    const InflectionRow* matchedRow;
};

// With 32-bit pointers the records are exactly the published layout; with
// wider pointers only their field order is kept.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(InflectionForm) == 20);
static_assert(sizeof(InflectionRow) == 12);
static_assert(sizeof(InflectionBlock) == 28);
static_assert(sizeof(ConjRequest) == 40);
static_assert(offsetof(InflectionForm, ending) == 4);
static_assert(offsetof(InflectionRow, forms) == 4);
static_assert(offsetof(InflectionRow, next) == 8);
static_assert(offsetof(InflectionBlock, selector2) == 1);
static_assert(offsetof(InflectionBlock, pairCode) == 4);
static_assert(offsetof(InflectionBlock, suffixCount) == 5);
static_assert(offsetof(InflectionBlock, suffixes) == 8);
static_assert(offsetof(InflectionBlock, formCount) == 12);
static_assert(offsetof(InflectionBlock, formIds) == 16);
static_assert(offsetof(InflectionBlock, rows) == 20);
static_assert(offsetof(InflectionBlock, next) == 24);
static_assert(offsetof(ConjRequest, secondBlocks) == 4);
static_assert(offsetof(ConjRequest, ruleBlocks) == 8);
static_assert(offsetof(ConjRequest, word) == 12);
static_assert(offsetof(ConjRequest, wordClass) == 16);
static_assert(offsetof(ConjRequest, tableClass) == 17);
static_assert(offsetof(ConjRequest, pairCount) == 20);
static_assert(offsetof(ConjRequest, pairs) == 24);
static_assert(offsetof(ConjRequest, matchedBlock) == 28);
static_assert(offsetof(ConjRequest, matchedKind) == 32);
static_assert(offsetof(ConjRequest, matchedRow) == 36);
#endif

extern "C" {
// Ordinal 1: the first block of the irregular table.
const InflectionBlock* WORDFLEX_CALL GetEITBL(void);
// Ordinal 2: the first block of the rule table.
const InflectionBlock* WORDFLEX_CALL GetERTBL(void);
// Ordinal 3: 1 when a block and row were found (the out fields are set), else 0.
int WORDFLEX_CALL SearchConj(ConjRequest* request);
}
