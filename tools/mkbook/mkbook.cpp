// mkbook: builds an EPWING book from a dictionary source file.
//
//     mkbook SOURCE.txt OUTPUT_DIRECTORY
//
// Each subbook gets its entries in one text area, a menu and a copyright
// notice, whole-word, forward and backward indexes over the headings and
// extra keys, keyword and cross indexes, multi searches with candidate
// lists, 16-dot gaiji fonts, and the pictures and sounds the entries use.
// Keys are stored the way the viewer's search prepares them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "search/key.h"
#include "search/search.h"
#include "tools/bookwriter/book_writer.h"
#include "tools/bookwriter/index_writer.h"
#include "tools/bookwriter/media_writer.h"
#include "tools/bookwriter/text_encoder.h"
#include "tools/mkbook/book_media.h"
#include "tools/mkbook/dictionary_source.h"
#include "tools/mkbook/stream_builder.h"

namespace {

using bookwriter::Bytes;
using bookwriter::KeyCodes;
using bookwriter::TextAddress;
using bookwriter::TextEncoder;
using namespace mkbook;

// GaijiCodeOf counts up from this code and GaijiFontFile writes it into the font header, so the
// codes in the text and the glyph order in the font stay in step.
constexpr uint16_t kFirstGaijiCode = 0xA121;
// Sound-mark format word: mono, 16 bits, 22050 Hz (the data carries its own format too).
constexpr uint16_t kSoundFormatWord = 1;

// Gaiji code of a glyph: wide and narrow glyphs are numbered separately,
// running through the 94 cells of a row.
uint16_t GaijiCodeOf(int index) {
    // Index 0 gives 0xA121 and index 93 gives 0xA17E, the last cell of the row; index 94 moves to
    // the next row as 0xA221.
    const int row = index / 94, cell = index % 94;
    return uint16_t(kFirstGaijiCode + row * 0x100 + cell);
}

// Builds a 2048-byte header followed by the bitmaps, 16 bytes for a narrow glyph and 32 for a wide
// one. The glyphs must come in the order in which AddGaiji handed out their codes, and each row
// must hold at least width characters.
Bytes GaijiFontFile(const std::vector<const Glyph*>& glyphs, bool narrow) {
    const int width = narrow ? 8 : 16;
    Bytes font(2048, 0);
    font[8] = uint8_t(width);
    font[9] = 16;
    // The first code and the glyph count are stored high byte first; 300 glyphs become 0x01 0x2C.
    font[10] = uint8_t(kFirstGaijiCode >> 8);
    font[11] = uint8_t(kFirstGaijiCode & 0xFF);
    font[12] = uint8_t(glyphs.size() >> 8);
    font[13] = uint8_t(glyphs.size());
    for (const Glyph* glyph : glyphs) {
        for (const std::string& row : glyph->rows) {
            for (int byte = 0; byte < width / 8; ++byte) {
                uint8_t bits = 0;
                // The leftmost pixel is the top bit, so the cells "#..#...." become 0x90.
                for (int bit = 0; bit < 8; ++bit)
                    if (row[size_t(byte * 8 + bit)] == '#') bits |= uint8_t(0x80 >> bit);
                font.push_back(bits);
            }
        }
    }
    return font;
}

// Takes the first KeyLength code units of a request's buffer as a key that can outlive the
// request.
KeyCodes Codes(const uint16_t* codes) { return KeyCodes(codes, codes + KeyLength(codes)); }

// The key as the search looks it up in an index of this id.
KeyCodes StoredKey(const std::string& sjis, uint8_t indexId, bool backward, bool unchanged) {
    // The same search routines that handle a typed word produce the stored key, so both sides
    // agree. The reversal acts on jisKey and has to come before NormaliseKeyFor, whose result is
    // read from normalKey. With unchanged set, that step is skipped and jisKey itself is the key.
    SearchRequest request;
    request.SetWord(sjis.c_str());
    PrepareKey(request);
    if (backward) ReverseKey(request.jisKey);
    if (unchanged) return Codes(request.jisKey);
    NormaliseKeyFor(request, 0, indexId, 0, 0, 0, 0);
    return Codes(request.normalKey);
}

// Where a sound or picture was placed, kept for the marks that use it later. Sounds fill in just
// start and end; pictures leave end at its default.
struct MediaPlace {
    bool colour = false;
    int number = 0;  // in its picture table
    int width = 0, height = 0;
    TextAddress start, end;
};

// Writes one subbook of entries into the book. Names and headings are collected in the maps below
// as their data is placed, and EncodeLine looks them up when the text is encoded. It keeps
// references to the source, the subbook and the book's writer, so these must outlive it. Build is
// meant to run once: a second run would meet its own headings as duplicates.
class SubbookBuilder {
public:
    SubbookBuilder(const DictionarySource& source, const SubbookSource& subbook, bookwriter::BookWriter& book)
        : source_(source), subbook_(subbook),
          writer_(book.AddSubbook(WideTitle(subbook.title), subbook.directory)) {}

