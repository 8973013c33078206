/*
 * Gives a document of the web mode a browser window and connects that window to the model. A
 * document object makes its window when it is first sized, and its set-up then has the window read
 * the display settings, work out the address and load the page. From there the HTML viewer drives
 * things through callbacks: pages and pictures come through one request object, which fetches by
 * way of the window's own check, while link clicks are either carried out as window commands or
 * passed to an installable host. Document and window point at each other, so whichever goes first
 * has to clear the other's pointer. Registration at the end makes this document class the one the
 * shell creates.
 */
#include "documents/web_document_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "documents/discussion_wizard.h"
#include "documents/document_fetcher.h"
#include "documents/document_settings_forms.h"
#include "documents/history_window.h"
#include "documents/report_writer.h"
#include "documents/toc_menu.h"
#include "documents/tool_buttons.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/forms_environment.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "html/image_fetch.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/panel_alignment.h"
#include "platform/ui/printer.h"
#include "shell/document_objects/document_windows.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"

namespace qx::documents {

namespace {

// Serves whenever no host has been installed, so CurrentWebWindowHost can return a reference and
// its callers need no null check.
TWebWindowHost defaultWebWindowHost;
TWebWindowHost* installedWebWindowHost = nullptr;

// Succeeds when the whole trimmed text is a number: "14" gives 14, while "14px" is refused because
// reading stops before the end. In that second case value has already been set to 14, so callers
// must look at the result before using it.
bool ParseInt(const std::string& text, int& value) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, value);
  return ec == std::errc() && p == end;
}

// A colour as the settings write it: a colour name ("clRed") or a number
// (decimal, or hexadecimal after "$" or "0x").
bool StringToColor(const std::string& text, TColor& color) {
  struct Named {
    const char* name;
    TColor value;
  };
  // The lowest byte is red and the highest of the three is blue, the reverse of HTML notation:
  // clRed is 0x0000FF and clNavy, a dark blue, is 0x800000.
  static constexpr std::array<Named, 16> names{{{"clBlack", 0x000000},
                                                {"clMaroon", 0x000080},
                                                {"clGreen", 0x008000},
                                                {"clOlive", 0x008080},
                                                {"clNavy", 0x800000},
                                                {"clPurple", 0x800080},
                                                {"clTeal", 0x808000},
                                                {"clGray", 0x808080},
                                                {"clSilver", 0xC0C0C0},
                                                {"clRed", 0x0000FF},
                                                {"clLime", 0x00FF00},
                                                {"clYellow", 0x00FFFF},
                                                {"clBlue", 0xFF0000},
                                                {"clFuchsia", 0xFF00FF},
                                                {"clAqua", 0xFFFF00},
                                                {"clWhite", 0xFFFFFF}}};
  const std::string t = TrimBlanks(text);
  for (const Named& n : names)
    if (SameText(t, n.name)) {
      color = n.value;
      return true;
    }
  std::string digits = t;
  int base = 10;
  // The prefix is cut off because from_chars does not accept one: "$0000FF" becomes "0000FF" in
  // base 16, which is 255, the same value as clRed. A bare "0x" has too few characters for the
  // second branch, stays decimal and is refused at the "x".
  if (!digits.empty() && digits[0] == '$') {
    digits.erase(0, 1);
    base = 16;
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
    base = 16;
  }
  if (digits.empty()) return false;
  // Held in 64 bits so that values up to 0xFFFFFFFF can be read and compared; a signed 32-bit
  // number would overflow above 0x7FFFFFFF.
  std::int64_t v = 0;
  const char* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, v, base);
  // color is left as it was on each refusal, and ParseFontSpec relies on that to keep the earlier
  // colour.
  if (ec != std::errc() || p != end || v < 0 || v > 0xFFFFFFFF) return false;
  color = static_cast<TColor>(v);
  return true;
}

bool DropFilePrefix(std::string& address) {
  if (!StartsText("FILE:///", address)) return false;
  address.erase(0, 8);
  // The address of a local file keeps its root.
  if (address.empty() || address[0] != '/') address.insert(0, "/");
  return true;
}

