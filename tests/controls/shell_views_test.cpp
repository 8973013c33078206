// The shell folder tree and the shell file list, driven as a user drives
// them, in folders of the test's own (home, data and configuration folders
// redirected there too, so the trash and the settings stay inside).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/shell_list.h"
#include "controls/shell_tree.h"
#include "controls/shell_view_common.h"
#include "platform/core/color.h"
#include "platform/core/format_settings.h"
#include "platform/core/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/timer.h"
#include "tests/common/file_text.h"
#include "tests/common/scoped_env.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using qx::testing::ClickAt;
using qx::testing::ClickColumnHeader;
using qx::testing::DoubleClickAt;
using qx::testing::ScopedEnv;
using qx::testing::ScratchDir;

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Captions(const TFsCustomShellList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Caption(i));
  return out;
}

int RowOf(const TFsCustomShellList& list, const std::string& caption) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.Caption(i) == caption) return i;
  return -1;
}

// Shows a list of a folder at the size the tests click in.
void ShowIn(TFsCustomShellList& list, const std::string& folder, TViewStyle style) {
  list.resize(300, 200);
  list.SetViewStyle(style);
  list.Folder().SetPath(folder);
  list.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
}

QPoint RowCentre(TFsCustomShellList& list, int row) {
  return list.visualItemRect(list.topLevelItem(row)).center();
}

class ShellViews : public ::testing::Test {
 protected:
  ShellViews()
      : home_("HOME", (dir_.path() / "home").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "home/.local/share").string()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "home/.config").string()),
        cache_("XDG_CACHE_HOME", (dir_.path() / "home/.cache").string()) {
    fs::create_directories(dir_.path() / "home/.local/share");
    fs::create_directories(work());
  }
  ~ShellViews() override { TTimer::SetManualTicking(false); }
  fs::path work() const { return dir_.path() / "work"; }

  ScratchDir dir_{"qx-shell"};
  ScopedEnv home_, data_, config_, cache_;
};

// ---------------------------------------------------------------------------
// The file list

TEST_F(ShellViews, FilterShowsMatchingFilesAndFolders) {
  WriteFile(work() / "a.htm", "a");
  WriteFile(work() / "b.HTML", "b");
  WriteFile(work() / "c.txt", "c");
  fs::create_directory(work() / "sub");
  TFsShellList list(nullptr);
  list.SetViewStyle(vsList);
  list.SetFileFilter("*.htm;*.html");
  list.Folder().SetPath(work().string());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"sub", "a.htm", "b.HTML"}));
  for (const char* all : {"*", "*.*", ""}) {
    list.SetFileFilter(all);
    EXPECT_EQ(list.Count(), 4) << all;
  }
  // Linked to a tree and told to, the list leaves the folders to the tree
  // from its next fill on (F5).
  list.SetFileFilter("*.htm;*.html");
  TFsShellTree tree(nullptr);
  tree.BaseFolder().SetPath(work().string());
  list.SetOptions(list.Options() | ShellListOption(ptsloHideFoldersWhenLinkedToTree));
  tree.SetShellList(&list);
  QTest::keyClick(&list, Qt::Key_F5);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.htm", "b.HTML"}));
}

TEST_F(ShellViews, ViewsLeftEmptyFillThemselvesWhenShown) {
  TFsShellList list(nullptr);
  TFsShellTree tree(nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  list.show();
  tree.show();
  // Both show the top of the namespace, "/".
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.Count() > 0 && tree.topLevelItemCount() == 1; }, 30000));
  EXPECT_EQ(list.Folder().GetPath(), "/");
  EXPECT_EQ(tree.NodePath(tree.RootNode()), "/");
}

TEST_F(ShellViews, HeaderClicksSortAndReverse) {
  WriteFile(work() / "b.txt", std::string(3000, 'x'));
  WriteFile(work() / "a.txt", std::string(10, 'x'));
  WriteFile(work() / "C.txt", std::string(1500, 'x'));
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsReport);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.txt", "b.txt", "C.txt"}));
  EXPECT_EQ(list.Cell(RowOf(list, "b.txt"), 1), "3KB");
  ClickColumnHeader(&list, 0);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"C.txt", "b.txt", "a.txt"}));
  EXPECT_EQ(list.ShellSortColumn(), -1);
  ClickColumnHeader(&list, 1);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.txt", "C.txt", "b.txt"}));
  EXPECT_EQ(list.SortColumn(), 1);
  EXPECT_EQ(list.SortDirection(), 1);
}

TEST_F(ShellViews, ColumnWidthsSurviveNewListsWhileDirectoryColsStays) {
  WriteFile(work() / "a.txt", "");
  std::error_code ec;
  fs::remove(RegistryFileName(), ec);
  int preset = 0;
  {
    TFsShellList first(nullptr);
    first.resize(500, 200);
    first.SetViewStyle(vsReport);
    first.Folder().SetPath(work().string());
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    // The preset, sized to the list's font (never narrower).
    preset = first.columnWidth(0);
    EXPECT_GE(preset, 200);
    // The user drags the right edge of "Name" 60 pixels to the right.
    QWidget* hv = first.header()->viewport();
    const int edge = first.header()->sectionViewportPosition(0) + first.columnWidth(0) - 1;
    const int y = first.header()->height() / 2;
    QTest::mousePress(hv, Qt::LeftButton, {}, QPoint(edge, y));
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge + 60, y), hv->mapToGlobal(QPointF(edge + 60, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &drag);
    QTest::mouseRelease(hv, Qt::LeftButton, {}, QPoint(edge + 60, y));
    ASSERT_EQ(first.columnWidth(0), preset + 60);
  }
  {
    TFsShellList second(nullptr);
    second.SetViewStyle(vsReport);
    second.Folder().SetPath(work().string());
    EXPECT_EQ(second.columnWidth(0), preset + 60);
  }
  // Another "DirectoryCols": its widths (little-endian words) win.
  std::ofstream(RegistryFileName()) << "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer]\n"
                                    << "DirectoryCols=96003C006400780032000000000000000000000000\n";
  TFsShellList third(nullptr);
  third.SetViewStyle(vsReport);
  third.Folder().SetPath(work().string());
  const double scale = preset / 200.0;
  EXPECT_NEAR(third.columnWidth(0), 150 * scale, 1);
  EXPECT_NEAR(third.columnWidth(3), 120 * scale, 1);
  fs::remove(RegistryFileName(), ec);
}

// The columns are sized to the font the list draws its texts in, larger
// than the 8-point face the preset widths were made for: a program's size
// and a file's type show whole, not cut to "10,023..." and "plain text
// do...".
TEST_F(ShellViews, TheColumnsHoldTheirTextsInTheListsFont) {
  {
    std::ofstream big(work() / "quorlix", std::ios::binary);
    big.seekp(10263552 - 1);  // 10,023 KB
    big.put('\0');
  }
  WriteFile(work() / "readme.txt", "text");
  std::error_code ec;
  fs::remove(RegistryFileName(), ec);
  QFont larger = QApplication::font();
  larger.setPointSize(std::max(larger.pointSize(), 9) + 2);
  TFsShellList list(nullptr);
  list.setFont(larger);
  list.resize(560, 250);
  list.SetViewStyle(vsReport);
  list.Folder().SetPath(work().string());
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  const QFontMetrics fm(list.font());
  for (const std::string name : {"quorlix", "readme.txt"}) {
    const int row = RowOf(list, name);
    ASSERT_GE(row, 0) << name;
    for (const int column : {1, 2, 3}) {
      const QModelIndex index = list.model()->index(row, column);
      const QString text = index.data().toString();
      ASSERT_FALSE(text.isEmpty()) << name << " " << column;
      // The text and the view's margins on both sides fit the column.
      const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
      EXPECT_GE(list.columnWidth(column), fm.horizontalAdvance(text) + 2 * margin)
          << name << ": \"" << text.toStdString() << "\" is cut";
    }
  }
  EXPECT_EQ(list.model()->index(RowOf(list, "quorlix"), 1).data().toString().toStdString(), "10,023KB");
}

// The texts of the report's Size, Type and Modified columns that do not fit
// their column (with the view's margins on both sides).
std::vector<std::string> CutDetailTexts(TFsCustomShellList& list) {
  const QFontMetrics fm(list.font());
  const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  std::vector<std::string> cut;
  for (int row = 0; row < list.Count(); ++row)
    for (const int column : {1, 2, 3}) {
      const QString text = list.model()->index(row, column).data().toString();
      if (list.columnWidth(column) < fm.horizontalAdvance(text) + 2 * margin) cut.push_back(text.toStdString());
    }
  return cut;
}

// A sparse file of that many bytes.
void WriteSparse(const fs::path& p, std::int64_t bytes) {
  std::ofstream big(p, std::ios::binary);
  big.seekp(bytes - 1);
  big.put('\0');
}

