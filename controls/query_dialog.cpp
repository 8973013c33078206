#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <limits>
#include <memory>
#include <stdexcept>

#include "controls/typed_edit.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"

namespace qx {

namespace {

// The query window: Return presses the focused button, or "Ok" when the
// focus is elsewhere; Escape answers Cancel.
class TQueryForm : public TForm {
 public:
  TButton* OkButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
      if (auto* focused = dynamic_cast<TButton*>(QApplication::focusWidget()); focused && focused->window() == this)
        focused->Click();
      else if (OkButton)
        OkButton->Click();
      return;
    }
    if (key == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      SetModalResult(mrCancel);
      return;
    }
    TForm::keyPressEvent(e);
  }
};

int MulDivRound(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

short CheckedShort(int value) {
  if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
    throw std::out_of_range("Range check error");
  return static_cast<short>(value);
}

}  // namespace

int TExtQueryDialog::Execute() {
  const short precision = CheckedShort(Precision);
  const short lengthLimit = CheckedShort(LengthLimit);

  auto form = std::make_unique<TQueryForm>();
  form->SetBorderStyle(bsDialog);
  form->SetCaption(Caption);

  // Sizes are in dialog units: a quarter of the average letter width
  // across, an eighth of the letter height down.
  const QFontMetrics fm(form->Client()->font());
  const int avgWidth = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int avgHeight = fm.height();
  const auto dx = [avgWidth](int units) { return MulDivRound(units, avgWidth, 4); };
  const auto dy = [avgHeight](int units) { return MulDivRound(units, avgHeight, 8); };

  // The sizes are the client area's: a frame drawn around it (a window
  // manager's or the form's own) adds to them, and the window shows centred
  // on the screen with it.
  form->SetClientSize(dx(180), dy(63));
  form->SetPosition(poScreenCenter);

  auto* prompt = new TLabel(form->Client(), Prompt);
  prompt->move(dx(8), dy(8));
  prompt->adjustSize();

  auto* edit = new TExtEdit(form->Client());
  edit->setObjectName(QStringLiteral("Edit"));
  edit->setGeometry(prompt->x(), prompt->y() + dy(19), dx(164), edit->sizeHint().height());
  edit->setMaxLength(255);
  // The text goes in while the edit is still a plain text edit; the type
  // and the precision then test and format it.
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
  if (Flat) edit->resize(edit->width(), edit->height() - 4);
  prompt->setBuddy(edit);

  auto* ok = new TButton(form->Client(), "Ok");
  ok->ModalResult = mrOk;
  ok->setDefault(true);
  ok->setGeometry(dx(38), dy(41), dx(50), dy(14));
  form->OkButton = ok;

  auto* cancel = new TButton(form->Client(), "Cancel");
  cancel->ModalResult = mrCancel;
  cancel->setGeometry(dx(92), dy(41), dx(50), dy(14));

  edit->setFocus(Qt::OtherFocusReason);

  // A number edit's Ok takes only a number: a value that reads as none
  // (nothing, a lone sign or point) is said, and the user is back in the
  // edit, instead of the caller dropping it without a word.
  const bool number = EditType == etNumeric || EditType == etFloat || EditType == etMoney;
  const TNumberKind kind = EditType == etNumeric ? TNumberKind::Integer : TNumberKind::Real;
  form->OnCloseQuery = [&](bool& can) {
    if (form->ModalResult() != mrOk || !number) return;
    std::string value = edit->Text();
    const QString typed = edit->text();
    const std::string refusal = NumberAnswerRefusal(kind, value);
    if (refusal.empty()) return;
    can = false;
    ShowMessage(refusal);
    // Back in the edit with what was refused (leaving it for the message
    // shows a number there again).
    edit->setText(typed);
    edit->setFocus(Qt::OtherFocusReason);
    edit->SelectValue();
  };

  const int result = form->ShowModal();
  if (result == mrOk) {
    Text = edit->Text();
    // A float as the callers read it: no thousand separators (a money
    // amount keeps its groups).
    std::string value = Text;
    if ((EditType == etFloat || EditType == etNumeric) && NumberAnswerRefusal(kind, value).empty()) Text = value;
  }
  return result == mrOk ? mrOk : mrCancel;
}

}  // namespace qx
