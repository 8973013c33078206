/*
 * Lets the user pick a scale, time and base transformation in a modal form and leaves the picks as
 * numbers in public fields. Those fields are the state: activation copies them into the controls,
 * and a click on a group copies the three group selections back and rebuilds the formula shown
 * below. A caller therefore sets the fields before Execute and reads them after it.
 */
#include "engine/forms/variable_transformations_dialog.h"

#include <algorithm>

#include "engine/series_reference.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {
TGlobalForm<TVarTransForm> g_vartrans;
}

TVarTransForm::TVarTransForm() {
  SetCaption("Variable Transformations");
  SetBorderStyle(bsDialog);
  SetClientSize(560, 330);
  ScaleGroup = new TRadioGroup(this, "Scale Transformation");
  // The item's position is the number stored and passed to FormatSeriesRef, so reordering the list
  // changes its meaning: "log(y)" is stored as 5.
  ScaleGroup->SetItems({"None", "exp(y)", "y*y", "y", "sqrt(y)", "log(y)", "1/y", "log(y/(1-y))", "exp(y)/(1+exp(y))"});
  ScaleGroup->SetBounds(8, 8, 180, 250);
  TimeGroup = new TRadioGroup(this, "Time Transformation");
  TimeGroup->SetItems({"None", "First Difference", "Percentage Change"});
  TimeGroup->SetBounds(196, 8, 170, 110);
  BaseGroup = new TRadioGroup(this, "YY Transform");
  BaseGroup->SetItems({"Current Data", "Difference from Base", "Percentage Difference from Base"});
  // As wide as its longest item needs, beside its radio button.
  const int baseWidth =
      BaseGroup->fontMetrics().horizontalAdvance(QStringLiteral("Percentage Difference from Base")) + 48;
  // The upper limit keeps the group inside the form: 196 + 356 = 552, which leaves 8 of the 560
  // pixels as a margin.
  BaseGroup->SetBounds(196, 124, std::clamp(baseWidth, 220, 356), 110);
  VariableGroup = new TRadioGroup(this, "Variable");
  VariableGroup->SetBounds(424, 8, 128, 60);
  VariableGroup->SetEnabled(false);
  LagEdit = new TEdit(VariableGroup, "0");
  LagEdit->SetBounds(8, 24, 80, 24);
  LagUpDown = new TUpDown(VariableGroup);
  LagUpDown->SetRange(-100, 100);
  LagUpDown->SetAssociate(LagEdit);
  LagUpDown->SetBounds(88, 24, 16, 24);
  ResultLabel = new TLabel(this);
  ResultLabel->SetBounds(8, 266, 540, 22);
  OkButton = new TButton(this, "OK");
  OkButton->ModalResult = mrOk;
  CancelButton = new TButton(this, "Cancel");
  CancelButton->ModalResult = mrCancel;
  HelpButton = new TButton(this, "&Help");
  HelpButton->OnClick = [] { ShowHelpWindow(); };
  OkButton->SetBounds(300, 296, 76, 26);
  CancelButton->SetBounds(384, 296, 76, 26);
  HelpButton->SetBounds(468, 296, 76, 26);
  for (TRadioGroup* g : {ScaleGroup, TimeGroup, BaseGroup}) g->OnClick = [this] { GroupClick(); };
}

void TVarTransForm::ShowResult() {
  ResultLabel->SetCaption(FormatSeriesRef("y", TimeTransform, ScaleTransform, Lag, BaseTransform, false));
}

void TVarTransForm::GroupClick() {
  // A group without a selection reports a negative index, which counts as its first item, 0.
  ScaleTransform = ScaleGroup->ItemIndex() < 0 ? 0 : ScaleGroup->ItemIndex();
  TimeTransform = TimeGroup->ItemIndex() < 0 ? 0 : TimeGroup->ItemIndex();
  BaseTransform = BaseGroup->ItemIndex() < 0 ? 0 : BaseGroup->ItemIndex();
  // A click on any group drops a lag the caller had set, so the formula and the field both go back
  // to lag 0.
  Lag = 0;
  ShowResult();
}

void TVarTransForm::DoActivate() {
  TEngineForm::DoActivate();
  ScaleGroup->SetItemIndex(ScaleTransform);
  TimeGroup->SetItemIndex(TimeTransform);
  BaseGroup->SetItemIndex(BaseTransform);
  LagEdit->SetText(IntToStr(Lag));
  LagUpDown->SetPosition(Lag);
  ShowResult();
  SetHelpPage("xtransform.htm|Variable Transformations");
}

int TVarTransForm::Execute() { return ShowModal(); }

TVarTransForm* VarTransForm() { return g_vartrans.Get(); }

}  // namespace qx::engine