std::string Upper(std::string s) {
  // The step through unsigned char is required: toupper is undefined for the negative values that
  // bytes above 127 have where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The document whose window is a web document window.
class WebDocumentObject : public shell::DocumentObject {
 public:
  // Deleting the web window calls back into CloseForms through the window's document pointer, so
  // it has to happen here, while this object is still whole.
  ~WebDocumentObject() override {
    if (form_) delete form_.data();
    if (report_) delete report_.data();
    shell::ForgetModeWindows(*this);
  }
  void SetSize(double left, double top, double right, double bottom) override {
    if (Subtype == shell::DocumentMode::Report) {
      // A report document's window is the report writer, made on first use.
      GlobalTracer->SendString("SetSize", ShortName);
      // Remembered before the window is made, because Place gives the document's window style to a
      // new window only. On later calls the existing window is reused and moved.
      const bool made = !report_;
      if (made) OpenReportWindow(*this, report_);
      Place(*report_, left, top, right, bottom, made);
      return;
    }
    if (Subtype != shell::DocumentMode::Web) {
      // Modes other than web and report keep the base behaviour first; the shell then opens the
      // window for the mode, and the place is logged only if it did.
      DocumentObject::SetSize(left, top, right, bottom);
      if (shell::OpenModeWindow(*this, Subtype, left, top, right, bottom))
        LogSetDimensions(shell::PixelsOfFractions({left, top, right, bottom}, shell::CurrentViewArea(), false));
      return;
    }
    GlobalTracer->SendString("SetSize", ShortName);
    const bool made = !form_;
    if (made) form_ = new TWeb1Form(this);
    Place(*form_, left, top, right, bottom, made);
  }
  // The set-up loads the document's page into its window.
  void Setup() override {
    // The page is loaded into a window that SetSize has already made. A set-up that comes before
    // the first SetSize finds form_ and report_ null and loads nothing.
    DocumentObject::Setup();
    if (Subtype == shell::DocumentMode::Web && form_) form_->OpenDocument();
    if (Subtype == shell::DocumentMode::Report && report_) report_->OpenDocument();
  }
  void GetSize(double& left, double& top, double& right, double& bottom) override {
    // The window of the document's mode; a chalkboard's is the documents
    // subsystem's board.
    TForm* w = nullptr;
    switch (Subtype) {
      case shell::DocumentMode::Web: w = form_.data(); break;
      case shell::DocumentMode::Report: w = report_.data(); break;
      default: w = dynamic_cast<TForm*>(shell::DocumentWindowOf(*this, Subtype)); break;
    }
    // Without a window the four values stay as the caller passed them, so a caller should give
    // them starting values, as EditDocumentPlacement does.
    if (w == nullptr) return;
    // The last argument says whether the window lies inside the main window, the same distinction
    // Place makes when it turns fractions into pixels. Both directions must agree, or a window
    // would shift each time its place is read and set again.
    const shell::TFractions f = shell::FractionsOfPixels({w->Left(), w->Top(), w->Width(), w->Height()},
                                                         shell::CurrentViewArea(), w->FormStyle() == fsMDIChild);
    left = f.Left, top = f.Top, right = f.Right, bottom = f.Bottom;
    engine::LogLine("DOC Get Dimensions " + FixedText(left, 10, 3) + FixedText(top, 10, 3) + FixedText(right, 10, 3) +
                    FixedText(bottom, 10, 3));
  }
  void Specify() override {
    switch (Subtype) {
      // Goes by way of the host so that an installed host can put its own dialog in place. The
      // default host comes back to this object through Forms().
      case shell::DocumentMode::Web: CurrentWebWindowHost().Specify(*this); break;
      case shell::DocumentMode::Report:
      case shell::DocumentMode::Chalkboard: forms_.Specify(*this); break;
      default: DocumentObject::Specify(); break;
    }
  }
  TDocumentForms& Forms() { return forms_; }
  // Drops the pointers without deleting anything. The web window calls this while it is closing or
  // being destroyed, and a delete here would hit a window that is already on its way out.
  void CloseForms() override {
    form_ = nullptr;
    report_ = nullptr;
    ViewOpen = 0;
  }
  void FreeMemory() override {
    if (form_) delete form_.data();
    if (report_) delete report_.data();
    form_ = nullptr;
    report_ = nullptr;
    shell::ForgetModeWindows(*this);
    ViewOpen = 0;
  }
  TWeb1Form* Form() const { return form_; }
  TRichEditForm* Report() const { return report_; }

 private:
  // Places and shows the document's window; a window just made takes the
  // document's window style first.  A web window whose document says
  // "Maximize" (window state 2) shows maximised, at its place once it is
  // restored; any other shows at its place.
  void Place(TForm& window, double left, double top, double right, double bottom, bool made) {
    if (made) window.SetFormStyle(shell::FormStyleOf(FormStyle));
    // Marks the view as open; CloseForms and FreeMemory set it back to 0.
    ViewOpen = 1;
    // Read after the style was applied, since the style decides which coordinates the pixel place
    // is worked out in.
    const bool child = window.FormStyle() == fsMDIChild;
    const shell::TPixelPlace p = shell::PixelsOfFractions({left, top, right, bottom}, shell::CurrentViewArea(), child);
    // Window state 2 counts for web documents alone. A window that is already maximised and should
    // stay so gets neither new bounds nor a new state, just Show.
    const bool maximise = Subtype == shell::DocumentMode::Web && WindowState == 2;
    if (!maximise) {
      // Back to normal before the bounds are set, so that they apply to the window as it is seen
      // and not to a maximised one.
      if (window.WindowState() == wsMaximized) window.SetWindowState(wsNormal);
      window.SetBounds(p.X, p.Y, p.W, p.H);
    } else if (window.WindowState() != wsMaximized) {
      window.SetBounds(p.X, p.Y, p.W, p.H);
      window.SetWindowState(wsMaximized);
    }
    window.Show();
    LogSetDimensions(p);
  }
  static void LogSetDimensions(const shell::TPixelPlace& p) {
    engine::LogLine("DOC Set Dimensions " + IntText(p.X, 8) + IntText(p.Y, 8) + IntText(p.W, 8) + IntText(p.H, 8));
  }

  // A window can be freed by its own close (DoClose asks for caFree). QPointer turns null when
  // that happens, so the tests for an existing window in this class stay valid.
  QPointer<TWeb1Form> form_;
  QPointer<TRichEditForm> report_;
  // Kept with the document, so the same set of forms serves each time this document is specified.
  TDocumentForms forms_;
};

}  // namespace

