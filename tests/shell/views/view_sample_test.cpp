// The views of the sample application while its model computes: the time
// graph draws period by period, the data grid fills row by row and the
// one-period table follows; typing a value and recomputing changes the
// solution. With QX_VIEWS_SCREENSHOTS set, the test also writes pictures of
// the three windows to docs/ (a developer's aid, not part of the program).
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "controls/typed_edit.h"
#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/solver.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menus.h"
#include "shell/views/time/data_grid_window.h"
#include "shell/views/time/one_period_table_window.h"
#include "shell/views/time/time_graph_window.h"
#include "tests/shell/views/view_test_fixture.h"

namespace eng = qx::engine;

namespace qx::shell::testing {
namespace {

class SampleViewsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    std::ifstream in(std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    ASSERT_EQ(eng::ReadModelBytes(ss.str()), "");
    graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
    grid = dynamic_cast<TGraphObject*>(eng::FindObject("National Accounts", eng::ObjectType::TimeView));
    model = static_cast<eng::ModelObjectX*>(eng::FindObject("Macro", eng::ObjectType::Model));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(graph->Subtype, 1);
    ASSERT_EQ(grid->Subtype, 2);

    // A one-period table of the same variables (the sample has none).
    table = new TGraphObject();
    table->ShortName = "Current Period";
    table->Description = "Current";
    table->Subtype = 3;
    table->SampleMode = 1;
    table->SampleBegin = 1;
    table->SampleEnd = 40;
    for (const char* name : {"Y", "C", "I", "G", "T", "YD", "TaxRate"})
      table->AddSeries(Var(name));
    eng::EnterObject(table);

    eng::InitializeModel(*model);
    graph->SetSize(0.0, 0.0, 0.6, 0.55);
    graph->Setup();
    grid->SetSize(0.0, 0.55, 1.0, 1.0);
    grid->Setup();
    table->SetSize(0.6, 0.0, 1.0, 0.55);
    table->Setup();
    qx::ProcessMessagesNow();
    views.Solve = [this] {
      eng::InitializeModel(*model);
      eng::ComputeModel(*model, true);
    };
  }

  static eng::VariableObjectX* Var(const char* name) {
    return static_cast<eng::VariableObjectX*>(eng::FindObject(name, eng::ObjectType::Variable));
  }

