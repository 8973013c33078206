#include "documents/help_window.h"

#include <QCursor>
#include <QFontDatabase>
#include <QResizeEvent>
#include <exception>
#include <filesystem>

#include "documents/document_fetcher.h"
#include "documents/toc_menu.h"
#include "documents/tool_buttons.h"
#include "documents/web_document_window.h"
#include "engine/directories.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "logclient/tracer.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/panel_alignment.h"
#include "platform/ui/printer.h"
#include "platform/ui/qt_text.h"
#include "shell/startup/startup.h"
#include "shell/startup/wiring.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"

namespace qx::documents {

namespace {

// "PageViewer Help": the help tabs are made without viewers.
constexpr int kNoViewersFeature = 27;
constexpr TColor kWhite = 0xFFFFFF;
constexpr int kStatusLineHeight = 25;

TGlobalForm<THelp1Form> g_help1Form;
std::function<std::vector<std::string>()> g_screenFonts;

std::vector<std::string> ScreenFonts() {
  if (g_screenFonts) return g_screenFonts();
  std::vector<std::string> fonts;
  for (const QString& family : QFontDatabase::families()) fonts.push_back(FromQ(family));
  return fonts;
}

bool ViewersOff() { return shell::Features[kNoViewersFeature - 1]; }

// The part of a help reference before its "|" and the part after it; a
// reference without "|" is both.
std::string PageOfReference(const std::string& reference) {
  const std::size_t bar = reference.find('|');
  return bar == std::string::npos ? reference : reference.substr(0, bar);
}
std::string TitleOfReference(const std::string& reference) {
  const std::size_t bar = reference.find('|');
  return bar == std::string::npos ? reference : reference.substr(bar + 1);
}

// The display settings a print or a colour scheme changes, on either a
// frame's viewer or the whole frame-set viewer.
struct TSchemeTarget {
  std::function<TColor()> Background;
  std::function<void(const TColorScheme&)> Apply;
  std::function<void()> Print;
};

TSchemeTarget SchemeTargetOf(html::TFrameSetViewer* frames, html::TPageViewerWidget* page) {
  TSchemeTarget t;
  if (page != nullptr) {
    t.Background = [page] { return page->DefBackground(); };
    t.Apply = [page](const TColorScheme& s) {
      page->DefFontColor = s.Font;
      page->SetDefHotSpotColor(s.Link);
      page->SetDefBackground(s.Background);
      page->SetDefVisitedLinkColor(s.Visited);
    };
    t.Print = [page] { page->Print(1, 9999); };
  } else {
    t.Background = [frames] { return frames->DefBackground(); };
    t.Apply = [frames](const TColorScheme& s) {
      frames->SetDefFontColor(s.Font);
      frames->SetDefHotSpotColor(s.Link);
      frames->SetDefBackground(s.Background);
      frames->SetDefVisitedLinkColor(s.Visited);
    };
    t.Print = [frames] { frames->Print(1, 9999); };
  }
  return t;
}

// Loads a help address ("FILE:///" and a path, loaded without that prefix)
// into V; a page that cannot load is reported and V keeps its page.
// A help tab's page. A page of the model application (a view's "Economics
// Help" names one in ModelDirectory) comes from the application's folder or
// archive, as its other documents do; every other page, and one the
// application does not hold, from the help book.
std::unique_ptr<TMemoryStream> HelpTabPage(const std::string& src) {
  const std::string& dir = engine::ModelDirectory;
  const std::string path = StartsText("FILE:///", src) ? src.substr(8) : src;
  if (!dir.empty() && path.size() > dir.size() && StartsText(dir, path)) {
    engine::FetchedDocument doc = FetchDocument(path, dir, engine::ArcFileName, engine::AppKey);
    if (!doc.Data.empty()) return std::make_unique<TMemoryStream>(std::move(doc.Data));
  }
  return BrowserX().HelpStreamRequest(src);
}

void LoadHelpAddress(html::TFrameSetViewer* v, const std::string& url) {
  try {
    v->LoadURL(StartsText("FILE:///", url) ? url.substr(8) : url);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

// What a print uses on a white page: black text, red links.
constexpr TColorScheme kPrintScheme{0x000000, 255, kWhite};

}  // namespace

std::string ChooseHelpFont(const std::vector<std::string>& screenFonts) {
  for (const char* name : {"Georgia", "Verdana", "Arial"})
    for (const std::string& f : screenFonts)
      if (SameText(f, name)) return name;
  return "MS Sans Serif";
}

void SetScreenFontsSource(std::function<std::vector<std::string>()> source) { g_screenFonts = std::move(source); }

THelpTabSheet::THelpTabSheet(QWidget* parent) : QWidget(parent) {}

void THelpTabSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void THelpTabSheet::Relayout() {
  const int w = width();
  const int h = height();
  const int status = StatusBar != nullptr && !StatusBar->isHidden() ? kStatusLineHeight : 0;
  if (Viewer != nullptr) Viewer->setGeometry(0, 0, w, std::max(0, h - status));
  if (StatusBar != nullptr) StatusBar->setGeometry(0, h - kStatusLineHeight, w, kStatusLineHeight);
}

THelp1Form::THelp1Form() {
  setObjectName("Help1Form");
  SetCaption(kHelpWindowCaption);
  SetFormStyle(fsStayOnTop);
  QWidget* client = Client();

  // The dock bar stands above the tool bar.
  oxDockBar1 = new ToxDockBar(client);
  oxDockBar1->setObjectName("oxDockBar1");
  oxDockBar1->SetCaption("Help Tools");
  oxDockBar1->SetDock(dkTop);
  struct Tool {
    const char* caption;
    const char* hint;
    void (THelp1Form::*command)();
  };
  const Tool tools[] = {
      {"New TOC", "New TOC", &THelp1Form::NewToc},
      {"Index", "Index", &THelp1Form::Index},
      {"Backward", "Backward", &THelp1Form::Previous},
      {"Forward", "Forward", &THelp1Form::Next},
      {"Reload", "Reload", &THelp1Form::Reload},
      {"H", "H", &THelp1Form::HButton},
      {"U", "U", nullptr},
      {"WWW", "WWW", &THelp1Form::WorldWideWeb},
      {"Load Local File", "Load Local File", &THelp1Form::LoadLocalFile},
      {"Print", "Print", &THelp1Form::PrintPage},
      {"New Index Tab", "New Index Tab", &THelp1Form::NewIndexTab},
      {"", "Context Help", &THelp1Form::OpenContextPage},
      {"Choose Book", "Choose Book", &THelp1Form::ChooseBook},
      {"Color Scheme", "Color Scheme", &THelp1Form::ColorScheme},
      {"Help", "Help", &THelp1Form::HelpOnHelp},
      {"Help", "Hide", &THelp1Form::Exit},
  };
  int x = 2;
  for (const Tool& t : tools) {
    // "U" does nothing, but is a button like the others.
    std::function<void()> click = [] {};
    if (t.command != nullptr) click = [this, command = t.command] { (this->*command)(); };
    skin::ToxGraphicButton* b = NewToolButton(oxDockBar1, "", t.hint, click, t.caption);
    b->move(x, 2);
    if (std::string(t.hint) == "Context Help") contextButton_ = b;
    x += b->width() + 1;
  }
  oxDockBar1->Loaded();

  BvToolbar1 = new TBvToolbar(client);
  BvToolbar1->setObjectName("BvToolbar1");
  BvToolbar1->SetShowDivider(false);
  BvToolbar1->SetBorderInner(fsNone);
  BvToolbar1->SetBorderOuter(fsNone);
  BvToolbar1->SetBorderSides(SideBit(sdTop));
  BvToolbar1->SetBorderWidth(0);
  BvToolbar1->SetFrameSides(kNoSides);
  // 25 by 25 glyph buttons; the caption is kept for the hint only.
  auto button = [this](const char* name, const char* caption, const char* picture, void (THelp1Form::*command)()) {
    auto* b = new TBvToolbarButton(BvToolbar1);
    b->setObjectName(name);
    b->SetGlyph(TwoStateGlyph(picture));
    b->SetNumGlyphs(2);
    b->SetCaption(caption);
    b->SetShowCaption(false);
    b->IgnoreActionCaption = true;
    b->SetHint(caption);
    b->SetBounds(0, 0, 25, 25);
    b->OnClick = [this, command] { (this->*command)(); };
    return b;
  };
  auto spacer = [this](const char* name) {
    auto* s = new TBvSpacer(BvToolbar1);
    s->setObjectName(name);
    s->SetGrooved(true);
  };
  BtnNew = button("BtnNew", "New", "new", &THelp1Form::NewIndexTab);
  BtnOpen = button("BtnOpen", "Open", "open", &THelp1Form::OpenContextPage);
  spacer("BvSpacer");
  // The title of the context page: bold 13-pixel Arial.
  BvLabel1 = new TBvLabel(BvToolbar1, "");
  BvLabel1->setObjectName("BvLabel1");
  BvLabel1->SetAutoSize(false);
  BvLabel1->SetBounds(0, 0, 196, 16);
  TFont title;
  title.Name = "Arial";
  title.Height = -13;
  title.Style = fsBold;
  title.Color = clWindowText;
  BvLabel1->SetFont(title);
  BvLabel1->SetFrameSides(kNoSides);
  BvLabel1->SetTextStyle(tsNormal);
  spacer("BvSpacer1");
  BtnPrevious = button("BtnPrevious", "Previous", "back", &THelp1Form::Previous);
  BtnNext = button("BtnNext", "Next", "forward", &THelp1Form::Next);
  spacer("BvSpacer2");
  BtnPrint = button("BtnPrint", "Print", "print", &THelp1Form::PrintPage);
  spacer("BvSpacer3");
  BtnExit = button("BtnExit", "Exit", "exit", &THelp1Form::Exit);
  BvToolbar1->SetAlign(alTop);
  SetWidgetAlign(BvToolbar1, alTop);

  // The tabs wrap into as many rows as the window's width needs.
  PageControl1 = new TMultiLineTabWidget(client);
  PageControl1->setObjectName("PageControl1");
  // The first page holds only hidden controls and shows no tab.
  auto* hidden = new QWidget;
  hidden->setObjectName("NewTabs");
  PageControl1->addTab(hidden, "New Tabs");
  PageControl1->setTabVisible(0, false);
  SetWidgetAlign(PageControl1, alClient);

  // The marked entry of a contents menu shows the first picture.
  ImageList1.Add(QIcon(QPixmap::fromImage(ToolPicture("mark"))));
  oxPopupMenu1 = new skin::ToxPopupMenu(this);
  oxPopupMenu1->SetImageList(&ImageList1);
  oxPopupMenu1->SetStyle(skin::oxmWin97);
  oxPopupMenu1->SetOptions(skin::oxmBanner | skin::oxmBackground | skin::oxmMultiLine |
                           skin::oxmUseTagAsImageIndex);
  oxPopupMenu1->SetColor(clYellow);
  oxPopupMenu1->Background().SetStyle(skin::oxmHorzGradient);
  oxPopupMenu1->Background().SetGradient(clWhite);
  oxPopupMenu1->Banner().SetColor(clBlue);
  oxPopupMenu1->Banner().SetGradient(clWhite);
  oxPopupMenu2 = new skin::ToxPopupMenu(this);
  for (const char* font : {"Georgia", "Verdana", "Arial", "MS Sans Serif"})
    oxPopupMenu2->Items()->Add(font, [this, name = std::string(font)] {
      if (current_ != nullptr && current_->Viewer != nullptr) current_->Viewer->SetDefFontName(name);
    });

  oxForm1 = new skin::ToxForm(this);
  skin::ApplyFormDecoratorSettings(*oxForm1, kHelpWindowCaption, skin::CaptionButtonBit(skin::oxbCustom),
                                   {"F;;;Font", "@;;;", "+;;;"});
  oxForm1->OnButtonClick = [this](skin::ToxForm*, const std::string& caption) {
    if (caption == "F") FontMenu();
    if (caption == "@") ToggleStatusLine();
    if (caption == "+") ToggleDockBar();
  };
  oxForm1->Loaded();
  SetCaption(kHelpWindowCaption);

  OnActivate = [this] { Activated(); };
  // Escape puts the window away as Exit does (a modal run ends as every
  // modal window's does).
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    // The menu key and Shift+F10 open the page's pop-up menu as the right
    // button does, at the page's top left.
    if (auto* active = dynamic_cast<THelpTabSheet*>(PageControl1->currentWidget());
        active && active->Menu && OpensPopupMenu(key, shift)) {
      key = 0;
      const QPoint g = active->mapToGlobal(QPoint(24, 24));
      active->Menu->Popup(g.x(), g.y());
      return;
    }
    if (key != Qt::Key_Escape || InModal() || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
      return;
    key = 0;
    Exit();
  };
  OnShow = [this] {
    if (!shell::DeveloperMachine) oxDockBar1->setVisible(false);
  };
  SetBounds(0, 0, ScreenWidth(), ScreenHeight());
}

THelp1Form::~THelp1Form() = default;

int THelp1Form::HelpTabCount() const { return PageControl1->count() - 1; }

THelpTabSheet* THelp1Form::HelpTab(int index) const {
  if (index < 0 || index >= HelpTabCount()) return nullptr;
  return static_cast<THelpTabSheet*>(PageControl1->widget(index + 1));
}

THelpTabSheet* THelp1Form::ActiveMadeCurrent() {
  if (HelpTabCount() < 1) return nullptr;
  auto* active = dynamic_cast<THelpTabSheet*>(PageControl1->currentWidget());
  if (active != nullptr) current_ = active;
  return active;
}

TBvToolbarButton* THelp1Form::ToolButton(const std::string& caption) const {
  for (TBvToolbarButton* b : BvToolbar1->findChildren<TBvToolbarButton*>())
    if (b->Hint() == caption) return b;
  return nullptr;
}

skin::ToxGraphicButton* THelp1Form::DockButton(const std::string& hint) const {
  for (skin::ToxGraphicButton* b : oxDockBar1->findChildren<skin::ToxGraphicButton*>())
    if (b->Hint() == hint) return b;
  return nullptr;
}

void THelp1Form::OpenHelpTab(const std::string& url, const std::string& pageName) {
  GlobalTracer->SendString("OpenHelpTab", url);
  auto* tab = new THelpTabSheet(nullptr);
  tab->setObjectName("HelpTab");
  const int index = PageControl1->addTab(tab, ToQ(pageName));
  PageControl1->setCurrentIndex(index);
  current_ = tab;
  if (!ViewersOff()) {
    auto* v = new html::TFrameSetViewer(tab);
    tab->Viewer = v;
    v->SetNoSelect(true);
    v->SetViewImages(true);
    v->SetHistoryMaxCount(50);
    v->SetDefFontName(ChooseHelpFont(ScreenFonts()));
    v->SetDefFontSize(10);
    v->SetDefBackground(kWhite);
    v->SetDefFontColor(0);
    v->SetDefHotSpotColor(255);
    v->OnStreamRequest = [this, tab](html::TFrameSet*, const std::string& src, TStream*& stream) {
      TabPageRequest(*tab, src, stream);
    };
    v->OnImageRequest = [this, tab](void*, const std::string& src, TStream*& stream) {
      TabImageRequest(*tab, src, stream);
    };
    v->OnProcessing = [this, tab](html::TFrameSetViewer*, bool on) {
      if (!on) TabProcessed(*tab);
    };
    v->OnRightClick = [tab](html::TPageViewer*, const html::TRightClickParameters&) {
      const QPoint at = QCursor::pos();
      tab->Menu->Popup(at.x(), at.y());
    };
    v->ViewerEventsChanged();
    tab->StatusBar = new TBvStatusBar(tab);
    tab->StatusBar->SetSimpleStatus(true);
    tab->StatusBar->SetShowSizeGrip(false);
    tab->StatusBar->setVisible(false);
  }
  tab->Menu = new skin::ToxPopupMenu(tab);
  tab->Menu->SetImageList(&ImageList1);
  tab->Menu->SetCaption("xx");
  tab->Menu->Items()->SetCaption("xx");
  tab->Menu->SetColor(0xFF0000);
  tab->Menu->SetStyle(skin::oxmWin97);
  tab->Menu->Banner().SetStyle(skin::oxmSolid);
  tab->Menu->Banner().SetColor(0xFF0000);
  tab->Menu->Banner().SetGradient(0x00FFFF);
  tab->Menu->Banner().SetVertical(true);
  tab->Menu->Background().SetStyle(skin::oxmHorzGradient);
  tab->Menu->Background().SetGradient(clWhite);
  tab->Menu->SetOptions(skin::oxmBackground | skin::oxmMultiLine);
  BuildTocMenu(*tab->Menu->Items(), engine::HelpDirectory + "index.htm", [this](TMenuItem& item) { TocItemClick(item); });
  tab->Menu->OnPopup = [this, tab] { TabMenuOpening(*tab); };
  if (tab->Viewer != nullptr) tab->Viewer->show();
  tab->Relayout();
  if (tab->Viewer != nullptr) {
    LoadHelpAddress(tab->Viewer, url);
    tab->Viewer->SetHistoryMaxCount(50);
  }
}

void THelp1Form::OpenHelpPage(const std::string& dir, const std::string& pageName) {
  std::string url;
  GetFileURL(dir, pageName, url);
  OpenHelpTab(url, pageName);
}

// Web addresses never load here: they open in the program registered for
// them, and the tab keeps its page.
void THelp1Form::TabPageRequest(THelpTabSheet& tab, const std::string& src, TStream*& stream) {
  stream = nullptr;
  tab.PageStream.reset();
  if (UpperCase(src).find("HTTP://") != std::string::npos) {
    LaunchLink(src);
    return;
  }
  tab.PageStream = HelpTabPage(src);
  if (tab.PageStream) stream = tab.PageStream.get();
}

void THelp1Form::TabImageRequest(THelpTabSheet& tab, const std::string& src, TStream*& stream) {
  stream = nullptr;
  tab.ImageStream = BrowserX().HelpImageRequest(src);
  if (tab.ImageStream) stream = tab.ImageStream.get();
}

void THelp1Form::TabProcessed(THelpTabSheet& tab) {
  html::TFrameSetViewer* v = tab.Viewer;
  if (v == nullptr) return;
  html::TPageViewerWidget* main = v->GetViewerOfFrame("main");
  const std::string title = main != nullptr ? main->GetDocumentTitle() : v->GetDocumentTitle();
  const int index = PageControl1->indexOf(&tab);
  if (index >= 0) PageControl1->setTabText(index, ToQ(title));
  if (current_ != nullptr && current_->StatusBar != nullptr)
    current_->StatusBar->SetSimpleCaption(v->GetDocumentTitle() + "  " + v->GetClickedURL() + "  " +
                                          v->GetCurrentFile());
}

void THelp1Form::TocItemClick(TMenuItem& item) {
  const std::string target = item.Hint();
  if (target.empty()) return;
  topic_ = target;
  auto* active = dynamic_cast<THelpTabSheet*>(PageControl1->currentWidget());
  if (active == nullptr || active->Viewer == nullptr) return;
  std::string url;
  GetFileURL(engine::HelpDirectory, target, url);
  LoadHelpAddress(active->Viewer, url);
}

void THelp1Form::TabMenuOpening(THelpTabSheet& tab) {
  if (tab.Viewer == nullptr) return;
  std::string clicked = tab.Viewer->GetClickedURL();
  const std::size_t slash = clicked.rfind('/');
  if (slash != std::string::npos) clicked.erase(0, slash + 1);
  topic_ = clicked;
  bool found = false;
  CheckTocItems(UpperCase(clicked), *tab.Menu->Items(), found);
}

void THelp1Form::Activated() {
  shell::TViewWindowHost& host = shell::CurrentViewWindowHost();
  if (host.ToolBoxVisible()) host.HideToolBox();
  const std::string title = TitleOfReference(shell::HelpPage);
  BvLabel1->SetCaption(title);
  if (contextButton_ != nullptr) {
    contextButton_->SetCaption(title);
    FitToolButton(contextButton_);
    oxDockBar1->Realign();
  }
  topic_ = shell::ViewHelpTopic;
}

void THelp1Form::OpenContextPage() {
  const std::string page = PageOfReference(shell::HelpPage);
  std::string url;
  GetFileURL(engine::HelpDirectory, page, url);
  GlobalTracer->SendMsg("context sensitive help " + url);
  OpenHelpTab(url, page);
}

void THelp1Form::ShowContextPage() {
  const std::string page = PageOfReference(shell::HelpPage);
  if (page.empty()) return;
  // A tab already on that page comes to the front rather than a second copy.
  const std::string wanted = UpperCase(page);
  for (int i = 0; i < HelpTabCount(); ++i) {
    THelpTabSheet* tab = HelpTab(i);
    if (tab->Viewer == nullptr) continue;
    std::string file = tab->Viewer->GetCurrentFile();
    const std::size_t cut = file.find_last_of("/\\");
    if (cut != std::string::npos) file.erase(0, cut + 1);
    if (UpperCase(file) != wanted) continue;
    PageControl1->setCurrentWidget(tab);
    current_ = tab;
    return;
  }
  OpenContextPage();
}

void THelp1Form::NewIndexTab() { OpenHelpPage(engine::HelpDirectory, "frames1.htm"); }

void THelp1Form::HelpOnHelp() {
  std::string url;
  GetFileURL(engine::HelpDirectory, "help1.htm", url);
  OpenHelpTab(url, "helphelp.htm");
}

void THelp1Form::Previous() {
  THelpTabSheet* tab = ActiveMadeCurrent();
  if (tab != nullptr && tab->Viewer != nullptr) tab->Viewer->GoBack();
}

void THelp1Form::Next() {
  THelpTabSheet* tab = ActiveMadeCurrent();
  if (tab != nullptr && tab->Viewer != nullptr) tab->Viewer->GoForward();
}

void THelp1Form::Reload() {
  THelpTabSheet* tab = ActiveMadeCurrent();
  if (tab != nullptr && tab->Viewer != nullptr) tab->Viewer->Reload();
}

void THelp1Form::Index() {
  THelpTabSheet* tab = ActiveMadeCurrent();
  if (tab == nullptr || tab->Viewer == nullptr) return;
  std::string url;
  GetFileURL(engine::HelpDirectory, "frames1.htm", url);
  LoadHelpAddress(tab->Viewer, url);
}

void THelp1Form::NewToc() {
  if (HelpTabCount() < 1) return;
  auto* active = dynamic_cast<THelpTabSheet*>(PageControl1->currentWidget());
  if (active == nullptr || active->Viewer == nullptr) return;
  std::string file = active->Viewer->GetCurrentFile();
  // A page reached through a link is known by the name the link gave, which
  // the help book resolves against the help folder.
  if (!file.empty() && !std::filesystem::path(file).is_absolute() && file.find(':') == std::string::npos)
    file = engine::HelpDirectory + file;
  oxPopupMenu1->Items()->Clear();
  oxPopupMenu1->Items()->SetCaption("Test");
  BuildTocMenu(*oxPopupMenu1->Items(), file, [this](TMenuItem& item) { TocItemClick(item); });
  const std::size_t cut = file.find_last_of("/\\");
  bool found = false;
  CheckTocItems(UpperCase(cut == std::string::npos ? file : file.substr(cut + 1)), *oxPopupMenu1->Items(), found);
  // Without a list there is nothing to choose: no menu.
  if (oxPopupMenu1->Items()->Count() > 0) oxPopupMenu1->Popup(50, 50);
}

void THelp1Form::LoadLocalFile() {
  if (current_ == nullptr || current_->Viewer == nullptr) return;
  TFileDialogRequest request;
  request.Filter = "html|*.htm";
  request.InitialDir = engine::HelpDirectory;
  std::string name;
  if (!Interaction().OpenFileName(request, name)) return;
  try {
    current_->Viewer->LoadFromFile(name);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

// A page printed from the dark scheme prints light and returns to dark.
// The page's text takes its colour when it is read: it is read again in
// each scheme.
void THelp1Form::PrintPage() {
  if (HelpTabCount() < 1 || current_ == nullptr || current_->Viewer == nullptr) return;
  html::TFrameSetViewer* v = current_->Viewer;
  auto target = [v] {
    html::TPageViewerWidget* page = v->GetViewerOfFrame("main");
    if (page == nullptr) page = v->GetViewerOfFrame("main2");
    return SchemeTargetOf(v, page);
  };
  // Where it prints: a printer, or a PDF file named after the page.
  if (!ChoosePrinter(v->GetDocumentTitle())) return;
  const bool dark = target().Background() != kWhite;
  auto scheme = [&](const TColorScheme& s) {
    target().Apply(s);
    v->Reload();
  };
  if (dark) scheme(kPrintScheme);
  try {
    target().Print();
  } catch (const std::exception& e) {
    if (dark) scheme(kBlackScheme);
    ShowMessage(e.what());
    return;
  }
  if (dark) scheme(kBlackScheme);
}

void THelp1Form::ColorScheme() {
  if (current_ == nullptr || current_->Viewer == nullptr) return;
  html::TFrameSetViewer* v = current_->Viewer;
  const TSchemeTarget target = SchemeTargetOf(v, nullptr);
  // Back from the dark scheme, the white one: black text, blue links.
  target.Apply(target.Background() != kWhite ? kWhiteScheme : kBlackScheme);
  // The page's text took its colour when it was read: it is read again in
  // the new colours.
  v->Reload();
}

void THelp1Form::FontMenu() { oxPopupMenu2->Popup(100, 100); }

void THelp1Form::ToggleStatusLine() {
  THelpTabSheet* tab = ActiveMadeCurrent();
  if (tab == nullptr || tab->StatusBar == nullptr) return;
  tab->StatusBar->setVisible(tab->StatusBar->isHidden());
  tab->Relayout();
}

void THelp1Form::ToggleDockBar() { oxDockBar1->setVisible(oxDockBar1->isHidden()); }

void THelp1Form::HButton() {
  if (HelpTabCount() >= 1) ShowMessage(kHelpNotEnabled);
}

void THelp1Form::WorldWideWeb() {
  if (!ViewersOff()) ShowMessage(kHelpLockedToFolder);
}

void THelp1Form::ChooseBook() { ShowMessage(kHelpOneManual); }

void THelp1Form::Exit() { Hide(); }

void THelp1Form::GiveKeysToThePage() {
  auto* tab = dynamic_cast<THelpTabSheet*>(PageControl1->currentWidget());
  if (tab != nullptr && tab->Viewer != nullptr) tab->Viewer->GiveKeysToThePageShown();
}

THelp1Form* Help1Form() { return g_help1Form.IfExists(); }

// Every road that shows the help ends with the keys on the page it shows
// (the window, hidden or new, would give them to the first control of its
// tab order, or to what had them before it was put away).
THelp1Form& ShowHelpWindow() {
  TBusyCursor busy;
  THelp1Form* form = g_help1Form.Get();
  form->Show();
  form->GiveKeysToThePage();
  return *form;
}

THelp1Form& ShowContextHelp() {
  THelp1Form& form = ShowHelpWindow();
  form.ShowContextPage();
  form.GiveKeysToThePage();
  return form;
}

int ShowContextHelpModally() {
  THelp1Form* form = nullptr;
  {
    TBusyCursor busy;
    form = g_help1Form.Get();
    // A window on the screen cannot turn modal while it shows.
    if (form->isVisible()) form->Hide();
    form->ShowContextPage();
    form->GiveKeysToThePage();
  }
  return form->ShowModal();
}

// A page that cannot be found opens no tab (and no help window): one
// message says so, over the window the user works in.
void OpenHelpPage(const std::string& dir, const std::string& pageName) {
  std::string url;
  GetFileURL(dir, pageName, url);
  if (!ViewersOff() && UpperCase(url).find("HTTP://") == std::string::npos &&
      !HelpTabPage(StartsText("FILE:///", url) ? url.substr(8) : url)) {
    ShowMessage(HelpPageMissingMessage(dir + pageName));
    return;
  }
  THelp1Form& form = ShowHelpWindow();
  form.OpenHelpPage(dir, pageName);
  form.GiveKeysToThePage();
}

void RegisterHelpWindow() {
  shell::HelpWindow = [] { ShowContextHelp(); };
  shell::HelpPageWindow = [](const std::string& dir, const std::string& page) { OpenHelpPage(dir, page); };
}

}  // namespace qx::documents