// Every fill fits the report's detail columns to what they show, not only
// the list's first: a folder entered later, by any road, with a file of
// 5 GB and a long type shows them whole.
TEST_F(ShellViews, EveryFillFitsTheDetailColumns) {
  fs::create_directories(work() / "small/zz/inner");
  WriteFile(work() / "small/a.txt", "a");
  WriteFile(work() / "small/zz/inner/b.txt", "b");
  WriteSparse(work() / "small/zz/big.bin", std::int64_t(5) << 30);
  WriteFile(work() / "small/zz/doc.ps.gz", "p");
  const auto bigFilesInSmall = [&] {
    WriteSparse(work() / "small/big.bin", std::int64_t(5) << 30);
    WriteFile(work() / "small/doc.ps.gz", "p");
  };
  struct Road {
    const char* name;
    const char* first;  // the folder of the first fill, below work()
    std::function<void(TFsShellList&)> go;
  };
  const Road roads[] = {
      {"its path set", "small", [&](TFsShellList& l) { l.Folder().SetPath((work() / "small/zz").string()); }},
      {"Return on it", "small",
       [&](TFsShellList& l) {
         ClickAt(l.viewport(), QPoint(40, RowCentre(l, RowOf(l, "zz")).y()));
         QTest::keyClick(l.viewport(), Qt::Key_Return);
       }},
      {"Backspace up to it", "small/zz/inner",
       [](TFsShellList& l) { QTest::keyClick(l.viewport(), Qt::Key_Backspace); }},
      {"F5 after files came", "small",
       [&](TFsShellList& l) {
         bigFilesInSmall();
         QTest::keyClick(l.viewport(), Qt::Key_F5);
       }},
      {"refreshed after files came", "small",
       [&](TFsShellList& l) {
         bigFilesInSmall();
         l.Refresh();
       }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    fs::remove(work() / "small/big.bin");
    fs::remove(work() / "small/doc.ps.gz");
    SaveShellListColumns({});  // the preset widths for the first fill
    TFsShellList list(nullptr);
    list.resize(700, 250);
    list.SetViewStyle(vsReport);
    list.Folder().SetPath((work() / r.first).string());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    r.go(list);
    ASSERT_GE(RowOf(list, "big.bin"), 0) << "the list does not show the folder with the big file";
    EXPECT_EQ(list.model()->index(RowOf(list, "big.bin"), 1).data().toString().toStdString(), "5,242,880KB");
    EXPECT_EQ(CutDetailTexts(list), std::vector<std::string>{});
  }
}

// The widths of the report's columns as the header draws them: between the
// lines down the right of its sections, read from its picture.
std::vector<int> HeaderWidths(TFsCustomShellList& list) {
  const QImage img = list.header()->grab().toImage();
  const QColor line = ToQColor(clBtnShadow);
  std::vector<int> widths;
  int left = -list.header()->offset();
  for (int x = 0; x < img.width(); ++x) {
    bool down = img.height() > 4;
    for (int y = 1; down && y < img.height() - 2; ++y) down = img.pixelColor(x, y) == line;
    if (!down) continue;
    widths.push_back(x + 1 - left);
    left = x + 1;
  }
  return widths;
}

// Drags the right edge of a column's header by Dx pixels.
void DragColumnEdge(TFsCustomShellList& list, int column, int dx) {
  QWidget* hv = list.header()->viewport();
  const int edge = list.header()->sectionViewportPosition(column) + list.columnWidth(column) - 1;
  const int y = list.header()->height() / 2;
  QTest::mousePress(hv, Qt::LeftButton, {}, QPoint(edge, y));
  for (int step = 1; step <= 2; ++step) {
    const QPointF to(edge + dx * step / 2, y);
    QMouseEvent drag(QEvent::MouseMove, to, hv->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &drag);
  }
  QTest::mouseRelease(hv, Qt::LeftButton, {}, QPoint(edge + dx, y));
}

// A column the user sized, by dragging its header's edge or double-clicking
// it, keeps the width he gave through every fill and refresh and in a new
// list; the columns he left alone are still fitted to what they show.
TEST_F(ShellViews, AWidthTheUserGaveSurvivesEveryFill) {
  fs::create_directories(work() / "small/zz/inner");
  WriteFile(work() / "small/a.txt", "a");
  WriteFile(work() / "small/zz/inner/b.txt", "b");
  WriteSparse(work() / "small/zz/big.bin", std::int64_t(5) << 30);
  WriteFile(work() / "small/zz/doc.ps.gz", "p");
  const auto bigFilesInSmall = [&] {
    WriteSparse(work() / "small/big.bin", std::int64_t(5) << 30);
    WriteFile(work() / "small/doc.ps.gz", "p");
  };
  constexpr int kType = 2;
  struct Sizing {
    const char* name;
    std::function<void(TFsShellList&)> size;
  };
  const Sizing sizings[] = {
      {"Type's edge dragged narrower", [](TFsShellList& l) { DragColumnEdge(l, kType, -40); }},
      {"Type's edge double-clicked",
       [](TFsShellList& l) {
         QHeaderView* h = l.header();
         DoubleClickAt(h->viewport(),
                       QPoint(h->sectionViewportPosition(kType) + l.columnWidth(kType) - 1, h->height() / 2));
       }},
  };
  struct Road {
    const char* name;
    const char* first;  // the folder sized in, below work()
    std::function<void(std::unique_ptr<TFsShellList>&)> go;
  };
  const Road roads[] = {
      {"F5 after files came", "small",
       [&](std::unique_ptr<TFsShellList>& l) {
         bigFilesInSmall();
         QTest::keyClick(l->viewport(), Qt::Key_F5);
       }},
      {"the watcher saw files come", "small",
       [&](std::unique_ptr<TFsShellList>& l) {
         bigFilesInSmall();
         ASSERT_TRUE(QTest::qWaitFor([&] { return l->DelayedRefreshWaiting(); }, 30000));
         TTimer::AdvanceTimers(2000);
       }},
      {"Return on a folder", "small",
       [&](std::unique_ptr<TFsShellList>& l) {
         ClickAt(l->viewport(), QPoint(40, RowCentre(*l, RowOf(*l, "zz")).y()));
         QTest::keyClick(l->viewport(), Qt::Key_Return);
       }},
      {"Backspace up", "small/zz/inner",
       [](std::unique_ptr<TFsShellList>& l) { QTest::keyClick(l->viewport(), Qt::Key_Backspace); }},
      {"its path set", "small",
       [&](std::unique_ptr<TFsShellList>& l) { l->Folder().SetPath((work() / "small/zz").string()); }},
      {"a new list", "small",
       [&](std::unique_ptr<TFsShellList>& l) {
         l.reset();
         l = std::make_unique<TFsShellList>(nullptr);
         l->resize(900, 250);
         l->SetViewStyle(vsReport);
         l->Folder().SetPath((work() / "small/zz").string());
         l->show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(l.get()));
       }},
  };
  for (const Sizing& sizing : sizings)
    for (const Road& r : roads) {
      SCOPED_TRACE(std::string(sizing.name) + ", " + r.name);
      fs::remove(work() / "small/big.bin");
      fs::remove(work() / "small/doc.ps.gz");
      SaveShellListColumns({});  // the preset widths for the first fill
      TTimer::SetManualTicking(true);
      auto list = std::make_unique<TFsShellList>(nullptr);
      list->resize(900, 250);
      list->SetViewStyle(vsReport);
      list->Folder().SetPath((work() / r.first).string());
      list->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
      sizing.size(*list);
      const std::vector<int> given = HeaderWidths(*list);
      ASSERT_EQ(given.size(), 4u);
      r.go(list);
      ASSERT_GE(RowOf(*list, "big.bin"), 0) << "the list does not show the folder with the big file";
      const std::vector<int> now = HeaderWidths(*list);
      ASSERT_EQ(now.size(), 4u);
      EXPECT_EQ(now[kType], given[kType]) << "the width the user gave Type";
      // Size, left alone, holds its text.
      const QFontMetrics fm(list->font());
      const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list.get()) + 1;
      EXPECT_GE(now[1], fm.horizontalAdvance("5,242,880KB") + 2 * margin) << "Size is cut";
      TTimer::SetManualTicking(false);
    }
}

// Letters typed in the report find a row by its name, whichever of its
// columns the user clicked in before.
TEST_F(ShellViews, TypedLettersFindANameWhicheverColumnWasClicked) {
  fs::create_directories(work() / "home");
  fs::create_directories(work() / "zy");
  WriteFile(work() / "about.txt", "a");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsReport);
  list.resize(700, 200);
  QApplication::processEvents();
  for (int column = 0; column < 4; ++column) {
    SCOPED_TRACE(column);
    QHeaderView* h = list.header();
    const int x = h->sectionViewportPosition(column) + list.columnWidth(column) / 2;
    ClickAt(list.viewport(), QPoint(x, RowCentre(list, RowOf(list, "home")).y()));
    ASSERT_EQ(list.FirstSelected(), RowOf(list, "home"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search
    QTest::keyClicks(list.viewport(), "zy");
    EXPECT_EQ(list.FirstSelected(), RowOf(list, "zy"));
  }
}

TEST_F(ShellViews, NewFileShowsAfterTheDelay) {
  WriteFile(work() / "old.txt", "");
  TFsShellList list(nullptr);
  list.SetViewStyle(vsList);
  list.Folder().SetPath(work().string());
  ASSERT_EQ(list.Count(), 1);
  TTimer::SetManualTicking(true);
  WriteFile(work() / "new.txt", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.DelayedRefreshWaiting(); }, 30000));
  // Not focused: two seconds.
  EXPECT_EQ(list.DelayedRefreshInterval(), 2000);
  TTimer::AdvanceTimers(1999);
  EXPECT_EQ(list.Count(), 1);
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(ShellViews, ModifiedShowsTheShortDateAndTimeWithoutSeconds) {
  WriteFile(work() / "page.htm", "x");
  const QDateTime when(QDate(2026, 12, 13), QTime(19, 28, 26));
  const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (work() / "page.htm").c_str(), times, 0), 0);
  struct Case {
    char separator;
    const char* longTime;
    const char* shown;
  } cases[] = {{':', "hh:nn:ss", "12/13/2026 19:28"}, {'.', "hh.nn.ss", "12/13/2026 19.28"}};
  for (const Case& c : cases) {
    FormatSettings settings;
    settings.TimeSeparator = c.separator;
    settings.LongTimeFormat = c.longTime;
    ScopedFormatSettings scoped(settings);
    TFsShellList list(nullptr);
    ShowIn(list, work().string(), vsReport);
    EXPECT_EQ(list.Cell(0, 3), c.shown);
  }
}

TEST_F(ShellViews, EveryItemIsToldBeforeItsDataGoes) {
  WriteFile(work() / "a.htm", "");
  WriteFile(work() / "b.txt", "");
  fs::create_directories(work() / "sub");
  WriteFile(work() / "sub/c.htm", "");
  std::multiset<std::string> gone;
  TFsShellList list(nullptr);
  list.OnDeleteItem = [&](TFsCustomShellList* sender, int item, TFsShListData* data) {
    EXPECT_EQ(sender->ItemData(item), data);
    gone.insert(data->GetPath());
  };
  ShowIn(list, work().string(), vsList);
  const auto paths = [&](std::initializer_list<const char*> names) {
    std::multiset<std::string> out;
    for (const char* n : names) out.insert((work() / n).string());
    return out;
  };
  // F5 fills the list afresh.
  ClickAt(list.viewport(), RowCentre(list, 0));
  QTest::keyClick(&list, Qt::Key_F5);
  EXPECT_EQ(gone, paths({"a.htm", "b.txt", "sub"}));
  gone.clear();
  // So does a new filter.
  list.SetFileFilter("*.htm");
  EXPECT_EQ(gone, paths({"a.htm", "b.txt", "sub"}));
  gone.clear();
  // Opening a folder empties the list before it shows the folder.
  DoubleClickAt(list.viewport(), RowCentre(list, RowOf(list, "sub")));
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"c.htm"}));
  EXPECT_EQ(gone, paths({"a.htm", "sub"}));
}

TEST_F(ShellViews, DelMovesTheSelectedFileToTheTrash) {
  WriteFile(work() / "gone.txt", "bye");
  WriteFile(work() / "kept.txt", "stay");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  ClickAt(list.viewport(), RowCentre(list, RowOf(list, "gone.txt")));
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_FALSE(fs::exists(work() / "gone.txt"));
  EXPECT_TRUE(fs::exists(dir_.path() / "home/.local/share/Trash/info/gone.txt.trashinfo"));
  EXPECT_EQ(ReadAll(dir_.path() / "home/.local/share/Trash/files/gone.txt"), "bye");
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"kept.txt"}));
}

TEST_F(ShellViews, F2RenamesAFileInTheList) {
  WriteFile(work() / "draft.txt", "text");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  ClickAt(list.viewport(), RowCentre(list, 0));
  QTest::keyClick(&list, Qt::Key_F2);
  auto* editor = list.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "final.txt");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor hands its text over queued
  EXPECT_EQ(ReadAll(work() / "final.txt"), "text");
  EXPECT_FALSE(fs::exists(work() / "draft.txt"));
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"final.txt"}));
}

// A drop from another window onto a folder item.
void DropFiles(QWidget* viewport, QPoint at, const std::vector<fs::path>& files, Qt::KeyboardModifiers keys = {}) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(viewport, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(viewport, &drop);
}

TEST_F(ShellViews, FileDroppedOnAFolderItemLandsInIt) {
  fs::create_directory(work() / "inbox");
  WriteFile(work() / "note.txt", "n");
  fs::create_directory(dir_.path() / "elsewhere");
  WriteFile(dir_.path() / "elsewhere/letter.txt", "dear");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  const QPoint onInbox = RowCentre(list, RowOf(list, "inbox"));

  // Over the folder item: it is highlighted.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir_.path() / "elsewhere/letter.txt").string()))});
  QDragEnterEvent enter(onInbox, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &enter);
  QDragMoveEvent move(onInbox, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(list.DropHighlighted(), RowOf(list, "inbox"));
  QDragLeaveEvent leave;
  QApplication::sendEvent(list.viewport(), &leave);
  EXPECT_EQ(list.DropHighlighted(), -1);

  DropFiles(list.viewport(), onInbox, {dir_.path() / "elsewhere/letter.txt"}, Qt::ControlModifier);
  EXPECT_EQ(ReadAll(work() / "inbox/letter.txt"), "dear");
  EXPECT_TRUE(fs::exists(dir_.path() / "elsewhere/letter.txt"));  // Ctrl copies
  EXPECT_EQ(RowOf(list, "letter.txt"), -1);                       // it went into the folder

  // Onto a file item: into the list's own folder, moved (the same file
  // system, no key held).
  DropFiles(list.viewport(), RowCentre(list, RowOf(list, "note.txt")), {dir_.path() / "elsewhere/letter.txt"});
  EXPECT_EQ(ReadAll(work() / "letter.txt"), "dear");
  EXPECT_FALSE(fs::exists(dir_.path() / "elsewhere/letter.txt"));
}

TEST_F(ShellViews, DropNeverReplacesAFileWithoutAsking) {
  fs::create_directory(work() / "inbox");
  WriteFile(work() / "inbox/report.txt", "mine");
  fs::create_directory(dir_.path() / "elsewhere");
  WriteFile(dir_.path() / "elsewhere/report.txt", "theirs");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  ScriptedInteraction script;
  ScopedInteraction scoped(&script);
  script.AnswerMessage(mrNo);
  DropFiles(list.viewport(), RowCentre(list, RowOf(list, "inbox")), {dir_.path() / "elsewhere/report.txt"});
  ASSERT_EQ(script.Texts(ScriptedInteraction::kMessage).size(), 1u);
  EXPECT_EQ(ReadAll(work() / "inbox/report.txt"), "mine");
  EXPECT_EQ(ReadAll(dir_.path() / "elsewhere/report.txt"), "theirs");
  // Said yes: replaced, and the source moved.
  script.AnswerMessage(mrYes);
  DropFiles(list.viewport(), RowCentre(list, RowOf(list, "inbox")), {dir_.path() / "elsewhere/report.txt"});
  EXPECT_EQ(ReadAll(work() / "inbox/report.txt"), "theirs");
  EXPECT_FALSE(fs::exists(dir_.path() / "elsewhere/report.txt"));
  EXPECT_EQ(fs::directory_iterator(work() / "inbox") == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(work() / "inbox"), fs::directory_iterator()), 1);
}

