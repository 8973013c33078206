/*
 * Runs a painting window, one for the application and one per document that opens as a chalkboard.
 * Mouse input goes two ways: the freehand tools paint at once into both shown_ and the model's
 * base picture, while the other tools pass through the model's Press, Drag and Release and leave
 * shapes pending in it. Drying draws those shapes on a copy of shown_ and hands the result to the
 * model as its new base. RedrawBoard then rebuilds shown_ from the base, so code that replaces the
 * base must call it afterwards or the window keeps showing the old picture.
 */
#include "documents/chalkboard.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "documents/chalkboard_internal.h"
#include "documents/document_fetcher.h"
#include "documents/file_finder.h"
#include "engine/directories.h"
#include "imaging/png_graphic.h"
#include "imaging/qt/picture_drawing.h"
#include "logclient/tracer.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"
#include "shell/document_objects/document_windows.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"
#include "skin/dock_bar.h"

namespace qx::documents {

namespace {

TChalkboardHost defaultChalkboardHost;
TChalkboardHost* installedChalkboardHost = nullptr;

TDrawForm* appDrawForm = nullptr;
// Becomes null by itself when the window is destroyed. DrawForm tests this guard before it hands
// out the raw pointer, and EnsureDrawForm then builds a new window.
QPointer<TDrawForm> appDrawFormGuard;

// The chalkboards of documents (mode 5), by document.
std::map<engine::BasicObject*, QPointer<TDrawForm>>& Boards() {
  // Keyed by the document's address. A board destroyed elsewhere leaves its entry behind with a
  // null pointer, which BoardOf reports just like a missing entry, so the next Open fills it
  // again.
  static std::map<engine::BasicObject*, QPointer<TDrawForm>> boards;
  return boards;
}

TDrawForm* BoardOf(engine::BasicObject& document) {
  auto it = Boards().find(&document);
  return it == Boards().end() ? nullptr : it->second.data();
}

}  // namespace

// ---- host ----

bool TChalkboardHost::TestButtons() { return shell::Features[16]; }

void SetChalkboardHost(TChalkboardHost* host) { installedChalkboardHost = host; }
TChalkboardHost& CurrentChalkboardHost() { return installedChalkboardHost != nullptr ? *installedChalkboardHost : defaultChalkboardHost; }

// ---- the window ----

TDrawForm::TDrawForm(shell::DocumentObjectX* document) : document_(document) {
  SetCaption(kChalkboardCaption);
  SetKeyPreview(true);
  BuildWindow();
  // The help picture is the first base, so shown_ has a size to lay out before a file or the
  // clipboard supplies a picture.
  model_.NewBase(FromImage(ChalkboardHelpPicture()));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    SetBounds(0, 0, screen->geometry().width(), screen->geometry().height());
  SetPanelForTool(DrawTool::Paint);
  const bool test = CurrentChalkboardHost().TestButtons();
  NotesButton->setEnabled(test);
  PreviewButton->setEnabled(test);
  TestMenu->SetVisible(shell::DeveloperMachine);
  RedrawBoard();
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    // Ctrl+Q ends the window only while it runs modally. Setting key to 0 marks the key as used
    // up; otherwise it is left alone.
    if (key == Qt::Key_Q && (shift & Qt::ControlModifier) && InModal()) {
      key = 0;
      SetModalResult(mrOk);
    }
  };
}

TDrawForm::~TDrawForm() {
  // Only the application's own board clears the pointer; the end of a document's board must not
  // disturb it.
  if (appDrawForm == this) appDrawForm = nullptr;
}

void TDrawForm::SelectTool(int tool) {
  model_.Tool = tool;
  // Tools below 1 keep the side panel as it stands, so the colours and widths or fonts last shown
  // stay there.
  if (tool >= 1) SetPanelForTool(tool);
}

void TDrawForm::SetPanelForTool(int tool) {
  const bool note = IsNoteTool(tool);
  ColorGrid1->setVisible(!note);
  ColorGrid2->setVisible(note);
  for (auto* b : WidthButtons) b->setVisible(!note);
  for (auto* b : FontButtons) b->setVisible(note);
}

