// The object pickers: the general picker (PickObject, PickedObject), the
// experiment list and the variable chooser of the equation editor.
#pragma once

#include <cstdint>

#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx::engine {

class VariableObjectX;

class TPickobjForm : public TEngineForm, public FreeListener {
 public:
  TPickobjForm();
  ~TPickobjForm() override;

  TListView* List;
  TPanel* ButtonPanel;
  TButton* PickButton;
  TButton* NewButton;

  // What the call asked for.
  std::int32_t TypeCode = 0;
  bool SingleClick = false;
  double RectLeft = 0, RectTop = 0, RectRight = 1, RectBottom = 1;

  // The object of the first selected row, which is deselected; nullptr for
  // the first row and when nothing is selected.
  BasicObject* TakeSelected(bool& any);

  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 protected:
  // Each activation: caption, place and the list of the requested type.
  void DoActivate() override;
};

// Picks objects of a type (2002: models and equations). Mode 1: a click on a
// row picks it; mode 2: the "New" button makes a new object. The rectangle is
// in fractions of the screen.
BasicObject* PickObject(std::int32_t typeCode, std::int32_t mode, double left, double top, double right,
                        double bottom);
// The next object selected in the picker's last dialog, or nullptr.
BasicObject* PickedObject();
TPickobjForm* PickobjForm();

class TpickexpForm : public TEngineForm, public FreeListener {
 public:
  TpickexpForm();
  ~TpickexpForm() override;
  TListView* List;
  BasicObject* Chosen = nullptr;
  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 protected:
  // Each activation lists the experiments and forgets the last choice.
  void DoActivate() override;
};
TpickexpForm* PickexpForm();
// Shows the experiment list; the experiment clicked, or nullptr.
BasicObject* ChooseExperiment();

class TPickvarForm : public TEngineForm, public FreeListener {
 public:
  TPickvarForm();
  ~TPickvarForm() override;
  TPanel* NamePanel;
  TListView* List;
  VariableObjectX* Chosen = nullptr;
  void ObjectFreeing(BasicObject& obj) override;
  void DoResize() override;

 protected:
  // Each activation lists the variables and forgets the last choice; with
  // no variable at all the chooser closes at once.
  void DoActivate() override;
};
TPickvarForm* PickvarForm();
// Shows the variable chooser; the variable clicked, or nullptr. With no
// variable at all it closes at once.
VariableObjectX* ChooseVariable();

}  // namespace qx::engine
