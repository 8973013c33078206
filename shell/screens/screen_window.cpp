/*
 * Shows a screen inside the main window and lets the user edit its list of views. ShowScreen
 * closes the open child windows, then gives each view its rectangle and sets it up; the redraw
 * reaches it through the host installed by RegisterScreenWindows. The editor's rows hold pointers
 * to the screen's tree nodes, and its commands change the entries behind those nodes directly, so
 * there is no separate step that saves the edits. Marked ties the two together: the editor sets it
 * to 0 after a change to the screen, and ShowScreen sets it to 1 when the views are up.
 */
#include "shell/screens/screen_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include "controls/number_box.h"
#include "engine/engine_host.h"
#include "engine/forms/object_picker.h"
#include "engine/lists_tree.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "shell/document_objects/document_object.h"
#include "shell/document_objects/spreadsheet_window.h"
#include "shell/views/redraw.h"
#include "shell/views/screen_location_dialog.h"
#include "shell/views/time/time_view_object.h"
#include "shell/views/view_base.h"
#include "shell/views/view_editor_common.h"
#include "shell/views/view_window_base.h"
#include "shell/views/xy/xy_graph_window.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;

// ---- the screen ------------------------------------------------------------------

ScreenObject::ScreenObject() = default;

ScreenObject::~ScreenObject() {
  if (EForm) {
    // Cut loose before the release, so that whatever the form still does finds a null screen_,
    // which its methods test for, and not a destroyed screen.
    EForm->SetScreen(nullptr);
    EForm->Release();
  }
}

void ScreenObject::Specify() {
  // The form is made on first use and kept for later calls. EForm is a QPointer and turns null if
  // the form is destroyed elsewhere, in which case a new one is made here.
  if (!EForm) EForm = new TSCREENEForm(this);
  EForm->SetScreen(this);
  EForm->ShowModal();
}

void ScreenObject::FreeMemory() {
  for (int i = 0; i < ViewCount(); ++i) {
    ListObject* e = ViewEntry(i);
    // The same filter as in ShowScreen: an entry that is not a view was never set up by the
    // screen, so its memory is left alone.
    if (e != nullptr && e->Item != nullptr && IsScreenViewType(e->Item->TypeCode)) e->Item->FreeMemory();
  }
  ViewOpen = 0;
}

namespace {

// A view's window open outside the main window (the project or the view bar
// opened it before the screen showed) becomes a child window like the rest,
// so that the screen lays it out inside the main window.
void TakeIntoMainWindow(BasicObject& view) {
  // Stays null for a view that has no window yet and for classes other than these three; then
  // nothing is changed.
  qx::TForm* w = nullptr;
  if (auto* t = dynamic_cast<TGraphObject*>(&view))
    w = t->Window();
  else if (auto* x = dynamic_cast<XYGraphObject*>(&view))
    w = x->Form1.data();
  else if (auto* s = dynamic_cast<SpreadObject*>(&view))
    w = s->Form2.data();
  if (w != nullptr && w->FormStyle() != qx::fsMDIChild) w->SetFormStyle(qx::fsMDIChild);
}

}  // namespace

void ScreenObject::ShowScreen() {
  TMainForm* main = TMainForm::Current();
  GlobalTracer->SendString("Screen Start", ShortName);
  GlobalTracer->SendInteger("MDI Children", main != nullptr ? main->MDIChildCount() : 0);
  if (main != nullptr) {
    // Runs from the last child to the first, because a closed window can drop out of the list:
    // with three children, closing number 2 leaves 0 and 1 where they were.
    for (int i = main->MDIChildCount() - 1; i >= 0; --i) {
      TForm* child = main->MDIChildren(i);
      if (child == nullptr) continue;
      GlobalTracer->SendString("Close MDI Child", child->Caption());
      child->Close();
    }
    GlobalTracer->SendInteger("MDI Children", main->MDIChildCount());
  }
  // Set before the views are set up, so that code reached from their Setup and Update already
  // finds this screen as the current one.
  engine::CurrentScreen = this;
  if (main != nullptr) main->Show();
  for (int i = 0; i < ViewCount(); ++i) {
    ListObject* e = ViewEntry(i);
    if (e == nullptr || e->Item == nullptr) continue;
    BasicObject* view = e->Item;
    // Only views have windows; a screen that names another object (a
    // variable, an experiment of the same name) keeps it in its list but
    // never runs it.
    if (!IsScreenViewType(view->TypeCode)) continue;
    view->FormStyle = 1;
    TakeIntoMainWindow(*view);
    // The rectangle is given before Setup and Update run. A view listed twice passes through here
    // twice and ends with the rectangle of its later entry.
    view->SetSize(e->Left, e->Top, e->Right, e->Bottom);
    view->Setup();
    view->Update();
  }
  ViewOpen = 1;
  Marked = 1;
}

