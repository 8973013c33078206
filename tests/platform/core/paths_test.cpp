#include "platform/core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <random>
#include <set>

#include "platform/core/streams.h"
#include "tempdir.h"

namespace qx {
namespace {

TEST(PathText, SplitJoinAndExtensions) {
  const struct {
    const char* path;
    const char* filePath;
    const char* fileDir;
    const char* name;
    const char* ext;
    const char* base;
  } cases[] = {
      {"C:\\M\\model.QX1", "C:/M/", "C:/M", "model.QX1", ".QX1", "model"},
      {"/a/b/c.tar.gz", "/a/b/", "/a/b", "c.tar.gz", ".gz", "c.tar"},
      {"sub\\file", "sub/", "sub", "file", "", "file"},
      {"/file.x", "/", "/", "file.x", ".x", "file"},
      {"dir.d/file", "dir.d/", "dir.d", "file", "", "file"},
      {"name", "", "", "name", "", "name"},
      {"dir/", "dir/", "dir", "", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ExtractFileBase(c.path), c.base);
  }
  EXPECT_EQ(ChangeFileExt("C:\\M\\model.QX1", ".QX2"), "C:/M/model.QX2");
  EXPECT_EQ(ChangeFileExt("dir.d/file", ".INI"), "dir.d/file.INI");
  EXPECT_EQ(ChangeFileExt("/x/prog", ".INI"), "/x/prog.INI");
  EXPECT_EQ(ChangeFileExt("a.b", ""), "a");

  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b\\c"), "/a/b/c");
  EXPECT_EQ(JoinPath("/a", "/abs"), "/abs");
  EXPECT_EQ(JoinPath("", "rel"), "rel");
  EXPECT_TRUE(IsAbsolutePath("/x"));
  EXPECT_TRUE(IsAbsolutePath("\\x"));
  EXPECT_FALSE(IsAbsolutePath("x/y"));
  EXPECT_EQ(IncludeTrailingPathDelimiter("a\\b"), "a/b/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/b//"), "a/b");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_EQ(ExpandFileName("/../x/"), "/x/");
  EXPECT_TRUE(IsAbsolutePath(ExpandFileName("rel")));
  EXPECT_EQ(UpperPath("c:\\m\\Model.qx1"), "C:/M/MODEL.QX1");
  EXPECT_TRUE(SamePath("C:\\M\\x.qx1", "c:/m/X.QX1"));
}

TEST(PathText, Masks) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"model.QX1", "*.qx1", true}, {"model.QX2", "*.qx1", false}, {"a", "*.*", true},
      {"abc", "a?c", true},         {"abbc", "a?c", false},        {"abXXcd", "ab*cd", true},
      {"abcdcd", "*cd", true},      {"", "*", true},                {"x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

// A name as the system has it (UTF-8) and as the program keeps it
// (Windows-1252): a letter of Windows-1252 is its byte; a letter it lacks,
// and a byte that is no UTF-8, stand as the system's bytes, each marked.
TEST(SystemNames, ANameIsTheProgramsTextAndTheSystemsBytes) {
  const struct {
    const char* system;
    const char* program;
  } cases[] = {
      {"plain/a b.htm", "plain/a b.htm"},
      {"caf\xC3\xA9.htm", "caf\xE9.htm"},
      {"\xE2\x82\xAC \xC5\xA0\xC3\xBF", "\x80 \x8A\xFF"},
      // A letter beyond Windows-1252: its bytes, marked.
      {"\xC5\x82\xC3\xB3"
       "d\xC5\xBA.txt",
       "\x81\xC5\x81\x82\xF3"
       "d\x81\xC5\x81\xBA.txt"},
      {"\xE6\x97\xA5", "\x81\xE6\x81\x97\x81\xA5"},
      {"\xF0\x9F\x98\x80", "\x81\xF0\x81\x9F\x81\x98\x81\x80"},
      // A byte that is no UTF-8 (a name written in another encoding): marked.
      {"caf\xE9.htm", "caf\x81\xE9.htm"},
      {"\xC3", "\x81\xC3"},
      {"\xC0\xAF", "\x81\xC0\x81\xAF"},
      // The letters whose bytes Windows-1252 leaves undefined: U+0081 is
      // marked, the others are their bytes.
      {"\xC2\x81", "\x81\xC2\x81\x81"},
      {"\xC2\x8D", "\x8D"},
      {"\xC2\x80", "\x81\xC2\x81\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramName(c.system), c.program) << c.system;
    EXPECT_EQ(SystemName(c.program), c.system) << c.system;
  }
  // The program's text that is no marked byte goes as UTF-8: a lone mark, or
  // one before a letter of ASCII ("/" stays a folder's end).
  EXPECT_EQ(SystemName("a\x81"), "a\xC2\x81");
  EXPECT_EQ(SystemName("\x81/x"), "\xC2\x81/x");
}

// Every name of the disk is one name of the program and goes back to the
// system as it came; two names of the disk are never one of the program.
TEST(SystemNames, EveryNameOfTheDiskGoesBackAsItCame) {
  std::mt19937 random(7);
  std::set<std::string> seen;
  std::set<std::string> programNames;
  for (int i = 0; i < 20000; ++i) {
    std::string name(static_cast<std::size_t>(random() % 6 + 1), '\0');
    for (char& b : name) {
      // Mostly high bytes, so that UTF-8 forms and breaks often.
      const unsigned r = random() % 8;
      b = static_cast<char>(r == 0 ? 'a' + random() % 3 : r == 1 ? 0xC0 + random() % 0x36 : 0x80 + random() % 0x80);
    }
    if (!seen.insert(name).second) continue;
    const std::string program = ProgramName(name);
    EXPECT_EQ(SystemName(program), name) << ::testing::PrintToString(name);
    EXPECT_TRUE(programNames.insert(program).second)
        << "two names of the disk are one: " << ::testing::PrintToString(name);
  }
}

using FilesTest = qx::testing::TempDirTest;

// Files whose names hold letters beyond ASCII, written by another program
// (in the system's UTF-8): found, read, listed, renamed and removed by the
// names the program keeps, and written under the names it was given; a
// name with a letter beyond Windows-1252 and one that is no UTF-8 are files
// of their own, listed by names that open them and no other.
TEST_F(FilesTest, NamesBeyondAsciiAreTheFilesOfTheDisk) {
  const std::string latin = "caf\xE9.htm",
                    foreign =
                        "\x81\xC5\x81\x82\xF3"
                        "d\x81\xC5\x81\xBA.txt",
                    stray = "caf\x81\xE9.htm";
  std::ofstream(dir_ + "caf\xC3\xA9.htm") << "utf";
  std::ofstream(dir_ +
                "\xC5\x82\xC3\xB3"
                "d\xC5\xBA.txt")
      << "lodz";
  std::ofstream(dir_ + "caf\xE9.htm") << "latin1";
  ASSERT_TRUE(std::filesystem::create_directory(dir_ + "d\xC3\xA9j\xC3\xA0"));
  EXPECT_TRUE(FileExists(Path(latin)));
  EXPECT_EQ(ReadFileBytes(Path(latin)), "utf");
  EXPECT_EQ(ReadFileBytes(Path(foreign)), "lodz");
  EXPECT_EQ(ReadFileBytes(Path(stray)), "latin1");
  EXPECT_EQ(FileSize(Path(foreign)), 4);
  EXPECT_TRUE(DirectoryExists(Path("d\xE9j\xE0")));
  EXPECT_EQ(FindPathAnyCase(Path("CAF\xE9.HTM")).value_or(""), Path(latin));
  EXPECT_TRUE(PathIsInside(Path("d\xE9j\xE0/../") + foreign, dir_));
  std::vector<std::string> names;
  for (const DirEntry& e : ListFolder(dir_)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{stray, latin, "d\xE9j\xE0", foreign}));
  // Written, renamed and removed under the names given.
  WriteFileBytes(Path("d\xE9j\xE0/r\xE9sum\xE9.txt"), "new");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "d\xC3\xA9j\xC3\xA0/r\xC3\xA9sum\xC3\xA9.txt"));
  EXPECT_TRUE(
      ForceDirectories(Path("\xFC"
                            "ber/")));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "\xC3\xBC"
                                                   "ber"));
  EXPECT_TRUE(RenameFile(Path(foreign), Path("\xFC"
                                             "ber/") +
                                            foreign));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "\xC3\xBC"
                                             "ber/\xC5\x82\xC3\xB3"
                                             "d\xC5\xBA.txt"));
  EXPECT_TRUE(DeleteFile(Path(stray)));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "caf\xC3\xA9.htm")) << "the other caf\xE9 went";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "caf\xE9.htm"));
  // The current folder is a name of the program too.
  const std::string before = GetCurrentDir();
  ASSERT_EQ(::chdir((dir_ + "d\xC3\xA9j\xC3\xA0").c_str()), 0);
  const std::string here = GetCurrentDir();
  ASSERT_EQ(::chdir(SystemName(before).c_str()), 0);
  EXPECT_EQ(here, Path("d\xE9j\xE0"));
}

