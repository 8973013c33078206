/*
 * Shows the registry's objects one type per page as a tree, and lets the user create, edit, delete
 * and reorder them. ShowPage sets eng::EditorObjectType and FillPage rebuilds the tree by walking
 * the registry's linked list, so registry order is tree order. Nodes and rows carry bare
 * BasicObject pointers, so the form registers as a free listener and ObjectFreeing drops what
 * still points at a dying object. Hovering over a tree node feeds the memo or equation pane and
 * the cross-reference list, unless ChoicesMode holds the list. Windows owned elsewhere are reached
 * through the installed host.
 */
#include "shell/object_editor/object_editor.h"

#include <QButtonGroup>
#include <QScrollArea>
#include <QTreeWidgetItem>
#include <algorithm>

#include "engine/equation.h"
#include "engine/forms/equation_object.h"
#include "engine/forms/lists_window.h"
#include "engine/forms/names_dialog.h"
#include "engine/forms/variable_editor.h"
#include "engine/load_request.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "platform/core/char_class.h"
#include "platform/core/number_text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/unsaved_work.h"
#include "shell/document_objects/document_windows.h"
#include "shell/screens/screen.h"
#include "shell/toolbox/busy_rule.h"

namespace qx::shell {

namespace eng = qx::engine;
using eng::BasicObject;
namespace OT = eng::ObjectType;

namespace {

// Added to a picture index to get the "not included" variant, so the image list must keep both
// sets in the same order: a web document's 14 becomes 29.
constexpr int kNotIncluded = 15;
constexpr int kWebImage = 14;
// Sub-objects are shown this deep at most (a member list that reaches back
// to its owner would otherwise never end).
constexpr int kMaxDepth = 8;

// Gives the picture without the "not included" shift. Sub-object nodes use it as it is;
// ObjectNodeImage adds the shift for top-level nodes.
int TypeImage(const BasicObject& obj) {
  if (obj.TypeCode == OT::Document && obj.Subtype == 1) return kWebImage;
  return eng::ObjectImageIndex(obj.TypeCode);
}

// The cross references and choices of an object in the editor's list.
class ListViewSink : public eng::ListSink {
 public:
  // The sink keeps a reference, so the view must outlive it; the editor makes sinks as locals for
  // a single listing call.
  explicit ListViewSink(qx::TListView& view) : view_(view) {}
  void Clear() override { view_.Clear(); }
  void Add(const std::string& caption, int imageIndex, BasicObject* data) override {
    view_.Add(caption, imageIndex, data);
  }

