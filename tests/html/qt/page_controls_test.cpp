// Pages with form controls in their text, shown on a real window under the
// offscreen platform: the controls' widgets stand where the lines put them,
// the lines grow to hold them, a focused check box gets its focus outline, a
// scroll hides what went out of view, a printed page draws their looks, and
// a mouse click on an image input submits the point inside the picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/block.h"
#include "html/form_controls.h"
#include "html/html_parser.h"
#include "html/qt/form_windows.h"
#include "html/qt/html_qt_canvas.h"
#include "html/section_list.h"
#include "html/text_section.h"
#include "platform/core/font_metrics_service.h"
#include "platform/ui/canvas.h"

using namespace qx;
using namespace qx::html;

namespace {

constexpr int kWidth = 400, kHeight = 300;

// Plays the viewer's part: lays the document out for its width, paints it
// on each paint event, and hands a left click over an image input to the
// control as the viewer does.
class PageView : public QWidget {
 public:
  PageView() {
    resize(kWidth, kHeight);
    list.PaintPanel = &container;
    list.SubmitForm = [this](const std::string&, const std::string&, const std::string&, const std::string&,
                             std::vector<std::string> results) { submitted.push_back(std::move(results)); };
    list.BitmapRequest = [this](void*, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
      if (name == "go.bmp") bitmap = picture;
    };
  }

  void Load(const std::string& html, int width = kWidth) {
    ResetHtmlEngineState();
    ASSERT_TRUE(parser.ParseDocument(html, list, viewer));
    QImage scratch(8, 8, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    THtmlQtCanvas engine(canvas);
    int maxWidth = 0, docIndex = 0;
    list.DoLayout(engine, 0, width, kHeight, maxWidth, docIndex);
  }

  // Paints the page and lets the widgets carry out the moves it asked for.
  QImage Show() {
    QImage first = grab().toImage();
    QApplication::processEvents();
    return grab().toImage();
  }

  // The first text section of the page, wherever it stands in the tree.
  TSection* FirstSection() { return FindSection(list); }
  static TSection* FindSection(TCellBasic& cell) {
    for (const auto& item : cell.Items) {
      if (auto* s = dynamic_cast<TSection*>(item.get())) return s;
      if (auto* block = dynamic_cast<TBlock*>(item.get()))
        if (TSection* s = FindSection(block->Content)) return s;
    }
    return nullptr;
  }

  TSectionList list;
  THtmlQtContainer container{this};
  TParseViewer viewer;
  THtmlParser parser;
  std::shared_ptr<TBitmap> picture;
  std::vector<std::vector<std::string>> submitted;
  QImage lastPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage image(width(), height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      THtmlQtCanvas engine(canvas);
      list.PaintCell(engine, {0, 0, width(), height()}, width(), 0, 0, 0, 0);
    }
    lastPaint = image;
    QPainter(this).drawImage(0, 0, image);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    QImage scratch(8, 8, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    THtmlQtCanvas engine(canvas);
    TUrlTarget* target = nullptr;
    TFormControlObj* control = nullptr;
    std::string title;
    const QPoint p = event->position().toPoint();
    const int flags = list.LinkAtPoint(engine, p.x(), p.y() + list.YOffset, target, control, title);
    delete target;
    if ((flags & kFormControlFlag) != 0)
      if (auto* input = dynamic_cast<TImageFormControlObj*>(control)) input->ImageClicked();
  }
};

// Fixed text figures: a 12-point character is 8 pixels wide.
struct Fixture : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  PageView view;

