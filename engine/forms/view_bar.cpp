/*
 * Runs a borderless bar of view buttons that stays on top and grows to the left as buttons are
 * added. A button and its list entry refer to each other, the button by pointer and the entry by
 * handle, and notices about freed objects and removed nodes cut the pointer in time. A click goes
 * through HandleClick, which picks a routine by the button's Kind; that routine opens the object's
 * window if needed and shows it. Windows outside the bar are reached through the current
 * ViewBarHost, with a default one standing in until a host is set. Leaving the program first waits
 * for a running computation, then asks about unsaved work.
 */
#include "engine/forms/view_bar.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/experiment_editor.h"
#include "engine/forms/project_editor.h"
#include "engine/log_switch.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "logclient/tracer.h"
#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/unsaved_work.h"
#include "skin/form_decorator.h"

namespace qx::engine {

namespace {

ViewBarHost* g_host = nullptr;
TGlobalForm<TIconsForm> g_iconsForm;

// The frame and icon sizes the bar is placed by.
constexpr int kSmallIconWidth = 16;
constexpr int kSmallIconHeight = 16;
constexpr int kFrameWidth = 4;
constexpr int kFrameHeight = 4;
// This height and the caption height go only into the log line of ResetBar; the placement does not
// use them.
constexpr int kEdgeHeight = 2;
constexpr int kCaptionHeight = 19;

constexpr int kButtonSize = 20;

// Glyph image of each button kind (-1: none).
int GlyphOfKind(int kind) {
  // The result is an index into ViewBarImages: kind 6 gives 8, the '?' tile. Kinds 1, 8 and 9
  // share tile 0, and a kind without a case gets -1, which SetButtonGlyph turns into an empty
  // icon.
  switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 8;
    case 7: return 10;
    case 8: return 0;
    case 9: return 0;
    case 10: return 6;
    case 11: return 11;
    case 12: return 12;
    case 13: return 13;
    case 14: return 12;
    case 15: return 14;
    default: return -1;
  }
}

// Makes a plain QToolButton, not a TIconButton, so Buttons() skips it and RemoveIconButtons leaves
// it on the bar. The x position of 0 is provisional: DoResize moves the button to the right end.
QToolButton* FixedButton(QWidget* parent, const std::string& hint, const char* letter) {
  auto* b = new QToolButton(parent);
  b->setToolTip(ToQ(hint));
  b->setStatusTip(ToQ(hint));
  b->setText(QString::fromLatin1(letter));
  b->setAutoRaise(true);
  b->setGeometry(0, 2, kButtonSize, kButtonSize);
  return b;
}

}  // namespace

// ---- host ------------------------------------------------------------------------------

bool ViewBarHost::DocumentIndexIcon(const BasicObject& document) {
  return CurrentDocumentIndexIconHost().ShowsIndexIcon(document);
}

std::string ViewBarHost::IniFileName() {
  const std::string program = ProgramFileName();
  // The settings file takes the program's own path with the extension replaced, so "tool.exe"
  // gives "tool.INI". Without a program name it is "qx.INI" in ProgramDirectory.
  return ChangeFileExt(program.empty() ? IncludeTrailingPathDelimiter(ProgramDirectory) + "qx" : program, ".INI");
}

void ViewBarHost::SettingsNotSaved(const std::string& error) { LogLine("***** " + error); }

void ViewBarHost::RestartProject() {
  SetBusyCursor(false);
  if (BasicObject* project = CurrentProject.Base()) project->Setup();
}

// The pointer is kept as it is and not owned: the host has to outlive its use here, or be
// withdrawn with a null pointer, which brings the defaults back.
void SetViewBarHost(ViewBarHost* host) { g_host = host; }

ViewBarHost& CurrentViewBarHost() {
  static ViewBarHost defaults;
  return g_host != nullptr ? *g_host : defaults;
}

// ---- buttons ---------------------------------------------------------------------------

