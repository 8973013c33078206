/*
 * Runs the life of a view window, from registration at construction to release, and carries out
 * its menu, mouse and painting work. Each window enters a list of live windows when built and
 * leaves it when destroyed; ReleaseViewWindows searches that list when a view goes. The link to
 * the view may be cut at any time by DetachView or by closing, so code that uses view_ tests it
 * first. Requests to the rest of the shell go through the installed host, or through a default one
 * while none is set. Placement passes between fractions and pixels using that host's view area.
 */
#include "shell/views/view_window_base.h"

#include <QApplication>
#include <QBuffer>
#include <QFrame>
#include <QMdiArea>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "logclient/tracer.h"
#include "platform/core/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "shell/startup/startup.h"
#include "shell/views/time/time_view.h"

namespace qx::shell {

namespace {

// Every view window alive, so that none can outlive its view unnoticed.
std::vector<TViewForm*>& LiveViewForms() {
  // Built at the first call, so the list exists before the first window registers, whatever the
  // order of static initialisation.
  static std::vector<TViewForm*> forms;
  return forms;
}

}  // namespace

void ReleaseViewWindows(const engine::BasicObject* view) {
  // Detached windows hold a null view, so a null argument would match them and release them again.
  if (view == nullptr) return;
  // The loop runs over a copy, because a window that is destroyed erases itself from the live list
  // and would upset an iteration over it.
  std::vector<TViewForm*> forms = LiveViewForms();
  for (TViewForm* f : forms) {
    if (f->View() != view) continue;
    // Detaching comes first: the close handler then finds no view and does not call CloseForms on
    // an object that is about to be freed.
    f->DetachView();
    f->Hide();
    f->Release();
  }
}

namespace {
TViewWindowHost* g_viewWindowHost = nullptr;
TViewEditorHost* g_viewEditorHost = nullptr;
}  // namespace

TViewArea TViewWindowHost::ViewArea() {
  TViewArea a;
  if (TMainForm* main = TMainForm::Current()) {
    a.Width = main->ClientWidth() - 4;
    a.Height = main->ClientHeight() - 4;
    TPoint o = main->ClientOrigin();
    a.OriginX = o.X;
    a.OriginY = o.Y;
  } else {
    // Without a main window the origin stays at 0, 0, so screen and area coordinates start at the
    // same point.
    a.Width = ScreenWidth() - 4;
    a.Height = ScreenHeight() - 4;
  }
  return a;
}

void SetViewWindowHost(TViewWindowHost* host) { g_viewWindowHost = host; }

TViewWindowHost& CurrentViewWindowHost() {
  static TViewWindowHost defaults;
  return g_viewWindowHost != nullptr ? *g_viewWindowHost : defaults;
}

void SetViewEditorHost(TViewEditorHost* host) { g_viewEditorHost = host; }

TViewEditorHost& CurrentViewEditorHost() {
  static TViewEditorHost defaults;
  return g_viewEditorHost != nullptr ? *g_viewEditorHost : defaults;
}

TViewArea CurrentViewArea() { return CurrentViewWindowHost().ViewArea(); }

void CopyViewNumbersToClipboard(const TGraphObjectX& view) { SetClipboardText(view.NumbersText()); }

void CopyNumbersToChosenFile(const std::function<bool(const std::string& path, std::string& error)>& write) {
  TFileDialogRequest r;
  r.InitialDir = engine::ModelDirectory;
  std::string path;
  // A cancelled dialog ends here, before the writer is called.
  if (!SaveFileName(r, path)) return;
  std::string error;
  if (!write(path, error)) ShowError(error);
}

void CopyViewNumbersToFile(const TGraphObjectX& view) {
  // Capturing the view by reference is enough, since the writer runs before this call returns.
  CopyNumbersToChosenFile([&view](const std::string& path, std::string& error) {
    return view.WriteNumbersFile(path, error);
  });
}

void RepeatComputation(QWidget& repeatButton) {
  if (engine::ExpRunning) {
    // Returning here leaves the button showing, so the user can press it again once the running
    // command is done.
    ShowMessage("Please wait for the previous command to finish.");
    return;
  }
  repeatButton.hide();
  // The model is solved before the views are told, so that they redraw from the new results.
  CurrentViewWindowHost().SolveCurrentModel();
  engine::ViewsChanged(true, true, true);
}

TButton* NewRepeatButton(QWidget* parent) {
  auto* button = new TButton(parent);
  button->setIcon(QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
  button->SetHint("Compute again with the new values");
  button->SetBounds(0, 0, 24, 24);
  button->hide();
  return button;
}

TPaintBox* NewCloseBox(QWidget* parent, TForm& form) {
  auto* box = new TPaintBox(parent);
  box->setObjectName("CloseBox");
  box->setToolTip("Close");
  box->OnPaint = [box] {
    TCanvas& c = box->Canvas();
    c.Brush.Color = ViewFrameColor;
    c.Brush.Style = bsSolid;
    c.FillRect({0, 0, 16, 16});
    c.Pen.Color = ViewTitleColor;
    c.Pen.Width = 2;
    c.MoveTo(4, 4);
    c.LineTo(12, 12);
    c.MoveTo(12, 4);
    c.LineTo(4, 12);
    // The canvas keeps its pen between paintings, so the width goes back to 1 for whatever draws
    // next.
    c.Pen.Width = 1;
  };
  // The guarded pointer turns null when the form is destroyed, and a late click then does nothing.
  QPointer<TForm> target(&form);
  box->OnMouseUp = [target](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    // The position counts at release: a user who presses the square and slides off it, say to x =
    // 16, closes nothing.
    if (b == Qt::LeftButton && x >= 0 && x < 16 && y >= 0 && y < 16 && target) target->Close();
  };
  // Never more than the square: nothing that sizes the client's children
  // makes it cover the window (and its picture stays a few pixels).
  box->setFixedSize(16, 16);
  box->SetBounds(0, 0, 16, 16);
  return box;
}

TPenStyle PenStyleOf(std::int32_t lineStyle) {
  // Indexed by the line style, in the same order as the editors' list of styles, where entry 0 is
  // "Default". A new style needs an entry here, in that list and in the range check below.
  constexpr TPenStyle kLineStylePens[6] = {psSolid, psSolid, psDash, psDot, psDashDot, psDashDotDot};
  return lineStyle >= 0 && lineStyle < 6 ? kLineStylePens[lineStyle] : psSolid;
}

TFont ArialFont(int height, TFontStyles style, TColor color, int orientation) {
  TFont f;
  f.Name = "Arial";
  f.Height = height;
  f.Style = style;
  f.Color = color;
  f.Orientation = orientation;
  return f;
}

TFormStyle FormStyleOf(std::uint8_t formStyle) {
  switch (formStyle) {
    case 1: return fsMDIChild;
    case 3: return fsStayOnTop;
    default: return fsNormal;
  }
}

TViewForm::TViewForm(engine::BasicObject* view, int width, int height) : TForm(fsMDIChild), view_(view) {
  LiveViewForms().push_back(this);
  SetBorderStyle(bsNone);
  SetClientSize(width, height);
  PopupMenu1 = new TPopupMenu(this);
  // The right button, the menu key and Shift+F10 open it where no control
  // (the data grid's cells) opens its own.
  PopupMenu = PopupMenu1;
  // The shared steps come before Activated, so a derived window's override runs with the help page
  // and topic already set. A detached window leaves the previous help topic in place.
  OnActivate = [this] {
    HelpPage = HelpPageOf;
    if (view_ != nullptr) ViewHelpTopic = view_->HelpTopic;
    CurrentViewWindowHost().ShowToolBox();
    Activated();
  };
  // A view that appears without becoming active keeps the tool box over it
  // all the same (once the window is on the screen).
  OnShow = [this] { QTimer::singleShot(0, this, [] { CurrentViewWindowHost().RaiseToolBox(); }); };
  OnClose = [this](TCloseAction& action) {
    // The caption is read first, before CloseForms can change anything about the window.
    const std::string caption = Caption();
    if (view_ != nullptr) {
      engine::BasicObject* v = view_;
      // The member is cleared before CloseForms is called, so if that call closes this window
      // again, the handler finds no view and does not call it a second time.
      view_ = nullptr;
      v->CloseForms();
    }
    action = caFree;
    GlobalTracer->SendString("Close Form", caption);
  };
  OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { FrameMouseDown(this, b, x, y); };
  OnMouseMove = [this](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) { FrameMouseMove(b, x, y); };
}

TViewForm::~TViewForm() {
  auto& forms = LiveViewForms();
  // Without this the list would keep a dangling pointer, which ReleaseViewWindows would follow at
  // its next call.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

bool TViewForm::ChildOfMain() const { return SubWindow() != nullptr; }

void TViewForm::PlaceAt(const TFractions& f) {
  // Place must use the same area and the same child test as this method, or a window read back and
  // placed again would move.
  TPixelPlace p = PixelsOfFractions(f, CurrentViewArea(), ChildOfMain());
  SetBounds(p.X, p.Y, p.W, p.H);
}

TFractions TViewForm::Place() const {
  TPixelPlace p{Left(), Top(), Width(), Height()};
  return FractionsOfPixels(p, CurrentViewArea(), ChildOfMain());
}

void TViewForm::BuildCommonMenu(const std::string& clipboard) {
  // The actions call the methods only when an item is chosen, so the virtual copy methods reach
  // the derived window's versions.
  TMenuItem* root = PopupMenu1->Items();
  root->Add("Specification", [this] { SpecifyClick(); });
  root->Add("Documentation", [this] { DocumentationClick(); });
  root->Add("Economics Help", [this] { EconomicsHelpClick(); });
  root->Add("Screen Location", [this] { ScreenLocationClick(); });
  CopyInformation1 = root->Add("Copy Information");
  CopyInformation1->Add("Copy Graphic to " + clipboard, [this] { CopyGraphicToClipboard(); });
  CopyInformation1->Add("Copy Graphic to File", [this] { CopyGraphicToFile(); });
  CopyInformation1->Add("Copy Numbers to " + clipboard, [this] { CopyNumbersToClipboard(); });
  CopyInformation1->Add("Copy Numbers to File", [this] { CopyNumbersToFile(); });
}

void TViewForm::PaintTitle(TCanvas& canvas, int windowWidth) {
  SetColor(ViewFrameColor);
  canvas.Brush.Color = ViewFrameColor;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(canvas.ClipRect());
  // From here text is drawn without a background box, over the frame colour just filled in.
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = "Arial";
  canvas.Font.Height = 16;
  canvas.Font.Style = fsBold;
  canvas.Font.Orientation = 0;
  canvas.Font.Color = ViewTitleColor;
  const std::string title = view_ != nullptr ? view_->ShortName : std::string();
  // In a window 300 wide a title of 100 starts at 100. A title wider than the window starts left
  // of 0 and loses both ends.
  canvas.TextOut((windowWidth - canvas.TextWidth(title)) / 2, 0, title);
  // The canvas is left with the small regular font, the view's font colour and its pen colour,
  // ready for a caller that draws on after the title.
  canvas.Font.Height = 13;
  canvas.Font.Style = 0;
  canvas.Font.Color = ViewFontColor;
  canvas.Pen.Color = ViewPenColor;
}

void TViewForm::FrameMouseDown(QWidget*, Qt::MouseButton button, int x, int y) {
  // (The right button asks for the window's pop-up menu.)
  if (button == Qt::RightButton) return;
  // The point is relative to the window, not to the screen; FrameMouseMove relies on that.
  downX_ = x;
  downY_ = y;
}

void TViewForm::FrameMouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (engine::CurrentModel) engine::ModelInUse(engine::CurrentModel.Base()->ShortName);
  // Pressed at 10, 5 and moved to 14, 9, the window shifts by 4, 4. The pointer is then at 10, 5
  // in the window again, so the remembered point needs no update during the drag.
  if (buttons & Qt::LeftButton) SetBounds(Left() + x - downX_, Top() + y - downY_, Width(), Height());
}

void TViewForm::MakeGraphParts(TPaintBox*& frame, QFrame*& bevel, TPaintBox*& plot, TPaintBox*& help) {
  // Qt stacks later children above earlier siblings, so the frame is made first to lie beneath the
  // plot and the help square.
  frame = new TPaintBox(Client());
  bevel = new QFrame(Client());
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setLineWidth(2);
  plot = new TPaintBox(Client());
  plot->SetColor(clWhite);
  help = new TPaintBox(Client());
  help->setToolTip("Help");
  // The capture copies the pointer itself, so the handler does not depend on the caller's variable
  // that the reference parameter names.
  help->OnPaint = [help] {
    TCanvas& c = help->Canvas();
    c.Brush.Color = ViewFrameColor;
    c.Brush.Style = bsSolid;
    c.FillRect({0, 0, 16, 16});
    c.Brush.Style = bsClear;
    c.Font = ArialFont(-13, fsBold, clNavy);
    c.TextOut(4, 0, "?");
  };
  help->OnMouseDown = [](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
    if (b != Qt::LeftButton) return;
    TBusyCursor busy;
    CurrentViewWindowHost().OpenHelpPage(std::string());
  };
  frame->OnMouseMove = [this](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) { FrameMouseMove(b, x, y); };
}

void TViewForm::PlaceGraphParts(TPaintBox* frame, QFrame* bevel, TPaintBox* plot, TPaintBox* help) {
  const int w = ClientWidth();
  const int h = ClientHeight();
  frame->SetBounds(0, 0, w, h);
  help->SetBounds(w - 16, 0, 16, 16);
  // A client area of 400 by 300 gives a bevel of 360 by 256 at 20, 24 and a plot of 356 by 252 at
  // 22, 26. The plot thus sits just inside the bevel's 2-pixel line on every side.
  bevel->setGeometry(20, 24, std::max(0, w - 40), std::max(0, h - 44));
  // The plot keeps at least one pixel each way, while the bevel may shrink to nothing in a very
  // small window.
  plot->SetBounds(22, 26, std::max(1, w - 44), std::max(1, h - 48));
}

QImage TViewForm::ClientPicture() { return GrabClient(Client()); }

void TViewForm::CopyGraphicToClipboard() { SetClipboardImage(ClientPicture()); }

void TViewForm::CopyGraphicToFile(const std::string& filter) {
  TFileDialogRequest r;
  r.Filter = filter;
  r.DefaultExt = "bmp";
  r.InitialDir = engine::ModelDirectory;
  std::string path;
  if (!SaveFileName(r, path)) return;
  // The picture is made whole in memory, then written through the one file
  // writer, so a failed write leaves an old file as it was.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A picture that cannot be encoded is reported here, before the chosen file is touched.
  if (!ClientPicture().save(&buffer, "BMP")) {
    ShowError("Cannot write the file " + path + ".");
    return;
  }
  try {
    WriteFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const EStreamError& e) {
    ShowError(e.what());
  }
}

void TViewForm::SpecifyClick() {
  if (view_ == nullptr) return;
  view_->Specify();
  // The view is tested again because it may have been detached while Specify ran.
  if (view_ != nullptr) view_->Update();
}

void TViewForm::DocumentationClick() { CurrentViewWindowHost().OpenHelpPage(engine::HelpDirectory + "timeview.htm"); }

void TViewForm::EconomicsHelpClick() {
  // Directory and topic are joined as they stand; no separator is put between them.
  if (view_ != nullptr) CurrentViewWindowHost().OpenHelpPage(engine::ModelDirectory + view_->HelpTopic);
}

void TViewForm::ScreenLocationClick() {
  if (view_ == nullptr || !CurrentViewWindowHost().HasPlacementDialog()) return;
  TFractions f;
  // The dialog edits local copies of the fractions and the style, so a cancelled dialog leaves the
  // view unchanged.
  view_->GetSize(f.Left, f.Top, f.Right, f.Bottom);
  std::uint8_t style = view_->FormStyle;
  if (!CurrentViewWindowHost().PlacementDialog(f, style)) return;
  view_->FormStyle = style;
  // The style changes before SetupView runs, because it can decide whether the window is a child
  // of the main window, and so which pixel coordinates a placement uses.
  SetFormStyle(FormStyleOf(style));
  view_->SetSize(f.Left, f.Top, f.Right, f.Bottom);
  SetupView();
}

}  // namespace qx::shell