    void Build() {
        AddGaiji();
        AddMedia();
        AddText();
        AddSection(subbook_.menu, kIndexMenu);
        AddSection(subbook_.copyright, kIndexCopyright);
        AddIndexes();
        AddMultiSearches();
    }

    // Heading -> text position of every entry (after Build).
    std::map<std::string, uint32_t> Positions() const {
        std::map<std::string, uint32_t> positions;
        for (const auto& [heading, index] : entryIndex_) positions[heading] = entryPositions_[index];
        return positions;
    }

private:
    void AddGaiji() {
        std::vector<const Glyph*> wide, narrow;
        for (const Glyph& glyph : source_.glyphs) {
            std::vector<const Glyph*>& list = glyph.narrow ? narrow : wide;
            // The list size before the push is the glyph's index, so the first wide and the first
            // narrow glyph both get 0xA121. The stored narrow flag tells them apart.
            gaiji_[glyph.name] = {glyph.narrow, GaijiCodeOf(int(list.size()))};
            list.push_back(&glyph);
        }
        if (!wide.empty()) writer_.SetGaijiFont(false, 0, "GAI16F", GaijiFontFile(wide, false));
        if (!narrow.empty()) writer_.SetGaijiFont(true, 0, "GAI16H", GaijiFontFile(narrow, true));
    }

    // The bytes start on a new block, so the returned address has offset 0.
    TextAddress Append(const Bytes& bytes) {
        const uint32_t block = writer_.honmon.AppendBlocks(bytes);
        return TextAddress{block, 0};
    }

    void AddMedia() {
        std::vector<mediawriter::TableEntry> mono, colour;
        for (const Sound& sound : source_.sounds) {
            const Bytes data = mediawriter::WaveFmtData(1, kSampleRate, 16, ToneSamples(sound));
            MediaPlace place;
            place.start = Append(data);
            // The end is the start position plus the exact data size, so any padding that fills up
            // the last block is not counted.
            place.end = TextAddress::At(place.start.Position() + uint32_t(data.size()));
            sounds_[sound.name] = place;
        }
        for (const Picture& picture : source_.pictures) {
            // This check runs before stream pictures are skipped, so an empty one stops the build
            // too. It also guards the read of rows[0] below.
            if (picture.rows.empty()) throw Failure{"picture " + picture.name + " has no rows"};
            if (picture.stream) continue;  // in the stream subbooks only
            MediaPlace place;
            place.colour = picture.colour;
            place.width = int(picture.rows[0].size());
            place.height = int(picture.rows.size());
            if (picture.colour) {
                place.start = Append(mediawriter::ColourPictureRecord(ColourBmp(picture)));
                // Monochrome and colour pictures are numbered separately, each from 1, because
                // each kind has its own table.
                place.number = int(colour.size()) + 1;
                mediawriter::TableEntry entry;
                entry.number = uint16_t(place.number);
                entry.byte4 = 1;  // stored as a BMP image
                colour.push_back(entry);
            } else {
                place.start = Append(mediawriter::MonochromeRows(picture.rows));
                place.number = int(mono.size()) + 1;
                mediawriter::TableEntry entry;
                entry.number = uint16_t(place.number);
                mono.push_back(entry);
            }
            pictures_[picture.name] = place;
        }
        // The tables are written once all pictures are placed. Their entries are given numbers but
        // no addresses; a picture mark in the text carries the address itself.
        if (!mono.empty()) writer_.AddIndex(kIndexMonoPictures, Append(mediawriter::PictureTable(1, mono)).block, 1);
        if (!colour.empty())
            writer_.AddIndex(kIndexColourPictures, Append(mediawriter::PictureTable(2, colour)).block, 1);
    }