TEST_F(ShellViews, PasteAsksBeforeReplacing) {
  WriteFile(work() / "same.txt", "here");
  fs::create_directory(dir_.path() / "other");
  WriteFile(dir_.path() / "other/same.txt", "there");
  TFsShellList source(nullptr);
  ShowIn(source, (dir_.path() / "other").string(), vsList);
  ClickAt(source.viewport(), RowCentre(source, 0));
  QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
  TFsShellList target(nullptr);
  ShowIn(target, work().string(), vsList);
  ScriptedInteraction script;
  ScopedInteraction scoped(&script);
  script.AnswerMessage(mrNo);
  QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).size(), 1u);
  EXPECT_EQ(ReadAll(work() / "same.txt"), "here");
}

TEST_F(ShellViews, BackspaceGoesUpUnlessTheFolderMayNotChange) {
  fs::create_directories(work() / "inner");
  TFsShellList list(nullptr);
  list.SetViewStyle(vsList);
  list.Folder().SetPath((work() / "inner").string());
  list.show();
  QTest::keyClick(&list, Qt::Key_Backspace);
  EXPECT_EQ(list.Folder().GetPath(), work().string());
  list.Folder().SetPath((work() / "inner").string());
  list.SetOptions(list.Options() | ShellListOption(ptsloDontChangeFolder));
  QTest::keyClick(&list, Qt::Key_Backspace);
  EXPECT_EQ(list.Folder().GetPath(), (work() / "inner").string());
}

TEST_F(ShellViews, DoubleClickOpensADocumentUnlessTheFormHandlesIt) {
  WriteFile(work() / "page.htm", "<p>");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  ScriptedInteraction script;
  ScopedInteraction scoped(&script);
  const QPoint at = RowCentre(list, 0);
  DoubleClickAt(list.viewport(), at);
  ASSERT_EQ(script.Texts(ScriptedInteraction::kOpen).size(), 1u);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kOpen)[0], (work() / "page.htm").string());
  list.OnDblClickOpen = [](TFsCustomShellList*, bool& handled) { handled = true; };
  DoubleClickAt(list.viewport(), at);
  EXPECT_EQ(script.Texts(ScriptedInteraction::kOpen).size(), 1u);
}

TEST_F(ShellViews, AnObjectHeldNearTheBottomScrollsOneLineAtATime) {
  fs::create_directory(work() / "a-folder");
  for (int i = 0; i < 60; ++i) WriteFile(work() / ("f" + std::to_string(100 + i) + ".txt"), "");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsReport);
  QScrollBar* bar = list.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((work() / "f100.txt").string()))});
  const QPoint nearBottom(100, list.viewport()->height() - 5);
  QElapsedTimer sinceEnter;
  sinceEnter.start();
  QDragEnterEvent enter(nearBottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &enter);
  QDragMoveEvent soon(nearBottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &soon);
  // Not yet, where less than 100 ms passed since the drag came in (a busy
  // machine may take longer between the two events: then it has stepped).
  if (sinceEnter.elapsed() < 100) {
    EXPECT_EQ(bar->value(), 0);
  }
  const int before = bar->value();
  QTest::qWait(120);
  QDragMoveEvent later(nearBottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &later);
  EXPECT_EQ(bar->value(), before + bar->singleStep()) << "one line a step";
  QDragLeaveEvent leave;
  QApplication::sendEvent(list.viewport(), &leave);
}

// A link shows its target's own icon with the small link arrow over its
// bottom-left corner: the rest of the icon is the target's.
TEST_F(ShellViews, ALinkShowsItsOwnIconWithASmallArrow) {
  WriteFile(work() / "p1.htm", "<p>one</p>");
  fs::create_directory(work() / "realdir");
  fs::create_symlink(work() / "p1.htm", work() / "plink.htm");
  fs::create_directory_symlink(work() / "realdir", work() / "dirlink");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsReport);
  const auto iconOf = [&](const char* name) {
    for (int row = 0; row < list.topLevelItemCount(); ++row)
      if (list.topLevelItem(row)->text(0) == name)
        return list.topLevelItem(row)->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ADD_FAILURE() << name << " not listed";
    return QImage();
  };
  for (const auto& [target, link] : {std::pair{"p1.htm", "plink.htm"}, std::pair{"realdir", "dirlink"}}) {
    const QImage own = iconOf(target), linked = iconOf(link);
    ASSERT_FALSE(own.isNull());
    ASSERT_EQ(linked.size(), own.size());
    EXPECT_EQ(linked.copy(0, 0, 16, 8), own.copy(0, 0, 16, 8)) << link << ": the upper half is the target's";
    EXPECT_EQ(linked.copy(8, 8, 8, 8), own.copy(8, 8, 8, 8)) << link << ": so is the bottom-right quarter";
    EXPECT_NE(linked.copy(0, 8, 8, 8), own.copy(0, 8, 8, 8)) << link << ": the arrow is in the bottom-left";
  }
}

TEST_F(ShellViews, DoubleClickOnALinkToAFolderOpensIt) {
  fs::create_directories(dir_.path() / "target/deep");
  fs::create_directory_symlink(dir_.path() / "target", work() / "shortcut");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  const QPoint at = RowCentre(list, RowOf(list, "shortcut"));
  DoubleClickAt(list.viewport(), at);
  EXPECT_EQ(list.Folder().GetPath(), (dir_.path() / "target").string());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"deep"}));
}

TEST_F(ShellViews, TheWheelScrollsByTheUsersLines) {
  for (int i = 0; i < 60; ++i) WriteFile(work() / ("f" + std::to_string(100 + i) + ".txt"), "");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsReport);
  QScrollBar* bar = list.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const QPoint at(100, 100);
  QWheelEvent down(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(list.viewport(), &down);
  EXPECT_EQ(bar->value(), QApplication::wheelScrollLines() * bar->singleStep());
  QWheelEvent up(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(list.viewport(), &up);
  EXPECT_EQ(bar->value(), 0);
}

// How each view style places the items of a folder, as drawn and as the
// mouse, the keys and the wheel find them.
QRect ItemRect(TFsCustomShellList& list, int row) { return list.visualItemRect(list.topLevelItem(row)); }

bool InkIn(const QImage& shot, QRect r, QRgb ground) {
  int ink = 0;
  for (int y = std::max(0, r.top()); y <= std::min(shot.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(shot.width() - 1, r.right()); ++x)
      ink += shot.pixel(x, y) != ground;
  return ink > 8;
}

void Wheel(TFsCustomShellList& list, int delta) {
  const QPoint at(50, 50);
  QWheelEvent e(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(list.viewport(), &e);
}

class ViewStyles : public ShellViews {
 protected:
  ViewStyles() {
    // More than a 300 by 200 view shows at once in any style.
    for (int i = 0; i < 60; ++i) WriteFile(work() / ("file" + std::to_string(10 + i) + ".txt"), "");
  }
  // The row of the first item that starts the next line of the flow.
  static int PerLine(TFsCustomShellList& list, bool columns) {
    const QRect first = ItemRect(list, 0);
    for (int i = 1; i < list.Count(); ++i)
      if (columns ? ItemRect(list, i).left() > first.left() : ItemRect(list, i).top() > first.top()) return i;
    return list.Count();
  }
};

TEST_F(ViewStyles, ListFlowsDownInColumnsAndScrollsSideways) {
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  const int perColumn = PerLine(list, true);
  ASSERT_GT(perColumn, 2);
  ASSERT_LT(perColumn, list.Count());
  const QRect first = ItemRect(list, 0), below = ItemRect(list, 1), beside = ItemRect(list, perColumn);
  EXPECT_EQ(below.left(), first.left());
  EXPECT_GT(below.top(), first.top());
  EXPECT_EQ(beside.top(), first.top());
  EXPECT_LT(first.width(), 150) << "an item is as wide as its icon and name";
  EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(list.horizontalScrollBar()->isVisible());
  EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
  // What shows: names in the first and the second column.
  const QImage shot = list.viewport()->grab().toImage();
  const QRgb ground = shot.pixel(list.viewport()->width() - 1, list.viewport()->height() - 1);
  EXPECT_TRUE(InkIn(shot, first, ground));
  EXPECT_TRUE(InkIn(shot, beside, ground));
  // Clicks find the item under the pointer; the arrows move along the flow.
  ClickAt(list.viewport(), beside.center());
  EXPECT_EQ(list.FirstSelected(), perColumn);
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.Focused(), perColumn + 1);
  QTest::keyClick(&list, Qt::Key_Left);
  EXPECT_EQ(list.Focused(), 1);
  QTest::keyClick(&list, Qt::Key_Up);
  EXPECT_EQ(list.Focused(), 0);
  // The wheel turns the list a column to the side.
  Wheel(list, -120);
  EXPECT_EQ(ItemRect(list, perColumn).left(), first.left());
  Wheel(list, 120);
  EXPECT_EQ(ItemRect(list, 0).left(), first.left());
}

TEST_F(ViewStyles, IconStylesFillRowsAcrossAndScrollDown) {
  struct Case {
    TViewStyle style;
    int minHeight;
  } cases[] = {{vsSmallIcon, 16}, {vsIcon, 40}};
  for (const Case& c : cases) {
    TFsShellList list(nullptr);
    ShowIn(list, work().string(), c.style);
    const int perRow = PerLine(list, false);
    ASSERT_GT(perRow, 1) << c.style;
    ASSERT_LT(perRow, list.Count()) << c.style;
    const QRect first = ItemRect(list, 0), beside = ItemRect(list, 1), below = ItemRect(list, perRow);
    EXPECT_EQ(beside.top(), first.top()) << c.style;
    EXPECT_GT(beside.left(), first.right()) << c.style;
    EXPECT_GT(below.top(), first.bottom()) << c.style;
    EXPECT_GE(first.height(), c.minHeight) << c.style;
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0) << c.style;
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << c.style;
    const QImage shot = list.viewport()->grab().toImage();
    const QRgb ground = shot.pixel(list.viewport()->width() - 1, list.viewport()->height() - 1);
    if (c.style == vsIcon) {
      // The large icon above the name, the name below it.
      EXPECT_TRUE(InkIn(shot, QRect(first.left(), first.top(), first.width(), 36), ground));
      EXPECT_TRUE(InkIn(shot, QRect(first.left(), first.top() + 38, first.width(), first.height() - 38), ground));
    } else {
      EXPECT_TRUE(InkIn(shot, first, ground));
    }
    ClickAt(list.viewport(), first.center());
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.Focused(), perRow) << c.style;
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_EQ(list.Focused(), perRow + 1) << c.style;
    Wheel(list, -120);
    EXPECT_GT(list.verticalScrollBar()->value(), 0) << c.style;
    EXPECT_LT(ItemRect(list, 0).top(), first.top()) << c.style;
  }
}

// The runs of rows (or columns) of an area of a picture that hold a pixel
// darker than the grey given: first row (column) and count.
std::vector<std::pair<int, int>> InkRuns(const QImage& img, const QRect& area, bool columns, int grey) {
  std::vector<std::pair<int, int>> runs;
  const int from = columns ? area.left() : area.top(), to = columns ? area.right() : area.bottom();
  for (int i = from; i <= to; ++i) {
    bool ink = false;
    for (int j = columns ? area.top() : area.left(); j <= (columns ? area.bottom() : area.right()) && !ink; ++j)
      ink = qGray(columns ? img.pixel(i, j) : img.pixel(j, i)) < grey;
    if (!ink) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == i)
      ++runs.back().second;
    else
      runs.emplace_back(i, 1);
  }
  return runs;
}

// The lines of dark text of an area: first row and height.
std::vector<std::pair<int, int>> InkBands(const QImage& img, const QRect& area) {
  return InkRuns(img, area, false, 100);
}

// Whether a line of text in the band ends in "...": its last three marks of
// ink are dots, each at most 3 pixels across, on the line's foot.
bool EndsInDots(const QImage& img, const QRect& band) {
  const std::vector<std::pair<int, int>> marks = InkRuns(img, band, true, 160);  // first column, width
  if (marks.size() < 4) return false;
  for (size_t i = marks.size() - 3; i < marks.size(); ++i) {
    if (marks[i].second > 3) return false;
    const QRect dot(marks[i].first, band.top(), marks[i].second, band.height());
    const auto rows = InkBands(img, dot);
    if (rows.empty() || rows.front().first < band.top() + band.height() / 2) return false;
  }
  return true;
}

