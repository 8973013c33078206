// The names dialogs: the list of the four names of every object of one type
// (TNamesForm) and the dialog of one object's names (TName2Form).
#pragma once

#include <cstdint>
#include <string>

#include "controls/panel_3d.h"
#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

// The refusal of a name: a variable's names must be plain words, and no
// name may hold a comma (the model file separates names with commas).
inline constexpr const char* kBadNameMessage =
    "Variable names cannot contain characters except numbers, letters, and spaces.";
inline bool NameHasComma(const std::string& name) { return name.find(',') != std::string::npos; }

// The type of objects the object editor works on; the names dialogs list and
// check names of this type.
inline std::int32_t EditorObjectType = 0;

class TName2Form : public TEngineForm {
 public:
  TName2Form();
  // The four texts between the caller and the dialog.
  std::string ShortName, LongName, HelpReference, Comment;

  TEdit* ShortEdit;
  TEdit* LongEdit;
  TEdit* HelpEdit;
  TMemo* CommentMemo;
  TButton* CopyButton;
  TButton* OkButton;
  TButton* CancelButton;

  // Puts the four texts in, shows the dialog and gives the texts back.
  void Edit(std::string& shortName, std::string& longName, std::string& help, std::string& comment);

 protected:
  // Each activation: the edits show the stored texts.
  void DoActivate() override;
};
TName2Form* Name2Form();

class TNamesForm : public TEngineForm, public FreeListener {
 public:
  TNamesForm();
  ~TNamesForm() override;
  TListView* List;
  TBvStatusBar* StatusBar;
  TButton* EditRowButton;
  TButton* ExitButton;

  void ColumnClick(int column);
  void EditRow();
  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 protected:
  // Each showing lists the objects of EditorObjectType.
  void DoShow() override;

 private:
  // Selects the focused row when none is selected; false when there is none.
  bool EnsureSelection();
};
TNamesForm* NamesForm();

}  // namespace qx::engine
