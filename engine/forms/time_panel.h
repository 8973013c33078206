// The time-specification panel that the model, experiment and view editors
// embed: the first and last period, single date or range, the mode of the
// figures and the summary "[first,last,mode]".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

class TTimeForm : public TPanel {
 public:
  explicit TTimeForm(QWidget* owner);

  std::string Summary;
  std::int32_t First = 0;
  std::int32_t Last = 0;
  std::int32_t Mode = 0;   // 0 relative to the model date, 1 absolute, 2 relative to the sample
  std::int32_t Range = 0;  // 0 single date, 1 range of dates, 2 range of cases

  TLabel* TitleLabel;
  TLabel* SummaryLabel;
  TEdit* FirstEdit;
  TUpDown* FirstUpDown;
  TEdit* LastEdit;
  TUpDown* LastUpDown;
  TRadioGroup* RangeGroup;
  TRadioGroup* ModeGroup;

  // Called with the panel after every change.
  std::function<void(TTimeForm&)> OnChange;

  // Routes the controls' events to the handlers below.
  void HookEvents();
  void SetFirst(std::int32_t n);
  void SetLast(std::int32_t n);
  void SetMode(std::int32_t m);
  void Display() { UpdateSummary(); }

  void UpdateSummary();
  void RangeClick();
  void ModeClick();
  void FirstChange();
  void LastChange();

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

}  // namespace qx::engine