namespace {
ViewButtonHandle NextButtonHandle() {
  // Numbers start at 1 and are not handed out again, so a handle kept after its button was deleted
  // cannot match a newer button, as a reused address could.
  static std::uintptr_t last = 0;
  return static_cast<ViewButtonHandle>(++last);
}
}  // namespace

TIconButton::TIconButton(QWidget* parent) : QToolButton(parent), Handle(NextButtonHandle()) {
  setAutoRaise(true);
  setIconSize(QSize(16, 16));
  // OnClick is looked up at the moment of the click, so it can be assigned after construction, as
  // AddIconButton does. A button without a handler ignores the click.
  QObject::connect(this, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(*this);
  });
}

std::string TIconButton::Hint() const { return FromQ(toolTip()); }

// Goes through Qt's own click, so a click made by the program changes the checked state and
// reaches OnClick just as the user's does.
void TIconButton::Click() { click(); }

const TImageList& ViewBarImages() {
  // Our own pictures: a tile with a letter per image.
  static const TImageList list = LetterTiles(
      {
        {QColor(0, 0, 160), 'V'},   {QColor(0, 128, 0), 'S'},   {QColor(0, 90, 160), 'D'},
        {QColor(90, 90, 90), 'O'},  {QColor(128, 0, 128), 'A'}, {QColor(0, 110, 200), 'W'},
        {QColor(160, 0, 0), 'R'},   {QColor(120, 60, 0), 'N'},  {QColor(0, 128, 128), '?'},
        {QColor(60, 60, 60), ' '},  {QColor(0, 90, 0), 'C'},    {QColor(128, 128, 0), 'T'},
        {QColor(0, 60, 200), 'H'},  {QColor(160, 0, 90), 'X'},  {QColor(200, 100, 0), 'I'},
        {QColor(60, 60, 160), ' '},
      },
      QColor(0xC0, 0xC0, 0xC0));
  return list;
}

// ---- the bar ---------------------------------------------------------------------------

TIconsForm::TIconsForm() : TEngineForm(fsStayOnTop) {
  SetBorderStyle(bsNone);
  SetOverWindowsBroughtForward(true);
  SetOverCaptions(true);
  SetStaysWithoutMainWindow(true);
  // Its buttons open windows: it takes no keys itself, and they go back
  // past it.
  SetUserWorksIn(false);
  SetTakesKeys(false);
  SetColor(clActiveCaption);
  SetCaption("View Bar");
  // The bar shows its hints whichever window is the active one: it is never
  // active itself while the user works in the views.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  // Exclusive, so checking one view button releases the one checked before. AddIconButton decides
  // which buttons join.
  viewGroup_ = new QButtonGroup(this);
  viewGroup_->setExclusive(true);
  EditButton = FixedButton(Client(), "Object Editor", "E");
  HelpButton = FixedButton(Client(), "Help System", "?");
  ExitButton = FixedButton(Client(), "Exit", "X");
  QObject::connect(EditButton, &QToolButton::clicked, this, [this] { ShowObjectEditor(EditButton); });
  QObject::connect(HelpButton, &QToolButton::clicked, this, [] { CurrentViewBarHost().ShowHelp(); });
  QObject::connect(ExitButton, &QToolButton::clicked, this, [this] { ExitButtonClick(ExitButton); });

  PopupMenu1 = new TPopupMenu(this);
  // The sizes are captured by value, but the host is looked up when the item is chosen, so the
  // menu also works with a host set after the bar was built.
  auto screenSize = [](int w, int h) { return [w, h] { CurrentViewBarHost().SetScreenSize(w, h); }; };
  auto appSize = [](int w, int h) { return [w, h] { CurrentViewBarHost().SetBackdropSize(w, h); }; };
  TMenuItem* app = PopupMenu1->Items()->Add("App Size");
  app->Add("Full Screen", [] { CurrentViewBarHost().SetBackdropSize(qx::ScreenWidth(), qx::ScreenHeight()); });
  app->Add("1024 x 768", appSize(1024, 768));
  app->Add("800 x 600", appSize(800, 600));
  app->Add("640 x 480", appSize(640, 480));
  app->Add("None", [] { CurrentViewBarHost().HideBackdrop(); });
  TMenuItem* mvs = PopupMenu1->Items()->Add("MVS Size");
  mvs->Add("Full Screen", [] { CurrentViewBarHost().SetScreenSize(qx::ScreenWidth(), qx::ScreenHeight()); });
  mvs->Add("1024 x 768", screenSize(1024, 768));
  mvs->Add("800 x 600", screenSize(800, 600));
  mvs->Add("640 x 480", screenSize(640, 480));
  TMenuItem* loc = PopupMenu1->Items()->Add("ViewBar Location");
  loc->Add("Top of MVS");
  loc->Add("Top of Screen");
  TMenuItem* tool = PopupMenu1->Items()->Add("ToolBar Location");
  tool->Add("Bottom of MVS");
  tool->Add("Bottom of Screen");
  tool->Add("Float");
  PopupMenu1->Items()->Add("Proj2");
  PopupMenu = PopupMenu1;

  // From here on ObjectFreeing and NodeRemoving can be called. The destructor takes back both
  // registrations, or the notices would reach a destroyed form.
  AddFreeListener(this);
  Lists().AddObserver(this);
  // Needs the three fixed buttons to exist already, because ApplyBounds ends in DoResize, which
  // moves them.
  ResetBar();
  // The bar stays over the other windows' captions: their buttons keep
  // clear of it.
  skin::SetCaptionCover(this);
}

