// Printing a page: the print job over the selected printer, and the page
// loop that lays a print copy of a document out for the paper, cuts it into
// pages where the document says a page ends, and lets the host draw a
// header and a footer on each page.
//
// A page is drawn in screen pixels (one logical unit per screen pixel) on a
// picture of the whole printable area, and the picture goes to the printer,
// scaled to the device, when the page ends. So a page that never ends (a
// job that is aborted before its first page is done) never reaches the
// printer or the PDF file.
#pragma once

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/printer.h"

class QPrinter;

namespace qx::html {

class TSectionList;

// What the printer's device reports, in device pixels.
struct TPrinterCaps {
  int LogPixelsX = 0;
  int LogPixelsY = 0;
  int PageWidth = 0;  // the printable area
  int PageHeight = 0;
  int PhysicalWidth = 0;  // the whole sheet
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;  // where the printable area starts on the sheet
  int PhysicalOffsetY = 0;
};

class TvwPrinter {
 public:
  // Prints through the given printer; by default the program's selected one.
  explicit TvwPrinter(QPrinter* printer = nullptr);
  ~TvwPrinter();
  TvwPrinter(const TvwPrinter&) = delete;
  TvwPrinter& operator=(const TvwPrinter&) = delete;

  // 0 = no device, 1 = device facts only, 2 = ready to print.
  void SetState(int state);
  int State() const { return state_; }
  void CheckPrinting(bool expected) const;
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  // The current page, in screen pixels; drawing on it needs a running job.
  TCanvas& Canvas();
  int PageWidth();
  int PageHeight();
  const TPrinterCaps& Caps();
  // The printer prints in shades of grey only.
  bool Monochrome() const;
  // Screen pixels per inch: the logical unit of the page.
  int ScreenPpi() const { return ppi_; }
  // Pages that reached the printer in the last job.
  int PagesSent() const { return pagesSent_; }
  // Sees each page as it goes to the printer (tests look at its pixels).
  std::function<void(const QImage& page)> PageSent;

  int PageNumber = 0;
  std::string Title;
  bool Printing = false;
  bool Aborted = false;

 private:
  void StartPage();
  void SendPage();
  int Logical(int device, int pixelsPerInch) const;

  QPrinter* printer_;
  int state_ = 0;
  int ppi_ = 96;
  TPrinterCaps caps_;
  QImage page_;
  std::unique_ptr<TCanvas> canvas_;
  QPainter painter_;
  int pagesSent_ = 0;
};

// The job object the program prints through now (made on first use), and
// the exchange of it for another (the old one comes back to the caller).
TvwPrinter& CurrentViewPrinter();
std::unique_ptr<TvwPrinter> SwapViewPrinter(std::unique_ptr<TvwPrinter> printer);

// A header or footer: the canvas has its origin at the top of the band, W
// is the full page width and H the band's height, in screen pixels.
using TPagePrinted = std::function<void(TCanvas& canvas, int numPage, int w, int h, bool& stopPrinting)>;
using TPageProgress = std::function<void(int page, bool& abort)>;

struct TPrintSettings {
  // Centimetres.
  double MarginLeft = 2.0;
  double MarginRight = 2.0;
  double MarginTop = 2.0;
  double MarginBottom = 2.0;
  TPagePrinted Header;
  TPagePrinted Footer;
  TPageProgress PageProgress;
};

// Prints the pages fromPage..toPage (from 1) of the document through a new
// job of its own, installed as the current one while it runs; abort (the
// flag the progress and header callbacks may set) ends the loop after the
// page. A range that ends before it starts prints nothing and is refused
// with EPrinter. Returns the last page handled.
int PrintDocumentPages(const TSectionList& document, const std::string& title, int fromPage, int toPage,
                       const TPrintSettings& settings, bool& abort, QPrinter* printer = nullptr);
// Sees every page that a later print job sends (tests).
void SetPageSentObserver(std::function<void(const QImage& page)> observer);

}  // namespace qx::html
