#include "shell/dialogs/closing_screen.h"

#include <QPixmap>
#include <QSignalBlocker>

#include "controls/button_3d.h"
#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/document_file_source.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "html/qt/frame_set_viewer.h"
#include "logclient/tracer.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_boxes.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/start_picture.h"
#include "shell/startup/shell_host.h"
#include "skin/form_decorator.h"
#include "skin/windowed_button.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

qx::TTimer* MakeTimer(QObject* owner, const char* name, int interval, std::function<void()> fn) {
  auto* t = new qx::TTimer(owner, name);
  t->SetInterval(interval);
  t->SetEnabled(false);
  t->OnTimer = std::move(fn);
  return t;
}

void BlackPanel(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, Qt::white);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The lines of a text file; none when it cannot be read.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::optional<std::string> found = FindPathAnyCase(path);
  if (!found) return lines;
  try {
    LineReader in = LineReader::FromFile(*found);
    std::string line;
    while (in.ReadLine(line)) lines.push_back(line);
  } catch (const std::exception&) {
    lines.clear();
  }
  return lines;
}

}  // namespace

std::vector<std::string> ClosingCredits() {
  std::vector<std::string> l;
  l.push_back(" ");
  if (eng::CurrentProject) l.push_back(eng::CurrentProject.Base()->ShortName);
  l.push_back(" ");
  if (eng::CurrentModel) l.push_back(eng::CurrentModel.Base()->ShortName);
  l.push_back(" ");
  eng::BasicObject* head = eng::RegistryHead();
  for (eng::BasicObject* o = head != nullptr ? head->NextObject : eng::FirstObject; o != nullptr; o = o->NextObject)
    if (o->ShortName.compare(0, 5, "blank") != 0) l.push_back(o->ShortName);
  for (const char* line : {" ", " ", "Quorlix", "Models of the economy, solved period by period.",
                           "Written and kept by the Quorlix developers.", " "})
    l.push_back(line);
  return l;
}

// ---- the closing screen ---------------------------------------------------------------------

TCloseForm::TCloseForm() : TForm(qx::fsStayOnTop) {
  // No caption shows, but the window system lists the window by its title:
  // one of its own, not the main window's.
  SetCaption("Closing Quorlix");
  SetBorderStyle(qx::bsNone);
  BlackPanel(this);
  Panel1 = new qx::TPanel(Client(), "");
  BlackPanel(Panel1);
  Panel2 = new qx::TPanel(Client(), "");
  BlackPanel(Panel2);
  BvButton1 = new qx::TBvButton(Panel2, "Exit");
  BvButton2 = new qx::TBvButton(Panel2, "Return");
  BvButton3 = new qx::TBvButton(Panel2, "Help");
  BvButton1->OnClick = [this] { BvButton1Click(); };
  BvButton2->OnClick = [this] { BvButton2Click(); };
  BvButton3->OnClick = [this] { BvButton3Click(); };
  // Grey buttons with a white 13-pixel caption.
  qx::TFont font;
  font.Name = "Comic Sans MS";
  font.Height = -13;
  font.Color = qx::clWhite;
  for (qx::TBvButton* b : {BvButton1, BvButton2, BvButton3}) {
    b->SetColor(qx::clGray);
    b->SetFont(font);
  }
  // A label of the designer's that nothing shows.
  auto* label = new qx::TLabel(Panel2, "Maximum Number of Time Periods (changes the next time you load this model)");
  label->setVisible(false);
  Timer1 = MakeTimer(this, "Timer1", 500, [this] { Timer1Timer(); });
  Timer2 = MakeTimer(this, "Timer2", 100, [this] { BitBtn4Click(); });
  Timer3 = MakeTimer(this, "Timer3", 100, [this] { Timer3Timer(); });
  FormCreate();
}

TCloseForm::~TCloseForm() {
  // The marquee's last "done" must not start a shutdown from a dying form.
  if (Marquee != nullptr) Marquee->OnDone = nullptr;
  delete close2_;
}

