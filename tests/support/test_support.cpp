#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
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

std::string PrebuiltBook(const char* name) {
    std::string shared = SharedDir();
    if (shared.empty()) return {};
#ifdef _WIN32
    return IfExists(shared + "books\\prebuilt\\" + name);
#else
    return IfExists(shared + "books/prebuilt/" + name);
#endif
}

std::string FullBook(const char* name) {
    std::string root = Env("TAVOLIN_FULL_BOOKS");
    if (root.empty()) return {};
    std::string dir = WithSeparator(root) + name;
    std::error_code ec;
    if (!fs::exists(fs::path(dir) / "CATALOGS", ec)) return {};
    return WithSeparator(dir);
}

std::string BuildDir() { return WithSeparator(Env("TAVOLIN_BUILD")); }

std::string MakeTempDir(const char* tag) {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() /
                   (std::string("tavolin-") + tag + "-" + std::to_string(rd()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return WithSeparator(dir.string());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}