void ScreenObject::PickAndPlaceView(std::int32_t typeCode) {
  BasicObject* obj = engine::CurrentObjectPickerHost().PickObject(typeCode, 0, 0.4, 0.2, 0.8, 0.8);
  if (obj == nullptr) return;
  // The view joins the screen before the placement dialog opens, at the top left quarter of the
  // area. The dialog's result is not tested, so the view stays on the screen however the dialog
  // ends, at whatever place then holds.
  ListObject* entry = AddView(obj, 0.0, 0.0, 0.5, 0.5);
  if (entry == nullptr) return;
  TFractions place{0.0, 0.0, 0.5, 0.5};
  std::uint8_t style = 1;
  EditPlacement(place, style);
  // Declared after the dialog, so the busy cursor covers only the opening of the view, up to the
  // end of the method.
  TBusyCursor busy;
  if (TMainForm* main = TMainForm::Current()) main->Show();
  CurrentViewWindowHost().ShowToolBox();
  // The rectangle is stored twice: in the entry, from which ShowScreen and TextOut take it later,
  // and through SetSize in the view that opens now.
  entry->Left = place.Left;
  entry->Top = place.Top;
  entry->Right = place.Right;
  entry->Bottom = place.Bottom;
  entry->FormStyle = 1;
  obj->FormStyle = 1;
  obj->SetSize(place.Left, place.Top, place.Right, place.Bottom);
  obj->Setup();
  obj->Update();
}

// ---- the editor ------------------------------------------------------------------

namespace {

// The skinned delete target: a toggle of its own group that takes the
// program's own drags.
class TDropButton : public skin::ToxGraphicButton {
 public:
  TDropButton(QWidget* parent, const std::string& caption) : skin::ToxGraphicButton(parent) {
    SetButtonType(skin::oxbToggle);
    SetGroup(kDeleteTargetGroup);
    SetGroupAllowNoSel(true);
    SetCaption(caption);
    SetTextX(0);
    SetTextY(0);
    // The qualified name sets the base class's handler. The member OnDragOver declared below hides
    // it and is the one the editor fills in; it is called only when accept comes in false.
    skin::ToxGraphicButton::OnDragOver = [this](const TDragSource&, bool& accept) {
      if (!accept && OnDragOver) OnDragOver();
      // Every drag is accepted at this point; the handler in OnDrop decides by the source whether
      // the drop does anything.
      accept = true;
    };
    OnDragDrop = [this](const TDragSource& source) {
      if (OnDrop) OnDrop(source);
    };
  }
  std::function<void(const TDragSource&)> OnDrop;
  std::function<void()> OnDragOver;
};

// Asks for a fraction until the text is a number that passes Check; false
// when the user cancels (nothing changes then).
bool AskFraction(const std::string& title, const std::string& fallback, const std::function<const char*(double)>& check,
                 double& value, std::string& text) {
  for (;;) {
    std::string t = fallback;
    if (!qx::InputNumber(title, "Please enter a fraction between 0 and 1:", t, qx::TNumberKind::Real)) return false;
    double v = 0.0;
    // Text that is not a number brings the prompt up again without a message, and with the
    // fallback in it, not with what was typed.
    if (!TryStrToFloat(t, v)) continue;
    // The check returns nullptr for a number it accepts and otherwise the message to show. It
    // alone decides which numbers pass.
    if (const char* complaint = check(v)) {
      qx::ShowMessage(complaint);
      continue;
    }
    value = v;
    text = t;
    return true;
  }
}

// Each column as wide as its widest text and its header (the names whole).
void FitColumns(qx::TListView* list) {
  for (int c = 0; c < list->columnCount(); ++c) {
    list->resizeColumnToContents(c);
    // Eight pixels of room beyond the measured width.
    list->setColumnWidth(c, list->columnWidth(c) + 8);
  }
}

}  // namespace