 private:
  qx::TListView& view_;
};

}  // namespace

namespace {
// Not owned: whoever installs a host must keep it alive, or set nullptr before destroying it.
TObjectEditorHost* g_objectEditorHost = nullptr;
}  // namespace

void SetObjectEditorHost(TObjectEditorHost* host) { g_objectEditorHost = host; }

// Callers ask for the host at the moment of use and do not keep the reference, so a host installed
// after the editor was built still takes effect.
TObjectEditorHost& CurrentObjectEditorHost() {
  static TObjectEditorHost defaults;
  return g_objectEditorHost != nullptr ? *g_objectEditorHost : defaults;
}

// The value is taken when the node is built, so a changed variable or model date shows after the
// next FillPage. The cast relies on TypeCode telling the true class.
std::string ObjectNodeText(const BasicObject& obj) {
  std::string text = obj.ShortName;
  if (obj.TypeCode == OT::Variable) {
    const auto& v = static_cast<const eng::VariableObjectX&>(obj);
    text += "  " + v.FormatValue(v.ValueAt(eng::ModelDate));
  }
  return text;
}

// One matching reason is enough to count as included; the tests can set the flag but do not clear
// it. An object that matches none gets its type's picture plus 15.
int ObjectNodeImage(const BasicObject& obj, std::int32_t pageType) {
  bool included = obj.ViewOpen != 0;
  if (BasicObject* screen = eng::CurrentScreen.Base();
      screen != nullptr && screen->TypeCode == OT::Screen &&
      static_cast<const ScreenObjectX*>(screen)->HasView(&obj))
    included = true;
  // Marked counts for these two types alone; on another type the flag does not change the picture.
  if ((obj.TypeCode == OT::Variable || obj.TypeCode == OT::Equation) && obj.Marked) included = true;
  if (pageType == OT::Project && eng::CurrentProject == &obj) included = true;
  if (pageType == OT::Model && eng::CurrentModel == &obj) included = true;
  const int image = TypeImage(obj);
  return included ? image : image + kNotIncluded;
}

// Relinks the doubly linked registry list in place. With A B C D, moving D before B gives A D B C,
// and C becomes LastObject. The refusals come before the first write, so a false result leaves the
// list untouched.
bool MoveObjectBefore(BasicObject* obj, BasicObject* target) {
  BasicObject* head = eng::FirstObject;
  if (obj == nullptr || target == nullptr || obj == target) return false;
  // Keeping the head out on both sides means FirstObject needs no update here, and the target
  // surely has a predecessor to link from.
  if (obj == head || target == head) return false;
  // Both objects must be in the list, since the links of both and of their neighbours are
  // rewritten below.
  if (!InRegistry(obj) || !InRegistry(target)) return false;
  if (obj->NextObject == target) return false;  // already there
  // Unlink, keeping the tail right.
  if (obj->PreviousObject != nullptr) obj->PreviousObject->NextObject = obj->NextObject;
  // Without a successor the object was the tail, so its predecessor takes over as LastObject.
  if (obj->NextObject != nullptr)
    obj->NextObject->PreviousObject = obj->PreviousObject;
  else
    eng::LastObject = obj->PreviousObject;
  // Insert in front of the target (never the head, so it has a predecessor).
  BasicObject* before = target->PreviousObject;
  // The target's old predecessor was saved first, because the last of these four writes replaces
  // target->PreviousObject.
  obj->PreviousObject = before;
  obj->NextObject = target;
  before->NextObject = obj;
  target->PreviousObject = obj;
  return true;
}

// Returns true when FreeObject reports the object freed. A running computation, a "No" to the
// equations question or a document window kept open each give false with the object still in
// place.
bool DeleteObjectFromApplication(BasicObject* obj) {
  if (obj == nullptr) return false;
  if (eng::ExpRunning) {
    qx::ShowMessage(kWaitMessage);
    return false;
  }
  // Equations keep the name of a variable deleted under them, but are not
  // solved until a variable of that name exists again: ask first.
  if (obj->TypeCode == eng::ObjectType::Variable) {
    // The question is put only when equations use the variable; an unused one is deleted without
    // asking.
    const std::vector<std::string> users = eng::EquationsUsing(*static_cast<eng::VariableObjectX*>(obj));
    if (!users.empty()) {
      std::string names;
      // A comma goes before each name but the first, so users E1 and E2 read "equations E1, E2" in
      // the question.
      for (const std::string& n : users) names += (names.empty() ? "" : ", ") + n;
      const std::string question = "The variable " + obj->ShortName + " is used by the equation" +
                                   (users.size() > 1 ? "s " : " ") + names +
                                   ".\rThey keep its name but are not solved until a variable of that name "
                                   "exists again.\rDelete " +
                                   obj->ShortName + "?";
      // An answer other than Yes, including a closed dialog, keeps the variable.
      if (qx::MessageDlg(question, qx::mtConfirmation, qx::mbYesNo) != qx::mrYes) return false;
    }
  }
  // A document's windows go with it: those that hold work the user has not
  // saved ask first, and an answer that keeps the work keeps the document.
  if (obj->TypeCode == eng::ObjectType::Document) {
    const std::vector<BasicObject*> document{obj};
    // Stays false unless the second callback runs, so a cancelled close is reported as nothing
    // deleted.
    bool freed = false;
    qx::CloseAskingAboutWork([&](const qx::TForm& f) { return IsWindowOfDocuments(f, document); },
                             [&] { freed = eng::FreeObject(obj); });
    return freed;
  }
  return eng::FreeObject(obj);
}

// ---- "Create New Object" ------------------------------------------------------

TEditor4Form::TEditor4Form(std::int32_t pageType) : pageType_(pageType) {
  SetCaption("Create New Object");
  SetBorderStyle(qx::bsDialog);
  SetClientSize(420, 330);
  auto label = [this](const char* text, int top) { (new qx::TLabel(Client(), text))->SetBounds(10, top, 130, 20); };
  label("Short Name", 10);
  Edit1 = new qx::TEdit(Client());
  Edit1->SetBounds(140, 10, 120, 22);
  label("Long Name", 40);
  Edit2 = new qx::TEdit(Client());
  Edit2->SetBounds(140, 40, 270, 22);
  label("Help File", 70);
  Edit3 = new qx::TEdit(Client());
  Edit3->SetBounds(140, 70, 270, 22);
  label("Comment (256 char)", 100);
  Memo1 = new qx::TMemo(Client());
  Memo1->SetBounds(10, 122, 400, 80);
  RadioGroup1 = new qx::TRadioGroup(Client());
  // The order of these items must match kModes in CreateObject, which turns the chosen index into
  // the document's Subtype.
  RadioGroup1->SetItems({"Web Page HTML", "DezoruReveza RTF", "Verazuroru BMP, PNG"});
  RadioGroup1->SetItemIndex(0);
  RadioGroup1->SetBounds(10, 206, 400, 80);
  RadioGroup1->SetVisible(pageType == OT::Document);
  CreateMoreButton = new qx::TBvButton(Client(), "Create + One More");
  CreateMoreButton->SetBounds(10, 296, 112, 25);
  CreateExitButton = new qx::TBvButton(Client(), "Create / Exit");
  CreateExitButton->SetBounds(130, 296, 88, 25);
  CancelButton = new qx::TBvButton(Client(), "Cancel");
  CancelButton->SetBounds(226, 296, 75, 25);

  // Typing in the short name overwrites the long name, so a long name that differs has to be
  // entered last.
  Edit1->OnChange = [this] { Edit2->SetText(Edit1->Text()); };
  // The dialog stays open with its fields as they are, ready for the next object; a refused name
  // has already shown its message.
  CreateMoreButton->OnClick = [this] { CreateObject(); };
  // Closes only after an object was made, so refused names can be corrected without typing the
  // rest again.
  CreateExitButton->OnClick = [this] {
    if (CreateObject() != nullptr) SetModalResult(qx::mrOk);
  };
  // Cancel closes the dialog and undoes nothing: objects already made with "Create + One More"
  // stay in the application.
  CancelButton->OnClick = [this] { SetModalResult(qx::mrCancel); };
}

// The names are checked before the factory is called, so a refusal leaves no half-made object
// behind. Commas are refused for every type, while the plain-word test applies to variables.
BasicObject* TEditor4Form::CreateObject() {
  const std::string shortName = Edit1->Text();
  const std::string longName = Edit2->Text();
  // A variable is named in equations, so both of its names must be plain
  // words; both buttons hold to that.
  if ((pageType_ == OT::Variable && (!qx::IsAlphaNumSpace(shortName) || !qx::IsAlphaNumSpace(longName))) ||
      eng::NameHasComma(shortName) || eng::NameHasComma(longName)) {
    qx::ShowMessage(kBadVariableNameMessage);
    return nullptr;
  }
  BasicObject* obj = eng::NewObject(pageType_);
  if (obj == nullptr) return nullptr;
  // An empty field keeps the name the factory gave.
  if (!shortName.empty()) obj->Description = shortName;
  if (!longName.empty()) obj->ShortName = longName;
  obj->HelpTopic = Edit3->Text();
  obj->HelpTopic2 = Memo1->Text();
  if (pageType_ == OT::Document) {
    // Maps the radio index to Subtype: 0 gives 1, 1 gives 4, 2 gives 5. Subtype 1 is the one
    // TypeImage shows with the web picture.
    static constexpr std::int32_t kModes[] = {1, 4, 5};
    const int i = RadioGroup1->ItemIndex();
    // An index outside 0 to 2, such as -1 for no choice, falls back to the first mode.
    obj->Subtype = kModes[(i >= 0 && i < 3) ? i : 0];
  }
  // Records the pointer for Created(); the dialog does not own the object, which outlives it.
  created_.push_back(obj);
  return obj;
}

// ---- the editor --------------------------------------------------------------------

const std::vector<std::pair<std::string, std::int32_t>>& TEditorForm::Pages() {
  // The position in this table is the page index used by ShowPage, pageIndex_ and PageButtons. The
  // constructor makes the buttons from it, so a new entry gets its button, but Layout's row grows
  // by 86 pixels.
  static const std::vector<std::pair<std::string, std::int32_t>> pages = {
      {" Projects", OT::Project},   {"Experiments", OT::Experiment}, {"  Models", OT::Model},
      {" Equations", OT::Equation}, {" Variables", OT::Variable},    {"Time Views", OT::TimeView},
      {" XY Views", OT::XYView},    {" MultiViews", OT::Screen},     {" File Views", OT::Document}};
  return pages;
}

TEditorForm::TEditorForm() {
  SetCaption("Object Editor");
  // Lets the form's OnKeyDown see keys while one of its controls has the focus.
  SetKeyPreview(true);
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  int i = 0;
  for (const auto& [caption, type] : Pages()) {
    auto* b = new qx::TButton(Client(), caption);
    b->setCheckable(true);
    b->Tag = type;
    group_->addButton(b);
    // A copy for the lambda to capture: i goes on counting and is gone by the time a button is
    // clicked.
    const int index = i++;
    b->OnClick = [this, index] { ShowPage(index); };
    PageButtons.push_back(b);
  }
  ApplicationButton = new qx::TButton(Client(), "Application");
  ApplicationButton->SetHint("Display the projects.");
  ApplicationButton->setCheckable(true);
  group_->addButton(ApplicationButton);
  ApplicationButton->OnClick = [this] {
    CurrentObjectEditorHost().ApplicationManager();
    // The click checked "Application" in the exclusive group; this gives the mark back to the page
    // that is still shown.
    PageButtons[static_cast<size_t>(pageIndex_)]->setChecked(true);
  };
  ListsButton = new qx::TButton(Client(), "    Lists");
  ListsButton->OnClick = [this] {
    eng::TList1Form* lists = eng::List1Form();
    // It stays over the editor, also when the editor opens again while it
    // shows.
    lists->SetBelongsTo(this);
    if (lists->Visible())
      lists->Hide();
    else
      lists->Show();
  };
  EditParametersButton = new qx::TButton(Client(), "Edit Parameters");
  EditParametersButton->OnClick = [this] {
    eng::VarsForm()->ShowModal();
    // Values may have changed in the dialog, and the variable nodes carry them in their text.
    FillPage();
  };
  NamesButton = new qx::TButton(Client(), "Names");
  NamesButton->SetHint("Edit Names, Help Files, and Comments");
  NamesButton->OnClick = [this] {
    eng::NamesForm()->ShowModal();
    FillPage();
  };
  NewButton = new qx::TButton(Client(), "New");
  NewButton->SetHint("Create a new object of this type");
  NewButton->OnClick = [this] { NewClick(); };
  DelButton = new qx::TButton(Client(), "Del");
  DelButton->SetHint("Delete the selected object from the entire application");
  DelButton->OnClick = [this] { DeleteClick(); };
  oxForm1 = new qx::skin::ToxForm(this);
  qx::skin::ApplyFormDecoratorSettings(
      *oxForm1, "Object Editor",
      qx::skin::CaptionButtonBit(qx::skin::oxbRollUp) | qx::skin::CaptionButtonBit(qx::skin::oxbCustom),
      {"S;;;Save Model"});
  oxForm1->OnButtonClick = [](qx::skin::ToxForm*, const std::string& caption) {
    if (caption == "S") CurrentObjectEditorHost().SaveModel();
  };
  oxForm1->Loaded();

  Label3 = new qx::TLabel(Client());
  FileLabel = new qx::TLabel(Client(), "File");
  ComboBox1 = new qx::TComboBox(Client());
  ComboBox1->OnChange = [this] { FilterChange(); };

  TreeView1 = new qx::TTreeView(Client());
  TreeView1->SetImages(&eng::EditTypeImages());
  TreeView1->SetDragEnabled(true);
  // Without mouse tracking Qt reports itemEntered only while a mouse button is held, and hovering
  // would show nothing.
  TreeView1->setMouseTracking(true);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(TreeView1, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem* item, int) {
    // In choices mode the list holds the choices, which hovering must not replace with cross
    // references.
    if (!ChoicesMode) PointAt(static_cast<BasicObject*>(qx::TTreeView::Data(item)));
  });
  QObject::connect(TreeView1, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item, QTreeWidgetItem*) {
    // The item is null when the tree is emptied or nothing is current. A screen nested under
    // another object does not become the current screen; only a top-level node does that.
    BasicObject* obj = item ? static_cast<BasicObject*>(qx::TTreeView::Data(item)) : nullptr;
    if (obj != nullptr && obj->TypeCode == OT::Screen && item->parent() == nullptr) eng::CurrentScreen = obj;
  });
  QObject::connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { EditSelected(); });
  QObject::connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Scroll areas report this point in viewport coordinates, so it is mapped from the viewport
    // and not from the widget.
    const QPoint g = TreeView1->viewport()->mapToGlobal(p);
    PopupMenu1->Popup(g.x(), g.y());
  });
  // Drags from other views are ignored. The dragged node is looked up again by its object, and a
  // drop on empty space arrives as a null target, which DropOnNode turns away.
  TreeView1->OnDropOnNode = [this](const qx::TDragSource& source, QTreeWidgetItem* target) {
    if (source.View != TreeView1) return;
    DropOnNode(TreeView1->Find(source.Data), target);
  };

  ListView1 = new qx::TListView(Client());
  ListView1->SetImages(&eng::EditTypeImages());
  ListView1->SetShowColumnHeaders(false);
  ListView1->SetMultiSelect(true);
  ListView1->SetDragEnabled(true);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->OnHover = [this](int row) {
    if (row < 0) return;
    if (auto* obj = static_cast<BasicObject*>(ListView1->Data(row)))
      Memo1->SetText(obj->HelpTopic2.empty() ? obj->ShortName : obj->HelpTopic2);
  };
  QObject::connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QPoint g = ListView1->viewport()->mapToGlobal(p);
    PopupMenu2->Popup(g.x(), g.y());
  });

  Memo1 = new qx::TMemo(Client());
  Memo1->setReadOnly(true);
  ScrollBox1 = new QScrollArea(Client());
  PaintBox1 = new qx::TPaintBox();
  PaintBox1->SetColor(qx::clWhite);
  PaintBox1->resize(900, 400);
  // The scroll area takes ownership of the paint box, which is why it was made without a parent.
  ScrollBox1->setWidget(PaintBox1);
  ScrollBox1->setVisible(false);

  // Each pop-up menu belongs to its control: its short cuts (Ins, Del) act
  // where that control has the focus.
  PopupMenu1 = new qx::TPopupMenu(TreeView1);
  qx::TMenuItem* root = PopupMenu1->Items();
  FileName1 = root->Add("File Name");
  root->Add("Documentation", [] { qx::ShowMessage("This feature is not available."); });
  root->Add("Edit Names/Help", [this] { NamesButton->Click(); });
  root->Add("Edit Selected Object", [this] { EditSelected(); });
  root->Add("New", [this] { NewClick(); }, "Ins");
  root->Add("Delete", [this] { DeleteClick(); }, "Del");
  PopupMenu2 = new qx::TPopupMenu(ListView1);
  PopupMenu2->Items()->Add("Edit", [this] {
    const int row = ListView1->FirstSelected();
    if (row < 0) return;
    if (auto* obj = static_cast<BasicObject*>(ListView1->Data(row))) {
      // The object's own editor may change its name, value or marks, so the page is built again
      // afterwards.
      obj->Specify();
      FillPage();
    }
  });
  PopupMenu2->Items()->Add("Show Xref", [this] { ShowXref(); });
  PopupMenu2->Items()->Add("Show Choices", [this] { ShowChoices(); });
  PopupMenu4 = new qx::TPopupMenu(this);
  PopupMenu4->Items()->Add(
      "Help", [] { eng::ShowHelpWindow(); }, "F1");
  PopupMenu = PopupMenu4;

  // Setting key to 0 marks it as used. Return and Delete act only while the tree has the focus, so
  // they keep their usual meaning in the other controls.
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F1) {
      eng::ShowHelpWindow();
      key = 0;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TreeView1->hasFocus()) {
      // Tested here so that Return on an empty selection stays silent; EditSelected itself would
      // show a message.
      if (SelectedObject() != nullptr) EditSelected();
      key = 0;
    } else if (key == Qt::Key_Insert) {
      NewClick();
      key = 0;
    } else if (key == Qt::Key_Delete && TreeView1->hasFocus()) {
      DeleteClick();
      key = 0;
    }
  };

  FileFilter = 0;
  // Needs FileName1, ComboBox1 and FileFilter, so it runs after the menus are built and the filter
  // is set.
  FillFileItems();
  eng::EditorObjectType = OT::Project;
  PageButtons[0]->setChecked(true);
  // Comes after the controls are made, because a resize runs Layout, which places them through
  // their pointers.
  SetBounds(0, 0, eng::ScreenW(), eng::ScreenH());
  // Registered last, when the tree and list that ObjectFreeing searches exist.
  eng::AddFreeListener(this);
}

