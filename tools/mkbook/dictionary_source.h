// The sample dictionary's source format: a UTF-8 text file of subbooks,
// entries, gaiji glyphs, pictures and sounds, read into plain records (texts stay
// UTF-8; the builder converts them to Shift JIS). See sample/README.md for the markup.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mkbook {

struct Glyph {
    std::string name;
    bool narrow = false;           // 8 x 16 instead of 16 x 16
    std::vector<std::string> rows; // 16 rows of '#' (ink) and '.'
};

struct Picture {
    std::string name;
    bool colour = false;
    bool stream = false;               // a picture of the stream subbooks only
    int scale = 1;                     // every cell is scale x scale pixels
    std::map<char, uint32_t> palette;  // colour pictures: cell -> 0xRRGGBB
    std::vector<std::string> rows;     // '#'/'.' for monochrome, palette cells for colour
};

struct Sound {
    std::string name;
    std::vector<int> notes;  // frequencies in Hz, each note 150 ms
};

struct Entry {
    std::string heading;
    std::vector<std::string> keys;          // extra search keys (the heading is one too)
    std::vector<std::string> keywords;      // keyword and cross index terms
    std::map<int, std::string> conditions;  // multi-search condition (1-based) -> value
    std::vector<std::string> body;          // lines with inline markup
    int line = 0;                           // source line, for messages
};

struct MultiSearch {
    std::string title;
    std::vector<std::string> labels;                    // one per condition
    std::map<int, std::vector<std::string>> candidates; // condition -> candidate words
};

// One line of a stream scene (see sample/README.md).
struct StreamStep {
    enum Kind { kPicture, kFade, kSound, kArea, kNext, kGo, kBook, kJump, kClose };
    Kind kind = kPicture;
    std::string name;         // picture or sound; the scene of go and jump
    int x = 0, y = 0, width = 0, height = 0;
    std::string effect;       // picture: show, dissolve, wipe, mosaic, push, reveal, slide, block
    int variant = 0;
    int milliseconds = 0;     // effect or fade time; the delay of sound, next and go
    std::string title;        // picture: the window's title from then on
    bool frame = false;       // area: framed while pointed at and pressed
    std::string scene, cue, sound;     // area: what a click does (one of them)
    std::string subbook, heading;      // book: the entry shown in the frame
    int line = 0;
};

struct StreamCueSource {
    std::string mode;  // continue, stop, chain, immediate
    std::string name;  // for areas that jump to it
    std::vector<StreamStep> steps;
    int line = 0;
};

struct StreamSceneSource {
    std::string name;
    std::string next;  // the scene its last cue goes on to (empty: none)
    std::vector<StreamCueSource> cues;
    int line = 0;
};

struct SubbookSource {
    std::string directory;
    std::string title;
    bool stream = false;  // a stream subbook: scenes instead of entries
    int width = 0, height = 0;
    std::vector<StreamSceneSource> scenes;
    std::vector<std::string> copyright;
    std::vector<std::string> menu;
    std::vector<MultiSearch> multiSearches;
    std::vector<Entry> entries;
};

struct DictionarySource {
    std::vector<SubbookSource> subbooks;
    std::vector<Glyph> glyphs;
    std::vector<Picture> pictures;
    std::vector<Sound> sounds;
};

// UTF-8 to Shift JIS (code page 932); false when a character has no form there.
bool Utf8ToSjis(const std::string& utf8, std::string* sjis);

// Reads a source file; on failure returns false with a message naming the line.
bool ReadDictionarySource(const std::string& path, DictionarySource* source, std::string* error);

}  // namespace mkbook
