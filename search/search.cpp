// The search methods over the selected subbooks: index choice by key class,
// base forms, and the word-by-word retry of alphabetic phrases.
#include "search/search.h"

#include <cstring>
#include <new>

#include "platform/report.h"
#include "search/base_forms.h"
#include "search/index_walk.h"
#include "search/key.h"

namespace {

enum class IndexKind { kWholeWord, kWord, kBackward };

// The index of a kind for a key class, or null (class 0, or no such index).
const IndexEntry* ChooseIndex(const Subbook* subbook, IndexKind kind, int keyClass) {
    static const uint8_t kIds[3][3] = {
        // kana, alphabet, kanji or mixed
        {kIndexWholeKana, kIndexWholeAlpha, kIndexWholeMixed},
        {kIndexWordKana, kIndexWordAlpha, kIndexWordMixed},
        {kIndexBackwardKana, kIndexBackwardAlpha, kIndexBackwardMixed},
    };
    int column;
    switch (keyClass) {
        case kKeyClassKana: column = 0; break;
        case kKeyClassAlphabet: column = 1; break;
        case kKeyClassMixed: column = 2; break;
        default: return nullptr;
    }
    const uint8_t* ids = kIds[int(kind)];
    if (const IndexEntry* entry = FindIndexEntry(subbook, ids[column])) return entry;
    return column == 2 ? nullptr : FindIndexEntry(subbook, ids[2]);
}

// Searches one index; for backward indexes the prepared key is reversed
// first and the headings are shown in reading order.
HitListPtr SearchIndexImpl(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                           int prefix, bool backward) {
    if (!subbook || !entry) return nullptr;
    if (backward) ReverseKey(request.jisKey);
    NormaliseKey(request, subbook->indexTable, entry);
    if (request.normalKey[0] == 0) return nullptr;
    if (entry->fault) {  // its pages are not all in the file: not searched
        NoteFault(&request.fault, entry->fault);
        return nullptr;
    }
    const std::string path = TextFilePath(subbook);
    BookFile file = BookFile::Open(path);
    if (!file) {
        ReportString(kStrCannotRead);
        NoteFault(&request.fault, FaultKind::kCannotOpen, path);
        return nullptr;
    }
    IndexPageReader reader(file, entry->startPage, entry->pageCount, subbook);
    reader.ReportFaultsTo(&request.fault, path);
    const uint32_t leaf = DescendIndex(reader, request, entry->startPage);
    if (leaf == 0) return nullptr;
    HitListPtr hits = CollectLeafHits(reader, request, leaf, entry->indexId, prefix, backward);
    if (hits)
        for (SearchHit& hit : hits->hits) hit.subbook = subbook;
    return hits;
}

HitListPtr SearchBaseFormsImpl(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                               int prefix, bool backward) {
    if (!subbook || !entry) return nullptr;
    PrepareKey(request);
    if (ClassifyKey(request.wideCodes) != kKeyClassAlphabet) return nullptr;
    bool outOfMemory = false;
    std::unique_ptr<BaseFormList> forms = BaseForms(request.word, &outOfMemory);
    if (outOfMemory) {  // this step gives no hits, as an index would
        ReportString(kStrNoMemory);
        NoteFault(&request.fault, FaultKind::kNoMemory);
        return nullptr;
    }
    if (!forms) return nullptr;
    char searched[kSearchWordSize];
    std::memcpy(searched, request.word, sizeof searched);
    HitListPtr hits;
    for (const std::string& form : *forms) {
        if (form == searched) continue;
        request.SetWord(form.c_str());
        PrepareKey(request);
        hits = SearchIndexImpl(request, subbook, entry, prefix, backward);
        if (hits) break;
    }
    FreeBaseForms(forms);
    std::memcpy(request.word, searched, sizeof searched);
    PrepareKey(request);
    return hits;
}

// One step of a method's table: the index itself, then its base forms.
HitListPtr SearchWithBaseForms(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                               int prefix, bool backward = false) {
    if (!entry) return nullptr;
    if (HitListPtr hits = SearchIndexImpl(request, subbook, entry, prefix, backward)) return hits;
    HitListPtr hits = SearchBaseFormsImpl(request, subbook, entry, prefix, backward);
    if (backward) PrepareKey(request);  // the reversed key is not left behind
    return hits;
}

// Splits a copy of the word at blanks and commas.
std::vector<std::string> SplitWord(const char* word) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* p = word; *p; ++p) {
        const uint8_t b = uint8_t(*p);
        if (IsSjisLeadByte(b) && p[1] != '\0') {
            piece.push_back(*p++);
            piece.push_back(*p);
        } else if (std::strchr(" ,\t\n", *p)) {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(*p);
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

HitListPtr SearchSubbookImpl(SearchRequest& request, Subbook* subbook, uint32_t method) {
    PrepareKey(request);
    if (!subbook || !subbook->indexTable) return nullptr;
    const ScopedLookupCache lookup;
    const int keyClass = ClassifyKey(request.wideCodes);
    switch (method) {
        case kMethodNormal: {
            const IndexEntry* whole = ChooseIndex(subbook, IndexKind::kWholeWord, keyClass);
            const IndexEntry* word = ChooseIndex(subbook, IndexKind::kWord, keyClass);
            if (HitListPtr hits = SearchWithBaseForms(request, subbook, whole ? whole : word, 0))
                return hits;
            return SearchWithBaseForms(request, subbook, word, 1);
        }
        case kMethodExact: {
            const IndexEntry* whole = ChooseIndex(subbook, IndexKind::kWholeWord, keyClass);
            if (!whole) whole = ChooseIndex(subbook, IndexKind::kWord, keyClass);
            return SearchWithBaseForms(request, subbook, whole, 0);
        }
        case kMethodForward:
            return SearchWithBaseForms(request, subbook, ChooseIndex(subbook, IndexKind::kWord, keyClass), 1);
        case kMethodBackward:
            return SearchWithBaseForms(request, subbook,
                                       ChooseIndex(subbook, IndexKind::kBackward, keyClass), 1, true);
        case kMethodCross:
            return SearchWithBaseForms(request, subbook, FindIndexEntry(subbook, kIndexCross), 0);
        case kMethodKeyword:
            return SearchWithBaseForms(request, subbook, FindIndexEntry(subbook, kIndexKeyword), 1);
        default:
            return nullptr;
    }
}

// Runs one step of a search; memory that runs out costs the step its hits.
template <typename Step>
HitListPtr Guarded(SearchRequest& request, Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        NoteFault(&request.fault, FaultKind::kNoMemory);
        return nullptr;
    }
}

}  // namespace