// Under a large icon a name shows in at most two whole lines; a name that
// needs more ends its second line in "...", never a third line cut through
// its letters.
TEST_F(ShellViews, ANameUnderALargeIconShowsTwoWholeLinesAndDots) {
  const std::vector<std::string> longNames = {"a-very-long-page-name-that-wraps-onto-three-lines.htm",
                                              "one two three four five six seven eight nine.txt"};
  for (const auto& n : longNames) WriteFile(work() / n, "");
  WriteFile(work() / "short.htm", "");
  WriteFile(work() / "two lines.htm", "");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsIcon);
  list.resize(420, 200);
  list.setCurrentItem(nullptr);
  list.clearSelection();
  QApplication::processEvents();
  const QImage img = list.viewport()->grab().toImage();
  for (int row = 0; row < list.Count(); ++row) {
    const std::string name = list.Caption(row);
    SCOPED_TRACE(name);
    const QRect item = ItemRect(list, row);
    const QRect text(item.left(), item.top() + 32 + 4, item.width(), item.height() - 32 - 4);
    const auto bands = InkBands(img, text);
    ASSERT_FALSE(bands.empty()) << "the name shows nowhere";
    EXPECT_LE(bands.size(), 2u);
    const int lineHeight = bands.front().second;
    for (const auto& [top, height] : bands) {
      EXPECT_GE(height, lineHeight - 2) << "a line cut short";
      EXPECT_LT(top + height - 1, item.bottom()) << "a line cut at the item's foot";
    }
    const bool isLong = std::find(longNames.begin(), longNames.end(), name) != longNames.end();
    const QRect last(text.left(), bands.back().first, text.width(), bands.back().second);
    EXPECT_EQ(EndsInDots(img, last), isLong) << (isLong ? "no \"...\" where the name goes on" : "a whole name cut");
    if (isLong) {
      EXPECT_EQ(bands.size(), 2u);
    }
  }
}

// A list that showed its report first gives the header's room back to the
// items in every other style: the first item stands where it stands in a list
// that never showed a report, and no empty band is left above it.
TEST_F(ViewStyles, LeavingTheReportGivesTheHeaderRoomToTheItems) {
  for (TViewStyle style : {vsList, vsIcon, vsSmallIcon}) {
    TFsShellList fresh(nullptr);
    ShowIn(fresh, work().string(), style);
    TFsShellList list(nullptr);
    ShowIn(list, work().string(), vsReport);
    ASSERT_TRUE(list.header()->isVisible());
    list.SetViewStyle(style);
    QApplication::processEvents();
    EXPECT_FALSE(list.header()->isVisible()) << style;
    EXPECT_EQ(list.viewport()->geometry(), fresh.viewport()->geometry()) << style;
    const QRect first = ItemRect(list, 0).translated(list.viewport()->pos());
    EXPECT_EQ(first, ItemRect(fresh, 0).translated(fresh.viewport()->pos())) << style;
    // What shows: the first item's ink within the first rows under the frame.
    const QImage shot = list.grab().toImage();
    const QRgb ground = shot.pixel(list.viewport()->geometry().right() - 1, list.viewport()->geometry().bottom() - 1);
    EXPECT_LT(first.top(), 8) << style;
    EXPECT_TRUE(InkIn(shot, first, ground)) << style;
  }
}

// A list filled in another style and switched to the report shows the
// report's rows: as high as in a list filled in the report, the items one
// under the other from the header down.
TEST_F(ViewStyles, TheReportAfterAnotherStyleHasTheReportsRows) {
  TFsShellList fresh(nullptr);
  ShowIn(fresh, work().string(), vsReport);
  for (TViewStyle style : {vsIcon, vsSmallIcon, vsList}) {
    TFsShellList list(nullptr);
    ShowIn(list, work().string(), style);
    list.SetViewStyle(vsReport);
    QApplication::processEvents();
    for (int row = 0; row < 3; ++row) EXPECT_EQ(ItemRect(list, row), ItemRect(fresh, row)) << style << " row " << row;
  }
}

// A drag out of a list, carried by a runner that drops where the test says
// (the offscreen platform has no drag loop of its own).
class DropInto {
 public:
  DropInto(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    old_ = SetDragRunner([this, target, at, button](QDrag& drag, Qt::DropActions allowed) {
      if (WhileDragging) WhileDragging();
      formats = drag.mimeData()->formats();
      ++drags;
      QDragEnterEvent enter(at, allowed, drag.mimeData(), button, {});
      QApplication::sendEvent(target, &enter);
      QDragMoveEvent move(at, allowed, drag.mimeData(), button, {});
      QApplication::sendEvent(target, &move);
      if (!move.isAccepted()) return Qt::IgnoreAction;
      // The button is let go over the target.
      QDropEvent drop(QPointF(at), allowed, drag.mimeData(), Qt::NoButton, {});
      QApplication::sendEvent(target, &drop);
      return result = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
  }
  ~DropInto() { SetDragRunner(old_); }
  std::function<void()> WhileDragging;  // looks at the screen as the drag starts
  QStringList formats;
  int drags = 0;
  Qt::DropAction result = Qt::IgnoreAction;

 private:
  TDragRunner old_;
};

// Presses on a row (at its middle, or at X) and moves the mouse far enough
// to start a drag.
void DragRow(TFsCustomShellList& list, int row, int x = -1) {
  const QPoint from = x < 0 ? RowCentre(list, row) : QPoint(x, RowCentre(list, row).y());
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
  QPoint to = from;
  // The first move makes a drag of the press, the next one starts it.
  for (int step = 0; step < 2; ++step) {
    to += QPoint(QApplication::startDragDistance() + 10, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), list.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
  }
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
}

// Presses the right button at a point of a view's viewport (through its
// window, as the window system sends it) and moves it far enough to drag.
void RightDrag(QWidget* viewport, QPoint from) {
  QWidget* top = viewport->window();
  QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, viewport->mapTo(top, from));
  QPoint to = from;
  for (int step = 0; step < 2; ++step) {
    to += QPoint(QApplication::startDragDistance() + 10, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, viewport->mapTo(top, to));
}

// The captions of a menu's commands, the bold one marked with "*".
std::vector<std::string> MenuCaptions(QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) out.push_back(a->text().toStdString() + (a->font().bold() ? "*" : ""));
  return out;
}

TEST_F(ShellViews, ItemsDraggedOutLandInAnotherListsFolderItem) {
  WriteFile(work() / "moving.txt", "m");
  fs::create_directories(dir_.path() / "other/target");
  TFsShellList source(nullptr), target(nullptr);
  ShowIn(source, work().string(), vsList);
  ShowIn(target, (dir_.path() / "other").string(), vsList);
  DropInto runner(target.viewport(), RowCentre(target, RowOf(target, "target")));
  DragRow(source, RowOf(source, "moving.txt"));
  ASSERT_FALSE(runner.formats.isEmpty());
  EXPECT_EQ(runner.formats.first(), kShellIdListMime);  // the ID-list array comes first
  EXPECT_TRUE(runner.formats.contains(kUriListMime));
  EXPECT_EQ(ReadAll(dir_.path() / "other/target/moving.txt"), "m");
  // The drop answered: the list brought itself up to date at once.
  EXPECT_EQ(RowOf(source, "moving.txt"), -1);
}

TEST_F(ShellViews, ALeftDragOntoEmptySpaceOfItsOwnListDoesNothing) {
  WriteFile(work() / "stay.txt", "s");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  DropInto runner(list.viewport(), QPoint(150, 180));
  DragRow(list, 0);
  EXPECT_EQ(ReadAll(work() / "stay.txt"), "s");
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"stay.txt"}));
}

// Menus as the user sees them: what each right click offered.
template <class Base>
class RecordingMenus : public Base {
 public:
  using Base::Base;
  std::vector<std::vector<std::string>> shown;
  int answer = 0;
  int TrackShellMenu(const std::vector<TShellMenuItem>& items, QPoint) override {
    std::vector<std::string> captions;
    for (const auto& i : items)
      if (!i.Separator) captions.push_back(i.Caption);
    shown.push_back(captions);
    return answer;
  }
};

bool Has(const std::vector<std::string>& captions, const std::string& c) {
  return std::find(captions.begin(), captions.end(), c) != captions.end();
}

// Does what a user does in the next popup menu as soon as it shows.
class WhenMenuShows {
 public:
  explicit WhenMenuShows(std::function<void(QMenu*)> act) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this, act = std::move(act)] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll_.stop();
      shown = true;
      act(menu);
    });
    poll_.start();
  }
  bool shown = false;

 private:
  QTimer poll_;
};

TEST_F(ShellViews, RightClickShowsOneMenuForTheSelectionAndNoneWithout) {
  WriteFile(work() / "a.txt", "");
  WriteFile(work() / "b.txt", "");
  RecordingMenus<TFsShellList> list(nullptr);
  ShowIn(list, work().string(), vsList);
  // Empty space, nothing selected: no menu.
  ClickAt(list.viewport(), QPoint(150, 180), Qt::RightButton);
  EXPECT_TRUE(list.shown.empty());
  ClickAt(list.viewport(), RowCentre(list, 0));
  ClickAt(list.viewport(), RowCentre(list, 1), Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(list.SelectedCount(), 2);
  ClickAt(list.viewport(), RowCentre(list, 1), Qt::RightButton);
  ASSERT_EQ(list.shown.size(), 1u);
  EXPECT_TRUE(Has(list.shown[0], "&Delete"));
}

TEST_F(ShellViews, RenameFromTheMenuEditsInPlace) {
  WriteFile(work() / "old.txt", "x");
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsList);
  ClickAt(list.viewport(), RowCentre(list, 0));
  WhenMenuShows rename([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_M); });  // "Rena&me"
  ClickAt(list.viewport(), RowCentre(list, 0), Qt::RightButton);
  EXPECT_TRUE(rename.shown);
  auto* editor = list.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "new.txt");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(ReadAll(work() / "new.txt"), "x");
}

// Every row as the list shows it: name, size, type and time.
std::vector<std::string> ShownRows(TFsCustomShellList& list) {
  std::vector<std::string> out;
  for (int row = 0; row < list.Count(); ++row) {
    std::string line;
    for (int column = 0; column < 4; ++column) line += (column ? " | " : "") + list.Cell(row, column);
    out.push_back(line);
  }
  return out;
}

// A file written or replaced under its own name, or turned into a folder,
// while the list shows it: every road that refreshes the list shows it as
// it is now, as a new list of the folder does (not only F5).
TEST_F(ShellViews, EveryRefreshShowsEachFileAsItIs) {
  fs::create_directories(dir_.path() / "elsewhere");
  std::error_code ec;
  struct Road {
    const char* name;
    std::function<void(TFsShellList&)> refresh;
  };
  const Road roads[] = {
      {"the watcher sees a file made beside them",
       [&](TFsShellList& l) {
         WriteFile(work() / "made.txt", "m");
         ASSERT_TRUE(QTest::qWaitFor([&] { return l.DelayedRefreshWaiting(); }, 30000));
         TTimer::AdvanceTimers(2000);
       }},
      {"Del on a file beside them",
       [&](TFsShellList& l) {
         ClickAt(l.viewport(), RowCentre(l, RowOf(l, "beside.txt")));
         QTest::keyClick(&l, Qt::Key_Delete);
       }},
      {"the menu's Delete on a file beside them",
       [&](TFsShellList& l) {
         ClickAt(l.viewport(), RowCentre(l, RowOf(l, "beside.txt")));
         WhenMenuShows del([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_D); });
         ClickAt(l.viewport(), RowCentre(l, RowOf(l, "beside.txt")), Qt::RightButton);
         EXPECT_TRUE(del.shown);
       }},
      {"the watcher sees a file beside them renamed",
       [&](TFsShellList& l) {
         fs::rename(work() / "beside.txt", work() / "renamed.txt");
         ASSERT_TRUE(QTest::qWaitFor([&] { return l.DelayedRefreshWaiting(); }, 30000));
         TTimer::AdvanceTimers(2000);
       }},
      {"F5", [&](TFsShellList& l) { QTest::keyClick(&l, Qt::Key_F5); }},
      {"Ctrl+V of a file copied elsewhere",
       [&](TFsShellList& l) {
         WriteFile(dir_.path() / "elsewhere/pasted.txt", "p");
         TFsShellList source(nullptr);
         ShowIn(source, (dir_.path() / "elsewhere").string(), vsList);
         ClickAt(source.viewport(), RowCentre(source, RowOf(source, "pasted.txt")));
         QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
         ClickAt(l.viewport(), RowCentre(l, 0));
         QTest::keyClick(&l, Qt::Key_V, Qt::ControlModifier);
       }},
      {"a file of its name dropped onto the list, replacing it",
       [&](TFsShellList& l) {
         WriteFile(dir_.path() / "elsewhere/grown.txt", std::string(5000, 'n'));
         ScriptedInteraction script;
         ScopedInteraction scoped(&script);
         script.AnswerMessage(mrYes);
         DropFiles(l.viewport(), QPoint(l.viewport()->width() / 2, l.viewport()->height() - 10),
                   {dir_.path() / "elsewhere/grown.txt"});
         EXPECT_EQ(script.Texts(ScriptedInteraction::kMessage).size(), 1u) << "the replace question";
       }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    fs::remove_all(work(), ec);
    fs::create_directories(work());
    WriteFile(work() / "grown.txt", "g");
    WriteFile(work() / "beside.txt", "b");
    WriteFile(work() / "swapped", "s");
    WriteFile(work() / "stays.txt", "s");
    const auto earlier = fs::last_write_time(work() / "stays.txt") - std::chrono::hours(24 * 400);
    fs::last_write_time(work() / "grown.txt", earlier);
    TTimer::SetManualTicking(true);
    TFsShellList list(nullptr);
    ShowIn(list, work().string(), vsReport);
    list.resize(700, 250);
    ASSERT_EQ(list.Cell(RowOf(list, "grown.txt"), 1), "1KB");
    // Changed on disk under the same names: grown and written now; a file
    // turned into a folder.
    WriteFile(work() / "grown.txt", std::string(3000, 'g'));
    fs::remove(work() / "swapped");
    fs::create_directory(work() / "swapped");
    r.refresh(list);
    QApplication::processEvents();
    TFsShellList fresh(nullptr);
    fresh.SetViewStyle(vsReport);
    fresh.Folder().SetPath(work().string());
    EXPECT_EQ(ShownRows(list), ShownRows(fresh));
    TTimer::SetManualTicking(false);
  }
}