// Without a tool box the answer is false, which HotSpotTargetClick passes on to the viewer as a
// link nobody handled.
bool TWebWindowHost::RunLinkCommand(const std::string& link, const std::string& pageAddress,
                                    const std::string& pageTitle) {
  shell::TToolBox* box = shell::ToolBox();
  return box != nullptr && box->RunLinkCommand(link, pageAddress, pageTitle);
}

void KeepToolBoxBeside(const TForm& window) {
  // A window inside the main window keeps the tool box beside it; a
  // window of its own puts it away.
  shell::TViewWindowHost& host = shell::CurrentViewWindowHost();
  if (window.FormStyle() == fsMDIChild)
    host.ShowToolBox();
  else if (host.ToolBoxVisible())
    host.HideToolBox();
}

void ShowCurrentModelHint() {
  // The hint goes to the tool box the program made; a page shown before it
  // makes none (the program's start makes it with its link services).
  shell::TToolBoxForm* box = shell::ToolBoxFormExists() ? shell::ToolBoxForm() : nullptr;
  // Runs on mouse moves, so a missing tool box, hint label or model is passed over quietly.
  if (box != nullptr && box->Hints1 != nullptr && engine::CurrentModel)
    box->Hints1->SetCaption(engine::CurrentModel.Base()->ShortName);
}

void TWebWindowHost::Specify(shell::DocumentObjectX& document) {
  if (auto* web = dynamic_cast<WebDocumentObject*>(&document)) {
    web->Forms().Specify(document);
    return;
  }
  // A document of another class: a form for this showing only.
  TDocumentForms forms;
  forms.Specify(document);
}

bool TWebWindowHost::ChooseFavorite(std::string& address) {
  // One dialog is shared by all callers and made at first use; the QPointer lets it be made anew
  // should the old one have been destroyed.
  static QPointer<TDoc1FavForm> favorites;
  if (!favorites) favorites = new TDoc1FavForm;
  favorites->Edit1->SetText(address);
  favorites->ShowModal();
  // The caller's address is overwritten even when nothing was chosen; the false result is what
  // tells the caller not to load it.
  address = favorites->Chosen();
  return !address.empty();
}

// The host is borrowed, not owned: it has to live as long as it is installed. Passing null brings
// the default host back.
void SetWebWindowHost(TWebWindowHost* host) { installedWebWindowHost = host; }
TWebWindowHost& CurrentWebWindowHost() {
  return installedWebWindowHost != nullptr ? *installedWebWindowHost : defaultWebWindowHost;
}

// Reads "Name,Size,FontColor,LinkColor,Background" from left to right. A field before the last
// counts only when a comma follows it: "Arial" changes nothing, "Arial,12" sets the name alone,
// and "Arial,12,clBlack,clBlue,clWhite" sets all five. Fields that are not reached keep the values
// font came with. The result is false only when a colour could not be read.
bool ParseFontSpec(const std::string& spec, TDocumentFont& font) {
  bool sound = true;
  std::size_t comma = spec.find(',');
  if (comma == std::string::npos) return true;
  font.Name = spec.substr(0, comma);
  std::string rest = spec.substr(comma + 1);
  comma = rest.find(',');
  if (comma == std::string::npos) return true;
  int size = 0;
  // A size that is not a whole number leaves the earlier size and, unlike a colour, does not make
  // the result false.
  if (ParseInt(rest.substr(0, comma), size)) font.Size = size;
  rest.erase(0, comma + 1);
  // A colour that cannot be read keeps its earlier value; the page still loads.
  auto colour = [&sound](const std::string& text, TColor& c) {
    if (!StringToColor(text, c)) {
      GlobalTracer->SendString("Doc1 Font colour refused", text);
      sound = false;
    }
  };
  comma = rest.find(',');
  if (comma == std::string::npos) return sound;
  colour(rest.substr(0, comma), font.FontColor);
  rest.erase(0, comma + 1);
  comma = rest.find(',');
  if (comma == std::string::npos) return sound;
  colour(rest.substr(0, comma), font.LinkColor);
  rest.erase(0, comma + 1);
  // The last field is all the text that remains, so an extra comma after the background makes that
  // colour unreadable. An empty rest keeps the earlier background.
  if (!rest.empty()) colour(rest, font.Background);
  return sound;
}

