/*
 * Provides the borderless yellow marker window that stays on top, and remembers the current one.
 * The QPointer does not own it and turns null when the marker is destroyed, so callers of
 * Status1Form must expect nullptr.
 */
#include "shell/main_window/busy_marker.h"

#include <QPointer>

namespace qx::shell {

namespace {
QPointer<TStatus1Form> g_marker;
}  // namespace

TStatus1Form::TStatus1Form() : qx::TForm(qx::fsStayOnTop) {
  SetOverWindowsBroughtForward(true);
  SetUserWorksIn(false);
  SetBorderStyle(qx::bsNone);
  SetColor(qx::clYellow);
}

void TStatus1Form::DoCreate() {
  SetBounds(Left(), Top(), kWidth, kHeight);
  qx::TForm::DoCreate();
}

TStatus1Form* Status1Form() { return g_marker.data(); }
void SetStatus1Form(TStatus1Form* form) { g_marker = form; }

}  // namespace qx::shell
