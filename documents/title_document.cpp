/*
 * Lets a document's steps file be edited as a tree and read as tabbed pages. OpenTitleDocument
 * checks the path, has LoadSteps fill the tree of TDoc3TreeForm, then builds a TDoc3Form on top of
 * it. The tree's items are the one working store: the editor writes into their Info, and the pages
 * are read-only copies that ShowSteps rebuilds from them. Both windows share the tree's selection,
 * so ShowNode selects an item first and ShowSteps then reads it back. Edits reach the disk only
 * through SaveSteps.
 */
#include "documents/title_document.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <optional>

#include "documents/chalkboard.h"
#include "documents/document_fetcher.h"
#include "engine/basic_object.h"
#include "engine/directories.h"
#include "platform/core/paths.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"
#include "shell/document_objects/document_windows.h"

namespace qx::documents {

namespace {

// An empty click leaves the button unconnected, so that the caller can wire it. The button is also
// the connection's context, so the handler goes with it.
QPushButton* AddPushButton(QWidget* parent, QLayout* layout, const char* caption, std::function<void()> click) {
  auto* b = new QPushButton(caption, parent);
  b->setAutoDefault(false);
  if (click) QObject::connect(b, &QPushButton::clicked, b, [click = std::move(click)] { click(); });
  layout->addWidget(b);
  return b;
}

// Copies an item and its subtree, depth first and in child order. An item that is not a TStepItem
// gives an empty Info but keeps its children.
TStepNode NodeOf(const QTreeWidgetItem* item) {
  TStepNode node;
  if (auto* step = dynamic_cast<const TStepItem*>(item)) node.Info = step->Info;
  for (int i = 0; i < item->childCount(); ++i) node.Children.push_back(NodeOf(item->child(i)));
  return node;
}

// The reverse of NodeOf. A null parent puts the node at the top level; the children then hang
// under the new item.
void AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const TStepNode& node) {
  auto* item = new TStepItem(node.Info);
  if (parent != nullptr)
    parent->addChild(item);
  else
    tree->addTopLevelItem(item);
  for (const TStepNode& child : node.Children) AddNode(item, tree, child);
}

// An item counts as within itself, which DropNode relies on to refuse a drop of a node onto
// itself.
bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* i = item; i != nullptr; i = i->parent())
    if (i == ancestor) return true;
  return false;
}

// Takes Item out of the tree (its subtree goes with it).
void TakeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
  // Neither call deletes the item: the caller owns it afterwards and must insert it again or
  // delete it.
  if (QTreeWidgetItem* parent = item->parent())
    parent->removeChild(item);
  else
    tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
}

}  // namespace

// The caption is a copy made from Info, so it goes stale when Info changes until this runs. Name
// "Intro" and Title "Welcome" give "Intro : Welcome".
void TStepItem::UpdateCaption() { setText(0, ToQ(Info.Name + " : " + Info.Title)); }

// ---- the tree ----

