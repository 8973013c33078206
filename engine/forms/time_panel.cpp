/*
 * Lets the user set a first and last period and how the figures are to be read, and keeps them as
 * numbers and as a summary text. Handlers of the controls change First, Last, Mode or Range and
 * then go through UpdateSummary, which brings the controls in line and tells the owner through
 * OnChange. The owner fills the panel with the setters, calls HookEvents to make the controls live
 * and Display to refresh.
 */
#include "engine/forms/time_panel.h"

#include "engine/periods.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

TTimeForm::TTimeForm(QWidget* owner) : TPanel(owner) {
  TFont f;
  f.Name = "Arial";
  SetFont(f);
  TitleLabel = new TLabel(this, "Time Dimension");
  TFont tf = f;
  tf.SetSize(12);
  TitleLabel->SetFont(tf);
  TitleLabel->setAlignment(Qt::AlignCenter);
  SummaryLabel = new TLabel(this, "-");
  TFont sf = tf;
  sf.Style = fsBold;
  SummaryLabel->SetFont(sf);
  SummaryLabel->setAlignment(Qt::AlignCenter);
  FirstEdit = new TEdit(this);
  FirstUpDown = new TUpDown(this);
  LastEdit = new TEdit(this);
  LastUpDown = new TUpDown(this);
  // Negative positions are needed because a relative period can lie before its base.
  FirstUpDown->SetRange(-Nobs, Nobs);
  LastUpDown->SetRange(-Nobs, Nobs);
  FirstUpDown->SetAssociate(FirstEdit);
  LastUpDown->SetAssociate(LastEdit);
  RangeGroup = new TRadioGroup(this, "Single Date vs. Range");
  RangeGroup->SetItems({"Single date", "Range of dates", "Range of cases"});
  RangeGroup->SetItemIndex(0);
  ModeGroup = new TRadioGroup(this, "Figures are:");
  ModeGroup->SetItems({"Relative to Model Date", "Absolute", "Relative to Sample Dates"});
  ModeGroup->SetItemIndex(0);
  resize(240, 220);
}

void TTimeForm::HookEvents() {
  RangeGroup->OnClick = [this] { RangeClick(); };
  ModeGroup->OnClick = [this] { ModeClick(); };
  FirstEdit->OnChange = [this] { FirstChange(); };
  LastEdit->OnChange = [this] { LastChange(); };
}

void TTimeForm::SetFirst(std::int32_t n) {
  First = n;
  FirstEdit->SetText(IntToStr(n));
}

// Range is worked out against First, so call SetFirst before this. With First at -4, SetLast(0)
// gives a range; with First at 0 it gives a single date.
void TTimeForm::SetLast(std::int32_t n) {
  Last = n;
  LastEdit->SetText(IntToStr(n));
  Range = Last != First ? 1 : 0;
  RangeGroup->SetItemIndex(Range);
}

void TTimeForm::SetMode(std::int32_t m) {
  if (m < 0 || m > 2) return;
  Mode = m;
  ModeGroup->SetItemIndex(m);
}

// With First -4, Last 0 and Mode 0 the summary reads "[-4,0,R]". The second box and its arrows
// show only for a range of dates.
void TTimeForm::UpdateSummary() {
  if (First != Last) RangeGroup->SetItemIndex(1);
  const bool range = RangeGroup->ItemIndex() == 1;
  LastEdit->SetVisible(range);
  LastUpDown->SetVisible(range);
  FirstUpDown->SetPosition(First);
  LastUpDown->SetPosition(Last);
  const char* letter = Mode == 0 ? "R" : Mode == 1 ? "A" : Mode == 2 ? "S" : "";
  Summary = "[" + IntToStr(First) + "," + IntToStr(Last) + "," + letter + "]";
  SummaryLabel->SetCaption(Summary);
  // Comes last so that the owner finds Summary and the controls up to date.
  if (OnChange) OnChange(*this);
}

void TTimeForm::RangeClick() {
  Range = RangeGroup->ItemIndex();
  UpdateSummary();
}

void TTimeForm::ModeClick() {
  Mode = ModeGroup->ItemIndex();
  UpdateSummary();
}

// For a single date Last follows First: typing 3 makes both 3. Text that is no integer empties the
// box and leaves First alone.
void TTimeForm::FirstChange() {
  int n = 0;
  if (!TryStrToInt(FirstEdit->Text(), n)) {
    FirstEdit->SetText({});
  } else {
    First = n;
    if (Range == 0) Last = n;
  }
  UpdateSummary();
}

void TTimeForm::LastChange() {
  int n = 0;
  if (!TryStrToInt(LastEdit->Text(), n))
    LastEdit->SetText({});
  else
    Last = n;
  UpdateSummary();
}

void TTimeForm::resizeEvent(QResizeEvent* e) {
  TPanel::resizeEvent(e);
  const int w = width(), h = height();
  TitleLabel->SetBounds(5, 5, w - 10, 20);
  const int g = ((h - 75) % 10) - 15;
  const int s = g / 3;
  int y = 5 + 20 + s;
  SummaryLabel->SetBounds(5, y, w - 10, 25);
  y += 25 + s;
  const int ew = (w - 52) / 2;
  FirstEdit->SetBounds(5, y, ew, 25);
  FirstUpDown->SetBounds(5 + ew, y, 16, 25);
  // Leaves 16 for the arrows and a margin of 5: at width 240 each box is 94 wide, the second
  // starts at 125 and its arrows end at 235.
  const int lx = w - ew - 21;
  LastEdit->SetBounds(lx, y, ew, 25);
  LastUpDown->SetBounds(lx + ew, y, 16, 25);
  y += g - 2 * s + 25;
  const int gh = ((h - 75) / 10) * 5;
  RangeGroup->SetBounds(5, y, w - 10, gh);
  ModeGroup->SetBounds(5, y + gh + 4, w - 10, gh);
}

}  // namespace qx::engine