QImage TDrawForm::Composed() {
  // A deep copy, so the shapes never reach shown_. Shapes count from 1, and each is passed as the
  // model's own record because DrawShape stores a note's place and size in it.
  QImage picture = shown_.copy();
  for (int i = 1; i <= model_.Count(); ++i) DrawShape(picture, model_.Shape(i));
  return picture;
}

void TDrawForm::PlaceBoard() {
  QWidget* board = PaintBox1->parentWidget();
  const QSize view = ScrollBox1->viewport()->size();
  // The board is at least as large as the view, which centres a small picture: 300 pixels in a
  // view of 800 start at (800 - 300) / 2 = 250. A picture 1000 wide makes the board 1000 wide and
  // starts at 0.
  const int w = std::max(view.width(), shown_.width());
  const int h = std::max(view.height(), shown_.height());
  board->resize(w, h);
  const QRect place((w - shown_.width()) / 2, (h - shown_.height()) / 2, shown_.width(), shown_.height());
  // The three layers share one rectangle, so a mouse position on PaintBox1 is also a pixel
  // position in the picture and on the overlay.
  Image1->setGeometry(place);
  PaintBox1->setGeometry(place);
  PaintBox2->setGeometry(place);
  PaintBox2->raise();
  PlacePanel();
}

void TDrawForm::PlacePanel() {
  // Over the picture's right edge, the last 25 pixels of it; a picture whose
  // edge lies outside the view keeps the panel at the view's edge.
  const QWidget* view = ScrollBox1->viewport();
  const QRect viewRect(view->mapTo(Client(), QPoint(0, 0)), view->size());
  const int edge = PaintBox1->mapTo(Client(), QPoint(PaintBox1->width(), 0)).x();
  // With a view from 0 to 799 and a panel 25 wide, a picture edge at 550 puts the panel at 525,
  // and an edge at 1000 is held to 775. The inner max keeps the upper bound from falling below the
  // lower one in a view narrower than the panel, which std::clamp requires.
  const int left = std::clamp(edge - Panel1->width(), viewRect.left(), std::max(viewRect.left(), viewRect.right() + 1 - Panel1->width()));
  Panel1->setGeometry(left, viewRect.top(), Panel1->width(), viewRect.height());
  Panel1->raise();
}

void TDrawForm::RedrawBoard() {
  shown_ = ToImage(model_.Base);
  model_.ClearSelection();
  PlaceBoard();
  Image1->update();
  PaintBox1->update();
  PaintBox2->update();
}

void TDrawForm::PlaceDockBars() {
  // Where the bars float, beside the client origin: "Input / Output" first,
  // "Drawing Tools" to its right.
  const TPoint origin = ClientOrigin();
  // "Input / Output" must be placed first, because the position of "Drawing Tools" is worked out
  // from its left edge and width.
  InputOutput->SetFloatTop(origin.Y + 10);
  InputOutput->SetFloatLeft(origin.X + 10);
  DrawingTools->SetFloatTop(origin.Y + 10);
  DrawingTools->SetFloatLeft(InputOutput->FloatLeft() + InputOutput->FloatWidth() + 10);
}

void TDrawForm::DoShow() {
  TForm::DoShow();
  // A floating bar sits in a window of its own, so that window has to be shown as well. A bar that
  // is itself hidden is skipped and does not reappear with the board.
  for (ToxDockBar* bar : {InputOutput, DrawingTools})
    if (bar->Dock() == dkFloat && !bar->isHidden() && bar->FloatWindow()) bar->FloatWindow()->show();
}

void TDrawForm::DoHide() {
  for (ToxDockBar* bar : {InputOutput, DrawingTools})
    if (bar->Dock() == dkFloat && bar->FloatWindow()) bar->FloatWindow()->hide();
  TForm::DoHide();
}

// A picture file through the picture library; one that cannot be read says
// why in the library's words and leaves the board as it was.
std::optional<QImage> TDrawForm::ReadPictureFile(const std::string& path) {
  try {
    return imaging::LoadPictureFileImage(path);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return std::nullopt;
  }
}

