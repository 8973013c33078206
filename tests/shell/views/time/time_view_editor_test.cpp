// The time-view editor over the sample's views: opening it stores nothing,
// column actions on the selected series, adding, reordering and deleting
// series, and a view defined in the editor showing at its next set-up.

#include <QMenu>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <map>
#include <cstdlib>

#include "engine/forms/variable_transformations_dialog.h"
#include "engine/name_tables.h"
#include "engine/series_reference.h"
#include "shell/views/time/data_grid_window.h"
#include "shell/views/time/time_view_editor.h"
#include "shell/views/xy/xy_view_editor.h"
#include "tests/common/radio_group_items.h"
#include "tests/common/widget_clicks.h"
#include "tests/doubles/own_drop.h"
#include "tests/shell/main_window/main_window_commands_fixture.h"

namespace qx::shell::testing {
namespace {

namespace eng = qx::engine;
namespace OT = eng::ObjectType;

class TimeViewEditorTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    InstallViewEditors();
    LoadSample();
    view = static_cast<TGraphObject*>(Find("Income and Spending", OT::TimeView));
    ASSERT_NE(view, nullptr);
  }
  // Opens the editor on the view; Act runs while it is shown.
  void Open(std::function<void(TTgfForm&)> act = {}) {
    ui.AnswerModal(mrOk, [act](TForm& f) {
      if (act) act(static_cast<TTgfForm&>(f));
    });
    view->Specify();
  }
  std::vector<std::string> SeriesNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < view->SeriesCount(); ++i) out.push_back(view->SeriesVariable(i)->ShortName);
    return out;
  }
  static void Select(TTgfForm& f, std::vector<int> rows) {
    f.ListView1->ClearSelection();
    for (int r : rows) f.ListView1->SetSelected(r, true);
  }
  TGraphObject* view = nullptr;
};

TEST_F(TimeViewEditorTest, OpeningStoresNothingAndKeepsAManualRange) {
  view->ScaleMode = 2;
  view->ScaleMin = 0.125;
  view->ScaleMax = 9.875;
  view->HorizontalCaption = "Period";
  view->Columns = 3;
  view->Square = 0;
  const std::string before = eng::ModelBodyText();
  std::string shownMin, shownMax;
  int rows = 0;
  Open([&](TTgfForm& f) {
    shownMin = f.Min1->Text();
    shownMax = f.Max1->Text();
    rows = f.ListView1->Count();
    EXPECT_EQ(f.Caption(), "Income and Spending");
    EXPECT_EQ(f.RadioGroup3->ItemIndex(), 2);
    EXPECT_EQ(f.ComboBox1->ItemIndex(), 2);
    EXPECT_TRUE(f.SpeedButton5->Value());
    EXPECT_TRUE(f.TypeButtons[0]->Value());
  });
  EXPECT_EQ(shownMin, "    0.13");
  EXPECT_EQ(shownMax, "    9.88");
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(view->ScaleMin, 0.125);
  EXPECT_EQ(view->ScaleMax, 9.875);
  EXPECT_EQ(eng::ModelBodyText(), before);
  // The same editor comes back at the next opening.
  TTgfForm* first = TimeViewEditorOf(*view);
  Open();
  EXPECT_EQ(TimeViewEditorOf(*view), first);
  EXPECT_EQ(eng::ModelBodyText(), before);
}

