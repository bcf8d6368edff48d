/*
 * Parses mkbook's line-based source text into a DictionarySource, and converts UTF-8 to Shift JIS
 * for the builders. The reader is a state machine: a directive starting with '@' selects a
 * section, and the lines after it are added to the last subbook, entry, glyph, picture or scene
 * created. Order in the source file therefore matters, since entries, menus and scenes need their
 * subbook first and steps need a cue. The first error stops the reading and is reported with its
 * line number. Names that refer to other items are stored as text and not looked up here.
 */
#include "tools/mkbook/dictionary_source.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace mkbook {

// Converts the whole string in one call. On failure *sjis is left as it was.
bool Utf8ToSjis(const std::string& utf8, std::string* sjis) {
    // iconv_open takes the target encoding first. CP932 is the Windows variant of Shift JIS, with
    // extra characters.
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    // CP932 needs at most two bytes per character, so this buffer cannot run out and one call is
    // enough.
    std::string out(utf8.size() * 2 + 4, '\0');
    // iconv wants a non-const pointer to advance through the input, but does not write to the
    // text.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
    // Closed before the result is checked, so both outcomes release the descriptor.
    iconv_close(cd);
    // Malformed UTF-8 and characters that CP932 lacks both end here.
    if (result == size_t(-1)) return false;
    // outLeft counts the unused bytes at the end, which are cut off.
    out.resize(out.size() - outLeft);
    *sjis = std::move(out);
    return true;
}

namespace {

// Removing '\r' as well lets files with CRLF line ends parse the same way.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits at commas, dropping empty pieces.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> pieces;
    std::stringstream stream(s);
    std::string piece;
    // "a, ,b" gives "a" and "b": a piece that is blank after trimming is dropped.
    while (std::getline(stream, piece, ',')) {
        piece = Trim(piece);
        if (!piece.empty()) pieces.push_back(piece);
    }
    return pieces;
}

// Holds the state of one pass over one file. It fills the caller's source through a borrowed
// pointer and is meant for a single Read(), as the line count and section are not reset.
class Reader {
public:
    Reader(DictionarySource* source, std::string* error) : source_(source), error_(error) {}

    bool Read(const std::string& path) {
        std::ifstream file(path);
        if (!file) return Fail("cannot open " + path);
        std::string raw;
        while (std::getline(file, raw)) {
            ++line_;
            if (!Line(raw)) return false;
        }
        // A glyph is the one item with a fixed number of rows, so only here can the end of the
        // file cut something short.
        if (rowsLeft_ > 0) return Fail("the file ends inside a glyph");
        if (source_->subbooks.empty()) return Fail("no @subbook");
        return true;
    }

private:
    // Says what a line without a marker of its own means. kNone accepts blank lines only.
    enum class Section { kNone, kCopyright, kMenu, kEntry, kPicture, kGlyph, kScene };

