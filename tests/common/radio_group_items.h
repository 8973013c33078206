// Whether every item of a radio group shows whole where the group stands:
// inside its frame, below the caption on the frame's top line, one below
// the other, each as tall as its circle and its text and as wide as both;
// and the same for every radio group of a window, each inside what holds it.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "tests/common/widget_clicks.h"

namespace qx::testing {

inline ::testing::AssertionResult ItemsShowWhole(const qx::TRadioGroup& group) {
  const QFontMetrics fm = group.fontMetrics();
  const QRect inside(1, fm.height() / 2 + 1, group.width() - 2, group.height() - fm.height() / 2 - 2);
  std::map<int, int> columnBottom;  // by the column's left edge
  for (int i = 0; i < group.Count(); ++i) {
    const QRadioButton* b = group.Button(i);
    const QRect r = b->geometry();
    const int indicator = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, b);
    const int needed = std::max(indicator, b->fontMetrics().height());
    // As wide as its circle, the space after it and its text.
    const int wide = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                     b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b) +
                     b->fontMetrics().horizontalAdvance(b->text());
    int& lastBottom = columnBottom[r.left()];
    if (!inside.contains(r) || r.top() < fm.height() || r.height() < needed || r.top() < lastBottom || r.width() < wide)
      return ::testing::AssertionFailure()
             << "\"" << group.Item(i) << "\" of \"" << group.Caption() << "\" at " << r.x() << "," << r.y() << " "
             << r.width() << "x" << r.height() << " in a group of " << group.width() << "x" << group.height()
             << " (needs " << needed << " pixels of height, below " << lastBottom << ", and " << wide << " of width)";
    lastBottom = r.bottom() + 1;
  }
  return ::testing::AssertionSuccess();
}

// Whether the group lies whole inside each of the widgets that hold it, up
// to its window: a group reaching past one of them is cut where it ends.
inline ::testing::AssertionResult InsideItsParents(const QWidget& group) {
  for (const QWidget* p = group.parentWidget(); p != nullptr; p = p->isWindow() ? nullptr : p->parentWidget()) {
    const QRect r(group.mapTo(p, QPoint(0, 0)), group.size());
    if (!p->rect().contains(r))
      return ::testing::AssertionFailure() << "the group at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                           << r.height() << " reaches past the " << p->width() << "x" << p->height()
                                           << " \"" << p->metaObject()->className() << "\" that holds it";
  }
  return ::testing::AssertionSuccess();
}

// Every radio group with items inside a window, each where it stands (the
// groups on hidden pages or panels are not looked at).
inline ::testing::AssertionResult EveryRadioGroupShowsWhole(const QWidget& window, int* looked = nullptr) {
  int count = 0;
  // A radio group is a group box of its own class (which the meta-object
  // system does not tell apart): found by its C++ type.
  for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
    const auto* g = dynamic_cast<const qx::TRadioGroup*>(box);
    if (g == nullptr || g->Count() == 0 || !g->isVisibleTo(&window)) continue;
    ++count;
    if (auto whole = ItemsShowWhole(*g); !whole) return whole;
    if (auto inside = InsideItsParents(*g); !inside) return inside << " (\"" << g->Caption() << "\")";
  }
  if (looked != nullptr) *looked = count;
  return ::testing::AssertionSuccess();
}

// Every radio group on every page of a window's page control, each page
// opened by a click on its tab, as the window shows and with its client
// area lower by Lower pixels (as where the window draws its own caption);
// the number of groups found in each of the two.
inline std::vector<int> EveryPagesRadioGroupsShowWhole(qx::TForm& form, QTabWidget& pages, int lower) {
  std::vector<int> found;
  QTabBar* tabs = pages.tabBar();
  for (const int less : {0, lower}) {
    if (less != 0) form.SetClientSize(form.ClientWidth(), form.ClientHeight() - less);
    qx::ProcessMessagesNow();
    int groups = 0;
    for (int tab = 0; tab < pages.count(); ++tab) {
      qx::testing::ClickAt(tabs, tabs->tabRect(tab).center());
      qx::ProcessMessagesNow();
      int onPage = 0;
      EXPECT_TRUE(EveryRadioGroupShowsWhole(*pages.widget(tab), &onPage))
          << pages.tabText(tab).toStdString() << ", client area " << less << " pixels lower";
      groups += onPage;
    }
    found.push_back(groups);
  }
  return found;
}

}  // namespace qx::testing
