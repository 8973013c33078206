// The parts of the program's message and input boxes (forms of its own) that
// tests read and press: the box up as the modal window, its text, its field
// and its buttons by their captions.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace qx::testing {

// The modal message box ("MessageBox") or input box ("InputBox") when it is
// up, else nullptr.
inline QWidget* ModalBox(const char* kind) {
  QWidget* w = QApplication::activeModalWidget();
  return w && w->isVisible() && w->objectName() == QLatin1String(kind) ? w : nullptr;
}

inline QString BoxText(QWidget* box) {
  auto* label = box ? box->findChild<QLabel*>(QStringLiteral("MessageText")) : nullptr;
  return label ? label->text() : QString();
}

inline QLineEdit* BoxField(QWidget* box) { return box ? box->findChild<QLineEdit*>() : nullptr; }

// A button by its caption without the "&" ("Yes", "OK").
inline QPushButton* BoxButton(QWidget* box, const QString& caption) {
  if (!box) return nullptr;
  for (QPushButton* b : box->findChildren<QPushButton*>())
    if (QString(b->text()).remove(QLatin1Char('&')) == caption) return b;
  return nullptr;
}

inline int VisibleBoxButtons(QWidget* box) {
  int n = 0;
  if (box)
    for (QPushButton* b : box->findChildren<QPushButton*>()) n += b->isVisible();
  return n;
}

}  // namespace qx::testing
