#pragma once
// The report writer, TRichEditForm ("DezoruReveza"): the window of a report
// document, a rich-text editor for reports about the model that takes the
// listings of equations, models and experiments from the engine.  Reports
// are RTF files, or plain text for names ending in ".TXT".  Its companion is
// the symbol picker TDoc4aForm ("Symbols").
//
// Saving never leaves half a file: the text goes to a temporary file that
// replaces the old one only when it is complete.  A report opened cut (longer
// than the window may hold) is never written over its file.  A modified report is
// offered for saving before New, Open, closing and the program's end; Cancel
// there abandons the command (the program keeps running).

#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <string>

#include "controls/rich_edit_ole.h"
#include "documents/start_page.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/unsaved_work.h"
#include "shell/document_objects/document_object.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "skin/graphic_button.h"
#include "skin/owner_drawn_menus.h"

namespace qx::documents {

inline constexpr const char* kReportCaption = "DezoruReveza";
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kReportOpenFilter = "Rich Text Files|*.RTF|Text Files|*.TXT|All Files|*.*";
inline constexpr const char* kReportSaveFilter = "Rich Text Format|*.RTF|Ascii Text|*.TXT";

// What the report writer asks of windows built elsewhere: by default the
// program's own updater and help window; tests install stand-ins.
class TReportWriterHost {
 public:
  virtual ~TReportWriterHost() = default;
  // The single-file updater, shown modally for the name part of the
  // report's file before the file is read (feature 24).
  virtual void RunUpdater(const std::string& fileName);
  // The help window, shown modally.
  virtual void ShowHelp();
};
void SetReportWriterHost(TReportWriterHost* host);  // not owned; nullptr: the defaults
TReportWriterHost& CurrentReportWriterHost();

// The ruler's scale: the ruler text with its tabs expanded (a "|" at each
// tab stop) over a line.
inline constexpr int kRulerGutter = 6;
class TRulerLine : public QWidget {
 public:
  explicit TRulerLine(QWidget* parent);
  const std::string& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::string text_;
};

// The symbol picker: 189 cells of the "Symbol" font, ten to a row.
class TDoc4aForm : public TForm {
 public:
  TDoc4aForm();
  QTableWidget* StringGrid1 = nullptr;
  int Chosen = -1;  // the chosen cell's index (column + row * 10)
  void FillGrid();
};

class TRichEditForm : public TForm, public TUnsavedWork {
 public:
  explicit TRichEditForm(shell::DocumentObjectX* document);
  ~TRichEditForm() override;

  // The program's end asks as closing does: "Save changes to %s?".
  bool HoldsUnsavedWork() const override { return RichEdit1 != nullptr && RichEdit1->Modified(); }
  bool AskToSaveWork() override { return CheckFileSave(); }

  void OpenDocument();

  // The commands of the menus and buttons.
  void FileNew();
  void FileOpen();
  // False when nothing was written (cancelled or failed).
  bool FileSave();
  bool FileSaveAs();
  void FilePrint();
  void EditCut();
  void EditCopy();
  void EditPaste();
  void EditUndo();
  void Align(int tag);  // 0 left, 1 right, 2 centre
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetBullets(bool on);
  void SelectFont();
  void SetOffset(int kind);  // 0 normal, 1 lowered, 2 raised
  void InsertSymbol();
  void InsertListings(std::int32_t typeCode);  // experiment 1002, model 2000, equation 2001
  void FileNameCommand();
  void ChooseModelDirectory();

  // Loads a file into the editor (RTF, or plain text for anything else).
  bool LoadFile(const std::string& path);

  std::string FileName() const { return fileName_; }
  shell::DocumentObjectX* Document() const { return document_; }

  // The caret state: tool buttons, status text and edit commands.
  void SelectionChange();

  TRichEditOle* RichEdit1 = nullptr;
  ToxDockBar* oxDockBar1 = nullptr;
  QWidget* StandardToolBar = nullptr;
  TComboBox* FontName = nullptr;
  TEdit* FontSize = nullptr;
  TPanel* Ruler = nullptr;
  TLabel* FirstInd = nullptr;
  TLabel* LeftInd = nullptr;
  TLabel* RightInd = nullptr;
  TRulerLine* RulerLine = nullptr;
  TPanelStatusBar* StatusBar = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  skin::ToxMenu* MainMenu1 = nullptr;
  // The main menu's pictures: New, Open, Save, Print, Cut, Copy, Paste,
  // Undo, Left, Center, Right, Bold, Italic, Underline, Font (16 x 16).
  TImageList ToolbarImages;
  // The alignment menu ("Left", "Center", "Right", each showing the picture
  // its Tag names) and its pictures (20 x 20); no control opens it.
  skin::ToxPopupMenu* oxPopupMenu1 = nullptr;
  TImageList ImageList1;
  skin::ToxForm* oxForm1 = nullptr;
  skin::ToxGraphicButton* BoldButton = nullptr;
  skin::ToxGraphicButton* ItalicButton = nullptr;
  skin::ToxGraphicButton* UnderlineButton = nullptr;
  skin::ToxGraphicButton* BulletsButton = nullptr;
  skin::ToxGraphicButton* JLeftButton = nullptr;
  skin::ToxGraphicButton* JCenterButton = nullptr;
  skin::ToxGraphicButton* JRightButton = nullptr;
  skin::ToxGraphicButton* CutButton = nullptr;
  skin::ToxGraphicButton* CopyButton = nullptr;
  skin::ToxGraphicButton* PasteButton = nullptr;
  skin::ToxGraphicButton* UndoButton = nullptr;
  TMenuItem* Cut1 = nullptr;
  TMenuItem* Copy1 = nullptr;
  TMenuItem* Paste1 = nullptr;
  TMenuItem* Undo1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // "Save changes to %s?": false when the command is to be abandoned.
  bool CheckFileSave();
  // A file whose loading was cut (the window holds only its beginning):
  // never written over.
  bool IsCutFile(const std::string& path) const;
  static std::string CutFileRefusal(const std::string& path);
  void ShowFontName(const QFont& font);
  // The face box's entry of the text's face (its name, else the installed
  // face it is drawn in); -1 when the box has none.
  int FaceIndex(const QFont& font) const;
  bool WriteFile(const std::string& path);
  void FileChosen(const std::string& path);
  void SetFileName(const std::string& name);
  void UpdateEditCommands();
  void PopUpAtTheCaret();
  void UpdateRuler();
  void MarkModified();
  void ApplyCharFormat(const QTextCharFormat& f);
  void BuildMenus();
  void BuildToolBars();

  shell::DocumentObjectX* document_ = nullptr;
  std::string fileName_ = kUntitled;
  std::string cutFile_;  // the file the text was cut from on loading
  bool updating_ = false;
  int dragOffset_ = 0;
  bool dragging_ = false;
  QLabel* dragged_ = nullptr;
  QPointer<TDoc4aForm> symbols_;
};

// Makes report documents (mode 4) open the report writer: the web
// document class hands their window operations here.
TRichEditForm* OpenReportWindow(shell::DocumentObjectX& document, QPointer<TRichEditForm>& form);

}  // namespace qx::documents
