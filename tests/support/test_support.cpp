#include "tests/support/test_support.h"

#include "platform/release_check.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A path from the environment in the program's form. The Wine runners pass
// Windows paths already; a Unix path reaching a Windows program (run by
// hand under wine) is the same place on drive Z:.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    std::string value = v ? std::string(v) : std::string();
#ifdef _WIN32
    if (!value.empty() && value.front() == '/') {
        for (char& c : value)
            if (c == '/') c = '\\';
        value = "Z:" + value;
    }
#endif
    return value;
}

// The temporary folders of this test program, removed when it ends unless
// TAVOLIN_KEEP_TEMP is set (to look at what a failing test left).
class TempDirs {
public:
    ~TempDirs() {
        if (std::getenv("TAVOLIN_KEEP_TEMP")) return;
        std::error_code ec;
        for (const fs::path& dir : dirs_) fs::remove_all(dir, ec);
    }
    void Add(const fs::path& dir) {
        std::lock_guard<std::mutex> lock(mutex_);
        dirs_.push_back(dir);
    }

private:
    std::mutex mutex_;
    std::vector<fs::path> dirs_;
};

TempDirs& CreatedTempDirs() {
    static TempDirs dirs;
    return dirs;
}

std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') {
#ifdef _WIN32
        dir += '\\';
#else
        dir += '/';
#endif
    }
    return dir;
}

std::string IfExists(const std::string& dir) {
    std::error_code ec;
    return fs::is_directory(fs::path(dir), ec) ? WithSeparator(dir) : std::string();
}

}  // namespace

std::string SharedDir() {
    std::string dir = Env("TAVOLIN_SHARED");
    return dir.empty() ? dir : IfExists(dir);
}

std::string BookCopy() { return Env("TAVOLIN_BOOK_COPY"); }

namespace {

// The compressed copy of a book, when one is chosen: "" when none is, and
// "" (so that the test skips) when the copy was not made.
std::string CopyOf(const char* name) {
    std::string root = Env("TAVOLIN_BOOK_COPIES");
    if (root.empty()) return {};
    std::string dir = WithSeparator(WithSeparator(root) + BookCopy()) + name;
    std::error_code ec;
    if (!fs::exists(fs::path(dir) / "CATALOGS", ec)) return {};
    return WithSeparator(dir);
}

}  // namespace

std::string PrebuiltBook(const char* name) {
    if (!BookCopy().empty()) return CopyOf(name);
    std::string shared = SharedDir();
    if (shared.empty()) return {};
#ifdef _WIN32
    return IfExists(shared + "books\\prebuilt\\" + name);
#else
    return IfExists(shared + "books/prebuilt/" + name);
#endif
}

std::string FullBook(const char* name) {
    if (!BookCopy().empty()) return CopyOf(name);
    std::string root = Env("TAVOLIN_FULL_BOOKS");
    if (root.empty()) return {};
    std::string dir = WithSeparator(root) + name;
    std::error_code ec;
    if (!fs::exists(fs::path(dir) / "CATALOGS", ec)) return {};
    return WithSeparator(dir);
}

std::string BuildDir() { return WithSeparator(Env("TAVOLIN_BUILD")); }

std::string MakeTempDir(const char* tag) {
    // Process id and a counter keep parallel test programs and repeated calls
    // apart; the random part keeps apart runs that reuse a process id.
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path dir = base / (std::string("tavolin-") + tag + "-" + std::to_string(getpid()) +
                               "-" + std::to_string(salt % 100000) + "-" +
                               std::to_string(counter++));
        // create_directory is false for a folder that already exists: never
        // hand out someone else's folder.
        if (fs::create_directory(dir, ec)) {
            CreatedTempDirs().Add(dir);
            return WithSeparator(dir.string());
        }
    }
    return {};
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return !out.fail();
}

namespace {

// Fails the test during which a record was released twice (the count is
// kept by the code that releases, see platform/release_check.h).
class SecondReleaseCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TakeSecondReleases(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // End events reach the listeners last added first: this failure is
        // recorded before the result is printed.
        if (const int count = TakeSecondReleases()) ADD_FAILURE() << count << " record(s) released a second time";
    }
};

const bool g_secondReleaseCheck = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SecondReleaseCheck);
    return true;
}();

}  // namespace