TSCREENEForm::TSCREENEForm(ScreenObject* screen) : TForm(qx::fsNormal), screen_(screen) {
  SetCaption("Multi-View Screen Editor");
  SetClientSize(560, 320);
  ListView1 = new qx::TListView(Client());
  ListView1->SetColumns({"Name", "Left", "Right", "Top", "Bottom"});
  ListView1->SetShowColumnHeaders(true);  // a click on a column's header runs its command
  ListView1->SetMultiSelect(false);
  ListView1->SetDragEnabled(true);
  ListView1->SetBounds(0, 0, 560, 280);
  ListView1->OnColumnClick = [this](int column) { ColumnClick(column); };
  ListView1->OnDropOnRow = [this](const TDragSource& source, int target) {
    // Only rows of this list can be moved; a drag from any other source is ignored.
    if (source.View == ListView1) MoveRow(source.Row, target);
  };
  PopupMenu1 = new qx::TPopupMenu(this);
  PopupMenu1->Items()->Add("Screen Location", [this] {
    const int row = ListView1->FirstSelected();
    if (row < 0) return;
    // The width and decimals affect the cells only: 0.25 shows as 0.250 from this command and as
    // 0.25 after the right button, while the entry keeps the full value.
    PlaceRow(row, 8, 3);
    ListView1->SetSelected(row, false);
  });
  // The right button over the list: the placement dialog of the selected
  // (or focused) row, once the button's click is over. The keyboard's menu
  // key: the pop-up menu, whose "Screen Location" places the selected row.
  ListView1->OnContextMenu = [this](bool byKeyboard, QPoint at) {
    if (byKeyboard) {
      PopupMenu1->Popup(at.x(), at.y());
      return;
    }
    // The row is looked up when the timer fires, not at the click. With the form as the timer's
    // context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
      int row = ListView1->FirstSelected();
      if (row < 0) row = ListView1->Focused();
      if (row >= 0) PlaceRow(row, 4, 2);
    });
  };

  auto button = [this](const std::string& caption, const std::string& hint, int left) {
    auto* b = new qx::TButton(Client(), caption);
    b->SetBounds(left, 288, 84, 26);
    b->SetHint(hint);
    return b;
  };
  TimeViewsButton = button("Time Views", "Add a time view.", 4);
  XYViewsButton = button(" XY Views", "Add an XT view.", 92);
  SpreadsheetsButton = button("Spreadsheets", "Add a spreadsheet.", 180);
  DocumentsButton = button("Documents", "Add a document.  ", 268);
  TimeViewsButton->OnClick = [this] { AddViews(engine::ObjectType::TimeView); };
  XYViewsButton->OnClick = [this] { AddViews(engine::ObjectType::XYView); };
  SpreadsheetsButton->OnClick = [this] { AddViews(engine::ObjectType::Spreadsheet); };
  DocumentsButton->OnClick = [this] { AddViews(engine::ObjectType::Document); };

  Timer1 = new qx::TTimer(this);
  Timer1->SetEnabled(false);
  // Works as a one-shot: it stops itself and lets the delete button up again after a click or a
  // drag over it.
  Timer1->OnTimer = [this] {
    Timer1->SetEnabled(false);
    DeleteButton->SetValue(false);
  };
  auto* del = new TDropButton(Client(), "X");
  del->SetBounds(360, 288, 40, 26);
  del->SetHint("Drop items here to delete.");
  del->OnDragOver = [this, del] {
    del->SetValue(true);
    Timer1->SetEnabled(true);
  };
  del->OnClick = [this] { Timer1->SetEnabled(true); };
  del->OnDrop = [this](const TDragSource& source) {
    // A drag from another list has row numbers that mean nothing here, so it must not reach
    // DeleteRow.
    if (source.View == ListView1) DeleteRow(source.Row);
  };
  DeleteButton = del;

  ExitButton = new qx::TBvButton(Client(), "Exit");
  ExitButton->SetBounds(470, 288, 84, 26);
  ExitButton->OnClick = [this] { Close(); };
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
      // The key is cleared so that nothing after this handler acts on it.
      key = 0;
      Close();
    }
  };
  OnResize = [this] {
    // Keeps the proportions of the constructor: at a client height of 320 the list gets 280 and
    // the buttons stand at 288. The buttons only move vertically, and max keeps a very small
    // window from giving negative values.
    ListView1->SetBounds(0, 0, ClientWidth(), std::max(0, ClientHeight() - 40));
    const int y = std::max(0, ClientHeight() - 32);
    for (QWidget* w : std::initializer_list<QWidget*>{TimeViewsButton, XYViewsButton, SpreadsheetsButton,
                                                      DocumentsButton, DeleteButton, ExitButton})
      w->move(w->x(), y);
  };
}