  TGraphObject* graph = nullptr;
  TGraphObject* grid = nullptr;
  TGraphObject* table = nullptr;
  eng::ModelObjectX* model = nullptr;
};

TEST_F(SampleViewsTest, ViewsFollowTheComputationPeriodByPeriod) {
  TTgf1Form* g = graph->Form1;
  TTgf2Form* d = grid->Form2;
  TTgf3Form* t = table->Form3;
  ASSERT_TRUE(g && d && t);
  eng::VariableObjectX* y = Var("Y");
  TPointBuffers* points = TGraphObjectX::PointBuffersOf(*graph->SeriesEntry(0));
  const TColor blue = RGBColor(0, 0, 255);

  // The results start from nothing, so that each period's drawing is its own.
  for (const char* name : {"Y", "C", "I", "T", "YD"})
    for (std::int32_t p = 3; p <= 40; ++p) Var(name)->SetValue(p, 0.0);
  graph->Setup();
  grid->Setup();
  qx::ProcessMessagesNow();
  ASSERT_EQ(d->Cell(1, 10), y->FormatValue(0.0));

  int periods = 0;
  host.AfterPeriod = [&](std::int32_t p) {
    SCOPED_TRACE(p);
    ++periods;
    // The grid's row of the period holds the new values.
    const int row = p - grid->FirstPeriod + 1;
    EXPECT_EQ(d->Cell(0, row), IntText(p, 4));
    EXPECT_EQ(d->Cell(1, row), y->FormatValue(y->ValueAt(p)));
    EXPECT_NE(d->Cell(1, row), y->FormatValue(0.0));
    // The graph stored the period's point and drew the segment to it.
    const int py = g->YOf(y->ValueAt(p));
    EXPECT_EQ(points->PointY[static_cast<std::size_t>(p)], py);
    EXPECT_EQ(points->PointValid[static_cast<std::size_t>(p)], 1);
    const std::int64_t dd = p - graph->BeginDate;
    const int pyPrev = points->PointY[static_cast<std::size_t>(p - 1)];
    bool drawn = false;
    for (int yy = std::min(py, pyPrev) - 1; yy <= std::max(py, pyPrev) + 1; ++yy)
      drawn = drawn || PixelAt(g->Box1->Picture(), g->XOf(dd) - 1, yy) == blue;
    EXPECT_TRUE(drawn);
  };
  eng::ComputeModel(*model, true);
  host.AfterPeriod = nullptr;
  EXPECT_EQ(periods, 38);  // the model's periods 3 to 40
  EXPECT_GT(y->ValueAt(40), 0.0);

  // The table shows the model date.
  EXPECT_EQ(t->CellTexts(0, 0).Value, y->FormatValue(y->ValueAt(eng::ModelDate)));
  EXPECT_EQ(t->CellTexts(0, 0).Tag, "endog");
  EXPECT_EQ(t->CellTexts(1, 1).Tag, "exog");  // G
  EXPECT_EQ(t->CellTexts(0, 3).Tag, "constant");

  // The window shows exactly its backing image, as it was drawn period by
  // period; a repaint draws the solution again from the stored points.
  qx::ProcessMessagesNow();
  EXPECT_EQ(g->Box1->grab().toImage().convertToFormat(QImage::Format_RGB32), g->Box1->Picture());
  g->Box1->Repaint();
  for (std::int32_t p = 4; p <= 40; p += 6) {
    const auto i = static_cast<std::size_t>(p - 1);
    bool drawn = false;
    for (int yy = points->PointY[i] - 1; yy <= points->PointY[i] + 1; ++yy)
      drawn = drawn || PixelAt(g->Box1->Picture(), g->XOf(p - 1 - graph->BeginDate), yy) == blue;
    EXPECT_TRUE(drawn) << p;
  }
}

TEST_F(SampleViewsTest, TypingIntoTheGridAndTheTableRecomputes) {
  eng::ComputeModel(*model, true);
  eng::VariableObjectX* y = Var("Y");
  eng::VariableObjectX* gov = Var("G");
  const double before = y->ValueAt(20);

  // Government spending from period 10 on, typed into the grid (column 4 is G).
  TTgf2Form* d = grid->Form2;
  for (std::int32_t p = 10; p <= 40; ++p) d->Grid2SetEditText(4, p - grid->FirstPeriod + 1, "150");
  EXPECT_EQ(gov->ValueAt(10), 150);
  EXPECT_FALSE(d->RepeatBtn->isHidden());
  d->RepeatBtn->Click();
  EXPECT_TRUE(d->RepeatBtn->isHidden());
  EXPECT_GT(y->ValueAt(20), before);
  EXPECT_EQ(d->Cell(1, 20), y->FormatValue(y->ValueAt(20)));

  // A tax rate typed into the table for the model date.
  TTgf3Form* t = table->Form3;
  script.AnswerModal(mrOk, [](TForm& dialog) { dialog.findChild<TExtEdit*>()->SetFloatValue(0.3); });
  t->SelectCell(0, 3);  // TaxRate
  t->Grid3Click();
  eng::VariableObjectX* rate = Var("TaxRate");
  EXPECT_DOUBLE_EQ(rate->ValueAt(eng::ModelDate), 0.3);
  t->RepeatBtn->Click();
  EXPECT_NEAR(Var("T")->ValueAt(eng::ModelDate), 0.3 * y->ValueAt(eng::ModelDate), 1e-9);
  EXPECT_EQ(t->CellTexts(0, 2).Value, Var("T")->FormatValue(Var("T")->ValueAt(eng::ModelDate)));

  qx::ProcessMessagesNow();
  if (std::getenv("QX_VIEWS_SCREENSHOTS") != nullptr) {
    const std::string docs = std::string(QX_SOURCE_DIR) + "/docs/screenshots/";
    EXPECT_TRUE(graph->Form1->grab().save(QString::fromStdString(docs + "views-timegraph.png")));
    EXPECT_TRUE(d->grab().save(QString::fromStdString(docs + "views-datagrid.png")));
    EXPECT_TRUE(t->grab().save(QString::fromStdString(docs + "views-table.png")));
  }
}


// Splits copied numbers into lines of tab-separated cells.
std::vector<std::vector<std::string>> CopiedCells(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> cells;
    const std::string line = text.substr(start, end - start);
    std::size_t c = 0;
    while (true) {
      const std::size_t tab = line.find('\t', c);
      cells.push_back(TrimBlanks(line.substr(c, tab == std::string::npos ? std::string::npos : tab - c)));
      if (tab == std::string::npos) break;
      c = tab + 1;
    }
    rows.push_back(cells);
    start = end + 2;
  }
  return rows;
}

