#include "cli/lookup.h"

#include <array>
#include <charconv>
#include <memory>

#include "cli/encoding.h"
#include "search/keyword_search.h"
#include "search/search.h"
#include "text/display_model.h"
#include "text/text.h"

namespace {

uint32_t MethodId(CliMethod method) {
    switch (method) {
    case CliMethod::Normal: return kMethodNormal;
    case CliMethod::Exact: return kMethodExact;
    case CliMethod::Forward: return kMethodForward;
    case CliMethod::Backward: return kMethodBackward;
    case CliMethod::Cross: return kMethodCross;
    case CliMethod::Keyword: return kMethodKeyword;
    }
    return kMethodNormal;
}

BookSelection SelectionOf(const CliBooks& books) {
    BookSelection mask = 0;
    for (const Subbook* s : books.chosen) mask = SelectSubbook(mask, s->subbookId);
    return mask;
}

std::vector<std::string> SplitWords(const std::string& sjis) {
    std::vector<std::string> words;
    std::string current;
    for (size_t i = 0; i < sjis.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(sjis[i]);
        if (IsSjisLeadByte(b) && i + 1 < sjis.size()) {
            // The ideographic space separates words as well.
            if (b == 0x81 && static_cast<unsigned char>(sjis[i + 1]) == 0x40) {
                if (!current.empty()) words.push_back(current);
                current.clear();
            } else {
                current += sjis.substr(i, 2);
            }
            ++i;
        } else if (b == ' ' || b == '\t' || b == ',') {
            if (!current.empty()) words.push_back(current);
            current.clear();
        } else {
            current += char(b);
        }
    }
    if (!current.empty()) words.push_back(current);
    return words;
}

// Keyword search: every word of the argument is a row of its own; the rows
// are ANDed. The search grid has three rows, so longer lists are searched
// three words at a time and the results intersected.
HitListPtr KeywordLookup(const std::string& sjis, BookSelection selection, BookFault* fault) {
    std::vector<std::string> words = SplitWords(sjis);
    if (words.empty()) return nullptr;
    HitListPtr result;
    for (size_t first = 0; first < words.size(); first += 3) {
        std::array<std::string, kKeywordEditCount> edits;
        for (size_t row = 0; row < 3 && first + row < words.size(); ++row)
            edits[row * kKeywordRowLength] = words[first + row];
        HitListPtr part = KeywordSearch(edits, selection, nullptr, fault);
        if (!part) return nullptr;
        result = result ? IntersectHits(std::move(result), std::move(part)) : std::move(part);
        if (!result) return nullptr;
    }
    return result;
}

std::string HeadingOf(const SearchHit& hit, const DecodedText* decoded, const RenderOptions& render) {
    if (decoded) {
        RenderOptions plain = render;
        plain.references = false;
        std::string text = RenderText(*decoded, plain);
        if (!text.empty()) return text;
    }
    return SjisToUtf8(hit.heading);
}

void AppendNumber(std::string* out, int number) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out->append(digits, end);
}

// Appends the heading as HeadingOf gives it.
void AppendHeading(const SearchHit& hit, const DecodedText* decoded, const RenderOptions& render, std::string* out) {
    const size_t start = out->size();
    if (decoded) {
        RenderOptions plain = render;
        plain.references = false;
        AppendRenderedText(*decoded, plain, out);
        if (out->size() > start) return;
    }
    *out += SjisToUtf8(hit.heading);
}

void PrintHit(const LookupContext& c, const std::string& word, SearchHit& hit, const DecodedText* decoded) {
    const CliOptions& o = *c.options;
    int number = SubbookNumber(*c.books, hit.subbook);
    std::string entry;
    if (o.entries) {
        DecodedTextPtr text(ReadEntryText(&hit, c.textFault));
        FormatMediaCaptions(text.get());
        entry = text ? RenderText(*text, c.render) : std::string();
    }
    if (o.json) {
        const std::string heading = HeadingOf(hit, decoded, c.render);
        std::string line = "{\"word\":" + JsonString(word) + ",\"subbook\":" + std::to_string(number) +
                           ",\"title\":" + JsonString(SubbookTitle(*hit.subbook)) +
                           ",\"heading\":" + JsonString(heading) +
                           ",\"position\":" + JsonString(FormatPosition(hit.textPosition));
        if (o.entries) line += ",\"text\":" + JsonString(entry);
        line += "}\n";
        std::fputs(line.c_str(), c.out);
        return;
    }
    // One line buffer for the run: no allocation per hit.
    static std::string line;
    line.clear();
    AppendNumber(&line, number);
    line += '\t';
    if (o.positions) {
        line += FormatPosition(hit.textPosition);
        line += '\t';
    }
    AppendHeading(hit, decoded, c.render, &line);
    line += '\n';
    if (o.entries) {
        // A line holding only a form feed ends each entry: rendered text
        // never holds one, so scripts can split entries with blank lines.
        line += entry;
        line += "\n";
        line += kEntrySeparator;
    }
    std::fputs(line.c_str(), c.out);
}

}  // namespace