TStepTree::TStepTree(TDoc3TreeForm& form, QWidget* parent) : QTreeWidget(parent), form_(form) {
  setHeaderHidden(true);
  // A caption wider than the tree scrolls instead of being cut.
  header()->setStretchLastSection(false);
  // With the last section no longer stretched, the column takes the width of its contents, and the
  // tree can scroll sideways.
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// The base class goes first, so the pressed item is selected as usual. Only a left press on an
// item arms a drag; otherwise pressed_ is null and mouseMoveEvent starts none.
void TStepTree::mousePressEvent(QMouseEvent* e) {
  QTreeWidget::mousePressEvent(e);
  pressed_ = e->button() == Qt::LeftButton ? itemAt(e->position().toPoint()) : nullptr;
  pressAt_ = e->position().toPoint();
  dragging_ = false;
}

void TStepTree::mouseMoveEvent(QMouseEvent* e) {
  // A drag begins only beyond the platform's start distance, so a click with a slightly unsteady
  // hand stays a click.
  if (pressed_ != nullptr && (e->buttons() & Qt::LeftButton) &&
      (e->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
    if (!dragging_) viewport()->setCursor(Qt::DragMoveCursor);
    dragging_ = true;
    return;
  }
  // Once a drag runs, the base class sees no more moves, even when the mouse comes back near the
  // press point; the selection therefore does not follow the mouse.
  if (!dragging_) QTreeWidget::mouseMoveEvent(e);
}

void TStepTree::mouseReleaseEvent(QMouseEvent* e) {
  // The state is copied and cleared before DropNode runs, because the drop may delete the node and
  // pressed_ must not keep pointing at it.
  QTreeWidgetItem* node = pressed_;
  const bool dropped = dragging_ && e->button() == Qt::LeftButton;
  pressed_ = nullptr;
  dragging_ = false;
  viewport()->unsetCursor();
  if (!dropped) {
    QTreeWidget::mouseReleaseEvent(e);
    return;
  }
  // DropNode works in the form's coordinates, since the drop may land outside the tree, on a
  // button.
  form_.DropNode(node, form_.mapFromGlobal(e->globalPosition().toPoint()));
}

// ---- the tree form ----

TDoc3TreeForm::TDoc3TreeForm(engine::BasicObject* document, std::string path)
    : document_(document), path_(std::move(path)) {
  SetCaption("Title Document");
  auto* outer = new QHBoxLayout(Client());
  TreeView1 = new TStepTree(*this, Client());
  outer->addWidget(TreeView1, 1);
  auto* right = new QVBoxLayout();
  outer->addLayout(right, 1);
  right->addWidget(new QLabel("Caption", Client()));
  Edit1 = new QLineEdit(Client());
  right->addWidget(Edit1);
  right->addWidget(new QLabel("Title Line", Client()));
  Edit2 = new QLineEdit(Client());
  right->addWidget(Edit2);
  right->addWidget(new QLabel("Text", Client()));
  Memo1 = new TOwnPasteOf<QPlainTextEdit>(Client());
  right->addWidget(Memo1, 1);
  auto* row1 = new QHBoxLayout();
  right->addLayout(row1);
  BitBtn2 = AddPushButton(Client(), row1, "Apply", [this] { ApplyClick(); });
  AddPushButton(Client(), row1, "Insert", [this] { InsertClick(); });
  AddPushButton(Client(), row1, "New Step", [this] { NewStepClick(); });
  auto* row2 = new QHBoxLayout();
  right->addLayout(row2);
  AddPushButton(Client(), row2, "Link to Picture", [this] { LinkToPictureClick(); });
  AddPushButton(Client(), row2, "Edit Picture", [this] { EditPicture(Selected()); });
  AddPushButton(Client(), row2, "pic", [this] { EditPicture(Selected()); });
  auto* row3 = new QHBoxLayout();
  right->addLayout(row3);
  BitBtn4 = AddPushButton(Client(), row3, "Save", [this] { SaveSteps(); });
  AddPushButton(Client(), row3, "Exit", {});

  // Each change of the current item refills the edit fields from its Info.
  QObject::connect(TreeView1, &QTreeWidget::currentItemChanged, TreeView1, [this] { ShowEntry(); });
  // Typing writes the value into the entry at once.
  QObject::connect(Edit1, &QLineEdit::textEdited, Edit1, [this](const QString& t) {
    // Only Info changes here; the caption in the tree stays as it was until ApplyClick. textEdited
    // reports the user's typing and not setText, so ShowEntry needs no guard for the two line
    // edits.
    if (TStepItem* s = Selected()) s->Info.Name = FromQ(t);
    modified_ = true;
  });
  QObject::connect(Edit2, &QLineEdit::textEdited, Edit2, [this](const QString& t) {
    if (TStepItem* s = Selected()) s->Info.Title = FromQ(t);
    modified_ = true;
  });
  QObject::connect(Memo1, &QPlainTextEdit::textChanged, Memo1, [this] {
    // textChanged also fires for setPlainText. Without this check, filling the memo in ShowEntry
    // would write back into the entry and mark the steps as modified.
    if (showing_) return;
    const QString text = Memo1->toPlainText();
    // The file keeps a text on one line: a line break becomes a blank.
    if (text.contains('\n') || text.contains('\r')) {
      // Replacing the whole text moves the cursor to the start, so its position is saved and put
      // back, limited to the new length in case the text came back shorter.
      const int pos = Memo1->textCursor().position();
      showing_ = true;
      Memo1->setPlainText(ToQ(OneLine(FromQ(text))));
      QTextCursor c = Memo1->textCursor();
      c.setPosition(std::min(pos, static_cast<int>(Memo1->toPlainText().size())));
      Memo1->setTextCursor(c);
      showing_ = false;
    }
    if (TStepItem* s = Selected()) s->Info.Text = FromQ(Memo1->toPlainText());
    modified_ = true;
  });
  SetBounds(60, 60, 640, 420);
}

QAbstractButton* TDoc3TreeForm::Button(const std::string& caption) const {
  for (auto* b : Client()->findChildren<QAbstractButton*>())
    if (FromQ(b->text()) == caption) return b;
  return nullptr;
}

std::string TDoc3TreeForm::Directory() const { return ExtractFilePath(path_); }

TStepItem* TDoc3TreeForm::Root() const { return dynamic_cast<TStepItem*>(TreeView1->topLevelItem(0)); }

TStepItem* TDoc3TreeForm::Selected() const { return dynamic_cast<TStepItem*>(TreeView1->currentItem()); }

// ShowEntry is called outright because Qt sends no currentItemChanged when the item is already the
// current one.
void TDoc3TreeForm::Select(QTreeWidgetItem* item) {
  TreeView1->setCurrentItem(item);
  ShowEntry();
}

void TDoc3TreeForm::ShowEntry() {
  TStepItem* s = Selected();
  // Holds off the memo's textChanged handler while the fields are filled. With nothing selected
  // the fields are emptied.
  showing_ = true;
  Edit1->setText(s ? ToQ(s->Info.Name) : QString());
  Edit2->setText(s ? ToQ(s->Info.Title) : QString());
  Memo1->setPlainText(s ? ToQ(s->Info.Text) : QString());
  showing_ = false;
}

// The file is read into a separate list first, so a failed load leaves the tree and its selection
// untouched and hands the reason back in error.
bool TDoc3TreeForm::LoadSteps(std::string& error) {
  std::vector<TStepNode> steps;
  if (!LoadStepsFile(ResolveFileCase(path_), steps, error)) return false;
  TreeView1->clear();
  for (const TStepNode& node : steps) AddNode(nullptr, TreeView1, node);
  TreeView1->collapseAll();
  // The first top-level node is opened and selected, which gives TDoc3Form::ShowSteps a node to
  // start from. An empty file leaves nothing selected.
  if (TStepItem* root = Root()) {
    root->setExpanded(true);
    Select(root);
  }
  modified_ = false;
  return true;
}

std::vector<TStepNode> TDoc3TreeForm::Steps() const {
  std::vector<TStepNode> steps;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) steps.push_back(NodeOf(TreeView1->topLevelItem(i)));
  return steps;
}

// modified_ is cleared only after a successful write. On failure the user sees the error and the
// caller gets false, so the edits still count as unsaved.
bool TDoc3TreeForm::SaveSteps() {
  std::string error;
  if (SaveStepsFile(ResolveFileCase(path_), Steps(), error)) {
    modified_ = false;
    return true;
  }
  ShowError(error);
  return false;
}

// Typing has already stored the values; what this adds is the refreshed caption in the tree.
void TDoc3TreeForm::ApplyClick() {
  TStepItem* s = Selected();
  if (s == nullptr) return;
  s->Info.Name = FromQ(Edit1->text());
  s->Info.Title = FromQ(Edit2->text());
  s->Info.Text = OneLine(FromQ(Memo1->toPlainText()));
  s->UpdateCaption();
  modified_ = true;
}

// Puts a new entry just before the selected one, at the same level. The selection stays on the old
// entry.
void TDoc3TreeForm::InsertClick() {
  TStepItem* s = Selected();
  if (s == nullptr) return;
  auto* item = new TStepItem(StepInfo{"new item", "", "", ""});
  // Info already holds the name "new item", but the tree shows a blank line until ApplyClick
  // updates the caption.
  item->setText(0, QString());
  if (QTreeWidgetItem* parent = s->parent())
    parent->insertChild(parent->indexOfChild(s), item);
  else
    TreeView1->insertTopLevelItem(TreeView1->indexOfTopLevelItem(s), item);
  modified_ = true;
}

// Appends the new step after the section's last child. With the first node or a step selected,
// nothing happens.
void TDoc3TreeForm::NewStepClick() {
  TStepItem* s = Selected();
  // Steps go only under sections, the nodes under the tree's first node.
  if (s == nullptr || s->parent() == nullptr || s->parent() != TreeView1->topLevelItem(0)) return;
  auto* item = new TStepItem(StepInfo{"new item", "", "", ""});
  item->setText(0, QString());
  s->addChild(item);
  modified_ = true;
}

// Ends a drag, with target in this form's coordinates. Over BitBtn4 the node is deleted with its
// subtree; over another node it moves to just before that node; anywhere else the tree stays as it
// is.
void TDoc3TreeForm::DropNode(QTreeWidgetItem* node, QPoint target) {
  if (node == nullptr) return;
  QWidget* at = childAt(target);
  if (at != nullptr && (at == BitBtn4 || BitBtn4->isAncestorOf(at))) {
    // The item is taken out before it is deleted, and ShowEntry then refills the fields from
    // whatever item is current now.
    TakeItem(TreeView1, node);
    delete node;
    ShowEntry();
    modified_ = true;
    return;
  }
  if (at != TreeView1->viewport()) return;
  // itemAt expects viewport coordinates, hence the mapping from the form.
  QTreeWidgetItem* before = TreeView1->itemAt(TreeView1->viewport()->mapFrom(this, target));
  // A node dropped into its own subtree would be cut off from the tree together with its target,
  // so this is refused.
  if (before == nullptr || IsWithin(before, node)) return;
  // Take first, then look up the index, because taking shifts later siblings. With A, B, C and A
  // dropped on C, the take leaves B, C; C is now at 1, and the result is B, A, C.
  TakeItem(TreeView1, node);
  if (QTreeWidgetItem* parent = before->parent())
    parent->insertChild(parent->indexOfChild(before), node);
  else
    TreeView1->insertTopLevelItem(TreeView1->indexOfTopLevelItem(before), node);
  Select(node);
  modified_ = true;
}

void TDoc3TreeForm::LinkToPictureClick() {
  TStepItem* s = Selected();
  if (s == nullptr) return;
  TFileDialogRequest request;
  request.Filter = "BMP Files|*.BMP";
  request.InitialDir = engine::ModelDirectory;
  std::string path;
  if (!OpenFileName(request, path)) return;
  // Only the file name is kept, not its folder. The comma matters: EditStepPicture ignores a line
  // without one. Choosing pump.bmp stores "pump.bmp,".
  s->Info.Picture = ExtractFileName(path) + ",";
  modified_ = true;
  EditPicture(s);
}

// The buttons pass Selected() straight in, so a null item must do nothing.
void TDoc3TreeForm::EditPicture(TStepItem* item) {
  if (item != nullptr) EditStepPicture(Directory(), item->Info.Picture);
}

// ---- the pages ----

TTabSheetEx::TTabSheetEx(const StepInfo& info, QWidget* parent) : QWidget(parent), Picture(info.Picture) {
  // The page copies its texts and picture line, so later edits in the tree show only after
  // ShowSteps builds new pages.
  TitleEdit = new QLineEdit(ToQ(info.Title), this);
  TitleEdit->setReadOnly(true);
  TextMemo = new QPlainTextEdit(ToQ(info.Text), this);
  TextMemo->setReadOnly(true);
}

void TTabSheetEx::resizeEvent(QResizeEvent*) {
  TitleEdit->setGeometry(0, 0, width(), 20);
  // The memo starts at 18, two pixels under the title's lower edge. The limit matters for low
  // pages: a height of 10 gives 0 instead of -8.
  TextMemo->setGeometry(0, 18, width(), std::max(0, height() - 18));
}

TDoc3Form::TDoc3Form(TDoc3TreeForm& tree) : tree_(tree) {
  SetKeyPreview(true);
  auto* outer = new QVBoxLayout(Client());
  auto* bar = new QHBoxLayout();
  outer->addLayout(bar);
  Title = new QLabel(Client());
  bar->addWidget(Title, 1);
  SpeedButton3 = AddPushButton(Client(), bar, "Steps", {});
  SpeedButton3->setCheckable(true);
  // clicked follows the user's presses and not setChecked, so code that changes the state itself
  // must call SpeedButton3Click afterwards, as EditorClick does.
  QObject::connect(SpeedButton3, &QAbstractButton::clicked, SpeedButton3, [this] { SpeedButton3Click(); });
  BitBtn2 = AddPushButton(Client(), bar, "<", [this] { PreviousClick(); });
  BitBtn3 = AddPushButton(Client(), bar, ">", [this] { NextClick(); });
  // The step buttons appear only while "Steps" is pressed; SpeedButton3Click shows and hides them.
  BitBtn2->hide();
  BitBtn3->hide();
  PicButton = AddPushButton(Client(), bar, "pic", [this] { PicClick(); });
  BitBtn4 = AddPushButton(Client(), bar, "Edit", [this] { EditorClick(); });
  // The buttons as wide as their captions: the room left is the label's, so
  // the current step's caption reads whole.
  for (QAbstractButton* b : {SpeedButton3, BitBtn2, BitBtn3, PicButton, BitBtn4})
    b->setFixedWidth(std::max(b->fontMetrics().horizontalAdvance(b->text()) + 20, 30));
  PageControl1 = new QTabWidget(Client());
  outer->addWidget(PageControl1, 1);
  // Return or Enter turns to the next page and wraps at the end: with three pages, 0, 1, 2, then 0
  // again. Setting key to 0 marks it as used.
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    const int n = PageControl1->count();
    if (n > 0) PageControl1->setCurrentIndex((PageControl1->currentIndex() + 1) % n);
  };
  SetBounds(100, 80, 560, 400);
}

