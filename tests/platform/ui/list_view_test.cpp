// TListView: the look of its rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/list_view.h"

using namespace qx;

namespace {

// A selected row reads in the selection's colours, with grid lines as
// without (the names dialog, the view editors' lists): its background is
// the highlight, not the list's white under white text.
TEST(ListViews, ASelectedRowShowsTheSelectionWithAndWithoutGridLines) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid lines" : "no grid lines");
    TForm f;
    f.SetBounds(0, 0, 320, 200);
    auto* list = new TListView(f.Client());
    list->SetColumns({"Name", "Description"});
    list->SetShowColumnHeaders(true);
    list->SetGridLines(grid);
    list->SetBounds(0, 0, 300, 180);
    list->Add("Consumption");
    list->Add("Income");
    list->SetCell(0, 1, "Private spending");
    f.Show();
    f.activateWindow();
    list->setFocus();
    list->SetSelected(0, true);
    QApplication::processEvents();
    const QImage img = list->viewport()->grab().toImage();
    const QRect row = list->visualItemRect(list->topLevelItem(0)).intersected(img.rect());
    ASSERT_FALSE(row.isEmpty());
    // (Active or not, as the platform has the window.)
    int best = 0, all = 0;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      const QColor highlight = list->palette().color(group, QPalette::Highlight);
      int lit = 0;
      all = 0;
      for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x, ++all) {
          const QColor c = img.pixelColor(x, y);
          lit += std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                     std::abs(c.blue() - highlight.blue()) <
                 40;
        }
      best = std::max(best, lit);
    }
    EXPECT_GT(best, all / 3) << "the selected row does not show the selection's colour";
  }
}

// A row dragged to a new place (the model editor's members) is the one
// selected row at its new place, moved down or up: the row that followed
// it at its old place does not show selected too.
TEST(ListViews, AMovedRowIsTheOnlySelectedRow) {
  struct Case {
    int from, to;
    const char* moved;
  };
  for (const Case& c : {Case{0, 3, "Income"}, Case{3, 1, "Taxes"}, Case{2, 5, "Investment"}}) {
    SCOPED_TRACE(std::string(c.moved) + " moved");
    TForm f;
    f.SetBounds(0, 0, 320, 200);
    auto* list = new TListView(f.Client());
    list->SetBounds(0, 0, 300, 180);
    for (const char* name : {"Income", "Consumption", "Investment", "Taxes", "Disposable income"}) list->Add(name);
    f.Show();
    // The user's click makes the row current and selected.
    list->setCurrentItem(list->topLevelItem(c.from));
    ASSERT_TRUE(list->topLevelItem(c.from)->isSelected());
    list->Move(c.from, c.to);
    std::vector<std::string> selected;
    for (int i = 0; i < list->Count(); ++i)
      if (list->topLevelItem(i)->isSelected()) selected.push_back(list->Cell(i, 0));
    EXPECT_EQ(selected, std::vector<std::string>{c.moved});
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0).toStdString(), c.moved);
  }
}

}  // namespace
