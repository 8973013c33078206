// The colour-rule memo on a shown window: what it draws over the edit's own
// painting (grabbed pixels), the hot spot under the mouse and its click as
// the harness reports it, and the arrow key that first collapses a selection.
#include "controls/colour_memo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "tests/harness/controls_harness_window.h"

namespace qx {
namespace {

int CountColour(const QImage& img, QColor c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

class MemoOnWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(420, 240);
    memo_ = new TColorMemo(&window_);
    memo_->SetBounds(10, 10, 400, 220);
    memo_->SetWordWrap(false);
    TFont f;
    f.Name = "Courier New";
    f.Height = -18;
    f.Style = fsBold;
    memo_->SetFont(f);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  QImage Grab() {
    QApplication::processEvents();
    return memo_->viewport()->grab().toImage();
  }
  // The point in the viewport at the middle of character `column` of `line`.
  QPoint At(int line, int column) {
    QTextCursor c(memo_->document()->findBlockByNumber(line));
    c.setPosition(c.block().position() + column);
    const QRect a = memo_->cursorRect(c);
    c.setPosition(c.position() + 1);
    const QRect b = memo_->cursorRect(c);
    return QPoint((a.x() + b.x()) / 2, a.center().y());
  }
  QWidget window_;
  TColorMemo* memo_ = nullptr;
};

TEST_F(MemoOnWindow, KeywordsAreDrawnInTheirColourAndTheSelectionIsLeftAlone) {
  memo_->SetText("begin x := 1; end\r\nbeginning");
  TColorRule& rule = memo_->ColorRules().Add();
  rule.KeyDrawingType = dtKeyShow;
  rule.SetKeywords({"begin;red", "end;red"});
  const QImage img = Grab();
  EXPECT_GT(CountColour(img, Qt::red), 20);
  ASSERT_EQ(memo_->LastRuns().size(), 2u);  // "beginning" is no whole word
  EXPECT_EQ(memo_->LastRuns()[0].KeyStart, 0);
  EXPECT_EQ(memo_->LastRuns()[1].KeyStart, 14);

  // Selected, the keyword keeps the edit's highlight.
  QTextCursor c = memo_->textCursor();
  c.setPosition(0);
  c.setPosition(17, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
  EXPECT_EQ(CountColour(Grab(), Qt::red), 0);
  ASSERT_EQ(memo_->LastRuns().size(), 1u);
  EXPECT_EQ(memo_->LastRuns()[0].ZOrder, kZSelection);
}

TEST_F(MemoOnWindow, TheHostMayDrawKeywordsAndRedrawAlwaysColoursTheCaretLine) {
  memo_->SetText("x begin y");
  TColorRule& rule = memo_->ColorRules().Add();
  rule.KeyDrawingType = dtKeyShow;
  rule.SetKeywords({"begin;red"});
  std::vector<std::string> keys;
  memo_->OnDrawKey = [&](TCanvas& canvas, const std::string& key, const TRect& r, TColor) {
    keys.push_back(key);
    canvas.Brush.Color = clLime;
    canvas.FillRect(r);
  };
  const QImage img = Grab();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), "begin");
  EXPECT_EQ(CountColour(img, Qt::red), 0);
  EXPECT_GT(CountColour(img, Qt::green), 50);

  memo_->OnDrawKey = nullptr;
  memo_->RedrawAlways = true;
  QTextCursor c = memo_->textCursor();
  c.setPosition(4);
  memo_->setTextCursor(c);
  Grab();
  // The caret's line up to the caret in the font colour, the keyword above it.
  ASSERT_EQ(memo_->LastRuns().size(), 2u);
  EXPECT_EQ(memo_->LastRuns()[0].KeyStart, 0);
  EXPECT_EQ(memo_->LastRuns()[0].KeyEnd, 1);
  EXPECT_EQ(memo_->LastRuns()[1].KeyStart, 2);
  EXPECT_EQ(memo_->LastRuns()[1].KeyColor, clRed);
}

TEST_F(MemoOnWindow, TabsKeepTheEditsOwnLook) {
  memo_->SetWantTabs(true);
  memo_->SetText("<a\tb>");
  TColorRule& rule = memo_->ColorRules().Add();
  rule.SetKeyBegEndLst({"<;>;red"});
  Grab();
  ASSERT_EQ(memo_->LastRuns().size(), 3u);
  EXPECT_EQ(memo_->LastRuns()[1], (TKeyDescr{2, 2, memo_->LastRuns()[1].KeyColor, kZTab, 0}));
  EXPECT_EQ(memo_->LastRuns()[2].KeyColor, clRed);

  memo_->SetWantTabs(false);  // tabs move the focus: the rule colours them too
  Grab();
  ASSERT_EQ(memo_->LastRuns().size(), 1u);
  EXPECT_EQ(memo_->LastRuns()[0].KeyEnd, 4);
}

// As every memo, the colour memo leaves Tab to the form: the key moves to
// the next control and the text stays as it was; asked to want tabs, it
// types them.
TEST_F(MemoOnWindow, TabMovesOnUnlessTheMemoWantsTabs) {
  auto* next = new QLineEdit(&window_);
  next->setGeometry(10, 232, 100, 6);
  next->show();
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  memo_->SetText("ab");
  EXPECT_FALSE(memo_->WantTabs());
  memo_->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), next);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
  EXPECT_EQ(next->text(), "q");
  EXPECT_EQ(memo_->Text(), "ab");

  memo_->SetWantTabs(true);
  memo_->setFocus();
  memo_->moveCursor(QTextCursor::End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), memo_);
  EXPECT_EQ(memo_->Text(), "ab\t");
}

