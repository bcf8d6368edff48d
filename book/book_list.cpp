// The global book list: the roots (one per CATALOGS read) and the subbooks.
#include <cstring>
#include <new>
#include <vector>

#include "book/book.h"
#include "book/book_list_build.h"
#include "platform/report.h"

namespace {

struct BookList {
    std::vector<std::unique_ptr<BookRoot>> roots;
    std::vector<std::unique_ptr<Subbook>> subbooks;
    int idsGiven = 0;
};

BookList& List() {
    static BookList list;
    return list;
}

// Copies text into a fixed field, cut to fit; false when it had to be cut.
template <size_t N>
bool CopyBounded(char (&field)[N], const std::string& text) {
    size_t count = text.size() < N ? text.size() : N - 1;
    std::memcpy(field, text.data(), count);
    field[count] = 0;
    return count == text.size();
}

}  // namespace

Subbook* FirstSubbook() { return List().subbooks.empty() ? nullptr : List().subbooks.front().get(); }

Subbook* FindSubbookById(uint32_t id) {
    for (Subbook* s = FirstSubbook(); s; s = s->next)
        if (s->subbookId == id) return s;
    return nullptr;
}

Subbook* FindSubbookByTitle(const char* title) {
    if (!title) return nullptr;
    for (Subbook* s = FirstSubbook(); s; s = s->next)
        if (std::strcmp(s->title, title) == 0) return s;
    return nullptr;
}

int IsSubbookId(uint32_t id) { return id >= kFirstSubbookId && id <= kLastSubbookId ? 1 : 0; }

void FreeBookList() {
    BookList& list = List();
    // Subbooks first: they point into the roots' entries and index tables.
    list.subbooks.clear();
    list.roots.clear();
}

std::unique_ptr<Subbook> MakeSubbook(const char* rootPath, BookRoot* root, CatalogEntry* entry, BookFault* fault) {
    if (!rootPath || !entry) return nullptr;
    try {
        std::string rootText = rootPath;
        if (rootText.size() > kMaxRootPath) {
            NoteFault(fault, FaultKind::kTooLarge, rootText);
            return nullptr;
        }
        std::string directory = SafeBookName(entry->directory, kMaxDirectoryName);
        if (directory.empty()) {
            NoteFault(fault, FaultKind::kUnsafeName, rootText + "catalogs");
            return nullptr;
        }

        auto subbook = std::make_unique<Subbook>();
        CopyBounded(subbook->rootPath, rootText);
        CopyBounded(subbook->path, rootText + directory);
        CopyBounded(subbook->title,
                    JisToSjisText(reinterpret_cast<const uint8_t*>(entry->title), sizeof entry->title - 1));
        subbook->root = root;
        subbook->catalog = entry;
        subbook->indexTable = entry->indexTable.get();
        return subbook;
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
        return nullptr;
    }
}

void BeginBookList() {
    FreeBookList();
    List().idsGiven = 0;
}

BookRoot* AppendBookRoot(std::unique_ptr<BookRoot> root) {
    BookList& list = List();
    BookRoot* added = root.get();
    // Linked once it is in the list: a failed push_back leaves no link to it.
    list.roots.push_back(std::move(root));
    if (list.roots.size() > 1) list.roots[list.roots.size() - 2]->next = added;
    return added;
}

int AppendSubbooks(const char* rootPath, BookRoot* root, BookFault* fault) {
    BookList& list = List();
    // Made aside first: when a record cannot be made (out of memory), the
    // file contributes no subbooks at all and its root stays listed.
    std::vector<std::unique_ptr<Subbook>> made;
    try {
        for (CatalogEntry* entry = root ? root->entries : nullptr; entry; entry = entry->next) {
            BookFault why;
            std::unique_ptr<Subbook> subbook = MakeSubbook(rootPath, root, entry, &why);
            NoteFault(fault, why);
            if (why.kind == FaultKind::kNoMemory) return 0;  // reported by MakeSubbook
            if (subbook) made.push_back(std::move(subbook));  // else an unusable name: this subbook only
        }
        list.subbooks.reserve(list.subbooks.size() + made.size());
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        return NoteFault(fault, FaultKind::kNoMemory);
    }
    for (std::unique_ptr<Subbook>& subbook : made) {
        if (list.idsGiven < kMaxSubbookIds) subbook->subbookId = kFirstSubbookId + uint32_t(list.idsGiven++);
        if (!list.subbooks.empty()) list.subbooks.back()->next = subbook.get();
        list.subbooks.push_back(std::move(subbook));
    }
    return int(made.size());
}
