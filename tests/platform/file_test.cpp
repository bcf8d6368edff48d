#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/file.h"
#include "tests/support/test_support.h"

namespace {

std::string ReadAll(BookFile& file) {
    std::string bytes(size_t(file.Size()), '\0');
    size_t got = file.Read(bytes.data(), bytes.size());
    bytes.resize(got);
    return bytes;
}

TEST(MemoryFileSystem, LooksUpWithoutCaseOrSeparatorDifferences) {
    MemoryFileSystem fs;
    fs.AddFile("D:\\Book\\DATA\\HONMON", {1, 2, 3, 4, 5});
    for (const char* path : {"D:\\Book\\DATA\\HONMON", "d:/book/data/honmon", "D:\\BOOK\\\\data\\Honmon"})
        EXPECT_NE(fs.OpenRead(path), nullptr) << path;
    EXPECT_EQ(fs.OpenRead("D:\\Book\\DATA"), nullptr);
    EXPECT_EQ(fs.OpenRead("D:\\Book\\DATA\\HONMON2"), nullptr);

    fs.AddFile("d:/book/data/honmon", {9});  // replaces
    EXPECT_EQ(fs.OpenRead("D:\\Book\\DATA\\HONMON")->Size(), 1u);
    fs.RemoveFile("D:\\BOOK\\DATA\\HONMON");
    EXPECT_EQ(fs.OpenRead("D:\\Book\\DATA\\HONMON"), nullptr);
}

TEST(BookFile, ReadsSeeksAndSkipsWithinTheFile) {
    MemoryFileSystem fs;
    fs.AddFile("X:\\f", {10, 11, 12, 13, 14, 15});
    ScopedFileSystem scoped(fs);
    BookFile file = BookFile::Open("X:\\f");
    ASSERT_TRUE(file);
    EXPECT_EQ(file.Size(), 6u);
    uint8_t b[4] = {};
    EXPECT_EQ(file.Read(b, 2), 2u);
    EXPECT_EQ(b[1], 11);
    EXPECT_TRUE(file.Skip(2));
    EXPECT_EQ(file.Tell(), 4u);
    EXPECT_EQ(file.Read(b, 4), 2u);  // short read at the end
    EXPECT_EQ(b[0], 14);
    EXPECT_FALSE(file.Skip(-7));  // before the start
    EXPECT_TRUE(file.Skip(-6));
    EXPECT_EQ(file.Tell(), 0u);
    EXPECT_FALSE(file.Seek(7));
    EXPECT_TRUE(file.Seek(6));
    EXPECT_EQ(file.Read(b, 1), 0u);
    file.Close();
    EXPECT_FALSE(file);
    EXPECT_EQ(file.Read(b, 1), 0u);
    EXPECT_FALSE(file.Skip(0));
    EXPECT_FALSE(BookFile::Open("X:\\missing"));
}

TEST(NativeFileSystem, OpensBookPathsWhateverTheirCase) {
    std::string dir = MakeTempDir("platform");
    // A disc's upper-case names; the program asks in lower case with '\'.
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/HONMON", "honmon"));
    ASSERT_TRUE(WriteWholeFile(dir + "CATALOGS", "catalogs-bytes"));
    BookFile text = BookFile::Open(dir + "Book\\data\\honmon");
    ASSERT_TRUE(text);
    EXPECT_EQ(ReadAll(text), "honmon");
    BookFile catalogs = BookFile::Open(dir + "catalogs");
    ASSERT_TRUE(catalogs);
    EXPECT_EQ(catalogs.Size(), 14u);
    EXPECT_TRUE(catalogs.Seek(9));
    EXPECT_EQ(ReadAll(catalogs), "bytes");

    EXPECT_FALSE(BookFile::Open(dir + "BOOK\\DATA\\MISSING"));
    EXPECT_FALSE(BookFile::Open(dir + "BOOK\\DATA"));  // a directory is no file
    EXPECT_FALSE(BookFile::Open(""));
}

TEST(NativeFileSystem, FindsFilesUnderTheNamesOfAnIso9660Disc) {
    std::string dir = MakeTempDir("platform-iso");
    ASSERT_TRUE(WriteWholeFile(dir + "CATALOGS;1", "catalogs"));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/HONMON;1", "honmon"));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/GAIJI/GAI16H.;1", "font"));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/TEXT.EBZ;1", "compressed"));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/README.TXT;1", "readme"));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/BOTH", "plain"));
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/BOTH;1", "versioned"));
    const struct {
        const char* path;
        const char* bytes;  // null: not found
    } cases[] = {
        {"catalogs", "catalogs"},
        {"Book\\data\\honmon", "honmon"},
        {"BOOK\\GAIJI\\GAI16H", "font"},      // "." before the version of a name without extension
        {"BOOK\\DATA\\text.ebz", "compressed"},
        {"BOOK\\DATA\\BOTH", "plain"},         // the plain name wins
        {"BOOK\\DATA\\README", nullptr},       // an extension is not cut off
        {"BOOK\\DATA\\HONMON;2", nullptr},
    };
    for (const auto& c : cases) {
        BookFile file = BookFile::Open(dir + c.path);
        if (!c.bytes) {
            EXPECT_FALSE(file) << c.path;
            continue;
        }
        ASSERT_TRUE(file) << c.path;
        EXPECT_EQ(ReadAll(file), c.bytes) << c.path;
    }
}

