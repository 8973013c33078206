#include "documents/title_document_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/file_size_limit.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"

namespace qx::documents {
namespace {

// A root, a step before any section, and two sections with steps; mixed
// line ends as files edited on different systems have them.
const char* const kMixed =
    "Guide\r\nThe Guide\r\nAbout the guide\r\n\r\n"
    "Loose\nA loose step\nbefore the sections\nloose.bmp,\n"
    "*Start\rStarting\rFirst things\rstart.bmp,1\r"
    "Open\r\nOpening\r\nOpen the model\r\nopen.bmp\r\n"
    "*End\r\nEnding\r\nLast things\r\n\r\n";

TEST(TitleDocumentFileTest, GoldenLoadAndSave) {
  const std::vector<TStepNode> tree = ReadSteps(kMixed);
  ASSERT_EQ(tree.size(), 2u) << "the root and the step before the first section";
  const TStepNode& root = tree[0];
  EXPECT_EQ(root.Info, (StepInfo{"Guide", "The Guide", "About the guide", ""}));
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Info, (StepInfo{"Start", "Starting", "First things", "start.bmp,1"}));
  ASSERT_EQ(root.Children[0].Children.size(), 1u);
  EXPECT_EQ(root.Children[0].Children[0].Info.Name, "Open");
  EXPECT_TRUE(root.Children[1].Children.empty());
  EXPECT_EQ(tree[1].Info.Name, "Loose");

  // Written with CR LF, sections marked, the loose step after the root's
  // whole branch and without "*": read again it is a step of the last section.
  const std::string written = WriteSteps(tree);
  EXPECT_EQ(written,
            "Guide\r\nThe Guide\r\nAbout the guide\r\n\r\n"
            "*Start\r\nStarting\r\nFirst things\r\nstart.bmp,1\r\n"
            "Open\r\nOpening\r\nOpen the model\r\nopen.bmp\r\n"
            "*End\r\nEnding\r\nLast things\r\n\r\n"
            "Loose\r\nA loose step\r\nbefore the sections\r\nloose.bmp,\r\n");
  const std::vector<TStepNode> again = ReadSteps(written);
  ASSERT_EQ(again.size(), 1u);
  ASSERT_EQ(again[0].Children[1].Children.size(), 1u);
  EXPECT_EQ(again[0].Children[1].Children[0].Info.Name, "Loose");
  EXPECT_EQ(WriteSteps(again), written) << "a second round changes nothing";
}

TEST(TitleDocumentFileTest, GroupsAndTheirEdges) {
  // One group: a root without children.
  const std::vector<TStepNode> one = ReadSteps("Only\nTitle\nText\npic.bmp,");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].Children.empty());
  EXPECT_EQ(one[0].Info.Picture, "pic.bmp,");
  // A short last group gets empty strings.
  const std::vector<StepInfo> groups = ReadStepGroups("A\nB\nC\nD\n*E\nF\n");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1], (StepInfo{"*E", "F", "", ""}));
  EXPECT_TRUE(ReadSteps("").empty());
  // A root named with "*" keeps its name.
  EXPECT_EQ(ReadSteps("*Root\n\n\n\n")[0].Info.Name, "*Root");
}

TEST(TitleDocumentFileTest, LineBreaksInAFieldBecomeBlanks) {
  EXPECT_EQ(OneLine("two\r\nlines\nand\rmore"), "two lines and more");
  std::vector<TStepNode> tree = {{{"Root", "T", "a\r\nb", ""}, {}}};
  const std::vector<TStepNode> back = ReadSteps(WriteSteps(tree));
  ASSERT_EQ(back.size(), 1u) << "the four-line groups hold";
  EXPECT_EQ(back[0].Info.Text, "a b");
}

TEST(TitleDocumentFileTest, PictureLines) {
  EXPECT_EQ(PictureFileOf("map.bmp,rest"), "map.bmp");
  EXPECT_EQ(PictureFileOf("map.bmp"), "");
  EXPECT_EQ(PictureFileOf(""), "");
}

TEST(TitleDocumentFileTest, AFailedSaveLeavesTheOldFile) {
  qx::testing::ScratchDir dir;
  const std::filesystem::path file = dir.path() / "guide.qxc";
  qx::testing::Spit(file, "Old\r\nfile\r\n\r\n\r\n");
  std::vector<TStepNode> tree = ReadSteps("New\nfile\n\n\n");
  std::string error;
  ASSERT_TRUE(SaveStepsFile(file.string(), tree, error)) << error;
  EXPECT_EQ(qx::testing::Slurp(file), "New\r\nfile\r\n\r\n\r\n");
  // No temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A write that stops short (the file-size limit of the process) fails,
  // says so, and leaves the old file and no temporary file.
  tree[0].Info.Text = std::string(200, 'x');
  bool saved = false;
  {
    qx::testing::ScopedFileSizeLimit limit(64);
    saved = SaveStepsFile(file.string(), tree, error);
  }
  EXPECT_FALSE(saved);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(qx::testing::Slurp(file), "New\r\nfile\r\n\r\n\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  std::vector<TStepNode> loaded;
  EXPECT_FALSE(LoadStepsFile((dir.path() / "missing.qxc").string(), loaded, error));
  EXPECT_TRUE(LoadStepsFile(file.string(), loaded, error));
  EXPECT_EQ(loaded, ReadSteps("New\nfile\n\n\n"));
}

}  // namespace
}  // namespace qx::documents