// Builds the viewer, menus, bars and title buttons and ties their events to the methods below. A
// null document is accepted here, but the actions that use the document, such as HomePage and
// SpecifyDocument, need a real one.
TWeb1Form::TWeb1Form(shell::DocumentObjectX* document) : document_(document) {
  setObjectName("WebBrowser");
  SetCaption(document != nullptr ? document->ShortName : "WebBrowser");
  SetColor(0);
  setFocusPolicy(Qt::StrongFocus);
  SetKeyPreview(true);
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { KeyDown(key, shift); };
  FrameViewer1 = new html::TFrameSetViewer(Client());
  SetWidgetAlign(FrameViewer1, alClient);
  FrameViewer1->SetNoSelect(true);
  FrameViewer1->SetDefBackground(clWhite);
  FrameViewer1->SetDefFontName("Comic Sans MS");
  FrameViewer1->SetDefPreFontName("Courier New");
  FrameViewer1->SetDefFontSize(11);
  FrameViewer1->SetDefFontColor(0);
  FrameViewer1->SetHistoryMaxCount(20);
  FrameViewer1->SetfvOptions(0);
  FrameViewer1->OnHotSpotTargetClick = [this](html::TFrameSetViewer*, const std::string& target, const std::string& url,
                                              bool& handled) { HotSpotTargetClick(target, url, handled); };
  FrameViewer1->OnHotSpotTargetCovered = [this](html::TPageViewer*, const std::string& target, const std::string& url) {
    // Mouse gestures are off while the pointer is over a link, so that pressing and releasing on a
    // link is not taken for a swipe. StreamRequest turns them on again.
    gesturesAllowed_ = url.empty();
    StatusBar1->SetPanel(2, url.empty() ? std::string() : target + " " + url);
  };
  FrameViewer1->OnStreamRequest = [this](html::TFrameSet*, const std::string& src, TStream*& stream) {
    StreamRequest(src, stream);
  };
  FrameViewer1->OnImageRequest = [this](void*, const std::string& src, TStream*& stream) { ImageRequest(src, stream); };
  // Made after the viewer because it takes a reference to it. The fetch function it is given leads
  // to FetchConfined, which adds the file the user picked and logs refusals.
  requests_ = std::make_unique<TPageRequests>(
      *FrameViewer1, [this](const std::string& address, TMemoryStream& stream, TFetchOutcome& outcome) {
        return FetchConfined(address, stream, &outcome);
      });
  FrameViewer1->OnParseBegin = [this](html::TPageViewer* viewer, std::string&) { PageRead(viewer); };
  FrameViewer1->OnMouseDown = [this](html::TPageViewer*, html::TMouseButton, unsigned, int x, int y) {
    ViewerMouseDown(x, y);
  };
  FrameViewer1->OnMouseUp = [this](html::TPageViewer*, html::TMouseButton, unsigned, int x, int y) {
    ViewerMouseUp(x, y);
  };
  FrameViewer1->OnMouseDouble = [this](html::TPageViewer*, html::TMouseButton, unsigned, int, int) { HomePage(); };
  FrameViewer1->OnMouseMove = [](html::TPageViewer*, unsigned, int, int) { ShowCurrentModelHint(); };
  // Moves over the form's own surface tell the model too.
  setMouseTracking(true);
  Client()->setMouseTracking(true);
  OnMouseMove = [](Qt::MouseButtons, Qt::KeyboardModifiers, int, int) { ShowCurrentModelHint(); };
  // The contents menu marks the item under the pointer with a raised frame.
  PopupMenu2 = new skin::ToxPopupMenu(this);
  PopupMenu2->SetOptions(skin::oxmMultiLine | skin::oxmUseTagAsImageIndex);
  PopupMenu2->SetSelectionStyle(skin::oxmRaisedSel);
  PopupMenu1 = new skin::ToxPopupMenu(this);
  PopupMenu1->SetOptions(skin::oxmMultiLine | skin::oxmUseTagAsImageIndex);
  PopupMenu1->Items()->Add("Home Page", [this] { HomePage(); });
  PopupMenu1->Items()->Add("World Wide Web", [this] { WorldWideWeb(); });
  PopupMenu1->Items()->Add("Local Disk File", [this] { LocalDiskFile(); });
  PopupMenu1->Items()->Add("Screen Location", [this] { ScreenLocation(); });
  PopupMenu1->Items()->Add("Specify", [this] { SpecifyDocument(); });
  FrameViewer1->OnRightClick = [this](html::TPageViewer*, const html::TRightClickParameters&) {
    const QPoint at = QCursor::pos();
    PopupMenu1->Popup(at.x(), at.y());
  };
  FrameViewer1->ViewerEventsChanged();

  StatusBar1 = new TPanelStatusBar(Client(), 3);
  StatusBar1->SetPanelWidth(0, 50);
  StatusBar1->SetPanelWidth(1, 200);
  StatusBar1->SetPanelWidth(2, 50);
  StatusBar1->setVisible(false);
  SetWidgetAlign(StatusBar1, alBottom);

  oxDockBar1 = new ToxDockBar(Client());
  oxDockBar1->setObjectName("oxDockBar1");
  oxDockBar1->SetCaption("WebBrowser Tools");
  oxDockBar1->SetDock(dkTop);
  struct Tool {
    const char* picture;
    const char* hint;
    std::function<void()> action;
    const char* caption;
  };
  // A button's hint is also its key: ToolButton finds buttons by this text, so changing a hint
  // changes what such a lookup must ask for.
  const Tool tools[] = {
      {"toc", "TOC", [this] { ShowContents(); }, ""},
      {"home", "Home Page", [this] { HomePage(); }, ""},
      {"back", "Backward", [this] { Backward(); }, ""},
      {"forward", "Forward", [this] { Forward(); }, ""},
      {"refresh", "Refresh", [this] { Refresh(); }, ""},
      {"history", "History", [this] { History(); }, ""},
      {"www", "WWW", [this] { WorldWideWeb(); }, ""},
      {"disk", "Local Disk", [this] { LocalDiskFile(); }, ""},
      {"", "Standard Browser", [this] { StandardBrowser(); }, "IE/N"},
      {"print", "Print", [this] { PrintPage(); }, ""},
      {"favorites", "Favorites", [this] { Favorites(); }, ""},
  };
  // The buttons are set side by side with one pixel between them: a button 22 wide at 4 puts the
  // next one at 27. A change of width moves all that follow.
  int x = 4;
  for (const Tool& t : tools) {
    skin::ToxGraphicButton* b = NewToolButton(oxDockBar1, t.picture, t.hint, t.action, t.caption);
    b->move(x, 2);
    x += b->width() + 1;
  }
  // The help picture keeps to the bar's right end.
  skin::ToxGraphicButton* help = NewToolButton(oxDockBar1, "help", "Help", [] {
    // Qt keeps override cursors on a stack, so each set needs its matching restore or the wait
    // cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine::ShowHelpWindow();
    QApplication::restoreOverrideCursor();
  });
  help->SetStyle(skin::bsBorderless);
  MarkWidgetAlign(help, alRight);
  oxDockBar1->Loaded();
  oxDockBar1->setVisible(false);

  ImageList4.Add(QIcon(QPixmap::fromImage(ClearToolPicture("home"))));
  oxForm1 = new skin::ToxForm(this);
  oxForm1->SetImages(&ImageList4);
  // The text before the first semicolon of each entry is the caption that OnButtonClick compares
  // below; an entry renamed here without the other would do nothing when clicked.
  skin::ApplyFormDecoratorSettings(
      *oxForm1, "WebBrowser", skin::CaptionButtonBit(skin::oxbRollUp) | skin::CaptionButtonBit(skin::oxbCustom),
      {"H;;;History", "@;;;StatusBar", "+;;1;ToolBar", ">;;0;Forward", "<;;;Backward", "M;0;;Home Page"});
  oxForm1->OnButtonClick = [this](skin::ToxForm*, const std::string& caption) {
    if (caption == "H") History();
    if (caption == "@") ToggleStatusBar();
    if (caption == "+") ToggleToolBar();
    if (caption == ">") Forward();
    if (caption == "<") Backward();
    if (caption == "M") HomePage();
  };
  oxForm1->Loaded();
  // The window is called after its document.
  if (document != nullptr) SetCaption(document->ShortName);

  OnActivate = [this] {
    shell::HelpPage = "webbrowser.htm|Web Browser";
    // The document pointer is null for a window made without one and after DoClose, hence the
    // test.
    if (document_ != nullptr) shell::ViewHelpTopic = document_->HelpTopic;
    KeepToolBoxBeside(*this);
  };
  // A starting place only; the document's SetSize moves the window through Place.
  SetBounds(shell::SetupSettings.ScreenL, shell::SetupSettings.ScreenT, 640, 452);
}

