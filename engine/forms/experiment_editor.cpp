/*
 * Edits one experiment in a modal form whose controls write straight into the object as they
 * change, with no separate apply step. Specify opens the form, DoShow and DoActivate load the
 * object's fields into the controls, the handlers set up in the constructor store changes, and
 * Closed settles the experiment kind from the page and buttons left selected. The filling_ flag
 * tells loading from editing: while it is set, the handlers that check it leave the experiment
 * alone. Experiment can become null through ObjectFreeing, so code that uses it tests it first.
 */
#include "engine/forms/experiment_editor.h"

#include <QAction>
#include <QMenu>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "engine/engine_host.h"
#include "engine/forms/object_picker.h"
#include "engine/object_factory.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx::engine {

namespace {

// The radio groups of the pages' toggle buttons.
enum : int { kDataGroup = 1, kConstantGroup, kPermanence1, kVariableGroup, kPermanence2, kRangeGroup };

// The value list is one line of the model file: line breaks typed into the
// memo separate items like commas.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // A comma is added only if the text so far does not end in one, so "1\r\n2" and "1,\n2" both
      // become "1,2". Breaks at the very start vanish, and a break at the end leaves a trailing
      // comma.
      if (!out.empty() && out.back() != ',') out += ',';
    } else {
      out += c;
    }
  }
  return out;
}

// Where the controls of a group box start: below its title.
int GroupContentTop(QGroupBox* group) { return group->fontMetrics().height() + 8; }

}  // namespace

// ---- the experiment class with windows --------------------------------------------------

ExperimentObject::ExperimentObject() = default;
ExperimentObject::~ExperimentObject() = default;

// The form is made on first use and kept for later openings. ShowModal returns when the user is
// done, and Closed must run after it, because the kind stored during editing can still be a
// provisional one. The modal result is not looked at: leaving with Escape keeps the changes too,
// since they are already in the object.
void ExperimentObject::Specify() {
  if (!EForm) EForm = std::make_unique<TExpForm>();
  EForm->Experiment = this;
  EForm->ShowModal();
  EForm->Closed();
}

// Hides the form without destroying it, so the next Specify can reuse it.
void ExperimentObject::CloseForms() {
  if (EForm) EForm->Hide();
}

// Installs the factory for the experiment type, so that objects made through it are
// ExperimentObjects, whose Specify opens the editor. The factory returns a raw pointer from new,
// and deleting the object is up to whoever receives it.
void RegisterExperimentWindows() {
  RegisterObjectClass(ObjectType::Experiment,
                      ObjectClass{[]() -> BasicObject* { return new ExperimentObject(); }, {}});
}

// ---- toggle buttons ----------------------------------------------------------------------

TToggleButton::TToggleButton(QWidget* parent, const std::string& caption, int group)
    : skin::ToxGraphicButton(ParentFor(parent)) {
  SetButtonType(skin::oxbToggle);
  SetGroup(group);
  SetCaption(caption);
  SetTextX(0);
  SetTextY(0);
}

// The value flips before the base class handles the click, so code run from there already sees the
// new state. A disabled button neither flips nor passes the click on.
void TToggleButton::Click() {
  if (!isEnabled()) return;
  SetValue(!Value());
  skin::ToxGraphicButton::Click();
}

// ---- the editor --------------------------------------------------------------------------