// ---------------------------------------------------------------------------
// The folder tree

TEST_F(ShellViews, TheRootsMenuHasNoSendTo) {
  fs::create_directories(work() / "base/child");
  RecordingMenus<TFsShellTree> tree(nullptr);
  tree.resize(300, 200);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  ClickAt(tree.viewport(), tree.visualItemRect(tree.RootNode()).center(), Qt::RightButton);
  ClickAt(tree.viewport(), tree.visualItemRect(tree.FindChild(tree.RootNode(), "child")).center(), Qt::RightButton);
  ASSERT_EQ(tree.shown.size(), 2u);
  EXPECT_FALSE(Has(tree.shown[0], "Se&nd To"));
  EXPECT_TRUE(Has(tree.shown[1], "Se&nd To"));
}

std::vector<std::string> PathOfNodes(QTreeWidgetItem* node) {
  std::vector<std::string> out;
  for (; node; node = node->parent()) out.insert(out.begin(), node->text(0).toStdString());
  return out;
}

TEST_F(ShellViews, SetSelectedPathExpandsDownToTheFolder) {
  fs::create_directories(work() / "base/alpha/beta/gamma");
  fs::create_directories(work() / "base/other");
  WriteFile(work() / "base/alpha/beta/gamma/page.htm", "");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.SetShellList(&list);
  tree.SetSelectedPath((work() / "base/alpha/beta/gamma").string());
  ASSERT_NE(tree.currentItem(), nullptr);
  EXPECT_EQ(PathOfNodes(tree.currentItem()), (std::vector<std::string>{"base", "alpha", "beta", "gamma"}));
  EXPECT_TRUE(tree.currentItem()->parent()->isExpanded());
  EXPECT_EQ(tree.SelectedFolder().GetPath(), (work() / "base/alpha/beta/gamma").string());
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base/alpha/beta/gamma").string());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"page.htm"}));

  // A folder that does not exist, and an unparsable text: the root.
  for (const std::string& bad : {(work() / "base/missing").string(), std::string("::no path::")}) {
    tree.SetSelectedPath((work() / "base/alpha").string());
    tree.SetSelectedPath(bad);
    EXPECT_EQ(tree.currentItem(), tree.RootNode()) << bad;
  }
}

TEST_F(ShellViews, PathOutsideTheBaseSelectsTheRootNeverAFolderInside) {
  // Same names inside and outside the base folder.
  fs::create_directories(work() / "base/docs/alpha");
  fs::create_directories(work() / "else/docs/alpha");
  TFsShellTree tree(nullptr);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.SetSelectedPath((work() / "base/docs").string());
  ASSERT_NE(tree.currentItem(), tree.RootNode());
  tree.SetSelectedPath((work() / "else/docs/alpha").string());
  EXPECT_EQ(tree.currentItem(), tree.RootNode());
  // Nothing below the base was walked for it.
  ASSERT_EQ(tree.RootNode()->childCount(), 1);
  EXPECT_EQ(tree.RootNode()->child(0)->childCount(), 0);
  // A base folder's sibling with the base's name as a prefix is outside too.
  fs::create_directories(work() / "base2/docs");
  tree.SetSelectedPath((work() / "base2/docs").string());
  EXPECT_EQ(tree.currentItem(), tree.RootNode());
}

// Whether the tree shows a node, and an expand button left of it, as drawn.
bool NodeShows(TFsShellTree& tree, QTreeWidgetItem* node) {
  const QRect r = node ? tree.visualItemRect(node) : QRect();
  return r.isValid() && tree.viewport()->rect().contains(r.center());
}

bool ShowsExpandButton(TFsShellTree& tree, QTreeWidgetItem* node) {
  if (!NodeShows(tree, node)) return false;
  const QRect r = tree.visualItemRect(node);
  const QImage shot = tree.viewport()->grab().toImage();
  const QRgb ground = shot.pixel(tree.viewport()->width() - 2, r.center().y());
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = std::max(0, r.left() - tree.indentation()); x < r.left(); ++x) ink += shot.pixel(x, y) != ground;
  return ink > 4;
}

void ShowTree(TFsShellTree& tree, const fs::path& base) {
  tree.resize(300, 300);
  tree.BaseFolder().SetPath(base.string());
  tree.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
}

// Lets the tree take the watcher's notice and run its refresh.
bool TreeRefreshedAfterNotice(TFsShellTree& tree) {
  if (!QTest::qWaitFor([&] { return tree.TimerWaiting() && tree.TimerTag() == 2; }, 5000)) return false;
  TTimer::AdvanceTimers(tree.TimerInterval());
  return true;
}

// The width of the ink of a text in a rectangle of a picture: from the
// first to the last column with a dark stroke (right of Left).
int InkWidth(const QImage& picture, QRect r, int left) {
  int first = -1, last = -1;
  for (int x = std::max(r.left(), left); x <= r.right() && x < picture.width(); ++x)
    for (int y = r.top(); y <= r.bottom() && y < picture.height(); ++y)
      if (qGray(picture.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

QAction* ActionNamed(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (QString(a->text()).remove('&') == caption) return a;
  return nullptr;
}

// The item menus of the list and the tree, opened by the right button: the
// entries of their Send To submenu are set in the menu's font, as its other
// items are: an entry named "Rename" is as wide as the menu's own "Rename".
TEST_F(ShellViews, SendToEntriesAreSetInTheMenusFont) {
  const std::string sendTo = GetSpecialFolderPath(CSIDL_SENDTO);
  ASSERT_FALSE(sendTo.empty());
  for (const char* name : {"Archive.desktop", "Rename.desktop"})
    std::ofstream(sendTo + "/" + name) << "[Desktop Entry]\nType=Application\nExec=true\n";
  fs::create_directories(work() / "base/folder");
  WriteFile(work() / "base/file.txt", "f");
  TFsShellTree tree(nullptr);
  ShowTree(tree, work() / "base");
  tree.expandItem(tree.RootNode());
  TFsShellList list(nullptr);
  ShowIn(list, (work() / "base").string(), vsList);
  QApplication::processEvents();
  struct View {
    const char* name;
    QWidget* viewport;
    QPoint at;
  };
  const View views[] = {
      {"list", list.viewport(), RowCentre(list, RowOf(list, "file.txt"))},
      {"tree", tree.viewport(), tree.visualItemRect(tree.FindChild(tree.RootNode(), "folder")).center()},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    ClickAt(v.viewport, v.at);
    QImage menuPicture, entriesPicture;
    QRect menuRename, entryRename;
    QTimer poll;
    poll.setInterval(10);
    QPointer<QMenu> menu;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!open) return;
      if (!menu) {
        // The item menu: "Se&nd To" by its letter.
        menu = open;
        QTest::keyClick(open, Qt::Key_N);
        return;
      }
      if (open == menu) return;
      poll.stop();
      QAction* own = ActionNamed(menu, "Rename");
      QAction* entry = ActionNamed(open, "Rename");
      if (own && entry) {
        menuPicture = menu->grab().toImage();
        entriesPicture = open->grab().toImage();
        menuRename = menu->actionGeometry(own);
        entryRename = open->actionGeometry(entry);
      }
      QTest::keyClick(open, Qt::Key_Escape);
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start();
    ClickAt(v.viewport, v.at, Qt::RightButton);
    poll.stop();
    ASSERT_FALSE(menuPicture.isNull()) << "no Send To submenu with \"Rename\" showed";
    // The entry's name right of its icon.
    const int entryInk = InkWidth(entriesPicture, entryRename, entryRename.left() + 28);
    const int menuInk = InkWidth(menuPicture, menuRename, menuRename.left());
    EXPECT_GT(menuInk, 10);
    EXPECT_NEAR(entryInk, menuInk, 1) << "\"Rename\" in Send To is set in another font than the menu's";
  }
}

TEST_F(ShellViews, FolderWithoutSubfoldersLosesItsButton) {
  fs::create_directories(work() / "base/leaf");
  fs::create_directories(work() / "base/branch/twig");
  fs::create_directories(work() / "base/.hidden");
  TFsShellTree tree(nullptr);
  ShowTree(tree, work() / "base");
  QTreeWidgetItem* root = tree.RootNode();
  // Hidden folders show with the default options.
  EXPECT_EQ(root->childCount(), 3);
  EXPECT_FALSE(ShowsExpandButton(tree, tree.FindChild(root, "leaf")));
  QTreeWidgetItem* branch = tree.FindChild(root, "branch");
  EXPECT_TRUE(ShowsExpandButton(tree, branch));
  // Its twig has no subfolder: no button once it shows.
  branch->setExpanded(true);
  EXPECT_FALSE(ShowsExpandButton(tree, tree.FindChild(branch, "twig")));
  tree.SetOptions(tree.Options() & ~ShellTreeOption(ptstoShowHidden));
  tree.Fill();
  EXPECT_EQ(tree.RootNode()->childCount(), 2);
}

TEST_F(ShellViews, FoldersMadeWhileTheTreeShowsAppearEvenUnderNodesThatHadNone) {
  fs::create_directories(work() / "base");
  WriteFile(work() / "base/index.htm", "");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.SetShellList(&list);
  ShowTree(tree, work() / "base");
  ASSERT_EQ(tree.RootNode()->childCount(), 0);
  TTimer::SetManualTicking(true);

  // Under the root, which had no subfolder.
  fs::create_directory(work() / "base/pages");
  ASSERT_TRUE(TreeRefreshedAfterNotice(tree));
  QTreeWidgetItem* pages = tree.FindChild(tree.RootNode(), "pages");
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(NodeShows(tree, pages));
  EXPECT_FALSE(ShowsExpandButton(tree, pages));

  // Under a folder shown without a button: it gains one.
  fs::create_directory(work() / "base/pages/old");
  ASSERT_TRUE(TreeRefreshedAfterNotice(tree));
  EXPECT_TRUE(ShowsExpandButton(tree, pages));
  // A click on the button opens the folder.
  const QRect r = tree.visualItemRect(pages);
  ClickAt(tree.viewport(), QPoint(r.left() - tree.indentation() / 2, r.center().y()));
  QTreeWidgetItem* old = tree.FindChild(pages, "old");
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(NodeShows(tree, old));

  // Opened from the list, the folder shows selected in the tree.
  ClickAt(tree.viewport(), tree.visualItemRect(tree.RootNode()).center());
  ASSERT_EQ(list.Folder().GetPath(), (work() / "base").string());
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // The list follows the folder on disk a moment after its own notice.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (list.DelayedRefreshWaiting()) TTimer::AdvanceTimers(list.DelayedRefreshInterval());
        return RowOf(list, "pages") >= 0;
      },
      5000));
  const QPoint at = RowCentre(list, RowOf(list, "pages"));
  DoubleClickAt(list.viewport(), at);
  EXPECT_EQ(tree.currentItem(), pages);
  EXPECT_TRUE(NodeShows(tree, pages));
  EXPECT_TRUE(pages->isSelected());

  // Without watching, F5 brings what was made meanwhile.
  tree.SetOptions(tree.Options() & ~ShellTreeOption(ptstoDynamicRefresh));
  fs::create_directory(work() / "base/pages/old/older");
  fs::create_directory(work() / "base/more");
  ClickAt(tree.viewport(), tree.visualItemRect(tree.RootNode()).center());
  QTest::keyClick(&tree, Qt::Key_F5);
  EXPECT_TRUE(NodeShows(tree, tree.FindChild(tree.RootNode(), "more")));
  // The open folder stays open as the new one is sorted in.
  EXPECT_TRUE(ShowsExpandButton(tree, old));
}

