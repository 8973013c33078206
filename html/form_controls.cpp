/*
 * Builds the controls of HTML forms and the forms that gather them. Constructing a control enters
 * it in the section list's registers, points it at the current form (making one if there is none),
 * reads its attributes and, for the kinds that have one, asks the paint panel for a window.
 * Without a window a control falls back on its attribute values where it can and otherwise does
 * nothing. A form owns the controls given to AddControl and drives them in that order for reset,
 * sizing, saving, loading and submitting. Results travel as "name=value" texts, which
 * SubmissionItem yields by rising index until it returns false, and which LoadValues later splits
 * again.
 */
#include "html/form_controls.h"

#include <algorithm>
#include <cmath>

#include "html/drawing_helpers.h"
#include "html/floating_objects.h"
#include "html/section_list.h"
#include "html/style_values.h"
#include "platform/core/color.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

// A missing attribute, a null attribute list and an empty attribute all give an empty string, so
// callers cannot tell them apart. Where mere presence matters, as for CHECKED, the code looks the
// attribute up itself.
std::string AttributeText(const TAttributeList* attributes, THtmlSymbol symbol) {
  const TAttribute* a = attributes ? attributes->Find(symbol) : nullptr;
  return a ? a->Text : std::string();
}

// Named colours such as clBtnShadow are turned into real ones first, and the mask leaves just the
// three colour bytes that the canvas calls take.
TColorRef Plain(TColor c) { return static_cast<TColorRef>(ColorToRGB(c)) & 0xFFFFFF; }

// The rectangle is simply larger than a panel is expected to be, so the panel's size need not be
// known here.
void InvalidatePanel(TSectionList* list) {
  if (list && list->PaintPanel) list->PaintPanel->InvalidateRect({0, 0, 32767, 32767}, false);
}

bool MonochromePrinting(const TSectionList* list) { return list && list->PrintMonochromeBlack; }

}  // namespace

// ---- the common part ------------------------------------------------------------------

TFormControlObj::~TFormControlObj() = default;

// Returns false when there is no panel or the panel makes no window. Control is then unset, and a
// constructor must stop before it configures the window.
bool TFormControlObj::CreateWindow(TFormWindowKind kind, const TProperties* properties) {
  // The font is stored before the panel is tested, so ControlFont is set even for a control that
  // gets no window. AddOption measures option texts with it.
  if (properties) ControlFont = properties->GetFont()->Spec();
  if (!OwnerList || !OwnerList->PaintPanel) return false;
  Control = OwnerList->PaintPanel->CreateFormWindow(kind, ControlFont);
  if (!Control) return false;
  // A new window waits above the visible area until painting gives it its place through
  // ShowWindowAt.
  Control->MoveTo(0, -400);
  // The handlers hold this object's bare address, so the window must not raise events after the
  // control is gone. Buttons and radio buttons put their own OnClick in place of this one, which
  // works only after this method has returned.
  Control->OnEnter = [this] { ControlEnter(); };
  Control->OnExit = [this] { ControlExit(); };
  Control->OnClick = [this] { ControlClick(); };
  return true;
}

void TFormControlObj::ApplyProperties(const TProperties& properties) {
  TBoxValues values{};
  properties.GetBoxValues(values);
  TBoxPixels pixels{};
  ConvertInlineBox(values, 200, 200, properties.EmSize, properties.ExSize, pixels);
  // Margins are taken whenever the style gives one, zero included. Width and height must be above
  // 0, so a style without a usable size leaves SpecWidth and SpecHeight as they were.
  if (pixels[piMarginLeft] != NoValue) SpaceLeft = pixels[piMarginLeft];
  if (pixels[piMarginRight] != NoValue) SpaceRight = pixels[piMarginRight];
  if (pixels[piWidth] > 0) SpecWidth = pixels[piWidth];
  if (pixels[piHeight] > 0) SpecHeight = pixels[piHeight];
  // The style is asked through a local variable, so Align keeps its earlier value when the style
  // names no vertical alignment.
  ItemAlign align = ANone;
  if (properties.GetVerticalAlign(align)) Align = align;
}

// Moves the window sideways at its present height. Unlike ShowWindowAt it does not set Shown, so a
// window that ControlEnter parks at -4000 still counts as unpainted.
void TFormControlObj::ShowWindowAtX(int x) {
  if (!Control) return;
  Control->MoveTo(x, Control->Top());
  Control->SetVisible(true);
}

void TFormControlObj::HideWindow() {
  if (Control) Control->SetVisible(false);
}

void TFormControlObj::ShowWindowAt(int x, int y) {
  // Set before the window is tested, so a control without a window is marked as painted too.
  Shown = true;
  if (!Control) return;
  Control->MoveTo(x, y);
  Control->SetVisible(true);
}

void TFormControlObj::ControlEnter() {
  // While the document prints, gaining the focus must not mark the control active, repaint the
  // panel or move other windows.
  if (!OwnerList || OwnerList->Printing) return;
  Active = true;
  InvalidatePanel(OwnerList);
  if (OwnerList->ControlEntered) OwnerList->ControlEntered(*this);
  // Every control stays within reach of the keyboard, the unpainted ones
  // out of sight.
  if (OwnerList->FormControls)
    for (TFormControlObj* c : *OwnerList->FormControls)
      if (!c->Shown && c->HasWindow()) c->ShowWindowAtX(-4000);
}