void TCloseForm::FormCreate() {
  SetBounds(0, 0, qx::ScreenWidth(), qx::ScreenHeight());
  ExitOnDone = true;
  Marquee = new qx::TMarquee(Panel1);
  Marquee->SetBevelOuter(qx::bvLowered);
  BlackPanel(Marquee);
  Marquee->OnDone = [this](qx::TMarquee*) { MarqueeDone(); };
  DoResize();
}

void TCloseForm::DoResize() {
  qx::TForm::DoResize();
  if (Panel1 == nullptr || Marquee == nullptr) return;
  const int w = ClientWidth(), h = ClientHeight();
  const int buttons = 48;
  Panel1->setGeometry(0, 0, w, std::max(0, h - buttons));
  Panel2->setGeometry(0, std::max(0, h - buttons), w, buttons);
  Marquee->setGeometry(20, 20, std::max(0, Panel1->width() - 40), std::max(0, Panel1->height() - 40));
  const int left = (w - 3 * 100 - 2 * 16) / 2;
  BvButton1->setGeometry(left, 10, 100, 28);
  BvButton2->setGeometry(left + 116, 10, 100, 28);
  BvButton3->setGeometry(left + 232, 10, 100, 28);
  // The exit options showing keep their place inside the credits' panel.
  if (close2_ != nullptr && close2_->Visible()) PlaceOptions();
}

void TCloseForm::PlaceOptions() {
  const QPoint origin = Panel1->mapToGlobal(QPoint(0, 0));
  close2_->SetBounds(origin.x() + 50, origin.y() + 50, std::max(0, Panel1->width() - 100),
                     std::max(0, Panel1->height() - 100));
}

void TCloseForm::MarqueeDone() {
  if (ExitOnDone)
    Timer3->SetEnabled(true);
  else
    qx::Beep();
}

void TCloseForm::DoActivate() {
  qx::TForm::DoActivate();
  // Only the screen on view starts its credits: a window system may still
  // hand the activation to it after "Return" has put it away, and credits
  // scrolling then would end the program unseen.
  if (!Visible()) return;
  FormActivate();
}

void TCloseForm::FormActivate() {
  if (!eng::ProjectStarted) {
    // Nothing was ever started, so there is nothing to save on the way out.
    if (OnTerminate)
      OnTerminate();
    else if (qx::TApplication* app = qx::TApplication::Instance())
      app->Terminate();
    return;
  }
  Timer1->SetEnabled(true);
}

void TCloseForm::Timer1Timer() {
  Timer1->SetEnabled(false);
  eng::BasicObject* head = eng::RegistryHead();
  const bool objects = head != nullptr ? head->NextObject != nullptr : eng::FirstObject != nullptr;
  if (!objects) return;
  Marquee->SetItems(ClosingCredits());
  ExitOnDone = true;
  Timer2->SetEnabled(true);
}

void TCloseForm::BitBtn4Click() {
  Timer2->SetEnabled(false);
  Marquee->Activate();
}

void TCloseForm::Timer3Timer() {
  Timer3->SetEnabled(false);
  GlobalTracer->SendMsg("Close Time");
  ShutDown();
}

void TCloseForm::BvButton1Click() {
  exiting_ = true;
  // With nothing scrolling there is no "done" to wait for: leave at once.
  if (Marquee->Active())
    Marquee->Deactivate();
  else {
    // Nor are the credits started now.
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    ExitOnDone = true;
    Timer3->SetEnabled(true);
  }
}

void TCloseForm::BvButton2Click() {
  eng::DockViewBar();
  GoBack();
  SetModalResult(1);
}

void TCloseForm::GoBack() {
  ExitOnDone = false;
  Marquee->Deactivate();
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  Timer3->SetEnabled(false);
}

