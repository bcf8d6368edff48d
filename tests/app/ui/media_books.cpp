/*
 * Builds a small book whose two entries point at malformed, unusual and very long media, then
 * writes it to a directory. Pictures and sounds are appended to the subbook's body first, because
 * the marks in the entry text embed their addresses. The text follows as one run of blocks, and
 * the indexes come last, since they need the byte position of each entry. Only the final write
 * reports success or failure.
 */
#include "tests/app/ui/media_books.h"

#include "book/book.h"
#include "search/key.h"
#include "search/search.h"
#include "tools/bookwriter/book_writer.h"
#include "tools/bookwriter/index_writer.h"
#include "tools/bookwriter/media_writer.h"
#include "tools/bookwriter/text_encoder.h"

namespace ui {

namespace {

using bookwriter::Bytes;
using bookwriter::TextAddress;

// The key as a search looks it up in an index of this id.
bookwriter::KeyCodes StoredKey(const std::string& sjis, uint8_t indexId) {
    // Runs the word through the search code's own key preparation, so the stored key matches what
    // a lookup in that index compares against.
    SearchRequest request;
    request.SetWord(sjis.c_str());
    PrepareKey(request);
    NormaliseKeyFor(request, 0, indexId, 0, 0, 0, 0);
    return bookwriter::KeyCodes(request.normalKey, request.normalKey + KeyLength(request.normalKey));
}

// Gives the address one past the last of `bytes` bytes: position 4096 with 14 bytes yields 4110.
TextAddress After(TextAddress start, size_t bytes) { return TextAddress::At(start.Position() + uint32_t(bytes)); }

}  // namespace

bool WriteOddMediaBook(const std::string& directory) {
    bookwriter::BookWriter book;
    bookwriter::SubbookWriter& sub = book.AddSubbook("不正な絵と音（テスト用）", "ODDMEDIA");
    // Each record starts at offset 0 of a newly appended block, so the block number alone locates
    // it.
    auto append = [&](const Bytes& bytes) { return TextAddress{sub.honmon.AppendBlocks(bytes), 0}; };

    // Pictures.
    mediawriter::BmpShape shape;
    shape.width = 8;
    shape.height = 8;
    shape.tableEntries = 256;
    Bytes wrongMagic = mediawriter::BmpFile(shape);
    wrongMagic[0] = 'X';
    const TextAddress badMagic = append(mediawriter::ColourPictureRecord(wrongMagic));
    const Bytes jpegBytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0xFF, 0xD9};
    const TextAddress jpeg = append(mediawriter::ColourPictureRecord(jpegBytes));
    mediawriter::BmpShape beyond = shape;
    beyond.bitsOffsetAdjust = 100000;
    const TextAddress bitsBeyond = append(mediawriter::ColourPictureRecord(mediawriter::BmpFile(beyond)));
    const TextAddress rows = append(mediawriter::MonochromeRows({"#.#.#.#.", ".#.#.#.#"}));
    // Entry 2 refuses its picture (byte 5 bit 0: not stored as plain rows).
    sub.AddIndex(kIndexMonoPictures, append(mediawriter::PictureTable(1, {{1, 0, 0}, {2, 0, 1}})).block, 1);

    // Sounds.
    const Bytes shortFmt = {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x11, 0x2B};
    // The chunk header declares 16 bytes but only 6 follow, and the mark's end address stops there
    // too.
    const TextAddress shortStart = append(shortFmt);
    const Bytes zeroRates = mediawriter::WaveFmtData(1, 0, 16, Bytes(4000, 0));
    const TextAddress zeroStart = append(zeroRates);
    TextAddress longStart, longEnd;
    {
        Bytes samples(kLongSoundBytes);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + 3);
        const Bytes data = mediawriter::WaveFmtData(2, 44100, 16, samples);
        // Assigning an empty value frees the 44 MB buffer before the append makes a further copy;
        // clear() would keep the capacity.
        samples = Bytes();
        longStart = append(data);
        longEnd = After(longStart, data.size());
    }

    // Text: one mark per line.
    bookwriter::TextEncoder odd;
    odd.BeginEntry(1, "ばっど").Indent(2).Text("壊れた絵と音").Newline();
    odd.ColourPicture(0, 1, "印の違うＢＭＰ", badMagic).Newline();
    odd.ColourPicture(0x1209, 1, "ＪＰＥＧ", jpeg).Newline();
    odd.MonoPicture(1, 0, 0, "大きさ０の絵", rows).Newline();
    // The 8 by 2 size fits the rows, so the table entry is the only odd thing here.
    odd.MonoPicture(2, 8, 2, "表が断る絵", rows).Newline();
    odd.ColourPicture(0, 1, "画素が外にあるＢＭＰ", bitsBeyond).Newline();
    odd.Sound(1, 0, shortStart, After(shortStart, shortFmt.size()), "短いｆｍｔ").Newline();
    odd.Sound(1, 0, zeroStart, After(zeroStart, zeroRates.size()), "速さ０").Newline();
    // Reuses the zero-rate wave with its two bounds swapped.
    odd.Sound(1, 0, After(zeroStart, zeroRates.size()), zeroStart, "終わりが前").Newline();
    odd.CdAudio(2, 2, 50, 0, 0, 20, 0, "ＣＤの曲").Newline();
    bookwriter::TextEncoder longSound;
    longSound.BeginEntry(1, "ながい").Indent(2).Text("長い音").Newline();
    longSound.Sound(1, 0, longStart, longEnd, "四分の音").Newline();

    Bytes area = odd.bytes();
    area.insert(area.end(), longSound.bytes().begin(), longSound.bytes().end());
    const uint32_t textBlock = sub.honmon.AppendBlocks(area);
    // Rounds up to whole 2048-byte blocks: 2049 bytes take 2.
    sub.AddIndex(kIndexText, textBlock, uint32_t((area.size() + 2047) / 2048));
    // Block numbers count from 1, so block 3 starts at byte 4096. The second entry's position
    // holds only while its bytes directly follow the first's in `area`.
    const uint32_t oddAt = (textBlock - 1) * 2048, longAt = oddAt + uint32_t(odd.Size());
    // Keys are rebuilt for each index because normalisation depends on the index id.
    for (uint8_t id : {uint8_t(kIndexWholeMixed), uint8_t(kIndexWordMixed)}) {
        bookwriter::AppendIndex(sub, id, {{StoredKey("ばっど", id), oddAt}, {StoredKey("ながい", id), longAt}});
    }
    return book.WriteToDirectory(directory);
}

}  // namespace ui
