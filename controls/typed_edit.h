// The typed edit and the query dialog built around it.
//
// TExtEdit is a single-line edit that restricts what the user may type to a
// value type, keeps a fixed prefix and suffix around the value, formats
// numbers to a fixed number of decimals, groups money amounts in thousands,
// toggles the sign of numbers with "-", and reads and writes its value as a
// number.  It can show focus, error, modified and disabled colours, a flat
// look, a link look for web and mail addresses and an attached label, and can
// keep its value in an INI file between runs.
//
// Texts cross this interface as Windows-1252 bytes.  Positions (caret,
// selection) count characters of the whole window text, prefix included;
// 0 is in front of the first character.
//
// TExtQueryDialog asks for one value in a small modal window made of a
// prompt, a typed edit and the buttons "Ok" and "Cancel".
#pragma once

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <string>

#include "controls/typed_edit_drag_drop.h"
#include "controls/typed_edit_value.h"
#include "platform/core/color.h"



namespace qx {

enum TEditAlign { eaLeft, eaRight, eaDefault };

enum TLabelPosition {
  lpLeftTop,
  lpLeftCenter,
  lpLeftBottom,
  lpTopLeft,
  lpBottomLeft,
  lpLeftTopLeft,
  lpLeftCenterLeft,
  lpLeftBottomLeft,
  lpTopCenter,
  lpBottomCenter
};

enum TPersistenceLocation { plInifile, plRegistry };

// Where the edit keeps its value between runs.
struct TPersistence {
  bool Enable = false;
  std::string Key;      // INI file name (plInifile) or registry key path
  std::string Section;
  TPersistenceLocation Location = plInifile;
};

class TExtEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Sender, value; IsValid starts true.
  using TValueValidateEvent = std::function<void(TExtEdit&, const std::string&, bool&)>;
  // Sender, selected part of the value; Allow starts true.
  using TClipboardEvent = std::function<void(TExtEdit&, const std::string&, bool&)>;
  using TNotifyEvent = std::function<void(TExtEdit&)>;
  // Sender, character (Windows-1252); setting it to 0 drops the character.
  using TKeyPressEvent = std::function<void(TExtEdit&, char&)>;

  explicit TExtEdit(QWidget* parent = nullptr);
  ~TExtEdit() override;

  // ---- value --------------------------------------------------------------
  // The value: the window text without prefix and suffix.
  std::string Text() const;
  // The text setter: a text that does not fit the type becomes "0"; numbers
  // are shown with Precision decimals; the control reads not modified.
  void SetText(const std::string& value);
  // Prefix + value + suffix.
  std::string WindowText() const;

  double GetFloatValue() const;
  void SetFloatValue(double x);
  void SetIntValue(int value);
  // Rewrites the integer part of the value with or without thousand
  // separators, keeping the caret's distance from the end.
  void Regroup();
  // Selects the value alone (or the address part of a link).
  void SelectValue();
  // Whether the value looks like a web or mail address.
  bool IsURLText() const;