TEST_F(ShellViews, ArrowKeysUpdateTheListHalfASecondLaterClicksAtOnce) {
  fs::create_directories(work() / "base/one");
  fs::create_directories(work() / "base/two");
  WriteFile(work() / "base/two/in-two.txt", "");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.resize(300, 300);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.SetShellList(&list);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  TTimer::SetManualTicking(true);
  QTreeWidgetItem* one = tree.FindChild(tree.RootNode(), "one");
  QTreeWidgetItem* two = tree.FindChild(tree.RootNode(), "two");
  ClickAt(tree.viewport(), tree.visualItemRect(one).center());
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base/one").string());
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(tree.currentItem(), two);
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base/one").string());
  TTimer::AdvanceTimers(499);
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base/one").string());
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base/two").string());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"in-two.txt"}));
}

TEST_F(ShellViews, F2RenameReachesNodeSelectedFolderAndList) {
  fs::create_directories(work() / "base/drafts");
  WriteFile(work() / "base/drafts/a.htm", "");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.resize(300, 300);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.SetShellList(&list);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  QTreeWidgetItem* drafts = tree.FindChild(tree.RootNode(), "drafts");
  ClickAt(tree.viewport(), tree.visualItemRect(drafts).center());
  QTest::keyClick(&tree, Qt::Key_F2);
  auto* editor = tree.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "final");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor hands its text over queued
  EXPECT_TRUE(fs::is_directory(work() / "base/final"));
  EXPECT_FALSE(fs::exists(work() / "base/drafts"));
  EXPECT_EQ(drafts->text(0), "final");
  EXPECT_EQ(tree.SelectedFolder().GetPath(), (work() / "base/final").string());
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base/final").string());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.htm"}));
  // The root cannot be renamed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ClickAt(tree.viewport(), tree.visualItemRect(tree.RootNode()).center());
  QTest::keyClick(&tree, Qt::Key_F2);
  EXPECT_EQ(tree.findChild<QLineEdit*>(), nullptr);
}

TEST_F(ShellViews, DeletedFolderLeavesTheTreeAndItsParentIsSelected) {
  fs::create_directories(work() / "base/old/inner");
  TFsShellTree tree(nullptr);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.SetSelectedPath((work() / "base/old/inner").string());
  TTimer::SetManualTicking(true);
  fs::remove_all(work() / "base/old/inner");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree.TimerWaiting(); }, 30000));
  EXPECT_EQ(tree.TimerTag(), 2);
  TTimer::AdvanceTimers(tree.TimerInterval());
  EXPECT_EQ(PathOfNodes(tree.currentItem()), (std::vector<std::string>{"base", "old"}));
  EXPECT_EQ(tree.currentItem()->childCount(), 0);
}

// The selected folder that is its parent's only child, deleted with Del in
// the tree or removed on disk: the tree selects the parent and the linked
// list shows the parent's files with it.
TEST_F(ShellViews, TheOnlyChildFolderDeletedLeavesTheListOnItsParent) {
  for (const bool onDisk : {false, true}) {
    const fs::path base = work() / (onDisk ? "disk" : "del");
    fs::create_directories(base / "pages/solo");
    WriteFile(base / "pages/index.htm", "i");
    WriteFile(base / "pages/solo/in.htm", "s");
    TFsShellTree tree(nullptr);
    TFsShellList list(nullptr);
    tree.SetShellList(&list);
    ShowTree(tree, base);
    QTreeWidgetItem* pages = tree.FindChild(tree.RootNode(), "pages");
    ASSERT_NE(pages, nullptr);
    pages->setExpanded(true);
    QApplication::processEvents();
    QTreeWidgetItem* solo = tree.FindChild(pages, "solo");
    ASSERT_NE(solo, nullptr);
    ClickAt(tree.viewport(), tree.visualItemRect(solo).center());
    ASSERT_EQ(tree.currentItem(), solo);
    ASSERT_EQ(list.Folder().GetPath(), (base / "pages/solo").string());
    if (onDisk) {
      TTimer::SetManualTicking(true);
      fs::remove_all(base / "pages/solo");
      ASSERT_TRUE(TreeRefreshedAfterNotice(tree));
    } else {
      QTest::keyClick(&tree, Qt::Key_Delete);
      ASSERT_FALSE(fs::exists(base / "pages/solo"));
    }
    EXPECT_EQ(tree.currentItem(), pages) << onDisk;
    EXPECT_EQ(tree.SelectedFolder().GetPath(), (base / "pages").string()) << onDisk;
    EXPECT_EQ(list.Folder().GetPath(), (base / "pages").string()) << "the list stayed on the deleted folder";
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"index.htm"})) << onDisk;
    TTimer::SetManualTicking(false);
  }
}

TEST_F(ShellViews, ALinkOutOfTheTreesBaseLeavesTheListOnTheRoot) {
  fs::create_directories(work() / "base");
  fs::create_directories(dir_.path() / "outside/secret");
  fs::create_directory_symlink(dir_.path() / "outside", work() / "base/away");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.SetShellList(&list);
  ShowIn(list, (work() / "base").string(), vsList);
  const QPoint at = RowCentre(list, RowOf(list, "away"));
  DoubleClickAt(list.viewport(), at);
  EXPECT_EQ(tree.currentItem(), tree.RootNode());
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base").string());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"away"}));
}

TEST_F(ShellViews, TheTreesMenuHintsTheHighlightedCommand) {
  fs::create_directories(work() / "base/child");
  TFsShellTree tree(nullptr);
  tree.resize(300, 200);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  std::vector<std::string> hints;
  tree.OnPopupHint = [&](TFsCustomShellTree*, const std::string& h) { hints.push_back(h); };
  // Down to its first command, then away.
  WhenMenuShows look([](QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  ClickAt(tree.viewport(), tree.visualItemRect(tree.FindChild(tree.RootNode(), "child")).center(), Qt::RightButton);
  EXPECT_TRUE(std::any_of(hints.begin(), hints.end(), [](const std::string& h) { return !h.empty(); }));
}

TEST_F(ShellViews, TreeEventsSeeNodesComeGoAndPaint) {
  fs::create_directories(work() / "base/keep");
  fs::create_directories(work() / "base/gone/inner");
  std::vector<std::string> inserted, deleted;  // outlive the tree, which reports its nodes as it goes
  TFsShellTree tree(nullptr);
  tree.resize(300, 200);
  tree.OnInsertItem = [&](TFsCustomShellTree* t, QTreeWidgetItem* n) { inserted.push_back(t->NodePath(n)); };
  tree.OnDeleteItem = [&](TFsCustomShellTree*, QTreeWidgetItem*, TFsShTreeData* d) { deleted.push_back(d->Path()); };
  // The node of "keep" is painted yellow.
  tree.OnCustomDrawSh = [](TFsCustomShellTree*, TFsCustomDraw& cd, QTreeWidgetItem*, TFsShTreeData* d) {
    if (d && d->Path().size() > 5 && d->Path().substr(d->Path().size() - 5) == "/keep") cd.Brush.Color = clYellow;
  };
  tree.BaseFolder().SetPath((work() / "base").string());
  EXPECT_EQ(inserted, (std::vector<std::string>{(work() / "base").string(), (work() / "base/gone").string(),
                                                (work() / "base/keep").string()}));
  tree.SetSelectedPath((work() / "base/gone/inner").string());
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  const QRect keep = tree.visualItemRect(tree.FindChild(tree.RootNode(), "keep"));
  const QImage shot = tree.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(keep.right() - 2, keep.center().y()), QColor(255, 255, 0));

  fs::remove_all(work() / "base/gone");
  QTest::keyClick(&tree, Qt::Key_F5);
  // Children are told of before their parent.
  EXPECT_EQ(deleted, (std::vector<std::string>{(work() / "base/gone/inner").string(), (work() / "base/gone").string()}));
  EXPECT_EQ(tree.currentItem(), tree.RootNode());
}

// An object dragged over the tree and held still within 20 pixels of its
// bottom edge scrolls the tree one line every 100 ms while the tree can
// scroll, with no further move of the pointer; leaving stops it.
TEST_F(ShellViews, ADragHeldStillNearTheTreesEdgeKeepsScrolling) {
  for (int i = 0; i < 40; ++i) fs::create_directories(work() / "base" / ("f" + std::to_string(100 + i)));
  WriteFile(work() / "file.txt", "f");
  TTimer::SetManualTicking(true);
  TFsShellTree tree(nullptr);
  tree.resize(300, 200);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  tree.expandItem(tree.RootNode());
  QApplication::processEvents();
  QScrollBar* bar = tree.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 4);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((work() / "file.txt").string()))});
  const QPoint nearBottom(60, tree.viewport()->height() - 8);
  QDragEnterEvent enter(nearBottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(tree.viewport(), &enter);
  QDragMoveEvent move(nearBottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(tree.viewport(), &move);
  const int start = bar->value();
  for (int step = 1; step <= 3; ++step) {
    TTimer::AdvanceTimers(kAutoScrollMs);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), start + step * bar->singleStep())) << step;
  }
  QDragLeaveEvent leave;
  QApplication::sendEvent(tree.viewport(), &leave);
  const int left = bar->value();
  TTimer::AdvanceTimers(5 * kAutoScrollMs);
  EXPECT_EQ(bar->value(), left) << "leaving stops the scrolling";
}

// The file list likewise: held still near its right edge (a list that
// flows sideways) or its bottom edge (report view), it steps one line
// every 100 ms with no move of the pointer; leaving or a drop stops it.
TEST_F(ShellViews, ADragHeldStillNearTheListsEdgeKeepsScrolling) {
  for (int i = 0; i < 200; ++i) WriteFile(work() / ("page" + std::to_string(100 + i) + ".htm"), "");
  WriteFile(dir_.path() / "dragged.txt", "d");
  TTimer::SetManualTicking(true);
  for (const TViewStyle style : {vsList, vsReport}) {
    SCOPED_TRACE(style == vsList ? "list" : "report");
    TFsShellList list(nullptr);
    ShowIn(list, work().string(), style);
    QApplication::processEvents();
    QScrollBar* bar = style == vsList ? list.horizontalScrollBar() : list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 4);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir_.path() / "dragged.txt").string()))});
    const QSize area = list.viewport()->size();
    const QPoint nearEdge =
        style == vsList ? QPoint(area.width() - 9, area.height() / 2) : QPoint(60, area.height() - 8);
    QDragEnterEvent enter(nearEdge, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(nearEdge, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &move);
    const int start = bar->value();
    for (int step = 1; step <= 3; ++step) {
      TTimer::AdvanceTimers(kAutoScrollMs);
      EXPECT_EQ(bar->value(), std::min(bar->maximum(), start + step * bar->singleStep())) << step;
    }
    if (style == vsList) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(list.viewport(), &leave);
    } else {
      QDropEvent drop(nearEdge, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
      QApplication::sendEvent(list.viewport(), &drop);
    }
    const int ended = bar->value();
    TTimer::AdvanceTimers(5 * kAutoScrollMs);
    EXPECT_EQ(bar->value(), ended) << "leaving or dropping stops the scrolling";
  }
}

TEST_F(ShellViews, TreeDropOnAFolderNodeAndNotOnTheRoot) {
  fs::create_directories(work() / "base/target");
  WriteFile(work() / "file.txt", "f");
  TFsShellTree tree(nullptr);
  tree.resize(300, 300);
  tree.BaseFolder().SetPath((work() / "base").string());
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((work() / "file.txt").string()))});
  const QPoint onRoot = tree.visualItemRect(tree.RootNode()).center();
  QDragEnterEvent enter(onRoot, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(tree.viewport(), &enter);
  EXPECT_EQ(tree.DropHighlighted(), nullptr);
  QDragLeaveEvent leave;
  QApplication::sendEvent(tree.viewport(), &leave);

  const QPoint onTarget = tree.visualItemRect(tree.FindChild(tree.RootNode(), "target")).center();
  DropFiles(tree.viewport(), onTarget, {work() / "file.txt"});
  EXPECT_EQ(ReadAll(work() / "base/target/file.txt"), "f");
  EXPECT_FALSE(fs::exists(work() / "file.txt"));
}

