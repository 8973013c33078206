// Printing a page to a PDF file through the program's printer: which pages
// reach the file, the header and footer callbacks with their bands, the
// white band under the document's end, and the ranges that print nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "html/html_parser.h"
#include "html/qt/page_viewer_widget.h"
#include "html/qt/print_job.h"
#include "html/section_list.h"
#include "platform/core/font_metrics_service.h"

using namespace qx;
using namespace qx::html;

namespace {

// The pages a PDF file holds (its page objects).
int PdfPageCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QString text = QString::fromLatin1(file.readAll());
  return static_cast<int>(text.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

struct Document {
  explicit Document(int paragraphs) {
    ResetHtmlEngineState();
    std::string html = "<body>";
    for (int i = 1; i <= paragraphs; ++i) html += "<p>Paragraph " + std::to_string(i) + " of the printed page</p>";
    EXPECT_TRUE(parser.ParseDocument(html, list, viewer));
  }
  TSectionList list;
  TParseViewer viewer;
  THtmlParser parser;
};

struct PdfPrinter {
  PdfPrinter() {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    printer.setOutputFileName(path);
  }
  QTemporaryDir dir;
  QString path = dir.filePath("out.pdf");
  QPrinter printer{QPrinter::HighResolution};
};

struct Recorded {
  std::vector<std::string> calls;
  std::vector<QImage> pages;
};

TPrintSettings Recording(Recorded& r) {
  TPrintSettings s;
  s.Header = [&r](TCanvas& canvas, int page, int w, int h, bool&) {
    r.calls.push_back("header " + std::to_string(page));
    canvas.Brush = TBrush{clRed, bsSolid};
    canvas.FillRect({0, 0, w, 4});
    EXPECT_GT(h, 60);  // 2 cm at 96 pixels per inch, less the unprintable edge
  };
  s.Footer = [&r](TCanvas& canvas, int page, int w, int, bool&) {
    r.calls.push_back("footer " + std::to_string(page));
    canvas.Brush = TBrush{clBlue, bsSolid};
    canvas.FillRect({0, 0, w, 4});
  };
  s.PageProgress = [&r](int page, bool&) { r.calls.push_back("progress " + std::to_string(page)); };
  SetPageSentObserver([&r](const QImage& page) { r.pages.push_back(page); });
  return s;
}

// How many paragraphs fill a little over two pages.
constexpr int kThreePages = 80;

}  // namespace

TEST(PrintJobTest, AThreePageDocumentGivesThreePdfPagesWithHeadersAndFooters) {
  Document doc(kThreePages);
  PdfPrinter pdf;
  Recorded r;
  bool abort = false;
  const int last = PrintDocumentPages(doc.list, "A title", 1, 9999, Recording(r), abort, &pdf.printer);
  SetPageSentObserver(nullptr);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(PdfPageCount(pdf.path), 3);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"progress 1", "header 1", "footer 1", "progress 1", "header 2",
                                               "footer 2", "progress 2", "header 3", "footer 3", "progress 3"}));
  ASSERT_EQ(r.pages.size(), 3u);
  const QImage& first = r.pages[0];
  // The header's y 0 is the top of the printable area; the footer's the top
  // of the bottom margin (2 cm above the sheet's end).
  EXPECT_EQ(first.pixel(100, 0), qRgb(255, 0, 0));
  int footerTop = -1;
  for (int y = first.height() - 1; y >= 0; --y)
    if (first.pixel(100, y) == qRgb(0, 0, 255)) footerTop = y;
  const int bottomMargin = first.height() - footerTop;
  EXPECT_NEAR(bottomMargin, 2.0 / 2.54 * 96 - (first.height() - 1069), 30);  // about 2 cm of the sheet
  // Text stands on the body of each page; the last page ends white under
  // the document's end.
  auto inkRows = [](const QImage& page, int from, int to) {
    int rows = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) {
          ++rows;
          break;
        }
    return rows;
  };
  const int bodyTop = 80, bodyBottom = footerTop - 2;
  EXPECT_GT(inkRows(r.pages[1], bodyTop, bodyBottom), 200);
  EXPECT_GT(inkRows(r.pages[2], bodyTop, bodyTop + 100), 10);
  EXPECT_EQ(inkRows(r.pages[2], bodyBottom - 200, bodyBottom), 0);
}

TEST(PrintJobTest, OnlyTheRequestedPagesReachThePrinter) {
  struct Case {
    int from, to;
    int pdfPages;  // -1: no file at all
    int last;
    std::vector<std::string> headers;
  };
  const std::vector<Case> cases{
      {1, 1, 1, 1, {"header 1"}},
      {2, 3, 2, 3, {"header 2", "header 3"}},
      {5, 9, -1, 3, {}},  // beyond the end: the job is aborted
      {4, 9, -1, 3, {}},  // just beyond the end: no blank page either
  };
  for (const Case& c : cases) {
    Document doc(kThreePages);
    PdfPrinter pdf;
    Recorded r;
    TPrintSettings s = Recording(r);
    s.Footer = nullptr;
    s.PageProgress = nullptr;
    bool abort = false;
    const int last = PrintDocumentPages(doc.list, "", c.from, c.to, s, abort, &pdf.printer);
    SetPageSentObserver(nullptr);
    EXPECT_EQ(last, c.last) << c.from;
    EXPECT_EQ(r.calls, c.headers) << c.from;
    EXPECT_EQ(QFile::exists(pdf.path) ? PdfPageCount(pdf.path) : -1, c.pdfPages) << c.from;
    EXPECT_EQ(static_cast<int>(r.pages.size()), std::max(0, c.pdfPages)) << c.from;
  }
}