// Without this the engine would go on notifying a destroyed form whenever an object is freed.
TEditorForm::~TEditorForm() { eng::RemoveFreeListener(this); }

// "All" takes item 0 of the filter, so entry i of FileList is item i + 1, which is also its file
// number. The menu has no such entry and passes the 0-based i; FileNumberClick adds the 1.
void TEditorForm::FillFileItems() {
  FileName1->Clear();
  ComboBox1->Clear();
  ComboBox1->Add("All");
  for (size_t i = 0; i < eng::FileList.size(); ++i) {
    const int index = static_cast<int>(i);
    FileName1->Add(eng::FileList[i], [this, index] { FileNumberClick(index); });
    ComboBox1->Add(eng::FileList[i]);
  }
  ComboBox1->SetItemIndex(FileFilter);
}

void TEditorForm::DoShow() {
  TEngineForm::DoShow();
  // Hidden until ShowPage finds that the page is the variables page.
  EditParametersButton->SetVisible(false);
  OnHint = [this](const std::string& hint) { Memo1->SetText(hint); };
}

void TEditorForm::DoActivate() {
  TEngineForm::DoActivate();
  eng::SetHelpPage("oe.htm|Object Editor");
  CurrentObjectEditorHost().HideToolBox();
  // Each activation builds the page again, so changes made in other windows show, but the tree's
  // selection is lost.
  ShowPage(pageIndex_);
}