// Rebuilds the pages from the tree's selected node: page 0 is the node itself, and the pages after
// it are its direct children in order.
void TDoc3Form::ShowSteps() {
  while (PageControl1->count() > 0) {
    QWidget* page = PageControl1->widget(0);
    // removeTab only detaches the page, so it has to be deleted separately.
    PageControl1->removeTab(0);
    delete page;
  }
  if (TStepItem* root = tree_.Root()) SetCaption(root->Info.Title);
  // current_ points into the tree and may be left dangling once the editor deletes nodes, so it
  // must be set anew here before it is used again.
  current_ = tree_.Selected();
  Title->setText(current_ ? current_->text(0) : QString());
  if (current_ == nullptr) return;
  auto addPage = [this](QTreeWidgetItem* item) {
    StepInfo info;
    if (auto* s = dynamic_cast<TStepItem*>(item)) info = s->Info;
    PageControl1->addTab(new TTabSheetEx(info, PageControl1), ToQ(info.Name));
  };
  addPage(current_);
  for (int i = 0; i < current_->childCount(); ++i) addPage(current_->child(i));
  const int n = PageControl1->count();
  // The first tab added becomes current at 0, so this opens the first child's page when there is
  // one: 1 % 4 is 1. A node without children has one page, and 1 % 1 stays on 0.
  PageControl1->setCurrentIndex((PageControl1->currentIndex() + 1) % n);
}