TIconsForm::~TIconsForm() {
  // Another form may have taken over as caption cover or as project host in the meantime, so each
  // is cleared only while it is still this bar.
  if (skin::CaptionCover() == this) skin::SetCaptionCover(nullptr);
  if (&CurrentProjectViewBarHost() == this) SetProjectViewBarHost(nullptr);
  RemoveFreeListener(this);
  Lists().RemoveObserver(this);
  // The entries can outlive the bar, so none may keep the handle of a button that goes with it.
  // The handle is compared first because an entry may by now belong to another button.
  for (TIconButton* b : Buttons())
    if (b->ListObject1 != nullptr && b->ListObject1->Button == b->Handle)
      b->ListObject1->Button = ViewButtonHandle::None;
}

// Collects the buttons afresh from the client area's children, so no separate list has to be kept
// in step. The result is a copy, which lets RemoveIconButtons delete buttons while walking through
// it.
std::vector<TIconButton*> TIconsForm::Buttons() const {
  std::vector<TIconButton*> out;
  for (QObject* c : Client()->children())
    if (auto* b = dynamic_cast<TIconButton*>(c)) out.push_back(b);
  return out;
}

void TIconsForm::ApplyBounds() {
  // Over the main window's caption the bar ends left of its buttons (the
  // roll-up and system buttons), whatever the placement gave: they stay
  // within reach.
  left_ = CurrentViewBarHost().ClearOfMainCaptionButtons(left_, top_, width_, height_);
  SetBounds(left_, top_, width_, height_);
  DoResize();
}

void TIconsForm::MoveTo(int left, int top) {
  left_ = left;
  top_ = top;
  ApplyBounds();
}

// Widens the bar with its right edge held in place: left 900 and width 74 grown by 20 become 880
// and 94, both ending at 974. ApplyBounds may still shift the result away from the main window's
// caption buttons.
void TIconsForm::Grow(int n) {
  left_ -= n;
  width_ += n;
  ApplyBounds();
}

void TIconsForm::DoResize() {
  // The offsets count from the right end. At the empty bar's width of 74 the buttons stand at 7,
  // 27 and 52, and each added button's width opens up room to their left.
  EditButton->move(width_ - 67, 2);
  HelpButton->move(width_ - 47, 2);
  ExitButton->move(width_ - 22, 2);
  TEngineForm::DoResize();
}

