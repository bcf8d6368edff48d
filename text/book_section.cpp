#include "text/book_section.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "platform/report.h"
#include "text/display_model.h"
#include "text/text.h"

namespace {

// SectionStart stops at the first id the table holds, so the order here is the order of
// preference.
constexpr uint8_t kCopyrightIds[] = {kIndexCopyright3, kIndexCopyright2, kIndexCopyright};
constexpr uint8_t kMenuIds[] = {kIndexMenu2, kIndexMenu};

// A row under construction: its hit, and its text while the rows are made.
struct Row {
    SearchHit hit;
    // Owned here until BuildMenuRows releases it into hit.decoded, so an exception halfway frees
    // the texts already made.
    DecodedTextPtr text;
};

// The row's text: the line's items without links, the reference's blue.
DecodedTextPtr RowText(const std::vector<DisplayItem>& line, const LinkRecord* reference, SearchHit* hit) {
    DecodedTextPtr text(NewDecodedText());
    if (!text) return nullptr;
    text->items = line;
    for (DisplayItem& item : text->items) {
        if (item.link == reference) item.attributes.textColour = kMenuReferenceColour;
        // Has to happen before PrepareForDisplay, which gives every item that still has a link the
        // link colour and would paint over the blue.
        item.link = nullptr;
    }
    text->itemCount = int32_t(text->items.size());
    PrepareForDisplay(text.get());
    // Glyphs load through the text's hit; the row keeps no pointer into a
    // list that may still move.
    text->source = hit;
    LoadGaijiForText(text.get());
    text->source = nullptr;
    return text;
}

// The rows of one menu text, appended to `rows`.
void AddRowsOfMenu(const DecodedText& menu, Subbook* subbook, std::vector<Row>& rows) {
    std::vector<DisplayItem> line;
    std::vector<const LinkRecord*> references;  // distinct, in the order met
    for (const DisplayItem& item : menu.items) {
        if (!item.IsNewline()) {
            line.push_back(item);
            const LinkRecord* link = item.link;
            // References are told apart by the address of their link record, so a reference spread
            // over many items is taken once, while two records with the same target give two rows.
            if (link && link->linkKind == kLinkReference &&
                std::find(references.begin(), references.end(), link) == references.end()) {
                references.push_back(link);
            }
            continue;
        }
        for (const LinkRecord* reference : references) {
            if (reference->reference.hit.textPosition == 0) continue;  // block 0: leads nowhere
            Row row;
            row.hit.textPosition = reference->reference.hit.textPosition;
            row.hit.subbook = subbook;
            row.hit.flags = kHitOwnText;
            // The hit's position and subbook are filled in first because RowText lends this hit to
            // the glyph loader.
            row.text = RowText(line, reference, &row.hit);
            // Caught in BuildMenuRows, which reports it and falls back to the whole menus.
            if (!row.text) throw std::bad_alloc();
            rows.push_back(std::move(row));
        }
        line.clear();
        references.clear();
    }
}

}  // namespace

bool SectionStart(const Subbook& subbook, BookSection section, uint32_t* position) {
    const uint8_t* ids = section == BookSection::kCopyright ? kCopyrightIds : kMenuIds;
    const size_t count = section == BookSection::kCopyright ? std::size(kCopyrightIds) : std::size(kMenuIds);
    for (size_t i = 0; i < count; ++i) {
        const IndexEntry* entry = FindIndexEntry(&subbook, ids[i]);
        if (!entry) continue;
        // An entry at page 0 ends the search: the ids after it are not tried, even if one of them
        // has a real page.
        if (entry->startPage == 0) return false;
        *position = StoredTextPosition(entry->startPage, 0);
        return true;
    }
    return false;
}

HitListPtr SectionHits(const std::vector<Subbook*>& books, BookSection section, void* owner) {
    try {
        auto list = std::make_unique<HitList>();
        for (Subbook* subbook : books) {
            uint32_t position = 0;
            if (!subbook || !SectionStart(*subbook, section, &position)) continue;
            SearchHit hit;
            hit.heading = section == BookSection::kCopyright ? kCopyrightHeading : kMenuHeading;
            hit.subbook = subbook;
            hit.textPosition = position;
            hit.flags = kHitShowsHeading;
            list->hits.push_back(std::move(hit));
        }
        return FinishHitList(std::move(list));  // none: no list
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        return nullptr;
    }
}

HitListPtr BuildMenuRows(HitListPtr menus, void* owner) {
    if (!menus || menus->size() == 0) return menus;
    std::vector<Row> rows;
    try {
        for (SearchHit& menu : menus->hits) {
            DecodedTextPtr text(ReadEntryText(&menu));
            // One unreadable menu gives up the rows of all the others too; `rows` frees the texts
            // made so far.
            if (!text) return menus;
            AddRowsOfMenu(*text, menu.subbook, rows);
        }
        if (rows.empty()) return menus;  // nothing to choose: the menus themselves
        auto list = std::make_unique<HitList>();
        // With the space reserved, no push_back below has to allocate after release() has given up
        // a text.
        list->hits.reserve(rows.size());
        for (Row& row : rows) {
            row.hit.decoded = row.text.release();
            list->hits.push_back(std::move(row.hit));
        }
        return FinishHitList(std::move(list));
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        return menus;
    }
}

HitListPtr BookSectionList(BookSelection selection, BookSection section, void* owner) {
    if (CountSelected(selection) == 0) {
        ReportString(kStrSelectBook, owner);
        return nullptr;
    }
    std::vector<Subbook*> books;
    try {
        for (int n = 0; n < CountSelected(selection); ++n) books.push_back(FindSubbookById(NthSelectedId(selection, n)));
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        return nullptr;
    }
    HitListPtr hits = SectionHits(books, section, owner);
    // A null list passes through BuildMenuRows unchanged, so it needs no check here.
    if (section == BookSection::kMenu) hits = BuildMenuRows(std::move(hits), owner);
    return hits;
}