void TEditorForm::DoResize() {
  TEngineForm::DoResize();
  Layout();
}

// Places the controls from the client size, the page type and which command buttons are hidden, so
// those must be settled before it runs. FillPage calls it for that reason, besides DoResize.
void TEditorForm::Layout() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  int x = 4;
  for (qx::TButton* b : PageButtons) {
    b->SetBounds(x, 4, 84, 24);
    x += 86;
  }
  // The command buttons follow the pages (a hidden one leaves no gap); where
  // the window is too narrow for them they take the start of the second row.
  const std::initializer_list<qx::TButton*> commands = {ApplicationButton, ListsButton, EditParametersButton,
                                                         NamesButton,       NewButton,   DelButton};
  // Nine pages end at x = 778. The commands need 360 pixels, or 462 with "Edit Parameters", so a
  // 1200-pixel window fits 1138 in one row, but 1240 sends them to the second.
  int wide = 0;
  for (qx::TButton* b : commands)
    if (!b->isHidden()) wide += (b == EditParametersButton ? 100 : 70) + 2;
  int y = 4;
  if (x + wide > w) x = 4, y = 32;
  for (qx::TButton* b : commands) {
    // Hidden buttons are placed too but do not move x, so the next button takes the same spot.
    b->SetBounds(x, y, b == EditParametersButton ? 100 : 70, 24);
    if (!b->isHidden()) x += b->Width() + 2;
  }
  // The file filter under its label "File", level with "Xref for ...".
  FileLabel->SetBounds(w - 150, 31, 146, 14);
  ComboBox1->SetBounds(w - 150, 46, 146, 22);
  // Ends at w - 158, which leaves 8 pixels before the file filter at w - 150.
  Label3->SetBounds(w / 2 + 2, 47, w / 2 - 160, 20);
  // These two pages get a taller lower pane. With h = 700 the pane starts at 496 and the lists are
  // 420 high; on other pages they are 639 and 563.
  const bool tall = eng::EditorObjectType == OT::Equation || eng::EditorObjectType == OT::Model;
  const int memoH = tall ? 200 : 57;
  const int memoTop = h - memoH - 4;
  Memo1->SetBounds(4, memoTop, w - 8, memoH);
  // Same rectangle as the memo: PointAt shows one of the two and hides the other.
  ScrollBox1->setGeometry(4, memoTop, w - 8, memoH);
  const int top = 72;
  // Keeps the height positive when the window is too low for both the lists and the pane.
  const int listH = std::max(10, memoTop - top - 4);
  TreeView1->SetBounds(4, top, w / 2 - 6, listH);
  ListView1->SetBounds(w / 2 + 2, top, w / 2 - 6, listH);
}