// Selection comes first, because ShowSteps takes its node from the tree. A null node clears the
// selection and leaves no pages.
void TDoc3Form::ShowNode(QTreeWidgetItem* node) {
  tree_.Select(node);
  ShowSteps();
}

void TDoc3Form::SpeedButton3Click() {
  if (SpeedButton3->isChecked()) {
    if (current_ != nullptr) {
      const int page = PageControl1->currentIndex();
      // Page 0 is the node itself, so it leads to the first child; page 3 leads to child 2. For a
      // node without children the check below fails and the pages stay.
      const int child = page == 0 ? 0 : page - 1;
      if (child < current_->childCount()) ShowNode(current_->child(child));
    }
    BitBtn2->show();
    BitBtn3->show();
  } else {
    // Leaving the step view returns to the tree's first node, whatever node was on show.
    ShowNode(tree_.Root());
    BitBtn2->hide();
    BitBtn3->hide();
  }
}

namespace {
// Past either end Qt's child and topLevelItem return null, so PreviousClick and NextClick stop
// there and do not wrap.
QTreeWidgetItem* Sibling(QTreeWidget* tree, QTreeWidgetItem* item, int step) {
  if (item == nullptr) return nullptr;
  if (QTreeWidgetItem* parent = item->parent()) return parent->child(parent->indexOfChild(item) + step);
  return tree->topLevelItem(tree->indexOfTopLevelItem(item) + step);
}
}  // namespace