TWeb1Form::~TWeb1Form() {
  // After a normal close document_ is already null and nothing happens here. When the window is
  // deleted directly, this is what makes the document drop its pointers.
  if (document_ != nullptr) document_->CloseForms();
}

// Needs a document. The fonts and colours are set on the viewer before the page is loaded, because
// a page takes its colours when it is read.
void TWeb1Form::OpenDocument() {
  shell::DocumentObjectX& d = *document_;
  // Starts from the document's present values, so whatever the settings text leaves out or gets
  // wrong stays as it was. The merged result is written back to the document, and the next opening
  // starts from there.
  TDocumentFont font{d.DocFontName, d.DocFontSize, d.DocFontColor, d.DocLinkColor, d.DocBackground};
  GlobalTracer->SendString("Doc1 Font Family", d.DisplaySettings);
  ParseFontSpec(d.DisplaySettings, font);
  d.DocFontName = font.Name;
  d.DocFontSize = font.Size;
  d.DocFontColor = font.FontColor;
  d.DocLinkColor = font.LinkColor;
  d.DocBackground = font.Background;
  FrameViewer1->SetDefFontName(font.Name);
  FrameViewer1->SetDefFontSize(font.Size);
  FrameViewer1->SetDefFontColor(font.FontColor);
  FrameViewer1->SetDefHotSpotColor(font.LinkColor);
  FrameViewer1->SetDefBackground(font.Background);
  GlobalTracer->SendString("DOC1 SETUP", d.Directory + d.FileName);

  std::string address;
  // With no directory the file name is taken as the complete address.
  if (!d.Directory.empty())
    GetFileURL(d.Directory, d.FileName, address);
  else
    address = d.FileName;
  GlobalTracer->SendString("DOC1 startpage ", d.StartPage);
  GlobalTracer->SendString("DOC1 load", address);
  const int sep = LastSeparatorPos(address);
  // The start page takes the place of what follows the last separator, so it is looked for in the
  // folder of the document's file. An address without a separator is left alone.
  if (!d.StartPage.empty() && sep > 0) address = address.substr(0, static_cast<std::size_t>(sep)) + d.StartPage;
  GlobalTracer->SendString("DOC1 load", address);
  RebuildContents(engine::ModelDirectory + "toc.txt");
  DropFilePrefix(address);
  if (!address.empty()) FrameViewer1->LoadURL(address);
}

