/*
 * Implements two windows on variables: an editor for one variable, with its observations, and a
 * table of all variables for changing a property on several at once. Both write straight into the
 * variable objects as the user works, so there is nothing to apply or undo on closing. In the
 * editor, Specify sets the variable, DoActivate loads it into the controls, and the operation
 * buttons collect observations, change them and refresh their rows. The table keeps object
 * pointers in its rows and drops a row when its object is freed.
 */
#include "engine/forms/variable_editor.h"

#include <algorithm>

#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

#include "controls/number_box.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/periods.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

TGlobalForm<TVarsForm> g_vars;

// Packs each colour with red in the lowest byte, as TColor wants it: red 255, green 128, blue 0
// becomes 255 + 128 * 256 = 33023. Colour indices start at 1 and grid cells at 0, hence the i + 1.
std::array<TColor, 16> GridColors() {
  std::array<TColor, 16> c{};
  for (int i = 0; i < 16; ++i) {
    RgbColor rgb = ColorOfIndex(i + 1);
    c[static_cast<size_t>(i)] = static_cast<TColor>(rgb.Red | (rgb.Green << 8) | (rgb.Blue << 16));
  }
  return c;
}

// An index outside the table gives an empty text rather than a read past its end.
std::string ColorName(int index) {
  if (index < 0 || index >= static_cast<int>(ColorNames.size())) return {};
  return std::string(ColorNames[static_cast<size_t>(index)]);
}

// Every kind other than Data reads as "Unobs" in the table.
const char* KindText(std::int32_t kind) { return kind == VariableKind::Data ? "Data" : "Unobs"; }

// Draws an observation: its value, and its number in silver at the right;
// the model date's row on yellow, selected rows green with white text.
class ObservationDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    // Rows count from 0 and observations from 1, here and throughout the editor.
    const int obs = index.row() + 1;
    const bool selected = opt.state & QStyle::State_Selected;
    QColor back = Qt::white, fore = Qt::black;
    if (obs == ModelDate) back = Qt::yellow;
    // Tested after the model date so that a selected row shows as selected even on that date.
    if (selected) {
      back = QColor(0, 128, 0);
      fore = Qt::white;
    }
    p->save();
    p->fillRect(opt.rect, back);
    const QFontMetrics fm(opt.font);
    const QString number = QString::number(obs);
    // Space for four digits is kept on every row, so the values line up whatever the length of the
    // number beside them.
    const int numberWidth = fm.horizontalAdvance(QStringLiteral("0000"));
    QRect numRect = opt.rect.adjusted(0, 0, -2, 0);
    p->setPen(QColor(192, 192, 192));
    p->drawText(numRect, Qt::AlignRight | Qt::AlignVCenter, number);
    QRect valRect = opt.rect.adjusted(2, 0, -(numberWidth + 4), 0);
    p->setPen(fore);
    p->drawText(valRect, Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
    p->restore();
  }
};

}  // namespace

// ---- the variable class with windows -------------------------------------------------

VariableObject::VariableObject() = default;
VariableObject::~VariableObject() = default;

// The form is made on first use and then kept by this variable. Variable must be set before
// ShowModal, because activation loads the controls from it.
void VariableObject::Specify() {
  if (!EForm) EForm = std::make_unique<TVariableForm>();
  EForm->Variable = this;
  EForm->ShowModal();
}

// Hides the form without destroying it, so a later Specify can show it again.
void VariableObject::CloseForms() {
  if (EForm) EForm->Hide();
}

// ---- the variable editor -----------------------------------------------------------------

