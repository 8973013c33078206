/*
 * Renders a document page by page into pictures and sends each picture, scaled to device pixels,
 * to a printer. The page loop makes a print copy of the document, installs a new job as the
 * current one, works out margins from the device facts and lays the copy out before painting. Each
 * painting yields the page's end, which becomes the start of the next page. A job must be begun
 * before pages are changed or ended, and a page goes out only when the next one starts or the job
 * ends.
 */
#include "html/qt/print_job.h"

#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "html/floating_objects.h"
#include "html/qt/html_qt_canvas.h"
#include "html/section_list.h"
#include "html/style_values.h"
#include "platform/ui/application.h"

namespace qx::html {

namespace {

std::unique_ptr<TvwPrinter>& CurrentSlot() {
  static std::unique_ptr<TvwPrinter> current;
  return current;
}

// Answers whether the job may go on; lets pending messages run first.
bool AbortProc() {
  ProcessMessagesNow();
  return !CurrentViewPrinter().Aborted;
}

std::function<void(const QImage&)>& PageSentObserver() {
  static std::function<void(const QImage&)> observer;
  return observer;
}

}  // namespace

void SetPageSentObserver(std::function<void(const QImage& page)> observer) { PageSentObserver() = std::move(observer); }

TvwPrinter& CurrentViewPrinter() {
  auto& slot = CurrentSlot();
  if (!slot) slot = std::make_unique<TvwPrinter>();
  return *slot;
}

// The parameter comes back holding the old job, so the caller owns it; dropping the result
// destroys that job. A null argument empties the slot, and the next CurrentViewPrinter call fills
// it again.
std::unique_ptr<TvwPrinter> SwapViewPrinter(std::unique_ptr<TvwPrinter> printer) {
  std::swap(CurrentSlot(), printer);
  return printer;
}

TvwPrinter::TvwPrinter(QPrinter* printer) : printer_(printer ? printer : &Printer()) {}

// A job still running is ended here, which may send its last page. EPrinter is swallowed because
// an exception must not leave a destructor.
TvwPrinter::~TvwPrinter() {
  if (Printing) {
    try {
      EndDoc();
    } catch (const EPrinter&) {
    }
  }
  state_ = 0;
}

void TvwPrinter::CheckPrinting(bool expected) const {
  if (Printing == expected) return;
  throw EPrinter(expected ? "Printer is not currently printing" : "Printing in progress");
}

// Raising the state reads the device facts afresh, while asking for 1 in state 2 changes nothing,
// so Caps() can be called during a job. State 0 is refused while printing. The state is stored
// last, so a printer that fails the checks leaves it as it was.
void TvwPrinter::SetState(int state) {
  if (state == state_) return;
  if (state == 0) {
    CheckPrinting(false);
    state_ = 0;
    return;
  }
  if (state == 1 && state_ == 2) return;
  if (!printer_->isValid()) throw EPrinter("Printer selected is not valid");
  const int res = printer_->resolution();
  const QPageLayout layout = printer_->pageLayout();
  const QRect full = layout.fullRectPixels(res);
  const QRect paint = layout.paintRectPixels(res);
  caps_.LogPixelsX = res;
  caps_.LogPixelsY = res;
  caps_.PhysicalWidth = full.width();
  caps_.PhysicalHeight = full.height();
  caps_.PageWidth = paint.width();
  caps_.PageHeight = paint.height();
  caps_.PhysicalOffsetX = paint.left();
  caps_.PhysicalOffsetY = paint.top();
  if (caps_.LogPixelsX <= 0 || caps_.PageWidth <= 0 || caps_.PageHeight <= 0)
    throw EPrinter("Printer selected is not valid");
  ppi_ = PixelsPerInch() > 0 ? PixelsPerInch() : 96;
  state_ = state;
}

const TPrinterCaps& TvwPrinter::Caps() {
  SetState(1);
  return caps_;
}

int TvwPrinter::PageWidth() { return Caps().PageWidth; }
int TvwPrinter::PageHeight() { return Caps().PageHeight; }

// Converts device pixels to screen pixels: 4800 pixels at 600 per inch with a ppi_ of 96 give 768.
int TvwPrinter::Logical(int device, int pixelsPerInch) const { return MulDiv(device, ppi_, pixelsPerInch); }

void TvwPrinter::StartPage() {
  page_ = QImage(std::max(1, Logical(caps_.PageWidth, caps_.LogPixelsX)),
                 std::max(1, Logical(caps_.PageHeight, caps_.LogPixelsY)), QImage::Format_RGB32);
  page_.fill(Qt::white);
  Canvas().SetTarget(&page_);
}

// The painter is opened on the printer only when the first page goes out; later pages ask the
// printer for a new sheet first. An aborted job returns early without sending.
void TvwPrinter::SendPage() {
  if (!AbortProc()) return;
  if (!painter_.isActive()) {
    if (!painter_.begin(printer_)) throw EPrinter("Printer selected is not valid");
  } else if (!printer_->newPage()) {
    throw EPrinter("Printer selected is not valid");
  }
  painter_.drawImage(QRect(0, 0, caps_.PageWidth, caps_.PageHeight), page_);
  ++pagesSent_;
  if (PageSent) PageSent(page_);
}

bool TvwPrinter::Monochrome() const { return printer_->colorMode() == QPrinter::GrayScale; }

TCanvas& TvwPrinter::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return *canvas_;
}