TEST_F(FilesTest, CaseInsensitiveResolutionPerComponent) {
  ASSERT_TRUE(ForceDirectories(Path("Book/Models")));
  WriteFileBytes(Path("Book/Models/Econ.QX1"), "x");
  WriteFileBytes(Path("Book/Models/econ.qx2"), "y");

  EXPECT_EQ(ResolveFileCase(Path("BOOK\\models\\ECON.qx1")), Path("Book/Models/Econ.QX1"));
  EXPECT_EQ(FindPathAnyCase(Path("book/MODELS")).value_or(""), Path("Book/Models"));
  // The exact name wins when it exists.
  EXPECT_EQ(ResolveFileCase(Path("Book/Models/econ.qx2")), Path("Book/Models/econ.qx2"));
  // Nothing matching: nullopt, and the resolver hands back the slashed input.
  EXPECT_FALSE(FindPathAnyCase(Path("Book/Other/Econ.QX1")).has_value());
  EXPECT_EQ(ResolveFileCase(Path("book\\none.qx1")), Path("book/none.qx1"));
  EXPECT_FALSE(FindPathAnyCase("").has_value());
}

TEST_F(FilesTest, FileOperations) {
  const std::string f = Path("a.txt");
  EXPECT_FALSE(FileExists(f));
  EXPECT_EQ(FileSize(f), -1);
  EXPECT_EQ(FileAge(f), -1);
  WriteFileBytes(f, "12345");
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(DirectoryExists(f));
  EXPECT_TRUE(DirectoryExists(dir_));
  EXPECT_FALSE(FileExists(dir_));
  EXPECT_EQ(FileSize(f), 5);
  EXPECT_GT(FileAge(f), 0);

  // A rename never replaces another file.
  WriteFileBytes(Path("b.txt"), "keep");
  EXPECT_FALSE(RenameFile(f, Path("b.txt")));
  EXPECT_EQ(ReadFileBytes(Path("b.txt")), "keep");
  EXPECT_TRUE(RenameFile(f, Path("c.txt")));
  EXPECT_FALSE(FileExists(f));
  EXPECT_FALSE(RenameFile(f, Path("d.txt")));  // source gone

  EXPECT_TRUE(CopyFile(Path("c.txt"), Path("d.txt")));
  EXPECT_EQ(ReadFileBytes(Path("d.txt")), "12345");
  EXPECT_FALSE(CopyFile(Path("missing"), Path("e.txt")));

  EXPECT_TRUE(DeleteFile(Path("d.txt")));
  EXPECT_FALSE(DeleteFile(Path("d.txt")));
  EXPECT_FALSE(DeleteFile(dir_));  // never a folder

  EXPECT_TRUE(ForceDirectories(Path("x/y/z/")));
  EXPECT_TRUE(DirectoryExists(Path("x/y/z")));
  EXPECT_FALSE(ForceDirectories(Path("c.txt/sub")));  // a file in the way

  const auto list = ListFolder(dir_, "*.TXT");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "b.txt");
  EXPECT_EQ(list[1].name, "c.txt");
  EXPECT_EQ(list[1].size, 5);
  const auto all = ListFolder(dir_);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[2].isDir);
  EXPECT_TRUE(ListFolder(Path("missing")).empty());

  EXPECT_GT(DiskSize(dir_), 0);
  EXPECT_GE(DiskFree(dir_), 0);
  EXPECT_LE(DiskFree(dir_), DiskSize(dir_));
  EXPECT_EQ(DiskSize(Path("missing/folder")), -1);
}

