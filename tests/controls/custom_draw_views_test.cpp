// The custom-draw tree and list bases: the answers to paint notifications,
// item colours as painted, the keyboard context menu and the header's sort
// arrow.
#include "controls/custom_draw_views.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>

namespace qx {
namespace {

// Tests the custom-draw bases at two levels. The first tests need no window: they hand a draw
// record with a stage to the control or to a draw object, and check the answer bits and colours
// written back. The later ones show a tree or list, let its events choose colours or note a menu
// request, and compare with the pixels and item rectangles of the viewport. The header's arrow
// placement is a pure calculation and is checked by numbers alone.
TEST(CustomDraw, AnswersWithoutEventsDifferForTreeAndList) {
  TFsCustomTreeView tree(nullptr);
  TFsCustomListView list(nullptr);
  TFsCustomDrawRecord r;
  r.DrawStage = CDDS_PREPAINT;
  // Starts at a value that neither control answers, so the 0 expected from the tree must have been
  // written.
  std::uint32_t answer = 99;
  EXPECT_EQ(tree.CustomDrawDispatch(r, answer, nullptr), nullptr);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(list.CustomDrawDispatch(r, answer, -1), nullptr);
  EXPECT_EQ(answer, CDRF_NOTIFYITEMDRAW);
}

TEST(CustomDraw, StagesAndApplyAnswers) {
  // The last stage matches none of the four named ones and must give 0.
  struct Case {
    std::uint32_t stage;
    int expectStage;
  } cases[] = {{CDDS_PREPAINT, 1}, {CDDS_POSTPAINT, 2}, {CDDS_ITEMPREPAINT, 4}, {CDDS_ITEMPOSTPAINT, 5}, {0x30001, 0}};
  for (const auto& c : cases) {
    TFsCustomDrawRecord r;
    r.DrawStage = c.stage;
    std::uint32_t answer = 0;
    // The draw object keeps pointers to the record and the answer, so both have to outlive it.
    TFsTvCustomDraw cd(TFont(), &r, &answer);
    EXPECT_EQ(cd.Stage(), c.expectStage) << c.stage;
  }
  // Skipping the default: the tree leaves a handled answer alone, the list
  // adds the skip bit anyway.
  TFsCustomDrawRecord r;
  r.DrawStage = CDDS_ITEMPREPAINT;
  // A marker value. The tree has to leave it as it is; after the list's turn the answer equals the
  // skip bit alone, so the marker is gone.
  std::uint32_t answer = 0x40;
  TFsTvCustomDraw tv(TFont(), &r, &answer);
  tv.SkipDefault = true;
  tv.Handled = true;
  tv.Apply();
  EXPECT_EQ(answer, 0x40u);
  TFsLvCustomDraw lv(TFont(), &r, &answer);
  lv.SkipDefault = true;
  lv.Handled = true;
  lv.Apply();
  EXPECT_EQ(answer, CDRF_SKIPDEFAULT);
}

TEST(CustomDraw, BrushOnlyChangeSetsBackgroundAndKeepsFont) {
  TFsCustomTreeView tree(nullptr);
  tree.OnCustomDrawItem = [](TFsCustomTreeView*, TFsCustomDraw& cd, QTreeWidgetItem*) { cd.Brush.Color = clRed; };
  TFsCustomDrawRecord r;
  r.DrawStage = CDDS_ITEMPREPAINT;
  // The record starts with the control's own font. As the event touches only the brush, the font
  // must come back equal and CDRF_NEWFONT must stay out of the answer.
  r.CurrentFont = tree.ControlFont;
  const TFont before = r.CurrentFont;
  std::uint32_t answer = 0;
  // The event runs even though the item is null, so a handler that uses its item has to allow for
  // that.
  tree.CustomDrawDispatch(r, answer, nullptr);
  EXPECT_EQ(r.TextBkColor, ColorToRGB(clRed));
  EXPECT_EQ(r.CurrentFont, before);
  EXPECT_EQ(answer & CDRF_NEWFONT, 0u);
}

// The colour an item event chooses is what the user sees.
TEST(CustomDraw, ItemBackgroundIsPainted) {
  TFsCustomListView list(nullptr);
  list.resize(200, 120);
  list.SetViewStyle(vsList);
  list.Add("first");
  list.Add("second");
  // Item 0 keeps its brush and serves as the comparison: its margin must not turn green when item
  // 1 does.
  list.OnCustomDrawItem = [](TFsCustomListView*, TFsCustomDraw& cd, int item) {
    if (item == 1) cd.Brush.Color = clLime;
  };
  list.show();
  QApplication::processEvents();
  const QImage shot = list.viewport()->grab().toImage();
  const QRect second = list.visualItemRect(list.topLevelItem(1));
  const QRect first = list.visualItemRect(list.topLevelItem(0));
  // The margin right of the name.
  EXPECT_EQ(shot.pixelColor(second.right() - 1, second.center().y()), QColor(0, 255, 0));
  EXPECT_NE(shot.pixelColor(first.right() - 1, first.center().y()), QColor(0, 255, 0));
}

// The keyboard's menu opens at the middle of the node's name as drawn, not
// at the middle of its whole (wide) row.
TEST(CustomDraw, ShiftF10AndMenuKeyOpenTheNodeMenuF10AloneDoesNot) {
  TFsCustomTreeView tree(nullptr);
  // Much wider than the name, so that the middle of the name and the middle of the row lie far
  // apart. The check that the ink spans less than half the row guards this.
  tree.resize(480, 200);
  QTreeWidgetItem* node = tree.Add(nullptr, "root", -1, nullptr);
  tree.Select(node);
  int asked = 0;
  QTreeWidgetItem* askedFor = nullptr;
  QPoint at;
  // The point is compared with visualItemRect below, so it is in viewport coordinates. The menu
  // stays null: the test wants only the node and the place.
  tree.OnNodeContextMenu = [&](TFsCustomTreeView*, QTreeWidgetItem* n, QPoint& p, QMenu*& menu) {
    ++asked;
    askedFor = n;
    at = p;
    menu = nullptr;
  };
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  QTest::keyClick(&tree, Qt::Key_F10);
  EXPECT_EQ(asked, 0);
  QTest::keyClick(&tree, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(askedFor, node);
  // The ink of the name on the node's row.
  const QImage shot = tree.viewport()->grab().toImage();
  const QRect row = tree.visualItemRect(node);
  // Sampled near the right end of the row, beyond the name. Ink is what differs from it by more
  // than 96 grey levels, which passes over faint edge pixels.
  const QRgb paper = shot.pixel(row.right() - 2, row.center().y());
  // As x runs from left to right, first keeps the leftmost column with ink and last ends at the
  // rightmost. Both stay -1 when nothing was drawn, which the assertion below catches.
  int first = -1, last = -1;
  for (int x = row.left(); x < row.right(); ++x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (std::abs(qGray(shot.pixel(x, y)) - qGray(paper)) > 96) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  EXPECT_GE(at.x(), first);
  EXPECT_LE(at.x(), last) << first << ".." << last << " row " << row.left() << ".." << row.right();
  EXPECT_LT(last - first, row.width() / 2);
  EXPECT_EQ(at.y(), row.center().y());
  QTest::keyClick(&tree, Qt::Key_Menu);
  EXPECT_EQ(asked, 2);
  // Shift has to be the only modifier: with Control added, the count stays at 2.
  QTest::keyClick(&tree, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(asked, 2);
}

TEST(CustomDraw, ListMenuGoesToTheSelectedItem) {
  TFsCustomListView list(nullptr);
  list.resize(200, 120);
  list.SetViewStyle(vsList);
  list.Add("a");
  list.Add("b");
  // Neither an index nor the -1 passed above for no item, so any call of the event would show.
  int item = -2;
  list.OnItemContextMenu = [&](TFsCustomListView*, int i, QPoint&, QMenu*& menu) {
    item = i;
    menu = nullptr;
  };
  list.show();
  // Nothing selected: the item event is not asked.
  QTest::keyClick(&list, Qt::Key_Menu);
  EXPECT_EQ(item, -2);
  // Item rectangles are relative to the viewport, so the click goes there and not to the list
  // itself. It selects the second item.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(1)).center());
  QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(item, 1);
}

TEST(HeaderItemLayout, ArrowBoxAndPlacements) {
  const QRect item(0, 0, 100, 20);  // text rectangle: x 6..93, height 16
  // Height 16 - 1 = 15, already odd; width 16.
  const auto right = HeaderItemLayout(item, 30, Qt::AlignLeft, ptlvRightOfText, true);
  EXPECT_EQ(right.Arrow.height() % 2, 1);
  EXPECT_EQ(right.Arrow.height(), 15);
  EXPECT_EQ(right.Arrow.width(), 16);
  // 30 is the width of the caption and 5 the gap, so the arrow starts at 41.
  EXPECT_EQ(right.Arrow.left(), 6 + 30 + 5);
  const auto even = HeaderItemLayout(QRect(0, 0, 100, 21), 30, Qt::AlignLeft, ptlvRightOfText, true);
  EXPECT_EQ(even.Arrow.height(), 17);  // 17 - 1 = 16, lowest bit set

  const auto left = HeaderItemLayout(item, 30, Qt::AlignLeft, ptlvLeftAlign, true);
  EXPECT_EQ(left.Arrow.left(), 6);
  EXPECT_EQ(left.Caption.left(), 6 + 16 + 5);

  // Right edges are inclusive: the arrow ends at 88, starts at 88 - 16 + 1 = 73, and the caption
  // ends at 68.
  const auto ralign = HeaderItemLayout(item, 30, Qt::AlignLeft, ptlvRightAlign, true);
  EXPECT_EQ(ralign.Arrow.right(), 93 - 5);
  EXPECT_EQ(ralign.Caption.right(), ralign.Arrow.left() - 5);

  // In a right-aligned column, placing the arrow right of the text gives the same edges as
  // ptlvRightAlign.
  const auto rightCol = HeaderItemLayout(item, 30, Qt::AlignRight, ptlvRightOfText, true);
  EXPECT_EQ(rightCol.Arrow.right(), 93 - 5);
  EXPECT_EQ(rightCol.Caption.right(), rightCol.Arrow.left() - 5);

  EXPECT_TRUE(HeaderItemLayout(item, 30, Qt::AlignLeft, ptlvNone, true).Arrow.isEmpty());
  EXPECT_TRUE(HeaderItemLayout(item, 30, Qt::AlignLeft, ptlvRightOfText, false).Arrow.isEmpty());
  // A column narrower than twice the arrow box shows no arrow.
  EXPECT_TRUE(HeaderItemLayout(QRect(0, 0, 32, 20), 5, Qt::AlignLeft, ptlvRightAlign, true).Arrow.isEmpty());
  // The limit itself is excluded: with a box of 16, a column of exactly 32 shows nothing and 33 is
  // the first that does.
  EXPECT_FALSE(HeaderItemLayout(QRect(0, 0, 33, 20), 5, Qt::AlignLeft, ptlvRightAlign, true).Arrow.isEmpty());
}

}  // namespace
}  // namespace qx
