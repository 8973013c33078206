// The main form: the MDI frame window whose client area holds the child forms.
#include "platform/ui/form.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace qx {

namespace {
// Holds the main form constructed last; it turns null by itself if that form is destroyed.
QPointer<TMainForm> g_mainForm;
}

TMainForm::TMainForm() : TForm(fsMDIForm) {
  auto* l = new QVBoxLayout(Client());
  l->setContentsMargins(0, 0, 0, 0);
  area_ = new QMdiArea(Client());
  area_->setBackground(QBrush(ToQColor(clAppWorkSpace)));
  l->addWidget(area_);
  g_mainForm = this;
  // The handler keeps the last active form between calls, so the old form is deactivated before
  // the new one is activated. A null subwindow means none is active, and then only the first half
  // runs.
  QObject::connect(area_, &QMdiArea::subWindowActivated, this,
                   [previous = QPointer<TForm>()](QMdiSubWindow* s) mutable {
                     TForm* now = s ? dynamic_cast<TForm*>(s->widget()) : nullptr;
                     if (previous == now) return;
                     if (previous) previous->DoDeactivate();
                     // Tested again because DoDeactivate may destroy the form, which empties the
                     // QPointer.
                     if (previous) previous->UpdateNCActive();
                     previous = now;
                     if (now) now->DoActivate();
                     if (now) now->UpdateNCActive();
                   });
}

TMainForm::~TMainForm() {
  // Children go first, while their host is whole.
  for (QMdiSubWindow* s : area_->subWindowList()) delete s;
  // A newer main form may have taken the place already, and it must keep it.
  if (g_mainForm == this) g_mainForm = nullptr;
}

TMainForm* TMainForm::Current() { return g_mainForm; }

int TMainForm::MDIChildCount() const {
  int n = 0;
  for (QMdiSubWindow* s : area_->subWindowList())
    if (dynamic_cast<TForm*>(s->widget())) ++n;
  return n;
}

TForm* TMainForm::MDIChildren(int index) const {
  // Qt lists the topmost window last, so the walk runs backwards. With A, B, C stacked upwards,
  // index 0 is C, 2 is A and 3 gives null. Indexes therefore shift whenever a child comes to the
  // front.
  QList<QMdiSubWindow*> list = area_->subWindowList(QMdiArea::StackingOrder);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (TForm* f = dynamic_cast<TForm*>((*it)->widget())) {
      if (index-- == 0) return f;
    }
  }
  return nullptr;
}

TForm* TMainForm::ActiveMDIChild() const {
  QMdiSubWindow* s = area_->activeSubWindow();
  return s ? dynamic_cast<TForm*>(s->widget()) : nullptr;
}

void TMainForm::Cascade() { area_->cascadeSubWindows(); }

void TMainForm::Tile() { area_->tileSubWindows(); }

TPoint TMainForm::MdiOrigin() const {
  QPoint p = area_->viewport()->mapToGlobal(QPoint(0, 0));
  return {p.x(), p.y()};
}

int TMainForm::MdiWidth() const { return area_->viewport()->width(); }

int TMainForm::MdiHeight() const { return area_->viewport()->height(); }

}  // namespace qx
