// The forms of a page as data: a form (method, action, target, encoding and
// its controls in document order) and the common part of every form control
// (its place in the text, name and value, alignment and spacing, the shown
// flag that painting sets) with the operations through which a form saves,
// restores, resets and sizes its controls. The window controls themselves
// are the subclasses' business; a control without one answers that it has
// none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/html_container.h"
#include "html/html_types.h"
#include "html/style_properties.h"

namespace qx::html {

class TSectionList;
class ThtmlForm;

class TFormControlObj : public TIDObject {
 public:
  // A control at a character index of its section. It joins the document's
  // FormControls and takes the current form as its Form; when there is no
  // current form, an implicit one (no attributes) is made and becomes
  // current. VALUE, NAME and ONCLICK are read; a NAME and an ID register
  // the control in the document's named positions. The form takes the
  // control over through NewFormControl.
  TFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm);
  TFormControlObj(const TFormControlObj&) = delete;
  TFormControlObj& operator=(const TFormControlObj&) = delete;

  int DocumentY() override { return ControlY; }

  // Back to what the page gave it.
  virtual void RestoreDefault() {}
  // False when the control has no item with this index; else true with the
  // item's text (empty when it contributes nothing).
  virtual bool SubmissionItem(int index, std::string& text) {
    (void)index;
    text.clear();
    return false;
  }
  // Restores the index-th saved value.
  virtual void LoadValue(int index, const std::string& value) {
    (void)index;
    (void)value;
  }
  // Prepares for LoadValue.
  virtual void ClearForLoad() {}
  // Sets the window control's size for the canvas.
  virtual void FitSize(THtmlCanvas& canvas) { (void)canvas; }

  // The window control, when the control has one.
  virtual bool HasWindow() const { return false; }
  virtual bool WindowHasFocus() const { return false; }
  // Shows the window with its left edge at x (its y unchanged).
  virtual void ShowWindowAtX(int x) { (void)x; }
  virtual void HideWindow() {}

  int ControlY = 0;
  bool Active = false;
  int CharIndex = 0;
  TSectionList* OwnerList = nullptr;
  ThtmlForm* Form = nullptr;
  std::string Value;
  std::string Name;
  ItemAlign Align = ABottom;
  int SpaceLeft = 0;
  int SpaceRight = 0;
  int SpecHeight = 0;
  int SpecWidth = 0;
  bool Shown = false;
  std::string ClickText;
};

class ThtmlForm {
 public:
  // A form of the document, which owns it (through Forms); null without a
  // document. METHOD (cut to 4
  // characters, "Get" when absent), ACTION, TARGET and ENCTYPE come from the
  // attributes when there are any.
  static ThtmlForm* Create(TSectionList* list, const TAttributeList* attributes);
  ThtmlForm(const ThtmlForm&) = delete;
  ThtmlForm& operator=(const ThtmlForm&) = delete;

  void AddControl(std::unique_ptr<TFormControlObj> control);
  void ResetAll();
  // The non-empty submission items of every control, in order.
  std::vector<std::string> SaveValues();
  // For each control in order: ClearForLoad, then every entry "name=value"
  // whose name matches the control's (ignoring case) goes to LoadValue,
  // counted per control.
  void LoadValues(const std::vector<std::string>& values);
  void FitControls(THtmlCanvas& canvas);

  TSectionList* OwnerList = nullptr;
  std::string Method = "Get";
  std::string Action;
  std::string Target;
  std::string EncType;
  TFreeList<TFormControlObj> FormControls;

 private:
  explicit ThtmlForm(TSectionList* list) : OwnerList(list) {}
};

// Makes a control and hands it to its form, which owns it from then on;
// null (nothing made) when there is no form to own it.
template <class T, class... Args>
T* NewFormControl(Args&&... args) {
  auto control = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = control.get();
  if (!raw->Form) return nullptr;
  raw->Form->AddControl(std::move(control));
  return raw;
}

}  // namespace qx::html
