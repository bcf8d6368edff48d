/*
 * Turns the argument list into a CliOptions, driven by two tables: one of option spellings and
 * whether each takes a value, one of search method names. ParseCliOptions finds the option and its
 * value, then hands both to Apply, which alone knows what each option stores. Parsing stops at the
 * first error, with a message in *error and whatever was stored before it left in place, so the
 * result is usable only after true. The directory list splitter and the help text stand apart from
 * this path.
 */
#include "cli/options.h"

#include <cstdlib>

namespace {

// One table serves both directions: Apply reads it from name to method, CliMethodName from method
// to name.
struct MethodName {
    const char* name;
    CliMethod method;
};
const MethodName kMethods[] = {
    {"normal", CliMethod::Normal},     {"exact", CliMethod::Exact},
    {"forward", CliMethod::Forward},   {"backward", CliMethod::Backward},
    {"cross", CliMethod::Cross},       {"keyword", CliMethod::Keyword},
};

enum class Arg { None, Required };
// Arg tells the parser whether to take a value before Apply runs, so Apply can rely on a Required
// option having one, though it may be empty, as in "--limit=".
struct LongOption {
    const char* name;
    char shortName;  // 0: long only
    Arg arg;
};
// An option added here also needs a branch in Apply: without one it would be accepted and do
// nothing.
const LongOption kOptions[] = {
    {"dir", 'd', Arg::Required},       {"book", 'b', Arg::Required},
    {"method", 'm', Arg::Required},    {"limit", 'n', Arg::Required},
    {"positions", 'p', Arg::None},     {"entry", 'e', Arg::None},
    {"markup", 0, Arg::None},          {"json", 0, Arg::None},
    {"list", 0, Arg::None},            {"menu", 0, Arg::None},
    {"copyright", 0, Arg::None},       {"follow", 0, Arg::Required},
    {"gaiji-map", 0, Arg::Required},   {"help", 'h', Arg::None},
    {"version", 'V', Arg::None},
};

// Stores one parsed option. Repeated directories and books add up; for the other options that take
// a value, the last one given wins. False comes only from a bad method or limit.
bool Apply(const LongOption& option, const std::string& value, CliOptions* o, std::string* error) {
    std::string name = option.name;
    if (name == "dir") o->directories.push_back(value);
    else if (name == "book") o->subbooks.push_back(value);
    else if (name == "method") {
        for (const MethodName& m : kMethods) {
            if (value == m.name) {
                o->method = m.method;
                return true;
            }
        }
        *error = "unknown search method '" + value + "' (normal, exact, forward, backward, cross, keyword)";
        return false;
    } else if (name == "limit") {
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        // The empty value is tested apart because strtol reads it as 0 with nothing left over,
        // which would mean "no limit". Trailing text as in "12x" leaves *end at 'x'. A number too
        // large for long comes back as LONG_MAX, which the upper bound refuses; the bound also
        // keeps the cast to int below from losing digits.
        if (value.empty() || *end != 0 || n < 0 || n > 1000000000) {
            *error = "the limit must be a number of 0 or more, not '" + value + "'";
            return false;
        }
        o->limit = int(n);
    } else if (name == "positions") o->positions = true;
    else if (name == "entry") o->entries = true;
    else if (name == "markup") o->markup = true;
    else if (name == "json") o->json = true;
    else if (name == "list") o->list = true;
    else if (name == "menu") o->menu = true;
    else if (name == "copyright") o->copyright = true;
    else if (name == "follow") o->follow = value;
    else if (name == "gaiji-map") o->gaijiMap = value;
    else if (name == "help") o->help = true;
    else if (name == "version") o->version = true;
    return true;
}

}  // namespace

