/*
 * Asks the user for one line of text in a modal window that is built afresh on each call. Execute
 * checks two numbers first, lays out a prompt, an edit and two buttons in dialog units, copies its
 * own settings into the edit and then blocks in exec. The typed text goes back into Text only when
 * the answer is mrOk, so a cancelled query leaves the old value in place.
 */
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <limits>
#include <memory>
#include <stdexcept>

#include "controls/ExtEdit.h"
#include "platform/ui/qtext.h"

namespace qx {

namespace {

// The query window: Escape and closing the window answer Cancel.
class TQueryWindow : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override { done(TExtQueryDialog::mrCancel); }
};

// Widens to long long so the product cannot overflow, and rounds to nearest, halves away from
// zero: 63 * 13 / 8 becomes (819 + 4) / 8 = 102. The denominator must be positive.
int MulDivRound(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Throws instead of wrapping: 40000 does not fit a short.
short CheckedShort(int value) {
  if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
    throw std::out_of_range("Range check error");
  return static_cast<short>(value);
}

}  // namespace

int TExtQueryDialog::Execute() {
  // Both checks run before a window exists, so a bad value throws with nothing shown.
  const short precision = CheckedShort(Precision);
  const short lengthLimit = CheckedShort(LengthLimit);

  auto form = std::make_unique<TQueryWindow>();
  form->setWindowTitle(ToQ(Caption));
  form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);

  // Sizes are in dialog units: a quarter of the average letter width
  // across, an eighth of the letter height down.
  const QFontMetrics fm(form->font());
  // Truncates: 52 letters measuring 359 pixels give an average of 6.
  const int avgWidth = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int avgHeight = fm.height();
  const auto dx = [avgWidth](int units) { return MulDivRound(units, avgWidth, 4); };
  const auto dy = [avgHeight](int units) { return MulDivRound(units, avgHeight, 8); };

  form->setFixedSize(dx(180), dy(63));

  // The form is the parent of the label, the edit and the buttons and deletes them with itself.
  auto* prompt = new QLabel(ToQ(Prompt), form.get());
  prompt->move(dx(8), dy(8));
  prompt->adjustSize();

  auto* edit = new TExtEdit(form.get());
  edit->setObjectName(QStringLiteral("Edit"));
  // Placed from the prompt's top, not its bottom, so a taller prompt does not move the edit.
  edit->setGeometry(prompt->x(), prompt->y() + dy(19), dx(164), edit->sizeHint().height());
  edit->setMaxLength(255);
  edit->SetText(Text);
  edit->SelectValue();
  edit->SetCanUndo(CanUndo);
  edit->SetEditType(EditType);
  edit->SetEditAlign(EditAlign);
  edit->SetExcelStyleDecimalSeparator(ExcelStyleDecimalSeparator);
  edit->SetPrecision(precision);
  edit->SetPrefix(Prefix);
  edit->SetSuffix(Suffix);
  edit->SetFlat(Flat);
  edit->SetFlatLineColor(FlatLineColor);
  edit->SetFlatParentColor(FlatParentColor);
  edit->SetLengthLimit(lengthLimit);
  edit->SetShowModified(ShowModified);
  edit->SetModifiedColor(ModifiedColor);
  edit->SetShowURL(ShowURL);
  edit->SetPasswordChar(PasswordChar);
  edit->SetSigned(Signed);
  edit->setToolTip(ShowHint ? ToQ(Hint) : QString());
  // Has to follow setGeometry, whose height it trims.
  if (Flat) edit->resize(edit->width(), edit->height() - 4);
  prompt->setBuddy(edit);

  auto* ok = new QPushButton(QStringLiteral("Ok"), form.get());
  ok->setGeometry(dx(38), dy(41), dx(50), dy(14));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, form.get(), [w = form.get()] { w->done(mrOk); });

  auto* cancel = new QPushButton(QStringLiteral("Cancel"), form.get());
  cancel->setGeometry(dx(92), dy(41), dx(50), dy(14));
  QObject::connect(cancel, &QPushButton::clicked, form.get(), [w = form.get()] { w->done(mrCancel); });

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // move takes the top left corner, hence half the size off the screen's centre.
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
  }
  edit->setFocus(Qt::OtherFocusReason);

  const int result = form->exec();
  if (result == mrOk) Text = edit->Text();
  return result == mrOk ? mrOk : mrCancel;
}

}  // namespace qx