    // Returns false so that callers can record the message and leave in one statement.
    bool Fail(const std::string& message) {
        *error_ = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    // Null until the first subbook exists. Fetch it anew after adding a subbook, because growing
    // the vector can move the elements.
    SubbookSource* Subbook() { return source_->subbooks.empty() ? nullptr : &source_->subbooks.back(); }

    bool Line(const std::string& text) {
        // Must come before all other tests: while rows are due, every line is a row, even one
        // starting with '#' or '@'. A blank line fails the width check.
        if (section_ == Section::kGlyph && rowsLeft_ > 0) {
            const std::string row = Trim(text);
            Glyph& glyph = source_->glyphs.back();
            if (row.size() != (glyph.narrow ? 8u : 16u)) return Fail("a glyph row has the wrong width");
            glyph.rows.push_back(row);
            // Leaves the section after the last row, so further text needs a new directive or
            // entry.
            if (--rowsLeft_ == 0) section_ = Section::kNone;
            return true;
        }
        // Only a '#' in the first column starts a comment.
        if (text.rfind("#", 0) == 0) return true;  // comment
        // A picture has no row count: a blank line ends it, and so does a directive, which falls
        // through to the test below.
        if (section_ == Section::kPicture && text.rfind("@", 0) != 0) {
            const std::string row = Trim(text);
            if (row.empty()) {
                section_ = Section::kNone;
                return true;
            }
            Picture& picture = source_->pictures.back();
            // The first row sets the width, which the BMP writers later rely on for all rows.
            if (!picture.rows.empty() && row.size() != picture.rows[0].size())
                return Fail("picture rows differ in width");
            picture.rows.push_back(row);
            return true;
        }
        // Tested before scene lines so that the next @scene or @subbook can end a scene.
        if (text.rfind("@", 0) == 0) return Directive(text);
        // Scene lines are taken before the entry marker is looked for, so "* " has no special
        // meaning inside a scene.
        if (section_ == Section::kScene) return SceneLine(Trim(text));
        if (text.rfind("* ", 0) == 0) {
            SubbookSource* subbook = Subbook();
            if (!subbook) return Fail("an entry before @subbook");
            if (subbook->stream) return Fail("an entry in a stream subbook");
            Entry entry;
            entry.heading = Trim(text.substr(2));
            entry.line = line_;
            if (entry.heading.empty()) return Fail("an entry without heading");
            subbook->entries.push_back(entry);
            section_ = Section::kEntry;
            return true;
        }
        switch (section_) {
            case Section::kCopyright:
                Subbook()->copyright.push_back(Trim(text));
                return true;
            case Section::kMenu:
                Subbook()->menu.push_back(Trim(text));
                return true;
            case Section::kEntry:
                return EntryLine(text);
            default:
                if (Trim(text).empty()) return true;
                return Fail("text outside an entry");
        }
    }

    // The first characters decide: "+ " adds search keys, "% " keywords, "&N " the value for
    // condition N, and the rest is body text. Keys and keywords add up over several lines.
    bool EntryLine(const std::string& text) {
        Entry& entry = Subbook()->entries.back();
        if (text.rfind("+ ", 0) == 0) {
            for (const std::string& key : SplitList(text.substr(2))) entry.keys.push_back(key);
        } else if (text.rfind("% ", 0) == 0) {
            for (const std::string& word : SplitList(text.substr(2))) entry.keywords.push_back(word);
        } else if (text.rfind("&", 0) == 0) {
            const size_t space = text.find(' ');
            // For "&2 word" this takes "2 " and atoi stops at the blank. Text that is no number
            // gives 0, which the range check refuses.
            const int condition = std::atoi(text.substr(1, space).c_str());
            if (space == std::string::npos || condition < 1 || condition > 5)
                return Fail("a condition needs a number 1-5 and a value");
            // A second line for the same condition replaces the first.
            entry.conditions[condition] = Trim(text.substr(space + 1));
        } else if (!Trim(text).empty() || !entry.body.empty()) {
            // Blank lines before the body are dropped, while those after its first line are kept
            // as empty lines.
            entry.body.push_back(Trim(text));
        }
        return true;
    }

    // Splits off the name, then handles each directive with its own syntax. Those that are
    // followed by lines of their own set section_ again.
    bool Directive(const std::string& text) {
        std::stringstream words(text);
        std::string name;
        words >> name;
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        // Ends the previous section first. After @subbook or @sound it stays kNone, so loose text
        // there is reported rather than added to an older item.
        section_ = Section::kNone;
        if (name == "@subbook") {
            // Only the first blank separates, so a title may contain blanks.
            const size_t space = rest.find(' ');
            if (space == std::string::npos) return Fail("@subbook DIRECTORY TITLE");
            SubbookSource subbook;
            subbook.directory = rest.substr(0, space);
            subbook.title = Trim(rest.substr(space + 1));
            if (subbook.directory.size() > 8) return Fail("a directory name has at most 8 characters");
            source_->subbooks.push_back(subbook);
            return true;
        }
        // The branches below use Subbook() without a test and depend on this check. Glyphs,
        // pictures and sounds belong to the whole source and may come before any subbook.
        if ((!Subbook() || Subbook()->stream) &&
            (name == "@copyright" || name == "@menu" || name == "@multi" || name == "@candidates"))
            return Fail(name + " needs a dictionary @subbook");
        if (name == "@stream") return StreamDirective(rest);
        if (name == "@scene") return SceneDirective(rest);
        if (name == "@copyright") {
            section_ = Section::kCopyright;
        } else if (name == "@menu") {
            section_ = Section::kMenu;
        } else if (name == "@multi") {
            // @multi TITLE | label 1 | label 2 ...
            MultiSearch multi;
            std::stringstream parts(rest);
            std::string part;
            bool first = true;
            // "@multi T | a | b" gives title "T" and labels "a" and "b".
            while (std::getline(parts, part, '|')) {
                if (first) multi.title = Trim(part);
                else multi.labels.push_back(Trim(part));
                first = false;
            }
            // The upper limit matches condition numbers 1 to 5 used by entries and @candidates.
            if (multi.labels.empty() || multi.labels.size() > 5) return Fail("@multi needs 1-5 labels");
            Subbook()->multiSearches.push_back(multi);
        } else if (name == "@candidates") {
            // @candidates CONDITION word, word, ... (for the last @multi)
            if (Subbook()->multiSearches.empty()) return Fail("@candidates before @multi");
            const size_t space = rest.find(' ');
            const int condition = std::atoi(rest.substr(0, space).c_str());
            if (space == std::string::npos || condition < 1 || condition > 5) return Fail("@candidates N words");
            // Applies to the latest @multi, and a repeated condition replaces its earlier list.
            Subbook()->multiSearches.back().candidates[condition] = SplitList(rest.substr(space + 1));
        } else if (name == "@gaiji") {
            // @gaiji wide|narrow NAME, then 16 rows
            std::stringstream parts(rest);
            std::string width, glyphName;
            parts >> width >> glyphName;
            if ((width != "wide" && width != "narrow") || glyphName.empty()) return Fail("@gaiji wide|narrow NAME");
            Glyph glyph;
            glyph.name = glyphName;
            glyph.narrow = width == "narrow";
            // The glyph is added before it has any rows; Line() fills the last glyph until
            // rowsLeft_ reaches 0.
            source_->glyphs.push_back(glyph);
            section_ = Section::kGlyph;
            rowsLeft_ = 16;
        } else if (name == "@picture") {
            // @picture mono NAME | @picture colour|stream NAME [scale=N] c=RRGGBB ...; rows to a blank line
            std::stringstream parts(rest);
            std::string kind, pictureName, cell;
            parts >> kind >> pictureName;
            if ((kind != "mono" && kind != "colour" && kind != "stream") || pictureName.empty())
                return Fail("@picture mono|colour|stream NAME");
            Picture picture;
            picture.name = pictureName;
            picture.colour = kind != "mono";
            picture.stream = kind == "stream";
            while (parts >> cell) {
                // Tested ahead of the palette form, since "scale=16" is also eight characters
                // long.
                if (cell.rfind("scale=", 0) == 0) {
                    picture.scale = std::atoi(cell.c_str() + 6);
                    if (picture.scale < 1 || picture.scale > 16) return Fail("scale is 1-16");
                    continue;
                }
                // Eight characters: the cell, '=' and six hex digits. "a=FF8000" maps cell 'a' to
                // 0xFF8000.
                if (cell.size() != 8 || cell[1] != '=') return Fail("palette cells are written c=RRGGBB");
                picture.palette[cell[0]] = uint32_t(std::stoul(cell.substr(2), nullptr, 16));
            }
            source_->pictures.push_back(picture);
            section_ = Section::kPicture;
        } else if (name == "@sound") {
            // @sound NAME hz hz hz ...
            std::stringstream parts(rest);
            Sound sound;
            parts >> sound.name;
            int hz;
            while (parts >> hz) sound.notes.push_back(hz);
            if (sound.name.empty() || sound.notes.empty()) return Fail("@sound NAME HZ...");
            source_->sounds.push_back(sound);
        } else {
            return Fail("unknown directive " + name);
        }
        return true;
    }


    // @stream DIRECTORY WIDTHxHEIGHT TITLE
    bool StreamDirective(const std::string& rest) {
        std::stringstream parts(rest);
        std::string directory, size;
        parts >> directory >> size;
        std::string title;
        std::getline(parts, title);
        SubbookSource subbook;
        subbook.directory = directory;
        subbook.title = Trim(title);
        subbook.stream = true;
        const size_t x = size.find('x');
        // atoi turns a missing or non-numeric part into 0, so "640x" is refused by the range check
        // below.
        if (x != std::string::npos) {
            subbook.width = std::atoi(size.substr(0, x).c_str());
            subbook.height = std::atoi(size.substr(x + 1).c_str());
        }
        if (directory.empty() || subbook.title.empty() || subbook.width < 1 || subbook.width > 4096 ||
            subbook.height < 1 || subbook.height > 4096)
            return Fail("@stream DIRECTORY WIDTHxHEIGHT TITLE");
        if (directory.size() > 8) return Fail("a directory name has at most 8 characters");
        // Added only after all checks. From here on Subbook() is a stream, which accepts scenes
        // and refuses entries and menus.
        source_->subbooks.push_back(subbook);
        return true;
    }

    // @scene NAME [next=NAME]
    bool SceneDirective(const std::string& rest) {
        if (!Subbook() || !Subbook()->stream) return Fail("@scene outside a @stream");
        std::stringstream parts(rest);
        StreamSceneSource scene;
        parts >> scene.name;
        std::string option;
        while (parts >> option) {
            if (option.rfind("next=", 0) != 0) return Fail("@scene NAME [next=SCENE]");
            // Kept as a name, so it may refer to a scene further down the file.
            scene.next = option.substr(5);
        }
        if (scene.name.empty()) return Fail("a scene needs a name");
        scene.line = line_;
        Subbook()->scenes.push_back(scene);
        // Set only once the scene is stored, so SceneLine() can count on there being a last scene.
        section_ = Section::kScene;
        return true;
    }

    // Reads exactly `count` unsigned numbers: "10,20" passes for 2 and fails for 4. Signs, blanks
    // and empty pieces are refused. On failure *out may hold part of the list.
    static bool Numbers(const std::string& text, std::vector<int>* out, size_t count) {
        out->clear();
        std::stringstream parts(text);
        std::string piece;
        while (std::getline(parts, piece, ',')) {
            if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos) return false;
            out->push_back(std::atoi(piece.c_str()));
        }
        return out->size() == count;
    }

