// The search methods over the selected subbooks: index choice by key class,
// base forms, and the word-by-word retry of alphabetic phrases.
#include "search/search.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/report.h"
#include "search/index_walk.h"
#include "search/key.h"
#include "search/key_variants.h"

namespace {

enum class IndexKind { kWholeWord, kWord, kBackward };

// The indexes of a kind that a key class searches, in order. A key of kana,
// letters or kanji takes its own index, kana and letters the mixed one when
// their own is absent. A key of digits and symbols only (class 0) takes the
// indexes of letters: the letters' index and then the mixed one, each where
// the book has it.
std::vector<const IndexEntry*> ChooseIndexes(const Subbook* subbook, IndexKind kind, int keyClass) {
    static const uint8_t kIds[3][3] = {
        // kana, alphabet, kanji or mixed
        {kIndexWholeKana, kIndexWholeAlpha, kIndexWholeMixed},
        {kIndexWordKana, kIndexWordAlpha, kIndexWordMixed},
        {kIndexBackwardKana, kIndexBackwardAlpha, kIndexBackwardMixed},
    };
    const uint8_t* ids = kIds[int(kind)];
    const IndexEntry* own = nullptr;
    switch (keyClass) {
        case kKeyClassKana: own = FindIndexEntry(subbook, ids[0]); break;
        case kKeyClassAlphabet:
        case kKeyClassNone: own = FindIndexEntry(subbook, ids[1]); break;
        case kKeyClassMixed: break;
        default: return {};
    }
    const IndexEntry* mixed = FindIndexEntry(subbook, ids[2]);
    std::vector<const IndexEntry*> entries;
    if (own) entries.push_back(own);
    if (mixed && (!own || keyClass == kKeyClassNone)) entries.push_back(mixed);
    return entries;
}

// One index searched with the key loaded into the request (see
// LoadKeyVariant); for a backward index the headings are shown in reading
// order. *unopened is set when the text file does not open (string 40098
// has been shown): the index's other keys are not tried then.
HitListPtr SearchLoadedKey(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                           int prefix, bool backward, bool* unopened) {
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
        *unopened = true;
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

bool SameNormalisedKey(const KeyVariant& a, const KeyVariant& b) {
    return a.normalKey == b.normalKey && a.keptKey == b.keptKey && a.jisKey == b.jisKey;
}

// One step of a method's table: an index searched with the word's keys in
// order (typed key, standard key, base forms) until one gives hits. A key
// that normalises for this index as the one before it is not searched again.
HitListPtr SearchStep(SearchRequest& request, Subbook* subbook, const IndexEntry* entry, int prefix,
                      bool backward, WordKeys& keys) {
    if (!subbook || !entry) return nullptr;
    const KeyVariant* previous = nullptr;
    HitListPtr hits;
    for (KeyVariant& key : keys.keys) {
        LoadKeyVariant(request, key, subbook->indexTable, entry, backward);
        if (previous && SameNormalisedKey(*previous, key)) continue;
        previous = &key;
        bool unopened = false;
        hits = SearchLoadedKey(request, subbook, entry, prefix, backward, &unopened);
        if (hits || unopened) break;
    }
    RestoreWord(request, keys.Word());
    return hits;
}

HitListPtr SearchSteps(SearchRequest& request, Subbook* subbook, const std::vector<const IndexEntry*>& entries,
                       int prefix, bool backward, WordKeys& keys) {
    for (const IndexEntry* entry : entries)
        if (HitListPtr hits = SearchStep(request, subbook, entry, prefix, backward, keys)) return hits;
    return nullptr;
}

// One subbook, one method, with the keys of one word.
HitListPtr SearchSubbookKeys(SearchRequest& request, Subbook* subbook, uint32_t method, WordKeys& keys) {
    RestoreWord(request, keys.Word());
    if (!subbook || !subbook->indexTable) return nullptr;
    const ScopedLookupCache lookup;
    const int keyClass = keys.Word().keyClass;
    switch (method) {
        case kMethodNormal: {
            const std::vector<const IndexEntry*> whole = ChooseIndexes(subbook, IndexKind::kWholeWord, keyClass);
            const std::vector<const IndexEntry*> word = ChooseIndexes(subbook, IndexKind::kWord, keyClass);
            if (HitListPtr hits = SearchSteps(request, subbook, whole.empty() ? word : whole, 0, false, keys))
                return hits;
            return SearchSteps(request, subbook, word, 1, false, keys);
        }
        case kMethodExact: {
            std::vector<const IndexEntry*> whole = ChooseIndexes(subbook, IndexKind::kWholeWord, keyClass);
            if (whole.empty()) whole = ChooseIndexes(subbook, IndexKind::kWord, keyClass);
            return SearchSteps(request, subbook, whole, 0, false, keys);
        }
        case kMethodForward:
            return SearchSteps(request, subbook, ChooseIndexes(subbook, IndexKind::kWord, keyClass), 1, false, keys);
        case kMethodBackward:
            return SearchSteps(request, subbook, ChooseIndexes(subbook, IndexKind::kBackward, keyClass), 1, true,
                               keys);
        case kMethodCross:
            return SearchStep(request, subbook, FindIndexEntry(subbook, kIndexCross), 0, false, keys);
        case kMethodKeyword:
            return SearchStep(request, subbook, FindIndexEntry(subbook, kIndexKeyword), 1, false, keys);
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
    return Guarded(request, [&]() -> HitListPtr {
        if (!subbook || !entry) return nullptr;
        WordKeys keys = PreparedWordKeys(request);
        return SearchStep(request, subbook, entry, prefix, false, keys);
    });
}

HitListPtr SearchBaseForms(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                           int prefix) {
    return Guarded(request, [&]() -> HitListPtr {
        if (!subbook || !entry) return nullptr;
        WordKeys keys = MakeWordKeys(request.word, &request.fault);
        const KeyVariant word = keys.Word();
        // The word's own keys come first; the base forms follow them.
        const auto firstForm = std::find_if(keys.keys.begin(), keys.keys.end(),
                                            [&](const KeyVariant& key) { return key.word != word.word; });
        WordKeys forms;
        forms.keys.assign(std::make_move_iterator(firstForm), std::make_move_iterator(keys.keys.end()));
        HitListPtr hits = forms.keys.empty() ? nullptr : SearchStep(request, subbook, entry, prefix, false, forms);
        RestoreWord(request, word);
        return hits;
    });
}

HitListPtr SearchSubbook(SearchRequest& request, Subbook* subbook, uint32_t method) {
    return Guarded(request, [&] {
        WordKeys keys = MakeWordKeys(request.word, &request.fault);
        return SearchSubbookKeys(request, subbook, method, keys);
    });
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
        SearchKeys keys(request.word, &request.fault);
        WordKeys& whole = keys.Whole();
        for (int n = 0; n < selected; ++n) {
            Subbook* subbook = FindSubbookById(NthSelectedId(selection, n));
            if (!subbook) continue;
            HitListPtr hits = SearchSubbookKeys(request, subbook, method, whole);
            // An alphabetic phrase that finds nothing here is searched word by word.
            if (!hits && whole.Word().keyClass == kKeyClassAlphabet) {
                for (WordKeys& piece : keys.Pieces())
                    hits = ConcatHits(std::move(hits), SearchSubbookKeys(request, subbook, method, piece));
            }
            result = ConcatHits(std::move(result), std::move(hits));
        }
        RestoreWord(request, whole.Word());
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        NoteFault(&request.fault, FaultKind::kNoMemory);
        return nullptr;
    }
    if (!result && ReplacesNotFound(request.fault)) ReportString(kStrCannotRead, owner);
    return result;
}