void TFormControlObj::ControlExit() {
  // The section list is called while Active is still true. Clearing the flag first would change
  // what that call finds.
  if (OwnerList) OwnerList->ShowFocusedControl();
  Active = false;
  InvalidatePanel(OwnerList);
}

// Common start of the PrintControl methods for controls with a frame. On true, width and height
// hold the window's size and the canvas has the control's font, which callers rely on when they
// measure text next. On false nothing has been drawn and width and height are untouched.
bool TFormControlObj::PrintFrame(THtmlCanvas& canvas, int x, int y, bool raised, int& width, int& height) {
  if (!Control) return false;
  width = Control->Width();
  height = Control->Height();
  PrintControlFrame(canvas, x, y, x + width, y + height, OwnerList && OwnerList->PrintMonochromeBlack, raised);
  canvas.SetTextFont(ControlFont, 0);
  return true;
}

// Raises the host's click event with the text of the ONCLICK attribute. Handlers that replace
// OnClick call this themselves, or the host would no longer hear of the click.
void TFormControlObj::ControlClick() {
  if (OwnerList && OwnerList->ObjectClick) OwnerList->ObjectClick(*this, ClickText);
}

// ---- image inputs and hidden values -------------------------------------------------

TImageFormControlObj::TImageFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                           ThtmlForm*& currentForm)
    : TFormControlObj(list, attributes, charIndex, currentForm) {}

// Passes the style on to the picture that stands for this input. The base method must run first,
// because it fills the SpecWidth, SpecHeight and Align copied here.
void TImageFormControlObj::ApplyProperties(const TProperties& properties) {
  TFormControlObj::ApplyProperties(properties);
  if (!Image) return;
  if (SpecHeight > 0) Image->SpecHeight = SpecHeight;
  if (SpecWidth > 0) {
    Image->SpecWidth = SpecWidth;
    // A style width arrives in pixels, so a percentage flag left from the tag's own WIDTH has to
    // be cleared, or the number would be read as a percentage.
    Image->PercentWidth = false;
  }
  ItemAlign align = ANone;
  // Align is copied only when the style gives one. Copying it regardless would overwrite the
  // alignment the image took from its tag.
  if (properties.GetVerticalAlign(align)) Image->Align = Align;
}

// A negative ClickX means that no click is pending, and the input then contributes nothing. After
// a click at (12, 7) on an input named "go", index 0 gives "go.x=12" and index 1 gives "go.y=7";
// without a name they are "x=12" and "y=7".
bool TImageFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (ClickX < 0 || index > 1) return false;
  const std::string prefix = Name.empty() ? std::string() : Name + ".";
  if (index == 0) {
    text = prefix + "x=" + std::to_string(ClickX);
  } else {
    text = prefix + "y=" + std::to_string(ClickY);
    // Reading the second item uses the click up, so a later submission by another control does not
    // repeat it. The items must therefore be read in rising order.
    ClickX = -1;
  }
  return true;
}

// The point is stored before Submit, because Submit reads it back through SubmissionItem. The
// host's click event comes earlier still, so during it ClickX and ClickY do not yet hold this
// click.
void TImageFormControlObj::ImageClicked() {
  ControlClick();
  ClickX = HitX;
  ClickY = HitY;
  if (Form) Form->Submit("");
}

THiddenFormControlObj::THiddenFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                             ThtmlForm*& currentForm)
    : TFormControlObj(list, attributes, charIndex, currentForm) {}

bool THiddenFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (index != 0) return false;
  text = Name + "=" + Value;
  return true;
}

void THiddenFormControlObj::LoadValue(int, const std::string& value) { Value = value; }

// ---- one-line edits ---------------------------------------------------------------------

int EditSizeFromText(const std::string& text, int number) {
  // A positive number already parsed from the attribute wins. Otherwise the text up to the first
  // comma or space is tried: "30,5" gives 30, an empty text gives 15, and "abc" or "-3" gives 20.
  if (number > 0) return number;
  const std::string head = text.substr(0, text.find_first_of(", "));
  if (head.empty()) return 15;
  // A text that is no number, or no positive one, gives the default.
  int n = 0;
  return TryStrToInt(head, n) && n > 0 ? n : 20;
}

TEditFormControlObj::TEditFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                         ThtmlForm*& currentForm, const TProperties* properties,
                                         const std::string& type)
    : TFormControlObj(list, attributes, charIndex, currentForm) {
  // Read before the window is made, so that Size does not depend on whether there is one.
  if (const TAttribute* a = Attribute(attributes, sySize)) Size = EditSizeFromText(a->Text, a->Number);
  if (!CreateWindow(TFormWindowKind::Edit, properties)) return;
  Control->SetText(Value);
  if (const TAttribute* a = Attribute(attributes, syMaxlength); a && a->Number > 0) Control->SetMaxLength(a->Number);
  if (SameText(type, "password")) Control->SetPassword(true);
  // True tells the window that the key has been used. The form answers so for Return, which
  // submits it.
  Control->OnKeyPress = [this](char key) { return Form && Form->ControlKeyPress(*this, key); };
}