void TDoc3Form::PreviousClick() {
  if (QTreeWidgetItem* s = Sibling(tree_.TreeView1, current_, -1)) ShowNode(s);
}

void TDoc3Form::NextClick() {
  if (QTreeWidgetItem* s = Sibling(tree_.TreeView1, current_, +1)) ShowNode(s);
}

// The editor may have changed or deleted the node on show. Releasing "Steps" and running its
// handler goes back to the root without touching current_ and rebuilds the pages.
void TDoc3Form::EditorClick() {
  tree_.ShowModal();
  SpeedButton3->setChecked(false);
  SpeedButton3Click();
}

// True means the work was saved or the user chose No. Cancel and a failed save both give false.
bool TDoc3Form::AskToSaveWork() {
  const int answer = MessageDlg("Save changes to " + tree_.Path() + "?", mtConfirmation, mbYes | mbNo | mbCancel);
  if (answer == mrYes) return tree_.SaveSteps();
  return answer == mrNo;
}

void TDoc3Form::PicClick() {
  auto* page = dynamic_cast<TTabSheetEx*>(PageControl1->currentWidget());
  if (page != nullptr) EditStepPicture(tree_.Directory(), page->Picture);
}

void EditStepPicture(const std::string& directory, const std::string& pictureLine) {
  // A line without a comma names no picture, so the drawing board does not open.
  if (pictureLine.find(',') == std::string::npos) return;
  TDrawForm& board = EnsureDrawForm();
  // The folder and file name have to be set before ShowModal, which returns only when the board
  // closes.
  board.DrawingDirectory = directory;
  board.DrawingFileName = PictureFileOf(pictureLine);
  board.ShowModal();
}