TExpForm::TExpForm() {
  SetCaption("Experiment");

  NameLabel = new TLabel(this);
  // Group boxes: the title sits in the frame's top edge, above the button
  // and the panel.
  auto* focusGroup = new TControlOf<QGroupBox>(this);
  focusGroup->setTitle("Focus Variable");
  VariableButton = new TButton(focusGroup, "Variable");
  VariablePanel = new TPanel(focusGroup);
  auto* modelGroup = new TControlOf<QGroupBox>(this);
  modelGroup->setTitle("Model / Equation");
  ModelButton = new TButton(modelGroup, "Model");
  ModelPanel = new TPanel(modelGroup);
  for (TPanel* p : {VariablePanel, ModelPanel}) p->SetColor(clWhite);
  // DoResize finds the two boxes again by these names, so a change here must be made there as
  // well.
  focusGroup->setObjectName("FocusGroup");
  modelGroup->setObjectName("ModelGroup");

  // The order of the addTab calls below fixes the page indexes. They must agree with SetDataPage,
  // ConstantPage, VariablePage, RangePage and MonteCarloPage, which DoActivate, PageChanged and
  // Closed use as indexes.
  Pages = new QTabWidget(Client());
  // "Set Data/Model"
  auto* p0 = new QWidget();
  SolveModelButton = new TToggleButton(p0, "Solve Model", kDataGroup);
  SetModelButton = new TToggleButton(p0, "Set Model", kDataGroup);
  LoadDataButton = new TToggleButton(p0, "Load Data", kDataGroup);
  SetParametersButton = new TToggleButton(p0, "Set Parameters/Variables", kDataGroup);
  ExchangeButton = new TToggleButton(p0, "Exchange Equations", kDataGroup);
  // Gives the group a pressed button from the start, matching SetValues, the kind PageChanged
  // stores for this page.
  SetParametersButton->SetDown(true);
  int y = 6;
  for (TToggleButton* b : {SolveModelButton, SetModelButton, LoadDataButton, SetParametersButton, ExchangeButton}) {
    b->setGeometry(6, y, 180, 24);
    y += 28;
  }
  ValueListMemo = new TMemo(p0);
  ValueListMemo->SetBounds(194, 6, 260, 110);
  LinesCheck = new TCheckBox(p0, "Lines");
  LinesCheck->SetBounds(194, 122, 80, 22);
  DotsCheck = new TCheckBox(p0, "Dots");
  DotsCheck->SetBounds(280, 122, 80, 22);
  Pages->addTab(p0, "Set Data/Model");
  // "+/x/= Constant"
  auto* p1 = new QWidget();
  auto* changesLabel = new TLabel(p1, "Changes are:");
  changesLabel->SetBounds(6, 6, 180, 20);
  IncreaseConstantButton = new TToggleButton(p1, "Increase by Constant", kConstantGroup);
  MultiplyConstantButton = new TToggleButton(p1, "Multiply by Constant", kConstantGroup);
  ReplaceConstantButton = new TToggleButton(p1, "Replace with Constant", kConstantGroup);
  PermanentButton1 = new TToggleButton(p1, "Permanent", kPermanence1);
  TemporaryButton1 = new TToggleButton(p1, "Temporary", kPermanence1);
  ConstantEdit = new TEdit(p1);
  IncreaseConstantButton->setGeometry(6, 30, 180, 24);
  MultiplyConstantButton->setGeometry(6, 58, 180, 24);
  ReplaceConstantButton->setGeometry(6, 86, 180, 24);
  ConstantEdit->SetBounds(194, 30, 120, 24);
  PermanentButton1->setGeometry(194, 86, 90, 24);
  TemporaryButton1->setGeometry(290, 86, 90, 24);
  Pages->addTab(p1, "+/x/= Constant");
  // "+/x/= Variable"
  auto* p2 = new QWidget();
  IncreaseVariableButton = new TToggleButton(p2, "Increase by Variable", kVariableGroup);
  MultiplyVariableButton = new TToggleButton(p2, "Multiply by Variable", kVariableGroup);
  ReplaceVariableButton = new TToggleButton(p2, "Replace with Variable", kVariableGroup);
  PermanentButton2 = new TToggleButton(p2, "Permanent", kPermanence2);
  TemporaryButton2 = new TToggleButton(p2, "Temporary", kPermanence2);
  SubVariableButton = new TButton(p2, "Variable");
  SubVariablePanel = new TPanel(p2);
  SubVariablePanel->SetColor(clWhite);
  IncreaseVariableButton->setGeometry(6, 6, 180, 24);
  MultiplyVariableButton->setGeometry(6, 34, 180, 24);
  ReplaceVariableButton->setGeometry(6, 62, 180, 24);
  SubVariableButton->SetBounds(194, 6, 80, 24);
  SubVariablePanel->SetBounds(280, 6, 160, 24);
  PermanentButton2->setGeometry(194, 62, 90, 24);
  TemporaryButton2->setGeometry(290, 62, 90, 24);
  Pages->addTab(p2, "+/x/= Variable");
  // "Range from Min to Max"
  auto* p3 = new QWidget();
  MinimumEdit = new TEdit(p3);
  MaximumEdit = new TEdit(p3);
  IncrementEdit = new TEdit(p3);
  StepsEdit = new TEdit(p3);
  y = 6;
  for (auto [label, edit] : {std::pair{"Minimum", MinimumEdit}, std::pair{"Maximum", MaximumEdit},
                             std::pair{"Increment", IncrementEdit}, std::pair{"Steps", StepsEdit}}) {
    (new TLabel(p3, label))->SetBounds(6, y, 90, 24);
    edit->SetBounds(100, y, 120, 24);
    y += 28;
  }
  RelativeButton = new TToggleButton(p3, "Relative", kRangeGroup);
  AbsoluteButton = new TToggleButton(p3, "Absolute", kRangeGroup);
  RelativeButton->setGeometry(240, 6, 90, 24);
  AbsoluteButton->setGeometry(240, 34, 90, 24);
  Pages->addTab(p3, "Range from Min to Max");
  // "Monte Carlo Draws"
  auto* p4 = new QWidget();
  DrawsEdit = new TEdit(p4);
  MeanEdit = new TEdit(p4);
  StdDevEdit = new TEdit(p4);
  // Shows a fixed text: the field is read-only and has no handler, so nothing from it reaches the
  // experiment.
  DistributionEdit = new TEdit(p4, "Normal");
  DistributionEdit->setReadOnly(true);
  y = 6;
  for (auto [label, edit] : {std::pair{"Draws", DrawsEdit}, std::pair{"Mean", MeanEdit},
                             std::pair{"Standard Deviation", StdDevEdit}, std::pair{"Distribution", DistributionEdit}}) {
    (new TLabel(p4, label))->SetBounds(6, y, 160, 24);
    edit->SetBounds(170, y, 120, 24);
    y += 28;
  }
  Pages->addTab(p4, "Monte Carlo Draws");
  // Every tab shows its whole caption: the editor is laid out wide enough
  // for the row (DoResize), with scroll arrows only on a screen too narrow.
  Pages->tabBar()->setElideMode(Qt::ElideNone);
  Pages->tabBar()->setExpanding(false);

  TimeIncrementGroup = new TRadioGroup(this, "Time Increment");
  TimeIncrementGroup->SetItems({"None", "Before Experiment", "After Experiment"});
  TimePanel = new TTimeForm(this);
  // Copies begin, end and mode together on each change, so the three sample fields in the
  // experiment always come from the same state of the panel.
  TimePanel->OnChange = [this](TTimeForm& t) {
    if (Experiment == nullptr) return;
    Experiment->SampleBegin = t.First;
    Experiment->SampleEnd = t.Last;
    Experiment->SampleMode = t.Mode;
  };
  Popup = new TPopupMenu(this);
  Popup->Items()->Add("Help", [] { ShowHelpWindow(); });
  PopupMenu = Popup;

  // ---- handlers ----
  VariableButton->OnClick = [this] { VariableClick(); };
  ModelButton->OnClick = [this] { ModelClick(); };
  SubVariableButton->OnClick = [this] { SubVariableClick(); };
  // The kind is captured by value, since the lambda outlives this call. The stored kind is only
  // provisional, because Closed works it out again from the buttons that are down.
  auto kindOn = [this](TToggleButton* b, std::int32_t kind) { b->OnClick = [this, kind] { SetKind(kind); }; };
  kindOn(SolveModelButton, ExperimentKind::SolveModel);
  kindOn(SetParametersButton, ExperimentKind::SetValues);
  kindOn(ExchangeButton, ExperimentKind::ExchangeEquations);
  kindOn(SetModelButton, ExperimentKind::SetModel);
  kindOn(IncreaseConstantButton, ExperimentKind::IncreaseByConstant);
  kindOn(MultiplyConstantButton, ExperimentKind::MultiplyByConstant);
  kindOn(ReplaceConstantButton, ExperimentKind::ReplaceWithConstant);
  // The variable page's buttons store the constant kinds; closing the
  // editor puts the variable kinds in their place.
  kindOn(IncreaseVariableButton, ExperimentKind::IncreaseByConstant);
  kindOn(MultiplyVariableButton, ExperimentKind::MultiplyByConstant);
  kindOn(ReplaceVariableButton, ExperimentKind::ReplaceWithConstant);
  // Each permanence button exists on both the constant and the variable page but stands for one
  // field. SetTemporary presses the matching button on the other page too.
  for (TToggleButton* b : {PermanentButton1, PermanentButton2}) b->OnClick = [this] { SetTemporary(false); };
  for (TToggleButton* b : {TemporaryButton1, TemporaryButton2}) b->OnClick = [this] { SetTemporary(true); };
  RelativeButton->OnClick = [this] {
    if (Experiment != nullptr && !filling_) Experiment->Relative = 1;
  };
  AbsoluteButton->OnClick = [this] {
    if (Experiment != nullptr && !filling_) Experiment->Relative = 0;
  };
  // Connected after the tabs are in place, because QTabWidget also emits currentChanged when the
  // first page is added.
  QObject::connect(Pages, &QTabWidget::currentChanged, this, [this](int page) { PageChanged(page); });

  ConstantEdit->OnChange = [this] {
    RealRule(ConstantEdit, [this](double v) { Experiment->Constant = v; });
  };
  MinimumEdit->OnChange = [this] {
    // A new minimum moves the whole range and keeps steps and increment. With 5 steps of 2, a
    // minimum of 10 gives a maximum of 5 * 2 + 10 = 20, which is then shown in its own field.
    RealRule(MinimumEdit, [this](double v) {
      Experiment->RangeMinimum = v;
      Experiment->RangeMaximum = Experiment->RangeSteps * Experiment->RangeIncrement + Experiment->RangeMinimum;
      MaximumEdit->SetText(FloatToStr(Experiment->RangeMaximum));
    });
  };
  MaximumEdit->OnChange = [this] {
    // A new maximum keeps the minimum and the steps and stretches the increment. With no steps the
    // increment becomes 0, which avoids dividing by zero.
    RealRule(MaximumEdit, [this](double v) {
      Experiment->RangeMaximum = v;
      Experiment->RangeIncrement = Experiment->RangeSteps > 0
                                       ? (Experiment->RangeMaximum - Experiment->RangeMinimum) / Experiment->RangeSteps
                                       : 0.0;
    });
  };
  // The increment is derived from the range and the steps, so text typed here is only checked and
  // coloured, not stored.
  IncrementEdit->OnChange = [this] { RealRule(IncrementEdit, [](double) {}); };
  StepsEdit->OnChange = [this] {
    // The range stays and the increment follows: from 0 to 10 in 4 steps gives 2.5. Zero or
    // negative step counts give an increment of 0.
    IntegerRule(StepsEdit, [this](int n) {
      Experiment->RangeSteps = n;
      Experiment->RangeIncrement = n > 0 ? (Experiment->RangeMaximum - Experiment->RangeMinimum) / n : 0.0;
      IncrementEdit->SetText(FloatToStr(Experiment->RangeIncrement));
    });
  };
  // Draws and steps share RangeSteps, so a count entered on one page is also the count of the
  // other.
  DrawsEdit->OnChange = [this] { IntegerRule(DrawsEdit, [this](int n) { Experiment->RangeSteps = n; }); };
  MeanEdit->OnChange = [this] { RealRule(MeanEdit, [this](double v) { Experiment->DrawMean = v; }); };
  StdDevEdit->OnChange = [this] { RealRule(StdDevEdit, [this](double v) { Experiment->DrawStdDev = v; }); };
  ValueListMemo->OnChange = [this] { MemoChanged(); };
  LinesCheck->OnClick = [this] {
    if (Experiment != nullptr && !filling_) Experiment->DrawLines = LinesCheck->Checked() ? 1 : 0;
  };
  DotsCheck->OnClick = [this] {
    if (Experiment != nullptr && !filling_) Experiment->DrawDots = DotsCheck->Checked() ? 1 : 0;
  };
  TimeIncrementGroup->OnClick = [this] {
    if (Experiment != nullptr) Experiment->TimeIncrement = TimeIncrementGroup->ItemIndex();
  };

  // Lets the form see keys while one of its fields has the focus, so Escape and F1 work from
  // anywhere in the editor.
  SetKeyPreview(true);
  OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
      // Clearing the key marks it as handled.
      key = 0;
      // A modal form has to end through its modal result, so that ShowModal returns to Specify.
      // Shown any other way, it is simply closed.
      if (InModal())
        SetModalResult(mrCancel);
      else
        Close();
    } else if (key == Qt::Key_F1) {
      key = 0;
      MessageDlg("Experiment Help", mtError, mbOK);
    }
  };
  // Registers for ObjectFreeing, which clears Experiment when that object goes away. The
  // destructor must take the form off the list again, or the list would keep a pointer to a
  // destroyed form.
  AddFreeListener(this);
  // The form covers the screen, and DoResize centres the main panel in it.
  SetBounds(0, 0, ScreenW(), ScreenH());
}