    // Inline markup of one line: [[target]], [[target|label]], {w:NAME},
    // {n:NAME}, {snd:NAME|label}, {pic:NAME|label}, {em:..}, {sup:..}, {sub:..}.
    void EncodeLine(TextEncoder& text, const std::string& line, int sourceLine) {
        // Ordinary characters gather in plain and are flushed before each mark, which keeps the
        // output in source order: "a {em:b} c" becomes Text "a ", Emphasis "b", Text " c". Marks
        // do not nest, since their arguments are converted as plain text.
        size_t at = 0;
        std::string plain;
        auto flush = [&] {
            if (!plain.empty()) text.Text(Sjis(plain));
            plain.clear();
        };
        // This throws, so the code after a failed lookup never runs and the iterators used below
        // are valid.
        auto fail = [&](const std::string& what) {
            throw Failure{"line " + std::to_string(sourceLine) + ": " + what};
        };
        while (at < line.size()) {
            if (line.compare(at, 2, "[[") == 0) {
                const size_t close = line.find("]]", at);
                if (close == std::string::npos) fail("[[ without ]]");
                std::string inner = line.substr(at + 2, close - at - 2);
                std::string target = inner, label = inner;
                // [[cat|the cat]] shows "the cat" and leads to the entry "cat"; without a bar the
                // one text serves as both.
                if (const size_t bar = inner.find('|'); bar != std::string::npos) {
                    target = inner.substr(0, bar);
                    label = inner.substr(bar + 1);
                }
                flush();
                text.Reference(Sjis(label), TargetOf(target, sourceLine));
                at = close + 2;
            } else if (line[at] == '{') {
                const size_t close = line.find('}', at);
                // The colon must lie inside the braces. In "{em} a:b" the first colon comes after
                // the closing brace, so the mark is rejected.
                const size_t colon = line.find(':', at);
                if (close == std::string::npos || colon == std::string::npos || colon > close) fail("bad {...} mark");
                const std::string kind = line.substr(at + 1, colon - at - 1);
                std::string arg = line.substr(colon + 1, close - colon - 1);
                std::string label;
                // {snd:bell|ring} names the sound "bell" and labels it "ring"; without a bar the
                // label stays empty.
                if (const size_t bar = arg.find('|'); bar != std::string::npos) {
                    label = arg.substr(bar + 1);
                    arg = arg.substr(0, bar);
                }
                flush();
                if (kind == "w" || kind == "n") {
                    auto glyph = gaiji_.find(arg);
                    // A glyph of the wrong width counts as missing, because the same code can
                    // stand for a different glyph in the other font.
                    if (glyph == gaiji_.end() || glyph->second.first != (kind == "n")) fail("no such gaiji " + arg);
                    // Wide and narrow codes overlap, so the narrow brackets are what sets a narrow
                    // glyph apart from a wide one with the same code.
                    if (kind == "n") text.BeginNarrow().Gaiji(glyph->second.second).EndNarrow();
                    else text.Gaiji(glyph->second.second);
                } else if (kind == "snd") {
                    auto sound = sounds_.find(arg);
                    if (sound == sounds_.end()) fail("no such sound " + arg);
                    text.Sound(1, kSoundFormatWord, sound->second.start, sound->second.end, Sjis(label));
                } else if (kind == "pic") {
                    auto picture = pictures_.find(arg);
                    if (picture == pictures_.end()) fail("no such picture " + arg);
                    const MediaPlace& p = picture->second;
                    if (p.colour) text.ColourPicture(0, p.number, Sjis(label), p.start);
                    else text.MonoPicture(p.number, p.width, p.height, Sjis(label), p.start);
                } else if (kind == "em") {
                    text.Emphasis(Sjis(arg));
                } else if (kind == "sup") {
                    text.Superscript(Sjis(arg));
                } else if (kind == "sub") {
                    text.Subscript(Sjis(arg));
                } else {
                    fail("unknown mark {" + kind + ":");
                }
                at = close + 1;
            } else {
                plain.push_back(line[at++]);
            }
        }
        flush();
    }