TEST_F(FilesTest, ProgramAndConfigFolders) {
  const std::string exe = ProgramFileName();
  EXPECT_TRUE(FileExists(exe));
  EXPECT_EQ(ProgramDir(), ExtractFilePath(exe));

  const char* old = std::getenv("QX_CONFIG_DIR");
  const std::string saved = old ? old : "";
  ::setenv("QX_CONFIG_DIR", Path("cfg").c_str(), 1);
  EXPECT_EQ(ConfigDir(), Path("cfg/"));
  EXPECT_TRUE(DirectoryExists(Path("cfg")));

  // Without the override: the program folder when writable, else the XDG
  // folder (then ~/.config) with "quorlix" below it.
  ::unsetenv("QX_CONFIG_DIR");
  const std::string xdgOld = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  ::setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
  EXPECT_EQ(ConfigDirFor(dir_), dir_);
  EXPECT_EQ(ConfigDirFor(Path("no-such-folder")), Path("xdg/quorlix/"));
  EXPECT_TRUE(DirectoryExists(Path("xdg/quorlix")));
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", Path("home").c_str(), 1);
  EXPECT_EQ(ConfigDirFor(Path("no-such-folder")), Path("home/.config/quorlix/"));
  if (home.empty()) {
    ::unsetenv("HOME");
  } else {
    ::setenv("HOME", home.c_str(), 1);
  }
  if (xdgOld.empty()) {
    ::unsetenv("XDG_CONFIG_HOME");
  } else {
    ::setenv("XDG_CONFIG_HOME", xdgOld.c_str(), 1);
  }
  if (old) ::setenv("QX_CONFIG_DIR", saved.c_str(), 1);
}