TEST(NativeFileSystem, ReadsAcrossBlocksAndSeesFilesRewrittenOrRemoved) {
    std::string dir = MakeTempDir("platform-cache");
    std::string big;
    for (int i = 0; i < 5 * 2048 + 100; ++i) big += char('a' + i % 26);
    ASSERT_TRUE(WriteWholeFile(dir + "HONMON", big));
    {
        BookFile file = BookFile::Open(dir + "honmon");
        ASSERT_TRUE(file);
        char small[10];
        ASSERT_TRUE(file.Seek(2045));  // a read across a block boundary
        ASSERT_EQ(file.Read(small, sizeof small), sizeof small);
        EXPECT_EQ(std::string(small, 10), big.substr(2045, 10));
        ASSERT_TRUE(file.Seek(100));  // a large read, straight from the file
        std::string rest(big.size(), '\0');
        ASSERT_EQ(file.Read(rest.data(), rest.size()), big.size() - 100);
        EXPECT_EQ(rest.substr(0, big.size() - 100), big.substr(100));
        ASSERT_TRUE(file.Seek(big.size() - 3));  // a short read at the end
        EXPECT_EQ(file.Read(small, sizeof small), 3u);
    }
    // The same name opened again after the file was written anew in place.
    ASSERT_TRUE(WriteWholeFile(dir + "HONMON", "rewritten"));
    BookFile again = BookFile::Open(dir + "honmon");
    ASSERT_TRUE(again);
    EXPECT_EQ(ReadAll(again), "rewritten");
    again.Close();
#ifndef _WIN32
    // Replaced under its name (written elsewhere and renamed), then removed.
    ASSERT_TRUE(WriteWholeFile(dir + "NEW", "replaced"));
    ASSERT_EQ(std::rename((dir + "NEW").c_str(), (dir + "HONMON").c_str()), 0);
    BookFile replaced = BookFile::Open(dir + "honmon");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(ReadAll(replaced), "replaced");
    replaced.Close();
#endif
    std::remove((dir + "HONMON").c_str());
    EXPECT_FALSE(BookFile::Open(dir + "honmon"));
}

#ifndef _WIN32
TEST(ResolvePathNoCase, MatchesEachComponent) {
    std::string dir = MakeTempDir("resolve");
    ASSERT_TRUE(WriteWholeFile(dir + "Books/FEATURES/DATA/HONMON", "x"));
    EXPECT_EQ(ResolvePathNoCase(dir + "books\\features\\data\\honmon"), dir + "Books/FEATURES/DATA/HONMON");
    EXPECT_EQ(ResolvePathNoCase(dir + "Books/./features//DATA/../data/honmon"), dir + "Books/./FEATURES/DATA/../DATA/HONMON");
    // Nothing matches: the path comes back with '/' separators.
    EXPECT_EQ(ResolvePathNoCase(dir + "books\\none"), dir + "books/none");
}
#endif

#ifndef _WIN32
// A book file replaced by something that is no regular file is refused at
// once: a FIFO without a writer would otherwise block the open for good.
TEST(NativeFileSystem, RefusesFifosAndDevicesWithoutWaiting) {
    std::string dir = MakeTempDir("platform-special");
    ASSERT_TRUE(WriteWholeFile(dir + "BOOK/DATA/HONMON", "x"));
    const std::string fifo = dir + "BOOK/DATA/FIFO";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir + "BOOK/DATA/HONMON").c_str(), (dir + "BOOK/DATA/LINK").c_str()), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (dir + "BOOK/DATA/FIFOLINK").c_str()), 0);
    struct Case { std::string path; bool opens; } cases[] = {
        {dir + "book\\data\\fifo", false},      // found through the case-blind resolution
        {dir + "BOOK/DATA/FIFOLINK", false},
        {"/dev/null", false},
        {dir + "BOOK/DATA/LINK", true},          // a link to a regular file is one
    };
    for (const Case& c : cases) {
        // In a child process, so that an open that blocks fails the test
        // instead of hanging it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(BookFile::Open(c.path).IsOpen() ? 1 : 0);
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; waited < 1000 && done == 0; ++waited) {
            done = ::waitpid(child, &status, WNOHANG);
            if (done == 0) ::usleep(10000);
        }
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << c.path << ": the open blocks";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << c.path;
        EXPECT_EQ(WEXITSTATUS(status), c.opens ? 1 : 0) << c.path;
    }
}
#endif

#ifdef _WIN32
// Pipes and devices are no book files: reading one would wait for a writer
// (a pipe, the console) or never end.
TEST(NativeFileSystem, RefusesPipesAndDevices) {
    const char kPipe[] = "\\\\.\\pipe\\tavolin-file-test";
    HANDLE server = ::CreateNamedPipeW(L"\\\\.\\pipe\\tavolin-file-test", PIPE_ACCESS_OUTBOUND,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const char* path : {kPipe, "NUL", "CONIN$"}) {
        BookFile file = BookFile::Open(path);
        EXPECT_FALSE(file) << path;
    }
    ::CloseHandle(server);
}
#endif

TEST(JoinPath, AddsASeparatorOnlyWhenNeeded) {
    EXPECT_EQ(JoinPath("D:\\", "CATALOGS"), "D:\\CATALOGS");
    EXPECT_EQ(JoinPath("D:\\book", "CATALOGS"), "D:\\book\\CATALOGS");
    EXPECT_EQ(JoinPath("/tmp/b/", "x"), "/tmp/b/x");
    EXPECT_EQ(JoinPath("", "x"), "x");
}

}  // namespace