void TSCREENEForm::FillRow(int row, const ListObject& e, int width, int decimals) {
  // The columns run left, right, top, bottom, unlike the left, top, right, bottom order of AddView
  // and TFractions.
  ListView1->SetCell(row, 1, FixedText(e.Left, width, decimals));
  ListView1->SetCell(row, 2, FixedText(e.Right, width, decimals));
  ListView1->SetCell(row, 3, FixedText(e.Top, width, decimals));
  ListView1->SetCell(row, 4, FixedText(e.Bottom, width, decimals));
}

void TSCREENEForm::DoActivate() {
  qx::TForm::DoActivate();
  // The rows are rebuilt from the screen each time, which also puts rows dragged by MoveRow back
  // into the screen's order.
  ListView1->Clear();
  if (screen_ == nullptr) return;
  for (int i = 0; i < screen_->ViewCount(); ++i) {
    ListNode* node = screen_->ViewNode(i);
    ListObject* e = node != nullptr ? node->Entry() : nullptr;
    if (e == nullptr || e->Item == nullptr) continue;
    // The row carries its node as data. Later commands find the entry through it and not by row
    // number, since entries without an item get no row and rows can be moved.
    const int row = ListView1->Add(e->Item->ShortName, node->ImageIndex, node);
    FillRow(row, *e, 8, 3);
  }
  FitColumns(ListView1);
}

void TSCREENEForm::AddViews(std::int32_t typeCode) {
  if (screen_ == nullptr) return;
  // The first picked object, then every further one selected in the picker.
  for (BasicObject* obj = engine::CurrentObjectPickerHost().PickObject(typeCode, 0, 0.5, 0.2, 1.0, 1.0);
       obj != nullptr && screen_ != nullptr; obj = engine::PickedObject()) {
    ListObject* e = screen_->AddView(obj, 0.0, 0.0, 1.0, 1.0);
    if (e == nullptr) continue;
    // AddView appends, so the new view's node is the last child.
    ListNode* node = screen_->ViewNode(screen_->ViewCount() - 1);
    const int row = ListView1->Add(obj->ShortName, node->ImageIndex, node);
    FillRow(row, *e, 8, 3);
    screen_->Marked = 0;
  }
  FitColumns(ListView1);
}

void TSCREENEForm::ColumnClick(int column) {
  // Column 0 holds the name and has no command.
  if (column < 1 || column > 4) return;
  int row = ListView1->FirstSelected();
  if (row < 0) {
    row = ListView1->Focused();
    if (row < 0) return;
    ListView1->SetSelected(row, true);
  }
  auto* node = static_cast<ListNode*>(ListView1->Data(row));
  // The row's pointer may outlive its node, so the tree is asked whether it still holds the node
  // before anything is read through it.
  ListObject* e = node != nullptr && engine::Lists().Contains(node) ? node->Entry() : nullptr;
  if (e == nullptr) return;
  const std::string caption = ListView1->Caption(row);
  double value = 0.0;
  std::string text;
  bool ok = false;
  switch (column) {
    case 1:
      ok = AskFraction("Left for " + caption, "0.00", [](double) { return nullptr; }, value, text);
      if (ok) e->Left = value;
      break;
    case 2:
      // Right is compared with the Left now in the entry: with Left at 0.5, an answer of 0.5 is
      // refused and 0.6 is taken.
      ok = AskFraction("Right Margin for " + caption, "1.00",
                       [e](double v) { return v > e->Left ? nullptr : "Right must be greater than Left."; }, value,
                       text);
      if (ok) e->Right = value;
      break;
    case 3:
      ok = AskFraction("Top for " + caption, "0.00", [](double) { return nullptr; }, value, text);
      if (ok) e->Top = value;
      break;
    case 4:
      // The answer is stored as the position of the bottom edge, not as a height: with Top at
      // 0.25, an answer of 0.75 makes the view half the area high.
      ok = AskFraction("Height for " + caption, "1.00",
                       [e](double v) { return v > e->Top ? nullptr : "Bottom must be greater than Top."; }, value,
                       text);
      if (ok) e->Bottom = value;
      break;
    default: break;
  }
  if (!ok) return;
  // The cell shows the text as it was entered; the fixed three decimals return when the list is
  // next filled.
  ListView1->SetCell(row, column, text);
  ListView1->SetSelected(row, false);
  if (screen_ != nullptr) screen_->Marked = 0;
}