TVariableForm::TVariableForm() {
  SetCaption("Variable Editor");
  HintMemo = new TMemo(this);
  HintMemo->setReadOnly(true);
  ObsPanel = new TPanel(this);
  ObsList = new TListBox(ObsPanel);
  ObsList->SetMultiSelect(true);
  ObsList->setItemDelegate(new ObservationDelegate(ObsList));
  InputEdit = new TEdit(ObsPanel);
  SetButton = new TButton(ObsPanel, "=");
  PlusButton = new TButton(ObsPanel, "+");
  MinusButton = new TButton(ObsPanel, "-");
  TimesButton = new TButton(ObsPanel, "*");
  DivideButton = new TButton(ObsPanel, "/");
  ExitButton = new TButton(ObsPanel, "Exit");
  ColorGrid = new TColorGrid(this);
  ColorGrid->SetColors(GridColors());
  TypeGroup = new TRadioGroup(this, "Type");
  TypeGroup->SetItems({"Data Available", "Unobservable", "Parameter", "Character String"});
  FormatGroup = new TRadioGroup(this, "Format and Numeric Characteristics");
  WidthEdit = new TEdit(FormatGroup);
  DecimalsEdit = new TEdit(FormatGroup);
  MinimumEdit = new TEdit(FormatGroup);
  MaximumEdit = new TEdit(FormatGroup);
  MeanEdit = new TEdit(FormatGroup);
  StdDevEdit = new TEdit(FormatGroup);
  MeanButton = new TButton(FormatGroup, "All = Mean");
  const char* formatLabels[] = {"Width", "Decimals", "Minimum", "Maximum", "Mean", "Std Dev"};
  TEdit* formatEdits[] = {WidthEdit, DecimalsEdit, MinimumEdit, MaximumEdit, MeanEdit, StdDevEdit};
  // Rows are 26 apart starting at 22, so the sixth sits at 152 and the button below them at 178.
  // The two arrays must stay in the same order.
  for (int i = 0; i < 6; ++i) {
    auto* l = new TLabel(FormatGroup, formatLabels[i]);
    l->SetBounds(8, 22 + i * 26, 70, 22);
    formatEdits[i]->SetBounds(80, 22 + i * 26, 90, 22);
  }
  MeanButton->SetBounds(80, 22 + 6 * 26, 90, 24);
  NameGroup = new TRadioGroup(this, "Name");
  ShortEdit = new TEdit(NameGroup);
  ShortEdit->setMaxLength(8);
  LongEdit = new TEdit(NameGroup);
  CopyShortButton = new TButton(NameGroup, "= short");
  (new TLabel(NameGroup, "short"))->SetBounds(8, 22, 40, 22);
  ShortEdit->SetBounds(50, 22, 90, 22);
  CopyShortButton->SetBounds(150, 22, 60, 22);
  (new TLabel(NameGroup, "long"))->SetBounds(8, 50, 40, 22);
  LongEdit->SetBounds(50, 50, 200, 22);
  Popup = new TPopupMenu(this);
  Popup->Items()->Add("Help", [] { ShowHelpWindow(); }, "F1");
  // The actions are added to the form as well, so that F1 works while the popup menu is closed.
  for (QAction* a : Popup->Menu()->actions()) addAction(a);
  PopupMenu = Popup;

  // Clicking an observation puts its displayed text in the input box, ready to be changed and set
  // again.
  ObsList->OnClick = [this] {
    const int i = ObsList->ItemIndex();
    if (i < 0) return;
    InputEdit->SetText(ObsList->Item(i));
    InputEdit->setFocus();
  };
  InputEdit->OnChange = [this] {
    // A string variable takes any text, so only the other kinds are checked for a number.
    if (Variable == nullptr || Variable->Kind == VariableKind::String) return;
    double x = 0;
    InputEdit->SetColor(TryStrToFloat(Trim(InputEdit->Text()), x) ? clWhite : clRed);
  };
  // These store functions use Variable without a test because NumberEdit's handler returns first
  // when it is null.
  NumberEdit(WidthEdit, [this](double v) { Variable->Width = static_cast<std::int32_t>(v); }, true);
  NumberEdit(DecimalsEdit, [this](double v) { Variable->Decimals = static_cast<std::int32_t>(v); }, true);
  NumberEdit(MinimumEdit, [this](double v) { Variable->Minimum = v; }, false);
  NumberEdit(MaximumEdit, [this](double v) { Variable->Maximum = v; }, false);
  NumberEdit(MeanEdit, [this](double v) { Variable->Mean = v; }, false);
  NumberEdit(StdDevEdit, [this](double v) { Variable->StdDev = v; }, false);
  // The "short" box edits Description and the "long" box edits ShortName; DoActivate fills them
  // the same way round, so change both places together.
  ShortEdit->OnChange = [this] {
    if (!loading_ && Variable) Variable->Description = ShortEdit->Text();
  };
  LongEdit->OnChange = [this] {
    if (!loading_ && Variable) Variable->ShortName = LongEdit->Text();
  };
  CopyShortButton->OnClick = [this] {
    if (Variable == nullptr) return;
    Variable->ShortName = Variable->Description;
    LongEdit->SetText(Variable->ShortName);
  };
  ColorGrid->OnChange = [this] {
    // Grid cell 0 is stored as ColorIndex 1; DoActivate takes the 1 off again.
    if (!loading_ && Variable) Variable->ColorIndex = static_cast<std::uint16_t>(ColorGrid->ForegroundIndex() + 1);
  };
  TypeGroup->OnClick = [this] {
    // The item's position is stored as the kind itself, so the order of the items in TypeGroup
    // must match the numbering of VariableKind.
    if (Variable) Variable->Kind = TypeGroup->ItemIndex();
  };
  SetButton->OnClick = [this] { SetClick(); };
  PlusButton->OnClick = [this] { Arithmetic('+'); };
  MinusButton->OnClick = [this] { Arithmetic('-'); };
  TimesButton->OnClick = [this] { Arithmetic('*'); };
  DivideButton->OnClick = [this] { Arithmetic('/'); };
  MeanButton->OnClick = [this] { MeanClick(); };
  ExitButton->ModalResult = mrOk;
  // Escape leaves with mrOk, like the Exit button, since the edits are already in the variable.
  // Zeroing the key marks it as used.
  OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
      key = 0;
      SetModalResult(mrOk);
      Close();
    }
  };
  SetKeyPreview(true);
  OnHint = [this](const std::string& h) { HintMemo->SetText(h); };
  SetBounds(0, 0, ScreenW(), ScreenH());
}

