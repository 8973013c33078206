#pragma once
// Pieces shared by the time-view and XY view editors: the delete target onto
// which rows are dragged, the input queries of the list columns, the controls
// both dialogs build alike, and the one-editor-per-view registry.

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "engine/basic_object.h"
#include "engine/forms/time_panel.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/color_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "skin/graphic_button.h"

namespace qx::engine {
class ListNode;
class ListObject;
class VariableObjectX;
class TVarTransForm;
}  // namespace qx::engine

namespace qx::shell {

// The toggle group of a window's delete target, apart from every other
// toggle of the window.
inline constexpr int kDeleteTargetGroup = 90;

// The delete target of the view editors: a skinned toggle button onto which
// rows are dragged. It shows pressed while something is over it and while its
// timer runs; the timer's tick releases it.
class TDeleteTarget : public skin::ToxGraphicButton {
 public:
  explicit TDeleteTarget(QWidget* parent);
  // A drag of our own kind dropped on the button.
  std::function<void(const qx::TDragSource& source)> OnDrop;
  qx::TTimer* Timer;
  // Pressed, with the release timer started.
  void Press();
  bool Pressed() const { return Value(); }
};

// The editors' skinned buttons: a command button and a toggle of a group,
// their captions centred.
skin::ToxGraphicButton* NewCommandButton(QWidget* parent, const std::string& caption);
skin::ToxGraphicButton* NewToggleButton(QWidget* parent, const std::string& caption, int group);

// The input query of a column: prompt, default; the answer read as an
// integer or a real. False when cancelled or not a number of that type.
bool AskInteger(const std::string& caption, const std::string& prompt, const std::string& def, int& out);
bool AskReal(const std::string& caption, const std::string& prompt, const std::string& def, double& out);

// The entry of a name table (colours, line styles); empty out of range.
std::string TableName(const auto& table, int index) {
  if (index < 0 || index >= static_cast<int>(table.size())) return {};
  return std::string(table[static_cast<size_t>(index)]);
}

// The variable a list node's entry shows, nullptr when it shows none.
engine::VariableObjectX* VariableOfNode(const engine::ListNode* node);

// The list box of line styles and the colour grid of the lines page.
qx::TListBox* NewLineStyleList(QWidget* parent);
qx::TColorGrid* NewLineColorGrid(QWidget* parent);

// The transformation dialog, opened on the transformations of First; its
// fields hold the answer afterwards.
engine::TVarTransForm* AskTransforms(const engine::ListObject& first);

// Escape closes the editor, F1 opens help; the key is then consumed.
void ViewEditorKeyDown(qx::TForm& form, int& key);

// The editors' pop-up menu, opened with the right button on the dialog: the
// one item "Help" (F1), which shows the help window.
qx::TPopupMenu* AddHelpPopup(qx::TForm& form);

// Places a dialog in the middle of the main window (of the screen while
// there is none).
void CentreOnMainWindow(qx::TForm& form);

// The time panel fills the left half of its page.
void PlaceTimePanel(engine::TTimeForm& panel, QWidget& page);
// The editor's list over its pages: the pages keep their height at the foot
// of the client area, whatever a caption takes from it; the list takes what
// is left above.
void PlaceListAndPages(qx::TForm& form, QWidget& list, QWidget& pages);

// An edit of a scale bound: while Storing answers true, a number is stored
// through Store and the edit turns white; anything else turns it red and
// stores nothing. Otherwise the edit's changes are ignored.
void BindScaleEdit(qx::TEdit& edit, std::function<bool()> storing, std::function<void(double)> store);

// One editor per view, made on first use and closed when its view is freed.
template <class Form>
class ViewEditors {
 public:
  static Form* Of(const engine::BasicObject& view) {
    auto it = Map().find(&view);
    return it == Map().end() ? nullptr : it->second.data();
  }

  // The editor of the view, made (and owned by the application) when missing.
  static Form& For(const engine::BasicObject& view) {
    static Closer closer;
    static bool listening = false;
    if (!listening) {
      engine::AddFreeListener(&closer);
      listening = true;
    }
    QPointer<Form>& form = Map()[&view];
    if (!form) {
      form = qx::CreateForm<Form>();
      if (qx::TApplication* app = qx::TApplication::Instance()) app->Own(form);
    }
    return *form;
  }

 private:
  static std::map<const engine::BasicObject*, QPointer<Form>>& Map() {
    static std::map<const engine::BasicObject*, QPointer<Form>> editors;
    return editors;
  }

  class Closer : public engine::FreeListener {
   public:
    void ObjectFreeing(engine::BasicObject& obj) override {
      auto it = Map().find(&obj);
      if (it != Map().end()) {
        if (it->second) it->second->deleteLater();
        Map().erase(it);
      }
    }
  };
};

}  // namespace qx::shell