void TEditFormControlObj::RestoreDefault() {
  if (Control) Control->SetText(Value);
}

bool TEditFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (index != 0) return false;
  text = Name + "=" + (Control ? Control->Text() : Value);
  return true;
}

// Only the window's text changes. Value keeps the text from the tag, which RestoreDefault needs to
// return to.
void TEditFormControlObj::LoadValue(int, const std::string& value) {
  if (Control) Control->SetText(value);
}

void TEditFormControlObj::FitSize(THtmlCanvas& canvas) {
  if (!Control) return;
  canvas.SetTextFont(ControlFont, 0);
  // A given width counts from 10 pixels up; below that the width is Size digits plus 5 pixels.
  // With a digit 8 pixels wide and Size 20 that makes 165.
  const int width = SpecWidth >= 10 ? SpecWidth : canvas.TextWidth("0") * Size + 5;
  // The window's present height is the lower limit, so SpecHeight can make the edit taller but
  // never lower, however often it is fitted.
  Control->SetSize(width, std::max(Control->Height(), SpecHeight));
}

void TEditFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  int w = 0, h = 0;
  if (!PrintFrame(canvas, x, y, false, w, h)) return;
  const std::string text = Control->Text();
  // The text is centred in the height: a 24 pixel frame with 16 pixel text starts 4 pixels down.
  // The clip keeps long text off the right edge of the frame.
  canvas.TextOutClipped({x + 4, y, x + w - 8, y + h}, x + 4, y + (h - canvas.TextHeight(text)) / 2, text);
}

// ---- buttons --------------------------------------------------------------------------------

TButtonFormControlObj::TButtonFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                             ThtmlForm*& currentForm, const TProperties* properties,
                                             const std::string& type)
    : TFormControlObj(list, attributes, charIndex, currentForm) {
  std::string caption = "Button";
  // Types other than submit and reset stay plain buttons, whose click only raises the host's
  // event.
  Kind = kPlainButton;
  if (SameText(type, "submit")) {
    Kind = kSubmitButton;
    caption = "Submit";
  } else if (SameText(type, "reset")) {
    Kind = kResetButton;
    caption = "Reset";
  }
  // The default caption becomes the value as well, so a submit button named "b" without a VALUE
  // sends "b=Submit".
  if (Value.empty()) Value = caption;
  if (!CreateWindow(TFormWindowKind::Button, properties)) return;
  Control->SetText(Value);
  Control->OnClick = [this] { ButtonClicked(); };
}

void TButtonFormControlObj::FitSize(THtmlCanvas& canvas) {
  if (!Control) return;
  canvas.SetTextFont(ControlFont, 0);
  // The height is at least one text line plus 8 pixels, whatever the style asks: with a 16 pixel
  // line, a SpecHeight of 10 becomes 24.
  const int least = canvas.TextHeight("A") + 8;
  const int height = SpecHeight < least ? least : SpecHeight;
  const int width = SpecWidth >= 10 ? SpecWidth : canvas.TextWidth(Value) + 20;
  Control->SetSize(width, height);
}

void TButtonFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  int w = 0, h = 0;
  if (!PrintFrame(canvas, x, y, true, w, h)) return;
  canvas.TextOutClipped({x, y, x + w, y + h}, x + w / 2 - canvas.TextWidth(Value) / 2,
                        y + (h - canvas.TextHeight("A")) / 2, Value);
}

// The button's own item goes in as Submit's argument. An unnamed button passes an empty text,
// which Submit leaves out.
void TButtonFormControlObj::ButtonClicked() {
  ControlClick();
  if (!Form) return;
  if (Kind == kSubmitButton)
    Form->Submit(Name.empty() ? std::string() : Name + "=" + Value);
  else if (Kind == kResetButton)
    Form->ResetAll();
}

// ---- check boxes and radio buttons ----------------------------------------------------