TEST(PrintJobTest, ARangeThatEndsBeforeItStartsIsRefusedAndPrintsNothing) {
  for (auto [from, to] : std::vector<std::pair<int, int>>{{3, 2}, {1, 0}}) {
    Document doc(5);
    PdfPrinter pdf;
    bool abort = false;
    EXPECT_THROW(PrintDocumentPages(doc.list, "", from, to, {}, abort, &pdf.printer), EPrinter);
    EXPECT_FALSE(QFile::exists(pdf.path)) << from;
    EXPECT_FALSE(CurrentViewPrinter().Printing);
  }
}

TEST(PrintJobTest, AHostThatStopsAfterTheFirstPageGetsOnePage) {
  Document doc(kThreePages);
  PdfPrinter pdf;
  TPrintSettings s;
  s.Header = [](TCanvas&, int, int, int, bool& stop) { stop = true; };
  bool abort = false;
  EXPECT_EQ(PrintDocumentPages(doc.list, "", 1, 9999, s, abort, &pdf.printer), 1);
  EXPECT_EQ(PdfPageCount(pdf.path), 1);
}

TEST(PrintJobTest, TheJobObjectGuardsItsStates) {
  PdfPrinter pdf;
  TvwPrinter job(&pdf.printer);
  try {
    job.NewPage();
    ADD_FAILURE();
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), "Printer is not currently printing");
  }
  job.BeginDoc();
  EXPECT_EQ(job.PageNumber, 1);
  try {
    job.BeginDoc();
    ADD_FAILURE();
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), "Printing in progress");
  }
  job.NewPage();
  EXPECT_EQ(job.PageNumber, 2);
  job.EndDoc();
  EXPECT_EQ(job.PageNumber, 0);
  EXPECT_EQ(PdfPageCount(pdf.path), 2);
  // The job object that was current comes back after a swap.
  auto own = std::make_unique<TvwPrinter>(&pdf.printer);
  TvwPrinter* raw = own.get();
  auto previous = SwapViewPrinter(std::move(own));
  EXPECT_EQ(&CurrentViewPrinter(), raw);
  auto back = SwapViewPrinter(std::move(previous));
  EXPECT_EQ(back.get(), raw);
}

// The viewer's Print: the document it shows, with the host's events.
struct ViewerPrintTest : ::testing::Test {
  void SetUp() override {
    ResetHtmlEngineState();
    viewer.resize(300, 200);
    viewer.OnPageProgress = [this](TPageViewerWidget*, int page, bool&) {
      calls.push_back("progress " + std::to_string(page));
    };
  }
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  TPageViewerWidget viewer;
  std::vector<std::string> calls;
};

TEST_F(ViewerPrintTest, AThreePageDocumentPrintsThreePagesWithHeadersAndFooters) {
  std::string html = "<title>Three pages</title><body>";
  for (int i = 1; i <= 65; ++i) html += "<p>Paragraph " + std::to_string(i) + "</p>";
  viewer.LoadFromBuffer(html.data(), static_cast<int>(html.size()));
  viewer.OnPrintHeader = [this](TPageViewerWidget*, TCanvas& canvas, int page, int w, int h, bool&) {
    calls.push_back("header " + std::to_string(page) + " " + std::to_string(w) + "x" + std::to_string(h));
    canvas.TextOut(0, 0, "Page " + std::to_string(page));
  };
  viewer.OnPrintFooter = [this](TPageViewerWidget*, TCanvas&, int page, int, int h, bool&) {
    calls.push_back("footer " + std::to_string(page) + " " + std::to_string(h));
  };
  PdfPrinter pdf;
  pdf.printer.setPageMargins(QMarginsF(0, 0, 0, 0));  // the whole sheet is printable
  viewer.Print(1, 9999, &pdf.printer);
  ASSERT_EQ(viewer.PrintPageNumber, 3) << "tune the paragraphs to fill three pages";
  EXPECT_EQ(PdfPageCount(pdf.path), 3);
  // A4 at 300 dots per inch is 2480 dots wide, 793 screen pixels; a 2 cm
  // margin is 236 dots, 76 pixels at the top; the footer gets the rest.
  const std::vector<std::string> expected{"progress 0", "progress 1", "header 1 793x76", "footer 1 75",
                                          "progress 1", "header 2 793x76", "footer 2 75", "progress 2",
                                          "header 3 793x76", "footer 3 75", "progress 3"};
  EXPECT_EQ(calls, expected);
}

TEST_F(ViewerPrintTest, AnEmptyOrBusyViewerReportsPageZeroAndPrintsNothing) {
  for (const bool busy : {false, true}) {
    calls.clear();
    if (busy) {
      const std::string html = "<p>Some text</p>";
      viewer.LoadFromBuffer(html.data(), static_cast<int>(html.size()));
      viewer.SetProcessing(true);
    }
    PdfPrinter pdf;
    viewer.Print(1, 9999, &pdf.printer);
    EXPECT_EQ(calls, (std::vector<std::string>{"progress 0"})) << busy;
    EXPECT_EQ(viewer.PrintPageNumber, 0);
    EXPECT_FALSE(QFile::exists(pdf.path));
  }
  viewer.SetProcessing(false);
}

TEST(PrintJobTest, APrinterThatCannotStartIsReportedAndNothingStaysRunning) {
  QPrinter unwritable;
  unwritable.setOutputFormat(QPrinter::PdfFormat);
  unwritable.setOutputFileName("/no/such/folder/out.pdf");
  Document doc(5);
  bool abort = false;
  try {
    PrintDocumentPages(doc.list, "", 1, 1, {}, abort, &unwritable);
    ADD_FAILURE() << "a job that reached no paper reported success";
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), "Printer selected is not valid");
  }
  EXPECT_FALSE(CurrentViewPrinter().Printing);
}