TEST_F(MemoOnWindow, ArrowKeyFirstCollapsesTheSelectionToItsEnd) {
  memo_->SetText("abcdefgh");
  memo_->setFocus();
  QTextCursor c = memo_->textCursor();
  c.setPosition(2);
  c.setPosition(5, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
  QTest::keyClick(memo_, Qt::Key_Left);
  EXPECT_FALSE(memo_->textCursor().hasSelection());
  EXPECT_EQ(memo_->textCursor().position(), 4);
}

TEST_F(MemoOnWindow, NotesAcrossLinesAreColouredFromAboveTheView) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += (i == 10 ? "(* start" : i == 14 ? "end *)" : "line " + std::to_string(i)) + "\r\n";
  memo_->SetText(text);
  TColorRule& rule = memo_->ColorRules().Add();
  rule.KeyDrawingType = dtBeginEnd;
  rule.KeyMaxHeight = 6;
  rule.SetKeyBegEndLst({"(*;*);blue"});
  memo_->verticalScrollBar()->setValue(12);
  Grab();
  // The scan started five lines above the first visible one and found the note.
  ASSERT_FALSE(memo_->LastRuns().empty());
  EXPECT_EQ(memo_->LastScannedText().substr(0, 6), "line 7");
  EXPECT_EQ(memo_->LastRuns()[0].KeyColor, clBlue);
}

TEST(ControlsHarnessTest, MemoReportsAHotSpotClick) {
  TControlsHarness h = CreateControlsHarness();
  std::unique_ptr<TForm> form(h.Form);
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::processEvents();
  TColorMemo* memo = h.Memo;

  // The hot spot is drawn blue, its markers hidden.
  const QImage img = memo->viewport()->grab().toImage();
  EXPECT_GT(CountColour(img, QColor(0, 0, 255)), 10);

  const int line = 7;  // See <help> for the equations ...
  QTextCursor c(memo->document()->findBlockByNumber(line));
  c.setPosition(c.block().position() + 6);
  const QRect r = memo->cursorRect(c);
  const QPoint p(r.x() + 2, r.center().y());
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(memo->viewport()->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &move);
  EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, p);
  EXPECT_EQ(h.Report->Caption(), "help");

  // Off the hot spot the pointer is the text cursor again and nothing is reported.
  const QPoint off(memo->cursorRect(QTextCursor(memo->document()->findBlockByNumber(1))).x() + 2,
                   memo->cursorRect(QTextCursor(memo->document()->findBlockByNumber(1))).center().y());
  QMouseEvent move2(QEvent::MouseMove, QPointF(off), QPointF(memo->viewport()->mapToGlobal(off)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &move2);
  EXPECT_NE(memo->viewport()->cursor().shape(), Qt::PointingHandCursor);
  h.Report->SetCaption("-");
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, off);
  EXPECT_EQ(h.Report->Caption(), "-");
}

TEST(ControlsHarnessTest, WithoutRulesTheMemoPaintsLikeAPlainMemo) {
  TControlsHarness h = CreateControlsHarness();
  std::unique_ptr<TForm> form(h.Form);
  auto* plain = new TMemo(form->Client());
  plain->SetBounds(h.Memo->x(), h.Memo->y(), h.Memo->width(), h.Memo->height());
  plain->setFont(h.Memo->font());
  plain->setPalette(h.Memo->palette());
  plain->SetWordWrap(false);
  plain->SetText(HarnessMemoText());
  h.Memo->ColorRules().Clear();
  h.Memo->HotSpot.Active = false;
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::processEvents();
  const QImage coloured = h.Memo->grab().toImage();
  EXPECT_EQ(coloured, plain->grab().toImage());
  EXPECT_TRUE(h.Memo->LastRuns().empty());

  // With its rules the same memo looks different.
  AddHarnessRules(*h.Memo);
  h.Memo->viewport()->update();
  QApplication::processEvents();
  EXPECT_NE(h.Memo->grab().toImage(), plain->grab().toImage());
}

}  // namespace
}  // namespace qx
