/*
 * Lets the user place a window as four fractions of the view area, with a stay-on-top choice, in
 * one modal dialog that is reused. EditPlacement copies the caller's values into the In fields and
 * runs Execute; DoShow turns them into the Out fields, which the presets, edits and Yes/No buttons
 * then change. OKClick closes the dialog only when the Out fields pass its checks, and only then
 * does EditPlacement copy them back.
 */
#include "shell/views/screen_location_dialog.h"

#include <algorithm>

#include "platform/ui/message_boxes.h"
#include "shell/views/view_base.h"

namespace qx::shell {

namespace {

// The position in this list is the index into kPresetNear and kPresetFar. The vertical list uses
// the same tables, so entries must match across both: index 3 is "Left Third" here and "Top Third"
// there.
const std::vector<std::string> kHorizontalItems = {"Full Screen",     "Left Half",        "Right Half",
                                                   "Left Third",      "Middle Third",     "Right Third",
                                                   "Left Two-Thirds", "Right Two-Thirds", "Middle 90%"};
const std::vector<std::string> kVerticalItems = {"Full Screen",    "Top Half",          "Bottom Half",
                                                 "Top Third",      "Middle Third",      "Bottom Third",
                                                 "Top Two-Thirds", "Bottom Two-Thirds", "Middle 90%"};

// The edit keeps the target pointer for its change handler, so the double must live as long as the
// edit; the callers pass fields of the form. The starting text is set before the handler is
// attached and so does not write to the target.
qx::TExtEdit* FractionEdit(QWidget* parent, const char* caption, int left, double* target) {
  auto* e = new qx::TExtEdit(parent);
  e->SetEditType(qx::etFloat);
  e->SetPrecision(4);
  e->SetSigned(false);
  e->SetText("0.0000");
  e->setGeometry(left, 226, 88, 22);
  e->SetLabelPosition(qx::lpTopLeft);
  e->SetLabelCaption(caption);
  // Every change stores the value as shown.
  e->OnChange = [target](qx::TExtEdit& self) { *target = self.GetFloatValue(); };
  return e;
}

}  // namespace

TSizesForm::TSizesForm() : TForm(qx::fsNormal) {
  SetCaption("Screen Location");
  SetBorderStyle(qx::bsDialog);
  // Its close box leaves it as Escape does; Return presses OK.
  SetBorderIcons(qx::biSystemMenu);
  // Wide enough for the longest preset, "Bottom Two-Thirds", beside its
  // radio button in a third of a group.
  SetClientSize(440, 316);
  QWidget* c = Client();

  RadioGroup1 = new qx::TRadioGroup(c, "Horizontal");
  RadioGroup1->SetItems(kHorizontalItems);
  RadioGroup1->SetColumns(3);
  RadioGroup1->SetBounds(8, 6, 424, 96);
  RadioGroup1->OnClick = [this] { RadioGroup1Click(); };

  RadioGroup2 = new qx::TRadioGroup(c, "Vertical");
  RadioGroup2->SetItems(kVerticalItems);
  RadioGroup2->SetColumns(3);
  RadioGroup2->SetBounds(8, 106, 424, 96);
  RadioGroup2->OnClick = [this] { RadioGroup2Click(); };

  Edit1 = FractionEdit(c, "Left", 8, &OutLeft);
  Edit2 = FractionEdit(c, "Right", 108, &OutRight);
  Edit3 = FractionEdit(c, "Top", 208, &OutTop);
  Edit4 = FractionEdit(c, "Bottom", 308, &OutBottom);

  auto* group = new qx::TPanel(c, "");
  group->SetBounds(8, 258, 220, 50);
  GroupBox1 = group;
  auto* title = new qx::TLabel(group, "Stay on Top?");
  title->SetBounds(8, 2, 120, 16);
  YesButton = new qx::TButton(group, "Yes");
  YesButton->SetBounds(8, 20, 60, 24);
  NoButton = new qx::TButton(group, "No");
  NoButton->SetBounds(76, 20, 60, 24);
  // The exclusive group makes the two checkable push buttons act as a radio pair: checking one
  // releases the other.
  stayGroup_ = new QButtonGroup(this);
  stayGroup_->setExclusive(true);
  for (qx::TButton* b : {YesButton, NoButton}) {
    b->setCheckable(true);
    stayGroup_->addButton(b);
  }
  NoButton->setChecked(true);
  YesButton->OnClick = [this] {
    YesButton->setChecked(true);
    StyleOut = 3;
  };
  NoButton->OnClick = [this] {
    NoButton->setChecked(true);
    StyleOut = 0;
  };

  OKButton = new qx::TButton(c, "OK");
  OKButton->SetBounds(352, 276, 80, 28);
  OKButton->setDefault(true);
  OKButton->OnClick = [this] { OKClick(); };
}

void TSizesForm::DoShow() {
  qx::TForm::DoShow();
  // The form is reused, so a preset picked last time is cleared. The click handlers ignore index
  // -1, which leaves the fractions alone.
  RadioGroup1->SetItemIndex(-1);
  RadioGroup2->SetItemIndex(-1);
  // A window's pixels may reach a pixel past the view area (each edge is
  // rounded on its own), which reads as a fraction just above 1: the dialog
  // starts from the nearest edge it accepts, so "OK" at once always passes.
  auto inside = [](double v) { return std::clamp(v, 0.0, 1.0); };
  OutLeft = inside(InLeft);
  OutRight = inside(InRight);
  OutTop = inside(InTop);
  OutBottom = inside(InBottom);
  // Each edit's change stores the value as shown (4 decimals).
  Edit1->SetFloatValue(OutLeft);
  Edit2->SetFloatValue(OutRight);
  Edit3->SetFloatValue(OutTop);
  Edit4->SetFloatValue(OutBottom);
  // Only pressing Yes or No replaces this with 3 or 0. A style of 1 hides the group and so comes
  // back unchanged.
  StyleOut = StyleIn;
  GroupBox1->setVisible(StyleIn != 1);
  (StyleIn == 3 ? YesButton : NoButton)->setChecked(true);
}

void TSizesForm::RadioGroup1Click() {
  const int i = RadioGroup1->ItemIndex();
  if (i < 0 || i >= static_cast<int>(kPresetNear.size())) return;
  OutLeft = kPresetNear[static_cast<std::size_t>(i)];
  OutRight = kPresetFar[static_cast<std::size_t>(i)];
  Edit1->SetFloatValue(OutLeft);
  Edit2->SetFloatValue(OutRight);
}

void TSizesForm::RadioGroup2Click() {
  const int i = RadioGroup2->ItemIndex();
  if (i < 0 || i >= static_cast<int>(kPresetNear.size())) return;
  OutTop = kPresetNear[static_cast<std::size_t>(i)];
  OutBottom = kPresetFar[static_cast<std::size_t>(i)];
  Edit3->SetFloatValue(OutTop);
  Edit4->SetFloatValue(OutBottom);
}

// Signs are checked first, then the upper limit, then the order, and the first failure shows its
// message and leaves the dialog open. With -0.1 and 1.2 entered, only the negative message
// appears; left 0.5 with right 0.25 reaches the order message.
void TSizesForm::OKClick() {
  const double all[] = {OutLeft, OutRight, OutTop, OutBottom};
  for (double v : all) {
    if (v < 0) {
      qx::ShowMessage(kNegativeBoundsMessage);
      return;
    }
  }
  for (double v : all) {
    if (v > 1) {
      qx::ShowMessage(kBoundsAboveOneMessage);
      return;
    }
  }
  if (OutLeft > OutRight || OutTop > OutBottom) {
    qx::ShowMessage(kEdgeOrderMessage);
    return;
  }
  SetModalResult(qx::mrOk);
}

bool TSizesForm::Execute() {
  // Clears the result left by the previous run of the shared form.
  SetModalResult(qx::mrNone);
  const int result = ShowModal();
  if (result == qx::mrOk) return true;
  // Closed without "OK": nothing that was not checked goes back.
  OutLeft = InLeft;
  OutRight = InRight;
  OutTop = InTop;
  OutBottom = InBottom;
  StyleOut = StyleIn;
  return false;
}

TSizesForm& SizesForm() {
  static qx::TGlobalForm<TSizesForm> form;
  return *form.Get();
}

// On cancel, place and style stay untouched. On OK they take the values as edited, so even an
// unchanged third comes back as 0.3333.
bool EditPlacement(TFractions& place, std::uint8_t& style) {
  TSizesForm& d = SizesForm();
  d.InLeft = place.Left;
  d.InRight = place.Right;
  d.InTop = place.Top;
  d.InBottom = place.Bottom;
  d.StyleIn = style;
  if (!d.Execute()) return false;
  place.Left = d.OutLeft;
  place.Right = d.OutRight;
  place.Top = d.OutTop;
  place.Bottom = d.OutBottom;
  style = d.StyleOut;
  return true;
}

}  // namespace qx::shell