void TEditorForm::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(Pages().size())) return;
  pageIndex_ = index;
  PageButtons[static_cast<size_t>(index)]->setChecked(true);
  eng::EditorObjectType = Pages()[static_cast<size_t>(index)].second;
  // Visibility is set before FillPage, because its Layout leaves no gap for hidden buttons.
  EditParametersButton->SetVisible(eng::EditorObjectType == OT::Variable);
  ListsButton->SetVisible(eng::FeatureOn(3));
  FillPage();
}

// Rebuilds from nothing, so node pointers held by a caller are dead afterwards and the selection
// is gone. Callers that need it back select by object, as DropOnNode does.
void TEditorForm::FillPage() {
  Label3->SetCaption("");
  TreeView1->Clear();
  ListView1->Clear();
  // Otherwise PointAt would take the last object for already shown and leave the emptied list
  // blank.
  pointed_ = nullptr;
  Memo1->SetVisible(true);
  ScrollBox1->setVisible(false);
  Layout();
  const std::int32_t type = eng::EditorObjectType;
  for (BasicObject* o = eng::FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != type) continue;
    // The filter applies to top-level objects; those below them are listed whatever file they
    // belong to.
    if (FileFilter != 0 && o->FileNumber != FileFilter) continue;
    QTreeWidgetItem* node = TreeView1->Add(nullptr, ObjectNodeText(*o), ObjectNodeImage(*o, type), o);
    AddSubObjects(node, *o, 1);
  }
  // Runs after the tree is filled, since FillChoices asks the first top-level object.
  if (ChoicesMode) FillChoices();
}