  // ---- value type and format ------------------------------------------------
  TExtEditType EditType() const { return editType_; }
  void SetEditType(TExtEditType type);
  int Precision() const { return precision_; }
  void SetPrecision(short precision);
  bool Signed() const { return signed_; }
  void SetSigned(bool on) { signed_ = on; }
  int LengthLimit() const { return lengthLimit_; }
  void SetLengthLimit(short limit) { lengthLimit_ = limit; }
  bool TabOnFullLength() const { return tabOnFullLength_; }
  void SetTabOnFullLength(bool on) { tabOnFullLength_ = on; }
  const std::string& Prefix() const { return prefix_; }
  void SetPrefix(const std::string& prefix);
  const std::string& Suffix() const { return suffix_; }
  void SetSuffix(const std::string& suffix);
  bool AutoThousandSeparator() const { return autoThousandSeparator_; }
  void SetAutoThousandSeparator(bool on);
  bool ExcelStyleDecimalSeparator() const { return excelStyleDecimal_; }
  void SetExcelStyleDecimalSeparator(bool on) { excelStyleDecimal_ = on; }
  bool CanUndo() const { return canUndo_; }
  void SetCanUndo(bool on);
  bool ReturnIsTab() const { return returnIsTab_; }
  void SetReturnIsTab(bool on) { returnIsTab_ = on; }
  TEditAlign EditAlign() const { return editAlign_; }
  void SetEditAlign(TEditAlign align);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool on) { autoSelect_ = on; }
  // 0 shows the text; any other character hides it.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);

  // The modified flag, with the modified colour when ShowModified is set.
  void SetModifiedState(bool modified);

  // ---- colours and look -----------------------------------------------------
  TColor Color() const { return currentColor_; }
  void SetColor(TColor c);  // also becomes the normal colour
  TColor FontColor() const { return currentFontColor_; }
  void SetFontColor(TColor c);  // also becomes the normal font colour
  void SetEnabled(bool on);

  TColor FocusColor() const { return focusColor_; }
  void SetFocusColor(TColor c) { focusColor_ = c; }
  TColor FocusFontColor() const { return focusFontColor_; }
  void SetFocusFontColor(TColor c) { focusFontColor_ = c; }
  TEditAlign FocusAlign() const { return focusAlign_; }
  void SetFocusAlign(TEditAlign a) { focusAlign_ = a; }
  int FocusWidthInc() const { return focusWidthInc_; }
  void SetFocusWidthInc(int px) { focusWidthInc_ = px; }
  bool FocusLabel() const { return focusLabel_; }
  void SetFocusLabel(bool on) { focusLabel_ = on; }
  bool FocusBorder() const { return focusBorder_; }
  void SetFocusBorder(bool on) { focusBorder_ = on; }
  bool AutoFocus() const { return autoFocus_; }
  void SetAutoFocus(bool on) { autoFocus_ = on; }
  TColor ErrorColor() const { return errorColor_; }
  void SetErrorColor(TColor c) { errorColor_ = c; }
  TColor ErrorFontColor() const { return errorFontColor_; }
  void SetErrorFontColor(TColor c) { errorFontColor_ = c; }
  bool ShowError() const { return showError_; }
  void SetShowError(bool on) { showError_ = on; }
  bool ErrorState() const { return errorState_; }
  void SetErrorState(bool on);
  TColor ModifiedColor() const { return modifiedColor_; }
  void SetModifiedColor(TColor c) { modifiedColor_ = c; }
  bool ShowModified() const { return showModified_; }
  void SetShowModified(bool on) { showModified_ = on; }
  TColor DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(TColor c);
  bool ShowURL() const { return showURL_; }
  void SetShowURL(bool on) { showURL_ = on; }
  TColor URLColor() const { return urlColor_; }
  void SetURLColor(TColor c) { urlColor_ = c; }
  bool LinkLook() const { return linkLook_; }
  void SetLinkLook(bool on);
  bool Flat() const { return flat_; }
  void SetFlat(bool on);
  TColor FlatLineColor() const { return flatLineColor_; }
  void SetFlatLineColor(TColor c);
  bool FlatParentColor() const { return flatParentColor_; }
  void SetFlatParentColor(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  bool HintShowLargeText() const { return hintShowLargeText_; }
  void SetHintShowLargeText(bool on) { hintShowLargeText_ = on; }
  bool OleDropSource() const { return oleDropSource_; }
  void SetOleDropSource(bool on) { oleDropSource_ = on; }
  bool OleDropTarget() const { return oleDropTarget_; }
  // On: the edit takes dropped text (TEditDropTarget); off: it takes none.
  void SetOleDropTarget(bool on);
  class TEditDropTarget* DropTarget() const { return dropTarget_; }

  // ---- attached label -------------------------------------------------------
  std::string LabelCaption() const;
  void SetLabelCaption(const std::string& caption);
  TLabelPosition LabelPosition() const { return labelPosition_; }
  void SetLabelPosition(TLabelPosition p);
  int LabelMargin() const { return labelMargin_; }
  void SetLabelMargin(int m);
  bool LabelTransparent() const { return labelTransparent_; }
  void SetLabelTransparent(bool on);
  const QFont& LabelFont() const { return labelFont_; }
  void SetLabelFont(const QFont& f);
  QLabel* Label() const { return label_; }  // nothing until a caption is set
  void PlaceLabel();

  // ---- persistence ----------------------------------------------------------
  TPersistence& Persistence() { return persistence_; }
  // Component name under which the value is kept (the object name).
  std::string Name() const;
  void LoadPersistence();
  void SavePersistence();

  // ---- loading --------------------------------------------------------------
  // A form that sets up the edit in several steps brackets them: between the
  // two calls colours, the flat look and the modified state only store their
  // values.  Loaded takes the normal colours, applies the flat look, places
  // the label and restores the kept value.
  void BeginLoad() { loading_ = true; }
  void Loaded();
  bool IsLoading() const { return loading_; }

  // Hidden drop caret: (-1, -1).
  QPoint DropCaret() const { return dropCaret_; }

  // ---- events ---------------------------------------------------------------
  TNotifyEvent OnChange;
  TKeyPressEvent OnKeyPress;
  TValueValidateEvent OnValueValidate;
  TClipboardEvent OnClipboardCopy;
  TClipboardEvent OnClipboardCut;
  TClipboardEvent OnClipboardPaste;

  // The clipboard operations as the keyboard and the context menu reach them.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // The one paste rule every road into the edit takes (the clipboard by key
  // or menu, the selection by the middle button, a drop): the text's first
  // line goes into the value in place of the selection, or at the window
  // position At (0 or more) with the selection left alone, when the type
  // lets it and OnClipboardPaste allows; a refused paste changes nothing.
  // True when the text went in.
  bool PasteText(const std::string& text, int at = -1);
  // Whether the paste rule would take the text there (OnClipboardPaste is
  // not asked): what a drag over the edit is told.
  bool TakesPaste(const std::string& text, int at = -1) const;
  // The context menu (Undo, Cut, Copy, Paste, Delete, Select All), owned by
  // the caller.
  class QMenu* CreateContextMenu();

  // Where a left click on a link opens it; the default hands the address to
  // the desktop.  Tests replace it.
  static std::function<void(const std::string&)>& LinkOpener();
  // What a middle click pastes: the text the user last selected on the
  // screen (the X primary selection), empty where the window system keeps
  // none. Tests replace it.
  static std::function<std::string()>& SelectionReader();

  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool event(QEvent* e) override;

 private:
  int PrefixLen() const { return static_cast<int>(prefix_.size()); }
  int Caret() const;
  int SelLength() const;
  void SetSel(int start, int length);
  int ValueEnd() const { return PrefixLen() + static_cast<int>(Text().size()); }
  // The selection as positions in the value (the prefix left out), clamped
  // to the value: [Start, End).
  void SelectedValueRange(int& start, int& end) const;
  // Keeps the caret and the selection off the suffix.
  void KeepSelectionBeforeSuffix();
  // Writes prefix + value + suffix, keeping the modified flag.
  void ReplaceValue(const std::string& value);
  void SetWindowTextRaw(const std::string& text);
  void ApplyColors();
  void ApplyAlignment();
  void ApplyPasswordChar();
  void ApplyTextMargins();
  void Change();
  void ToggleSign();
  void PostTab();
  // Key handling in two steps: the key itself (navigation) and the character
  // it types.  Each returns false when it swallowed the key.
  bool KeyDown(QKeyEvent* e);
  void DefaultKeyDown(QKeyEvent* e);
  void KeyChar(char ch, bool keypad, bool control);
  void DefaultChar(char ch);
  // Value after deleting the selection or one character at the caret.
  std::string SimulateDelete(bool backward) const;
  void DrawFlatBorder(class QPainter& p);

  // Properties.
  TExtEditType editType_ = etString;
  int precision_ = 0;
  bool signed_ = false;
  int lengthLimit_ = 0;
  bool tabOnFullLength_ = false;
  std::string prefix_;
  std::string suffix_;
  bool autoThousandSeparator_ = true;
  bool excelStyleDecimal_ = false;
  bool canUndo_ = true;
  bool returnIsTab_ = false;
  TEditAlign editAlign_ = eaLeft;
  bool autoSelect_ = true;
  char passwordChar_ = 0;

  TColor focusColor_ = clWindow;
  TColor focusFontColor_ = clWindowText;
  TEditAlign focusAlign_ = eaDefault;
  int focusWidthInc_ = 0;
  bool focusLabel_ = false;
  bool focusBorder_ = false;
  bool autoFocus_ = false;
  TColor errorColor_ = clRed;
  TColor errorFontColor_ = clWhite;
  bool showError_ = false;
  TColor modifiedColor_ = clHighlight;
  bool showModified_ = false;
  TColor disabledColor_ = clSilver;
  bool showURL_ = false;
  TColor urlColor_ = clBlue;
  bool flat_ = false;
  TColor flatLineColor_ = clBlack;
  bool flatParentColor_ = true;
  bool transparent_ = false;
  bool hintShowLargeText_ = false;
  bool oleDropSource_ = false;
  bool oleDropTarget_ = false;

  TLabelPosition labelPosition_ = lpLeftTop;
  int labelMargin_ = 4;
  bool labelTransparent_ = false;
  QFont labelFont_;
  QPointer<QLabel> label_;

  TPersistence persistence_;

  // State.
  bool loading_ = false;
  // The edit kept the focus in its window as the window lost the keys.
  bool keptThroughWindow_ = false;
  TColor currentColor_ = clWindow;
  TColor currentFontColor_ = clWindowText;
  TColor normalColor_ = clWindow;
  TColor normalFontColor_ = clWindowText;
  std::string escapeText_;
  TEditAlign alignBeforeFocus_ = eaLeft;
  bool alignSwitching_ = false;
  bool errorState_ = false;
  bool linkLook_ = false;
  bool mouseInside_ = false;
  QPoint dropCaret_{-1, -1};
  // Drag and drop of the text.
  friend class TEditDropTarget;
  void PasteRange(int at, int& vs, int& ve) const;
  int CharX(int pos) const;
  void SetDropCaret(QPoint p);
  bool dragPending_ = false;
  bool draggingFromSelf_ = false;
  // Set by a drop of the edit's own text on itself: the drop has done all
  // there was to do, the drag's source takes nothing away.
  bool droppedOnSelf_ = false;
  class TEditDropTarget* dropTarget_ = nullptr;
  TColor flatSavedColor_ = clWindow;
  static constexpr int kFlatLineOffset = 1;
};

