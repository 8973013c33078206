// The chalkboard window, TDrawForm ("VerazUroru"): a picture to paint on
// freehand, with shapes and text notes pending over it until Dry Paint burns
// them in; three earlier versions, the clipboard and PNG files. The pending
// shapes are drawn on a layer over the picture and the rubber bands on a
// transparent overlay above that, so neither reaches the picture before it
// is dried. The step list TDrawListForm ("Notes") lists the pending shapes.
// The window's controls are built in chalkboard_controls.cpp, its pictures
// drawn in chalkboard_pictures.cpp.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "documents/chalkboard_model.h"
#include "platform/ui/form.h"
#include "platform/ui/unsaved_work.h"
#include "shell/document_objects/document_object.h"

class QAbstractButton;
class QScrollArea;
class QTreeWidget;

namespace qx {
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class ToxDockBar;
namespace skin {
class ToxForm;
class TNCCustomButton;
}  // namespace skin
}  // namespace qx

namespace qx::documents {

inline constexpr const char* kChalkboardCaption = "VerazUroru";
inline constexpr const char* kDryPaintQuestion = "Do you want to save your changes?  (Dry Paint?)";
inline constexpr const char* kNoGraphicsMessage = "The clipboard does not contain graphics.";
inline constexpr const char* kPngExtensionWarning = "Warning.  You are saving a png file with a different extension.";
inline constexpr const char* kNotInServiceMessage = "Not in service.";
inline constexpr const char* kPngFilter = "Portable Network Graphics (*.png)|*.png";

// What the chalkboard asks of the program around it. Without one installed
// the defaults below serve.
class TChalkboardHost {
 public:
  virtual ~TChalkboardHost() = default;
  // "A": the view bar window to the front.
  virtual void ShowViewBar() {}
  // Whether feature switch 17 is on ("Notes" and "Preview").
  virtual bool TestButtons();
};
void SetChalkboardHost(TChalkboardHost* host);  // not owned; nullptr: the defaults
TChalkboardHost& CurrentChalkboardHost();

// The chalkboard's own help picture: 300 x 200 pixels in the 16 standard
// colours.
QImage ChalkboardHelpPicture();

// A board picture as a Qt image (RGB32) and back.
QImage ToImage(const TBoardPicture& picture);
TBoardPicture FromImage(const QImage& image);

// Draws one shape or note on a picture: fills flood the picture's area;
// notes work out their place and size and store them in the record.
void DrawShape(QImage& picture, DrawingNotes& shape);

// As the program ends, a board with paint not saved to a file (wet paint,
// pending shapes, or paint dried since the picture was loaded or saved)
// asks "Do you want to save your changes?  (Dry Paint?)": Yes dries and
// saves the picture to a file (Save to File), No leaves it, Cancel keeps
// the program running.  A board closed is asked too when its close left
// its paint unsaved without a word from the user (nothing to dry, or the
// paint dried at its close, which is in no file yet); one the user closed
// answering No to its question is not asked again, nor shown.
class TDrawForm : public TForm, public TUnsavedWork {
 public:
  explicit TDrawForm(shell::DocumentObjectX* document = nullptr);
  ~TDrawForm() override;

  bool HoldsUnsavedWork() const override { return model_.HasChanges() || unsavedPicture_; }
  bool AskToSaveWork() override;
  bool AsksWhenClosed() const override { return leftAtClose_; }

  // ---- commands ----
  void PasteFromClipboard();
  // As the board first shows: its file's picture, else the clipboard's
  // picture where it holds one; an empty clipboard says nothing (the user
  // pasted nothing).
  void ShowOpeningPicture();
  void SaveToClipboardClick();
  void SaveToFileClick();
  // Save to File: false when nothing was written (cancelled or failed).
  bool SaveToFile();
  void DryPaint();
  void ClearPaintClick();
  void RestoreVersion(THistorySlot slot);
  // "File Name": the file finder with the picture filter; each file chosen
  // there goes to LoadFile1.
  void FileNameClick();
  // The finder's callback: the path's folder and name become the drawing
  // directory and file name and the file the new base picture.
  void LoadFile1(const std::string& path);
  void NotesClick();
  void RedrawBoard();
  void PlaceDockBars();
  // The tool of the button hint, as a click on it.
  void SelectTool(int tool);