// Children of a top-level node come in at depth 1 and the call at depth 9 returns at once, so a
// tree has at most eight levels below its top nodes.
void TEditorForm::AddSubObjects(QTreeWidgetItem* node, BasicObject& obj, int depth) {
  if (depth > kMaxDepth) return;
  // NextLevel keeps its place in kind between calls: false starts the walk and true continues it,
  // so the same variable must be passed throughout.
  std::int32_t kind = 0;
  // The members are collected before descending, so a nested walk that comes back to the same
  // object cannot disturb this one.
  std::vector<BasicObject*> members;
  for (BasicObject* m = obj.NextLevel(false, kind); m != nullptr; m = obj.NextLevel(true, kind)) {
    members.push_back(m);
    // Stops a member walk that does not end, such as a chain that loops.
    if (members.size() > 10000) break;
  }
  for (BasicObject* m : members) {
    QTreeWidgetItem* child = TreeView1->Add(node, ObjectNodeText(*m), TypeImage(*m), m);
    AddSubObjects(child, *m, depth + 1);
  }
}

std::vector<BasicObject*> TEditorForm::TopObjects() const {
  std::vector<BasicObject*> out;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
    out.push_back(static_cast<BasicObject*>(qx::TTreeView::Data(TreeView1->topLevelItem(i))));
  return out;
}

