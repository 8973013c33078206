#pragma once
// The web document window, TWeb1Form: shows the pages of a web document
// (a model application's own pages, its project archive or the web) through
// the frame-set viewer, and is where the application's command links live.
// A clicked link is upper-cased and decoded; the window's own verbs (fonts,
// colour schemes, window state, references) are handled here, project
// archives are refused, and every other link goes to the tool box's
// link-command interpreter.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_fetcher.h"
#include "documents/page_requests.h"
#include "documents/start_page.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "shell/document_objects/document_object.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "skin/graphic_button.h"
#include "skin/owner_drawn_menus.h"

namespace qx::documents {

inline constexpr const char* kArchiveLinkMessage =
    "You cannot load an Quorlix application\n from within another Quorlix application.";

// The white and black colour schemes (24-bit colours, red in the low byte).
// Visited links keep the viewer's purple on white; on black they take a
// light violet that reads there.
struct TColorScheme {
  TColor Font, Link, Background;
  TColor Visited = clPurple;
};
inline constexpr TColor kVisitedOnBlack = 0xFF99CC;
inline constexpr TColorScheme kWhiteScheme{0x000000, 0xFF0000, 0xFFFFFF};
inline constexpr TColorScheme kBlackScheme{0xFFFFFF, 0x00FFFF, 0x000000, kVisitedOnBlack};

// What the window hands on to the rest of the program. The wiring installs
// it with SetWebWindowHost; without one, links go to the tool box's
// interpreter when there is a tool box, and the rest does nothing.
class TWebWindowHost {
 public:
  virtual ~TWebWindowHost() = default;
  // The link-command interpreter; true when it handled the link.
  virtual bool RunLinkCommand(const std::string& link, const std::string& pageAddress, const std::string& pageTitle);
  // The document's specification form ("Web Browser Specification"),
  // kept with the document and shown modally.
  virtual void Specify(shell::DocumentObjectX& document);
  // The favourites form, opened with Address in its edit field; true with
  // the chosen address in Address when the user picked one.
  virtual bool ChooseFavorite(std::string& address);
};
void SetWebWindowHost(TWebWindowHost* host);  // not owned; nullptr: the default

// On activation of a document window: the tool box beside a window inside
// the main window, put away for a window of its own.
void KeepToolBoxBeside(const TForm& window);
// A mouse move over a document window: the tool box's hint line shows the
// current model's short name (nothing without a tool box or a model).
void ShowCurrentModelHint();
// "Screen Location": the placement dialog edits the document's place and
// window style, and the document places its window again.
void EditDocumentPlacement(TForm& window, shell::DocumentObjectX& document);
TWebWindowHost& CurrentWebWindowHost();

// The five display values of a document's font specification
// "name,size,font colour,link colour,background".
struct TDocumentFont {
  std::string Name = "Georgia";
  int Size = 10;
  TColor FontColor = 0;
  TColor LinkColor = 255;
  TColor Background = 0xFFFFFF;
};
// Parses Spec over Font: the parts read in order, stopping at the first
// missing comma. A colour that is neither a colour name nor a number keeps
// the value it had; false when any part was refused.
bool ParseFontSpec(const std::string& spec, TDocumentFont& font);

class TWeb1Form : public TForm {
 public:
  explicit TWeb1Form(shell::DocumentObjectX* document);
  ~TWeb1Form() override;

  // Sets the viewer's display from the document and loads its page.
  void OpenDocument();

  // The window's commands.
  void HomePage();
  void Backward();
  void Forward();
  void Refresh();
  void ShowContents();
  void ToggleMaximized();
  void WorldWideWeb();
  void LocalDiskFile();
  void ScreenLocation();
  void SpecifyDocument();
  void History();
  void StandardBrowser();
  void PrintPage();
  void Favorites();
  void ToggleToolBar();
  void ToggleStatusBar();
  // Loads the page a contents-menu item names (in its hint).
  void TocItemClick(TMenuItem& item);

  // The viewer's handlers (they are bound to it).
  void HotSpotTargetClick(const std::string& target, const std::string& url, bool& handled);
  // A page, a frame's page or a sheet a page links.
  void StreamRequest(const std::string& src, TStream*& stream);
  // A picture of a page (by its address on that page).
  void ImageRequest(const std::string& src, TStream*& stream);
  // The page Viewer shows is read now (the viewer's parse begins).
  void PageRead(html::TPageViewer* viewer);

  html::TFrameSetViewer* FrameViewer1 = nullptr;
  // The window's pop-up menu ("Home Page", "World Wide Web", "Local Disk
  // File", "Screen Location", "Specify"), shown by a right click in the page.
  skin::ToxPopupMenu* PopupMenu1 = nullptr;
  // The contents menu, built from the "toc.txt" beside the page on show.
  skin::ToxPopupMenu* PopupMenu2 = nullptr;
  // The painted caption with its buttons "H" (history), "@" (status bar),
  // "+" (tool bar), ">" and "<" (forward, back) and "M" (home page).
  skin::ToxForm* oxForm1 = nullptr;
  // The caption buttons' pictures: 0 the home page's ("M").
  TImageList ImageList4;
  // The tool bar "WebBrowser Tools", hidden at first; its graphic buttons
  // carry the commands' names as hints.
  ToxDockBar* oxDockBar1 = nullptr;
  skin::ToxGraphicButton* ToolButton(const std::string& hint) const;
  // Hidden at first: "DOC" while a page is asked for, the asked name, and
  // the target and address of the link under the mouse.
  TPanelStatusBar* StatusBar1 = nullptr;
  shell::DocumentObjectX* Document() const { return document_; }
  const std::string& LastURL() const { return requests_->LastURL(); }
  // How many page fetches the window has made.
  int PageFetches() const { return requests_->PageFetches(); }

 protected:
  void DoClose(TCloseAction& action) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void KeyDown(int& key, Qt::KeyboardModifiers shift);
  void ApplyScheme(const TColorScheme& scheme);
  // Fetches a page or picture of the window: from the application's folder
  // or its archive, else from the program's own folder, else the file the
  // user chose with "Local Disk File". False, with nothing read, when the
  // address lies outside all of them.
  bool FetchConfined(const std::string& address, TMemoryStream& stream, TFetchOutcome* outcome = nullptr);
  void RebuildContents(const std::string& pagePath);
  void ViewerMouseDown(int x, int y);
  void ViewerMouseUp(int x, int y);

  shell::DocumentObjectX* document_;
  // The file last chosen with "Local Disk File": the user's choice is read
  // wherever it lies.
  std::string userChosen_;
  // The pages, sheets and pictures the viewer asks for, by address.
  std::unique_ptr<TPageRequests> requests_;
  int downX_ = 0, downY_ = 0;
  bool gesturesAllowed_ = true;
};

// Makes documents of the program's object factory web documents that open
// this window (and the document's other modes as before).
void RegisterWebDocumentClass();

// Opens a web or mail address with the program registered for it.
void LaunchLink(const std::string& address);

}  // namespace qx::documents