// Checks a box at each change and stores its number only when the whole trimmed text parses. For
// an integer box "12" is stored, while "1x" turns the box red and leaves the last good number in
// the variable. While loading_ is set nothing is checked or stored.
void TVariableForm::NumberEdit(TEdit* edit, const std::function<void(double)>& store, bool integer) {
  edit->OnChange = [this, edit, store, integer] {
    if (loading_ || Variable == nullptr) return;
    const std::string t = Trim(edit->Text());
    bool ok = false;
    double v = 0;
    if (integer) {
      int n = 0;
      ok = TryStrToInt(t, n);
      v = n;
    } else {
      ok = TryStrToFloat(t, v);
    }
    edit->SetColor(ok ? clWhite : clRed);
    if (ok) store(v);
  };
}

void TVariableForm::DoResize() {
  const int w = ClientWidth(), h = ClientHeight();
  const int left = 8, listWidth = 220;
  HintMemo->SetBounds(left, 4, w - 16, 40);
  ObsPanel->SetBounds(left, 48, listWidth, h - 56);
  const int ph = ObsPanel->height();
  ObsList->SetBounds(2, 2, listWidth - 4, ph - 100);
  InputEdit->SetBounds(2, ph - 94, listWidth - 4, 24);
  // Five equal buttons share the list's width: 216 / 5 gives steps of 43, each button 2 narrower
  // to leave a gap.
  const int bw = (listWidth - 4) / 5;
  TButton* ops[] = {SetButton, PlusButton, MinusButton, TimesButton, DivideButton};
  for (int i = 0; i < 5; ++i) ops[i]->SetBounds(2 + i * bw, ph - 66, bw - 2, 26);
  ExitButton->SetBounds(2, ph - 34, listWidth - 4, 28);
  const int x = left + listWidth + 12;
  NameGroup->SetBounds(x, 48, 270, 84);
  TypeGroup->SetBounds(x, 140, 270, 120);
  // The group is as wide as its title needs.
  const int formatWidth = std::max(190, FormatGroup->fontMetrics().horizontalAdvance(FormatGroup->title()) + 24);
  FormatGroup->SetBounds(x, 268, formatWidth, 220);
  ColorGrid->SetBounds(x + formatWidth + 10, 268, 80, 80);
  TEngineForm::DoResize();
}

