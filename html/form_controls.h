// The forms of a page: a form (method, action, target, encoding and its
// controls in document order) with reset, submission, radio groups and the
// keys its controls pass on; the controls (one-line edits, buttons, check
// boxes, radio buttons, hidden values, image inputs, list boxes, drop-down
// lists, text areas), each owning a window control on the document's window
// that the document's window makes for it, with their defaults, sizes,
// submitted items, saved values and printed look; the list through which a
// text section finds the controls among its characters.
#pragma once

#include <cstdint>
#include <functional>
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
class TFormControlObj;
class TCellBasic;
class TImageObj;

// The handlers a document's forms call (set by the viewer).
// A submission: the form's ACTION, TARGET, ENCTYPE and METHOD and the
// name=value texts, which go with the call.
using TFormSubmitHandler = std::function<void(const std::string& action, const std::string& target,
                                              const std::string& encType, const std::string& method,
                                              std::vector<std::string> results)>;
// A control was clicked; Text is its ONCLICK text.
using TFormObjectClickHandler = std::function<void(TFormControlObj& control, const std::string& text)>;
// A control took the focus.
using TFormControlEnteredHandler = std::function<void(TFormControlObj& control)>;
// A key that a control passes to the viewer's key handling; true when the
// viewer used it (the control then does not see it).
using TFormKeyDownHandler = std::function<bool(int key)>;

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

  ~TFormControlObj() override;

  int DocumentY() override { return ControlY; }
  // The window control that takes the focus.
  virtual TFormWindow* FocusControl() { return Control.get(); }
  // Margins, width, height and vertical alignment from the properties
  // (lengths against a width of 200; margins not given and widths or
  // heights that are not positive are skipped).
  virtual void ApplyProperties(const TProperties& properties);
  // Draws the control's look onto a printed page.
  virtual void PrintControl(THtmlCanvas& canvas, int x, int y) {
    (void)canvas;
    (void)x;
    (void)y;
  }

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
  virtual bool HasWindow() const { return Control != nullptr; }
  virtual bool WindowHasFocus() const { return Control && Control->Focused(); }
  // Shows the window with its left edge at x (its y unchanged).
  virtual void ShowWindowAtX(int x);
  virtual void HideWindow();
  // Shows the window at a place of the document's window (painting).
  void ShowWindowAt(int x, int y);

  // Events of the window control.
  void ControlEnter();
  void ControlExit();
  void ControlClick();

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
  std::unique_ptr<TFormWindow> Control;
  // The font of the window control (from the properties).
  TFontSpec ControlFont;

 protected:
  // Makes the window control on the document's window, out of sight, with
  // the enter, exit and click events; false when there is no window.
  bool CreateWindow(TFormWindowKind kind, const TProperties* properties);
  // The printed box of the window control at x, y, raised or sunken, with
  // the control's font chosen for its text; false without a window control.
  bool PrintFrame(THtmlCanvas& canvas, int x, int y, bool raised, int& width, int& height);
};

// An INPUT TYPE=IMAGE: its picture shows it; a click submits the point.
class TImageFormControlObj : public TFormControlObj {
 public:
  TImageFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm);
  // The style's height and width size the picture too; a style's
  // vertical-align places it, an ALIGN of its own stays otherwise.
  void ApplyProperties(const TProperties& properties) override;
  bool SubmissionItem(int index, std::string& text) override;
  // The user clicked the picture at HitX, HitY: the form is submitted with
  // the point.
  void ImageClicked();

  TImageObj* Image = nullptr;
  int ClickX = -1;
  int ClickY = 0;
  int HitX = 0;
  int HitY = 0;
};

class THiddenFormControlObj : public TFormControlObj {
 public:
  THiddenFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm);
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
};

// A one-line edit (TYPE text or password).
class TEditFormControlObj : public TFormControlObj {
 public:
  TEditFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                      const TProperties* properties, const std::string& type);
  void RestoreDefault() override;
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
  void FitSize(THtmlCanvas& canvas) override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;

  int Size = 15;
};

// SIZE of a one-line edit: a positive number, else the text before the
// first comma or blank read as a number (20 when it is none or not
// positive); 15 when that text is empty.
int EditSizeFromText(const std::string& text, int number);

constexpr std::uint8_t kSubmitButton = 0, kResetButton = 1, kPlainButton = 2;

