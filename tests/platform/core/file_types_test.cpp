/*
 * Checks how a file extension, its file type and the type's shell commands are read from a classes
 * registry. TRegExt looks up its key, passes the type's id to the linked TRegFileType, and that
 * one loads its description, icon, flags and verbs. The same path runs over two back ends: a
 * registry filled by hand in AssociationTest, and TMimeClassesRegistry, which answers the same
 * keys from MIME and desktop files written to a temporary folder. The link between extension and
 * type has to be made before the read, or only the extension is filled.
 */
#include "platform/core/file_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tempdir.h"

namespace qx {
namespace {

TEST(RegExtTest, ExtensionSetterAddsTheDotAndRefusesEmptyNames) {
  // The setter works on the text alone, so no registry is needed here.
  TRegExt ext(nullptr);
  ext.SetExt("qx0");
  EXPECT_EQ(ext.Ext(), ".qx0");
  // Blanks are trimmed, a dot already there is not doubled, and the case is kept.
  ext.SetExt("  .TXT ");
  EXPECT_EQ(ext.Ext(), ".TXT");
  // Each of these has nothing left once the blanks and the dot are taken away.
  for (const char* bad : {".", " ", "", " . "}) {
    try {
      ext.SetExt(bad);
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid Extention");
    }
    EXPECT_EQ(ext.Ext(), ".TXT") << "a refused value leaves the extension";
  }
}

TEST(EditFlagsTest, BitsAndHexText) {
  EXPECT_EQ(EditFlagsToHex(HexToEditFlags(0x00010000)), "00010000");
  EXPECT_EQ(HexToEditFlags(0x00010000), TRegEditFlagsSet{TRegEditFlags::efNoOpenSave});
  // The flags are combined by or: 0x00000400 and 0x00000001 give 00000401.
  EXPECT_EQ(EditFlagsToHex({TRegEditFlags::efHideType, TRegEditFlags::efNoSetDefault}), "00000401");
  // Bits that name no flag are dropped; every flag's bit round-trips.
  EXPECT_EQ(HexToEditFlags(0x00020800), TRegEditFlagsSet{});
  // With all 32 bits set, what remains is the mask of the known flags: bits 0 to 10 and bit 16.
  EXPECT_EQ(EditFlagsToHex(HexToEditFlags(0xFFFFFFFF)), "000107FF");
}

// A classes key with the program's archive type, as the desktop might register it.
class AssociationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg.SetString(".qx0", "", "Quorlix.Archive");
    reg.SetString(".qx0", "Content Type", "application/x-quorlix");
    reg.SetString("Quorlix.Archive", "", "Quorlix project archive");
    // The bytes are stored lowest first, so the 01 in third place means 0x00010000, which is
    // efNoOpenSave. Read the other way round it would be 0x00000100.
    reg.SetBinary("Quorlix.Archive", "EditFlags", {0x00, 0x00, 0x01, 0x00});
    // The value's presence is what counts; its text is empty.
    reg.SetString("Quorlix.Archive", "AlwaysShowExt", "");
    reg.SetString("Quorlix.Archive\\DefaultIcon", "", "/opt/quorlix/quorlix,0");
    reg.SetString("Quorlix.Archive\\shell", "", "print,open");
    reg.SetString("Quorlix.Archive\\shell\\open", "", "&Open");
    reg.SetString("Quorlix.Archive\\shell\\open\\command", "", "/opt/quorlix/quorlix \"%1\"");
    reg.SetString("Quorlix.Archive\\shell\\print", "", "&Print");
    reg.SetString("Quorlix.Archive\\shell\\print\\command", "", "/opt/quorlix/quorlix /p \"%1\"");
    reg.SetString("Quorlix.Archive\\shell\\print\\ddeexec", "", "[print(\"%1\")]");
    ext.SetExt("qx0");
    ext.SetRegFileType(&type);
  }
  // The registry is declared first because type and ext are given its address. Members are
  // destroyed in reverse order, so it outlives both.
  TFakeClassesRegistry reg;
  TRegFileType type{&reg};
  TRegExt ext{&reg};
};