namespace {

// A filled circle in the box from (left, top), Size pixels across.
void FillCircle(THtmlCanvas& canvas, int left, int top, int size, TColorRef color) {
  // Each row is as wide as the circle at the row's middle. For size 4 the radius is 2: row 0 lies
  // 1.5 from the centre, which gives a half width of about 1.32 and fills columns 1 and 2, while
  // row 1 fills all four. The rows are thus 2, 4, 4 and 2 pixels wide.
  const double r = size / 2.0;
  for (int row = 0; row < size; ++row) {
    const double dy = row + 0.5 - r;
    const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    const int from = static_cast<int>(std::lround(r - half)), to = static_cast<int>(std::lround(r + half));
    if (to > from) canvas.FillRect({left + from, top + row, left + to, top + row + 1}, color);
  }
}

// The outline of a circle inside the box, from angle a0 to a1 (degrees,
// counter-clockwise from the right), Inset pixels inside.
void CircleArc(THtmlCanvas& canvas, int left, int top, int size, int inset, double a0, double a1, TColorRef color) {
  // The half pixels put the curve on pixel centres and keep it in the box. With size 14 and inset
  // 0 the radius and the centre offset are both 6.5, so the points run from 0 to 13; inset 1 gives
  // 1 to 12.
  const double r = size / 2.0 - 0.5 - inset, cx = left + size / 2.0 - 0.5, cy = top + size / 2.0 - 0.5;
  std::vector<THtmlPoint> points;
  for (int step = 0; step <= 16; ++step) {
    const double a = (a0 + (a1 - a0) * step / 16) * 3.14159265358979 / 180;
    // The sine is subtracted because y grows downwards on the canvas, while the angles run
    // counter-clockwise.
    points.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))),
                      static_cast<int>(std::lround(cy - r * std::sin(a)))});
  }
  canvas.Polyline(points, color);
}

}  // namespace

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                                 ThtmlForm*& currentForm, const TProperties* properties)
    : TFormControlObj(list, attributes, charIndex, currentForm) {
  // A box without a VALUE sends "on" when it is checked, as HTML forms do.
  if (Value.empty()) Value = "on";
  Align = ABaseline;
  // The presence of CHECKED is enough, whatever its text. It is stored before the window is made
  // because Checked falls back on it when there is no window.
  InitialChecked = Attribute(attributes, syChecked) != nullptr;
  if (!CreateWindow(TFormWindowKind::CheckBox, properties)) return;
  Control->SetChecked(InitialChecked);
  Control->OnKeyDown = [this](int key) { return Form && Form->ControlKeyDown(*this, key); };
}

bool TCheckBoxFormControlObj::Checked() const { return Control ? Control->Checked() : InitialChecked; }

void TCheckBoxFormControlObj::RestoreDefault() {
  if (Control) Control->SetChecked(InitialChecked);
}

bool TCheckBoxFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  // An unchecked box ends the walk at index 0 and so leaves no trace in the submitted or saved
  // values.
  if (index != 0 || !Checked()) return false;
  text = Name + "=" + Value;
  return true;
}

// Only ever checks the box; LoadValues has called ClearForLoad before. With two boxes of one name
// and the values "a" and "b", a saved "b" leaves the first clear and checks the second.
void TCheckBoxFormControlObj::LoadValue(int, const std::string& value) {
  if (Control && SameText(value, Value)) Control->SetChecked(true);
}

void TCheckBoxFormControlObj::ClearForLoad() {
  if (Control) Control->SetChecked(false);
}

void TCheckBoxFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  int w = 0, h = 0;
  if (!PrintFrame(canvas, x, y, false, w, h)) return;
  if (!Checked()) return;
  const int m = y + h / 2;
  canvas.Polyline({{x + 3, m}, {x + 5, m + 2}, {x + 9, m - 2}}, Plain(clBlack));
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                                       ThtmlForm*& currentForm, const TProperties* properties,
                                                       TCellBasic* hostCell)
    : TFormControlObj(list, attributes, charIndex, currentForm), HostCell(hostCell) {
  Align = ABaseline;
  InitialChecked = Attribute(attributes, syChecked) != nullptr;
  if (!CreateWindow(TFormWindowKind::RadioButton, properties)) return;
  Control->SetChecked(InitialChecked);
  // Replaces the handler from CreateWindow, since a click must also clear the rest of the group.
  Control->OnClick = [this] { RadioClicked(); };
  Control->OnKeyDown = [this](int key) { return Form && Form->ControlKeyDown(*this, key); };
}

bool TRadioButtonFormControlObj::Checked() const { return Control ? Control->Checked() : InitialChecked; }

void TRadioButtonFormControlObj::SetChecked(bool checked) {
  if (Control) Control->SetChecked(checked);
}

void TRadioButtonFormControlObj::RestoreDefault() { SetChecked(InitialChecked); }

bool TRadioButtonFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (index != 0 || !Checked()) return false;
  text = Name + "=" + Value;
  return true;
}

void TRadioButtonFormControlObj::LoadValue(int, const std::string& value) {
  if (SameText(value, Value)) SetChecked(true);
}

void TRadioButtonFormControlObj::ClearForLoad() { SetChecked(false); }

// The other buttons are cleared before the host's event, so its handler finds just one button of a
// named group checked.
void TRadioButtonFormControlObj::RadioClicked() {
  if (Form) Form->UncheckOthers(*this);
  ControlClick();
}

// Draws the whole button itself instead of calling PrintFrame, so it also prints without a window,
// in the state from the tag.
void TRadioButtonFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  const bool mono = canvas.Monochrome() && MonochromePrinting(OwnerList);
  FillCircle(canvas, x, y, 14, Plain(clWhite));
  const TColorRef upper = mono ? Plain(clBlack) : Plain(clBtnShadow);
  const TColorRef lower = mono ? Plain(clBlack) : Plain(RGBColor(192, 192, 192));
  // In colour two rings are drawn, the upper left half darker than the lower right, which gives a
  // sunken look. In monochrome one black ring is enough. The arc from 225 to 405 degrees closes
  // the circle that the first one starts.
  for (int inset = 0; inset < (mono ? 1 : 2); ++inset) {
    CircleArc(canvas, x, y, 14, inset, 45, 225, upper);
    CircleArc(canvas, x, y, 14, inset, 225, 405, lower);
  }
  // The dot is centred in the 14 pixel circle: 5 pixels on each side of its 4.
  if (Checked()) FillCircle(canvas, x + 5, y + 5, 4, Plain(clBlack));
}

