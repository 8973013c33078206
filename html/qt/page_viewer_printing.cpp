// The viewer's Print: the document's pages through the print job's page
// loop, with the host's header, footer and progress events.
#include "html/qt/page_viewer_widget.h"
#include "html/qt/print_job.h"

namespace qx::html {

void TPageViewerWidget::Print(int fromPage, int toPage, QPrinter* printer) {
  bool abort = false;
  if (OnPageProgress) OnPageProgress(this, 0, abort);
  PrintPageNumber = 0;
  if (Processing() || Document->Items.empty()) return;
  // Paper shows every picture: those still on their way come now.
  FetchWaitingPictures(true);
  TPrintSettings settings;
  settings.MarginLeft = PrintMarginLeft;
  settings.MarginRight = PrintMarginRight;
  settings.MarginTop = PrintMarginTop;
  settings.MarginBottom = PrintMarginBottom;
  if (OnPrintHeader)
    settings.Header = [this](TCanvas& canvas, int page, int w, int h, bool& stop) {
      OnPrintHeader(this, canvas, page, w, h, stop);
    };
  if (OnPrintFooter)
    settings.Footer = [this](TCanvas& canvas, int page, int w, int h, bool& stop) {
      OnPrintFooter(this, canvas, page, w, h, stop);
    };
  settings.PageProgress = [this](int page, bool& stop) {
    PrintPageNumber = page;
    if (OnPageProgress) OnPageProgress(this, page, stop);
  };
  PrintPageNumber = PrintDocumentPages(*Document, GetDocumentTitle(), fromPage, toPage, settings, abort, printer);
}

}  // namespace qx::html
