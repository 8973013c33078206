/*
 * Edits the names, help reference and comment of objects, either one object in a modal dialog or
 * many in a table. The table lists the objects of the type in EditorObjectType; a click on a
 * column heading sets one value for all selected rows, and a double click passes the first
 * selected object to the dialog. The dialog works on copies and hands them back when it closes.
 * Both ways refuse names with a comma. The table's rows hold object pointers, so it listens for
 * objects being freed.
 */
#include "engine/forms/names_dialog.h"

#include "engine/name_tables.h"
#include "platform/core/char_class.h"

namespace qx::engine {

namespace {
TGlobalForm<TName2Form> g_name2;
TGlobalForm<TNamesForm> g_names;
}  // namespace

// ---- one object's names ------------------------------------------------------------

TName2Form::TName2Form() {
  SetCaption("Names");
  SetBorderStyle(bsDialog);
  // Its close box leaves it as Cancel does; Return presses Ok.
  SetBorderIcons(biSystemMenu);
  SetClientSize(420, 250);
  new TLabel(this, "Short Name");
  ShortEdit = new TEdit(this);
  auto* l2 = new TLabel(this, "Long Name");
  LongEdit = new TEdit(this);
  auto* l3 = new TLabel(this, "Help File");
  HelpEdit = new TEdit(this);
  auto* l4 = new TLabel(this, "Comment (256 char)");
  CommentMemo = new TMemo(this);
  CopyButton = new TButton(this, "Copy");
  OkButton = new TButton(this, "Ok");
  CancelButton = new TButton(this, "Cancel");
  // The labels' column is as wide as "Comment (256 char)".
  ShortEdit->SetBounds(140, 8, 110, 22);
  CopyButton->SetBounds(260, 8, 60, 22);
  l2->SetBounds(8, 38, 128, 22);
  LongEdit->SetBounds(140, 38, 270, 22);
  l3->SetBounds(8, 68, 128, 22);
  HelpEdit->SetBounds(140, 68, 270, 22);
  l4->SetBounds(8, 98, 128, 22);
  CommentMemo->SetBounds(140, 98, 270, 100);
  OkButton->SetBounds(250, 215, 75, 26);
  CancelButton->SetBounds(335, 215, 75, 26);
  // The first label has no variable, so it is looked up. findChild returns the first match among
  // direct children, so "Short Name" must remain the first label created.
  if (auto* l1 = Client()->findChild<TLabel*>()) l1->SetBounds(8, 8, 128, 22);

  CopyButton->OnClick = [this] { LongEdit->SetText(ShortEdit->Text()); };
  // Checks both names before any field is taken over, so a refusal leaves the old values whole and
  // the dialog open. Variables may hold only letters, digits and spaces as IsAlphaNumSpace allows;
  // for other types just the comma is refused.
  OkButton->OnClick = [this] {
    // A comma would split the name from its model's member list and the
    // record's head when the file is read again: no name holds one.
    if ((EditorObjectType == ObjectType::Variable &&
         (!IsAlphaNumSpace(ShortEdit->Text()) || !IsAlphaNumSpace(LongEdit->Text()))) ||
        NameHasComma(ShortEdit->Text()) || NameHasComma(LongEdit->Text())) {
      qx::ShowMessage(kBadNameMessage);
      return;
    }
    ShortName = ShortEdit->Text();
    LongName = LongEdit->Text();
    HelpReference = HelpEdit->Text();
    Comment = CommentMemo->Text();
    SetModalResult(mrOk);
  };
  // Cancel runs no handler, so the fields keep the values Edit put there.
  CancelButton->ModalResult = mrCancel;
  OkButton->setDefault(true);
}

// Fills the edits from the fields, which is why Edit sets the fields before it shows the dialog.
void TName2Form::DoActivate() {
  TEngineForm::DoActivate();
  ShortEdit->SetText(ShortName);
  LongEdit->SetText(LongName);
  HelpEdit->SetText(HelpReference);
  CommentMemo->SetText(Comment);
}

// Copies the four texts in, runs the dialog and copies them back without looking at the result.
// After Cancel the fields are unchanged, so the caller gets its own texts back.
void TName2Form::Edit(std::string& shortName, std::string& longName, std::string& help, std::string& comment) {
  ShortName = shortName;
  LongName = longName;
  HelpReference = help;
  Comment = comment;
  ShowModal();
  shortName = ShortName;
  longName = LongName;
  help = HelpReference;
  comment = Comment;
}

TName2Form* Name2Form() { return g_name2.Get(); }

// ---- the names of all objects of a type ------------------------------------------

TNamesForm::TNamesForm() {
  SetCaption("Names");
  List = new TListView(this);
  List->SetColumns({"short name", "long name", "help reference", "Comment"});
  List->SetShowColumnHeaders(true);
  List->SetMultiSelect(true);
  List->SetGridLines(true);
  List->SetHint("|Select items (s), then click on column heading to edit.");
  StatusBar = new TBvStatusBar(this);
  StatusBar->SetAutoStyle(false);
  EditRowButton = new TButton(StatusBar, "Edit Row");
  ExitButton = new TButton(StatusBar, "Exit");
  List->OnColumnClick = [this](int c) { ColumnClick(c); };
  List->OnDblClick = [this](int) { EditRow(); };
  EditRowButton->OnClick = [this] { EditRow(); };
  ExitButton->OnClick = [this] { Close(); };
  ExitButton->ModalResult = mrOk;
  AddFreeListener(this);
  SetBounds(0, 0, 640, 420);
}

TNamesForm::~TNamesForm() { RemoveFreeListener(this); }

void TNamesForm::DoResize() {
  List->SetBounds(0, 0, ClientWidth(), ClientHeight() - 33);
  StatusBar->SetBounds(0, ClientHeight() - 33, ClientWidth(), 33);
  EditRowButton->SetBounds(4, 4, 80, 24);
  ExitButton->SetBounds(90, 4, 80, 24);
  TEngineForm::DoResize();
}

// The headings do not match the field names: "short name" shows Description, "long name" shows
// ShortName, and "Comment" shows HelpTopic2. ColumnClick and EditRow rely on the same assignment.
void TNamesForm::DoShow() {
  TEngineForm::DoShow();
  DoResize();
  List->Clear();
  for (BasicObject* o : ObjectsOfType(EditorObjectType)) {
    const int row = List->Add(o->Description, ObjectImageIndex(o->TypeCode), o);
    List->SetCell(row, 1, o->ShortName);
    List->SetCell(row, 2, o->HelpTopic);
    List->SetCell(row, 3, o->HelpTopic2);
  }
}

// Makes the focused row the selection if nothing is selected. It returns false when there is no
// focused row either, so callers can use FirstSelected after true.
bool TNamesForm::EnsureSelection() {
  if (List->SelectedCount() > 0) return true;
  const int f = List->Focused();
  if (f < 0) return false;
  List->SetSelected(f, true);
  return true;
}

// Asks once, offering the first selected object's value, and gives the answer to every selected
// row. The comma check comes before the loop, so a refused name changes no row.
void TNamesForm::ColumnClick(int column) {
  if (column < 0 || column > 3 || !EnsureSelection()) return;
  const int first = List->FirstSelected();
  auto* firstObj = static_cast<BasicObject*>(List->Data(first));
  if (firstObj == nullptr) return;
  const std::string text = List->Caption(first);
  std::string answer;
  switch (column) {
    case 0:
      answer = InputBox("Short Name", "Please enter a short name for " + text + " (8 characters max):",
                        firstObj->Description);
      break;
    case 1:
      answer = InputBox("Name", "Please enter a name for " + text + " (40 characters max):", firstObj->ShortName);
      break;
    case 2:
      answer = InputBox("Help Reference", "Please enter a help reference for " + text + ":", firstObj->HelpTopic);
      break;
    default:
      answer = InputBox("Comment", "Please enter a comment for " + text + ":", firstObj->HelpTopic2);
      break;
  }
  if (column <= 1 && NameHasComma(answer)) {
    qx::ShowMessage(kBadNameMessage);
    return;
  }
  for (int row : List->SelectedRows()) {
    auto* o = static_cast<BasicObject*>(List->Data(row));
    if (o == nullptr) continue;
    switch (column) {
      case 0:
        // Equal names stay equal: if both are "X1" and the answer is "X2", both become "X2". If
        // they are "X1" and "Demand", only "X1" is replaced. The comparison must come before
        // Description is assigned.
        if (o->ShortName == o->Description) {
          o->ShortName = answer;
          List->SetCell(row, 1, answer);
        }
        o->Description = answer;
        List->SetCell(row, 0, answer);
        break;
      case 1:
        // The same link the other way round: a new long name also replaces a short name equal to
        // the old one.
        if (o->ShortName == o->Description) {
          o->Description = answer;
          List->SetCell(row, 0, answer);
        }
        o->ShortName = answer;
        List->SetCell(row, 1, answer);
        break;
      case 2:
        o->HelpTopic = answer;
        List->SetCell(row, 2, answer);
        break;
      default:
        o->HelpTopic2 = answer;
        List->SetCell(row, 3, answer);
        break;
    }
    List->SetSelected(row, false);
  }
}

void TNamesForm::EditRow() {
  if (!EnsureSelection()) return;
  const int row = List->FirstSelected();
  auto* o = static_cast<BasicObject*>(List->Data(row));
  if (o == nullptr) return;
  // The object's own fields are passed by reference, so the dialog's result lands in the object
  // directly and the cells are then read back from it.
  g_name2->Edit(o->Description, o->ShortName, o->HelpTopic, o->HelpTopic2);
  List->SetCell(row, 0, o->Description);
  List->SetCell(row, 1, o->ShortName);
  List->SetCell(row, 2, o->HelpTopic);
  List->SetCell(row, 3, o->HelpTopic2);
}

void TNamesForm::ObjectFreeing(BasicObject& obj) {
  // Goes from the last row up, so a deletion does not shift rows still to be checked. A row left
  // behind would give later edits a dangling pointer.
  for (int i = List->Count() - 1; i >= 0; --i)
    if (List->Data(i) == &obj) List->Delete(i);
}

TNamesForm* NamesForm() { return g_names.Get(); }

}  // namespace qx::engine
