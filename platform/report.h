// What the core shows to the user: message boxes on Windows, a recording in tests.
#pragma once
#include <string>
#include <vector>

#include "resources/resource.h"

// The string table ids that the core reports, named as the core uses them.
enum ReportStringId : int {
    kStrNoMemory = IDS_NO_MEMORY,
    kStrSelectBook = IDS_SELECT_BOOK,
    kStrNoBooksExit = IDS_NO_BOOKS_EXIT,
    kStrNotFoundSuffix = IDS_NOT_FOUND,
    kStrNoBooksDialog = IDS_NO_BOOKS_OPEN_DIALOG,
    kStrCannotRead = IDS_READ_FAILED,
    kStrPreviousPageFailed = IDS_PREV_PAGE_FAILED,
    kStrGaijiMapBadLine = IDS_GAIJI_MAP_BAD_LINE,    // "%s" the file, "%d" the line
    kStrGaijiMapTooLarge = IDS_GAIJI_MAP_TOO_LARGE,  // "%s" the file
};

class Reporter {
public:
    virtual ~Reporter() = default;
    // Shows string `id` of the string table; owner is a window handle or 0.
    virtual void ShowString(int id, void* owner) = 0;
    // Shows a literal text (Shift JIS).
    virtual void ShowText(const std::string& text, void* owner) = 0;
};

Reporter& CurrentReporter();
// The platform's own reporter: a message box on Windows, standard error elsewhere.
Reporter& DefaultReporter();
// The Shift JIS text of a core message id, or null; for programs without
// the string table.
const char* BuiltInReportString(int id);
void SetReporter(Reporter* reporter);  // nullptr restores the default

inline void ReportString(int id, void* owner = nullptr) { CurrentReporter().ShowString(id, owner); }
inline void ReportText(const std::string& text, void* owner = nullptr) { CurrentReporter().ShowText(text, owner); }

// Records what was shown; installed for the lifetime of the object.
class RecordingReporter : public Reporter {
public:
    RecordingReporter() { SetReporter(this); }
    ~RecordingReporter() override { SetReporter(nullptr); }
    void ShowString(int id, void*) override { ids.push_back(id); }
    void ShowText(const std::string& text, void*) override { texts.push_back(text); }
    std::vector<int> ids;
    std::vector<std::string> texts;
};
