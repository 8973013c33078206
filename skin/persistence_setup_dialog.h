#pragma once
// The setup dialog of the property persistence: the items marked for it,
// each with an editor by the kind of its property, working on a scratch
// value store; "&Apply" and "&OK" write the values back into the components.

#include <string>

#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "skin/persistence_value_store.h"
#include "skin/property_persistence.h"

namespace qx {

class ToxPersistEdit : public TForm {
 public:
  explicit ToxPersistEdit(ToxPersist& persist);

  TLabel* LabelProperties = nullptr;
  TListBox* lbValues = nullptr;
  TLabel* LabelSettings = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* lblDescription = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TEdit* StatusValue = nullptr;
  TMemo* Memo1 = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* ApplyButton = nullptr;

  const ToxRegFile& Scratch() const { return scratch_; }
  // The listed item lines (field 7 "1"), in list order.
  const std::vector<std::string>& Lines() const { return lines_; }
  void SelectLine(int index);
  void ApplyValues();

 private:
  void ResetEditors();
  void Changed(const std::string& text);
  void ShowEditor(QWidget* editor);

  ToxPersist& persist_;
  ToxRegFile scratch_;
  std::vector<std::string> lines_;
  ToxPersist::TResolvedItem item_;
  bool loading_ = false;
};

// Shows the dialog modally; true when it ends with OK.
bool ShowPersistSetupDialog(ToxPersist& persist);

}  // namespace qx