void TvwPrinter::BeginDoc() {
  CheckPrinting(false);
  SetState(2);
  Printing = true;
  Aborted = false;
  PageNumber = 1;
  pagesSent_ = 0;
  printer_->setDocName(QString::fromLatin1(Title.substr(0, 31)));
  StartPage();
}

void TvwPrinter::NewPage() {
  CheckPrinting(true);
  SendPage();
  StartPage();
  ++PageNumber;
}

// The current page has not been sent yet, so ending the job sends it unless the job is aborted.
// Finish also runs when SendPage throws, leaving the object ready for another BeginDoc.
void TvwPrinter::EndDoc() {
  CheckPrinting(true);
  // The job ends even when its last page cannot go out.
  struct Finish {
    TvwPrinter& job;
    ~Finish() {
      if (job.painter_.isActive()) job.painter_.end();
      job.Printing = false;
      job.Aborted = false;
      job.PageNumber = 0;
      job.Canvas().SetTarget(nullptr);
      job.page_ = QImage();
    }
  } finish{*this};
  if (!Aborted) SendPage();
}

// The printer itself is told only if a page has already opened the painter. Aborted must be set
// before EndDoc, which otherwise would send the unfinished page; EndDoc then clears the flag
// again.
void TvwPrinter::Abort() {
  CheckPrinting(true);
  if (painter_.isActive()) printer_->abort();
  Aborted = true;
  EndDoc();
}