TExpForm::~TExpForm() { RemoveFreeListener(this); }

// Works out the layout from the width of the tab row. With tabs 700 wide on a client width of
// 1200, mainW is 706 * 3 / 2 + 3 = 1062 and the time panel gets 1062 / 3 - 20 = 334. That leaves
// 1062 - 334 - 26 = 702 for the pages, just enough for the row. The 26 pixels are the margins of 8
// on either side and the gap of 10 between pages and time panel.
void TExpForm::DoResize() {
  const int w = ClientWidth(), h = ClientHeight();
  // The pages take two thirds of the main panel less the margins; the panel
  // widens (up to the screen) until the whole tab row fits.
  const int tabsWidth = Pages->tabBar()->sizeHint().width() + 12;
  const int mainW = std::min(w, std::max(900, (tabsWidth + 6) * 3 / 2 + 3));
  auto* focusGroup = Client()->findChild<QGroupBox*>("FocusGroup");
  auto* modelGroup = Client()->findChild<QGroupBox*>("ModelGroup");
  // The title's height depends on the font, so the rows inside the boxes and everything below them
  // are placed from this value.
  const int groupTop = focusGroup != nullptr ? GroupContentTop(focusGroup) : 24;
  const int groupHeight = groupTop + 32;
  VariableButton->SetBounds(8, groupTop, 80, 24);
  VariablePanel->SetBounds(94, groupTop, 198, 24);
  ModelButton->SetBounds(8, groupTop, 80, 24);
  ModelPanel->SetBounds(94, groupTop, 198, 24);
  const int groupsBottom = 30 + 2 * groupHeight + 4;
  // Leaves the pages a useful height below the group boxes but never exceeds the client height.
  // With groupTop 24, groupsBottom is 146, and the minimum of 520 applies because 146 + 248 is
  // less.
  const int mainH = std::min(h, std::max(520, groupsBottom + 8 + 240));
  const int x0 = (w - mainW) / 2, y0 = (h - mainH) / 2;
  NameLabel->SetBounds(x0 + 8, y0 + 4, 400, 22);
  if (focusGroup != nullptr) focusGroup->setGeometry(x0 + 8, y0 + 30, 300, groupHeight);
  if (modelGroup != nullptr) modelGroup->setGeometry(x0 + 8, y0 + 30 + groupHeight + 4, 300, groupHeight);
  const int pagesTop = y0 + groupsBottom + 8;
  int timeWidth = std::max(150, mainW / 3 - 20);
  // A screen too narrow for both: the time panel gives up width first.
  if (mainW - timeWidth - 26 < tabsWidth) timeWidth = std::max(150, mainW - 26 - tabsWidth);
  const int pagesWidth = mainW - timeWidth - 26;
  Pages->setUsesScrollButtons(pagesWidth < tabsWidth);
  const int pagesHeight = mainH - groupsBottom - 14;
  Pages->setGeometry(x0 + 8, pagesTop, pagesWidth, pagesHeight);
  TimePanel->SetBounds(x0 + 8 + pagesWidth + 10, pagesTop, timeWidth, pagesHeight);
  TimeIncrementGroup->SetBounds(x0 + 8 + pagesWidth + 10, y0 + 30, timeWidth, groupsBottom - 30);
  TEngineForm::DoResize();
}