TEST_F(TimeViewEditorTest, ColumnActionsApplyToEverySelectedSeries) {
  Open([&](TTgfForm& f) {
    Select(f, {0, 1, 3});
    ui.AnswerInput(true, "-1");
    f.ColumnClick(TgColumn::Lag);
    for (int r : {0, 1, 3}) {
      EXPECT_EQ(f.ListView1->Cell(r, TgColumn::Lag), "-1");
      EXPECT_FALSE(f.ListView1->Selected(r));
    }
    // A non-number and a cancelled question change nothing.
    Select(f, {2});
    ui.AnswerInput(true, "two");
    f.ColumnClick(TgColumn::Lag);
    ui.AnswerInput(false);
    f.ColumnClick(TgColumn::W);
    EXPECT_EQ(f.ListView1->Cell(2, TgColumn::Lag), "0");

    // Width, decimals, minimum and maximum belong to the variables.
    Select(f, {2});
    ui.AnswerInput(true, "9");
    f.ColumnClick(TgColumn::W);
    Select(f, {2});
    ui.AnswerInput(true, "3");
    f.ColumnClick(TgColumn::D);
    Select(f, {2});
    ui.AnswerInput(true, "-5.5");
    f.ColumnClick(TgColumn::Min);
    EXPECT_EQ(f.ListView1->Cell(2, TgColumn::Min), "   -5.500");
  });
  std::vector<std::int32_t> lags;
  for (int i = 0; i < view->SeriesCount(); ++i) lags.push_back(view->SeriesEntry(i)->Lag);
  EXPECT_EQ(lags, (std::vector<std::int32_t>{-1, -1, 0, -1}));
  eng::VariableObjectX* i = Var("I");
  EXPECT_EQ(i->Width, 9);
  EXPECT_EQ(i->Decimals, 3);
  EXPECT_EQ(i->Minimum, -5.5);
  const std::vector<std::string> asked = ui.Texts(ScriptedInteraction::kInput);
  EXPECT_EQ(asked.front(), "Enter a lag value for this variable:");
}

TEST_F(TimeViewEditorTest, SelectionMarkRecomputesTheRangeOfTheMarkedSeries) {
  Var("Y")->Maximum = 900.0;
  view->ScaleMode = 1;
  for (int i = 0; i < view->SeriesCount(); ++i) view->SeriesEntry(i)->Selected = 1;
  Open([&](TTgfForm& f) {
    EXPECT_EQ(view->ScaleMax, 900.0);
    Select(f, {0});  // Y
    f.ColumnClick(TgColumn::R);
    EXPECT_EQ(f.ListView1->Cell(0, TgColumn::R), " ");
    EXPECT_EQ(view->ScaleMax, 500.0);
    EXPECT_EQ(f.Max1->Text(), "  500.00");
  });
  EXPECT_EQ(view->SeriesEntry(0)->Selected, 0);
}

TEST_F(TimeViewEditorTest, TwoRowsDroppedOnTheSkinnedDeleteTargetRemoveBothSeries) {
  const auto before = SeriesNames();
  ASSERT_GE(before.size(), 4u);
  Open([&](TTgfForm& f) {
    f.PageControl1->setCurrentIndex(0);
    Select(f, {1, 2});
    EXPECT_TRUE(qx::testing::DropOwnRow(f.ListView1, 1, f.ListView1->Data(1), f.BitBtn1));
    EXPECT_TRUE(f.BitBtn1->Pressed());
    EXPECT_EQ(f.ListView1->Count(), static_cast<int>(before.size()) - 2);
  });
  std::vector<std::string> expected = before;
  expected.erase(expected.begin() + 1, expected.begin() + 3);
  EXPECT_EQ(SeriesNames(), expected);
}

TEST_F(TimeViewEditorTest, AddReorderAndDeleteSeries) {
  Open([&](TTgfForm& f) {
    PickRows({"T", "YD"});
    f.VariablesButton->Click();
    ASSERT_EQ(f.ListView1->Count(), 6);
    EXPECT_EQ(f.ListView1->Caption(5), "YD");
    // Drag YD onto C.
    f.DropOnRow(5, 1);
    EXPECT_EQ(f.ListView1->Caption(1), "YD");
    // Drop on no row: nothing.
    f.DropOnRow(1, -1);
    // Drop I and G (rows 3 and 4) on the delete target.
    Select(f, {3, 4});
    f.DeleteSelectedRows();
    EXPECT_EQ(f.ListView1->Count(), 4);
    EXPECT_TRUE(f.BitBtn1->Pressed());
    f.BitBtn1->Timer->Fire();
    EXPECT_FALSE(f.BitBtn1->Pressed());
  });
  EXPECT_EQ(SeriesNames(), (std::vector<std::string>{"Y", "YD", "C", "T"}));
  for (int i = 0; i < view->SeriesCount(); ++i)
    if (view->SeriesVariable(i)->ShortName == "YD") {
      EXPECT_EQ(view->SeriesEntry(i)->Lag, 0);
      EXPECT_EQ(view->SeriesEntry(i)->Selected, 0);
      EXPECT_NE(TGraphObjectX::PointBuffersOf(*view->SeriesEntry(i)), nullptr);
    }
  // The series list is the file's: it reads back in the new order.
  LoadBytes(eng::ModelFileBytes());
  view = static_cast<TGraphObject*>(Find("Income and Spending", OT::TimeView));
  EXPECT_EQ(SeriesNames(), (std::vector<std::string>{"Y", "YD", "C", "T"}));
}