// The grid's own pop-up menu, opened by a right click on its cells, picks
// "Copy Numbers to Clipboard"; returns false when the menu has no such item.
bool CopyNumbersThroughTheMenu(TTgf2Form& window) {
  QMenu* popped = nullptr;
  const TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { popped = m; });
  const QPoint at(60, 40);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, window.Grid2->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(window.Grid2->viewport(), &click);
  SetPopupShower(old);
  if (popped == nullptr) return false;
  for (QAction* a : popped->actions()) {
    if (a->menu() == nullptr || a->text() != "Copy Information") continue;
    for (QAction* item : a->menu()->actions())
      if (item->text() == "Copy Numbers to Clipboard") {
        item->trigger();
        return true;
      }
  }
  return false;
}

TEST_F(SampleViewsTest, CopiedNumbersAreTheGridsNumbersAfterATemporaryShock) {
  auto* shock = static_cast<eng::ExperimentObjectX*>(eng::FindObject("Spending Shock", eng::ObjectType::Experiment));
  ASSERT_NE(shock, nullptr);
  ASSERT_TRUE(shock->Temporary);
  TTgf2Form* d = grid->Form2;
  eng::VariableObjectX* gov = Var("G");
  for (const double raise : {20.0, 30.0}) {
    SCOPED_TRACE(raise);
    shock->Constant = raise;
    shock->Update();
    qx::ProcessMessagesNow();
    // The shock was put back; the grid still shows the solution computed with it.
    EXPECT_EQ(gov->ValueAt(10), 100.0);
    EXPECT_EQ(TrimBlanks(d->Cell(4, 10 - grid->FirstPeriod + 1)), FixedText(100.0 + raise, 0, 2));

    SetClipboardText("");
    ASSERT_TRUE(CopyNumbersThroughTheMenu(*d));
    const auto rows = CopiedCells(ClipboardText());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(grid->LastPeriod - grid->FirstPeriod + 2));
    for (std::size_t r = 1; r < rows.size(); ++r) {
      SCOPED_TRACE(r);
      ASSERT_EQ(rows[r].size(), static_cast<std::size_t>(grid->SeriesCount() + 1));
      EXPECT_EQ(rows[r][0], TrimBlanks(d->Cell(0, static_cast<int>(r))));
      for (int k = 1; k <= grid->SeriesCount(); ++k)
        EXPECT_EQ(rows[r][static_cast<std::size_t>(k)], TrimBlanks(d->Cell(k, static_cast<int>(r))));
      // What was copied still adds up: Y = C + I + G.
      const double y = std::stod(rows[r][1]), c = std::stod(rows[r][2]), i = std::stod(rows[r][3]),
                   g = std::stod(rows[r][4]);
      if (r >= 3) {
        EXPECT_NEAR(y, c + i + g, 0.011);
      }
    }
  }
}

}  // namespace
}  // namespace qx::shell::testing