void TIconsForm::RemoveIconButtons() {
  std::vector<TIconButton*> all = Buttons();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    TIconButton* b = *it;
    // Every reference to the button is dropped before the delete: the entry's handle, the default
    // button, the last sender and the group. Width and next position stay as they are; ResetBar
    // sets those back.
    if (b->ListObject1 != nullptr && b->ListObject1->Button == b->Handle)
      b->ListObject1->Button = ViewButtonHandle::None;
    if (DefaultViewButton == b->Handle) DefaultViewButton = ViewButtonHandle::None;
    if (ViewBarSender == b) ViewBarSender = nullptr;
    viewGroup_->removeButton(b);
    delete b;
  }
}

void TIconsForm::ResetBar() {
  height_ = 24;
  width_ = 74;
  if (LogEnabled)
    LogLine("border " + IntToStr(kEdgeHeight) + "," + IntToStr(kFrameHeight) + "," + IntToStr(kSmallIconHeight) +
            "," + IntToStr(kCaptionHeight));
  ViewBarHost& host = CurrentViewBarHost();
  // With a screen 1920 wide starting at 0 this gives 1920 - 74 - 48 - 4 - 11 = 1783, and the next
  // line makes it 1779. The bar then ends at 1853, before ApplyBounds has its say.
  left_ = host.ScreenLeft() + ScreenW() - width_ - 3 * kSmallIconWidth - kFrameWidth - 11;
  left_ -= 4;
  top_ = host.ScreenTop() + kFrameHeight + 2;
  buttonCount_ = 0;
  // The first view button starts at 2. Adding it grows the bar from 74 to 94, which moves the
  // editor button to 27, clear of the new button's end at 22.
  nextX_ = 2;
  ApplyBounds();
}

void TIconsForm::AddGap() {
  // Widening the bar and moving the next position by the same 5 pixels leaves the space between
  // the last button and the next one. The right edge stays, as in Grow.
  left_ -= 5;
  width_ += 5;
  nextX_ += 5;
  ApplyBounds();
}

ViewButtonHandle TIconsForm::AddButton(int kind, const std::string& hint, ListObject* entry) {
  return AddIconButton(kind, hint, entry)->Handle;
}

TIconButton* TIconsForm::AddIconButton(int kind, const std::string& hint, ListObject* entry) {
  // The bar grows before the button is placed, since a button of kind 1300 takes its position from
  // the new width. That kind also leaves nextX_ alone, so it uses up no place in the row.
  Grow(kind == 1300 ? 25 : 20);
  ++buttonCount_;
  auto* b = new TIconButton(Client());
  b->Kind = kind;
  if (kind == 1300) {
    b->setGeometry(width_ - kButtonSize, 2, kButtonSize, kButtonSize);
  } else {
    b->setGeometry(nextX_, 2, kButtonSize, kButtonSize);
    nextX_ += kButtonSize;
  }
  // Kind 11 switches the tool box and shows no view. Kept out of the group and not checkable, it
  // leaves the checked view button as it is.
  if (kind != 11) {
    b->GroupIndex = 1;
    b->setCheckable(true);
    viewGroup_->addButton(b);
  }
  b->Tag = 0;
  b->setToolTip(ToQ(hint));
  b->setStatusTip(ToQ(hint));
  if (entry != nullptr) {
    // Opened goes back to 0 so that DocumentClick builds the steps window on the first click. The
    // entry has to stay at its address while the button points to it; NodeRemoving and
    // ObjectFreeing end that link.
    entry->Opened = 0;
    b->ListObject1 = entry;
    entry->Button = b->Handle;
  }
  SetButtonGlyph(*b, GlyphOfKind(kind));
  if (kind != 1300) b->OnClick = [this](TIconButton& button) { HandleClick(button); };
  // Qt keeps a child hidden when it is added to a parent that is already visible, so it has to be
  // shown explicitly.
  b->show();
  return b;
}

