// Natively the core's messages go to standard error, converted to UTF-8.
#include <iconv.h>

#include <cstdio>

#include "platform/report.h"

namespace {

std::string ToUtf8(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // Without a converter the text goes out in its original encoding rather than being lost.
    if (cd == iconv_t(-1)) return sjis;
    // A one-byte half-width katakana grows to three bytes in UTF-8, hence the factor 3.
    std::string out(sjis.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(sjis.data());
    size_t inLeft = sjis.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // On failure iconv has already moved the pointers and counts past what it converted, so
        // `in` stands at the offending byte. A character cut off at the end fails here too.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) break;
        // Must come before the '?' is written, which needs a free byte.
        if (outLeft == 0) break;
        *outPtr++ = '?';  // an invalid byte: show it as '?' and go on
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    // Cuts the unused tail, leaving only converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

class StderrReporter : public Reporter {
public:
    void ShowString(int id, void*) override {
        const char* text = BuiltInReportString(id);
        if (text)
            std::fprintf(stderr, "Tavolin: %s\n", ToUtf8(text).c_str());
        else
            std::fprintf(stderr, "Tavolin: message %d\n", id);
    }
    void ShowText(const std::string& text, void*) override {
        std::fprintf(stderr, "Tavolin: %s\n", ToUtf8(text).c_str());
    }
};

}  // namespace

Reporter& DefaultReporter() {
    static StderrReporter reporter;
    return reporter;
}