// ---- lists -------------------------------------------------------------------------------------

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                               ThtmlForm*& currentForm, const TProperties* properties)
    : TListBoxFormControlObj(list, attributes, charIndex, currentForm, properties, TFormWindowKind::ListBox) {}

// Shared with the combo box, which passes its own window kind. MULTIPLE is ignored for that kind,
// so Multiple is always false there.
TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                               ThtmlForm*& currentForm, const TProperties* properties,
                                               TFormWindowKind kind)
    : TFormControlObj(list, attributes, charIndex, currentForm) {
  Multiple = kind == TFormWindowKind::ListBox && Attribute(attributes, syMultiple) != nullptr;
  // A SIZE that shows no line at all counts as none: the options decide.
  if (const TAttribute* a = Attribute(attributes, sySize); a && a->Number > 0) Size = a->Number;
  if (properties) ControlFont = properties->GetFont()->Spec();
  if (!CreateWindow(kind, properties)) return;
  if (Multiple) Control->SetMultiSelect(true);
}

// Only records the option and the widest text so far. The window gets its items in RestoreDefault,
// which must therefore run after the last option has been added.
void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value, bool selected) {
  Options.push_back({text, std::make_unique<TOptionObj>(TOptionObj{value, selected})});
  WidestOption = std::max(WidestOption, FontMetricsService().TextWidth(ControlFont, text, 1252));
}

// Callers must have made sure that there is a window. The items go in in the order of Options, so
// an item's index in the window is also its index there, which selecting and submitting rely on.
void TListBoxFormControlObj::FillItems() {
  std::vector<std::string> texts;
  for (const TOptionEntry& o : Options) texts.push_back(o.Text);
  Control->SetItems(texts);
}

void TListBoxFormControlObj::RestoreDefault() {
  if (!Control) return;
  FillItems();
  int current = -1;
  for (std::size_t i = 0; i < Options.size(); ++i)
    if (Options[i].Option->Selected) {
      if (Multiple) Control->SetSelected(static_cast<int>(i), true);
      // Without MULTIPLE the last option marked as selected wins, because current is overwritten
      // on each find.
      current = static_cast<int>(i);
    }
  if (!Multiple && current >= 0) Control->SetItemIndex(current);
  // With nothing selected the first item becomes the current one; an empty list is left alone.
  if (Control->ItemIndex() < 0 && Control->Count() > 0) Control->SetItemIndex(0);
  Control->SetTopIndex(0);
}

// Each option has its own index. An option that is not chosen gives true with an empty text, since
// false would end the walk before later options were asked. With the second of three chosen, the
// answers are empty, "name=value", empty, and then false at index 3.
bool TListBoxFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (index < 0 || index >= static_cast<int>(Options.size())) return false;
  const bool chosen =
      Control && (Multiple ? Control->Selected(index) : Control->ItemIndex() == index);
  if (chosen) text = Name + "=" + Options[static_cast<std::size_t>(index)].Option->Value;
  return true;
}

void TListBoxFormControlObj::LoadValue(int index, const std::string& value) {
  if (!Control) return;
  // The index counts the saved entries for this control's name. The first one clears the old
  // choice, and later ones add to it, so several chosen options can be brought back.
  if (index == 0) {
    if (Control->Count() > 0) Control->SetItemIndex(0);
    for (std::size_t i = 0; i < Options.size(); ++i) {
      Control->SetSelected(static_cast<int>(i), false);
      Options[i].Option->Selected = false;
    }
  }
  for (std::size_t i = 0; i < Options.size(); ++i) {
    if (Options[i].Option->Value != value) continue;
    if (Multiple)
      Control->SetSelected(static_cast<int>(i), true);
    else
      Control->SetItemIndex(static_cast<int>(i));
    Options[i].Option->Selected = true;
  }
  Control->SetTopIndex(0);
}

void TListBoxFormControlObj::FitSize(THtmlCanvas& canvas) {
  if (!Control) return;
  // A Size of -1 means that the tag gave none. It is settled here from the number of options,
  // within 1 to 8: none gives 1, three give 3 and twenty give 8. The result is kept, so options
  // added after the first fit no longer change it.
  if (Size == -1) Size = std::max(1, std::min(8, static_cast<int>(Options.size())));
  canvas.SetTextFont(ControlFont, 0);
  const int clientHeight = SpecHeight >= 10 ? SpecHeight : canvas.TextHeight("A") * Size;
  const int width = SpecWidth >= 10 ? SpecWidth : Control->ScrollBarWidth() + WidestOption + 10;
  Control->SetSize(width, Control->Height());
  // The height is set for the inside of the window, so the lines fit whole within its border. The
  // width is set on the outside and therefore includes the scroll bar and some extra pixels.
  Control->SetClientSize(-1, clientHeight);
}

void TListBoxFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  int w = 0, h = 0;
  if (!PrintFrame(canvas, x, y, false, w, h)) return;
  const int lineHeight = canvas.TextHeight("A");
  const THtmlRect clip{x + 4, y + 4, x + w - 8, y + h - 8};
  // Printing starts at the line the window is scrolled to, so the paper shows the lines on the
  // screen. The lower limit guards against a negative top index.
  const int top = std::max(0, Control->TopIndex());
  for (int line = 0; line < std::max(1, Size) && top + line < Control->Count(); ++line)
    canvas.TextOutClipped(clip, x + 4, y + 4 + line * lineHeight, Control->Item(top + line));
}

TComboFormControlObj::TComboFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                           ThtmlForm*& currentForm, const TProperties* properties)
    : TListBoxFormControlObj(list, attributes, charIndex, currentForm, properties, TFormWindowKind::ComboBox) {}

void TComboFormControlObj::RestoreDefault() {
  if (!Control) return;
  FillItems();
  int current = -1;
  // As in a list box without MULTIPLE, the last selected option wins and the first item is the
  // fallback. An empty combo box keeps -1, which means no current item.
  for (std::size_t i = 0; i < Options.size(); ++i)
    if (Options[i].Option->Selected) current = static_cast<int>(i);
  if (current < 0 && Control->Count() > 0) current = 0;
  Control->SetItemIndex(current);
}

// A combo box has one item at most, so only index 0 is answered. With no current item the text
// stays empty, and the form skips it.
bool TComboFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (index != 0) return false;
  const int current = Control ? Control->ItemIndex() : -1;
  if (current >= 0 && current < static_cast<int>(Options.size()))
    text = Name + "=" + Options[static_cast<std::size_t>(current)].Option->Value;
  return true;
}

void TComboFormControlObj::LoadValue(int, const std::string& value) {
  for (std::size_t i = 0; i < Options.size(); ++i) {
    if (Options[i].Option->Value != value) continue;
    Options[i].Option->Selected = true;
    if (Control) Control->SetItemIndex(static_cast<int>(i));
  }
}

// The canvas is not needed, because AddOption has already measured the widest text. Each step
// passes on the side it does not mean to change, so height and width can be given independently.
// With an 80 pixel option and a 17 pixel scroll bar the inside width is 107.
void TComboFormControlObj::FitSize(THtmlCanvas& canvas) {
  if (!Control) return;
  if (SpecHeight >= 10) Control->SetSize(Control->Width(), SpecHeight);
  if (SpecWidth >= 10)
    Control->SetSize(SpecWidth, Control->Height());
  else
    Control->SetClientSize(Control->ScrollBarWidth() + WidestOption + 10, -1);
  (void)canvas;
}

void TComboFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  int w = 0, h = 0;
  if (!PrintFrame(canvas, x, y, false, w, h)) return;
  const int current = Control->ItemIndex();
  if (current >= 0) canvas.TextOutClipped({x + 4, y + 4, x + w - 8, y + h - 3}, x + 4, y + 4, Control->Item(current));
}

// ---- text areas --------------------------------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex,
                                                 ThtmlForm*& currentForm, const TProperties* properties)
    : TFormControlObj(list, attributes, charIndex, currentForm) {
  // Only sizes of at least one character or line are taken.
  if (const TAttribute* a = Attribute(attributes, syCols); a && a->Number > 0) Cols = a->Number;
  if (const TAttribute* a = Attribute(attributes, syRows); a && a->Number > 0) Rows = a->Number;
  const std::string wrap = AttributeText(attributes, syWrap);
  // A missing or unknown WRAP counts as soft.
  Wrap = SameText(wrap, "off") ? kWrapOff : SameText(wrap, "hard") ? kWrapHard : kWrapSoft;
  if (!CreateWindow(TFormWindowKind::Memo, properties)) return;
  Control->SetWrap(Wrap);
  Control->OnKeyPress = [this](char key) { return Form && Form->ControlKeyPress(*this, key); };
}

// The constructor does not put InitialText into the window; this method does, so it has to run
// once the text is known.
void TTextAreaFormControlObj::RestoreDefault() {
  if (!Control) return;
  Control->SetText(InitialText);
  Control->SetCaretToStart();
}

bool TTextAreaFormControlObj::SubmissionItem(int index, std::string& text) {
  text.clear();
  if (index != 0) return false;
  std::string value;
  if (!Control) {
    value = InitialText;
  } else if (Wrap == kWrapHard) {
    const std::vector<std::string> lines = Control->DisplayedLines();
    for (std::size_t i = 0; i < lines.size(); ++i) value += (i ? "\r\n" : "") + lines[i];
  } else {
    value = Control->Text();
  }
  text = Name + "=" + value;
  return true;
}

void TTextAreaFormControlObj::LoadValue(int, const std::string& value) {
  if (Control) Control->SetText(value);
}