void TIconsForm::ClickButton(TIconButton* button) {
  if (button != nullptr) button->Click();
}

// A handle of None, or one whose button is gone, resolves to null, and the call then does nothing.
void TIconsForm::ClickButton(ViewButtonHandle button) { ClickButton(ButtonOf(button)); }

TIconButton* TIconsForm::ButtonOf(ViewButtonHandle handle) const {
  if (handle == ViewButtonHandle::None) return nullptr;
  for (TIconButton* b : Buttons())
    if (b->Handle == handle) return b;
  return nullptr;
}

void TIconsForm::SetButtonGlyph(TIconButton& button, int image) {
  button.GlyphIndex = image;
  button.setIcon(image >= 0 ? ViewBarImages().Icon(image) : QIcon());
}

// ---- clicks ----------------------------------------------------------------------------

void TIconsForm::HandleClick(TIconButton& button) {
  CurrentViewBarHost().RestoreMainWindow();
  // ViewBarSender is set in the branch itself or in the routine it calls; help (6) and the tool
  // box switch (11) leave it unchanged. Kinds 3, 7, 10, 14 and 15 share DocumentClick, which tells
  // them apart by the document's Subtype rather than by Kind.
  switch (button.Kind) {
    case 1: ScreenClick(button); break;
    case 2: SpreadsheetClick(button); break;
    case 3:
    case 7:
    case 10:
    case 14:
    case 15: DocumentClick(button); break;
    case 4: ShowObjectEditor(&button); break;
    case 5: {
      BusyCursor busy;
      ViewBarSender = &button;
      CurrentViewBarHost().ShowApplicationManager();
      break;
    }
    case 6: CurrentViewBarHost().ShowHelp(); break;
    case 8: TimeViewClick(button); break;
    case 9: XYViewClick(button); break;
    case 11: ToolBoxToggle(button); break;
    case 12:
      ViewBarSender = &button;
      CurrentViewBarHost().HideToolBox();
      CurrentViewBarHost().ShowCommunications();
      break;
    case 13: ExitButtonClick(&button); break;
    default: break;
  }
}

void TIconsForm::ShowToolBoxUnlessHidden() {
  ViewBarHost& host = CurrentViewBarHost();
  // Back as it was: the window the user opened keeps the keys.
  TWindowRules::TQuietShow quiet;
  if (!host.ToolBoxKeepHidden()) host.ShowToolBox();
}

void TIconsForm::OpenView(BasicObject& view, ListObject* entry, bool autoScale) {
  ViewBarHost& host = CurrentViewBarHost();
  // Without an entry the view keeps its own style and size. With one, FullScreen equal to 1
  // overrides the stored rectangle with the whole screen.
  if (entry != nullptr) {
    view.FormStyle = entry->FormStyle;
    view.SetSize(entry->Left, entry->Top, entry->Right, entry->Bottom);
    if (entry->FullScreen == 1) host.SetViewWindowBounds(view, 0, 0, ScreenW(), ScreenH());
  }
  if (autoScale) host.AutoScale(view);
  // Setup comes last so that it runs with the style, the bounds and any automatic scale already in
  // place.
  view.Setup();
}

namespace {
// The object of a button's entry, when it still exists.
BasicObject* ButtonObject(const TIconButton& button) {
  if (button.ListObject1 == nullptr) return nullptr;
  BasicObject* obj = button.ListObject1->Item;
  // The entry may still hold the address of an object that no longer exists, so the pointer is
  // looked up in the registry before a caller uses it.
  return InRegistry(obj) ? obj : nullptr;
}
}  // namespace

