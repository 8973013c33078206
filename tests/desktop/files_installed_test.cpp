// The desktop test: Setup > Quorlix Setup > "Files Installed", the file list
// of the program's folder, shows every size, type and date whole also in a
// folder the user enters after the first; shows each file as it is after a
// refresh, keeps a column's width the user gave, scrolls a drag held near
// its edge over empty space, and sets its Send To entries in the menu's font.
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

namespace {

// The file list as the screen shows it, found from a point of its empty
// space below the rows: the rows' ground (the viewport) and the header
// above it, with the right edge of each column: the lines drawn down the
// right of its header's sections, in the colour of the header's bottom line.
struct FileListSeen {
  Rect area;               // the rows' ground
  Rect header;             // the header's band, its bottom line included
  std::vector<int> edges;  // x of each column's right edge, left to right
};

std::optional<FileListSeen> SeeFileList(const Image& img, int x0, int y0) {
  const std::uint32_t ground = img.At(x0, y0);
  const auto onGround = [&](int x, int y) { return img.At(x, y) == ground; };
  FileListSeen seen;
  int l = x0, r = x0, b = y0;
  while (l > 0 && onGround(l - 1, y0)) --l;
  while (r + 1 < img.Width() && onGround(r + 1, y0)) ++r;
  while (b + 1 < img.Height() && onGround(x0, b + 1)) ++b;
  // Up to the header's bottom line: the first row not on the ground along
  // the whole of the first 80 pixels (no row of text is).
  const auto acrossTheRow = [&](int y) {
    for (int x = l; x < l + 80; ++x)
      if (onGround(x, y)) return false;
    return true;
  };
  int line = y0;
  while (line > std::max(0, y0 - 400) && !acrossTheRow(line)) --line;
  if (!acrossTheRow(line)) return std::nullopt;
  const std::uint32_t lineColour = img.At(l + 2, line);
  const std::uint32_t face = img.At(l + 2, line - 2);
  int top = line - 1;
  while (top > line - 40 && img.At(l + 2, top - 1) == face) --top;
  seen.area = {l, line + 1, r - l + 1, b - line};
  seen.header = {l, top, r - l + 1, line - top + 1};
  for (int x = l; x <= r; ++x) {
    bool down = true;
    for (int y = top + 1; y < line && down; ++y) down = img.At(x, y) == lineColour;
    if (down) seen.edges.push_back(x);
  }
  return seen;
}

// The width of the ink of the rightmost word in a row of text.
int LastWordWidth(const Image& img, const Rect& row) {
  const std::vector<Rect> words = Clusters(img, row, true, 5, Dark);
  return words.empty() ? 0 : words.back().w;
}

}  // namespace