void TDrawForm::PasteFromClipboard() { LoadPicture(true); }

void TDrawForm::ShowOpeningPicture() { LoadPicture(false); }

void TDrawForm::LoadPicture(bool userPastes) {
  // A drawing file name, when set, decides the source for both callers; the clipboard is read only
  // without one.
  if (!DrawingFileName.empty()) {
    // A missing or unreadable file leaves the picture as it was; a steps file
    // names pictures only in the application's folder.
    const std::string named = JoinPath(ToSlashes(DrawingDirectory), ToSlashes(DrawingFileName));
    const std::optional<std::string> allowed = AllowedDocumentPath(named);
    if (!allowed) {
      ShowError("Cannot open file \"" + named + "\".");
    } else if (const std::optional<QImage> image = ReadPictureFile(*allowed)) {
      model_.NewBase(FromImage(*image));
      unsavedPicture_ = false;
    }
  } else {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
      if (userPastes) ShowMessage(kNoGraphicsMessage);
    } else {
      model_.NewBase(FromImage(image));
      unsavedPicture_ = false;
    }
  }
  RedrawBoard();
  PlaceDockBars();
  SetCaption(kChalkboardCaption);
}

bool TDrawForm::AskToDry() {
  if (!model_.HasChanges()) return true;
  if (MessageDlg(kDryPaintQuestion, mtConfirmation, mbYesNo) != mrYes) return false;
  DryPaint();
  return true;
}

void TDrawForm::SaveToClipboardClick() {
  // The answer does not stop the copy. After No the clipboard gets the base picture without the
  // pending shapes.
  AskToDry();
  QGuiApplication::clipboard()->setImage(ToImage(model_.Base));
}

void TDrawForm::DryPaint() {
  // Asked before Dry changes the model. With nothing pending the flag keeps its value, so drying a
  // picture just loaded does not mark it unsaved.
  if (model_.HasChanges()) unsavedPicture_ = true;
  QImage picture = shown_.copy();
  for (int i = 1; i <= model_.Count(); ++i) DrawShape(picture, model_.Shape(i));
  model_.Dry(FromImage(picture));
  RedrawBoard();
}

void TDrawForm::ClearPaintClick() {
  model_.ClearShapes();
  RedrawBoard();
}

void TDrawForm::RestoreVersion(THistorySlot slot) {
  // A version put back counts as unsaved, since nothing here ties it to a file.
  if (model_.Restore(slot))
    unsavedPicture_ = true;
  else
    ShowMessage(kNoImageMessage);
  RedrawBoard();
}

void TDrawForm::FileNameClick() {
  TOpen1Form* finder = Open1Form();
  finder->ClientObject = this;
  // The finder may still be open when the board is gone; the guarded pointer turns a late choice
  // into a no-op.
  finder->Callback = [board = QPointer<TDrawForm>(this)](QObject*, TFileListBox* list) {
    if (board && !list->FileName().empty()) board->LoadFile1(list->FileName());
  };
  finder->FilterComboBox1->SetFilter(kPictureFileFilter);
  finder->Show();
}

void TDrawForm::LoadFile1(const std::string& path) {
  DrawingDirectory = ExtractFilePath(path);
  DrawingFileName = ExtractFileName(path);
  std::error_code ec;
  // The error_code form keeps the test from throwing. A path that does not exist ends here without
  // a message, while a file that exists but cannot be read is reported by ReadPictureFile.
  if (!std::filesystem::exists(SystemName(path), ec)) return;
  // The file becomes the base picture, so the next redraw keeps it.
  const std::optional<QImage> image = ReadPictureFile(path);
  if (!image) return;
  model_.NewBase(FromImage(*image));
  unsavedPicture_ = false;
  RedrawBoard();
}