const char* CliMethodName(CliMethod method) {
    for (const MethodName& m : kMethods)
        if (m.method == method) return m.name;
    return "";
}

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* o, std::string* error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument are both shorter than two characters, so they land here
        // and not among the options. After "--" even "-" or "-n" is a word to look up.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            if (a == "-" && !optionsEnded) o->batch = true;
            else o->words.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a[1] == '-') {
            std::string name = a.substr(2), value;
            // Only the first '=' splits, so "--dir=a=b" gives the value "a=b".
            size_t eq = name.find('=');
            bool hasValue = eq != std::string::npos;
            if (hasValue) {
                value = name.substr(eq + 1);
                name.resize(eq);
            }
            const LongOption* found = nullptr;
            for (const LongOption& option : kOptions)
                if (name == option.name) found = &option;
            if (!found) {
                *error = "unknown option '--" + name + "'";
                return false;
            }
            if (found->arg == Arg::Required && !hasValue) {
                if (i + 1 >= args.size()) {
                    *error = "option '--" + name + "' needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like: "--dir --list" names a
                // directory "--list". The increment keeps the outer loop from reading it again.
                value = args[++i];
            } else if (found->arg == Arg::None && hasValue) {
                *error = "option '--" + name + "' takes no value";
                return false;
            }
            if (!Apply(*found, value, o, error)) return false;
            continue;
        }
        // Walks a bundle letter by letter: "-pn5" sets positions, then takes "5" as the limit,
        // while "-np" gives the limit the value "p", which Apply refuses.
        for (size_t k = 1; k < a.size(); ++k) {
            const LongOption* found = nullptr;
            for (const LongOption& option : kOptions)
                if (option.shortName == a[k]) found = &option;
            if (!found) {
                *error = std::string("unknown option '-") + a[k] + "'";
                return false;
            }
            std::string value;
            if (found->arg == Arg::Required) {
                if (k + 1 < a.size()) {
                    value = a.substr(k + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    *error = std::string("option '-") + a[k] + "' needs a value";
                    return false;
                }
                // The value used up the rest of the bundle, so this ends the inner loop after
                // Apply. `a` still refers to the option's own argument, even when ++i moved on to
                // the value.
                k = a.size();
            }
            if (!Apply(*found, value, o, error)) return false;
        }
    }
    return true;
}

std::vector<std::string> SplitBookPath(const std::string& value) {
#ifdef _WIN32
    const char separator = ';';
#else
    const char separator = ':';
#endif
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::string::npos) end = value.size();
        // Empty parts are dropped: with ':' as separator, "a::b:" gives "a" and "b", and an empty
        // string gives no directories. Stepping past the end makes start size() + 1, which stops
        // the loop.
        if (end > start) parts.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The method names, the default and the exit statuses are written out by hand here, so a change to
// the tables or to the statuses Run returns must be repeated in this text.
const char* CliUsage() {
    return "Usage: tavolin-cli [OPTION]... WORD...\n"
           "       tavolin-cli [OPTION]... -            (words from standard input, one per line)\n"
           "       tavolin-cli --list | --menu | --copyright | --follow BLOCK:OFFSET\n"
           "Look words up in EPWING dictionaries.\n"
           "\n"
           "Books:\n"
           "  -d, --dir DIR         a directory holding a CATALOGS file (repeatable);\n"
           "                        default: the directories in TAVOLIN_BOOKS\n"
           "  -b, --book N|TITLE    search subbook N (from --list) or the one with that\n"
           "                        title or directory name (repeatable; default: all)\n"
           "      --list            list the subbooks with their search methods, gaiji, media\n"
           "                        and the files kept compressed by ebzip (NAME.ebz)\n"
           "\n"
           "Searching:\n"
           "  -m, --method METHOD   normal (default), exact, forward, backward, cross, keyword;\n"
           "                        keyword search ANDs the words of one argument\n"
           "  -n, --limit N         show at most N hits per word (0: all); a batch's\n"
           "                        count then reads \"hits: N (M shown)\"\n"
           "\n"
           "Output:\n"
           "  -p, --positions       print each hit's text position as block:offset\n"
           "  -e, --entry           print each hit's entry text after its heading; a line\n"
           "                        holding only a form feed ends each entry\n"
           "      --markup          keep emphasis, sub- and superscript as tags\n"
           "      --json            one JSON object per hit\n"
           "      --gaiji-map FILE  replacements for external characters (hA121<TAB>u00E9)\n"
           "      --menu            print the menu of the chosen subbooks\n"
           "      --copyright       print their copyright notices\n"
           "      --follow B:O      print the text at block B, offset O (a reference target)\n"
           "  -h, --help            show this help\n"
           "  -V, --version         show the version\n"
           "\n"
           "Accented Latin letters are searched as their base letters; a word with another\n"
           "character the books cannot hold is not searched (status 2).\n"
           "Exit status: 0 something was found, 1 nothing was found, 2 usage or book error.\n";
}
