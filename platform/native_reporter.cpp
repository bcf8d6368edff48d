// Natively the core's messages go to standard error, converted to UTF-8.
#include <iconv.h>

#include <cstdio>

#include "platform/report.h"

namespace {

const char* KnownString(int id) {
    switch (id) {
    case kStrNoMemory: return "メモリが確保できません。いくつかのアプリケーションを終了して再実行してください。";
    case kStrSelectBook: return "書籍を選択してください。";
    case kStrNoBooksExit:
        return "EPWINGのCD-ROMを認識できませんでした。終了しますので、CD-ROMドライブを確認の上、もう一度起動してください。";
    case kStrNotFoundSuffix: return "はありませんでした。";
    case kStrNoBooksDialog: return "EPWINGのCD-ROMを認識できませんでした。ドライブ設定ダイアログを開きます。";
    case kStrCannotRead: return "データが読めませんでした。";
    default: return nullptr;
    }
}

std::string ToUtf8(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return sjis;
    std::string out(sjis.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(sjis.data());
    size_t inLeft = sjis.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) break;
        if (outLeft == 0) break;
        *outPtr++ = '?';  // an invalid byte: show it as '?' and go on
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

class StderrReporter : public Reporter {
public:
    void ShowString(int id, void*) override {
        const char* text = KnownString(id);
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