BasicObject* TEditorForm::SelectedObject() const {
  QTreeWidgetItem* node = TreeView1->SelectedNode();
  return node ? static_cast<BasicObject*>(qx::TTreeView::Data(node)) : nullptr;
}

// Does nothing when the object has no node, for instance when the file filter leaves it out.
void TEditorForm::SelectObject(BasicObject* obj) {
  if (QTreeWidgetItem* node = TreeView1->Find(obj)) TreeView1->Select(node);
}

// Moving within the same node returns early, so the panes and list are not rebuilt with each mouse
// event. An equation is drawn as a listing; other types show text in the memo.
void TEditorForm::PointAt(BasicObject* obj) {
  if (obj == nullptr || obj == pointed_) return;
  pointed_ = obj;
  if (obj->TypeCode == OT::Equation) {
    Memo1->SetVisible(false);
    ScrollBox1->setVisible(true);
    // The listing wraps at the pane's width; it is drawn black on white.
    PaintBox1->resize(std::max(300, ScrollBox1->viewport()->width()), 400);
    PaintBox1->Canvas().Brush.Color = qx::clWhite;
    eng::TPaintBoxTarget target(*PaintBox1);
    // The object draws its listing straight onto the paint box's canvas; the update that follows
    // brings it to the screen.
    obj->List(target);
    PaintBox1->update();
  } else {
    ScrollBox1->setVisible(false);
    Memo1->SetVisible(true);
    std::string text = obj->HelpTopic2.empty() ? obj->ShortName : obj->HelpTopic2;
    if (obj->TypeCode == OT::Variable) {
      const auto& v = static_cast<const eng::VariableObjectX&>(*obj);
      text += "\n" + v.FormatValue(v.ValueAt(eng::ModelDate));
    } else if (obj->TypeCode == OT::Spreadsheet || obj->TypeCode == OT::Document) {
      // The two parts are joined as they stand, with no separator added.
      text += "\n" + obj->Directory + obj->FileName;
    }
    Memo1->SetText(text);
  }
  Label3->SetCaption("Xref for " + obj->ShortName);
  ListViewSink sink(*ListView1);
  obj->ListXref(sink);
}

// The choices come from the first object on the page, so an empty page has an empty list.
void TEditorForm::FillChoices() {
  ListView1->Clear();
  const std::vector<BasicObject*> tops = TopObjects();
  if (tops.empty() || tops.front() == nullptr) return;
  ListViewSink sink(*ListView1);
  tops.front()->ListChoices(sink);
}

void TEditorForm::ShowChoices() {
  // The mode stays on when the page changes, and FillPage then fills the choices for the new type;
  // ShowXref ends it.
  ChoicesMode = true;
  FillChoices();
}

void TEditorForm::ShowXref() {
  ChoicesMode = false;
  ListView1->Clear();
  // Lets the object last pointed at fill the list again when the mouse next enters it.
  pointed_ = nullptr;
}

