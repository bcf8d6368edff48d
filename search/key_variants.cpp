// The keys of a search, prepared once.
#include "search/key_variants.h"

#include <algorithm>
#include <cstring>

#include "platform/report.h"
#include "platform/sjis.h"
#include "search/base_forms.h"

namespace {

// The copy stops at the first 0 and gets its own 0 appended, so an empty key becomes a vector
// holding just one 0 and the result can be handed on as a terminated array.
std::vector<uint16_t> CodesOf(const uint16_t* codes) {
    const size_t n = KeyLength(codes);
    std::vector<uint16_t> out(codes, codes + n);
    out.push_back(0);
    return out;
}

// The request's prepared key as a variant of each form it can be searched in.
void AddVariants(WordKeys& keys, const SearchRequest& prepared) {
    KeyVariant typed;
    typed.word = prepared.word;
    typed.wideCodes = CodesOf(prepared.wideCodes);
    typed.jisKey = CodesOf(prepared.jisKey);
    typed.keyClass = ClassifyKey(prepared.wideCodes);
    typed.form = KeyForm::kTyped;
    // TypedKeyCanDiffer looks at the JIS key alone, not at an index, so a word it rejects gets a
    // single variant and is not searched twice with equal codes.
    const bool differs = TypedKeyCanDiffer(prepared.jisKey);
    if (differs) {
        // The copy has to be taken before the typed variant is moved away. The typed one is pushed
        // first because WordKeys::Word() returns the front element.
        KeyVariant standard = typed;
        standard.form = KeyForm::kStandard;
        keys.keys.push_back(std::move(typed));
        keys.keys.push_back(std::move(standard));
    } else {
        keys.keys.push_back(std::move(typed));
    }
}

// Splits a copy of the word at blanks, commas, tabs and newlines.
std::vector<std::string> SplitWord(const std::string& word) {
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        // Both bytes of a two-byte character are taken together, so a full-width blank (0x81 0x40)
        // stays inside its piece. A lead byte at the very end has no partner and is handled as a
        // single byte.
        if (IsSjisLeadByte(uint8_t(c)) && i + 1 < word.size()) {
            piece.push_back(c);
            piece.push_back(word[++i]);
        } else if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
            // Runs of separators give no empty pieces: "a, b" yields "a" and "b".
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// Everything past the copied codes is zeroed, so a short key leaves no codes of a longer one
// behind: three codes in an array of ten are followed by seven zeros.
void CopyCodes(const std::vector<uint16_t>& codes, uint16_t* out, size_t capacity) {
    const size_t n = std::min(codes.size(), capacity);
    std::copy(codes.begin(), codes.begin() + ptrdiff_t(n), out);
    std::fill(out + n, out + capacity, uint16_t(0));
}

}  // namespace

WordKeys MakeWordKeys(const char* word, BookFault* fault) {
    // A request is a few kilobytes: one scratch record prepares every key.
    auto scratch = std::make_unique<SearchRequest>();
    scratch->SetWord(word);
    PrepareKey(*scratch);
    WordKeys keys;
    AddVariants(keys, *scratch);
    if (keys.Word().keyClass != kKeyClassAlphabet) return keys;
    // This must be a copy: AddVariants below grows the vector, which may move its elements and
    // would leave a reference to the front word dangling.
    const std::string searched = keys.Word().word;
    bool outOfMemory = false;
    std::unique_ptr<BaseFormList> forms = BaseForms(searched.c_str(), &outOfMemory);
    if (outOfMemory) {  // the base forms give no hits, as an index would
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
        return keys;
    }
    if (!forms) return keys;
    for (const std::string& form : *forms) {
        if (form == searched) continue;
        *scratch = SearchRequest();
        // The scratch record is reset before each form, so nothing prepared for the previous word
        // carries over into this one.
        scratch->SetWord(form.c_str());
        PrepareKey(*scratch);
        AddVariants(keys, *scratch);
    }
    FreeBaseForms(forms);
    return keys;
}

WordKeys PreparedWordKeys(const SearchRequest& request) {
    WordKeys keys;
    AddVariants(keys, request);
    return keys;
}

std::vector<WordKeys>& SearchKeys::Pieces() {
    // A flag marks the work as done, since an empty list is a valid result and would otherwise be
    // split again on each call.
    if (piecesMade_) return pieces_;
    piecesMade_ = true;
    const std::string& word = whole_.Word().word;
    const std::vector<std::string> pieces = SplitWord(word);
    // A piece equal to the whole word has been searched already; one left by
    // a tab or comma around it has not.
    if (pieces.size() > 1 || (pieces.size() == 1 && pieces[0] != word)) {
        // Each piece goes through MakeWordKeys, so it is trimmed again and can bring base forms of
        // its own.
        pieces_.reserve(pieces.size());
        for (const std::string& piece : pieces) pieces_.push_back(MakeWordKeys(piece.c_str(), fault_));
    }
    return pieces_;
}

void RestoreWord(SearchRequest& request, const KeyVariant& variant) {
    std::memset(request.word, 0, sizeof request.word);
    std::memcpy(request.word, variant.word.data(), std::min(variant.word.size(), kMaxWordBytes));
    CopyCodes(variant.wideCodes, request.wideCodes, std::size(request.wideCodes));
    CopyCodes(variant.jisKey, request.jisKey, std::size(request.jisKey));
}

void LoadKeyVariant(SearchRequest& request, KeyVariant& variant, const IndexTable* table,
                    const IndexEntry* entry, bool reversed) {
    RestoreWord(request, variant);
    // Only the request's copy is reversed; the variant keeps its forward codes for later forward
    // indexes. This comes before NormaliseKey, which works from jisKey.
    if (reversed) ReverseKey(request.jisKey);
    // Direction is part of the match because the same entry gives different normalised codes for a
    // reversed key. A null entry never matches, so it is normalised each time.
    if (entry && variant.normalisedFor == entry && variant.normalisedReversed == reversed) {
        CopyCodes(variant.normalKey, request.normalKey, std::size(request.normalKey));
        CopyCodes(variant.keptKey, request.keptKey, std::size(request.keptKey));
        return;
    }
    NormaliseKey(request, table, entry, variant.form);
    variant.normalisedFor = entry;
    variant.normalisedReversed = reversed;
    variant.normalKey = CodesOf(request.normalKey);
    variant.keptKey = CodesOf(request.keptKey);
}