bool ReplacesNotFound(const BookFault& fault) {
    return fault && fault.kind != FaultKind::kCannotOpen && fault.kind != FaultKind::kNoMemory;
}

HitListPtr SearchIndex(SearchRequest& request, Subbook* subbook, const IndexEntry* entry, int prefix) {
    return Guarded(request, [&] { return SearchIndexImpl(request, subbook, entry, prefix, false); });
}

HitListPtr SearchBaseForms(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                           int prefix) {
    return Guarded(request, [&] { return SearchBaseFormsImpl(request, subbook, entry, prefix, false); });
}

HitListPtr SearchSubbook(SearchRequest& request, Subbook* subbook, uint32_t method) {
    return Guarded(request, [&] { return SearchSubbookImpl(request, subbook, method); });
}

HitListPtr RunIndexSearch(SearchRequest& request, BookSelection selection, uint32_t method, void* owner) {
    const int selected = CountSelected(selection);
    if (selected == 0) {
        ReportString(kStrSelectBook, owner);
        return nullptr;
    }
    request.word[kSearchWordSize - 1] = '\0';
    HitListPtr result;
    const ScopedLookupCache lookup;
    try {
        for (int n = 0; n < selected; ++n) {
            Subbook* subbook = FindSubbookById(NthSelectedId(selection, n));
            if (!subbook) continue;
            HitListPtr hits = SearchSubbookImpl(request, subbook, method);
            if (!hits && ClassifyKey(request.wideCodes) == kKeyClassAlphabet) {
                char saved[kSearchWordSize];
                std::memcpy(saved, request.word, sizeof saved);
                const std::vector<std::string> pieces = SplitWord(saved);
                // A piece equal to the whole word has been searched already;
                // one left by a tab or comma around it has not.
                if (pieces.size() > 1 || (pieces.size() == 1 && pieces[0] != saved)) {
                    for (const std::string& piece : pieces) {
                        request.SetWord(piece.c_str());
                        hits = ConcatHits(std::move(hits), SearchSubbookImpl(request, subbook, method));
                    }
                }
                std::memcpy(request.word, saved, sizeof saved);
                PrepareKey(request);
            }
            result = ConcatHits(std::move(result), std::move(hits));
        }
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        NoteFault(&request.fault, FaultKind::kNoMemory);
        return nullptr;
    }
    if (!result && ReplacesNotFound(request.fault)) ReportString(kStrCannotRead, owner);
    return result;
}