// The text of observation t as the list shows it. A string is cut to Width bytes, so "abcde" with
// Width 3 shows as "abc"; a negative Width leaves it whole. Other kinds go through the variable's
// own number format.
std::string TVariableForm::ObservationText(std::int32_t t) const {
  if (Variable == nullptr) return {};
  if (Variable->Kind == VariableKind::String) {
    std::string s = Variable->StringValueAt(t);
    if (Variable->Width >= 0 && s.size() > static_cast<size_t>(Variable->Width)) s.resize(static_cast<size_t>(Variable->Width));
    return s;
  }
  return Variable->FormatValue(Variable->ValueAt(t));
}

void TVariableForm::DoActivate() {
  TEngineForm::DoActivate();
  SetHelpPage("var.htm|Variables");
  if (Variable == nullptr) return;
  // Filling the boxes fires their change handlers. Without this flag they would parse the
  // displayed texts and store them over the variable's values, losing whatever the display format
  // had rounded away.
  loading_ = true;
  VariableObjectX& v = *Variable;
  WidthEdit->SetText(IntToStr(v.Width));
  DecimalsEdit->SetText(IntToStr(v.Decimals));
  MinimumEdit->SetText(Trim(v.FormatValue(v.Minimum)));
  MaximumEdit->SetText(Trim(v.FormatValue(v.Maximum)));
  MeanEdit->SetText(Trim(v.FormatValue(v.Mean)));
  StdDevEdit->SetText(Trim(v.FormatValue(v.StdDev)));
  // The handlers return before colouring while loading_ is set, so a red left by an earlier bad
  // entry has to be cleared here.
  for (TEdit* e : {WidthEdit, DecimalsEdit, MinimumEdit, MaximumEdit, MeanEdit, StdDevEdit, InputEdit})
    e->SetColor(clWhite);
  ColorGrid->SetForegroundIndex(v.ColorIndex - 1);
  LongEdit->SetText(v.ShortName);
  ShortEdit->SetText(v.Description);
  TypeGroup->SetItemIndex(v.Kind);
  ObsList->Clear();
  // Rows are added in order from observation 1, which makes row t - 1 hold observation t; the
  // other methods rely on this.
  for (std::int32_t t = 1; t <= Nobs; ++t) ObsList->Add(ObservationText(t));
  DoResize();
  loading_ = false;
}

// Lists the observations an operation applies to, in rising order and counted from 1: rows 0 and 4
// selected give 1 and 5. For a Constant variable it is every row whatever the selection, so that
// all its observations change together.
std::vector<std::int32_t> TVariableForm::TargetObservations() const {
  std::vector<std::int32_t> obs;
  const bool all = Variable && Variable->Kind == VariableKind::Constant;
  for (int i = 0; i < ObsList->Count(); ++i)
    if (all || ObsList->Selected(i)) obs.push_back(i + 1);
  return obs;
}

// Last step of SetClick and Arithmetic: redraws the changed rows from the variable and deselects
// them. The callers have already made sure that Variable is set.
void TVariableForm::AfterOperation(const std::vector<std::int32_t>& obs) {
  for (std::int32_t t : obs) {
    const int i = t - 1;
    if (QListWidgetItem* it = ObsList->item(i)) it->setText(ToQ(ObservationText(t)));
    ObsList->SetSelected(i, false);
  }
  // Value mirrors the observation at the model date, which may be among those just changed.
  Variable->Value = Variable->ValueAt(ModelDate);
}