void TIconsForm::ScreenClick(TIconButton& button) {
  BusyCursor busy;
  ViewBarSender = &button;
  ViewBarHost& host = CurrentViewBarHost();
  BasicObject* screen = ButtonObject(button);
  if (screen != nullptr) {
    if (CurrentScreen.Base() != screen) {
      CurrentScreen = screen;
      host.ShowScreen(*screen);
    }
    // The main window shows the screen: it comes to the front with the keys,
    // laid out anew or as it was.
    host.ShowMainWindow();
  }
  ShowToolBoxUnlessHidden();
  // The caption follows CurrentScreen, not the button: when the button's object is gone, it still
  // names the screen in force.
  if (CurrentScreen) host.SetMainCaption(CurrentScreen.Base()->ShortName);
}

void TIconsForm::SpreadsheetClick(TIconButton& button) {
  BusyCursor busy;
  ViewBarSender = &button;
  ViewBarHost& host = CurrentViewBarHost();
  BasicObject* sheet = ButtonObject(button);
  // Only an object of Subtype 2 gets a window here; for anything else the click does no more than
  // bring up the tool box.
  if (sheet != nullptr && sheet->Subtype == 2) {
    if (!host.ViewWindowExists(*sheet)) OpenView(*sheet, button.ListObject1, false);
    host.ShowViewWindow(*sheet);
  }
  ShowToolBoxUnlessHidden();
}

void TIconsForm::TimeViewClick(TIconButton& button) {
  BusyCursor busy;
  ViewBarSender = &button;
  BasicObject* view = ButtonObject(button);
  // A button whose object is gone ends here, before the tool box is touched, unlike in ScreenClick
  // and SpreadsheetClick.
  if (view == nullptr) return;
  if (!CurrentViewBarHost().ViewWindowExists(*view)) OpenView(*view, button.ListObject1, false);
  ShowToolBoxUnlessHidden();
  CurrentViewBarHost().ShowViewWindow(*view);
}

void TIconsForm::XYViewClick(TIconButton& button) {
  BusyCursor busy;
  ViewBarSender = &button;
  BasicObject* view = ButtonObject(button);
  if (view == nullptr) return;
  // The last argument asks for automatic scaling, which TimeViewClick does not do. It happens only
  // when the window is opened, so a click on a view already open leaves its scale alone.
  if (!CurrentViewBarHost().ViewWindowExists(*view)) OpenView(*view, button.ListObject1, true);
  ShowToolBoxUnlessHidden();
  // The window comes to the front whether it was just opened or lay under
  // others: the view's window, found by the program around the bar for
  // every kind of view.
  CurrentViewBarHost().ShowViewWindow(*view);
}

