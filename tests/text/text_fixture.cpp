/*
 * Makes subbooks for the text tests and turns decoded text into strings they can compare. Books
 * come from a directory through LoadBook, or are assembled by CraftedBook, whose Publish writes
 * them into its own file system and loads them with the same LoadBook. Texts have to be added
 * before the first Publish, because its result is kept and returned from then on. CutTextFile
 * publishes too, so it also ends the adding.
 */
#include "tests/text/text_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Matches a plain, case-sensitive suffix of the path; the first subbook in load order wins, and
// the book keeps ownership.
Subbook* LoadedBook::Find(const char* directory) const {
    for (const auto& s : subbooks) {
        std::string path = s->path;
        size_t n = std::strlen(directory);
        if (path.size() >= n && path.compare(path.size() - n, n, directory) == 0) return s.get();
    }
    return nullptr;
}

LoadedBook LoadBook(const std::string& directory) {
    LoadedBook book;
    if (directory.empty()) return book;
    book.root = std::make_unique<BookRoot>();
    // Returns a fresh LoadedBook so that a partly filled root is not passed on; callers see
    // failure as an empty subbooks list.
    if (!ReadCatalogs(directory.c_str(), book.root.get())) return LoadedBook{};
    for (CatalogEntry* e = book.root->entries; e; e = e->next) {
        std::unique_ptr<Subbook> s = MakeSubbook(directory.c_str(), book.root.get(), e);
        if (!s) continue;
        LoadIndexTable(s.get());
        LoadGaijiFonts(s.get());
        // The raw next pointers stay valid while the vector grows, since only the unique_ptrs
        // move, not the subbooks.
        if (!book.subbooks.empty()) book.subbooks.back()->next = s.get();
        book.subbooks.push_back(std::move(s));
    }
    return book;
}

SearchHit HitAt(Subbook* subbook, uint32_t textPosition, uint32_t headingPosition) {
    SearchHit hit;
    hit.subbook = subbook;
    hit.textPosition = textPosition;
    hit.headingPosition = headingPosition;
    hit.count = 1;
    hit.flags = kHitLast;
    return hit;
}

namespace {
std::string RenderItems(const DecodedText* text, bool markers) {
    std::string out;
    if (!text) return out;
    const LinkRecord* open = nullptr;
    char buf[32];
    for (const DisplayItem& item : text->items) {
        // Links are compared by record address, so two adjacent links render as "][" between them.
        if (markers && item.link != open) {
            if (open) out += ']';
            if (item.link) out += '[';
            open = item.link;
        }
        if (item.IsGaiji()) {
            if (markers) {
                // Any nonzero size bits give 'n': code A1 21 prints {w:A121} only at size zero.
                bool narrow = (item.attributes.charFormat & kFormatSizeMask) != 0;
                std::snprintf(buf, sizeof buf, "{%c:%02X%02X}", narrow ? 'n' : 'w', item.code[0], item.code[1]);
                out += buf;
            }
        } else if (!item.IsSingleByte()) {
            out += char(item.code[0]);
            out += char(item.code[1]);
        } else if (item.code[0] == kItemNewline) {
            out += '\n';
        } else if (item.code[0] == kItemEndOfText) {
        } else if (item.code[0] == kItemTab && (item.attributes.layoutFlags & kLayoutIndentMarker)) {
            if (markers) {
                std::snprintf(buf, sizeof buf, "<indent %d>", IndentValue(item.attributes.layoutFlags));
                out += buf;
            }
        } else if (item.code[0] == kItemTab && (item.attributes.layoutFlags & kLayoutTabMarker)) {
            if (markers) {
                std::snprintf(buf, sizeof buf, "<tab %d>", TabValue(item.attributes.layoutFlags));
                out += buf;
            }
        } else if (item.code[0] >= 0x20 && item.code[0] < 0x7F) {
            out += char(item.code[0]);
        } else if (markers) {
            // Unexpected codes show up in Render, while PlainText drops them silently.
            std::snprintf(buf, sizeof buf, "<0x%02X>", item.code[0]);
            out += buf;
        }
    }
    // A link that runs to the last item has no later item to close its bracket.
    if (markers && open) out += ']';
    return out;
}
}  // namespace

std::string Render(const DecodedText* text) { return RenderItems(text, true); }
std::string PlainText(const DecodedText* text) { return RenderItems(text, false); }

CraftedBook::CraftedBook() : dict(writer.AddSubbook("試験辞典", "DICT")), scoped_(files) {
    ResetKeepTogetherToggles();
}
CraftedBook::~CraftedBook() = default;

uint32_t CraftedBook::AddText(const bookwriter::Bytes& bytes) {
    uint32_t block = dict.honmon.AppendBlocks(bytes);
    // Blocks count from 1, so 0 can mean that no text was added; block 3 starts at position 2 *
    // kBlockBytes.
    if (firstTextBlock_ == 0) firstTextBlock_ = block;
    return (block - 1) * bookwriter::kBlockBytes;
}

uint32_t CraftedBook::NextTextPosition() const { return (dict.honmon.NextBlock() - 1) * bookwriter::kBlockBytes; }

Subbook* CraftedBook::Publish() {
    if (!loaded_.subbooks.empty()) return loaded_.subbooks.front().get();
    // With first text block 2 and next block 5 the index lists 3 blocks from 2; without texts it
    // lists 0.
    uint32_t first = firstTextBlock_ ? firstTextBlock_ : dict.honmon.NextBlock();
    dict.AddIndex(kIndexText, first, dict.honmon.NextBlock() - first);
    writer.WriteTo(files, "B:\\");
    loaded_ = LoadBook("B:\\");
    return loaded_.subbooks.empty() ? nullptr : loaded_.subbooks.front().get();
}

void CraftedBook::CutTextFile(size_t size) {
    // Publishing first makes the loaded index table keep the full extent, so it lists blocks past
    // the cut.
    Subbook* subbook = Publish();
    std::string path = TextFilePath(subbook);
    std::unique_ptr<FileSource> source = files.OpenRead(path);
    std::vector<uint8_t> bytes(size_t(source ? source->Size() : 0));
    if (source) bytes.resize(source->Read(bytes.data(), bytes.size()));
    bytes.resize(std::min(bytes.size(), size));
    files.AddFile(path, std::move(bytes));
}

namespace {
// Adds up bytes actually delivered, not those requested. The counter is a reference into the file
// system, which must outlive the source.
class CountedSource : public FileSource {
public:
    CountedSource(std::unique_ptr<FileSource> inner, uint64_t& count) : inner_(std::move(inner)), count_(count) {}
    size_t Read(void* buffer, size_t n) override {
        size_t got = inner_->Read(buffer, n);
        count_ += got;
        return got;
    }
    bool Seek(uint64_t position) override { return inner_->Seek(position); }
    uint64_t Tell() const override { return inner_->Tell(); }
    uint64_t Size() const override { return inner_->Size(); }

private:
    std::unique_ptr<FileSource> inner_;
    uint64_t& count_;
};
}  // namespace

std::unique_ptr<FileSource> CountingFileSystem::OpenRead(const std::string& path) {
    std::unique_ptr<FileSource> source = inner_.OpenRead(path);
    if (!source) return nullptr;
    return std::make_unique<CountedSource>(std::move(source), bytesRead);
}

// The hit belongs to the caller, so the address given to ReadEntryText stays valid after the
// return.
DecodedTextPtr ReadAt(Subbook* subbook, uint32_t position, SearchHit& hit) {
    hit = HitAt(subbook, position);
    return DecodedTextPtr(ReadEntryText(&hit));
}
