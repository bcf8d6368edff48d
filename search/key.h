// Search key preparation: trimming and widening the typed word (with the code
// mapping and width forms of platform/sjis.h), key classes, normalisation for
// one index, and the display form of a matched key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/book.h"
#include "platform/sjis.h"
#include "search/search.h"

// ---- Key classes -----------------------------------------------------------------

enum KeyClass : int {
    kKeyClassNone = 0,
    kKeyClassKana = 1,
    kKeyClassAlphabet = 2,
    kKeyClassKanji = 3,
    kKeyClassMixed = 4,
    kKeyClassSeparator = 5,
};
// Class of one full-width Shift JIS code (0, 1, 2, 3 or 5).
int CodeClass(uint16_t sjis);
// Class of a 0-terminated array of full-width codes: 0, 1, 2 or 4.
int ClassifyKey(const uint16_t* codes);

// ---- Preparation -----------------------------------------------------------------

// The two keys a prepared word is searched with. The standard key drops the
// symbols of JIS rows 1, 2 and 9 to 15 and folds Greek and Cyrillic to upper
// case, as books indexed that way store their keys; the typed key keeps
// them, for books that store keys as they are written (一〇〇, Ｑ＆Ａ, α線).
// Every other conversion of the index's style applies to both.
enum class KeyForm : uint8_t { kTyped, kStandard };

// Trims `word` (rewriting it) and fills `wideCodes` and `jisKey`.
void PrepareKey(SearchRequest& request);
// Fills `normalKey` and `keptKey` from `jisKey` for one index.
void NormaliseKey(SearchRequest& request, const IndexTable* table, const IndexEntry* entry,
                  KeyForm form = KeyForm::kStandard);
// The same with the index's id and style fields given directly.
void NormaliseKeyFor(SearchRequest& request, uint8_t globalAvailability, uint8_t indexId,
                     uint8_t availability, uint8_t styleFlags1, uint8_t styleFlags2,
                     uint8_t styleFlags3, KeyForm form = KeyForm::kStandard);
// Whether the typed and the standard key of a 0-terminated JIS key can
// differ for some index: it holds a symbol the standard key drops, or a
// small Greek or Cyrillic letter.
bool TypedKeyCanDiffer(const uint16_t* jisKey);
// Whether an index's style flags are consulted.
bool IndexIsStyled(uint8_t globalAvailability, uint8_t indexId, uint8_t availability);

// Number of codes before the terminating 0 (at most `limit`).
size_t KeyLength(const uint16_t* codes, size_t limit = kMaxKeyCodes + 1);
// Reverses the codes of a 0-terminated key in place.
void ReverseKey(uint16_t* codes);

// ---- Display -----------------------------------------------------------------------

// Shift JIS text for the result list from the stored key bytes.
std::string HeadingDisplayForm(const uint8_t* keyBytes, size_t length);
// Same, with the characters of the key in reverse order (backward index keys).
std::string ReversedHeadingDisplayForm(const uint8_t* keyBytes, size_t length);
