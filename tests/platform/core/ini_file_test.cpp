#include "platform/core/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/streams.h"
#include "tempdir.h"

namespace qx {
namespace {

using IniTest = qx::testing::TempDirTest;

const char kSample[] =
    "; settings\r\n"
    "[Setup]\r\n"
    "Base=\r\n"
    "Features = 0101 \r\n"
    "SplashW=800\r\n"
    "Hex=0x1F\r\n"
    "Bad=12abc\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Real=2.5\r\n"
    "\r\n"
    "[LastOpen]\n"                 // LF-only lines stay as they are
    "LastFile1=/models/\n"
    "[setup]\r\n"                  // a second section of the same name is not read
    "SplashW=1\r\n"
    "[Tail]\r\n"
    "x=1";                         // no line end at the end of the file

TEST_F(IniTest, ReadsWithDefaultsIgnoringCase) {
  WriteFileBytes(Path("q.ini"), kSample);
  const TIniFile ini(Path("q.ini"));
  EXPECT_EQ(ini.ReadString("SETUP", "features", "-"), "0101");
  EXPECT_EQ(ini.ReadString("Setup", "Base", "def"), "");  // present but empty
  EXPECT_EQ(ini.ReadString("Setup", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadString("Nope", "Base", "def"), "def");
  EXPECT_EQ(ini.ReadString("Setup", "Quoted", ""), "  padded  ");
  EXPECT_EQ(ini.ReadInteger("Setup", "SplashW", 0), 800);
  EXPECT_EQ(ini.ReadInteger("Setup", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Setup", "Bad", 7), 7);
  EXPECT_EQ(ini.ReadInteger("Setup", "Base", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Setup", "SplashW", false));
  EXPECT_TRUE(ini.ReadBool("Setup", "Missing", true));
  EXPECT_EQ(ini.ReadFloat("Setup", "Real", 0), 2.5);
  EXPECT_EQ(ini.ReadFloat("Setup", "Bad", 1.5), 1.5);
  EXPECT_EQ(ini.ReadString("LastOpen", "LastFile1", ""), "/models/");
  EXPECT_EQ(ini.ReadString("Tail", "x", ""), "1");

  TStringList keys;
  ini.ReadSection("setup", keys);
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"Base", "Features", "SplashW", "Hex", "Bad", "Quoted", "Real"}));
  ini.ReadSections(keys);
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"Setup", "LastOpen", "Tail"}));
  ini.ReadSectionValues("LastOpen", keys);
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"LastFile1=/models/"}));
  EXPECT_TRUE(ini.SectionExists("lastopen"));
  EXPECT_TRUE(ini.ValueExists("Setup", "base"));
  EXPECT_FALSE(ini.ValueExists("Setup", "; settings"));

  const TIniFile missing(Path("none.ini"));
  EXPECT_EQ(missing.ReadInteger("Setup", "ToolBar", 2), 2);
  EXPECT_FALSE(missing.SectionExists("Setup"));
  EXPECT_FALSE(FileExists(Path("none.ini")));  // reading never creates the file
}

TEST_F(IniTest, WritingOneValueLeavesTheRestByteForByte) {
  WriteFileBytes(Path("q.ini"), kSample);
  TIniFile ini(Path("q.ini"));
  std::string expected = kSample;

  ini.WriteInteger("LASTOPEN", "lastfile1", 5);  // existing key: the file's spelling and line end stay
  expected.replace(expected.find("LastFile1=/models/\n"), 19, "LastFile1=5\n");
  EXPECT_EQ(ReadFileBytes(Path("q.ini")), expected);

  ini.WriteString("Setup", "Tracer", "Viewer");  // new key: after the section's last line
  expected.insert(expected.find("\r\n\r\n[LastOpen]") + 2, "Tracer=Viewer\r\n");
  EXPECT_EQ(ReadFileBytes(Path("q.ini")), expected);

  ini.WriteBool("Tail", "y", true);  // the missing last line end is added first
  expected += "\r\ny=1\r\n";
  EXPECT_EQ(ReadFileBytes(Path("q.ini")), expected);

  ini.WriteString("New", "k", "v");  // new section at the end after a blank line
  expected += "\r\n[New]\r\nk=v\r\n";
  EXPECT_EQ(ReadFileBytes(Path("q.ini")), expected);

  // Writing the same value again changes nothing.
  ini.WriteString("new", "K", "v");
  EXPECT_EQ(ReadFileBytes(Path("q.ini")), expected);

  // Another object over the same file sees the writes.
  EXPECT_EQ(TIniFile(Path("q.ini")).ReadInteger("LastOpen", "LastFile1", 0), 5);
}