void TTextAreaFormControlObj::FitSize(THtmlCanvas& canvas) {
  if (!Control) return;
  canvas.SetTextFont(ControlFont, 0);
  // Without a given height the inside holds Rows lines plus 5 pixels: 2 rows of 16 pixels make 37.
  // The width works the same way, with the letter "s" standing for an average character.
  if (SpecHeight >= 10)
    Control->SetSize(Control->Width(), SpecHeight);
  else
    Control->SetClientSize(-1, canvas.TextHeight("A") * Rows + 5);
  if (SpecWidth >= 10)
    Control->SetSize(SpecWidth, Control->Height());
  else
    Control->SetClientSize(canvas.TextWidth("s") * Cols + 5, -1);
}

void TTextAreaFormControlObj::PrintControl(THtmlCanvas& canvas, int x, int y) {
  int w = 0, h = 0;
  if (!PrintFrame(canvas, x, y, false, w, h)) return;
  const int lineHeight = canvas.TextHeight("A");
  const std::vector<std::string> lines = Control->DisplayedLines();
  const THtmlRect clip{x + 4, y + 4, x + w - 8, y + h - 8};
  // At most Rows lines are printed, counted from the first displayed line.
  for (int line = 0; line < Rows && line < static_cast<int>(lines.size()); ++line)
    canvas.TextOutClipped(clip, x + 4, y + 4 + line * lineHeight, lines[static_cast<std::size_t>(line)]);
}

// ---- the controls of a text section ----------------------------------------------------

// The controls stand in text order: a paragraph of many controls finds
// each by a binary search.
TFormControlObj* TFormControlList::FindAt(int charIndex) const {
  // The search finds the first control at or after the index, so equality still has to be tested:
  // with controls at 3 and 8, asking for 5 lands on 8 and gives null. Items must stay in
  // increasing CharIndex, or controls would be missed.
  const auto at = std::lower_bound(Items.begin(), Items.end(), charIndex,
                                   [](const TFormControlObj* c, int index) { return c->CharIndex < index; });
  if (at != Items.end() && (*at)->CharIndex == charIndex) return *at;
  return nullptr;
}

int TFormControlList::HeightAt(int charIndex, ItemAlign& align) const {
  const TFormControlObj* c = FindAt(charIndex);
  // A control without a window, such as a hidden value or an image input, takes no room here and
  // gives -1 like no control at all. The out values are then left unset.
  if (!c || !c->Control) return -1;
  align = c->Align;
  return c->Control->Height();
}

int TFormControlList::WidthAt(int charIndex, int& spaceLeft, int& spaceRight) const {
  const TFormControlObj* c = FindAt(charIndex);
  if (!c || !c->Control) return -1;
  spaceLeft = c->SpaceLeft;
  spaceRight = c->SpaceRight;
  return c->Control->Width();
}

int TFormControlList::DistanceToNext(int charIndex) const {
  const auto at = std::lower_bound(Items.begin(), Items.end(), charIndex,
                                   [](const TFormControlObj* c, int index) { return c->CharIndex < index; });
  // With controls at 3 and 8 the distance is 0 from 3 and 4 from 4. Past the last control, 9999
  // means that none lies ahead.
  return at != Items.end() ? (*at)->CharIndex - charIndex : 9999;
}

// Follows the removal of one character. Deleting character 4 moves a control from 8 to 7 and
// leaves one at 3, so the order that FindAt needs is kept.
void TFormControlList::ShiftAfterDelete(int charIndex) {
  for (TFormControlObj* c : Items)
    if (c->CharIndex > charIndex) --c->CharIndex;
}

TFormControlObj::TFormControlObj(TSectionList* list, TAttributeList* attributes, int charIndex, ThtmlForm*& currentForm)
    : CharIndex(charIndex), OwnerList(list) {
  // The list and the name table hold bare pointers, which ControlEnter for one follows later, so
  // the control must live as long as they are in use.
  if (list && list->FormControls) list->FormControls->push_back(this);
  // currentForm is the caller's variable, so a form made here for a control outside a FORM element
  // also serves the controls after it. Without a section list no form can be made and Form stays
  // null, which is why the handlers test it.
  if (!currentForm) currentForm = ThtmlForm::Create(list, nullptr);
  Form = currentForm;
  Value = AttributeText(attributes, syValue);
  Name = AttributeText(attributes, syName);
  ClickText = AttributeText(attributes, syOnclick);
  if (list && list->IDNames) {
    if (!Name.empty()) list->IDNames->AddObject(Name, this);
    if (attributes) {
      const std::string id = attributes->IdText();
      if (!id.empty()) list->IDNames->AddObject(id, this);
    }
  }
}

