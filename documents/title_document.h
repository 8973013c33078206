// The title document's windows: the tree editor TDoc3TreeForm, which holds
// the entries as tree nodes and reads and writes the file, and the page
// window TDoc3Form, which shows an entry and its children as tabbed pages.
// "pic" opens the application's chalkboard modally on a step's picture.
#pragma once

#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "documents/title_document_file.h"
#include "platform/ui/form.h"
#include "platform/ui/unsaved_work.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qx::engine {
class BasicObject;
}

namespace qx::documents {

// A tree node with its entry.
class TStepItem : public QTreeWidgetItem {
 public:
  explicit TStepItem(const StepInfo& info) : Info(info) { UpdateCaption(); }
  StepInfo Info;
  // Name + " : " + title.
  void UpdateCaption();
};

class TDoc3TreeForm;

// The tree: a node dragged with the left button and dropped on another node
// moves in front of it; dropped on the form's save button it is deleted.
class TStepTree : public QTreeWidget {
 public:
  TStepTree(TDoc3TreeForm& form, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TDoc3TreeForm& form_;
  QTreeWidgetItem* pressed_ = nullptr;
  QPoint pressAt_;
  bool dragging_ = false;
};

class TDoc3TreeForm : public TForm {
 public:
  // Document: the linked document (may be null); Path: the file.
  TDoc3TreeForm(engine::BasicObject* document, std::string path);

  // Reads the file into the tree; false and a message when it cannot.
  bool LoadSteps(std::string& error);
  // Writes the tree into the file; false (after an error box) when it fails.
  bool SaveSteps();
  // Whether the entries changed since they were read or written.
  bool Modified() const { return modified_; }
  // The file.
  const std::string& Path() const { return path_; }
  // The tree as entries.
  std::vector<TStepNode> Steps() const;

  // The first top-level node (the root) and the selected node.
  TStepItem* Root() const;
  TStepItem* Selected() const;
  void Select(QTreeWidgetItem* item);
  // The document's folder (where the pictures are).
  std::string Directory() const;

  // The commands.
  void InsertClick();
  void NewStepClick();
  void ApplyClick();  // BitBtn2
  void LinkToPictureClick();
  void EditPicture(TStepItem* item);
  // A dragged node let go over Target (a window point of the form).
  void DropNode(QTreeWidgetItem* node, QPoint target);

  TStepTree* TreeView1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QAbstractButton* BitBtn2 = nullptr;
  QAbstractButton* BitBtn4 = nullptr;
  QAbstractButton* Button(const std::string& caption) const;

 private:
  void ShowEntry();
  [[maybe_unused]] engine::BasicObject* document_;
  std::string path_;
  bool showing_ = false;
  bool modified_ = false;
};

// A page with the picture line of its entry.
class TTabSheetEx : public QWidget {
 public:
  TTabSheetEx(const StepInfo& info, QWidget* parent);
  std::string Picture;
  QLineEdit* TitleEdit = nullptr;
  QPlainTextEdit* TextMemo = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override;
};

// The page window holds the entries its tree editor changed: as the program
// ends it asks to save them ("Save changes to <file>?"), closed or not.
class TDoc3Form : public TForm, public TUnsavedWork {
 public:
  explicit TDoc3Form(TDoc3TreeForm& tree);

  bool HoldsUnsavedWork() const override { return tree_.Modified(); }
  bool AskToSaveWork() override;
  bool AsksWhenClosed() const override { return false; }

  // Builds the pages of the tree's selected node.
  void ShowSteps();
  // The node whose pages are shown.
  TStepItem* Current() const { return current_; }

  void SpeedButton3Click();
  void PreviousClick();  // BitBtn2
  void NextClick();      // BitBtn3
  void EditorClick();    // BitBtn4
  void PicClick();

  QLabel* Title = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QAbstractButton* SpeedButton3 = nullptr;
  QAbstractButton* PicButton = nullptr;
  QAbstractButton* BitBtn2 = nullptr;
  QAbstractButton* BitBtn3 = nullptr;
  QAbstractButton* BitBtn4 = nullptr;
  TDoc3TreeForm& TreeForm() { return tree_; }

 private:
  void ShowNode(QTreeWidgetItem* node);
  TDoc3TreeForm& tree_;
  TStepItem* current_ = nullptr;
};

// Opens the pages of a title document: the tree form reads the file, the
// page window shows the root's pages. nullptr (after an error box) when the
// file cannot be read. The windows go with the document.
QWidget* OpenTitleDocument(engine::BasicObject& document);
// Makes the view bar's title-document buttons open their pages.
void RegisterTitleDocument();

// Opens the application's chalkboard modally on the picture of a picture
// line (the part before its first ","), in Directory; nothing when the line
// names no picture.
void EditStepPicture(const std::string& directory, const std::string& pictureLine);

}  // namespace qx::documents
