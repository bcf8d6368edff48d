// The keys one search tries, worked out once from its word: the key as typed
// and the standard key, the English base forms, and the pieces of a phrase.
// Every step of a method walks a word's keys in this order until one gives
// hits; the pieces come last, when the whole word found nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "search/key.h"
#include "search/search.h"

// One prepared key and the form indexes are searched with it in. The
// normalised codes of the last index it was searched in are kept, so that
// the steps of a method that search the same index do not normalise again.
struct KeyVariant {
    std::string word;                 // the trimmed word, Shift JIS
    std::vector<uint16_t> wideCodes;  // 0-terminated
    std::vector<uint16_t> jisKey;     // 0-terminated
    int keyClass = kKeyClassNone;
    KeyForm form = KeyForm::kTyped;

    // Normalised for one index (and direction): normalKey and keptKey.
    const IndexEntry* normalisedFor = nullptr;
    bool normalisedReversed = false;
    std::vector<uint16_t> normalKey, keptKey;  // 0-terminated
};

// The keys of one word in the order each step of a method tries them: the
// word's typed key, its standard key when the two can differ, then the typed
// and standard keys of each English base form (alphabetic words only) that
// differs from the word.
struct WordKeys {
    std::vector<KeyVariant> keys;
    const KeyVariant& Word() const { return keys.front(); }
};

// The keys of a word as it stands in `word` (trimmed like PrepareKey does).
// When memory for the base forms runs out, string 2 is shown, the fault
// noted in *fault and the word keeps only its own keys.
WordKeys MakeWordKeys(const char* word, BookFault* fault);
// The keys of the key already prepared in the request (word, wideCodes and
// jisKey as they are), without base forms.
WordKeys PreparedWordKeys(const SearchRequest& request);

// The keys of a whole search.
class SearchKeys {
public:
    SearchKeys(const char* word, BookFault* fault) : fault_(fault), whole_(MakeWordKeys(word, fault)) {}
    WordKeys& Whole() { return whole_; }
    // The pieces of the word split at blanks, commas, tabs and newlines, each
    // with its own keys; made on first use. Empty when the split leaves the
    // word itself (it has been searched).
    std::vector<WordKeys>& Pieces();

private:
    BookFault* fault_;
    WordKeys whole_;
    bool piecesMade_ = false;
    std::vector<WordKeys> pieces_;
};

// Puts the variant's word and codes into the request (jisKey reversed for a
// backward index) with its key normalised for the index, normalising only
// when the variant was last normalised for another index.
void LoadKeyVariant(SearchRequest& request, KeyVariant& variant, const IndexTable* table,
                    const IndexEntry* entry, bool reversed);
// Puts the variant's word and codes back into the request, as PrepareKey
// left them.
void RestoreWord(SearchRequest& request, const KeyVariant& variant);