int SubbookNumber(const CliBooks& books, const Subbook* subbook) {
    for (size_t i = 0; i < books.all.size(); ++i)
        if (books.all[i] == subbook) return int(i + 1);
    return 0;
}

bool LookUpWord(const LookupContext& c, const std::string& word, LookupCount* count, std::string* problem,
                BookFault* fault) {
    *count = LookupCount();
    std::string sjis;
    if (!SearchWordToSjis(word, &sjis, problem)) {
        *problem = "cannot search for \"" + word + "\": " + *problem;
        return false;
    }
    BookSelection selection = SelectionOf(*c.books);
    if (selection == 0 || sjis.empty()) return true;

    HitListPtr hits;
    if (c.options->method == CliMethod::Keyword) {
        hits = KeywordLookup(sjis, selection, fault);
    } else {
        // One request for the whole run, as the viewer keeps one.
        static SearchRequest request;
        static const SearchRequest fresh;  // copied over: no temporary to build each time
        request = fresh;
        request.SetWord(sjis.c_str());
        hits = RunIndexSearch(request, selection, MethodId(c.options->method), nullptr);
        NoteFault(fault, request.fault);
    }
    if (!hits) {
        // A chosen subbook without its index table might have had the word.
        for (const Subbook* s : c.books->chosen) {
            const int number = SubbookNumber(*c.books, s);
            if (number > 0 && size_t(number) <= c.books->tableFaults.size())
                NoteFault(fault, c.books->tableFaults[size_t(number - 1)]);
        }
        return true;
    }
    count->found = hits->size();
    hits = ApplySearchLimit(std::move(hits), c.options->limit);
    if (!hits) return true;

    // Headings are read per run of hits from one subbook, a bounded number
    // at a time so that a huge list does not hold all its headings at once.
    constexpr size_t kHeadingsPerRead = 256;
    size_t n = hits->size();
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && end - start < kHeadingsPerRead && (*hits)[end].subbook == (*hits)[start].subbook) ++end;
        // Unreadable headings fall back to the index's; the fault is kept.
        // The whole heading: the list's 24 characters would cut it without a mark.
        DecodedText* headings = ReadHeadings(&(*hits)[start], int(end - start), c.textFault, kWholeHeading);
        for (size_t i = start; i < end; ++i) {
            DecodedText* decoded = headings ? &headings[i - start] : nullptr;
            FormatMediaCaptions(decoded);
            PrintHit(c, word, (*hits)[i], decoded);
        }
        if (headings) {
            for (size_t i = start; i < end; ++i) ReleaseDecodedText(&headings[i - start]);
        }
        start = end;
    }
    count->shown = n;
    return true;
}

bool PrintTextAt(const LookupContext& c, Subbook* subbook, uint32_t textPosition, const char* what) {
    SearchHit hit;
    hit.subbook = subbook;
    hit.textPosition = textPosition;
    hit.count = 1;
    hit.flags = kHitLast;
    DecodedTextPtr text(ReadEntryText(&hit, c.textFault));
    if (!text) return false;
    FormatMediaCaptions(text.get());
    std::string rendered = RenderText(*text, c.render);
    int number = SubbookNumber(*c.books, subbook);
    if (c.options->json) {
        std::string line = "{\"subbook\":" + std::to_string(number) + ",\"title\":" +
                           JsonString(SubbookTitle(*subbook)) + ",\"kind\":" + JsonString(what) +
                           ",\"position\":" + JsonString(FormatPosition(textPosition)) +
                           ",\"text\":" + JsonString(rendered) + "}\n";
        std::fputs(line.c_str(), c.out);
    } else {
        std::fputs((rendered + "\n").c_str(), c.out);
    }
    return true;
}