TEST_F(TimeViewEditorTest, AViewDefinedInTheEditorShowsAtTheNextSetUp) {
  Open([&](TTgfForm& f) {
    f.TypeButtons[1]->Click();  // Database
    f.TimePanel->SetMode(1);
    f.TimePanel->SetFirst(3);
    f.TimePanel->SetLast(12);
    f.Edit2->SetText("Quarter");
    f.Edit1->SetText("Billions");
    f.Min1->SetText("abc");
    EXPECT_EQ(f.Min1->palette().color(QPalette::Base), QColor(255, 0, 0));
    f.Min1->SetText("1.5");
    f.Max1->SetText("250.25");
    f.RadioGroup3->Button(2)->click();
    f.Min1->SetText("1.5");
    f.ComboBox1->SetItemIndex(3);
    f.ComboBox1->OnChange();
    f.SpeedButton1->Click();
    f.SpinEdit1->SetValue(4);
    f.SpinEdit2->SetValue(9);
    f.RadioGroup1->Button(1)->click();
    Select(f, {1});
    f.ListBox1->SetItemIndex(2);
    f.LineStyleClick();
    f.ColorGrid1->ClickCell(4);
  });
  EXPECT_EQ(view->Subtype, 2);
  EXPECT_EQ(view->RebuildPending, 1);
  EXPECT_EQ(view->SampleMode, 1);
  EXPECT_EQ(view->SampleBegin, 3);
  EXPECT_EQ(view->SampleEnd, 12);
  EXPECT_EQ(view->HorizontalCaption, "Quarter");
  EXPECT_EQ(view->VerticalCaption, "Billions");
  EXPECT_EQ(view->ScaleMode, 2);
  EXPECT_EQ(view->ScaleMin, 1.5);
  EXPECT_EQ(view->ScaleMax, 250.25);
  EXPECT_EQ(view->Columns, 4);
  EXPECT_EQ(view->Square, 1);
  EXPECT_EQ(view->HorizontalMode, 1);
  EXPECT_EQ(view->BeginDate, 4);
  EXPECT_EQ(view->EndDate, 9);
  EXPECT_EQ(view->SeriesEntry(1)->LineStyle, 2);
  EXPECT_EQ(Var("C")->ColorIndex, 5);

  // The next set-up opens the data grid over periods 3..12.
  view->SetSize(0.0, 0.0, 0.5, 0.5);
  view->Setup();
  ASSERT_NE(view->Form2, nullptr);
  EXPECT_EQ(view->FirstPeriod, 3);
  EXPECT_EQ(view->LastPeriod, 12);
  EXPECT_EQ(view->Form2->SeriesHeader(0).empty(), false);
  view->FreeMemory();
}