// The typed edit's drop target: dropped text goes in at the character under
// the mouse, with a drop caret following the mouse while dragging.
class TEditDropTarget : public TAEDropTarget {
 public:
  explicit TEditDropTarget(TExtEdit* edit) : TAEDropTarget(edit), edit_(edit) {}
  void TextDropped(QPoint pt, const std::string& text) override;
  void DraggedOver(QPoint pt, bool& allowed) override;

 protected:
  TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override;
  TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override;
  void DoDragLeave() override;

 private:
  TExtEdit* edit_;
  // The text being dragged over the edit, as it entered.
  std::string dragged_;
  Qt::KeyboardModifiers dropKeys_ = Qt::NoModifier;
  // The dropped text was refused by the edit's paste rule.
  bool refused_ = false;
};

// Asks for one value in a modal window built each time it runs.  Every
// setting is a plain field, copied to the window's edit when it runs.
class TExtQueryDialog {
 public:
  std::string Caption;
  std::string Prompt;
  std::string Text;
  TExtEditType EditType = etString;
  TEditAlign EditAlign = eaLeft;
  int Precision = 0;  // must fit 16 bits
  std::string Prefix;
  std::string Suffix;
  bool CanUndo = false;
  bool ExcelStyleDecimalSeparator = false;
  bool Flat = false;
  TColor FlatLineColor = clBlack;
  bool FlatParentColor = false;
  int LengthLimit = 0;  // must fit 16 bits
  bool ShowModified = false;
  TColor ModifiedColor = clBlack;
  bool ShowURL = false;
  char PasswordChar = 0;
  bool Signed = false;
  std::string Hint;
  bool ShowHint = false;

  // Shows the window modally (through the interaction service, so tests can
  // script it) and returns 1 (Ok) or 2 (Cancel, Escape, or the window
  // closed); only on 1 does Text receive the edit's value, without prefix
  // and suffix.  Precision or LengthLimit outside the 16-bit range raise
  // std::out_of_range "Range check error" before any window shows.
  int Execute();
};

}  // namespace qx
