#pragma once
// Spreadsheets with their window: SpreadObjectX (shell/document_objects/spreadsheet.h) plus the
// spreadsheet window TSpread2Form. The window is the frame of a spreadsheet
// view: its menus, its "Links" bar, the tool-box and solve buttons and the
// placement commands. It shows no cells; its data commands do nothing.

#include <QPointer>

#include "controls/file_list_panel.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "skin/dock_bar.h"
#include "shell/document_objects/spreadsheet.h"
#include "skin/form_decorator.h"
#include "skin/owner_drawn_menus.h"

namespace qx::shell {

class TSpread2Form;
class TSpread2eForm;

class SpreadObject : public SpreadObjectX {
 public:
  SpreadObject();
  ~SpreadObject() override;

  QPointer<TSpread2Form> Form2;
  QPointer<TSpread2eForm> E1Form;

  void Setup() override {}
  void SetSize(double left, double top, double right, double bottom) override;
  void GetSize(double& left, double& top, double& right, double& bottom) override;
  void CloseForms() override;
  // The dialog that chooses the spreadsheet's file.
  void Specify() override;
  void FreeMemory() override;
  // The window's link update (it has nothing to update).
  void HotLinks();
};

class TSpread2Form : public qx::TForm {
 public:
  explicit TSpread2Form(SpreadObject* sheet);

  SpreadObject* Sheet() const { return sheet_; }
  void DetachSheet() { sheet_ = nullptr; }
  // True for a window inside the main window.
  bool ChildOfMain() const { return SubWindow() != nullptr; }

  qx::skin::ToxMenu* MainMenu1 = nullptr;
  qx::TPopupMenu* PopupMenu1 = nullptr;
  qx::ToxDockBar* LinksBar = nullptr;  // "Links", floating
  // The caption decorator: a roll-up button and "+", which shows or hides
  // the "Links" bar.
  qx::skin::ToxForm* oxForm1 = nullptr;
  // What the open and save commands would use.
  std::string OpenFileName;
  std::string SaveFileName;

  void FormShow();
  void UpdateLinks() {}
  void ScreenLocationClick();
  void ShowLinksBar(bool show);

 private:
  SpreadObject* sheet_;
};

// The dialog that chooses a spreadsheet's file: a file-list panel on the
// left (its "Look in:" choice, folders and the .xls files), the chosen
// file's path in Edit1 at the top. Closing it sets the spreadsheet's
// directory and file name from Edit1.
class TSpread2eForm : public qx::TForm {
 public:
  explicit TSpread2eForm(SpreadObject* sheet);

  void SetSheet(SpreadObject* sheet) { sheet_ = sheet; }
  SpreadObject* Sheet() const { return sheet_; }

  qx::TFileListPanel* FileListPanel = nullptr;
  qx::TEdit* Edit1 = nullptr;

  // The file list's choice: an .xls file goes into Edit1 with its path.
  void FileListChange();
  void FormClose();

 protected:
  // Each showing: Edit1 and the folder list start from the spreadsheet's
  // file.  (Only the showing: coming back active from the help window, the
  // file the user chose stays.)  Each activation sets the help topic.
  void DoShow() override;

 private:
  void Layout();
  SpreadObject* sheet_;
};

// Makes SpreadObject the class of spreadsheets in the object factory, and
// lets the redraw refresh their links.
void RegisterSpreadsheetWindows();

}  // namespace qx::shell
