#pragma once
// The grid's cell editors: the 27 editor kinds, the editor controls that the
// grid places over the current cell for the control kinds (spin, combo,
// edit with a button, unit edit, check box, date and time picker, push
// button, the application's editor link and the rich-text editor), the
// editing state the grid keeps, and the seams through which other grid
// modules (clipboard, rows, sizing, zoom, rich cells) are reached.
#include <QCheckBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <functional>
#include <string>

#include "grid/edit_button.h"
#include "grid/flat_combo.h"
#include "grid/spin_edit.h"
#include "platform/core/format_settings.h"

namespace qx::grid {

class TExtStringGrid;
class TExtInplaceEdit;

// The editor kinds a cell may ask for (OnGetEditorType).
enum TEditorKind : int {
  ekText = 0,
  ekSpin = 1,
  ekComboEdit = 2,
  ekComboList = 3,
  ekEllipsis = 4,
  ekCheckBox = 5,
  ekDate = 6,
  ekDateUpDown = 7,
  ekTime = 8,
  ekButton = 9,
  ekNoEditor = 10,
  ekInteger = 11,
  ekUnsigned = 12,
  ekDecimal = 13,
  ekCapitals = 14,
  ekProperCase = 15,
  ekPassword = 16,
  ekUnitEdit = 17,
  ekLowerCase = 18,
  ekUpperCase = 19,
  ekFloatSpin = 20,
  ekTimeSpin = 21,
  ekDateSpin = 22,
  ekIntegerEllipsis = 23,
  ekDecimalEllipsis = 24,
  ekCustom = 25,
  ekRichEdit = 26,
};

// The kinds edited by the grid's text editor.
bool IsTextEditorKind(int kind);

// The beep of a refused character. Tests replace the sound to count it.
void EditorBeep();
extern std::function<void()> EditorBeepService;

// The character filter shared by the text editor and the edit with a button:
// whether Ch may go into Text with the caret at Caret and the selection
// [SelStart, SelStart + SelLen). Beep tells whether a refusal beeps.
bool AcceptsNumericChar(int kind, char ch, const std::string& text, int caret, int selStart, int selLen, bool& beep);

// An editor supplied by the application (kind 25). Nothing in this program
// attaches one; the grid calls these in this order.
//
// A link gives its value back through the grid: EditLinkDone when its control
// finishes (the value goes into the cell, the edit ends), EditLinkDoneAndFree
// to end a popup editor and free its form. A popup form going inactive ends
// the edit the same way, unless KeepEditorOpen keeps the form up (the value
// then goes into the cell alone).
class TEditLink {
 public:
  virtual ~TEditLink() = default;
  enum TEditStyle { esInplace = 0, esPopup = 1 };
  TExtStringGrid* Grid = nullptr;
  TEditStyle EditStyle = esInplace;
  int PopupWidth = 100;
  int PopupHeight = 100;
  QPointer<QWidget> PopupForm;
  int EditCol = -1, EditRow = -1;
  bool KeepEditorOpen = false;
  virtual void CreateEditControl(QWidget* parent) = 0;
  virtual void SetEditRect(const QRect& r) = 0;
  virtual void SetEditVisible(bool visible) = 0;
  virtual void ApplyProperties() {}
  virtual void SetEditValue(const std::string& text) = 0;
  // The value the control holds now.
  virtual std::string GetEditValue() = 0;
  virtual void FocusEditControl(bool focus) = 0;
  virtual QWidget* GetEditControl() = 0;
};

// The rich-text cell editor (kind 26), given by the rich-cell module: its
// window and the loading and saving of a cell's rich text.
class TRichCellEditor {
 public:
  virtual ~TRichCellEditor() = default;
  virtual QWidget* Control() = 0;
  virtual void LoadCell(int realCol, int row) = 0;
  virtual void SaveCell(int realCol, int row) = 0;
};

// The grid operations (rows, clipboard, sizing, zoom) the editing and key
// code calls; the grid puts its own in, and tests may replace them.
struct TGridOperationHooks {
  std::function<void(int index, int count)> InsertRows;
  std::function<void(int index, int count)> RemoveRows;
  std::function<void(int row, int count)> ClearRows;
  std::function<void()> CutToClipboard;
  std::function<void()> CopyToClipboard;
  std::function<void()> PasteFromClipboard;
  // Positive steps zoom in, negative ones out.
  std::function<void(int steps)> Zoom;
  std::function<void(int col, bool growOnly)> AutoSizeColEx;
  std::function<void(int row)> AutoSizeRow;
  std::function<void(int row, int lines, int extra)> SetRowLines;
  std::function<int(int row)> MaxRowLines;
};

// ---- the editor controls ------------------------------------------------------

// Kinds 1, 20, 21, 22.
class TGridSpin : public TGxSpinEdit {
 public:
  explicit TGridSpin(TExtStringGrid* grid);
  TExtStringGrid* Grid() const { return grid_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void FireClick(bool upDown);
  TExtStringGrid* grid_;
};

// Kinds 2 and 3.
class TGridCombo : public TGXComboBox {
 public:
  explicit TGridCombo(TExtStringGrid* grid);
  // Filling the list or the text from code fires no change events.
  bool Filling = false;
  // The list stays dropped down with the editor open: the list takes the
  // focus while it shows.
  void showPopup() override;
  bool ListShown() const { return listShown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void RunLookup();
  TExtStringGrid* grid_;
  bool lookupOff_ = false;
  bool listShown_ = false;
};

// Kinds 4, 23 and 24.
class TGridEditBtn : public TGxEditBtn {
 public:
  explicit TGridEditBtn(TExtStringGrid* grid);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TExtStringGrid* grid_;
};

// The number part (digits, ",", "-" and ".") and the unit (every other
// character, in order) of a unit cell's text.
void SplitUnitText(const std::string& text, std::string& number, std::string& unit);

// Kind 17.
class TGridUnitEditBtn : public TGxUnitEditBtn {
 public:
  explicit TGridUnitEditBtn(TExtStringGrid* grid);
  // Shows a cell's text: its number part in the edit, the rest as the unit.
  void ShowUnitText(const std::string& text);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TExtStringGrid* grid_;
};

// Kind 5.
class TGridCheckBox : public QCheckBox {
 public:
  explicit TGridCheckBox(TExtStringGrid* grid);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TExtStringGrid* grid_;
};

// The picker's display format of the program's short date ("m/d/yy" gives
// "M/d/yy") and of its time, with the program's separators.
QString PickerDateFormat(const FormatSettings& fs);
QString PickerTimeFormat(const FormatSettings& fs);

// Kinds 6, 7 (dates, with a calendar or with up-down buttons) and 8 (time),
// shown in the program's own date and time formats, as the cells hold them.
class TGridDatePicker : public QDateTimeEdit {
 public:
  explicit TGridDatePicker(TExtStringGrid* grid);
  // Date (6, 7) or time (8).
  void SetKind(int kind);
  bool DroppedDown() const { return dropped_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void DropCalendar();
  TExtStringGrid* grid_;
  bool dropped_ = false;
};

// Kind 9.
class TGridButton : public QPushButton {
 public:
  explicit TGridButton(TExtStringGrid* grid);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Leave();
  TExtStringGrid* grid_;
};

// The editing state of one grid, with its editor controls (created hidden
// and disabled on first use, owned by the grid's window).
struct TEditState {
  TEditState() = default;
  TEditState(const TEditState&) = delete;
  TEditState& operator=(const TEditState&) = delete;
  // The watch on the cell area and its editors ends with the grid's editing
  // state.
  ~TEditState() { delete InputFilter.data(); }
  QPointer<QObject> InputFilter;
  int Kind = ekText;
  bool EditorShown = false;
  QString PendingChar;
  int PendingKey = 0;
  std::string EntryText;
  bool EditStarted = false;
  bool Validating = false;
  bool Edited = false;
  bool EditingSuspended = false;
  bool KeyReturn = false;
  // The cell whose spin editor was refused and the user told why (-1 when
  // none): the focus coming back after the message asks no second time;
  // a key, a click or another cell does.
  QPoint RefusedCell{-1, -1};
  // The Enter rule's search for an editable cell (one full cycle at most).
  int AdvanceSteps = 0;
  TGridSpin* Spin = nullptr;
  TGridCombo* Combo = nullptr;
  TGridEditBtn* EditBtn = nullptr;
  TGridUnitEditBtn* UnitEditBtn = nullptr;
  TGridCheckBox* CheckBox = nullptr;
  TGridDatePicker* DatePicker = nullptr;
  TGridButton* Button = nullptr;
  // A click asked the editor it opens to put its caret at this screen point.
  bool CaretRequest = false;
  QPoint CaretPoint;
  // The lookup text typed on the grid itself (sorted grids).
  std::string LookupText;
  // Panning with the wheel button.
  bool Panning = false;
  QPoint PanOrigin;
  QCursor SavedCursor;
  int PanDirX = 0, PanDirY = 0;
};

}  // namespace qx::grid