class TButtonFormControlObj : public TFormControlObj {
 public:
  TButtonFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                        const TProperties* properties, const std::string& type);
  void FitSize(THtmlCanvas& canvas) override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;
  void ButtonClicked();

  std::uint8_t Kind = kSubmitButton;
};

class TRadioButtonFormControlObj : public TFormControlObj {
 public:
  TRadioButtonFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                             const TProperties* properties, TCellBasic* hostCell);
  void RestoreDefault() override;
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
  // Unchecks, so that loading saved values leaves only the saved button
  // of a group checked.
  void ClearForLoad() override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;
  void RadioClicked();
  bool Checked() const;
  void SetChecked(bool checked);

  bool InitialChecked = false;
  TCellBasic* HostCell = nullptr;
};

class TCheckBoxFormControlObj : public TFormControlObj {
 public:
  TCheckBoxFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                          const TProperties* properties);
  void RestoreDefault() override;
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
  void ClearForLoad() override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;
  bool Checked() const;

  bool InitialChecked = false;
};

struct TOptionObj {
  std::string Value;
  bool Selected = false;
};

// An option of a list: its text and its value.
struct TOptionEntry {
  std::string Text;
  std::unique_ptr<TOptionObj> Option;
};

// A SELECT shown as a list box (with SIZE or MULTIPLE).
class TListBoxFormControlObj : public TFormControlObj {
 public:
  TListBoxFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                         const TProperties* properties);
  // The parser's call for each OPTION; the widest text sizes the list.
  void AddOption(const std::string& text, const std::string& value, bool selected);
  void RestoreDefault() override;
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
  void FitSize(THtmlCanvas& canvas) override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;

  int Size = -1;
  int WidestOption = 3;
  bool Multiple = false;
  std::vector<TOptionEntry> Options;

 protected:
  TListBoxFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                         const TProperties* properties, TFormWindowKind kind);
  void FillItems();
};

// A SELECT shown as a drop-down list without typing.
class TComboFormControlObj : public TListBoxFormControlObj {
 public:
  TComboFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                       const TProperties* properties);
  void RestoreDefault() override;
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
  void FitSize(THtmlCanvas& canvas) override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;
};

constexpr std::uint8_t kWrapOff = 0, kWrapSoft = 1, kWrapHard = 2;

class TTextAreaFormControlObj : public TFormControlObj {
 public:
  TTextAreaFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm,
                          const TProperties* properties);
  // The parser's call for the element's text.
  void AppendText(const std::string& text) { InitialText += text; }
  void RestoreDefault() override;
  bool SubmissionItem(int index, std::string& text) override;
  void LoadValue(int index, const std::string& value) override;
  void FitSize(THtmlCanvas& canvas) override;
  void PrintControl(THtmlCanvas& canvas, int x, int y) override;

  std::uint8_t Wrap = kWrapSoft;
  int Rows = 5;
  int Cols = 30;
  std::string InitialText;
};

// The controls among a text section's characters (not owned).
class TFormControlList {
 public:
  // Controls are added in text order (their character indexes rise).
  void Add(TFormControlObj* control) { Items.push_back(control); }
  // The control at a character index, or null.
  TFormControlObj* FindAt(int charIndex) const;
  // The window control's height, -1 when there is none.
  int HeightAt(int charIndex, ItemAlign& align) const;
  // The window control's width, -1 when there is none.
  int WidthAt(int charIndex, int& spaceLeft, int& spaceRight) const;
  // How far the next control at or after the index lies; 9999 for none.
  int DistanceToNext(int charIndex) const;
  // A character before the controls went away.
  void ShiftAfterDelete(int charIndex);

  std::vector<TFormControlObj*> Items;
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
  // Hands the name=value texts of every control (and the button's item
  // last, when there is one) to the document's submit handler; nothing
  // without one.
  void Submit(const std::string& buttonItem);
  // Unchecks the other radio buttons of the form with the same name.
  void UncheckOthers(TRadioButtonFormControlObj& radio);
  // Keys on the controls: Enter in a one-line edit submits; the arrow keys
  // move between the radio buttons of a group; other keys, and every key on
  // a check box, go to the viewer's key handling. True when the key was
  // dealt with (the control then does not see it).
  bool ControlKeyPress(TFormControlObj& sender, char key);
  bool ControlKeyDown(TFormControlObj& sender, int key);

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