    // One line of a scene: a cue, or a step of the last cue.
    bool SceneLine(const std::string& text) {
        if (text.empty()) return true;
        StreamSceneSource& scene = Subbook()->scenes.back();
        std::string head = text, title;
        // A title runs to the end of the line and may contain blanks, so it is cut off before the
        // line is split into words. Options written after it become part of the title.
        if (const size_t at = text.find(" title="); at != std::string::npos) {
            head = text.substr(0, at);
            title = Trim(text.substr(at + 7));
        }
        std::stringstream parts(head);
        std::string word;
        parts >> word;
        std::vector<std::string> words;
        for (std::string w; parts >> w;) words.push_back(w);
        if (word == "cue") {
            StreamCueSource cue;
            cue.line = line_;
            for (const std::string& w : words) {
                // Any word that is not name= counts as the mode, so a misspelt option is caught by
                // the mode check below.
                if (w.rfind("name=", 0) == 0) cue.name = w.substr(5);
                else cue.mode = w;
            }
            if (cue.mode != "continue" && cue.mode != "stop" && cue.mode != "chain" && cue.mode != "immediate")
                return Fail("cue continue|stop|chain|immediate [name=NAME]");
            scene.cues.push_back(cue);
            return true;
        }
        // Steps are stored in the last cue, so one must exist.
        if (scene.cues.empty()) return Fail("a scene's steps come after its first cue");
        StreamStep step;
        step.line = line_;
        step.title = title;
        size_t next = 0;
        // Matches "key=value" and writes *value only on a match, which lets the calls below be
        // chained in one if-else.
        auto option = [&](const std::string& w, const char* key, std::string* value) {
            const std::string k = std::string(key) + "=";
            if (w.rfind(k, 0) != 0) return false;
            *value = w.substr(k.size());
            return true;
        };
        auto milliseconds = [&](const std::string& value) {
            step.milliseconds = std::atoi(value.c_str());
            // The digit test refuses signs and trailing units such as "200ms", which atoi alone
            // would accept.
            return step.milliseconds >= 0 && value.find_first_not_of("0123456789") == std::string::npos;
        };
        if (word == "picture" || word == "sound" || word == "go" || word == "jump") {
            if (words.empty()) return Fail(word + " needs a name");
            // `next` marks the first word not yet used; the option loop starts there.
            step.name = words[0];
            next = 1;
        }
        std::vector<int> numbers;
        if (word == "area") {
            if (words.empty() || !Numbers(words[0], &numbers, 4)) return Fail("area X,Y,WIDTH,HEIGHT ...");
            step.x = numbers[0], step.y = numbers[1], step.width = numbers[2], step.height = numbers[3];
            next = 1;
        }
        if (word == "book") {
            if (words.size() < 2) return Fail("book SUBBOOK HEADING");
            step.subbook = words[0];
            step.heading = words[1];
            // A heading may have several words, which are joined again with single blanks. Since
            // it takes all remaining words, a book step has no options.
            for (size_t i = 2; i < words.size(); ++i) step.heading += " " + words[i];
            next = words.size();
        }
        for (size_t i = next; i < words.size(); ++i) {
            const std::string& w = words[i];
            std::string value;
            if (option(w, "at", &value)) {
                if (!Numbers(value, &numbers, 2)) return Fail("at=X,Y");
                step.x = numbers[0], step.y = numbers[1];
            } else if (option(w, "effect", &value)) {
                // "x:3" gives effect "x" and variant 3. Without a colon, substr takes the whole
                // value and the variant keeps its default.
                const size_t colon = value.find(':');
                step.effect = value.substr(0, colon);
                if (colon != std::string::npos) step.variant = std::atoi(value.c_str() + colon + 1);
            } else if (option(w, "time", &value) || option(w, "after", &value)) {
                // time= and after= fill the same field, so the later one on a line wins.
                if (!milliseconds(value)) return Fail("a time is a number of milliseconds");
            } else if (option(w, "scene", &value)) {
                step.scene = value;
            } else if (option(w, "cue", &value)) {
                step.cue = value;
            } else if (option(w, "sound", &value)) {
                step.sound = value;
            } else if (w == "frame") {
                step.frame = true;
            } else {
                return Fail("unknown word \"" + w + "\"");
            }
        }
        // The spellings accepted in the source. A new kind of step needs a row here as well as its
        // enum value.
        static const std::pair<const char*, StreamStep::Kind> kKinds[] = {
            {"picture", StreamStep::kPicture}, {"fade", StreamStep::kFade}, {"sound", StreamStep::kSound},
            {"area", StreamStep::kArea},       {"next", StreamStep::kNext}, {"go", StreamStep::kGo},
            {"book", StreamStep::kBook},       {"jump", StreamStep::kJump}, {"close", StreamStep::kClose},
        };
        bool known = false;
        for (const auto& [name, kind] : kKinds) {
            if (word == name) {
                step.kind = kind;
                known = true;
            }
        }
        // Checked after the options, so a line with both an unknown step and an unknown option
        // reports the option.
        if (!known) return Fail("unknown scene step \"" + word + "\"");
        // Adding the three tests as integers refuses an area with no action as well as one with
        // several.
        if (step.kind == StreamStep::kArea && int(!step.scene.empty()) + int(!step.cue.empty()) + int(!step.sound.empty()) != 1)
            return Fail("an area does one of scene=, cue=, sound=");
        scene.cues.back().steps.push_back(step);
        return true;
    }

    DictionarySource* source_;
    std::string* error_;
    int line_ = 0;
    Section section_ = Section::kNone;
    // Above 0 only while section_ is kGlyph, because Line() takes every line as a row until it is
    // 0 again.
    int rowsLeft_ = 0;
};

}  // namespace

// On failure the source keeps whatever was read before the bad line, so callers should use it only
// when this returns true. *error is written only on failure.
bool ReadDictionarySource(const std::string& path, DictionarySource* source, std::string* error) {
    Reader reader(source, error);
    return reader.Read(path);
}

}  // namespace mkbook