void TIconsForm::DocumentClick(TIconButton& button) {
  BusyCursor busy;
  ViewBarSender = &button;
  ViewBarHost& host = CurrentViewBarHost();
  BasicObject* doc = ButtonObject(button);
  ListObject* entry = button.ListObject1;
  if (doc == nullptr || entry == nullptr) return;
  doc->FormStyle = entry->FormStyle;
  doc->WindowState = entry->WindowState;
  // The document learns which button shows it by handle, so nothing dangles when the button is
  // deleted.
  doc->ViewButton = button.Handle;
  // The document's window shows and comes forward the way every form does:
  // shown while a modal window runs, it belongs to that one and comes up
  // above it; brought forward, the windows that stay above such windows
  // (the view bar, the tool box, a floating tool bar) stay above it, also
  // where no window manager keeps them there.
  auto show = [](QWidget* w) {
    if (w == nullptr) return;
    if (auto* form = dynamic_cast<TForm*>(w))
      form->Show();
    else
      w->show();
  };
  auto front = [&show](QWidget* w) {
    if (w == nullptr) return;
    show(w);
    if (auto* form = dynamic_cast<TForm*>(w)) {
      form->BringToFront();
      return;
    }
    w->raise();
    w->activateWindow();
  };
  const int mode = doc->Subtype;
  switch (mode) {
    case 1:
      // The host is asked whether the window exists, since Form1 is just this button's note of it.
      // The window can also exist before this button has noted it, and then Form1 is filled in
      // below without a second OpenView.
      if (host.DocumentWindow(*doc, 1) == nullptr) {
        OpenView(*doc, entry, false);
        button.Form1 = host.DocumentWindow(*doc, 1);
        if (!host.DocumentIndexIcon(*doc)) SetButtonGlyph(button, 5);
      }
      if (button.Form1 == nullptr) button.Form1 = host.DocumentWindow(*doc, 1);
      show(button.Form1);
      host.HideToolBox();
      front(button.Form1);
      break;
    case 3:
      // AddIconButton left Opened at 0, so the first click builds the steps window; once Opened is
      // 1, a click only brings forward the window held in Form1.
      if (entry->Opened == 0) {
        if (QWidget* w = host.OpenSteps(*doc, *entry)) {
          button.Form1 = w;
          show(w);
        }
      }
      front(button.Form1);
      break;
    case 4:
      if (host.DocumentWindow(*doc, 4) == nullptr) {
        OpenView(*doc, entry, false);
        button.Form1 = host.DocumentWindow(*doc, 4);
      }
      if (button.Form1 == nullptr) button.Form1 = host.DocumentWindow(*doc, 4);
      // This mode only shows its window; it is not passed to front() and the tool box stays as it
      // was.
      show(button.Form1);
      break;
    case 5:
      if (QWidget* w = host.DocumentWindow(*doc, 5)) {
        if (button.Form1 == nullptr) button.Form1 = w;
        show(button.Form1);
      } else {
        OpenView(*doc, entry, false);
        button.Form1 = host.DocumentWindow(*doc, 5);
        if (button.Form1 != nullptr) {
          show(button.Form1);
          // Pasting belongs to the opening alone. A later click finds the window in the first
          // branch and only shows it, so the content is not pasted twice.
          host.PasteChalkboard(*doc);
        }
      }
      break;
    case 6:
      // Nothing ever opens a window of this mode; bring forward what the
      // button holds, if anything.
      host.HideToolBox();
      front(button.Form1);
      break;
    default: break;
  }
  entry->Opened = 1;
}

void TIconsForm::ToolBoxToggle(TIconButton& button) {
  ViewBarHost& host = CurrentViewBarHost();
  // The host is asked at each click instead of keeping a flag here, so the switch stays right when
  // the tool box was opened or closed some other way.
  if (host.ToolBoxOnScreen())
    host.PutToolBoxAway();
  else
    host.ShowToolBox();
  button.setDown(false);
}

void TIconsForm::ShowObjectEditor(QObject* sender) {
  BusyCursor busy;
  ViewBarSender = sender;
  ViewBarHost& host = CurrentViewBarHost();
  host.ShowObjectEditor();
  ShowToolBoxUnlessHidden();
}

BasicObject* TIconsForm::AddWebBrowser(const std::string& url) {
  // The page is an ordinary document of Subtype 1 with its address in FileName, so DocumentClick
  // opens it like any other. Without a project, or when AddView yields no node, the button gets no
  // entry and the click on it opens nothing.
  BasicObject* doc = NewObject(ObjectType::Document);
  if (doc == nullptr) return nullptr;
  doc->Subtype = 1;
  doc->FileName = url;
  doc->Directory.clear();
  ListObject* entry = nullptr;
  if (ProjectObjectX* project = CurrentProject.Get()) {
    if (ListNode* node = project->AddView(doc)) {
      entry = node->Entry();
      // The placement of a new entry of the bar's own.
      *entry = ListObject(doc);
    }
  }
  // Must follow the assignment to the entry: AddIconButton writes the button's handle into it, and
  // overwriting the entry afterwards would lose that link.
  TIconButton* b = AddIconButton(3, doc->ShortName, entry);
  ClickButton(b);
  return doc;
}

void ResetViewBarSettings() { ViewBarDocked = true; }

void DockViewBar() {
  ViewBarDocked = true;
  CurrentViewBarHost().PlaceDockedBar();
}