// The one decision of "inside" against a real tree with links. The folder is
// app/; beside it lie a secret file, a sibling folder whose name differs only
// in case, and a folder that a link inside app/ leads to.
class InsideTest : public qx::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    namespace fs = std::filesystem;
    char* real = ::realpath(dir_.c_str(), nullptr);
    root_ = std::string(real) + "/";
    std::free(real);
    for (const char* d : {"app/sub", "APP", "elsewhere/deep"}) fs::create_directories(root_ + d);
    for (const char* f : {"app/index.htm", "app/sub/page.htm", "APP/CASE.png", "secret.htm", "elsewhere/deep/x.htm"})
      std::ofstream(root_ + f) << f;
    fs::create_directory_symlink(root_ + "elsewhere/deep", root_ + "app/deep");
    fs::create_directory_symlink("sub", root_ + "app/inlink");
    fs::create_symlink(root_ + "secret.htm", root_ + "app/outfile.htm");
    fs::create_symlink("index.htm", root_ + "app/infile.htm");
    fs::create_symlink(root_ + "nowhere/x", root_ + "app/dangling");
    fs::create_symlink("loop", root_ + "app/loop");
    fs::create_directory_symlink(root_ + "app", root_ + "applink");
  }
  std::string root_;
};

TEST_F(InsideTest, HostilePathsAgainstARealTreeWithLinks) {
  const std::string app = root_ + "app";
  const struct {
    std::string path;
    std::string want;  // under the root; "-" refused
  } cases[] = {
      // Plain names, empty and "." components.
      {"index.htm", "app/index.htm"},
      {"", "app"},
      {".", "app"},
      {"./index.htm", "app/index.htm"},
      {"sub//page.htm", "app/sub/page.htm"},
      {"sub/./page.htm", "app/sub/page.htm"},
      {"new.dat", "app/new.dat"},  // not there yet: a writer may make it
      {"...", "app/..."},
      // ".." in every position.
      {"..", "-"},
      {"../secret.htm", "-"},
      {"sub/../index.htm", "app/index.htm"},
      {"sub/../../secret.htm", "-"},
      {"sub/../../app/index.htm", "app/index.htm"},
      {"sub/page.htm/..", "-"},  // a file is no folder: nothing opens
      {"missing/../index.htm", "-"},
      {"missing/../../secret.htm", "-"},
      // Backslashes are separators.
      {"..\\secret.htm", "-"},
      {"sub\\..\\..\\secret.htm", "-"},
      {"sub\\page.htm", "app/sub/page.htm"},
      // Absolute paths.
      {root_ + "secret.htm", "-"},
      {root_ + "app/index.htm", "app/index.htm"},
      {root_ + "applink/index.htm", "app/index.htm"},
      {"/", "-"},
      // Case: a sibling that differs only in case is another folder; a name
      // missing in its exact case is found in another.
      {"../APP/CASE.png", "-"},
      {"../app/index.htm", "app/index.htm"},
      {root_ + "APP/CASE.png", "-"},
      {"INDEX.HTM", "app/index.htm"},
      {"SUB/Page.htm", "app/sub/page.htm"},
      // Percent escapes are names, never decoded.
      {"%2e%2e/secret.htm", "app/%2e%2e/secret.htm"},
      {"%2E%2E%2Fsecret.htm", "app/%2E%2E%2Fsecret.htm"},
      // Links: to a folder outside, to a file outside, ".." after a link
      // (taken from where the link leads), links that lead nowhere.
      {"deep", "-"},
      {"deep/x.htm", "-"},
      {"deep/../pwned", "-"},
      {"deep/../../app/index.htm", "app/index.htm"},
      {"outfile.htm", "-"},
      {"inlink/page.htm", "app/sub/page.htm"},
      {"inlink/../index.htm", "app/index.htm"},
      {"infile.htm", "app/index.htm"},
      {"dangling", "-"},
      {"loop", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> got = ResolveInside(c.path, app);
    if (c.want == "-") {
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, root_ + c.want);
    }
    EXPECT_EQ(PathIsInside(c.path, app), c.want != "-");
  }
}