// A right-button drag shows the drop menu at the target: what the user
// picks there is done, Cancel does nothing; no item menu shows at the end.
TEST_F(ShellViews, RightDragsFromTheListAskAtTheTarget) {
  WriteFile(work() / "page.htm", "p");
  fs::create_directories(dir_.path() / "other/target");
  RecordingMenus<TFsShellList> source(nullptr);
  TFsShellList target(nullptr);
  ShowIn(source, work().string(), vsList);
  ShowIn(target, (dir_.path() / "other").string(), vsList);
  DropInto runner(target.viewport(), RowCentre(target, RowOf(target, "target")), Qt::RightButton);
  struct Case {
    Qt::Key key;
    bool copied;
  } cases[] = {{Qt::Key_Escape, false}, {Qt::Key_C, true}};
  for (const Case& c : cases) {
    std::vector<std::string> offered;
    WhenMenuShows pick([&](QMenu* menu) {
      offered = MenuCaptions(menu);
      QTest::keyClick(menu, c.key);
    });
    RightDrag(source.viewport(), RowCentre(source, RowOf(source, "page.htm")));
    // The drop answers at once; the menu shows as soon as the drag is over.
    EXPECT_EQ(runner.result, Qt::IgnoreAction) << c.key;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick.shown; }, 5000)) << c.key;
    // Moving is what the keys would do on one disk: it is the default.
    EXPECT_EQ(offered, (std::vector<std::string>{"&Copy Here", "&Move Here*", "Create &Link Here", "Cancel"}));
    EXPECT_EQ(fs::exists(dir_.path() / "other/target/page.htm"), c.copied) << c.key;
  }
  EXPECT_EQ(runner.drags, 2);
  EXPECT_EQ(ReadAll(work() / "page.htm"), "p");
  EXPECT_TRUE(source.shown.empty()) << "a drag shows no menu of the item";
  // A right click without a drag still shows the item's menu.
  ClickAt(source.viewport(), RowCentre(source, RowOf(source, "page.htm")), Qt::RightButton);
  EXPECT_EQ(source.shown.size(), 1u);
  EXPECT_EQ(runner.drags, 2);
}

TEST_F(ShellViews, RightDragOfATreeNodeMovesItWhereTheUserSays) {
  fs::create_directories(work() / "base/child");
  WriteFile(work() / "base/child/in.htm", "i");
  fs::create_directories(dir_.path() / "other/target");
  RecordingMenus<TFsShellTree> tree(nullptr);
  ShowTree(tree, work() / "base");
  TFsShellList target(nullptr);
  ShowIn(target, (dir_.path() / "other").string(), vsList);
  DropInto runner(target.viewport(), RowCentre(target, RowOf(target, "target")), Qt::RightButton);
  TTimer::SetManualTicking(true);
  WhenMenuShows pick([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_M); });
  RightDrag(tree.viewport(), tree.visualItemRect(tree.FindChild(tree.RootNode(), "child")).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pick.shown; }, 5000));
  EXPECT_EQ(ReadAll(dir_.path() / "other/target/child/in.htm"), "i");
  EXPECT_FALSE(fs::exists(work() / "base/child"));
  // The tree follows the folder that went.
  ASSERT_TRUE(TreeRefreshedAfterNotice(tree));
  EXPECT_EQ(tree.FindChild(tree.RootNode(), "child"), nullptr);
  EXPECT_TRUE(tree.shown.empty());
  // The root is not dragged.
  RightDrag(tree.viewport(), tree.visualItemRect(tree.RootNode()).center());
  EXPECT_EQ(runner.drags, 1);
}

// Presses a button on a tree node and moves it far enough to drag.
void DragNode(TFsShellTree& tree, QTreeWidgetItem* node, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    RightDrag(tree.viewport(), tree.visualItemRect(node).center());
    return;
  }
  const QPoint from = tree.visualItemRect(node).center();
  QTest::mousePress(tree.viewport(), button, {}, from);
  QPoint to = from;
  for (int step = 0; step < 2; ++step) {
    to += QPoint(0, QApplication::startDragDistance() + 10);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), tree.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton, button,
                     Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
  }
  QTest::mouseRelease(tree.viewport(), button, {}, to);
}

// Pressing a folder only marks it: a folder dragged from the tree, with
// either button, lands on a folder the linked list shows, and the list keeps
// showing what it showed all through the drag.
TEST_F(ShellViews, AFolderDraggedFromTheTreeLandsOnWhatTheListShows) {
  struct Case {
    Qt::MouseButton button;
    const char* folder;
  } cases[] = {{Qt::LeftButton, "left"}, {Qt::RightButton, "right"}};
  for (const Case& c : cases) {
    fs::create_directories(work() / "base" / c.folder);
    WriteFile(work() / "base" / c.folder / "in.htm", "i");
    fs::create_directories(work() / "base/target");
    TFsShellTree tree(nullptr);
    TFsShellList list(nullptr);
    tree.SetShellList(&list);
    ShowTree(tree, work() / "base");
    list.resize(300, 200);
    list.SetViewStyle(vsList);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.Folder().GetPath(), (work() / "base").string());
    QTreeWidgetItem* dragged = tree.FindChild(tree.RootNode(), c.folder);
    ASSERT_NE(dragged, nullptr);
    DropInto runner(list.viewport(), RowCentre(list, RowOf(list, "target")), c.button);
    std::string listShowed;
    bool marked = false, selected = true;
    runner.WhileDragging = [&] {
      listShowed = list.Folder().GetPath();
      marked = tree.DropHighlighted() == dragged;
      selected = tree.currentItem() == dragged;
    };
    WhenMenuShows pick([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_M); });
    DragNode(tree, dragged, c.button);
    ASSERT_EQ(runner.drags, 1) << c.folder;
    EXPECT_EQ(listShowed, (work() / "base").string()) << c.folder;
    EXPECT_TRUE(marked) << c.folder << ": the dragged node is marked";
    EXPECT_FALSE(selected) << c.folder << ": and not selected";
    if (c.button == Qt::RightButton) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return pick.shown; }, 5000));
    }
    EXPECT_EQ(ReadAll(work() / "base/target" / c.folder / "in.htm"), "i") << c.folder;
    EXPECT_FALSE(fs::exists(work() / "base" / c.folder)) << c.folder;
    EXPECT_EQ(tree.currentItem(), tree.RootNode()) << c.folder;
    EXPECT_EQ(tree.DropHighlighted(), nullptr) << c.folder;
  }
}

// The selected folder dragged onto another folder of the tree moves there;
// its node goes, and the selection, with the list, falls back to its parent.
TEST_F(ShellViews, TheSelectedFolderDraggedOntoAnotherMovesAndTheSelectionFallsBack) {
  fs::create_directories(work() / "base/moving");
  WriteFile(work() / "base/moving/in.htm", "i");
  fs::create_directories(work() / "base/target");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.SetShellList(&list);
  ShowTree(tree, work() / "base");
  QTreeWidgetItem* moving = tree.FindChild(tree.RootNode(), "moving");
  ClickAt(tree.viewport(), tree.visualItemRect(moving).center());
  ASSERT_EQ(tree.currentItem(), moving);
  ASSERT_EQ(list.Folder().GetPath(), (work() / "base/moving").string());
  DropInto runner(tree.viewport(), tree.visualItemRect(tree.FindChild(tree.RootNode(), "target")).center());
  DragNode(tree, moving, Qt::LeftButton);
  ASSERT_EQ(runner.drags, 1);
  EXPECT_EQ(ReadAll(work() / "base/target/moving/in.htm"), "i");
  EXPECT_EQ(tree.FindChild(tree.RootNode(), "moving"), nullptr);
  EXPECT_EQ(tree.currentItem(), tree.RootNode());
  EXPECT_EQ(list.Folder().GetPath(), (work() / "base").string());
}

// A click selects a folder and the list goes there at once; a click on its
// button only opens it; a right click opens the folder's menu and moves
// nothing, unless RightClickSelect is on.
TEST_F(ShellViews, ClicksSelectFoldersRightClicksOnlyWhenAskedTo) {
  fs::create_directories(work() / "base/pages/old");
  WriteFile(work() / "base/pages/p.htm", "");
  WriteFile(work() / "base/index.htm", "");
  const std::string base = (work() / "base").string(), pages = (work() / "base/pages").string();
  struct Case {
    bool rightClickSelect;
    Qt::MouseButton button;
    std::string listAfter;
    bool menu;
    bool onButton = false;
  } cases[] = {
      {false, Qt::RightButton, base, true},
      {true, Qt::RightButton, pages, true},
      {false, Qt::LeftButton, pages, false},
      {false, Qt::LeftButton, base, false, true},
  };
  for (const Case& c : cases) {
    RecordingMenus<TFsShellTree> tree(nullptr);
    TFsShellList list(nullptr);
    tree.RightClickSelect = c.rightClickSelect;
    tree.SetShellList(&list);
    ShowTree(tree, work() / "base");
    ASSERT_EQ(list.Folder().GetPath(), base);
    QTreeWidgetItem* node = tree.FindChild(tree.RootNode(), "pages");
    const QRect r = tree.visualItemRect(node);
    ASSERT_FALSE(node->isExpanded());
    ClickAt(tree.viewport(), c.onButton ? QPoint(r.left() - tree.indentation() / 2, r.center().y()) : r.center(),
            c.button);
    EXPECT_EQ(node->isExpanded(), c.onButton);
    EXPECT_EQ(list.Folder().GetPath(), c.listAfter) << c.rightClickSelect << " " << c.button;
    EXPECT_EQ(tree.currentItem() == node, c.listAfter == pages) << c.rightClickSelect << " " << c.button;
    EXPECT_EQ(tree.shown.size(), c.menu ? 1u : 0u) << c.rightClickSelect << " " << c.button;
  }
}