// Writes shown_, which holds no pending shapes, so the caller must dry first as SaveToFile does.
// The PNG is encoded in memory before the file is touched, so an encoding that throws leaves an
// existing file as it was.
void TDrawForm::SavePicture(const std::string& fileName) {
  imaging::TPngGraphic png;
  // The file says its pixels are the screen's: read back through the
  // picture library they come back as they were, where the class's own
  // file gamma (0.5) would lighten the mid-tones at every reading.
  png.Gamma = 1.0 / imaging::DisplayGamma;
  imaging::AssignQImage(png, shown_);
  TMemoryStream stream;
  png.SaveToStream(stream);
  WriteFileBytes(fileName, stream.Bytes());
}

void TDrawForm::SaveToFileClick() { SaveToFile(); }

bool TDrawForm::SaveToFile() {
  // Drying comes before the dialog and is not undone by Cancel: the shapes are then part of the
  // picture, and unsavedPicture_ still records the work as unsaved.
  DryPaint();
  TFileDialogRequest request;
  request.Filter = kPngFilter;
  request.DefaultExt = "png";
  request.InitialDir = engine::ModelDirectory;
  // The trailing separator has to go, or filename() would be empty. A model directory
  // "/data/.models/" gives the leaf ".models", whose leading dot makes the dialog start in
  // WriteDirectory instead.
  const std::string base = ExcludeTrailingPathDelimiter(engine::ModelDirectory);
  const std::string leaf = std::filesystem::path(base).filename().string();
  if (!leaf.empty() && leaf[0] == '.') request.InitialDir = engine::WriteDirectory;
  std::string fileName;
  if (!SaveFileName(request, fileName)) return false;
  // The comparison ignores case, so "a.Png" passes. Another extension only brings the warning; the
  // file is still written, as PNG, under the name chosen.
  if (UpperCase(std::filesystem::path(fileName).extension().string()) != ".PNG")
    MessageDlg(kPngExtensionWarning, mtWarning, mbOK);
  try {
    SavePicture(fileName);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  unsavedPicture_ = false;
  return true;
}

bool TDrawForm::AskToSaveWork() {
  const int answer = MessageDlg(kDryPaintQuestion, mtConfirmation, mbYes | mbNo | mbCancel);
  // A Yes whose file dialog is cancelled, or whose write fails, returns false just like Cancel, so
  // the work is not taken as settled.
  if (answer == mrYes) return SaveToFile();
  return answer == mrNo;
}

void TDrawForm::NotesClick() {
  TDrawListForm list(*this);
  list.FillList();
  list.ShowModal();
}

void TDrawForm::PaintDot(QPoint at, TBoardButton button) {
  const QColor color = ColorOf(model_.StrokeColor(button));
  auto dot = [&](QImage& image) {
    if (image.isNull()) return;
    QPainter p(&image);
    // A thin pen sets the one pixel itself, which must lie inside the image; a drag can leave the
    // picture while the button is held. Wider pens go through the painter, which clips.
    if (model_.PenWidth <= 1) {
      if (image.rect().contains(at)) image.setPixelColor(at, color);
      return;
    }
    QPen pen(color, model_.PenWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawPoint(at);
  };
  dot(shown_);
  // The base picture takes the same pen, so a redraw before drying keeps
  // the stroke as it was painted.
  QImage base(reinterpret_cast<uchar*>(model_.Base.Pixels.data()), model_.Base.Width, model_.Base.Height,
              model_.Base.Width * 4, QImage::Format_RGB32);
  // This image wraps the model's own pixel buffer, four bytes a pixel, so the dot lands in
  // model_.Base without a copy.
  dot(base);
  Image1->update();
  PaintBox1->update();
}

namespace {
TBoardButton BoardButton(Qt::MouseButton b) {
  return b == Qt::LeftButton ? TBoardButton::Left : b == Qt::RightButton ? TBoardButton::Right : TBoardButton::Other;
}
}  // namespace

void TDrawForm::BoardPress(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  model_.Press(at.x(), at.y());
  if (model_.Tool == DrawTool::Paint || model_.Tool == DrawTool::Erase) {
    painting_ = true;
    strokeButton_ = BoardButton(e->button());
    PaintBox1->setCursor(Qt::CrossCursor);
  }
  PaintBox2->update();
}

void TDrawForm::BoardMove(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const bool left = e->buttons() & Qt::LeftButton;
  const bool right = e->buttons() & Qt::RightButton;
  // Freehand tools stop here and never reach the model's Drag. With both buttons held, the left
  // one's colour is used.
  if (model_.Tool == DrawTool::Paint || model_.Tool == DrawTool::Erase) {
    if (left || right) PaintDot(at, left ? TBoardButton::Left : TBoardButton::Right);
    return;
  }
  model_.Drag(at.x(), at.y(), left, right);
  PaintBox2->update();
}

void TDrawForm::BoardRelease(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  // Tests the flag set at the press, not the current tool, so a stroke ends properly even if the
  // tool changed meanwhile. The model's Release is skipped for strokes.
  if (painting_) {
    painting_ = false;
    PaintBox1->unsetCursor();
    return;
  }
  // The note editor goes in as a callback, so the model can ask for a note's text without knowing
  // the window. A true result has the layer of pending shapes painted again.
  const bool redraw = model_.Release(at.x(), at.y(), BoardButton(e->button()), [](std::string& text) {
    return InputQuery(kNoteEditorCaption, kNoteEditorPrompt, text);
  });
  PaintBox2->update();
  if (redraw) {
    model_.ClearSelection();
    PaintBox1->update();
  }
}

void TDrawForm::PaintOverlay(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(255, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  const int tool = model_.Tool;
  // Negative tools work on an existing shape: they show a dotted focus rectangle around the
  // selected one, and nothing when the selection is 0.
  if (tool < 0) {
    if (model_.Selected() == 0) return;
    int l, t, r, b;
    model_.FocusRect(l, t, r, b);
    p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
    return;
  }
  if (!model_.RubberShown()) return;
  const TBoardPoint a = model_.PressPoint(), z = model_.LastPoint();
  switch (tool) {
    case DrawTool::Line: p.drawLine(a.X, a.Y, z.X, z.Y); break;
    case DrawTool::CenteredRect: {
      // The press point is the centre. Pressed at (50, 40) and dragged to (70, 45), hx is 20 and
      // hy is 5, so the rectangle runs from (30, 35) to (70, 45).
      const int hx = std::abs(z.X - a.X), hy = std::abs(z.Y - a.Y);
      p.drawRect(QRect(QPoint(a.X - hx, a.Y - hy), QPoint(a.X + hx, a.Y + hy)));
      break;
    }
    case DrawTool::CornerRect:
      // Sorting the corners lets the drag go in any direction from the press point.
      p.drawRect(QRect(QPoint(std::min(a.X, z.X), std::min(a.Y, z.Y)), QPoint(std::max(a.X, z.X), std::max(a.Y, z.Y))));
      break;
    case DrawTool::Ellipse: DrawArcs(p, a.X, a.Y, std::abs(z.X - a.X), std::abs(z.Y - a.Y)); break;
    case DrawTool::Circle: {
      const double dx = z.X - a.X, dy = z.Y - a.Y;
      // The radius is the distance from the press point, rounded: from (10, 10) to (13, 14) the
      // offsets 3 and 4 give 5.
      const int r = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
      DrawArcs(p, a.X, a.Y, r, r);
      break;
    }
    default: break;
  }
}

void TDrawForm::DoActivate() {
  shell::HelpPage = "drawing.htm|Images";
  if (shell::ToolBoxFormExists() && shell::ToolBoxForm()->Visible()) shell::ToolBoxForm()->Hide();
  TForm::DoActivate();
}

bool TDrawForm::DoCloseQuery() {
  // (A road that closes the window asked on its way.  Closed while
  // minimised, it comes back to ask about its paint.)
  if (AnsweredOnTheWay()) {
    leftAtClose_ = true;
  } else {
    if (model_.HasChanges()) ComeBackToAsk(*this);
    // No does not keep the window open; it only records that the user has already answered. With
    // nothing to dry, or after Yes, this is false, so paint not yet in a file is still asked about
    // at program end.
    leftAtClose_ = !AskToDry();
  }
  return TForm::DoCloseQuery();
}

void TDrawForm::DoClose(TCloseAction& action) {
  GlobalTracer->SendString("Close Form", Caption());
  TForm::DoClose(action);
}

// ---- the step list ----

TDrawListForm::TDrawListForm(TDrawForm& board) : board_(board) {
  SetCaption("Notes");
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout();
  for (const char* caption : {"Edit", "Move", "Delete"}) {
    auto* b = new QToolButton(Client());
    b->setText(caption);
    bar->addWidget(b);
  }
  bar->addStretch();
  layout->addLayout(bar);
  List = new QTreeWidget(Client());
  List->setRootIsDecorated(false);
  // One column per value of the row.
  List->setHeaderLabels({"Note", "Type", "Text", "x1", "y1", "x2", "y2", "box left", "box top", "box right",
                         "box bottom"});
  layout->addWidget(List);
  SetBounds(40, 40, 720, 300);
}

void TDrawListForm::FillList() {
  // Emptied first, so a second call replaces the rows instead of doubling them. The list is a
  // snapshot and does not follow later changes to the board.
  List->clear();
  const TChalkboardModel& m = board_.Model();
  for (int i = 1; i <= m.Count(); ++i) {
    const DrawingNotes& s = m.Shape(i);
    QStringList row = {"Note", ToQ(ShapeKindName(s.Kind)), ToQ(s.Text)};
    for (int v : {s.X1, s.Y1, s.X2, s.Y2, s.BoxLeft, s.BoxTop, s.BoxRight, s.BoxBottom}) row << QString::number(v);
    List->addTopLevelItem(new QTreeWidgetItem(row));
  }
}

// ---- the application's chalkboard and the documents' ----

TDrawForm* DrawForm() { return appDrawFormGuard ? appDrawForm : nullptr; }

TDrawForm& EnsureDrawForm() {
  if (DrawForm() == nullptr) {
    appDrawForm = new TDrawForm(nullptr);
    appDrawFormGuard = appDrawForm;
  }
  return *appDrawForm;
}

void RegisterChalkboard() {
  shell::TModeWindows windows;
  windows.Open = [](engine::BasicObject& document, double left, double top, double right, double bottom) {
    TDrawForm* board = BoardOf(document);
    if (board == nullptr) {
      board = new TDrawForm(dynamic_cast<shell::DocumentObjectX*>(&document));
      // A picture document's file is the board's picture (the view bar's
      // first showing loads it); a board without one starts from the
      // clipboard.
      board->DrawingDirectory = document.FileName.empty() ? engine::ModelDirectory : document.Directory;
      board->DrawingFileName = document.FileName;
      // Closing only hides the board, so its picture and pending shapes survive until Forget
      // deletes it.
      board->setAttribute(Qt::WA_DeleteOnClose, false);
      Boards()[&document] = board;
    }
    const shell::TPixelPlace p =
        shell::PixelsOfFractions({left, top, right, bottom}, shell::CurrentViewArea(), false);
    // An empty place is ignored and the board keeps its bounds, at first the whole screen. A board
    // that already exists is placed again too.
    if (p.W > 0 && p.H > 0) board->SetBounds(p.X, p.Y, p.W, p.H);
  };
  windows.Window = [](engine::BasicObject& document) -> QWidget* { return BoardOf(document); };
  windows.Shown = [](engine::BasicObject& document) {
    if (TDrawForm* board = BoardOf(document)) board->ShowOpeningPicture();
  };
  windows.Forget = [](engine::BasicObject& document) {
    auto it = Boards().find(&document);
    if (it == Boards().end()) return;
    if (it->second) {
      // The link to the document is cut before the board is destroyed, so nothing that runs during
      // its destruction can reach the document through it.
      it->second->Unlink();
      delete it->second.data();
    }
    // The entry goes even when the window was already destroyed. Otherwise a later document at the
    // same address would find it.
    Boards().erase(it);
  };
  shell::SetModeWindows(shell::DocumentMode::Chalkboard, std::move(windows));
}

}  // namespace qx::documents
