// The program's entry: the application object, the start-up, the windows
// that live for the whole run, and the message loop.

#include <string>
#include <vector>

#include "documents/chalkboard.h"
#include "documents/communications_centre.h"
#include "documents/discussion_wizard.h"
#include "documents/document_fetcher.h"
#include "documents/help_window.h"
#include "documents/http_web_source.h"
#include "documents/shell_document_source.h"
#include "documents/start_page.h"
#include "documents/title_document.h"
#include "documents/updater.h"
#include "documents/web_document_window.h"
#include "grid/rich_cells.h"
#include "html/gif_image_graphic.h"
#include "html/png_image_graphic.h"
#include "imaging/dib_graphic.h"
#include "imaging/qt/picture_drawing.h"
#include "net/dispatcher.h"
#include "net/qt/qt_dispatcher.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/paths.h"
#include "platform/core/system_info.h"
#include "platform/ui/application.h"
#include "platform/ui/font_metrics_service.h"
#include "shell/startup/program_start.h"

namespace {

// Sockets and HTTP clients run on the window loop while the program runs.
class InstalledDispatcher {
 public:
  explicit InstalledDispatcher(qx::TDispatcher& dispatcher) { qx::SetDefaultDispatcher(&dispatcher); }
  ~InstalledDispatcher() { qx::SetDefaultDispatcher(nullptr); }
  InstalledDispatcher(const InstalledDispatcher&) = delete;
  InstalledDispatcher& operator=(const InstalledDispatcher&) = delete;
};

// The picture formats for the whole run: the page engine's PNG class
// registers first and the picture library after it, so the library's own
// "PNG" class is the one found for the extension; the page engine's GIF
// class reads the GIF files the windows open.
class StartedPictureFormats {
 public:
  StartedPictureFormats() {
    qx::html::StartPngImageUnit();
    qx::html::StartGifImageUnit();
    qx::imaging::StartImagingLibrary();
  }
  ~StartedPictureFormats() {
    qx::html::FinishGifImageUnit();
    qx::html::FinishPngImageUnit();
  }
  StartedPictureFormats(const StartedPictureFormats&) = delete;
  StartedPictureFormats& operator=(const StartedPictureFormats&) = delete;
};

// The windows the application owns (the main window, the windows made on
// first use: the updater, the communications centre, the start page) go as
// the program ends, on every road to its end, while what they use is still
// there: the sockets they hold leave the message loop before it goes.
class WindowsFreedFirst {
 public:
  explicit WindowsFreedFirst(qx::TApplication& app) : app_(app) {}
  ~WindowsFreedFirst() { app_.FreeOwned(); }
  WindowsFreedFirst(const WindowsFreedFirst&) = delete;
  WindowsFreedFirst& operator=(const WindowsFreedFirst&) = delete;

 private:
  qx::TApplication& app_;
};

}  // namespace

int main(int argc, char** argv) {
  // For the whole program, first of all: a write past the file-size limit
  // fails with "File too large" and is reported instead of ending the program.
  qx::IgnoreFileSizeSignal();
  qx::TApplication app(argc, argv);
  // Pages, cells and grids are laid out with the real fonts they are drawn with.
  qx::QtFontMetricsService fonts;
  qx::ScopedFontMetricsService installedFonts(&fonts);
  StartedPictureFormats pictureFormats;
  // Every window reads its picture files through the picture library.
  qx::imaging::TLibraryPictureFiles pictureFiles;
  qx::ScopedPictureFileHost installedPictureFiles(&pictureFiles);
  qx::TQtDispatcher dispatcher;
  InstalledDispatcher installedDispatcher(dispatcher);
  // The document fetcher reaches the web through an HTTP client of its own.
  qx::documents::THttpWebSource webSource;
  qx::documents::ScopedWebSource installedWebSource(webSource);
  // The shell reads the engine's documents and the help book through it.
  qx::documents::TFetcherDocumentSource documentSource;
  qx::shell::ScopedDocumentSourceHost installedDocumentSource(documentSource);
  // (Made after everything above, so it runs before any of it goes.)
  WindowsFreedFirst windowsFreedFirst(app);

  qx::shell::StartPageWindow = [] { qx::documents::ShowStartPage(); };
  // The discussion board's windows and the updater.
  qx::shell::DiscussionWizardWindow = [] { qx::documents::ShowDiscussionWizard(); };
  qx::shell::CentreFromWizardWindow = [] { qx::documents::ShowCentreFromWizard(); };
  qx::shell::CommunicationsWindow = [] { qx::documents::ShowCommunicationsCentre(); };
  qx::shell::DiscussionGroupWindow = [](const std::string& board, const std::string& group,
                                        const std::string& pageAddress, const std::string& pageTitle) {
    qx::documents::ShowCommunicationsCentre(board, group, pageAddress, pageTitle);
  };
  qx::shell::UpdaterWindow = [] { qx::documents::ShowUpdaterWindow(); };
  // F1 and the help commands of the windows show the help window.
  qx::documents::RegisterHelpWindow();
  // Documents open their web pages in the web document window.
  qx::documents::RegisterWebDocumentClass();
  // Picture documents open on the chalkboard, title documents as pages.
  qx::documents::RegisterChalkboard();
  qx::documents::RegisterTitleDocument();
  // The grid's unit: its class can be made by name.
  qx::grid::StartGridUnit();

  // The command words as the program keeps its text (a file's name in them
  // as the program names files).
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(qx::ProgramName(argv[i]));
  // A copy refused at start-up (another one runs) makes no windows.
  if (!qx::shell::StartProgram(qx::ProgramFileName(), words)) return 0;
  return app.Run();
}
