#include "tools/mkbook/dictionary_source.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace mkbook {

bool Utf8ToSjis(const std::string& utf8, std::string* sjis) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1)) return false;
    out.resize(out.size() - outLeft);
    *sjis = std::move(out);
    return true;
}

namespace {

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
    while (std::getline(stream, piece, ',')) {
        piece = Trim(piece);
        if (!piece.empty()) pieces.push_back(piece);
    }
    return pieces;
}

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
        if (rowsLeft_ > 0) return Fail("the file ends inside a glyph");
        if (source_->subbooks.empty()) return Fail("no @subbook");
        return true;
    }

private:
    enum class Section { kNone, kCopyright, kMenu, kEntry, kPicture, kGlyph };

    bool Fail(const std::string& message) {
        *error_ = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    SubbookSource* Subbook() { return source_->subbooks.empty() ? nullptr : &source_->subbooks.back(); }

    bool Line(const std::string& text) {
        if (section_ == Section::kGlyph && rowsLeft_ > 0) {
            const std::string row = Trim(text);
            Glyph& glyph = source_->glyphs.back();
            if (row.size() != (glyph.narrow ? 8u : 16u)) return Fail("a glyph row has the wrong width");
            glyph.rows.push_back(row);
            if (--rowsLeft_ == 0) section_ = Section::kNone;
            return true;
        }
        if (text.rfind("#", 0) == 0) return true;  // comment
        if (section_ == Section::kPicture && text.rfind("@", 0) != 0) {
            const std::string row = Trim(text);
            if (row.empty()) {
                section_ = Section::kNone;
                return true;
            }
            Picture& picture = source_->pictures.back();
            if (!picture.rows.empty() && row.size() != picture.rows[0].size())
                return Fail("picture rows differ in width");
            picture.rows.push_back(row);
            return true;
        }
        if (text.rfind("@", 0) == 0) return Directive(text);
        if (text.rfind("* ", 0) == 0) {
            SubbookSource* subbook = Subbook();
            if (!subbook) return Fail("an entry before @subbook");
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

    bool EntryLine(const std::string& text) {
        Entry& entry = Subbook()->entries.back();
        if (text.rfind("+ ", 0) == 0) {
            for (const std::string& key : SplitList(text.substr(2))) entry.keys.push_back(key);
        } else if (text.rfind("% ", 0) == 0) {
            for (const std::string& word : SplitList(text.substr(2))) entry.keywords.push_back(word);
        } else if (text.rfind("&", 0) == 0) {
            const size_t space = text.find(' ');
            const int condition = std::atoi(text.substr(1, space).c_str());
            if (space == std::string::npos || condition < 1 || condition > 5)
                return Fail("a condition needs a number 1-5 and a value");
            entry.conditions[condition] = Trim(text.substr(space + 1));
        } else if (!Trim(text).empty() || !entry.body.empty()) {
            entry.body.push_back(Trim(text));
        }
        return true;
    }

    bool Directive(const std::string& text) {
        std::stringstream words(text);
        std::string name;
        words >> name;
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        section_ = Section::kNone;
        if (name == "@subbook") {
            const size_t space = rest.find(' ');
            if (space == std::string::npos) return Fail("@subbook DIRECTORY TITLE");
            SubbookSource subbook;
            subbook.directory = rest.substr(0, space);
            subbook.title = Trim(rest.substr(space + 1));
            if (subbook.directory.size() > 8) return Fail("a directory name has at most 8 characters");
            source_->subbooks.push_back(subbook);
            return true;
        }
        if (!Subbook() && (name == "@copyright" || name == "@menu" || name == "@multi" || name == "@candidates"))
            return Fail(name + " before @subbook");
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
            while (std::getline(parts, part, '|')) {
                if (first) multi.title = Trim(part);
                else multi.labels.push_back(Trim(part));
                first = false;
            }
            if (multi.labels.empty() || multi.labels.size() > 5) return Fail("@multi needs 1-5 labels");
            Subbook()->multiSearches.push_back(multi);
        } else if (name == "@candidates") {
            // @candidates CONDITION word, word, ... (for the last @multi)
            if (Subbook()->multiSearches.empty()) return Fail("@candidates before @multi");
            const size_t space = rest.find(' ');
            const int condition = std::atoi(rest.substr(0, space).c_str());
            if (space == std::string::npos || condition < 1 || condition > 5) return Fail("@candidates N words");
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
            source_->glyphs.push_back(glyph);
            section_ = Section::kGlyph;
            rowsLeft_ = 16;
        } else if (name == "@picture") {
            // @picture mono NAME | @picture colour NAME c=RRGGBB ...; rows to a blank line
            std::stringstream parts(rest);
            std::string kind, pictureName, cell;
            parts >> kind >> pictureName;
            if ((kind != "mono" && kind != "colour") || pictureName.empty()) return Fail("@picture mono|colour NAME");
            Picture picture;
            picture.name = pictureName;
            picture.colour = kind == "colour";
            while (parts >> cell) {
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

    DictionarySource* source_;
    std::string* error_;
    int line_ = 0;
    Section section_ = Section::kNone;
    int rowsLeft_ = 0;
};

}  // namespace

bool ReadDictionarySource(const std::string& path, DictionarySource* source, std::string* error) {
    Reader reader(source, error);
    return reader.Read(path);
}

}  // namespace mkbook