TEST_F(TimeViewEditorTest, FreeingTheViewTakesItsEditor) {
  Open();
  QPointer<TTgfForm> editor = TimeViewEditorOf(*view);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(eng::FreeObject(view));
  EXPECT_EQ(TimeViewEditorOf(*view), nullptr);
  EXPECT_EQ(editor->View(), nullptr);
  qx::ProcessMessagesNow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(editor);
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

TEST_F(TimeViewEditorTest, TransformationsApplyToTheSelectedSeriesHoweverTheDialogCloses) {
  Open([&](TTgfForm& f) {
    Select(f, {1, 2});
    ui.AnswerModal(mrCancel, [](TForm& d) {
      auto& t = static_cast<engine::TVarTransForm&>(d);
      t.TimeGroup->Button(1)->click();
      t.BaseGroup->Button(1)->click();
    });
    f.ColumnClick(TgColumn::Fcn);
    const std::string shown = engine::FormatSeriesRef("y", 1, 0, 0, 1, false);
    EXPECT_EQ(f.ListView1->Cell(1, TgColumn::Fcn), shown);
    EXPECT_EQ(f.ListView1->Cell(2, TgColumn::Fcn), shown);
    // The "Variable" header only opens the picker.
    Select(f, {0});
    ui.AnswerModal(mrCancel, {});
    f.ColumnClick(TgColumn::Variable);
    EXPECT_EQ(ui.asked().back().caption, "Pick Variable");
  });
  for (int i : {1, 2}) {
    EXPECT_EQ(view->SeriesEntry(i)->TimeTransform, 1) << i;
    EXPECT_EQ(view->SeriesEntry(i)->BaseTransform, 1) << i;
  }
  EXPECT_EQ(view->SeriesEntry(0)->TimeTransform, 0);
  EXPECT_EQ(view->SeriesEntry(3)->TimeTransform, 0);
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

// The column commands reached the way a user reaches them: the editor shows,
// its list shows its column headers, and a click on a header asks the
// question of that column for the selected series.
TEST_F(TimeViewEditorTest, ColumnHeadersRunTheirCommandsUnderTheMouse) {
  struct Case {
    int column;
    const char* answer;  // nullptr: the column asks nothing
    const char* prompt;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {TgColumn::Lag, "-2", "Enter a lag value for this variable:", [&] { return view->SeriesEntry(1)->Lag == -2; }},
      {TgColumn::W, "10", "Enter the width for this variable:", [&] { return Var("C")->Width == 10; }},
      {TgColumn::D, "4", "Enter the decimals for this variable:", [&] { return Var("C")->Decimals == 4; }},
      {TgColumn::Min, "-3", "Enter the minimum value for this variable:", [&] { return Var("C")->Minimum == -3.0; }},
      {TgColumn::Max, "700", "Enter the maximum value for this variable:", [&] { return Var("C")->Maximum == 700.0; }},
      {TgColumn::R, nullptr, nullptr, [&] { return view->SeriesEntry(1)->Selected == 0; }},
  };
  view->SeriesEntry(1)->Selected = 1;
  Open([&](TTgfForm& f) {
    f.Show();
    qx::ProcessMessagesNow();
    ASSERT_TRUE(f.ListView1->header()->isVisible());
    std::vector<std::string> headers;
    for (int c = 0; c < f.ListView1->columnCount(); ++c)
      headers.push_back(f.ListView1->headerItem()->text(c).toStdString());
    EXPECT_EQ(headers,
              (std::vector<std::string>{"Variable", "Lag", "Fcn", "Color", "Line", "W", "D", "Min", "Max", "R"}));
    if (std::getenv("QX_WRITE_SCREENSHOTS") != nullptr) {
      EXPECT_TRUE(
          f.grab().save(QString::fromStdString(std::string(QX_SOURCE_DIR) + "/docs/screenshots/time-view-editor.png")));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.column);
      Select(f, {1});
      const std::size_t asked = ui.Texts(ScriptedInteraction::kInput).size();
      if (c.answer != nullptr) ui.AnswerInput(true, c.answer);
      qx::testing::ClickColumnHeader(f.ListView1, c.column);
      const std::vector<std::string> prompts = ui.Texts(ScriptedInteraction::kInput);
      if (c.prompt != nullptr) {
        ASSERT_EQ(prompts.size(), asked + 1);
        EXPECT_EQ(prompts.back(), c.prompt);
      } else {
        EXPECT_EQ(prompts.size(), asked);
      }
      EXPECT_TRUE(c.done());
      EXPECT_FALSE(f.ListView1->Selected(1));
    }
    // "Fcn" opens the transformations dialog on the selected series.
    Select(f, {1});
    ui.AnswerModal(mrOk, [](TForm& d) { static_cast<engine::TVarTransForm&>(d).TimeGroup->Button(1)->click(); });
    qx::testing::ClickColumnHeader(f.ListView1, TgColumn::Fcn);
    EXPECT_EQ(view->SeriesEntry(1)->TimeTransform, 1);
    EXPECT_EQ(f.ListView1->Cell(1, TgColumn::Fcn), engine::FormatSeriesRef("y", 1, 0, 0, 0, false));
    f.Hide();
  });
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

// The editors open in the middle of the main window, and the right button
// on the dialog offers "Help", which shows the help window.
// A colour picked for a selected row shows in that row at once, readable
// also while the editor is not the active window (its selection grey with
// dark text, never white on white).
TEST_F(TimeViewEditorTest, APickedColourShowsInItsRowAtOnce) {
  Open([&](TTgfForm& f) {
    f.Show();
    qx::ProcessMessagesNow();
    Select(f, {1});
    // The cell under the grid's right end: another colour than the row's.
    const QPoint cell(f.ColorGrid1->width() - 3, f.ColorGrid1->height() / 2);
    QTest::mouseClick(f.ColorGrid1, Qt::LeftButton, {}, cell);
    qx::ProcessMessagesNow();
    const int picked = f.ColorGrid1->ForegroundIndex() + 1;
    EXPECT_EQ(f.ListView1->Cell(1, TgColumn::Color), TableName(eng::ColorNames, picked));
    QWidget* viewport = f.ListView1->viewport();
    const QRect row = f.ListView1->visualItemRect(f.ListView1->topLevelItem(1));
    const QImage img = viewport->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    // Its text stands out from its background (the row's commonest grey).
    std::map<int, int> greys;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ++greys[qGray(img.pixel(x, y))];
    int background = 0, most = 0;
    for (const auto& [g, n] : greys)
      if (n > most) background = g, most = n;
    int text = 0;
    for (const auto& [g, n] : greys)
      if (std::abs(g - background) > 80) text += n;
    EXPECT_GT(text, 30) << "the row whose colour was picked shows no text";
    f.Hide();
  });
}

// The "Time Dimension" page holds the time panel whole once its tab is
// clicked: the panel follows the page's size, which the page takes only
// when it first shows.
TEST_F(TimeViewEditorTest, TheTimeDimensionPageHoldsTheWholePanel) {
  Open([&](TTgfForm& f) {
    f.Show();
    qx::ProcessMessagesNow();
    QTabBar* tabs = f.PageControl1->tabBar();
    qx::testing::ClickAt(tabs, tabs->tabRect(1).center());
    qx::ProcessMessagesNow();
    QWidget* page = f.PageControl1->widget(1);
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(f.TimePanel->height(), page->height());
    EXPECT_EQ(f.TimePanel->width(), std::max(100, page->width() / 2));
    const QRect modes = f.TimePanel->ModeGroup->geometry();
    EXPECT_LE(modes.bottom(), f.TimePanel->height()) << "the second radio group is cut off";
    // On every page, opened by its tab, each radio group shows its items
    // whole (the panel's two among them), inside the window: as shown, and
    // with the client area 30 pixels lower, as where the window draws its
    // own caption.
    EXPECT_EQ(qx::testing::EveryPagesRadioGroupsShowWhole(f, *f.PageControl1, 30), (std::vector<int>{5, 5}));
    f.Hide();
  });
}

TEST_F(TimeViewEditorTest, EditorsOpenCentredAndOfferHelp) {
  struct HelpForms : engine::FakeFormsHost {
    int shown = 0;
    void ShowHelpWindow() override { ++shown; }
  } helpForms;
  engine::SetFormsHost(&helpForms);
  TMainForm main;
  main.SetBounds(100, 50, 1000, 700);
  main.Show();
  auto* xy = static_cast<XYGraphObject*>(Find("Income-Consumption Path", OT::XYView));
  ASSERT_NE(xy, nullptr);

  struct Seen {
    int left = -1, top = -1, width = 0, height = 0;
  };
  auto check = [&](TForm& f, Seen& seen, qx::TPopupMenu* menu) {
    seen = {f.Left(), f.Top(), f.Width(), f.Height()};
    f.Show();
    qx::ProcessMessagesNow();
    // A right click on the dialog's own background.
    qx::testing::ClickAt(&f, QPoint(f.width() - 3, f.height() - 3), Qt::RightButton);
    qx::ProcessMessagesNow();
    QMenu* popup = menu->Menu();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->actions().size(), 1);
    QAction* help = popup->actions().front();
    EXPECT_EQ(help->text().toStdString(), "Help");
    qx::testing::ClickAt(popup, popup->actionGeometry(help).center());
    qx::ProcessMessagesNow();
    f.Hide();
  };
  Seen timeSeen, xySeen;
  Open([&](TTgfForm& f) { check(f, timeSeen, f.PopupMenu1); });
  ui.AnswerModal(mrOk, [&](TForm& f) { check(f, xySeen, static_cast<TXYgfForm&>(f).PopupMenu1); });
  xy->Specify();
  EXPECT_EQ(helpForms.shown, 2);
  for (const Seen& s : {timeSeen, xySeen}) {
    EXPECT_EQ(s.left, 100 + (1000 - s.width) / 2);
    EXPECT_EQ(s.top, 50 + (700 - s.height) / 2);
  }
  engine::SetFormsHost(&forms);
}

// Both editors' colour grids show their 16 colours in 8 columns by 2 rows;
// the colour drawn under the pointer is the one a click there gives the
// row (the series of the time view, the trace of the XY view).
TEST_F(TimeViewEditorTest, BothColourGridsAreEightByTwoAndGiveTheColourDrawnUnderTheClick) {
  auto* xy = static_cast<XYGraphObject*>(Find("Income-Consumption Path", OT::XYView));
  ASSERT_NE(xy, nullptr);
  auto check = [&](TForm& f, qx::TColorGrid* grid, qx::TListView* list, int colorColumn) {
    f.Show();
    qx::ProcessMessagesNow();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->width() / 8, grid->height() / 2) << "square cells, 8 by 2";
    list->ClearSelection();
    list->SetSelected(0, true);
    const int cw = grid->width() / 8, ch = grid->height() / 2;
    grid->SetForegroundIndex(5);  // none of the cells below: each click changes it
    for (const int cell : {0, 7, 8, 15, 3}) {
      SCOPED_TRACE(cell);
      const QPoint at((cell % 8) * cw + cw / 2, (cell / 8) * ch + ch / 2);
      const QRgb drawn = grid->grab().toImage().pixel(at) & 0xFFFFFF;
      const eng::RgbColor rgb = eng::ColorOfIndex(cell + 1);
      EXPECT_EQ(drawn, qRgb(rgb.Red, rgb.Green, rgb.Blue) & 0xFFFFFF);
      QTest::mouseClick(grid, Qt::LeftButton, {}, at);
      qx::ProcessMessagesNow();
      EXPECT_EQ(grid->ForegroundIndex(), cell);
      EXPECT_EQ(list->Cell(0, colorColumn), TableName(eng::ColorNames, cell + 1));
    }
    f.Hide();
  };
  Open([&](TTgfForm& f) { check(f, f.ColorGrid1, f.ListView1, TgColumn::Color); });
  ui.AnswerModal(mrOk, [&](TForm& f) {
    auto& e = static_cast<TXYgfForm&>(f);
    check(f, e.ColorGrid1, e.ListView1, XyColumn::Color);
  });
  xy->Specify();
}

}  // namespace
}  // namespace qx::shell::testing