// Goes to the document's own file and leaves the start page out, so for a document that has a
// start page this is another page than the one OpenDocument shows.
void TWeb1Form::HomePage() {
  StatusBar1->SetPanel(1, "");
  requests_->Forget();
  std::string address;
  if (!document_->Directory.empty())
    GetFileURL(document_->Directory, document_->FileName, address);
  else
    address = document_->FileName;
  DropFilePrefix(address);
  if (!address.empty()) FrameViewer1->LoadURL(address);
}

// The history runs from the newest step (index 0) to the oldest.
void TWeb1Form::Backward() {
  StatusBar1->SetPanel(1, "");
  FrameViewer1->SetHistoryIndex(FrameViewer1->HistoryIndex() + 1);
}
void TWeb1Form::Forward() {
  StatusBar1->SetPanel(1, "");
  // Going from index 3 to 2 is one step towards the newest page.
  FrameViewer1->SetHistoryIndex(FrameViewer1->HistoryIndex() - 1);
}

void TWeb1Form::Refresh() {
  StatusBar1->SetPanel(1, "");
  // Must come before the reload: Reload by itself reads the page already fetched, which is what
  // ApplyScheme wants and a refresh does not.
  requests_->FetchAgain();
  FrameViewer1->Reload();
}

void TWeb1Form::RebuildContents(const std::string& pagePath) {
  // The same menu object is filled again each time, so the old items go first or the entries would
  // pile up.
  PopupMenu2->Items()->Clear();
  PopupMenu2->Items()->SetCaption("Test");
  BuildTocMenu(*PopupMenu2->Items(), pagePath, [this](TMenuItem& item) { TocItemClick(item); });
}

void TWeb1Form::ShowContents() {
  // The viewer knows the page by its address (a name no page could take in
  // a folder is the window base's).
  const std::string current = AddressOfName(requests_->Base(), FrameViewer1->GetCurrentFile());
  // Only the file name is matched against the contents: "/m/sub/page.htm" is cut to "page.htm" and
  // compared as "PAGE.HTM".
  std::string name = current;
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  RebuildContents(current);
  // Without a "toc.txt" there is nothing to choose: no menu.
  if (PopupMenu2->Items()->Count() == 0) return;
  bool found = false;
  CheckTocItems(Upper(name), *PopupMenu2->Items(), found);
  PopupMenu2->Popup(50, 50);
}