TEST_F(InsideTest, TheFolderIsTakenAsTheSystemOpensItToo) {
  // Through a link, with a trailing delimiter, relative to the current folder.
  EXPECT_EQ(ResolveInside("index.htm", root_ + "applink/"), root_ + "app/index.htm");
  EXPECT_EQ(ResolveInside("../secret.htm", root_ + "applink"), std::nullopt);
  EXPECT_EQ(ResolveInside("x.htm", root_ + "app/deep"), root_ + "elsewhere/deep/x.htm");
  EXPECT_EQ(ResolveInside("x.htm", ""), std::nullopt);
  EXPECT_EQ(ResolveInside(root_ + "app/index.htm", root_ + "app/../app/sub/.."), root_ + "app/index.htm");
  // A folder that is only a prefix of another's name does not hold it.
  std::filesystem::create_directories(root_ + "app2");
  EXPECT_EQ(ResolveInside(root_ + "app2/x", root_ + "app"), std::nullopt);
  // What the system opens, ".." after a link included.
  EXPECT_EQ(SystemPathOf("deep/../pwned", root_ + "app"), root_ + "elsewhere/pwned");
  EXPECT_EQ(RealPathOf(root_ + "app/deep/../pwned"), root_ + "elsewhere/pwned");
  EXPECT_EQ(RealPathOf(root_ + "app/inlink/"), root_ + "app/sub/");
}

}  // namespace
}  // namespace qx
