// The desktop test: Setup > Quorlix Setup > "Files Installed", the file list
// of the program's folder, shows every size, type and date whole also in a
// folder the user enters after the first.
#include "tests/desktop/desktop_fixture.h"

#include <fstream>

// A folder with a file of 5 GB and a long type, entered by its name typed
// and Return: "5,242,880KB" and "PostScript document (gzip-compressed)"
// show whole, no "..." anywhere in the list.
TEST_F(SampleApplication, FilesInstalledShowsAFolderEnteredLaterWhole) {
  TCloseNewWindows leftovers;
  const fs::path folder = Session::RunFolder("sample") / "zz";
  fs::create_directories(folder);
  {
    std::ofstream big(folder / "big.bin", std::ios::binary);
    big.seekp((std::int64_t(5) << 30) - 1);
    big.put('\0');
  }
  std::ofstream(folder / "doc.ps.gz") << "p";
  auto menu = OpenMenu(1, "Setup");
  ASSERT_TRUE(menu);
  ChooseRow(*menu, 0, "Quorlix Setup");
  auto setup = D().WaitNamed("Setup", 30s);
  ASSERT_TRUE(setup) << "Setup > Quorlix Setup showed no \"Setup\" window";
  const Rect r = D().RootRectOf(*setup);
  WaitPaintedWindow(*setup);
  // The list's rows: the middle of the window, down from under the
  // program's name to above the list's foot; across from its sizes to its
  // right end (the names, short, stay left of it).
  const Rect rows{r.x + r.w * 45 / 100, r.y + r.h * 28 / 100, r.w * 45 / 100, r.h * 44 / 100};
  D().MoveTo(rows.x + 10, rows.y + 6);
  D().Click(rows.x + 10, rows.y + 6);
  ASSERT_TRUE(TakesTheKeys(setup, "Setup clicked in its file list"));
  const Image before = D().WaitStill(rows, 30s);
  D().Type("zz");
  D().Key("Return");
  D().WaitPixels([&](const Image& now) { return ChangedPixels(before, now, rows) > 0; }, 30s);
  const Image entered = D().WaitStill(rows, 30s);
  EXPECT_GT(ChangedPixels(before, entered, rows), 0)
      << "Return on \"zz\" did not open it" << Shot("files-installed-zz");
  EXPECT_FALSE(HasEllipsis(entered, rows)) << "a text of the folder entered is cut" << Shot("files-installed-cut");
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*setup, 30s)) << "Escape did not close Setup";
  fs::remove_all(folder);
}