void TWeb1Form::TocItemClick(TMenuItem& item) {
  // The item's hint carries the file to load, relative to the model directory. An item without one
  // does nothing.
  const std::string target = item.Hint();
  if (target.empty()) return;
  GlobalTracer->SendString("DOC1", engine::ModelDirectory + "+" + target);
  try {
    FrameViewer1->LoadFromFile(engine::ModelDirectory + target);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

void TWeb1Form::ToggleMaximized() {
  SetWindowState(WindowState() == wsMaximized ? wsNormal : wsMaximized);
  // Kept in the document because Place reads it at the next sizing; otherwise a window maximised
  // by key would fall back to its old state.
  document_->WindowState = static_cast<std::uint8_t>(WindowState());
}

void TWeb1Form::WorldWideWeb() {
  std::string address = "http://www.quorlix.org/";
  if (!Interaction().InputQuery("World Wide Web", "Enter Internet address:", address)) return;
  if (!StartsText("HTTP://", address)) address = "http://" + address;
  FrameViewer1->LoadURL(address);
}

void TWeb1Form::LocalDiskFile() {
  TFileDialogRequest request;
  request.Filter = "html|*.htm";
  request.InitialDir = engine::ModelDirectory;
  std::string name;
  if (!Interaction().OpenFileName(request, name)) return;
  if (EndsText(".QX0", name)) {
    ShowMessage(kArchiveLinkMessage);
    return;
  }
  // Set before the load, since the load itself asks FetchConfined for the file and that passes
  // this name on as the user's choice.
  userChosen_ = name;
  try {
    FrameViewer1->LoadFromFile(name);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

// Reads the present place from the document, lets the host's dialog change it and applies the
// result. Without a dialog, or when it is cancelled, document and window stay untouched.
void EditDocumentPlacement(TForm& window, shell::DocumentObjectX& document) {
  shell::TViewWindowHost& host = shell::CurrentViewWindowHost();
  if (!host.HasPlacementDialog()) return;
  shell::TFractions place;
  document.GetSize(place.Left, place.Top, place.Right, place.Bottom);
  std::uint8_t style = document.FormStyle;
  if (!host.PlacementDialog(place, style)) return;
  document.FormStyle = style;
  // The style goes first because SetSize works out the pixels from the window's style; the other
  // order would place the window by the old one.
  window.SetFormStyle(shell::FormStyleOf(style));
  document.SetSize(place.Left, place.Top, place.Right, place.Bottom);
}

void TWeb1Form::ScreenLocation() { EditDocumentPlacement(*this, *document_); }

void TWeb1Form::SpecifyDocument() {
  document_->Specify();
  // Specify returns no result, so the set-up runs and the page is loaded again even if the user
  // changed nothing.
  document_->Setup();
}

void TWeb1Form::History() {
  TBrowserXForm* history = BrowserXForm();
  std::vector<std::string> urls, titles;
  // The two lists are filled in step and in the viewer's own order, so the index chosen in the
  // dialog can go straight back to the viewer. A negative index means no choice.
  for (const auto& step : FrameViewer1->History()) {
    urls.push_back(step.Name);
    titles.push_back(step.Title);
  }
  history->SetHistoryLists(urls, titles);
  history->ShowModal();
  const int index = history->SelectedIndex();
  if (index >= 0) FrameViewer1->SetHistoryIndex(index);
}

void TWeb1Form::StandardBrowser() {
  if (!LastURL().empty()) LaunchLink(LastURL());
}

// The print dialog chooses where the page goes (a printer, or a PDF file
// named after it); a printer that cannot print is reported; the window stays.
void TWeb1Form::PrintPage() {
  if (!ChoosePrinter(FrameViewer1->GetDocumentTitle())) return;
  try {
    FrameViewer1->Print(1, 9999);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

void TWeb1Form::Favorites() {
  std::string address = LastURL();
  if (CurrentWebWindowHost().ChooseFavorite(address) && !address.empty()) FrameViewer1->LoadURL(address);
}

// isHidden tells whether the bar itself was hidden. isVisible would also be false while the window
// around it is not shown, and the toggle would then go wrong.
void TWeb1Form::ToggleToolBar() { oxDockBar1->setVisible(oxDockBar1->isHidden()); }
void TWeb1Form::ToggleStatusBar() { StatusBar1->setVisible(StatusBar1->isHidden()); }

skin::ToxGraphicButton* TWeb1Form::ToolButton(const std::string& hint) const {
  for (skin::ToxGraphicButton* b : oxDockBar1->findChildren<skin::ToxGraphicButton*>())
    if (b->Hint() == hint) return b;
  return nullptr;
}

void TWeb1Form::ApplyScheme(const TColorScheme& scheme) {
  FrameViewer1->SetDefFontColor(scheme.Font);
  FrameViewer1->SetDefHotSpotColor(scheme.Link);
  FrameViewer1->SetDefBackground(scheme.Background);
  FrameViewer1->SetDefVisitedLinkColor(scheme.Visited);
  // The page's text took its colour when it was read: it is read again in
  // the new colours (from the page already fetched).  The link that asked
  // for it is still being handled by the page: the reading waits until the
  // click is over.
  QPointer<TWeb1Form> self(this);
  // With this window as context Qt drops the call if the window is destroyed before the timer
  // fires; self guards the same case inside the function.
  QTimer::singleShot(0, this, [self] {
    if (self) self->FrameViewer1->Reload();
  });
}

// The upper-case, decoded copy serves to recognise the command, while values are cut from the url
// itself so that a font name keeps its letter case. For "fontsize:14" the nine characters of the
// prefix are skipped and 14 is read. Setting handled keeps the viewer from following the link as
// an address.
void TWeb1Form::HotSpotTargetClick(const std::string&, const std::string& url, bool& handled) {
  handled = false;
  std::string work = Upper(url);
  engine::DecodePercentEscapes(work);
  GlobalTracer->SendString("DOC1 link", work);
  if (EndsText(".QX0", work)) {
    ShowMessage(kArchiveLinkMessage);
    handled = true;
  } else if (StartsText("FONTSIZE:", work)) {
    int size = 0;
    if (ParseInt(url.substr(9), size)) FrameViewer1->SetDefFontSize(size);
    // Handled even when the size could not be read: the link is a command and must not be loaded
    // as a page.
    handled = true;
  } else if (StartsText("FONT:", work)) {
    FrameViewer1->SetDefFontName(url.substr(5));
    handled = true;
  } else if (work == "COLOR:WHITE" || work == "COLOR:BLACK") {
    ApplyScheme(work == "COLOR:WHITE" ? kWhiteScheme : kBlackScheme);
    handled = true;
  } else if (work == "WS:MAXIMIZE" || work == "WS:NORMAL") {
    SetWindowState(work == "WS:MAXIMIZE" ? wsMaximized : wsNormal);
    handled = true;
  } else if (work == "WS:CLOSE") {
    // Set before Close, which leads to DoClose and the freeing of this window.
    handled = true;
    Close();
  } else if (StartsText("ADD:", work)) {
    OpenDiscussionWizardFromLink(url.substr(4), this);
    handled = true;
  } else if (StartsText("REF:", work)) {
    MessageDlg(url.substr(4), mtCustom, mbNoButtons);
    handled = true;
  } else {
    // What is not a command of the window goes to the host along with the page's address and
    // title, and the host's answer decides whether the viewer goes on with the link.
    handled =
        CurrentWebWindowHost().RunLinkCommand(url, FrameViewer1->GetCurrentFile(), FrameViewer1->GetDocumentTitle());
  }
}

void TWeb1Form::StreamRequest(const std::string& src, TStream*& stream) {
  GlobalTracer->SendString("Html    ", src + " -base- " + requests_->Base());
  // The pointer may still be where the clicked link was, with gestures off; a new page starts with
  // them on.
  gesturesAllowed_ = true;
  StatusBar1->SetPanel(0, "DOC");
  StatusBar1->SetPanel(1, src);
  stream = requests_->Page(src);
}

void TWeb1Form::PageRead(html::TPageViewer* viewer) { requests_->PageRead(viewer); }

void TWeb1Form::ImageRequest(const std::string& src, TStream*& stream) {
  // Null stands for no picture, which is the answer for a GIF while its feature is switched off.
  stream = nullptr;
  GlobalTracer->SendString("Image", src);
  constexpr int kGifFeature = 14;
  // Features are numbered from 1 but stored from 0, so number 14 is element 13.
  if (!shell::Features[kGifFeature - 1] && SameText(ExtractFileExt(src), ".GIF")) return;
  stream = requests_->Picture(src);
  GlobalTracer->SendString("DOC1 modeldir", engine::ModelDirectory);
}

// The stream and outcome are filled by FetchAllowedDocument, which is also given the last file the
// user picked on disk. A false result is logged with the address before it goes back to the page
// requests.
bool TWeb1Form::FetchConfined(const std::string& address, TMemoryStream& stream, TFetchOutcome* outcome) {
  if (FetchAllowedDocument(address, userChosen_, stream, outcome)) return true;
  GlobalTracer->SendString("DOC1 refused", address);
  return false;
}

void TWeb1Form::ViewerMouseDown(int x, int y) {
  downX_ = x;
  downY_ = y;
}

void TWeb1Form::ViewerMouseUp(int x, int y) {
  GlobalTracer->SendMsg("MouseUp");
  // Off while a link is under the pointer, so letting go over a link moves nowhere.
  if (!gesturesAllowed_) return;
  GlobalTracer->SendMsg("Gestures On");
  // A move must be more than 20 pixels to count. From a press at (100, 100), release at (70, 70)
  // goes home, (70, 95) goes back and (130, 95) goes forward; at x = 80 or 120 nothing happens.
  if (x < downX_ - 20) {
    if (y < downY_ - 20)
      HomePage();
    else
      Backward();
  } else if (x > downX_ + 20) {
    Forward();
  }
}

// The window sees its keys before the page does: Left and Right go back and
// forward, Space switches between maximised and normal.  A focused control
// of the page (a text field, a button, a check box, a radio button, a list)
// keeps the keys it uses.
void TWeb1Form::KeyDown(int& key, Qt::KeyboardModifiers shift) {
  // The menu key and Shift+F10 open the window's pop-up menu as the right
  // button does, at the page's top left; in a page's text field, the
  // field's own, as the right button does there.
  if (OpensPopupMenu(key, shift)) {
    if (QWidget* focus = QApplication::focusWidget();
        focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                  qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)))
      return;
    // A key set to 0 counts as used. The return above leaves it as it is, so the text field gets
    // the key and can open its own menu.
    key = 0;
    const QPoint g = Client()->mapToGlobal(QPoint(24, 24));
    PopupMenu1->Popup(g.x(), g.y());
    return;
  }
  // Shift is not in this list, so Shift with an arrow still moves through the history.
  if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
  if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Space) return;
  if (QWidget* focus = QApplication::focusWidget();
      focus && TWindowRules::ControlUsesKey(focus, QKeyEvent(QEvent::KeyPress, key, shift)))
    return;
  if (key == Qt::Key_Left) Backward();
  if (key == Qt::Key_Right) Forward();
  if (key == Qt::Key_Space) ToggleMaximized();
  key = 0;
}

// A key that reached the window past its controls (none took it) is the
// window's too.
void TWeb1Form::keyPressEvent(QKeyEvent* event) {
  // KeyDown works on a copy and reports back by setting it to 0; the event is then accepted so
  // that Qt does not pass it on to the parent.
  int key = event->key();
  KeyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  TForm::keyPressEvent(event);
}

void TWeb1Form::DoClose(TCloseAction& action) {
  GlobalTracer->SendString("Close Form", Caption());
  // The document drops its pointers first and this window then drops the document, so the
  // destructor that follows from caFree does not call it a second time, when it may already be
  // gone.
  if (document_ != nullptr) document_->CloseForms();
  document_ = nullptr;
  action = caFree;
  TForm::DoClose(action);
}

void RegisterWebDocumentClass() {
  // The factory and the window lookup are both set before RegisterDocumentClass is called at the
  // end.
  shell::SetDocumentClass([]() -> engine::BasicObject* { return new WebDocumentObject(); });
  shell::SetDocumentWindowLookup([](engine::BasicObject& document, int mode) -> QWidget* {
    auto* d = dynamic_cast<WebDocumentObject*>(&document);
    // The lookup gives out the window's frame, and null when the document is of another class, the
    // mode is neither web nor report, or the window has not been made.
    if (d != nullptr && mode == shell::DocumentMode::Report && d->Report() != nullptr) return d->Report()->Frame();
    if (d == nullptr || mode != shell::DocumentMode::Web || d->Form() == nullptr) return nullptr;
    return d->Form()->Frame();
  });
  shell::RegisterDocumentClass();
}

// Goes through the Interaction object, like the dialogs above, so whatever stands behind it
// decides how the address is opened.
void LaunchLink(const std::string& address) { Interaction().OpenDocument(address); }

}  // namespace qx::documents