void TSCREENEForm::PlaceRow(int row, int width, int decimals) {
  auto* node = static_cast<ListNode*>(ListView1->Data(row));
  ListObject* e = node != nullptr && engine::Lists().Contains(node) ? node->Entry() : nullptr;
  if (e == nullptr) return;
  TFractions place{e->Left, e->Top, e->Right, e->Bottom};
  std::uint8_t style = 1;
  // The dialog works on a copy, so cancelling leaves the entry, the cells and Marked as they were.
  if (!EditPlacement(place, style)) return;
  e->Left = place.Left;
  e->Top = place.Top;
  e->Right = place.Right;
  e->Bottom = place.Bottom;
  FillRow(row, *e, width, decimals);
  if (screen_ != nullptr) screen_->Marked = 0;
}

void TSCREENEForm::DeleteRow(int row) {
  if (row < 0 || row >= ListView1->Count()) return;
  // Read before the row is deleted, because the row is the only place this method can get the node
  // from.
  auto* node = static_cast<ListNode*>(ListView1->Data(row));
  ListView1->Delete(row);
  // This is what takes the view off the screen, as the screen's list consists of these nodes.
  if (node != nullptr && engine::Lists().Contains(node)) engine::Lists().Delete(node);
  if (screen_ != nullptr) screen_->Marked = 0;
}

void TSCREENEForm::MoveRow(int from, int to) {
  if (from < 0 || to < 0 || from >= ListView1->Count() || to >= ListView1->Count() || from == to) return;
  auto logRows = [this] {
    for (int i = 0; i < ListView1->Count(); ++i) engine::LogLine(IntToStr(i + 1) + " " + ListView1->Caption(i));
  };
  // The target is logged counting from 0, while the rows logged before and after the move are
  // numbered from 1.
  engine::LogLine("dragdrop screen" + ListView1->Caption(to) + " " + IntToStr(to));
  logRows();
  // Only the editor's row moves; the screen's own order stays as it was.
  ListView1->Move(from, to);
  logRows();
}

// ---- registration ------------------------------------------------------------------

void RegisterScreenWindows() {
  RegisterXYViewWindows();
  RegisterSpreadsheetWindows();
  RegisterDocumentClass();
  // Registered for the same type as in RegisterScreenClass, so this has to run after it if both
  // are called. Screens must be made as ScreenObject for the redraw host below to show them.
  engine::RegisterObjectClass(
      engine::ObjectType::Screen,
      engine::ObjectClass{[]() -> BasicObject* { return new ScreenObject(); },
                          [](BasicObject& s) { static_cast<ScreenObjectX&>(s).ScreenNumber = engine::ScreenCount; }});
  // The redraw lays out the screens and refreshes the spreadsheets' live links.
  class ScreenAndSheetRedraw : public TRedrawHost {
   public:
    void ShowScreen(BasicObject& s) override {
      // An object of another class, such as a plain ScreenObjectX, is passed over silently.
      if (auto* screen = dynamic_cast<ScreenObject*>(&s)) screen->ShowScreen();
    }
    void HotLinks(BasicObject& s) override {
      if (auto* sheet = dynamic_cast<SpreadObject*>(&s)) sheet->HotLinks();
    }
  };
  // Static because the redraw is given only a pointer, which must stay valid after this function
  // returns.
  static ScreenAndSheetRedraw redraw;
  SetRedrawHost(&redraw);
}

}  // namespace qx::shell