// Stores the input in the target observations. A string variable takes the text as typed; for
// other kinds text that is no number leaves everything unchanged.
void TVariableForm::SetClick() {
  if (Variable == nullptr) return;
  const std::vector<std::int32_t> obs = TargetObservations();
  if (Variable->Kind == VariableKind::String) {
    for (std::int32_t t : obs) Variable->SetStringValue(t, InputEdit->Text());
  } else {
    double x = 0;
    if (!TryStrToFloat(Trim(InputEdit->Text()), x)) return;
    // Shows the number in the variable's format, but the loop below stores x as it was parsed.
    InputEdit->SetText(Trim(Variable->FormatValue(x)));
    for (std::int32_t t : obs) Variable->SetValue(t, x);
  }
  AfterOperation(obs);
}

// Applies the operator between each target observation and the number in the input box, the
// observation on the left: 10 with '/' and 4 becomes 2.5. Input that is no number changes nothing.
void TVariableForm::Arithmetic(char op) {
  if (Variable == nullptr) return;
  double x = 0;
  if (!TryStrToFloat(Trim(InputEdit->Text()), x)) return;
  // Refuses a divisor of zero or nearly zero. Written as a negated comparison, it refuses NaN too,
  // which fails every comparison.
  if (op == '/' && !(std::fabs(x) > 1e-10)) return;
  const std::vector<std::int32_t> obs = TargetObservations();
  for (std::int32_t t : obs) {
    double v = Variable->ValueAt(t);
    switch (op) {
      case '+': v += x; break;
      case '-': v -= x; break;
      case '*': v *= x; break;
      default: v /= x; break;
    }
    Variable->SetValue(t, v);
  }
  AfterOperation(obs);
}

// Gives every observation from 1 to Nobs the number in the Mean box, whatever is selected. String
// variables and text that is no number are left alone.
void TVariableForm::MeanClick() {
  if (Variable == nullptr || Variable->Kind == VariableKind::String) return;
  double m = 0;
  if (!TryStrToFloat(Trim(MeanEdit->Text()), m)) return;
  for (std::int32_t t = 1; t <= Nobs; ++t) {
    Variable->SetValue(t, m);
    if (QListWidgetItem* it = ObsList->item(t - 1)) it->setText(ToQ(MeanEdit->Text()));
  }
}

// ---- the table of all variables ---------------------------------------------------------

TVarsForm::TVarsForm() {
  SetCaption("VarsForm");
  List = new TListView(this);
  // The positions matter: FillRow, ColumnClick, ColorGridMouseUp and KindChosen address these
  // columns by number.
  List->SetColumns({"Name", "Width", "Decimals", "Minimum", "Maximum", "Mean", "Std Dev", "Color", "Type"});
  List->SetShowColumnHeaders(true);
  List->SetMultiSelect(true);
  BottomPanel = new TPanel(this);
  ColorGrid = new TColorGrid(BottomPanel);
  ColorGrid->SetColors(GridColors());
  ColorGrid->SetHint("|Color (used for line graphs)");
  KindCombo = new TComboBox(BottomPanel, csDropDown);
  KindCombo->SetItems({"Data (Endogenous or Exogenous)", "Unobservable (Error Term or Latent Variable)"});
  KindCombo->SetHint("|Variable type");
  CloneButton = new TButton(BottomPanel, "Clone");
  List->OnColumnClick = [this](int c) { ColumnClick(c); };
  List->OnSelectionChange = [this] { SelectionChanged(); };
  ColorGrid->OnMouseUp = [this] { ColorGridMouseUp(); };
  KindCombo->OnChange = [this] { KindChosen(); };
  CloneButton->OnClick = [this] { CloneClick(); };
  // Rows keep plain pointers to the variables, so the form must hear of each one freed; the
  // destructor ends the listening.
  AddFreeListener(this);
}