// ---- exit ------------------------------------------------------------------------------

void TIconsForm::ExitButtonClick(QObject* sender) {
  GlobalTracer->SendString("Exit Button", "");
  if (ExpRunning) {
    // A "no" returns before anything has changed, so the computation runs on and the bar stays
    // docked.
    if (!AskYesNo(kExitWhileSolvingQuestion)) return;
    // The computation holds objects the exit would free: stop it, and go on
    // only once it has returned.
    StopIterations = 2;
    ViewBarDocked = false;
    ViewBarSender = sender;
    // The timer is a child of the form and normally goes with it; the guarded pointer covers a
    // tick that arrives when the form is already gone.
    QPointer<TIconsForm> self(this);
    auto* timer = new QTimer(this);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, this, [self, timer] {
      if (ExpRunning || !self) return;
      // The timer stops before FinishExit, which may ask the user something: a question that runs
      // its own event loop would let more ticks through and start the exit again.
      timer->stop();
      timer->deleteLater();
      self->FinishExit();
    });
    timer->start();
    return;
  }
  ViewBarDocked = false;
  ViewBarSender = sender;
  FinishExit();
}

void TIconsForm::FinishExit() {
  // The windows that hold work the user has not saved ask first (the report
  // writer's text, the chalkboard's paint); an answer that keeps the program
  // running ends the sequence, the bar docked again as before it.
  if (!AskToSaveWorkBeforeProgramEnds()) {
    DockViewBar();
    return;
  }
  ViewBarHost& host = CurrentViewBarHost();
  // A "cd" entry in the program's directory, in any letter case, means that the last model
  // directory is not written.
  if (!FindPathAnyCase(IncludeTrailingPathDelimiter(ProgramDirectory) + "cd")) {
    try {
      TIniFile ini(host.IniFileName());
      ini.WriteString("LastOpen", "LastFile1", ModelDirectory);
    } catch (const std::exception& e) {
      // A settings file that cannot be written does not hold up the exit: the error goes to the
      // host, whose default only logs it.
      host.SettingsNotSaved(e.what());
    }
  }
  host.ShowClosingScreen();
}

// ---- references ------------------------------------------------------------------------

void TIconsForm::ObjectFreeing(BasicObject& obj) {
  // A project also takes its built-in entries with it, and their Item may be some other object, so
  // these are searched as well. The cast only works while the ProjectObjectX part is alive, so the
  // notice has to come before that destructor ends.
  const ProjectObjectX* project =
      obj.TypeCode == ObjectType::Project ? dynamic_cast<const ProjectObjectX*>(&obj) : nullptr;
  for (TIconButton* b : Buttons()) {
    ListObject* e = b->ListObject1;
    if (e == nullptr) continue;
    bool gone = e->Item == &obj;
    if (!gone && project != nullptr)
      for (const auto& owned : project->BuiltInEntries()) gone = gone || owned.get() == e;
    // Only the link is cut. The button stays on the bar, and the click routines treat it as one
    // without an object.
    if (gone) b->ListObject1 = nullptr;
  }
}

void TIconsForm::NodeRemoving(ListNode& node) {
  ListObject* e = node.Entry();
  if (e == nullptr) return;
  // Here the entry itself goes away, so buttons are matched by the entry's address, whatever
  // object it lists.
  for (TIconButton* b : Buttons())
    if (b->ListObject1 == e) b->ListObject1 = nullptr;
}

TIconsForm* IconsForm() { return g_iconsForm.Get(); }
bool IconsFormExists() { return g_iconsForm.Exists(); }

void InstallViewBar() {
  // The bar itself serves as the project's host for view buttons; its destructor withdraws it
  // again if it is still the one set.
  SetProjectViewBarHost(IconsForm());
}

void InstallProjectWindows() {
  RegisterProjectWindows();
  RegisterExperimentWindows();
  InstallViewBar();
}

}  // namespace qx::engine