int PrintDocumentPages(const TSectionList& document, const std::string& title, int fromPage, int toPage,
                       const TPrintSettings& settings, bool& abort, QPrinter* printer) {
  // Nothing of such a range would reach the paper, yet the job would put
  // out the blank page it started with.
  if (toPage < fromPage || toPage < 1) throw EPrinter("There are no pages to print in the range given.");

  TSectionList copy(document, true);
  copy.SetYOffset(0);
  copy.Printing = true;
  copy.BackgroundColor = 0xFFFFFF;

  auto own = std::make_unique<TvwPrinter>(printer);
  TvwPrinter* job = own.get();
  job->PageSent = PageSentObserver();
  std::unique_ptr<TvwPrinter> previous = SwapViewPrinter(std::move(own));
  int pageCounter = 1;
  bool pagePrinted = false;
  // Puts the previous job object back however the loop ends.
  struct Restore {
    std::unique_ptr<TvwPrinter>& previous;
    ~Restore() { SwapViewPrinter(std::move(previous)); }
  } restore{previous};

  // Does nothing if the job never began or has already ended, so it can run again from the catch
  // block.
  auto finish = [&] {
    if (!job->Printing) return;
    // A job that put nothing on paper is aborted; ending it would put out
    // the blank page it started with.
    if (!pagePrinted)
      job->Abort();
    else
      job->EndDoc();
  };
  try {
    if (!title.empty()) job->Title = title;
    job->BeginDoc();
    const TPrinterCaps caps = job->Caps();
    const int ppi = job->ScreenPpi();
    const int right0 = std::max(0, caps.PhysicalWidth - caps.PageWidth - caps.PhysicalOffsetX);
    const int bottom0 = std::max(0, caps.PhysicalHeight - caps.PageHeight - caps.PhysicalOffsetY);
    // Margins count from the paper's edge but drawing starts at the printable area, so the
    // unprintable strip is subtracted. With 2 cm, 600 pixels per inch and an offset of 100,
    // trunc(472.4) - 100 gives 372.
    const int left = static_cast<int>(std::trunc(settings.MarginLeft / 2.54 * caps.LogPixelsX)) - caps.PhysicalOffsetX;
    const int right = static_cast<int>(std::trunc(settings.MarginRight / 2.54 * caps.LogPixelsX)) - right0;
    const int top = static_cast<int>(std::trunc(settings.MarginTop / 2.54 * caps.LogPixelsY)) - caps.PhysicalOffsetY;
    const int bottom = static_cast<int>(std::trunc(settings.MarginBottom / 2.54 * caps.LogPixelsY)) - bottom0;
    const int printWidth = caps.PageWidth - (left + right);
    const int printHeight = caps.PageHeight - (top + bottom);
    const int mLeft = MulDiv(left, ppi, caps.LogPixelsX);
    const int mTop = MulDiv(top, ppi, caps.LogPixelsY);
    const int wWidth = MulDiv(printWidth, ppi, caps.LogPixelsX);
    const int wHeight = MulDiv(printHeight, ppi, caps.LogPixelsY);
    copy.PrintPageHeight = wHeight;

    const bool monochrome = job->Monochrome();
    THtmlQtCanvas engine(job->Canvas(), monochrome);
    int maxWidth = 0, docIndex = 0;
    const int docHeight = copy.DoLayout(engine, 0, wWidth, wHeight, maxWidth, docIndex);

    const int fullWidth = MulDiv(caps.PageWidth, ppi, caps.LogPixelsX);
    const int fullHeight = MulDiv(caps.PageHeight, ppi, caps.LogPixelsY);
    // The clip region, in logical units: the printable band and a little round it.
    const QRect clip(QPoint(0, MulDiv(top - 1, ppi, caps.LogPixelsY)),
                     QPoint(MulDiv(printWidth + left + 2, ppi, caps.LogPixelsX) - 1,
                            MulDiv(top + printHeight + 2, ppi, caps.LogPixelsY) - 1));
    const THtmlRect pageRect{mLeft, mTop, mLeft + wWidth, mTop + wHeight};

    int topY = 0;
    ProcessMessagesNow();
    if (settings.PageProgress) settings.PageProgress(pageCounter, abort);
    while (pageCounter <= toPage && !abort) {
      // Brings document row topY to the top margin: with topY 900 and mTop 60 the offset is 840,
      // so row 900 lands at y 60.
      copy.SetYOffset(topY - mTop);
      TCanvas& canvas = job->Canvas();
      QImage* page = canvas.Image();
      // The document is drawn on a scratch page and only its clipped part
      // reaches the real one.
      QImage scratch(page->size(), QImage::Format_RGB32);
      scratch.fill(Qt::white);
      TCanvas scratchCanvas(&scratch);
      THtmlQtCanvas scratchEngine(scratchCanvas, monochrome);
      // Skipped pages are still painted, three text widths to the right, because painting is what
      // sets PageBottom for the next page's start.
      if (pageCounter < fromPage) {
        // Off the paper: only where the page ends matters.
        copy.PaintCell(scratchEngine, pageRect, wWidth, mLeft + 3 * wWidth, 0, 0, 0);
      } else {
        copy.PaintCell(scratchEngine, pageRect, wWidth, mLeft, 0, 0, 0);
        pagePrinted = true;
        {
          // The inner block ends this painter before the canvas draws on the same picture, since
          // Qt allows one active painter per paint device.
          QPainter p(page);
          p.drawImage(clip.topLeft(), scratch, clip);
        }
        const TFont savedFont = canvas.Font;
        const TPen savedPen = canvas.Pen;
        const TBrush savedBrush = canvas.Brush;
        const unsigned savedAlign = canvas.TextAlign;
        canvas.Brush = TBrush{clWhite, bsSolid};
        canvas.Pen = TPen{clWhite, 1, psSolid, pmCopy};
        // White covers what the clip let through above the text and below the page's end. With
        // topY 900, PageBottom 1600 and mTop 60, the lower cover starts at y 760.
        canvas.FillRect({mLeft, 0, mLeft + wWidth + 1, mTop - 1});
        canvas.FillRect({mLeft, copy.PageBottom - topY + mTop, mLeft + wWidth + 1, mTop + wHeight});
        canvas.Pen = savedPen;
        canvas.TextAlign = txLeft | txTop;
        if (settings.Header) {
          TCanvas header(page);
          header.Font = canvas.Font;
          settings.Header(header, pageCounter, fullWidth, mTop, abort);
        }
        if (settings.Footer) {
          // A picture over the rows of the bottom band, sharing the page's
          // memory: its y 0 is the top of the bottom margin.
          const int bandTop = std::clamp(mTop + wHeight, 0, page->height());
          QImage band(page->scanLine(bandTop), page->width(), page->height() - bandTop,
                      static_cast<qsizetype>(page->bytesPerLine()), page->format());
          TCanvas footer(&band);
          footer.Font = canvas.Font;
          settings.Footer(footer, pageCounter, fullWidth, fullHeight - (mTop + wHeight), abort);
        }
        canvas.TextAlign = savedAlign;
        canvas.Font = savedFont;
        canvas.Pen = savedPen;
        canvas.Brush = savedBrush;
      }
      // A page always moves on, so that a page end that does not would not
      // repeat the same page up to the end of the range.
      topY = copy.PageBottom > topY ? copy.PageBottom : topY + std::max(1, wHeight);
      ProcessMessagesNow();
      if (settings.PageProgress) settings.PageProgress(pageCounter, abort);
      // Running past the document's end also stops the loop through abort, so the caller's flag
      // comes back true then too.
      if (topY > docHeight) abort = true;
      // Only a page with a successor in the range is sent here; EndDoc sends the last. For pages 2
      // to 4, NewPage follows 2 and 3.
      if (!abort && fromPage <= pageCounter && pageCounter < toPage) job->NewPage();
      ++pageCounter;
    }
    finish();
  } catch (...) {
    try {
      // A second printer error while cleaning up is dropped so that the original one reaches the
      // caller.
      finish();
    } catch (const EPrinter&) {
    }
    throw;
  }
  // The counter stands one past the last page handled; if abort was set before the loop, the
  // result is 0.
  return pageCounter - 1;
}

}  // namespace qx::html