  void SetUp() override {
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  }
  static QWidget* W(TFormControlObj* c) { return static_cast<THtmlQtFormWindow*>(c->Control.get())->Widget(); }
  static QWidget* F(TFormControlObj* c) { return static_cast<THtmlQtFormWindow*>(c->Control.get())->FocusWidget(); }
  TFormControlObj* Control(int i) { return (*view.list.FormControls)[static_cast<std::size_t>(i)]; }
};

using PageControlsTest = Fixture;

TEST_F(PageControlsTest, ControlsStandInTheLineAtTheirAlignmentAndTheLineGrowsToHoldThem) {
  view.Load(
      "<p>Ab <input name=q size=2> cd <input type=checkbox name=c> ef "
      "<input name=m size=2 style='vertical-align: middle'> gh <input name=t size=2 style='vertical-align: top'></p>");
  TSection* s = view.FirstSection();
  ASSERT_NE(s, nullptr);
  view.Show();
  ASSERT_EQ(s->Lines.size(), 1u);
  const LineRec& line = s->Lines.front();
  TFormControlObj* edit = Control(0);
  TFormControlObj* check = Control(1);
  TFormControlObj* middle = Control(2);
  TFormControlObj* top = Control(3);
  for (TFormControlObj* c : {edit, check, middle, top}) {
    EXPECT_TRUE(c->Shown);
    EXPECT_TRUE(W(c)->isVisible());
    EXPECT_EQ(c->ControlY, s->TopY);
  }
  const int e = edit->Control->Width(), eh = edit->Control->Height();
  ASSERT_GT(eh, line.TextHeight);  // an edit is taller than the text
  // Each control takes its own width in the line: "Ab " is three
  // characters of 8 pixels.
  const int x0 = line.PaintX;
  EXPECT_EQ(W(edit)->x(), x0 + 24);
  EXPECT_EQ(W(check)->x(), x0 + 24 + e + 32);
  EXPECT_EQ(W(middle)->x(), x0 + 24 + e + 32 + 13 + 32);
  EXPECT_EQ(W(top)->x(), x0 + 24 + e + 32 + 13 + 32 + e + 32);
  // The edit sits on the line's bottom, the check box on the baseline, the
  // middle one centred on the text, the top one at the text's top.
  const int bottom = line.PaintY + line.TextHeight;
  EXPECT_EQ(W(edit)->y(), bottom - eh);
  EXPECT_EQ(W(check)->y(), bottom - line.Descent - 13);
  EXPECT_EQ(W(middle)->y(), bottom - (line.TextHeight + eh) / 2);
  EXPECT_EQ(W(top)->y(), line.PaintY);
  // The space above the text makes room for the bottom-aligned edit; the
  // top-aligned one hangs below the text.
  EXPECT_EQ(line.SpaceBefore, eh - line.TextHeight);
  EXPECT_EQ(line.SpaceAfter, eh - line.TextHeight);

  // The lookups count the controls' widths: "c" stands one space right of
  // the edit, and a point on the edit's left half gives the edit's own
  // index, on its right half the one after it.
  QImage scratch(8, 8, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  THtmlQtCanvas engine(canvas);
  int x = 0, y = 0;
  ASSERT_TRUE(s->CharIndexToXY(engine, s->FirstIndex + 5, x, y));
  EXPECT_EQ(x, W(edit)->x() + e + 8);
  int caretX = 0, caretY = 0, caretHeight = 0;
  bool inText = false;
  EXPECT_EQ(s->CharIndexAtPoint(engine, W(edit)->x() + 2, bottom - 2, caretX, caretY, caretHeight, inText),
            s->FirstIndex + 3);
  EXPECT_EQ(caretX, W(edit)->x());
  EXPECT_EQ(s->CharIndexAtPoint(engine, W(edit)->x() + e - 2, bottom - 2, caretX, caretY, caretHeight, inText),
            s->FirstIndex + 4);
  EXPECT_EQ(caretX, W(edit)->x() + e);
}

TEST_F(PageControlsTest, AControlThatDoesNotFitMovesToTheNextLine) {
  // The text fits in 120 pixels, the edit after it does not.
  view.Load("<p>abcdefghij <input name=q>", 140);
  TSection* s = view.FirstSection();
  ASSERT_NE(s, nullptr);
  view.Show();
  ASSERT_EQ(s->Lines.size(), 2u);
  TFormControlObj* edit = Control(0);
  const LineRec& second = s->Lines[1];
  EXPECT_EQ(W(edit)->x(), second.PaintX);
  EXPECT_EQ(W(edit)->y(), second.PaintY + second.TextHeight - edit->Control->Height());
  EXPECT_EQ(edit->ControlY, s->TopY + s->Lines[0].TextHeight + s->Lines[0].SpaceBefore + s->Lines[0].SpaceAfter);
}

TEST_F(PageControlsTest, TheWidestControlRaisesTheSectionsWidth) {
  view.Load("<p>a <input name=q style='width: 300px'>");
  TSection* s = view.FirstSection();
  ASSERT_NE(s, nullptr);
  QImage scratch(8, 8, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  THtmlQtCanvas engine(canvas);
  IndentManagerBasic indents;
  indents.Init(0, 100);
  int maxWidth = 0, docIndex = 0;
  s->Layout(engine, 0, 0, 0, 0, 100, 1000, indents, maxWidth, docIndex);
  EXPECT_EQ(maxWidth, 300);
  // The edit overflows on a line of its own.
  ASSERT_EQ(s->Lines.size(), 2u);
}

TEST_F(PageControlsTest, AFocusedCheckBoxIsOutlinedAndAScrollHidesWhatLeftTheView) {
  view.Load("<p>Tick <input type=checkbox name=c> and <input name=q>");
  view.Show();
  TFormControlObj* check = Control(0);
  TFormControlObj* edit = Control(1);
  const QPoint at = W(check)->pos();
  EXPECT_EQ(view.lastPaint.pixel(at.x() - 3, at.y() - 3), qRgb(255, 255, 255));
  QTest::mouseClick(F(check), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(check->Active);
  view.Show();
  // The dotted outline round the box: every other pixel of its edge.
  EXPECT_EQ(view.lastPaint.pixel(at.x() - 3, at.y() - 3), qRgb(0, 0, 0));
  EXPECT_EQ(view.lastPaint.pixel(at.x() - 2, at.y() - 3), qRgb(255, 255, 255));
  EXPECT_EQ(view.lastPaint.pixel(at.x() + 15, at.y() + 15), qRgb(0, 0, 0));

  // Moving the focus to the edit takes the outline away.
  QTest::mouseClick(F(edit), Qt::LeftButton);
  QApplication::processEvents();
  view.Show();
  EXPECT_FALSE(check->Active);
  EXPECT_EQ(view.lastPaint.pixel(at.x() - 3, at.y() - 3), qRgb(255, 255, 255));

  // Scrolled out of view, the controls are not painted: the focused edit
  // stays reachable out of sight, nothing shows.
  view.list.SetYOffset(1000);
  view.Show();
  EXPECT_FALSE(check->Shown);
  EXPECT_FALSE(edit->Shown);
  EXPECT_EQ(W(edit)->x(), -4000);
  EXPECT_EQ(W(check)->x(), -4000);
  // Without the focus they are hidden.
  view.setFocus();
  QApplication::processEvents();
  view.Show();
  EXPECT_TRUE(W(check)->isHidden());
  EXPECT_TRUE(W(edit)->isHidden());
  // Scrolled back, they show where they stood.
  view.list.SetYOffset(0);
  view.Show();
  EXPECT_TRUE(W(check)->isVisible());
  EXPECT_EQ(W(check)->pos(), at);
}

TEST_F(PageControlsTest, ARadioButtonTakesTheBackgroundOfItsCell) {
  view.Load("<table><tr><td bgcolor=#00FF00><input type=radio name=r value=1> one</td></tr></table>");
  view.Show();
  TFormControlObj* radio = Control(0);
  ASSERT_TRUE(W(radio)->isVisible());
  EXPECT_EQ(W(radio)->palette().color(QPalette::Window), QColor(0, 255, 0));
  const QImage shown = view.grab().toImage();
  // A corner of the radio button's panel that the button leaves free.
  const QPoint corner = W(radio)->geometry().bottomRight();
  EXPECT_EQ(shown.pixel(corner), qRgb(0, 255, 0));
}

TEST_F(PageControlsTest, APrintedPageDrawsTheControlsLooksWhereTheyStand) {
  view.Load("<p>Name <input name=q value=Smith> <input type=checkbox name=c checked>");
  TSectionList copy(view.list, true);
  copy.Printing = true;
  QImage page(kWidth, kHeight, QImage::Format_RGB32);
  page.fill(Qt::white);
  TFormControlObj* edit = Control(0);
  {
    TCanvas canvas(&page);
    THtmlQtCanvas engine(canvas);
    int maxWidth = 0, docIndex = 0;
    copy.DoLayout(engine, 0, kWidth, kHeight, maxWidth, docIndex);
    copy.PaintCell(engine, {0, 0, kWidth, kHeight}, kWidth, 0, 0, 0, 0);
  }
  // Printing moves and shows no window.
  EXPECT_FALSE(edit->Shown);
  QApplication::processEvents();
  EXPECT_TRUE(W(edit)->isHidden());
  // The edit's sunken frame starts after "Name " (5 characters of 8).
  TSection* s = PageView::FindSection(copy);
  ASSERT_NE(s, nullptr);
  const LineRec& line = s->Lines.front();
  const int left = line.PaintX + 40;
  const int top = line.PaintY + line.TextHeight - edit->Control->Height();
  EXPECT_NE(page.pixel(left, top + 5), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(left - 2, top + 5), qRgb(255, 255, 255));
  // Some text of "Smith" lies inside the box.
  bool inked = false;
  for (int x = left + 4; x < left + 40; ++x)
    for (int y = top + 3; y < top + edit->Control->Height() - 3; ++y)
      if (page.pixel(x, y) != qRgb(255, 255, 255)) inked = true;
  EXPECT_TRUE(inked);
}

TEST_F(PageControlsTest, AClickOnAnImageInputSubmitsThePointInsideThePicture) {
  view.picture = std::make_shared<TBitmap>(40, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) view.picture->SetPixel(x, y, 0x0000FF);  // red
  view.Load("<form action=find><input name=q value=abc> <input type=image name=map src=go.bmp></form>");
  const QImage shown = view.Show();
  TFormControlObj* input = Control(1);
  auto* image = dynamic_cast<TImageFormControlObj*>(input);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->Image, nullptr);
  const int left = image->Image->PaintX, top = image->Image->PaintY;
  EXPECT_EQ(shown.pixel(left + 1, top + 1), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(left + 39, top + 19), qRgb(255, 0, 0));
  EXPECT_NE(shown.pixel(left + 41, top + 10), qRgb(255, 0, 0));

  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(left + 12, top + 7));
  ASSERT_EQ(view.submitted.size(), 1u);
  EXPECT_EQ(view.submitted[0], (std::vector<std::string>{"q=abc", "map.x=12", "map.y=7"}));
  // Clicking beside the picture submits nothing.
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(left + 60, top + 7));
  EXPECT_EQ(view.submitted.size(), 1u);
}

TEST_F(PageControlsTest, AnImageInputTakesItsSizeFromTheStyleAndKeepsItsOwnAlignment) {
  view.picture = std::make_shared<TBitmap>(40, 20, 24);
  view.Load(
      "<p><input type=image name=a src=go.bmp align=middle style='width: 80px; height: 30px'> "
      "<input type=image name=b src=go.bmp style='vertical-align: top'>");
  view.Show();
  auto* a = dynamic_cast<TImageFormControlObj*>(Control(0));
  auto* b = dynamic_cast<TImageFormControlObj*>(Control(1));
  ASSERT_TRUE(a && b && a->Image && b->Image);
  EXPECT_EQ(a->Image->ImageWidth, 80);
  EXPECT_EQ(a->Image->ImageHeight, 30);
  EXPECT_EQ(a->Image->Align, AMiddle);
  EXPECT_EQ(b->Image->Align, ATop);
  EXPECT_EQ(b->Image->ImageWidth, 40);
}

}  // namespace