// Does nothing while DoActivate loads the controls, so showing an experiment cannot change its
// kind.
void TExpForm::SetKind(std::int32_t kind) {
  if (Experiment != nullptr && !filling_) Experiment->ExperimentType = kind;
}

void TExpForm::SetTemporary(bool temporary) {
  if (Experiment == nullptr || filling_) return;
  // The field is stored once, then the button is pressed on both pages so that they agree
  // whichever one the user opens next.
  Experiment->Temporary = temporary ? 1 : 0;
  (temporary ? TemporaryButton1 : PermanentButton1)->SetDown(true);
  (temporary ? TemporaryButton2 : PermanentButton2)->SetDown(true);
}

// Common path of the number fields. Text that is not a number turns the field red and leaves the
// last good value in the experiment; a valid number clears the colour and goes to apply. The
// callbacks use Experiment without a test of their own, relying on the one made here.
void TExpForm::RealRule(TEdit* edit, const std::function<void(double)>& apply) {
  if (Experiment == nullptr || filling_) return;
  double v = 0;
  if (!TryStrToFloat(TrimBlanks(edit->Text()), v)) {
    edit->SetColor(clRed);
    return;
  }
  edit->SetColor(clWhite);
  apply(v);
}

// The same rule for whole numbers. Zero and negative numbers pass as valid, so a callback that
// divides by n has to check it.
void TExpForm::IntegerRule(TEdit* edit, const std::function<void(int)>& apply) {
  if (Experiment == nullptr || filling_) return;
  int n = 0;
  if (!TryStrToInt(TrimBlanks(edit->Text()), n)) {
    edit->SetColor(clRed);
    return;
  }
  edit->SetColor(clWhite);
  apply(n);
}

