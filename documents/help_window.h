#pragma once
// The help window, THelp1Form ("Quorlix Help System"): the program's help
// pages from the help folder (its archive "qx.hlp" or plain files). Each page
// a command opens gets a tab of its own with its own frame-set viewer,
// status line and contents menu; tabs stay until the program ends. The first
// page of the tab row holds only hidden controls and shows no tab.
//
// One window serves the program (Help1Form), made on first use by
// ShowHelpWindow or OpenHelpPage with the application as owner. The forms
// of the program set shell::HelpPage ("page" or "page|title") when they
// become active; the window offers that page as its context help.

#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/button_3d.h"
#include "controls/label_3d.h"
#include "controls/panel_3d.h"
#include "documents/web_document_window.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "platform/ui/multi_line_tabs.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "skin/graphic_button.h"
#include "skin/owner_drawn_menus.h"

namespace qx::documents {

inline constexpr const char* kHelpWindowCaption = "Quorlix Help System";
inline constexpr const char* kHelpNotEnabled = "Not Enabled.";
inline constexpr const char* kHelpLockedToFolder =
    "Not enabled.  You are locked to the Help Directory.  Try starting a web browser from the ViewBar.";
inline constexpr const char* kHelpOneManual = "There is only one manual available right now.";

// The tab font: the first of "Georgia", "Verdana", "Arial" the screen has,
// else "MS Sans Serif".
std::string ChooseHelpFont(const std::vector<std::string>& screenFonts);
// Where the screen's font families come from (tests give their own list);
// nullptr returns to the screen's.
void SetScreenFontsSource(std::function<std::vector<std::string>()> source);

// One help page's tab: the viewer (none while the viewers are switched off),
// the status line below it and the contents menu.
class THelpTabSheet : public QWidget {
 public:
  explicit THelpTabSheet(QWidget* parent);
  html::TFrameSetViewer* Viewer = nullptr;
  TBvStatusBar* StatusBar = nullptr;
  skin::ToxPopupMenu* Menu = nullptr;
  // The streams handed to the viewer; each lasts until the next request.
  std::unique_ptr<TMemoryStream> PageStream, ImageStream;
  // The viewer above the status line when that shows, else the whole tab.
  void Relayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class THelp1Form : public TForm {
 public:
  THelp1Form();
  ~THelp1Form() override;

  // Opens a new tab on Url ("FILE:///" and the page's path) and makes it the
  // active and current tab.
  void OpenHelpTab(const std::string& url, const std::string& pageName);
  // OpenHelpTab on the address of PageName in Dir.
  void OpenHelpPage(const std::string& dir, const std::string& pageName);

  // The window's commands (tool bar, dock bar and caption buttons).
  void OpenContextPage();  // Open: the context page of HelpPage
  // The help command of a window (F1, its "Help" item, the view bar's "?"):
  // brings the tab that shows the context page of HelpPage to the front, or
  // opens the page in a new tab when no tab shows it.
  void ShowContextPage();
  void NewIndexTab();      // New: frames1.htm in a new tab
  void HelpOnHelp();       // the dock bar's first Help
  void Previous();
  void Next();
  void Reload();
  void Index();
  void NewToc();
  void LoadLocalFile();
  void PrintPage();
  void ColorScheme();
  void FontMenu();
  void ToggleStatusLine();
  void ToggleDockBar();
  void HButton();
  void WorldWideWeb();
  void ChooseBook();
  void Exit();

  // The page of the tab in front takes the keys, as the window comes up.
  void GiveKeysToThePage();

  // The help pages' tabs (the hidden first page is not one of them).
  int HelpTabCount() const;
  THelpTabSheet* HelpTab(int index) const;
  THelpTabSheet* CurrentTab() const { return current_; }
  // The tool bar's button with this caption, the dock bar's with this hint.
  TBvToolbarButton* ToolButton(const std::string& caption) const;
  skin::ToxGraphicButton* DockButton(const std::string& hint) const;
  // The text of the hidden topic memo.
  const std::string& Topic() const { return topic_; }

  TMultiLineTabWidget* PageControl1 = nullptr;
  TBvToolbar* BvToolbar1 = nullptr;
  TBvLabel* BvLabel1 = nullptr;
  TBvToolbarButton *BtnNew = nullptr, *BtnOpen = nullptr, *BtnPrevious = nullptr, *BtnNext = nullptr,
                   *BtnPrint = nullptr, *BtnExit = nullptr;
  ToxDockBar* oxDockBar1 = nullptr;
  skin::ToxForm* oxForm1 = nullptr;
  skin::ToxPopupMenu* oxPopupMenu1 = nullptr;  // the contents menu of "New TOC"
  skin::ToxPopupMenu* oxPopupMenu2 = nullptr;  // the font menu
  TImageList ImageList1;                       // the contents menus' pictures

 private:
  void Activated();
  // The active help tab made current; nullptr with no help tab.
  THelpTabSheet* ActiveMadeCurrent();
  void TabPageRequest(THelpTabSheet& tab, const std::string& src, TStream*& stream);
  void TabImageRequest(THelpTabSheet& tab, const std::string& src, TStream*& stream);
  void TabProcessed(THelpTabSheet& tab);
  void TocItemClick(TMenuItem& item);
  void TabMenuOpening(THelpTabSheet& tab);

  THelpTabSheet* current_ = nullptr;
  skin::ToxGraphicButton* contextButton_ = nullptr;
  std::string topic_;
};

// The program's help window; nullptr until it is first made.
THelp1Form* Help1Form();
// Shows the help window (made when missing), the hourglass meanwhile.
THelp1Form& ShowHelpWindow();
// Shows the help window on the context page of the window the user asked
// from (THelp1Form::ShowContextPage).
THelp1Form& ShowContextHelp();
// The same, shown modally (the report writer's help): a help window already
// on the screen goes and comes back modal. Answers the modal result.
int ShowContextHelpModally();
// Shows the help window and opens PageName of Dir in a new tab; a page that
// cannot be found opens nothing and says so (HelpPageMissingMessage).
void OpenHelpPage(const std::string& dir, const std::string& pageName);
inline std::string HelpPageMissingMessage(const std::string& page) {
  return "The help page " + page + " cannot be found.";
}
// Gives the shell the help window: its help commands, F1, the view bar's
// button and the views' help items show it.
void RegisterHelpWindow();

}  // namespace qx::documents