void TCloseForm::DoHide() {
  qx::TForm::DoHide();
  // Put away any other way than by "Exit" (Escape, Alt+F4, a window
  // manager's close): that is "Return", the view bar keeps to the main
  // window again, and the credits do not run on unseen to end the program.
  if (exiting_) return;
  eng::DockViewBar();
  GoBack();
}

void TCloseForm::BvButton3Click() {
  const bool scrolling = Marquee->Timer()->Enabled();
  Marquee->Timer()->SetEnabled(false);
  if (close2_ == nullptr) close2_ = new TClose2Form();
  PlaceOptions();
  close2_->ShowModal();
  if (scrolling && Marquee->Active()) Marquee->Timer()->SetEnabled(true);
}

// ---- "Save / Exit Options" ------------------------------------------------------------------

TClose2Form::TClose2Form() : TForm(qx::fsStayOnTop) {
  SetCaption("Save / Exit Options");
  FrameViewer1 = new qx::html::TFrameSetViewer(Client());
  FrameViewer1->OnStreamRequest = [](qx::html::TFrameSet*, const std::string& src, TStream*& stream) {
    static std::unique_ptr<TMemoryStream> page;
    page = CurrentDocumentSourceHost().HelpPage(src);
    stream = page.get();
  };
  FrameViewer1->OnImageRequest = [](void*, const std::string& src, TStream*& stream) {
    static std::unique_ptr<TMemoryStream> picture;
    picture = CurrentDocumentSourceHost().HelpPicture(src);
    stream = picture.get();
  };
  oxForm1 = new qx::skin::ToxForm(this);
  qx::skin::ApplyFormDecoratorSettings(*oxForm1, "Save / Exit Options", 0, {});
  oxForm1->Loaded();
}

void TClose2Form::DoShow() {
  qx::TForm::DoShow();
  FormShow();
}

void TClose2Form::DoResize() {
  qx::TForm::DoResize();
  if (FrameViewer1 != nullptr) FrameViewer1->setGeometry(0, 0, ClientWidth(), ClientHeight());
}

void TClose2Form::FormShow() {
  FrameViewer1->SetDefFontName("Arial");
  FrameViewer1->SetDefFontSize(10);
  FrameViewer1->SetDefFontColor(clBlack);
  FrameViewer1->SetDefBackground(clWhite);
  FrameViewer1->SetDefHotSpotColor(clRed);
  std::string url = eng::GetFileURL(eng::HelpDirectory, "exit.htm");
  GlobalTracer->SendString("GetFileURL ", url);
  // The page comes from the help book through the viewer's requests (it may
  // sit in the packed book rather than on disk); the viewer is given the
  // path without the address's "FILE:///" prefix, as the help window does.
  if (StartsText("FILE:///", url)) url.erase(0, 8);
  try {
    FrameViewer1->LoadURL(url);
  } catch (const std::exception& e) {
    qx::ShowMessage(e.what());
  }
}

// ---- the about box --------------------------------------------------------------------------