void TExpForm::MemoChanged() {
  if (Experiment == nullptr || filling_) return;
  // Stored in its one-line form while the memo keeps the user's own line breaks until it is loaded
  // again.
  Experiment->ValueList = OneLine(ValueListMemo->Text());
}

// The time panel is loaded here, once per showing, while the other controls are loaded again on
// each activation by DoActivate.
void TExpForm::DoShow() {
  TEngineForm::DoShow();
  if (Experiment == nullptr) return;
  TimePanel->SetFirst(Experiment->SampleBegin);
  TimePanel->SetLast(Experiment->SampleEnd);
  TimePanel->SetMode(Experiment->SampleMode);
  TimePanel->HookEvents();
  TimePanel->Display();
}

// Loads the experiment into the controls each time the form becomes active, for example after
// another window was in front. The return for a null experiment comes before filling_ is set, so
// the flag cannot stay on.
void TExpForm::DoActivate() {
  TEngineForm::DoActivate();
  SetHelpPage("exper.htm|Experiments");
  if (Experiment == nullptr) return;
  ExperimentObjectX& e = *Experiment;
  // Must be set before the first control changes and cleared after the last. The fields show
  // rounded text, and without the flag a handler could parse that text and store it: a constant of
  // 0.00004 is shown with four decimals and would come back as 0.
  filling_ = true;
  SetCaption(e.ShortName);
  NameLabel->SetCaption(e.ShortName);
  TimeIncrementGroup->SetItemIndex(e.TimeIncrement);
  VariablePanel->SetCaption(e.Variable != nullptr ? e.Variable->ShortName : kNoVariableText);
  ModelPanel->SetCaption(e.FocusModel != nullptr ? e.FocusModel->ShortName : kDefaultModelText);
  SubVariablePanel->SetCaption(e.SubVariable != nullptr ? e.SubVariable->ShortName : kNoVariableText);
  ConstantEdit->SetText(FixedText(e.Constant, 10, 4));
  ValueListMemo->SetText(e.ValueList);
  LinesCheck->SetChecked(e.DrawLines != 0);
  DotsCheck->SetChecked(e.DrawDots != 0);

  // Selects the page and presses the button that belong to the stored kind. PageChanged may run
  // from setCurrentIndex but returns at once because filling_ is set. A kind without a case, such
  // as None, leaves the current page as it is.
  switch (e.ExperimentType) {
    case ExperimentKind::SolveModel: Pages->setCurrentIndex(SetDataPage); SolveModelButton->SetDown(true); break;
    case ExperimentKind::SetValues: Pages->setCurrentIndex(SetDataPage); SetParametersButton->SetDown(true); break;
    case ExperimentKind::ExchangeEquations: Pages->setCurrentIndex(SetDataPage); ExchangeButton->SetDown(true); break;
    case ExperimentKind::LoadData: Pages->setCurrentIndex(SetDataPage); LoadDataButton->SetDown(true); break;
    case ExperimentKind::SetModel: Pages->setCurrentIndex(SetDataPage); SetModelButton->SetDown(true); break;
    case ExperimentKind::Range: Pages->setCurrentIndex(RangePage); break;
    case ExperimentKind::MonteCarlo: Pages->setCurrentIndex(MonteCarloPage); break;
    case ExperimentKind::IncreaseByConstant: Pages->setCurrentIndex(ConstantPage); IncreaseConstantButton->SetDown(true); break;
    case ExperimentKind::MultiplyByConstant: Pages->setCurrentIndex(ConstantPage); MultiplyConstantButton->SetDown(true); break;
    case ExperimentKind::ReplaceWithConstant: Pages->setCurrentIndex(ConstantPage); ReplaceConstantButton->SetDown(true); break;
    case ExperimentKind::IncreaseByVariable: Pages->setCurrentIndex(VariablePage); IncreaseVariableButton->SetDown(true); break;
    case ExperimentKind::MultiplyByVariable: Pages->setCurrentIndex(VariablePage); MultiplyVariableButton->SetDown(true); break;
    case ExperimentKind::ReplaceWithVariable: Pages->setCurrentIndex(VariablePage); ReplaceVariableButton->SetDown(true); break;
    default: break;
  }
  (e.Temporary ? TemporaryButton1 : PermanentButton1)->SetDown(true);
  (e.Temporary ? TemporaryButton2 : PermanentButton2)->SetDown(true);
  (e.Relative ? RelativeButton : AbsoluteButton)->SetDown(true);

  // These numbers are shown with the width and decimals of the focus variable, so they are filled
  // only when there is one.
  if (e.Variable != nullptr) {
    const VariableObjectX& v = *e.Variable;
    MinimumEdit->SetText(FixedText(e.RangeMinimum, v.Width, v.Decimals));
    MaximumEdit->SetText(FixedText(e.RangeMaximum, v.Width, v.Decimals));
    IncrementEdit->SetText(FixedText(e.RangeIncrement, v.Width, v.Decimals));
    MeanEdit->SetText(FixedText(e.DrawMean, v.Width, v.Decimals));
    StdDevEdit->SetText(FixedText(e.DrawStdDev, v.Width, v.Decimals));
    StepsEdit->SetText(IntToStr(e.RangeSteps));
    DrawsEdit->SetText(IntToStr(e.RangeSteps));
  }
  // Clears red left from earlier input. The rules that normally reset the colour are switched off
  // while filling_ is set, so it has to be done here.
  for (TEdit* edit : {ConstantEdit, MinimumEdit, MaximumEdit, IncrementEdit, StepsEdit, DrawsEdit, MeanEdit, StdDevEdit})
    edit->SetColor(clWhite);
  filling_ = false;
}