// A file grown on disk while the list shows it shows its new size when the
// list refreshes for a file made beside it, as F5 shows it; the Size column
// the user narrowed by its header's edge stays so through that refresh and
// F5; a row dragged to the list's empty space near its right edge and held
// there scrolls the list; and the Send To entries of a row's menu are set in
// the menu's own font (an entry "Rename" as wide as the menu's "Rename").
TEST_F(SampleApplication, FilesInstalledShowsFilesAsTheyAreAndKeepsTheWidthsGiven) {
  TCloseNewWindows leftovers;
  const fs::path folder = Session::RunFolder("sample") / "zy";
  fs::create_directories(folder);
  std::ofstream(folder / "grown.txt") << "g";
  std::ofstream(folder / "doc.ps.gz") << "p";
  const fs::path sendTo = Session::RunFolder("sample") / "home/.local/share/quorlix/SendTo";
  fs::create_directories(sendTo);
  for (const char* entry : {"Archive.desktop", "Rename.desktop"})
    std::ofstream(sendTo / entry) << "[Desktop Entry]\nType=Application\nExec=true\n";
  auto menu = OpenMenu(1, "Setup");
  ASSERT_TRUE(menu);
  ChooseRow(*menu, 0, "Quorlix Setup");
  auto setup = D().WaitNamed("Setup", 30s);
  ASSERT_TRUE(setup) << "Setup > Quorlix Setup showed no \"Setup\" window";
  const Rect r = D().RootRectOf(*setup);
  WaitPaintedWindow(*setup);
  // Into "zy" by its name typed and Return, as in the test above.
  const Rect rows{r.x + r.w * 45 / 100, r.y + r.h * 28 / 100, r.w * 45 / 100, r.h * 44 / 100};
  D().Click(rows.x + 10, rows.y + 6);
  ASSERT_TRUE(TakesTheKeys(setup, "Setup clicked in its file list"));
  const Image before = D().WaitStill(rows, 30s);
  D().Type("zy");
  D().Key("Return");
  D().WaitPixels([&](const Image& now) { return ChangedPixels(before, now, rows) > 0; }, 30s);
  const Image entered = D().WaitStill(rows, 30s);
  const auto list = SeeFileList(entered, rows.x + 10, rows.Bottom() - 10);
  ASSERT_TRUE(list && list->edges.size() >= 2) << "no file list with its header" << Shot("files-installed-list");
  const Rect shown{list->header.x, list->header.y, list->header.w, list->area.Bottom() - list->header.y};
  ASSERT_EQ(TextRows(entered, list->area).size(), 2u) << "the list does not show \"zy\"" << Shot("files-installed-zy");

  // Size narrowed by 15 pixels at its header's right edge.
  const int sizeEdge = list->edges[1], headerMiddle = list->header.CentreY();
  D().MoveTo(sizeEdge, headerMiddle);
  D().Press(1);
  D().MoveTo(sizeEdge - 8, headerMiddle);
  D().MoveTo(sizeEdge - 15, headerMiddle);
  D().Release(1);
  const auto narrowed = SeeFileList(D().WaitStill(shown, 30s), rows.x + 10, rows.Bottom() - 10);
  ASSERT_TRUE(narrowed && narrowed->edges.size() >= 2);
  const int given = narrowed->edges[1] - narrowed->edges[0];
  EXPECT_NEAR(given, list->edges[1] - list->edges[0] - 15, 1)
      << "the drag did not narrow Size" << Shot("files-installed-narrow");

  // The file grown to 5 GB, and a file made beside it: the list refreshes
  // (the watcher's notice) and shows the new size, as F5 then does.
  {
    std::ofstream grown(folder / "grown.txt", std::ios::binary);
    grown.seekp((std::int64_t(5) << 30) - 1);
    grown.put('\0');
  }
  const Image beforeRefresh = D().WaitStill(shown, 30s);
  std::ofstream(folder / "zz-beside.txt") << "b";
  D().WaitPixels([&](const Image& now) { return ChangedPixels(beforeRefresh, now, list->area) > 0; }, 30s);
  const Image refreshed = D().WaitStill(shown, 30s);
  const auto afterRefresh = SeeFileList(refreshed, rows.x + 10, rows.Bottom() - 10);
  ASSERT_TRUE(afterRefresh && afterRefresh->edges.size() >= 2);
  EXPECT_EQ(afterRefresh->edges[1] - afterRefresh->edges[0], given)
      << "the refresh widened Size again" << Shot("files-installed-refresh-width");
  D().Key("F5");
  const Image filled = D().WaitStill(shown, 30s);
  EXPECT_EQ(ChangedPixels(refreshed, filled, shown), 0)
      << "the refresh did not show the files as F5 does" << ShotOf("files-installed-refreshed", refreshed, shown) << " "
      << ShotOf("files-installed-f5", filled, shown);
  const auto afterF5 = SeeFileList(filled, rows.x + 10, rows.Bottom() - 10);
  ASSERT_TRUE(afterF5 && afterF5->edges.size() >= 2);
  EXPECT_EQ(afterF5->edges[1] - afterF5->edges[0], given)
      << "F5 widened Size again" << Shot("files-installed-f5-width");

  // The first row dragged to the empty space 12 pixels inside the right
  // edge and held: the columns scroll by (the header moves). Escape ends
  // the drag.
  const Rect area = afterF5->area;
  const int rowY = area.y + 8;
  const Image beforeDrag = D().WaitStill(shown, 30s);
  D().MoveTo(area.x + 40, rowY);
  D().Press(1);
  D().MoveTo(area.x + 60, rowY + 10);
  D().MoveTo(area.x + 120, area.Bottom() - 40);
  D().MoveTo(area.Right() - 12, area.Bottom() - 40);
  D().MoveTo(area.Right() - 13, area.Bottom() - 40);
  bool scrolled = false;
  D().WaitPixels([&](const Image& now) { return ChangedPixels(beforeDrag, now, afterF5->header) > 0; }, 30s, &scrolled);
  if (!scrolled) Shot("files-installed-drag-held");
  D().Key("Escape");
  D().Release(1);
  EXPECT_TRUE(scrolled) << "a drag held near the right edge over empty space did not scroll the list";
  D().WaitStill(shown, 30s);
  EXPECT_TRUE(fs::exists(folder / "doc.ps.gz")) << "the cancelled drag moved the file";

  // The first row's menu by the right button, its Send To by "n".
  D().Click(area.x + 40, rowY, 3);
  const auto itemMenu = WaitMenuPopup();
  ASSERT_TRUE(itemMenu) << "no menu for the row" << Shot("files-installed-no-menu");
  D().WaitStill(D().RootRectOf(*itemMenu), 30s);
  D().Key("n");
  std::optional<Window> entries;
  WaitFor(
      [&] {
        const auto menus = MenuPopups();
        if (menus.size() >= 2 && menus.back() != *itemMenu) entries = menus.back();
        return entries.has_value();
      },
      30s);
  ASSERT_TRUE(entries) << "\"n\" did not open Send To" << Shot("files-installed-no-send-to");
  const Image menus = D().WaitStill(Union({D().RootRectOf(*itemMenu), D().RootRectOf(*entries)}), 30s);
  const std::vector<Rect> items = MenuRows(menus, D().RootRectOf(*itemMenu));
  const std::vector<Rect> sent = MenuRows(menus, D().RootRectOf(*entries));
  ASSERT_GE(items.size(), 3u);
  ASSERT_EQ(sent.size(), 2u) << Shot("files-installed-send-to");
  // "Rename", the item menu's last; "Rename", the second entry.
  const int own = LastWordWidth(menus, items.back()), entry = LastWordWidth(menus, sent[1]);
  EXPECT_GT(own, 20);
  EXPECT_NEAR(entry, own, 1) << "\"Rename\" in Send To is set in another font than the menu's"
                             << Shot("files-installed-send-to-font");
  D().Key("Escape");
  D().Key("Escape");
  D().WaitStill(30s);
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*setup, 30s)) << "Escape did not close Setup";
  fs::remove_all(folder);
  fs::remove_all(sendTo);
}