TAboutBox::TAboutBox() : TForm(qx::fsNormal) {
  SetCaption("About");
  SetBorderStyle(qx::bsDialog);
  SetClientSize(420, 330);
  Panel1 = new qx::TPanel(Client(), "");
  Panel1->setGeometry(8, 8, 404, 110);
  // The program's icon: its start picture, made small.
  ProgramIcon = new qx::TLabel(Panel1);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setGeometry(16, 10, 48, 48);
  ProgramIcon->setPixmap(QPixmap::fromImage(
      StartPicture().scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  ProductName = new qx::TLabel(Panel1, "Quorlix");
  ProductName->setGeometry(72, 10, 300, 24);
  QFont f = ProductName->font();
  f.setBold(true);
  f.setPointSize(14);
  ProductName->setFont(f);
  Version = new qx::TLabel(Panel1, "Version " + eng::ProgramVersion);
  Version->setGeometry(72, 38, 300, 18);
  auto* credit1 = new qx::TLabel(Panel1, "Models of the economy, solved period by period.");
  credit1->setGeometry(72, 58, 320, 18);
  auto* credit2 = new qx::TLabel(Panel1, "http://www.quorlix.org/");
  credit2->setGeometry(72, 78, 320, 18);
  Panel2 = new qx::TPanel(Client(), "");
  Panel2->setGeometry(8, 124, 404, 160);
  auto button = [this](const char* caption, int left, std::function<void()> fn) {
    auto* b = DialogButton(Client(), caption, std::move(fn));
    b->setGeometry(left, 294, 100, 25);
    return b;
  };
  BitBtn1 = button("Quorlix", 8, [this] { BitBtn1Click(); });
  BitBtn2 = button("Application", 116, [this] { BitBtn2Click(); });
  OKButton = button("OK", 312, [this] { OKButtonClick(); });
  Timer1 = MakeTimer(this, "Timer1", 100, [this] { Timer1Timer(); });
  Timer2 = MakeTimer(this, "Timer2", 100, [this] { Timer2Timer(); });
}

TAboutBox::~TAboutBox() {
  // The marquee outlives this part of the box and still reports "done" as it goes.
  if (Marquee != nullptr) Marquee->OnDone = nullptr;
}

void TAboutBox::DoActivate() {
  qx::TForm::DoActivate();
  FormActivate();
}

void TAboutBox::LoadLines(const std::string& path) { Marquee->SetItems(FileLines(path)); }

void TAboutBox::EnsureMarquee() {
  if (Marquee != nullptr) return;
  Marquee = new qx::TMarquee(Client());
  Marquee->SetBevelOuter(qx::bvNone);
  Marquee->SetBevelWidth(0);
  Marquee->setFrameShape(QFrame::Box);
  QPalette p = Marquee->palette();
  p.setColor(QPalette::Window, Qt::white);
  Marquee->setPalette(p);
  Marquee->setAutoFillBackground(true);
  Marquee->OnDone = [this](qx::TMarquee*) { Timer1->SetEnabled(true); };
  Marquee->setGeometry(Panel2->geometry());
}

void TAboutBox::FormActivate() {
  EnsureMarquee();
  Marquee->setGeometry(Panel2->geometry());
  Marquee->show();
  Marquee->raise();
  // A program without its about.txt shows the box without text.
  LoadLines(eng::ProgramDirectory + "about.txt");
  Timer2->SetEnabled(true);
}

void TAboutBox::Timer2Timer() {
  Timer2->SetEnabled(false);
  Marquee->Activate();
}

void TAboutBox::Timer1Timer() {
  Timer1->SetEnabled(false);
  Marquee->Deactivate();
  SetModalResult(1);
}

void TAboutBox::OKButtonClick() {
  // Without text nothing scrolls and no "done" comes to close the box.
  if (Marquee != nullptr && Marquee->Active())
    Marquee->Deactivate();
  else
    SetModalResult(1);
}

void TAboutBox::BitBtn1Click() {
  EnsureMarquee();
  Marquee->Deactivate();
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  LoadLines(eng::ProgramDirectory + "about.txt");
  Timer2->SetEnabled(true);
}

void TAboutBox::BitBtn2Click() {
  EnsureMarquee();
  Marquee->Deactivate();
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  const std::string path = eng::ModelDirectory + "about.txt";
  if (FindPathAnyCase(path)) {
    LoadLines(path);
    Timer2->SetEnabled(true);
  } else {
    qx::ShowMessage(kNoApplicationAboutMessage);
  }
}

// ---- the application's windows --------------------------------------------------------------

TCloseForm& CloseForm() {
  static QPointer<TCloseForm> form;
  if (!form) form = new TCloseForm();
  return *form;
}

TAboutBox& AboutBox() {
  static QPointer<TAboutBox> form;
  if (!form) form = new TAboutBox();
  return *form;
}

int ShowClosingScreen() {
  TCloseForm& form = CloseForm();
  form.ExitOnDone = true;
  return form.ShowModal();
}
void ShowAboutBox() { AboutBox().ShowModal(); }

}  // namespace qx::shell