// A tree that has shown many folders still sees folders made in the last of
// them: its one watch covers everything below its base folder.
TEST_F(ShellViews, ATreeOfManyFoldersSeesNewFoldersInAnyOfThem) {
  for (int i = 0; i < 70; ++i) fs::create_directories(work() / "base" / ("f" + std::to_string(100 + i)) / "inner");
  TFsShellTree tree(nullptr);
  ShowTree(tree, work() / "base");
  QTreeWidgetItem* root = tree.RootNode();
  ASSERT_EQ(root->childCount(), 70);
  for (int i = 0; i < root->childCount(); ++i) root->child(i)->setExpanded(true);
  ASSERT_NE(tree.Watcher(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.Watcher()->Scanning(); }, 30000));
  TTimer::SetManualTicking(true);
  struct Case {
    const char* parent;
    const char* made;
  } cases[] = {{"f169/inner", "new"}, {"f100/inner", "first"}, {"f169", "beside"}};
  for (const Case& c : cases) {
    fs::create_directory(work() / "base" / c.parent / c.made);
    ASSERT_TRUE(TreeRefreshedAfterNotice(tree)) << c.parent;
    QTreeWidgetItem* node = root;
    for (const auto& part : fs::path(c.parent)) node = tree.FindChild(node, part.string());
    ASSERT_NE(node, nullptr) << c.parent;
    node->setExpanded(true);
    QTreeWidgetItem* made = tree.FindChild(node, c.made);
    ASSERT_NE(made, nullptr) << c.parent;
    tree.scrollToItem(made);
    EXPECT_TRUE(NodeShows(tree, made)) << c.parent;
  }
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// What a drag held over a shell view marks as its drop target is where a
// drop would go: a folder under the pointer, the next folder it moves to;
// nothing over empty space where a drop does nothing, nor once the drag has
// left the view; also while the drag is held still there and the view goes
// over its point again every 100 ms. (A node dragged out of the tree keeps
// its own mark wherever no other target is.)
TEST_F(ShellViews, ADragHeldStillMarksATargetOnlyWhereADropGoes) {
  fs::create_directories(work() / "base/alpha");
  fs::create_directories(work() / "base/beta");
  WriteFile(work() / "base/x.txt", "x");
  WriteFile(dir_.path() / "outside.txt", "o");
  TTimer::SetManualTicking(true);
  TFsShellTree tree(nullptr);
  ShowTree(tree, work() / "base");
  tree.expandItem(tree.RootNode());
  TFsShellList list(nullptr);
  ShowIn(list, (work() / "base").string(), vsList);
  QApplication::processEvents();

  const auto treeMark = [&] { return tree.DropHighlighted() ? tree.DropHighlighted()->text(0).toStdString() : ""; };
  const auto listMark = [&] { return list.DropHighlighted() >= 0 ? list.Caption(list.DropHighlighted()) : ""; };
  const auto nodeAt = [&](const char* name) {
    return tree.visualItemRect(tree.FindChild(tree.RootNode(), name)).center();
  };
  struct View {
    const char* name;
    QWidget* viewport;
    std::function<QPoint(const char*)> at;
    std::function<std::string()> mark;
  };
  const View views[] = {
      {"tree", tree.viewport(), nodeAt, treeMark},
      {"list", list.viewport(), [&](const char* name) { return RowCentre(list, RowOf(list, name)); }, listMark},
  };
  // Along the way: over alpha, on to beta, on to empty space, out of the
  // view; the marks seen, each after the drag was held there for 3 beats.
  const auto walk = [&](const View& v, const QMimeData* data) {
    std::vector<std::string> marks;
    const QPoint empty(150, v.viewport->height() - 40);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const auto hold = [&] {
      TTimer::AdvanceTimers(3 * kAutoScrollMs);
      marks.push_back(v.mark());
    };
    QDragEnterEvent enter(v.at("alpha"), actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(v.viewport, &enter);
    for (const QPoint p : {v.at("alpha"), v.at("beta"), empty}) {
      QDragMoveEvent move(p, actions, data, Qt::LeftButton, {});
      QApplication::sendEvent(v.viewport, &move);
      hold();
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(v.viewport, &leave);
    hold();
    return marks;
  };
  using Marks = std::vector<std::string>;
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    // A file dragged in from elsewhere.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir_.path() / "outside.txt").string()))});
    EXPECT_EQ(walk(v, &data), (Marks{"alpha", "beta", "", ""})) << "a drag from elsewhere";
    // Dragged out of the view itself (x.txt from the list, alpha from the tree).
    Marks marks;
    const TDragRunner old = SetDragRunner([&](QDrag& drag, Qt::DropActions) {
      marks = walk(v, drag.mimeData());
      return Qt::IgnoreAction;
    });
    if (v.viewport == list.viewport())
      DragRow(list, RowOf(list, "x.txt"));
    else
      DragNode(tree, tree.FindChild(tree.RootNode(), "alpha"), Qt::LeftButton);
    SetDragRunner(old);
    const Marks own =
        v.viewport == list.viewport() ? Marks{"alpha", "beta", "", ""} : Marks{"alpha", "beta", "alpha", "alpha"};
    EXPECT_EQ(marks, own) << "a drag out of the view itself";
  }
}

// Held still near any edge of the tree or the list, a drag scrolls one line
// on each tick of the 100-ms timer, the moves of the pointer in between
// adding none; held in the middle, nothing scrolls.
TEST_F(ShellViews, ADragHeldNearAnyEdgeScrollsOneLineABeat) {
  for (int i = 0; i < 40; ++i) fs::create_directories(work() / "base" / ("f" + std::to_string(100 + i)));
  for (int i = 0; i < 200; ++i) WriteFile(work() / ("page" + std::to_string(100 + i) + ".htm"), "");
  WriteFile(dir_.path() / "dragged.txt", "d");
  TTimer::SetManualTicking(true);
  TFsShellTree tree(nullptr);
  ShowTree(tree, work() / "base");
  tree.resize(300, 200);
  tree.expandItem(tree.RootNode());
  TFsShellList report(nullptr), flowing(nullptr);
  ShowIn(report, work().string(), vsReport);
  ShowIn(flowing, work().string(), vsList);
  QApplication::processEvents();
  struct Case {
    const char* name;
    QAbstractScrollArea* view;
    bool horizontal;
    int direction;  // +1: towards the end, -1: towards the start
  };
  const Case cases[] = {
      {"tree, bottom", &tree, false, +1},  {"tree, top", &tree, false, -1},     {"report, bottom", &report, false, +1},
      {"report, top", &report, false, -1}, {"list, right", &flowing, true, +1}, {"list, left", &flowing, true, -1},
  };
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir_.path() / "dragged.txt").string()))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QScrollBar* bar = c.horizontal ? c.view->horizontalScrollBar() : c.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10 * bar->singleStep());
    bar->setValue(c.direction > 0 ? 0 : bar->maximum());
    const QSize area = c.view->viewport()->size();
    const QPoint middle(area.width() / 2, area.height() / 2);
    const QPoint edge = c.horizontal ? QPoint(c.direction > 0 ? area.width() - 9 : 9, area.height() / 2)
                                     : QPoint(area.width() / 2, c.direction > 0 ? area.height() - 8 : 8);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(middle, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(c.view->viewport(), &enter);
    const auto moveTo = [&](QPoint p) {
      QDragMoveEvent move(p, actions, &data, Qt::LeftButton, {});
      QApplication::sendEvent(c.view->viewport(), &move);
    };
    moveTo(middle);
    const int start = bar->value();
    TTimer::AdvanceTimers(3 * kAutoScrollMs);
    EXPECT_EQ(bar->value(), start) << "held in the middle";
    // To the edge, and wiggled there every 10 ms for 10 beats.
    for (int ms = 0; ms < 10 * kAutoScrollMs; ms += 10) {
      moveTo(edge + QPoint(0, (ms / 10) % 2));
      TTimer::AdvanceTimers(10);
    }
    const int lines = (bar->value() - start) / bar->singleStep();
    EXPECT_EQ(c.direction * lines, 10) << "ten beats, ten lines";
    QDragLeaveEvent leave;
    QApplication::sendEvent(c.view->viewport(), &leave);
  }
}

// Over a list's empty space, away from its rows, a drag held near the left
// or right edge scrolls sideways one line a beat as it does over a row: a
// file from elsewhere, and a row dragged out of the list itself with either
// button, which has nowhere to drop there.
TEST_F(ShellViews, ADragHeldNearAnEdgeOverEmptySpaceScrollsToo) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(work() / name, "x");
  WriteFile(dir_.path() / "dragged.txt", "d");
  TTimer::SetManualTicking(true);
  TFsShellList list(nullptr);
  ShowIn(list, work().string(), vsReport);
  list.resize(200, 200);
  QApplication::processEvents();
  QScrollBar* bar = list.horizontalScrollBar();
  ASSERT_GE(bar->maximum(), 3 * bar->singleStep());
  const QSize area = list.viewport()->size();
  const int y = area.height() - 30;  // below the rows, away from the bottom edge
  ASSERT_EQ(list.itemAt(QPoint(area.width() / 2, y)), nullptr);
  struct Edge {
    const char* name;
    QPoint at;
    int direction;  // +1: towards the end, -1: towards the start
  };
  const Edge edges[] = {{"right edge", QPoint(area.width() - 9, y), +1}, {"left edge", QPoint(9, y), -1}};
  // Held at the edge for three beats: the lines scrolled, towards the edge.
  const auto hold = [&](const Edge& e, const QMimeData* data, Qt::MouseButton button) {
    bar->setValue(e.direction > 0 ? 0 : bar->maximum());
    const int start = bar->value();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(area.width() / 2, y), actions, data, button, {});
    QApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(e.at, actions, data, button, {});
    QApplication::sendEvent(list.viewport(), &move);
    TTimer::AdvanceTimers(3 * kAutoScrollMs);
    const int lines = e.direction * (bar->value() - start) / bar->singleStep();
    QDragLeaveEvent leave;
    QApplication::sendEvent(list.viewport(), &leave);
    return lines;
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    QMimeData outside;
    outside.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir_.path() / "dragged.txt").string()))});
    EXPECT_EQ(hold(e, &outside, Qt::LeftButton), 3) << "a file from elsewhere";
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      bar->setValue(0);
      int lines = -1;
      const TDragRunner old = SetDragRunner([&](QDrag& drag, Qt::DropActions) {
        lines = hold(e, drag.mimeData(), button);
        return Qt::IgnoreAction;
      });
      if (button == Qt::LeftButton)
        DragRow(list, 0, 20);
      else
        RightDrag(list.viewport(), QPoint(20, RowCentre(list, 0).y()));
      SetDragRunner(old);
      EXPECT_EQ(lines, 3) << "a row of the list dragged with the " << (button == Qt::LeftButton ? "left" : "right")
                          << " button";
    }
  }
}

// A file or folder copied and pasted into the folder it lies in comes back
// beside itself under a name of its own, by every road that copies there: the
// list's and the tree's Control+C and Control+V, and a right-button drag
// onto the empty space of its own list, "Copy Here" or "Create Link Here".
// Cut and pasted there, it stays as it was.
TEST_F(ShellViews, ACopyIntoItsOwnFolderTakesANewName) {
  fs::create_directories(work() / "base/alpha/inner");
  WriteFile(work() / "base/alpha/inner/in.txt", "i");
  WriteFile(work() / "base/notes.txt", "n");
  WriteFile(work() / "base/README", "r");
  WriteFile(work() / "base/.hidden", "h");
  TFsShellTree tree(nullptr);
  ShowTree(tree, work() / "base");
  tree.expandItem(tree.RootNode());
  QTreeWidgetItem* alpha = tree.FindChild(tree.RootNode(), "alpha");
  ASSERT_NE(alpha, nullptr);
  tree.expandItem(alpha);
  TFsShellList list(nullptr);
  ShowIn(list, (work() / "base").string(), vsList);
  const auto copyInList = [&](const char* name) {
    ClickAt(list.viewport(), RowCentre(list, RowOf(list, name)));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_V, Qt::ControlModifier);
  };
  const auto dropOnOwnSpace = [&](const char* name, Qt::Key choice) {
    DropInto runner(list.viewport(), QPoint(list.viewport()->width() - 40, list.viewport()->height() - 40),
                    Qt::RightButton);
    WhenMenuShows pick([&](QMenu* menu) { QTest::keyClick(menu, choice); });
    RightDrag(list.viewport(), RowCentre(list, RowOf(list, name)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pick.shown; }, 5000)) << name;
  };
  struct Case {
    const char* road;
    std::function<void()> act;
    const char* made;
    const char* content;
  };
  const Case cases[] = {
      {"the list's Control+C, Control+V", [&] { copyInList("notes.txt"); }, "notes (copy).txt", "n"},
      {"again", [&] { copyInList("notes.txt"); }, "notes (copy 2).txt", "n"},
      {"a name without an extension", [&] { copyInList("README"); }, "README (copy)", "r"},
      {"a name that starts with a dot", [&] { copyInList(".hidden"); }, ".hidden (copy)", "h"},
      {"the tree's Control+C, Control+V on the folder it lies in",
       [&] {
         ClickAt(tree.viewport(), tree.visualItemRect(tree.FindChild(alpha, "inner")).center());
         QTest::keyClick(&tree, Qt::Key_C, Qt::ControlModifier);
         ClickAt(tree.viewport(), tree.visualItemRect(alpha).center());
         QTest::keyClick(&tree, Qt::Key_V, Qt::ControlModifier);
       },
       "alpha/inner (copy)/in.txt", "i"},
      {"a right drag onto its own list, Copy Here", [&] { dropOnOwnSpace("notes.txt", Qt::Key_C); },
       "notes (copy 3).txt", "n"},
      {"a right drag onto its own list, Create Link Here", [&] { dropOnOwnSpace("notes.txt", Qt::Key_L); },
       "Link to notes.txt", "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    c.act();
    EXPECT_EQ(ReadAll(work() / "base" / c.made), c.content) << c.made << " was not made";
  }
  EXPECT_TRUE(fs::is_symlink(work() / "base/Link to notes.txt"));
  EXPECT_EQ(ReadAll(work() / "base/notes.txt"), "n");
  EXPECT_EQ(ReadAll(work() / "base/alpha/inner/in.txt"), "i");
  // Cut and pasted where it is: nothing to do.
  const auto before = std::distance(fs::directory_iterator(work() / "base"), fs::directory_iterator());
  ClickAt(list.viewport(), RowCentre(list, RowOf(list, "README")));
  QTest::keyClick(&list, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(&list, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ReadAll(work() / "base/README"), "r");
  EXPECT_EQ(std::distance(fs::directory_iterator(work() / "base"), fs::directory_iterator()), before);
}


// The user moves to another folder in the tree with the keys, and a folder
// changes on disk before the list has followed (a paste, another program):
// the refresh that the change brings does not take the list's turn, and the
// list shows the folder the tree shows.
TEST_F(ShellViews, AFolderChangeWhileTheListIsAboutToFollowLeavesItOnTheSelectedFolder) {
  const fs::path base = work() / "keys";
  fs::create_directories(base / "first");
  fs::create_directories(base / "second");
  WriteFile(base / "first/one.htm", "1");
  WriteFile(base / "second/two.htm", "2");
  TFsShellTree tree(nullptr);
  TFsShellList list(nullptr);
  tree.SetShellList(&list);
  ShowTree(tree, base);
  QTreeWidgetItem* first = tree.FindChild(tree.RootNode(), "first");
  ASSERT_NE(first, nullptr);
  ClickAt(tree.viewport(), tree.visualItemRect(first).center());
  ASSERT_EQ(list.Folder().GetPath(), (base / "first").string());
  TTimer::SetManualTicking(true);
  QTest::keyClick(&tree, Qt::Key_Down);
  ASSERT_EQ(PathOfNodes(tree.currentItem()), (std::vector<std::string>{"keys", "second"}));
  ASSERT_EQ(tree.TimerTag(), 1);
  fs::create_directories(base / "third");
  ASSERT_TRUE(TreeRefreshedAfterNotice(tree));
  TTimer::AdvanceTimers(2000);
  EXPECT_EQ(PathOfNodes(tree.currentItem()), (std::vector<std::string>{"keys", "second"}));
  EXPECT_NE(tree.FindChild(tree.RootNode(), "third"), nullptr);
  EXPECT_EQ(tree.SelectedFolder().GetPath(), (base / "second").string());
  EXPECT_EQ(list.Folder().GetPath(), (base / "second").string()) << "the list stayed on the folder the user left";
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"two.htm"}));
  TTimer::SetManualTicking(false);
}

}  // namespace
}  // namespace qx
