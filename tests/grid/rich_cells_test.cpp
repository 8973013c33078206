// Rich-text cells through the grid's rich edits, and the grid made from its
// class name once the grid's unit has started.
#include "grid/rich_cells.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "grid/cell_editors.h"
#include "grid/ext_string_grid.h"
#include "platform/ui/class_registry.h"
#include "tests/grid/edit_grid.h"

namespace qx::grid {
namespace {

TEST(GridUnit, StartUpRegistersTheGridClass) {
  StartGridUnit();
  QWidget parent;
  std::unique_ptr<QWidget> made(CreateComponent("TExtStringGrid", &parent));
  ASSERT_NE(made, nullptr);
  auto* grid = dynamic_cast<TExtStringGrid*>(made.get());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->parentWidget(), &parent);
  EXPECT_EQ(grid->DefaultRowHeight(), 21) << "a grid as its constructor makes it";
  std::unique_ptr<QWidget> anyCase(CreateComponent("textstringgrid", &parent));
  EXPECT_NE(dynamic_cast<TExtStringGrid*>(anyCase.get()), nullptr);
  EXPECT_EQ(CreateComponent("TNoSuchGrid", &parent), nullptr);
  EXPECT_TRUE(IsClassRegistered("TExtStringGrid"));
}

TEST(RichCells, EmptyCellsAndEmptyEditsStayEmpty) {
  QWidget form;
  TExtStringGrid grid(&form);
  TExtRichEdit& edit = grid.RichTextEditor();
  EXPECT_FALSE(edit.IsRenderer());
  EXPECT_TRUE(grid.RichRenderer().IsRenderer());
  EXPECT_THROW(TExtRichEdit(nullptr, false), std::invalid_argument) << "a rich edit needs its grid";
  edit.setPlainText("left over");
  grid.LoadRichTextCell(1, 1, edit);
  EXPECT_TRUE(edit.document()->isEmpty()) << "loading an empty cell clears the edit";
  grid.SetCells(1, 1, "old");
  grid.SaveRichTextCell(1, 1, edit);
  EXPECT_EQ(grid.Cells(1, 1), "") << "an edit that saves nothing leaves the cell empty";
  // A cell that only looks like rich text shows as it stands.
  EXPECT_FALSE(edit.LoadRtf("{\\not rich"));
  EXPECT_EQ(edit.toPlainText().toStdString(), "{\\not rich");
}

TEST(RichCells, CellsRoundTripAndShowTheirText) {
  QWidget form;
  form.resize(300, 200);
  auto* grid = new TExtStringGrid(&form);
  grid->setGeometry(0, 0, 300, 200);
  grid->SetColWidths(1, 150);
  grid->SetRowHeights(1, 40);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 Hello {\\b bold}\\par}";
  grid->SetCells(1, 1, rtf);
  TExtRichEdit& r = grid->RichRenderer();
  grid->LoadRichTextCell(1, 1, r);
  EXPECT_EQ(r.document()->toPlainText().toStdString(), "Hello bold");
  EXPECT_GT(r.ReqHeight(), 0) << "the content asked for its size";
  EXPECT_GT(r.ReqWidth(), 0);
  // Saved and read again, the text and its bold part stay.
  grid->SaveRichTextCell(2, 1, r);
  const std::string saved = grid->Cells(2, 1);
  ASSERT_TRUE(saved.starts_with("{\\")) << saved;
  TExtRichEdit& e = grid->RichTextEditor();
  grid->LoadRichTextCell(2, 1, e);
  EXPECT_EQ(e.document()->toPlainText().toStdString(), "Hello bold");
  QTextCursor at(e.document());
  at.setPosition(8);
  EXPECT_GE(at.charFormat().fontWeight(), QFont::Bold);
  // The cell shows its text: dark ink inside the cell.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const QImage img = grid->viewport()->grab().toImage();
  const QRect cell = grid->CellRect(1, 1);
  int ink = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) ink += qGray(img.pixel(x, y)) < 100;
  EXPECT_GT(ink, 20);
}

// The rich editor of a one-line cell in a narrow column shows no scroll bar
// when the text typed wraps: the cell's width is the text's.
TEST(RichCells, TheEditorOfAOneLineCellHasNoScrollBar) {
  testing::EditGrid w;
  TExtStringGrid& g = w.g();
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekRichEdit; };
  g.SetColWidths(1, 64);
  g.SetCells(1, 1, "{\\rtf1\\ansi Rich 3}");
  w.Type("{F2}");
  QTextEdit& edit = g.RichTextEditor();
  ASSERT_TRUE(edit.isVisible());
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&edit, "XY more words");
  QApplication::processEvents();
  EXPECT_FALSE(edit.verticalScrollBar()->isVisible());
  EXPECT_FALSE(edit.horizontalScrollBar()->isVisible());
  EXPECT_EQ(edit.viewport()->width(), edit.width()) << "the text has the editor's whole width";
}

