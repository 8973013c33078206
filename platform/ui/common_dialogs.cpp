/*
 * Runs Qt's font and colour dialogs modally and converts between the program's types and Qt's. The
 * TFont form of ChooseFont wraps the QFont one and converts the result back with the caller's font
 * as base. The caller's value is written only after the dialog was accepted.
 */
#include "platform/ui/common_dialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"

namespace qx {

TFont FontOfQFont(const QFont& q, const TFont& base) {
  TFont f = base;
  f.Name = FromQ(q.family());
  // A QFont sized in points reports pixelSize() as -1, and its points are then converted: 12
  // points at 96 dpi would give a Height of -16.
  if (q.pixelSize() > 0)
    f.Height = -q.pixelSize();
  else if (q.pointSizeF() > 0)
    f.Height = -static_cast<int>(std::lround(q.pointSizeF() * kScreenDpi / 72.0));
  // Cleared first, or a bold base would stay bold after the user chose a plain face.
  f.Style = 0;
  if (q.bold()) f.Style |= fsBold;
  if (q.italic()) f.Style |= fsItalic;
  if (q.underline()) f.Style |= fsUnderline;
  if (q.strikeOut()) f.Style |= fsStrikeOut;
  return f;
}

bool ChooseFont(QFont& font) {
  // Qt's own dialog, the same on every desktop (and one a test can answer).
  QFontDialog dialog(font, DialogParent());
  dialog.setOption(QFontDialog::DontUseNativeDialog, true);
  if (ExecDialog(dialog) != QDialog::Accepted) return false;
  font = dialog.selectedFont();
  return true;
}

bool ChooseFont(TFont& font) {
  QFont chosen = ToQFont(font);
  if (!ChooseFont(chosen)) return false;
  font = FontOfQFont(chosen, font);
  return true;
}

bool ChooseColor(TColor& color) {
  QColorDialog dialog(ToQColor(color), DialogParent());
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (ExecDialog(dialog) != QDialog::Accepted) return false;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return false;
  color = RGBColor(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

}  // namespace qx