    TextAddress TargetOf(const std::string& heading, int sourceLine) {
        // In the first pass positions are still unknown, so a blank address holds the place and
        // nothing is looked up. A reference to a missing heading is therefore reported in the
        // second pass, and entries may refer to ones further down the file.
        if (!resolving_) return TextAddress{};
        auto found = entryIndex_.find(heading);
        if (found == entryIndex_.end())
            throw Failure{"line " + std::to_string(sourceLine) + ": no entry \"" + heading + "\""};
        return TextAddress::At(entryPositions_[found->second]);
    }

    // Runs twice for each entry, once to measure and once to write. Both runs must give the same
    // number of bytes, or the positions of all later entries would be off; the output size must
    // not depend on the target address.
    TextEncoder EncodeEntry(const Entry& entry) {
        TextEncoder text;
        text.NarrowAscii(true);
        text.BeginEntry(1, Sjis(entry.heading));
        text.Indent(2);
        for (const std::string& line : entry.body) {
            EncodeLine(text, line, entry.line);
            text.Newline();
        }
        return text;
    }

    // Two passes: sizes first (targets unknown), then the real targets.
    void AddText() {
        // Headings must be unique within the subbook, because references find an entry by its
        // heading alone.
        for (size_t i = 0; i < subbook_.entries.size(); ++i) {
            if (!entryIndex_.emplace(subbook_.entries[i].heading, i).second)
                throw Failure{"line " + std::to_string(subbook_.entries[i].line) + ": a second entry \"" +
                              subbook_.entries[i].heading + "\""};
        }
        const uint32_t firstBlock = writer_.honmon.NextBlock();
        // Blocks are numbered from 1, so the area begins at (firstBlock - 1) * kBlockBytes.
        // Entries follow one another without padding: with sizes 100 and 60 the first starts at P,
        // the second at P + 100 and a third at P + 160.
        uint32_t position = (firstBlock - 1) * bookwriter::kBlockBytes;
        for (const Entry& entry : subbook_.entries) {
            entryPositions_.push_back(position);
            position += uint32_t(EncodeEntry(entry).Size());
        }
        resolving_ = true;
        Bytes area;
        for (const Entry& entry : subbook_.entries) {
            const TextEncoder text = EncodeEntry(entry);
            area.insert(area.end(), text.bytes().begin(), text.bytes().end());
        }
        const uint32_t block = writer_.honmon.AppendBlocks(area);
        // The positions were worked out from NextBlock before anything was appended. Anything
        // written to honmon in between would make all of them wrong, so the build stops.
        if (block != firstBlock) throw Failure{"the text area moved"};
        // Rounds up: an area of exactly kBlockBytes takes one block, one byte more takes two.
        const uint32_t blocks = uint32_t((area.size() + bookwriter::kBlockBytes - 1) / bookwriter::kBlockBytes);
        writer_.AddIndex(kIndexText, block, blocks);
    }