// ---- opening from the view bar ----

namespace {
struct TTitleWindows {
  // QPointer turns null when its window is destroyed, so OpenTitleDocument can tell a live window
  // from one that is gone.
  QPointer<TDoc3TreeForm> Tree;
  QPointer<TDoc3Form> Pages;
};
std::map<engine::BasicObject*, TTitleWindows>& TitleWindows() {
  static std::map<engine::BasicObject*, TTitleWindows> windows;
  return windows;
}
}  // namespace

QWidget* OpenTitleDocument(engine::BasicObject& document) {
  // This creates an empty entry for a new document, which is why both failure paths below erase
  // it; w must not be used after that. A std::map keeps the reference valid while other entries
  // come and go.
  TTitleWindows& w = TitleWindows()[&document];
  if (w.Pages) {
    w.Pages->Show();
    return w.Pages;
  }
  const std::string named = JoinPath(ToSlashes(document.Directory), ToSlashes(document.FileName));
  // The model file names the steps file; it is read and written only where
  // the application's files lie.
  const std::optional<std::string> path = AllowedDocumentPath(named);
  if (!path) {
    TitleWindows().erase(&document);
    ShowError("Cannot open the file " + named + ": it lies outside the application's folder.");
    return nullptr;
  }
  // The tree form has no parent yet, so a failed load must delete it by hand.
  auto* tree = new TDoc3TreeForm(&document, *path);
  std::string error;
  if (!tree->LoadSteps(error)) {
    delete tree;
    TitleWindows().erase(&document);
    ShowError(error);
    return nullptr;
  }
  auto* pages = new TDoc3Form(*tree);
  // The pages window now owns the tree form, and deleting it deletes both. Passing the flags on
  // keeps the tree a window of its own; setParent without them would make it an embedded child.
  tree->setParent(pages, tree->windowFlags());
  w.Tree = tree;
  w.Pages = pages;
  // Needs the selection that LoadSteps made.
  pages->ShowSteps();
  pages->Show();
  return pages;
}

void RegisterTitleDocument() {
  shell::SetStepsOpener([](engine::BasicObject& document) { return OpenTitleDocument(document); });
  shell::TModeWindows windows;
  // Looks up with find, not [], so that asking about a document without windows leaves no entry
  // behind.
  windows.Window = [](engine::BasicObject& document) -> QWidget* {
    auto it = TitleWindows().find(&document);
    return it == TitleWindows().end() ? nullptr : it->second.Pages.data();
  };
  // The map is keyed by the document's address, so the entry must go with the document, or a later
  // one at the same address would be given these windows. Deleting a null pointer is harmless if
  // the window is already gone.
  windows.Forget = [](engine::BasicObject& document) {
    auto it = TitleWindows().find(&document);
    if (it == TitleWindows().end()) return;
    delete it->second.Pages.data();
    TitleWindows().erase(it);
  };
  shell::SetModeWindows(shell::DocumentMode::Commands, std::move(windows));
}

}  // namespace qx::documents
