// TListView: the look of its rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>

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

}  // namespace