int TExpForm::CurrentPage() const { return Pages->currentIndex(); }

// Changing the index emits currentChanged, so PageChanged runs just as if the user had clicked the
// tab, and the experiment's kind changes with it.
void TExpForm::SelectPage(int page) { Pages->setCurrentIndex(page); }

// Choosing a page already chooses a kind: each page stores a starting one, and the constant and
// variable pages also press the matching button. For the Monte Carlo page None is stored for the
// time being, and MonteCarlo is set only by Closed.
void TExpForm::PageChanged(int page) {
  if (Experiment == nullptr || filling_) return;
  switch (page) {
    case ConstantPage:
      SetKind(ExperimentKind::IncreaseByConstant);
      IncreaseConstantButton->SetDown(true);
      break;
    case VariablePage:
      SetKind(ExperimentKind::IncreaseByVariable);
      IncreaseVariableButton->SetDown(true);
      break;
    case RangePage: SetKind(ExperimentKind::Range); break;
    case SetDataPage: SetKind(ExperimentKind::SetValues); break;
    case MonteCarloPage: SetKind(ExperimentKind::None); break;
    default: break;
  }
}

// Has the last word on the kind and takes it from the open page and its pressed buttons rather
// than from what the clicks stored. If Multiply was clicked on the variable page, the experiment
// holds MultiplyByConstant until this turns it into MultiplyByVariable. The last alternative in
// each chain applies when none of the buttons tested before it is down.
void TExpForm::Closed() {
  if (Experiment == nullptr) return;
  // Starts from the stored kind, so an index that matches no page leaves it unchanged.
  std::int32_t kind = Experiment->ExperimentType;
  switch (CurrentPage()) {
    case SetDataPage:
      kind = SetParametersButton->Down()   ? ExperimentKind::SetValues
             : ExchangeButton->Down()      ? ExperimentKind::ExchangeEquations
             : LoadDataButton->Down()      ? ExperimentKind::LoadData
             : SetModelButton->Down()      ? ExperimentKind::SetModel
                                           : ExperimentKind::SolveModel;
      break;
    case ConstantPage:
      kind = MultiplyConstantButton->Down()  ? ExperimentKind::MultiplyByConstant
             : ReplaceConstantButton->Down() ? ExperimentKind::ReplaceWithConstant
                                             : ExperimentKind::IncreaseByConstant;
      break;
    case VariablePage:
      kind = MultiplyVariableButton->Down()  ? ExperimentKind::MultiplyByVariable
             : ReplaceVariableButton->Down() ? ExperimentKind::ReplaceWithVariable
                                             : ExperimentKind::IncreaseByVariable;
      break;
    case RangePage: kind = ExperimentKind::Range; break;
    case MonteCarloPage: kind = ExperimentKind::MonteCarlo; break;
    default: break;
  }
  Experiment->ExperimentType = kind;
}