TVarsForm::~TVarsForm() { RemoveFreeListener(this); }

void TVarsForm::DoResize() {
  const int w = ClientWidth(), h = ClientHeight();
  List->SetBounds(0, 0, w, h - 90);
  BottomPanel->SetBounds(0, h - 90, w, 90);
  ColorGrid->SetBounds(4, 4, 80, 80);
  CloneButton->SetBounds(w - 84, 30, 80, 26);
  KindCombo->SetBounds(92, 30, w - 92 - 92, 26);
  TEngineForm::DoResize();
}

void TVarsForm::FillRow(int row, const VariableObjectX& v) {
  List->SetCell(row, 0, v.ShortName);
  List->SetCell(row, 1, IntToStr(v.Width));
  List->SetCell(row, 2, IntToStr(v.Decimals));
  List->SetCell(row, 3, v.FormatValue(v.Minimum));
  List->SetCell(row, 4, v.FormatValue(v.Maximum));
  List->SetCell(row, 5, v.FormatValue(v.Mean));
  List->SetCell(row, 6, v.FormatValue(v.StdDev));
  List->SetCell(row, 7, ColorName(v.ColorIndex));
  List->SetCell(row, 8, KindText(v.Kind));
}

void TVarsForm::DoShow() {
  TEngineForm::DoShow();
  SetBounds(0, 0, ScreenW(), ScreenH());
  DoResize();
  // The table is rebuilt at each showing, which picks up variables added or edited since the last
  // one.
  List->Clear();
  for (BasicObject* o : ObjectsOfType(ObjectType::Variable)) {
    auto* v = static_cast<VariableObjectX*>(o);
    FillRow(List->Add(v->ShortName, ObjectImageIndex(ObjectType::Variable), v), *v);
  }
}

// Lets an action fall back on the focused row when nothing is selected. False means there is no
// row to work on.
bool TVarsForm::EnsureSelection() {
  if (List->SelectedCount() > 0) return true;
  const int f = List->Focused();
  if (f < 0) return false;
  List->SetSelected(f, true);
  return true;
}

void TVarsForm::ColorGridMouseUp() {
  if (!EnsureSelection()) return;
  for (int row : List->SelectedRows()) {
    auto* v = static_cast<VariableObjectX*>(List->Data(row));
    v->ColorIndex = static_cast<std::uint16_t>(ColorGrid->ForegroundIndex() + 1);
    List->SetCell(row, 7, ColorName(v->ColorIndex));
    // Each row is deselected once it is done, so the next action starts from a fresh selection.
    List->SetSelected(row, false);
  }
}

void TVarsForm::KindChosen() {
  // Read once before the loop, because SelectionChanged also writes to this combo box.
  const int kind = KindCombo->ItemIndex();
  if (kind < 0 || !EnsureSelection()) return;
  for (int row : List->SelectedRows()) {
    auto* v = static_cast<VariableObjectX*>(List->Data(row));
    // The item's position is stored as the kind, so the first item of the combo box must stay Data
    // and the second the unobservable kind.
    v->Kind = kind;
    List->SetCell(row, 8, KindText(v->Kind));
    List->SetSelected(row, false);
  }
}

// Shows the kind of the first selected row. With no row selected the prompt text stays.
void TVarsForm::SelectionChanged() {
  KindCombo->SetText("Click to set Data/Unobs");
  const int row = List->FirstSelected();
  if (row < 0) return;
  const auto* v = static_cast<VariableObjectX*>(List->Data(row));
  // Only these two kinds have an item in the combo box; for the others it is left blank.
  if (v->Kind == VariableKind::Data || v->Kind == VariableKind::Error)
    KindCombo->SetItemIndex(v->Kind);
  else
    KindCombo->SetText({});
}