TEST_F(IniTest, EraseDeleteAndRoundTrips) {
  TIniFile ini(Path("sub.ini"));
  ini.WriteString("A", "k1", "one");
  ini.WriteFloat("A", "f", 0.1);
  ini.WriteInteger("B", "n", -3);
  EXPECT_EQ(ReadFileBytes(Path("sub.ini")), "[A]\r\nk1=one\r\nf=0.1\r\n\r\n[B]\r\nn=-3\r\n");
  EXPECT_EQ(ini.ReadFloat("a", "F", 0), 0.1);
  ini.DeleteKey("A", "K1");
  ini.DeleteKey("A", "absent");
  EXPECT_FALSE(ini.ValueExists("A", "k1"));
  ini.EraseSection("a");
  EXPECT_EQ(ReadFileBytes(Path("sub.ini")), "[B]\r\nn=-3\r\n");
  ini.EraseSection("missing");

  // A line break in a value would make keys of its own; it becomes a blank.
  ini.WriteString("B", "evil", "x\r\n[Inject]\nk=1");
  EXPECT_FALSE(ini.SectionExists("Inject"));
  EXPECT_EQ(ini.ReadString("B", "evil", ""), "x  [Inject] k=1");
}

TEST_F(IniTest, FailedWriteRaisesAndKeepsTheFile) {
  ASSERT_TRUE(ForceDirectories(Path("d")));
  // The name is a folder: nothing can be written there.
  TIniFile dirIni(Path("d"));
  EXPECT_THROW(dirIni.WriteString("S", "k", "v"), EIniFileException);
  EXPECT_TRUE(DirectoryExists(Path("d")));
  // A file in a missing folder.
  TIniFile lost(Path("nofolder/x.ini"));
  try {
    lost.WriteString("S", "k", "v");
    FAIL();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + Path("nofolder/x.ini") + ". No such file or directory");
  }
  // No temporary files are left behind.
  EXPECT_EQ(ListFolder(dir_).size(), 1u);
}

TEST_F(IniTest, RegistryStandIn) {
  WriteFileBytes(Path("registry.ini"),
                 "[HKEY_LOCAL_MACHINE\\Software\\Quorlix\\Updater]\r\n"
                 "Version=3.01\r\nLocation=http://x/\r\nCount=4\r\n");
  TRegistry reg(RegRoot::LocalMachine, Path("registry.ini"));
  EXPECT_EQ(reg.SectionFor("/Software/Quorlix/Updater/"), "HKEY_LOCAL_MACHINE\\Software\\Quorlix\\Updater");
  EXPECT_TRUE(reg.KeyExists("\\software\\quorlix\\updater"));
  EXPECT_FALSE(reg.ValueExists("Version"));  // no key open yet
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Quorlix\\Updater"));
  EXPECT_EQ(reg.ReadString("version"), "3.01");
  EXPECT_EQ(reg.ReadString("Location"), "http://x/");
  EXPECT_EQ(reg.ReadInteger("Count"), 4);
  EXPECT_FALSE(reg.ReadValue("Missing").has_value());
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_THROW(reg.ReadInteger("Location"), ERegistryException);
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Other"));
  EXPECT_FALSE(reg.HasOpenKey());
  reg.SetRootKey(RegRoot::CurrentUser);
  EXPECT_FALSE(reg.KeyExists("\\Software\\Quorlix\\Updater"));

  TRegistry none(RegRoot::LocalMachine, Path("absent.ini"));
  EXPECT_FALSE(none.OpenKeyReadOnly("\\Software\\Quorlix\\Updater"));
  EXPECT_EQ(none.ReadString("Version"), "");
}

}  // namespace
}  // namespace qx