    void AddSection(const std::vector<std::string>& lines, uint8_t indexId) {
        // An empty section gets no index. One pass is enough for the rest, because the entry
        // positions are already final.
        if (lines.empty()) return;
        TextEncoder text;
        text.NarrowAscii(true);
        for (const std::string& line : lines) {
            EncodeLine(text, line, 0);
            text.Newline();
        }
        writer_.AddIndex(indexId, Append(text.bytes()).block, 1);
    }

    void AddIndexes() {
        std::vector<bookwriter::IndexKeyRecord> whole, forward, backward, keyword, cross;
        for (size_t i = 0; i < subbook_.entries.size(); ++i) {
            const Entry& entry = subbook_.entries[i];
            const uint32_t position = entryPositions_[i];
            std::vector<std::string> keys = {entry.heading};
            keys.insert(keys.end(), entry.keys.begin(), entry.keys.end());
            // The heading and each extra key go into all three word indexes, each time prepared
            // for that index's id, so the stored forms may differ between them.
            for (const std::string& key : keys) {
                const std::string sjis = Sjis(key);
                whole.push_back({StoredKey(sjis, kIndexWholeMixed, false, false), position});
                forward.push_back({StoredKey(sjis, kIndexWordMixed, false, false), position});
                // Reversed keys turn a search for an ending into a search for a beginning: "cat"
                // is stored as "tac", and words ending in "at" are found under "ta".
                backward.push_back({StoredKey(sjis, kIndexBackwardMixed, true, false), position});
            }
            for (const std::string& word : entry.keywords) {
                const std::string sjis = Sjis(word);
                keyword.push_back({StoredKey(sjis, kIndexKeyword, false, false), position});
                cross.push_back({StoredKey(sjis, kIndexCross, false, false), position});
            }
        }
        bookwriter::AppendIndex(writer_, kIndexWholeMixed, whole);
        bookwriter::AppendIndex(writer_, kIndexWordMixed, forward);
        bookwriter::AppendIndex(writer_, kIndexBackwardMixed, backward);
        // The keyword and cross lists are filled together, so one test covers both. The three word
        // indexes above are written in any case.
        if (!keyword.empty()) {
            bookwriter::AppendIndex(writer_, kIndexKeyword, keyword);
            bookwriter::AppendIndex(writer_, kIndexCross, cross);
        }
    }

    void AddMultiSearches() {
        for (const MultiSearch& multi : subbook_.multiSearches) {
            std::vector<bookwriter::MultiSearchCondition> conditions;
            for (size_t j = 0; j < multi.labels.size(); ++j) {
                // Conditions are numbered from 1 in the order of their labels, and the same number
                // is the key into the candidates and into each entry's conditions.
                const int number = int(j) + 1;
                auto candidates = multi.candidates.find(number);
                const bool hasCandidates = candidates != multi.candidates.end();
                std::vector<bookwriter::IndexKeyRecord> records;
                for (size_t i = 0; i < subbook_.entries.size(); ++i) {
                    auto value = subbook_.entries[i].conditions.find(number);
                    if (value == subbook_.entries[i].conditions.end()) continue;
                    // An entry without a value for this condition has been skipped. If the
                    // condition offers a candidate list, the value is stored as PrepareKey left
                    // it, without normalisation for the index.
                    records.push_back({StoredKey(Sjis(value->second), kIndexMultiSearch, false, hasCandidates),
                                       entryPositions_[i]});
                }
                if (records.empty()) throw Failure{"multi search \"" + multi.title + "\": condition " +
                                                   std::to_string(number) + " has no entries"};
                // The pages are built for the block number that NextBlock reports, so they must be
                // appended right away, with nothing else written to honmon in between.
                const bookwriter::BuiltIndex built =
                    bookwriter::BuildIndexPages(kIndexMultiCondition, writer_.honmon.NextBlock(), records, {});
                writer_.honmon.AppendBlocks(built.pages);
                bookwriter::MultiSearchCondition condition;
                condition.label = Sjis(multi.labels[j]);
                bookwriter::MultiSearchIndexRecord index;
                index.indexId = kIndexMultiCondition;
                // The search starts at the root page, which is taken from the built index rather
                // than assumed to be the first block.
                index.startPage = built.rootBlock;
                index.pageCount = built.pageCount;
                condition.indexes.push_back(index);
                if (hasCandidates) {
                    TextEncoder list;
                    for (const std::string& word : candidates->second) {
                        // "label > word word ...": a line that leads to a list of its own.
                        const size_t arrow = word.find(" > ");
                        // For "fruit > apple pear" the arrow is at 5, so the label is "fruit" and
                        // the nested words start at 8. Nested words are split at white space,
                        // while a line without an arrow is kept whole.
                        if (arrow == std::string::npos) {
                            list.Text(Sjis(word)).Newline();
                            continue;
                        }
                        TextEncoder nested;
                        std::stringstream words(word.substr(arrow + 3));
                        for (std::string item; words >> item;) nested.Text(Sjis(item)).Newline();
                        // The nested list is appended first because the reference needs its
                        // address. The outer list is still only in memory and goes out after the
                        // loop.
                        list.Reference(Sjis(word.substr(0, arrow)), Append(nested.bytes())).Newline();
                    }
                    bookwriter::MultiSearchIndexRecord candidateIndex;
                    candidateIndex.indexId = kIndexMenu;  // 0x01: the candidate list
                    candidateIndex.startPage = Append(list.bytes()).block;
                    candidateIndex.pageCount = 1;
                    condition.indexes.push_back(candidateIndex);
                }
                conditions.push_back(condition);
            }
            writer_.AddMultiSearch(conditions);
        }
    }