  TChalkboardModel& Model() { return model_; }
  // The picture shown (the base picture with the freehand paint since).
  const QImage& Shown() const { return shown_; }
  // The picture with the pending shapes drawn over it, as the board shows.
  QImage Composed();

  std::string DrawingDirectory;
  std::string DrawingFileName;
  shell::DocumentObjectX* Document() const { return document_; }
  void Unlink() { document_ = nullptr; }

  // ---- components ----
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* Image1 = nullptr;
  QWidget* PaintBox1 = nullptr;  // the pending shapes; takes the mouse
  QWidget* PaintBox2 = nullptr;  // the rubber bands
  QWidget* Panel1 = nullptr;
  QWidget* ColorGrid1 = nullptr;
  QWidget* ColorGrid2 = nullptr;
  ToxDockBar* DrawingTools = nullptr;  // "Drawing Tools", docked left
  ToxDockBar* InputOutput = nullptr;   // "Input / Output", docked at the top
  skin::ToxForm* oxForm1 = nullptr;    // the caption and its buttons
  QWidget* ToolBar1 = nullptr;
  QAbstractButton* NotesButton = nullptr;
  QAbstractButton* PreviewButton = nullptr;
  std::array<QAbstractButton*, 3> WidthButtons{};
  std::array<QAbstractButton*, 3> FontButtons{};
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* TestMenu = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  // The tool button of a tool, found by its hint.
  QAbstractButton* ToolButton(int tool) const;
  // A caption button by its caption ("W", "T", "+", "A").
  skin::TNCCustomButton* CaptionButton(const std::string& caption) const;
  // A button of "Input / Output" by its hint.
  QAbstractButton* InputOutputButton(const std::string& hint) const;

  // The mouse on the board (PaintBox1's events).
  void BoardPress(QMouseEvent* e);
  void BoardMove(QMouseEvent* e);
  void BoardRelease(QMouseEvent* e);
  // Paints the overlay: the rubber band of the shape tools, the focus
  // rectangle of the element tools.
  void PaintOverlay(QPainter& p);

  void DoActivate() override;
  // A bar floating beside the board goes and comes back with it.
  void DoShow() override;
  void DoHide() override;
  bool DoCloseQuery() override;
  void DoClose(TCloseAction& action) override;

 private:
  void BuildWindow();
  void SetPanelForTool(int tool);
  // Asks to dry wet paint and pending shapes (Yes dries them); false when
  // the user left them wet.
  bool AskToDry();
  void PaintDot(QPoint at, TBoardButton button);
  void SavePicture(const std::string& fileName);
  std::optional<QImage> ReadPictureFile(const std::string& path);
  // The picture of Paste from Clipboard; an empty clipboard is told of only
  // when the user asked for its picture.
  void LoadPicture(bool userPastes);
  void PlaceBoard();
  // The side panel stands at the right edge of the picture (kept in sight).
  void PlacePanel();

  shell::DocumentObjectX* document_ = nullptr;
  TChalkboardModel model_;
  QImage shown_;
  std::array<QAbstractButton*, 15> toolButtons_{};
  bool painting_ = false;
  TBoardButton strokeButton_ = TBoardButton::Left;
  // Paint dried into the picture, or a version put back, since the picture
  // was loaded or saved to a file.
  bool unsavedPicture_ = false;
  // The board's last close asked about its paint and the user left it
  // (No), or the road that closed it asked its question on the way.
  bool leftAtClose_ = false;
};

// The step list of a chalkboard's pending shapes.
class TDrawListForm : public TForm {
 public:
  explicit TDrawListForm(TDrawForm& board);
  // Fills the list from the board's shapes.
  void FillList();
  QTreeWidget* List = nullptr;

 private:
  TDrawForm& board_;
};

// The application's chalkboard that title documents open on a step's
// picture (created on first use).
TDrawForm* DrawForm();
TDrawForm& EnsureDrawForm();

// Opens the chalkboard of a document (mode 5): created when missing and
// placed on the view's fractions; the document's window lookup finds it.
// Registered by RegisterChalkboard.
void RegisterChalkboard();

}  // namespace qx::documents