// Asks for one number and stores it in the clicked column for all selected rows. Only columns 1 to
// 6 hold numbers; a click on the colour column points to the grid, and on the name or type column
// does nothing.
void TVarsForm::ColumnClick(int column) {
  if (column == 7) {
    qx::ShowMessage("Try the color grid at the bottom of this screen.");
    return;
  }
  if (column < 1 || column > 6 || !EnsureSelection()) return;
  static const char* const prompts[] = {
      "", "Please enter the numeric width for ", "Please enter the numeric decimal digits for ",
      "Please enter the minimum value for ", "Please enter the maximum value for ", "Please enter the mean for ",
      "Please enter the standard deviation for "};
  // The first selected row supplies the name in the prompt and the value offered.
  const int first = List->FirstSelected();
  const std::string prompt = std::string(prompts[column]) + List->Caption(first) + " (8 characters max):";
  const std::string current = Trim(List->Cell(first, column));
  const bool integer = column <= 2;
  std::string answer;
  double value = 0;
  for (;;) {
    // Each round offers the first row's text again. Cancel makes that text the answer, and if it
    // parses the loop ends with it; OK on text that does not parse asks once more.
    answer = current;
    const bool ok = InputNumber("Short Name", prompt, answer, integer ? TNumberKind::Integer : TNumberKind::Real);
    if (!ok) answer = current;
    int n = 0;
    const bool valid = integer ? TryStrToInt(Trim(answer), n) : TryStrToFloat(Trim(answer), value);
    // Carries the integer over so that the switch below reads one variable for all columns; the
    // casts back for Width and Decimals lose nothing.
    if (integer) value = n;
    if (valid) break;
    // A cancelled box whose default is no number changes nothing (asking
    // again would never end).
    if (!ok) return;
  }
  for (int row : List->SelectedRows()) {
    auto* v = static_cast<VariableObjectX*>(List->Data(row));
    switch (column) {
      case 1: v->Width = static_cast<std::int32_t>(value); break;
      case 2: v->Decimals = static_cast<std::int32_t>(value); break;
      case 3: v->Minimum = value; break;
      case 4: v->Maximum = value; break;
      case 5: v->Mean = value; break;
      default: v->StdDev = value; break;
    }
    List->SetCell(row, column, answer);
    List->SetSelected(row, false);
  }
}

// Makes a new variable with the format, the numeric characteristics and the colour of the first
// selected one. Observations and Kind are not copied and stay as NewObject made them.
void TVarsForm::CloneClick() {
  const int row = List->FirstSelected();
  if (row < 0) return;
  const auto* source = static_cast<VariableObjectX*>(List->Data(row));
  auto* clone = static_cast<VariableObjectX*>(NewObject(ObjectType::Variable));
  if (clone == nullptr) return;
  clone->Width = source->Width;
  clone->Decimals = source->Decimals;
  clone->Minimum = source->Minimum;
  clone->Maximum = source->Maximum;
  clone->Mean = source->Mean;
  clone->StdDev = source->StdDev;
  clone->ColorIndex = source->ColorIndex;
  const std::string name =
      InputBox("Short Name", "Please enter the name for this variable (8 characters or less)", "new var");
  // The one name entered goes into both name fields, so the editor's "short" and "long" boxes
  // start out equal.
  clone->ShortName = name;
  clone->Description = name;
  FillRow(List->Add(clone->ShortName, ObjectImageIndex(ObjectType::Variable), clone), *clone);
}

void TVarsForm::ObjectFreeing(BasicObject& obj) {
  // Runs from the end because deleting a row moves the later ones up: when row 3 goes, the old row
  // 4 takes its place and has already been checked.
  for (int i = List->Count() - 1; i >= 0; --i)
    if (List->Data(i) == &obj) List->Delete(i);
}

TVarsForm* VarsForm() { return g_vars.Get(); }

}  // namespace qx::engine
