// Mouse clicks as a user makes them: sent to the window at a point, so that
// the window itself finds the control under the pointer, and a control that
// does not show (a hidden header, a closed window) is not reached.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <string>

namespace qx::testing {

// A click at At, a point of W.
inline void ClickAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
  QWidget* top = w->window();
  if (!w->isVisible() || top->windowHandle() == nullptr || !w->rect().contains(at) ||
      !top->rect().contains(w->mapTo(top, at))) {
    ADD_FAILURE() << "the point to click does not show";
    return;
  }
  QTest::mouseClick(top->windowHandle(), button, keys, w->mapTo(top, at));
}

// A double click at At, a point of W: two clicks the window system makes a
// double click of.
inline void DoubleClickAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* top = w->window();
  if (!w->isVisible() || top->windowHandle() == nullptr || !w->rect().contains(at) ||
      !top->rect().contains(w->mapTo(top, at))) {
    ADD_FAILURE() << "the point to double-click does not show";
    return;
  }
  QTest::mouseDClick(top->windowHandle(), button, {}, w->mapTo(top, at));
}

// A click in the middle of a control.
inline void ClickOn(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
  ClickAt(w, w->rect().center(), button, keys);
}

// A click on the header of a list's column.
inline void ClickColumnHeader(QTreeView* list, int column) {
  QHeaderView* h = list->header();
  ClickAt(h->viewport(), QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

// A click on a row of a list.
inline void ClickRow(QListWidget* list, int row) {
  ClickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// A click on a radio button's circle.
inline void ClickRadio(QAbstractButton* button) { ClickAt(button, QPoint(6, button->height() / 2)); }

// The hint a control shows when the pointer comes to rest over it, as a user
// moves it there; empty when none shows within the wait.
inline std::string HoverHint(QWidget* w, int waitMs = 3000) {
  QWidget* top = w->window();
  if (QToolTip::isVisible()) QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, waitMs)) return {};
  QTest::mouseMove(top->windowHandle(), w->mapTo(top, QPoint(1, 1)));
  QTest::mouseMove(top->windowHandle(), w->mapTo(top, w->rect().center()));
  if (!QTest::qWaitFor([] { return QToolTip::isVisible() && !QToolTip::text().isEmpty(); }, waitMs)) return {};
  const std::string text = QToolTip::text().toStdString();
  QToolTip::hideText();
  return text;
}

}  // namespace qx::testing
