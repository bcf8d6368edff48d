// Command line of tavolin-cli.
#pragma once
#include <string>
#include <vector>

enum class CliMethod { Normal, Exact, Forward, Backward, Cross, Keyword };
constexpr CliMethod kCliMethods[] = {CliMethod::Normal,   CliMethod::Exact, CliMethod::Forward,
                                     CliMethod::Backward, CliMethod::Cross, CliMethod::Keyword};
// The method's name on the command line ("normal", "exact", ...).
const char* CliMethodName(CliMethod method);

struct CliOptions {
    std::vector<std::string> directories;   // -d, --dir (repeatable)
    std::vector<std::string> subbooks;      // -b, --book: numbers or titles
    CliMethod method = CliMethod::Normal;   // -m, --method
    int limit = 0;                          // -n, --limit (0: no limit)
    bool positions = false;                 // -p, --positions
    bool entries = false;                   // -e, --entry
    bool markup = false;                    // --markup
    bool json = false;                      // --json
    bool list = false;                      // --list
    bool menu = false;                      // --menu
    bool copyright = false;                 // --copyright
    std::string follow;                     // --follow B:O
    std::string gaijiMap;                   // --gaiji-map FILE
    bool help = false;
    bool version = false;
    bool batch = false;                     // a lone "-": words from standard input
    std::vector<std::string> words;
};

// Parses argv (getopt_long conventions: bundled short options, "-n5" and
// "-n 5", "--limit=5", "--" ends the options). False with a message on error.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// Directories from TAVOLIN_BOOKS, separated by ':' (';' on Windows).
std::vector<std::string> SplitBookPath(const std::string& value);

const char* CliUsage();