TEST_F(AssociationTest, ReadsTheExtensionAndItsFileType) {
  // One call fills both objects, since ext hands the id it finds to the type linked in SetUp.
  ext.ReadFromRegistry();
  EXPECT_EQ(ext.FileTypeId, "Quorlix.Archive");
  EXPECT_EQ(ext.ContentType, "application/x-quorlix");
  EXPECT_EQ(type.Id(), "Quorlix.Archive");
  EXPECT_EQ(type.Desc, "Quorlix project archive");
  EXPECT_EQ(type.EditFlags, TRegEditFlagsSet{TRegEditFlags::efNoOpenSave});
  EXPECT_EQ(EditFlagsToHex(type.EditFlags), "00010000");
  EXPECT_EQ(type.ShowExt, TRegShowExt::seAlwaysShow);
  EXPECT_EQ(type.DefaultIcon, "/opt/quorlix/quorlix,0");
  EXPECT_FALSE(type.QuickView);
  ASSERT_EQ(type.Commands.Count(), 2);
  // "print,open": the first verb named is the default, wherever it stands.
  EXPECT_EQ(type.Commands.DefaultName, "print");
  ASSERT_NE(type.Commands.DefaultCommand(), nullptr);
  const TRegShellCommand& print = *type.Commands.DefaultCommand();
  EXPECT_EQ(print.Name, "print");
  EXPECT_EQ(print.Caption, "&Print");
  EXPECT_EQ(print.Command, "/opt/quorlix/quorlix /p \"%1\"");
  // The ddeexec key below the verb turns this on; "open" has no such key.
  EXPECT_TRUE(print.UsesDDE);
  EXPECT_EQ(print.DDEMessage, "[print(\"%1\")]");
  // Takes whichever of the two entries is not the default, so the test does not depend on the
  // order of the list.
  const TRegShellCommand& open = type.Commands.Items(type.Commands.DefaultIndex() == 0 ? 1 : 0);
  EXPECT_EQ(open.Command, "/opt/quorlix/quorlix \"%1\"");
  EXPECT_FALSE(open.UsesDDE);
  // Deleting the default chooses again: "open".
  type.Commands.Delete(type.Commands.DefaultIndex());
  EXPECT_EQ(type.Commands.DefaultCommand()->Name, "open");
  type.Commands.Delete(5);  // outside the list: nothing
  EXPECT_EQ(type.Commands.Count(), 1);
}

TEST_F(AssociationTest, OddValuesAndMissingKeys) {
  // EditFlags of another type is ignored; NeverShowExt wins over AlwaysShowExt.
  reg.SetInteger("Quorlix.Archive", "EditFlags", 0x10000);
  // AlwaysShowExt is still set from SetUp, so both marks are present at once.
  reg.SetString("Quorlix.Archive", "NeverShowExt", "");
  reg.SetString("Quorlix.Archive", "IsShortcut", "");
  // QuickView is a key below the type, whereas IsShortcut is a value in the type's own key.
  reg.SetString("Quorlix.Archive\\QuickView", "", "*");
  ext.ReadFromRegistry();
  EXPECT_TRUE(type.EditFlags.empty());
  EXPECT_EQ(type.ShowExt, TRegShowExt::seNeverShow);
  EXPECT_TRUE(type.IsShortcut);
  EXPECT_TRUE(type.QuickView);

  // An extension nobody registered clears the linked type, read before.
  ext.SetExt(".nothing");
  ext.ReadFromRegistry();
  EXPECT_EQ(ext.FileTypeId, "");
  EXPECT_EQ(type.Id(), "");
  EXPECT_EQ(type.Desc, "");
  EXPECT_TRUE(type.EditFlags.empty());
  EXPECT_EQ(type.ShowExt, TRegShowExt::seNormal);
  EXPECT_FALSE(type.IsShortcut);
  EXPECT_EQ(type.Commands.Count(), 0);
  EXPECT_EQ(type.Commands.DefaultCommand(), nullptr);
}

TEST_F(AssociationTest, LinksFollowTheFileTypesIdAndEndWithEitherSide) {
  TRegExt second(&reg);
  // Several extensions may share one type; a new id set on the type reaches the FileTypeId of
  // each.
  second.SetRegFileType(&type);
  type.SetId("Other.Type");
  EXPECT_EQ(ext.FileTypeId, "Other.Type");
  EXPECT_EQ(second.FileTypeId, "Other.Type");
  TRegFileType other(&reg);
  // Linking to another type also takes the extension off the former type's list, which leaves only
  // ext there.
  second.SetRegFileType(&other);
  ASSERT_EQ(type.Exts().size(), 1u);
  EXPECT_EQ(type.Exts()[0], &ext);
  {
    // The inner block makes this type end before ext does, so its destructor has to clear the
    // extension's pointer.
    TRegFileType gone(&reg);
    ext.SetRegFileType(&gone);
  }
  EXPECT_EQ(ext.RegFileType(), nullptr);  // the freed type let go of its extension
  EXPECT_TRUE(type.Exts().empty());
}

void WriteFile(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  // The unnamed stream is closed at the end of the statement, so the text is in the file before a
  // registry reads it.
  std::ofstream(name, std::ios::binary) << text;
}