ThtmlForm* ThtmlForm::Create(TSectionList* list, const TAttributeList* attributes) {
  if (!list) return nullptr;
  auto form = std::unique_ptr<ThtmlForm>(new ThtmlForm(list));
  if (attributes) {
    // Only the first four characters are kept, enough for "get" and "post". Without a METHOD the
    // form's default stays.
    if (const TAttribute* m = attributes->Find(syMethod)) form->Method = m->Text.substr(0, 4);
    form->Action = AttributeText(attributes, syAction);
    form->Target = AttributeText(attributes, syTarget);
    form->EncType = AttributeText(attributes, syEnctype);
  }
  // The address is taken before the move. The section list owns the form from then on, and the
  // returned pointer is valid only while the list keeps it.
  ThtmlForm* raw = form.get();
  list->Forms.push_back(std::move(form));
  return raw;
}

// Takes ownership. A control's constructor only points it at its form; until it is added here it
// takes no part in resetting, saving or submitting.
void ThtmlForm::AddControl(std::unique_ptr<TFormControlObj> control) {
  if (control) FormControls.push_back(std::move(control));
}

void ThtmlForm::ResetAll() {
  for (const auto& c : FormControls) c->RestoreDefault();
}

std::vector<std::string> ThtmlForm::SaveValues() {
  std::vector<std::string> values;
  for (const auto& c : FormControls) {
    std::string item;
    // Empty items are skipped without ending the walk, which list boxes need for their unselected
    // options.
    for (int i = 0; c->SubmissionItem(i, item); ++i)
      if (!item.empty()) values.push_back(item);
  }
  return values;
}

void ThtmlForm::LoadValues(const std::vector<std::string>& values) {
  for (const auto& c : FormControls) {
    // Every control is cleared first, even one without a saved entry. An unchecked box saves
    // nothing, so this is how its state comes back.
    c->ClearForLoad();
    int k = 0;
    for (const std::string& entry : values) {
      const std::size_t eq = entry.find('=');
      // The text is split at the first equals sign, so a value may contain more of them: "a=b=c"
      // loads "b=c" into "a". Only entries with this control's name raise k, so its first one
      // always arrives as index 0.
      if (eq == std::string::npos || !SameText(entry.substr(0, eq), c->Name)) continue;
      c->LoadValue(k++, entry.substr(eq + 1));
    }
  }
}

void ThtmlForm::FitControls(THtmlCanvas& canvas) {
  for (const auto& c : FormControls) c->FitSize(canvas);
}

void ThtmlForm::Submit(const std::string& buttonItem) {
  if (!OwnerList || !OwnerList->SubmitForm) return;
  std::vector<std::string> results;
  for (const auto& c : FormControls) {
    std::string item;
    for (int i = 0; c->SubmissionItem(i, item); ++i)
      if (!item.empty()) results.push_back(item);
  }
  // The pressed button's item follows those of the controls. It is empty when Return or an image
  // input submits the form.
  if (!buttonItem.empty()) results.push_back(buttonItem);
  // The list goes with the call; the form keeps nothing of it.
  OwnerList->SubmitForm(Action, Target, EncType, Method, std::move(results));
}

void ThtmlForm::UncheckOthers(TRadioButtonFormControlObj& radio) {
  // Radio buttons without a name form no group, so a click on one leaves the others as they are.
  if (radio.Name.empty()) return;
  for (const auto& c : FormControls) {
    auto* other = dynamic_cast<TRadioButtonFormControlObj*>(c.get());
    if (other && other != &radio && SameText(other->Name, radio.Name)) other->SetChecked(false);
  }
}

bool ThtmlForm::ControlKeyPress(TFormControlObj& sender, char key) {
  // Return submits only from a one-line edit. A text area comes here too and gets false, so the
  // key remains with its window.
  if (key != kKeyReturn || !dynamic_cast<TEditFormControlObj*>(&sender)) return false;
  Submit("");
  return true;
}

bool ThtmlForm::ControlKeyDown(TFormControlObj& sender, int key) {
  const bool arrow = key == kKeyLeft || key == kKeyUp || key == kKeyRight || key == kKeyDown;
  if (arrow && dynamic_cast<TRadioButtonFormControlObj*>(&sender)) {
    // The group is the radio buttons of this form with the sender's name, in the order they were
    // added, so the arrows follow that order and not the place on the page.
    std::vector<TFormControlObj*> group;
    for (const auto& c : FormControls)
      if (dynamic_cast<TRadioButtonFormControlObj*>(c.get()) && SameText(c->Name, sender.Name))
        group.push_back(c.get());
    const auto at = std::find(group.begin(), group.end(), &sender);
    if (at != group.end()) {
      const bool back = key == kKeyLeft || key == kKeyUp;
      TFormControlObj* target = nullptr;
      if (back && at != group.begin()) target = *(at - 1);
      if (!back && at + 1 != group.end()) target = *(at + 1);
      if (target && target->FocusControl()) target->FocusControl()->SetFocus();
    }
    // The arrow counts as used even at the end of the group, where there is no wrap around: Down
    // on the last of three moves nothing, and the page does not scroll either.
    return true;
  }
  // Any other key, and any key on a check box, goes to the viewer's key
  // handling; a key the viewer used (an arrow scrolls the page) goes no
  // further, so that it neither moves the focus nor reaches the viewer a
  // second time.
  return OwnerList && OwnerList->ControlKeyDown && OwnerList->ControlKeyDown(key);
}

}  // namespace qx::html