// The rich editor of a low cell shows whole lines only: as the typed
// text wraps to a third line and the view scrolls down to the caret, the
// line above the caret's, which would stand cut at the top, is not drawn.
TEST(RichCells, TheOneLineEditorShowsNoLineCutAtItsTop) {
  testing::EditGrid w;
  TExtStringGrid& g = w.g();
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekRichEdit; };
  g.SetColWidths(1, 64);
  // A cell a line and a half high: the line above the caret's would show
  // its lower half.
  g.SetRowHeights(1, g.fontMetrics().height() * 3 / 2 + 8);
  g.SetCells(1, 1, "{\\rtf1\\ansi Rich}");
  w.Type("{F2}");
  QTextEdit& edit = g.RichTextEditor();
  ASSERT_TRUE(edit.isVisible());
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&edit, " WWW MMM HHH");
  QApplication::processEvents();
  ASSERT_GE(edit.document()->documentLayout()->documentSize().height(), 3 * edit.fontMetrics().height())
      << "the text wraps to a third line";
  const int top = edit.verticalScrollBar()->value();
  ASSERT_GT(top, 0) << "the view scrolled to the caret";
  // The line standing across the view's top edge, in the view's pixels.
  int cutBottom = 0;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
    const QRectF box = edit.document()->documentLayout()->blockBoundingRect(b);
    for (int i = 0; i < b.layout()->lineCount(); ++i) {
      const QTextLine line = b.layout()->lineAt(i);
      const double lineTop = box.top() + line.y();
      if (lineTop < top && lineTop + line.height() > top) cutBottom = static_cast<int>(lineTop + line.height()) - top;
    }
  }
  ASSERT_GT(cutBottom, 2) << "a line stands cut at the top of the view";
  const QImage img = edit.viewport()->grab().toImage();
  int ink = 0;
  for (int y = 0; y < cutBottom; ++y)
    for (int x = 0; x < img.width(); ++x) ink += qGray(img.pixel(x, y)) < 128;
  EXPECT_EQ(ink, 0) << "the cut line's lower part shows";
  // The caret's line shows.
  int caretInk = 0;
  for (int y = cutBottom; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) caretInk += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(caretInk, 10);
}

// The rich editor over the current cell, as the editing of the grid shows it.
struct RichEditing : ::testing::Test {
  QWidget form;
  TExtStringGrid* grid;
  TExtRichEdit* edit;
  RichEditing() {
    form.resize(400, 300);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(0, 0, 400, 300);
    grid->SetRowCount(6);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Active, so that the editor holds the focus (on a real screen without
    // a window manager too).
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->FocusCell(1, 1);
    edit = &grid->RichTextEditor();
    edit->setGeometry(grid->CellRect(1, 1));
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(RichEditing, UpAndDownLeaveTheCellUnlessLinesWrap) {
  ASSERT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_TRUE(grid->hasFocus()) << "the grid takes the focus";
  EXPECT_EQ(grid->Row(), 2) << "and the key";
  grid->SetWordWrap(true);
  edit->setFocus();
  QApplication::processEvents();
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_TRUE(edit->hasFocus()) << "with word wrap the arrows stay in the editor";
  EXPECT_EQ(grid->Row(), 2);
}

// A paste of another program's clipboard whose owner went away (its data
// offers nothing, not even its formats) keeps the typed text.
TEST_F(RichEditing, APasteWhoseClipboardOwnerWentKeepsTheText) {
  QTest::keyClicks(edit, "typed");
  QApplication::clipboard()->setMimeData(new QMimeData);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->toPlainText(), "typed");
}

TEST_F(RichEditing, TheRowGrowsWithTheTextWhileTyping) {
  const int before = grid->RowHeights(1);
  QTest::keyClicks(edit, "one");
  EXPECT_EQ(grid->RowHeights(1), before) << "one line fits";
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "two");
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "three");
  EXPECT_EQ(grid->RowHeights(1), before) << "SizeWhileTyping.Height is off";
  grid->SizeWhileTyping.Height = true;
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "four");
  EXPECT_GT(grid->RowHeights(1), before);
  EXPECT_EQ(grid->RowHeights(1), edit->ReqHeight());
  EXPECT_EQ(edit->height(), edit->ReqHeight()) << "the editor grows with its row";
  const int grown = grid->RowHeights(1);
  edit->NoAutoHeight();
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "five");
  EXPECT_EQ(grid->RowHeights(1), grown) << "not while the editor is being set up";
}

}  // namespace
}  // namespace qx::grid