class MimeBackEndTest : public qx::testing::TempDirTest {
 protected:
  void SetUp() override {
    // This override replaces the base class's SetUp, so that one has to be called by hand.
    TempDirTest::SetUp();
    // The trailing slashes matter, as the names below are joined by plain concatenation.
    const std::string user = Path("home/"), system = Path("usr/");
    // Each line holds a weight, a type and a pattern. The two entries for *.txt differ in weight,
    // 50 against 10, to show which one is taken.
    WriteFile(system + "mime/globs2",
              "# comment\n50:application/x-quorlix:*.qx0\n50:text/plain:*.txt\n10:text/x-other:*.txt\n");
    WriteFile(user + "mime/globs2", "60:text/x-readme:README\n");
    // The German comment stands first, so taking the first one found would give the wrong
    // description. The "&amp;" has to come back as a plain "&".
    WriteFile(system + "mime/application/x-quorlix.xml",
              "<?xml version=\"1.0\"?>\n<mime-type xmlns=\"x\" type=\"application/x-quorlix\">\n"
              "  <comment xml:lang=\"de\">Quorlix-Archiv</comment>\n"
              "  <comment>Quorlix project &amp; archive</comment>\n</mime-type>\n");
    WriteFile(system + "mime/generic-icons", "application/x-quorlix:package-x-generic\n");
    // The second group has an Exec line of its own, which must not replace the one of the main
    // entry.
    WriteFile(system + "applications/quorlix.desktop",
              "[Desktop Entry]\nType=Application\nName=Quorlix\nName[de]=Quorlix DE\n"
              "Exec=quorlix %f\nMimeType=application/x-quorlix;\n\n[Desktop Action x]\nExec=other\n");
    // A second application for application/x-quorlix, so that a choice has to be made between the
    // two.
    WriteFile(system + "applications/viewer.desktop",
              "[Desktop Entry]\nName=Viewer\nExec=viewer %u\nMimeType=text/plain;application/x-quorlix;\n");
    // The user's folder comes before the system's. Both have a globs2 file, and the system's
    // patterns still count beside the user's.
    roots.DataDirs = {user, system};
    roots.ConfigDirs = {Path("config/")};
  }
  TMimeRoots roots;
};

TEST_F(MimeBackEndTest, ExtensionTypeAndDesktopEntry) {
  TMimeClassesRegistry reg(roots);
  TRegFileType type(&reg);
  TRegExt ext(&reg);
  // Capitals on purpose: the pattern in globs2 is *.qx0, and the match ignores case.
  ext.SetExt("QX0");
  ext.SetRegFileType(&type);
  ext.ReadFromRegistry();
  EXPECT_EQ(ext.FileTypeId, "application/x-quorlix");
  EXPECT_EQ(ext.ContentType, "application/x-quorlix");
  EXPECT_EQ(type.Desc, "Quorlix project & archive");
  EXPECT_EQ(type.DefaultIcon, "package-x-generic");
  // Two applications handle the type, but just the chosen one appears, as the verb "open".
  ASSERT_EQ(type.Commands.Count(), 1);
  const TRegShellCommand& open = *type.Commands.DefaultCommand();
  EXPECT_EQ(open.Name, "open");
  // With no default listed, the desktop entries are taken in name order.
  EXPECT_EQ(open.Caption, "Quorlix");
  EXPECT_EQ(open.Command, "quorlix %f");

  // The heavier glob wins; a type without an application has no verbs.
  EXPECT_EQ(reg.TypeOfExtension(".TXT"), "text/plain");
  EXPECT_EQ(reg.Value(".txt", "").Text, "text/plain");
  EXPECT_FALSE(reg.KeyExists(".none"));
  EXPECT_FALSE(reg.KeyExists("text/x-other\\shell"));
  // No icon is listed for this type, so its name is derived from the type with "/" turned into
  // "-".
  EXPECT_EQ(reg.Value("text/x-other\\DefaultIcon", "").Text, "text-x-other");
}

TEST_F(MimeBackEndTest, TheUsersDefaultApplicationComesFirst) {
  // The first default has no desktop file and is passed over for the next one. By name order
  // quorlix.desktop would win, and it is also listed as an added association, so getting the
  // viewer shows that the defaults were used.
  WriteFile(Path("config/mimeapps.list"), "[Added Associations]\napplication/x-quorlix=quorlix.desktop;\n"
                                          "[Default Applications]\napplication/x-quorlix=missing.desktop;viewer.desktop;\n");
  TMimeClassesRegistry reg(roots);
  TRegFileType type(&reg);
  // A type can be read without an extension once its id is set.
  type.SetId("application/x-quorlix");
  type.ReadFromRegistry();
  ASSERT_NE(type.Commands.DefaultCommand(), nullptr);
  EXPECT_EQ(type.Commands.DefaultCommand()->Command, "viewer %u");
  EXPECT_EQ(type.Commands.DefaultCommand()->Caption, "Viewer");
}

}  // namespace
}  // namespace qx