void TExpForm::VariableClick() {
  if (Experiment == nullptr) return;
  BasicObject* picked = PickObject(ObjectType::Variable, 0, 0.5, 0, 1, 1);
  // Without a pick the old variable stays. The type code is tested first because the static_cast
  // below does no check of its own.
  if (picked == nullptr || picked->TypeCode != ObjectType::Variable) return;
  Experiment->Variable = static_cast<VariableObjectX*>(picked);
  VariablePanel->SetCaption(picked->ShortName);
}

// Here no pick is a choice too: it returns the experiment to the default model instead of keeping
// the old one. FocusModel and UseCurrentModel must change together, so that the flag is 1 only
// when the pointer is null. The pick may be a model or an equation, so it is kept as a BasicObject
// without a cast.
void TExpForm::ModelClick() {
  if (Experiment == nullptr) return;
  BasicObject* picked = PickObject(ObjectType::ModelOrEquation, 0, 0.5, 0, 1, 1);
  if (picked != nullptr) {
    Experiment->FocusModel = picked;
    Experiment->UseCurrentModel = 0;
    ModelPanel->SetCaption(picked->ShortName);
  } else {
    Experiment->FocusModel = nullptr;
    Experiment->UseCurrentModel = 1;
    ModelPanel->SetCaption(kDefaultModelText);
  }
}

void TExpForm::SubVariableClick() {
  if (Experiment == nullptr) return;
  BasicObject* picked = PickObject(ObjectType::Variable, 1, 0.5, 0, 1, 1);
  // As with the focus variable, no pick or an object of another type keeps the previous choice.
  if (picked == nullptr || picked->TypeCode != ObjectType::Variable) return;
  Experiment->SubVariable = static_cast<VariableObjectX*>(picked);
  SubVariablePanel->SetCaption(picked->ShortName);
}

// Called for objects being freed, so it compares addresses only and reads nothing from the object.
// Once the pointer is null the handlers, DoActivate and Closed return early, which lets the form
// remain open without an experiment.
void TExpForm::ObjectFreeing(BasicObject& obj) {
  if (Experiment == &obj) Experiment = nullptr;
}

}  // namespace qx::engine