    const DictionarySource& source_;
    const SubbookSource& subbook_;
    bookwriter::SubbookWriter& writer_;
    // Filled by AddGaiji and AddMedia before any text is encoded; EncodeLine only reads them.
    std::map<std::string, std::pair<bool, uint16_t>> gaiji_;  // name -> (narrow, code)
    std::map<std::string, MediaPlace> sounds_, pictures_;
    // Heading to index in subbook_.entries; entryPositions_ runs parallel to that list.
    std::map<std::string, size_t> entryIndex_;
    // Byte positions counted from the start of honmon, not block numbers.
    std::vector<uint32_t> entryPositions_;
    // False while AddText measures the entries, true once their positions are known.
    bool resolving_ = false;
};

}  // namespace

// Returns 2 for wrong usage, 1 when reading, building or writing fails, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkbook SOURCE.txt OUTPUT_DIRECTORY\n");
        return 2;
    }
    DictionarySource source;
    std::string error;
    if (!ReadDictionarySource(argv[1], &source, &error)) {
        std::fprintf(stderr, "mkbook: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    bookwriter::BookWriter book;
    try {
        // Entry positions of the subbooks built so far, by directory. A stream subbook is given
        // just those that come before it in the source, so the order of subbooks there matters.
        EntryPositions entries;
        for (size_t i = 0; i < source.subbooks.size(); ++i) {
            const SubbookSource& subbook = source.subbooks[i];
            if (subbook.stream) {
                BuildStreamSubbook(source, i, entries, book);
                continue;
            }
            SubbookBuilder builder(source, subbook, book);
            builder.Build();
            entries[subbook.directory] = builder.Positions();
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "mkbook: %s: %s\n", argv[1], failure.message.c_str());
        return 1;
    }
    // Reached only when every subbook was built, so a Failure ends the run before this call.
    if (!book.WriteToDirectory(argv[2])) {
        std::fprintf(stderr, "mkbook: cannot write the book to %s\n", argv[2]);
        return 1;
    }
    size_t entries = 0, scenes = 0;
    for (const SubbookSource& subbook : source.subbooks) {
        entries += subbook.entries.size();
        scenes += subbook.scenes.size();
    }
    std::printf("mkbook: %zu subbooks, %zu entries, %zu stream scenes -> %s\n", source.subbooks.size(), entries,
                scenes, argv[2]);
    return 0;
}