void TEditorForm::EditSelected() {
  BasicObject* obj = SelectedObject();
  if (obj == nullptr) {
    qx::ShowMessage("No item selected.");
    return;
  }
  obj->Specify();
  FillPage();
}

void TEditorForm::NewClick() {
  auto* form = qx::CreateForm<TEditor4Form>(eng::EditorObjectType);
  form->ShowModal();
  delete form;
  // Refills after Cancel too, because "Create + One More" may have made objects before it.
  FillPage();
}

void TEditorForm::DeleteClick() {
  BasicObject* obj = SelectedObject();
  if (obj == nullptr) {
    qx::ShowMessage("No selected item.");
    return;
  }
  DeleteObjectFromApplication(obj);
  // The page is rebuilt whether or not the object was freed, so the selection goes even when the
  // user kept it.
  FillPage();
}

void TEditorForm::FileNumberClick(int index) {
  BasicObject* obj = SelectedObject();
  if (obj == nullptr) {
    qx::ShowMessage("No item selected.");
    return;
  }
  // File numbers count from 1, so menu entry 0 stores 1. With a filter on another file, the object
  // leaves the page at the refill.
  obj->FileNumber = index + 1;
  FillPage();
}

void TEditorForm::FilterChange() {
  // No selection gives -1, which is taken as 0, all files.
  FileFilter = std::max(0, ComboBox1->ItemIndex());
  FillPage();
}

void TEditorForm::DropOnNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  if (dragged == nullptr || target == nullptr || dragged == target) return;
  if (ChoicesMode) {
    const int row = ListView1->FirstSelected();
    QTreeWidgetItem* selected = TreeView1->SelectedNode();
    if (row >= 0 && selected != nullptr && selected->parent() == nullptr) {
      auto* obj = static_cast<BasicObject*>(ListView1->Data(row));
      if (obj != nullptr) TreeView1->Add(selected, obj->ShortName, 0, obj);
      return;
    }
  }
  auto* obj = static_cast<BasicObject*>(qx::TTreeView::Data(dragged));
  auto* before = static_cast<BasicObject*>(qx::TTreeView::Data(target));
  // A refused move, such as one onto the registry's head, leaves the tree as it was.
  if (!MoveObjectBefore(obj, before)) return;
  // The node follows the object, when both are top-level nodes. The dragged
  // object stays the selected one, so that what the user does next (Return,
  // "Del", "File Name") acts on it.
  if (dragged->parent() == nullptr && target->parent() == nullptr) {
    // Taking the item removes it from the tree without deleting it, so it must be put back.
    QTreeWidgetItem* taken = TreeView1->takeTopLevelItem(TreeView1->indexOfTopLevelItem(dragged));
    // The target's index is read after the removal, which may have shifted it. Dragging B before D
    // in A B C D leaves A C D, where D is at 2, and inserting there gives A C B D.
    TreeView1->insertTopLevelItem(TreeView1->indexOfTopLevelItem(target), taken);
    TreeView1->clearSelection();
    TreeView1->Select(taken);
  } else {
    // The refill deletes both nodes, so from here the object is found again by its pointer.
    FillPage();
    TreeView1->clearSelection();
    SelectObject(obj);
  }
}

// Called by the engine while the object is being freed. It uses only the object's address, to find
// what points at it.
void TEditorForm::ObjectFreeing(BasicObject& obj) {
  if (pointed_ == &obj) pointed_ = nullptr;
  // Nodes of the freed object (at any depth) go at once.
  for (;;) {
    // Searched afresh each round: deleting a node also deletes its children, which may include
    // further nodes of the same object.
    QTreeWidgetItem* node = TreeView1->Find(&obj);
    if (node == nullptr) break;
    delete node;
  }
  // Deleting a row shifts those after it, so the index is looked up again each time.
  for (int row = ListView1->IndexOfData(&obj); row >= 0; row = ListView1->IndexOfData(&obj)) ListView1->Delete(row);
}

namespace {
// Becomes null by itself when the form is destroyed, so EditorForm then makes a new one and does
// not return a dead pointer.
QPointer<TEditorForm> g_editor;
}

TEditorForm* EditorForm() {
  if (!g_editor) {
    g_editor = qx::CreateForm<TEditorForm>();
    // Hands the form to the application when there is one; without it the form is still made and
    // returned.
    if (qx::TApplication* app = qx::TApplication::Instance()) app->Own(g_editor);
  }
  return g_editor;
}

// Asks without creating the form, which EditorForm would do.
bool EditorFormExists() { return !g_editor.isNull(); }

void ShowObjectEditor() { EditorForm()->ShowModal(); }

}  // namespace qx::shell
