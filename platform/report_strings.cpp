// The texts of the string-table messages that the core reports, for places
// without the program's string table (the native build, tests). The
// resources test holds them equal to the string table.
#include "platform/report.h"

const char* BuiltInReportString(int id) {
    switch (id) {
    case kStrNoMemory: return "メモリが確保できません。いくつかのアプリケーションを終了して再実行してください。";
    case kStrSelectBook: return "書籍を選択してください。";
    case kStrNoBooksExit:
        return "EPWINGのCD-ROMを認識できませんでした。終了しますので、CD-ROMドライブを確認の上、もう一度起動してください。";
    case kStrNotFoundSuffix: return "はありませんでした。";
    case kStrNoBooksDialog: return "EPWINGのCD-ROMを認識できませんでした。ドライブ設定ダイアログを開きます。";
    case kStrCannotRead: return "データが読めませんでした。";
    case kStrPreviousPageFailed: return "前ページの検索に失敗しました。";
    case kStrGaijiMapBadLine: return "外字対応表 %s の %d 行目が正しくないため、この対応表は使いません。";
    case kStrGaijiMapTooLarge: return "外字対応表 %s は大きすぎるため使いません。";
    default: return nullptr;
    }
}
