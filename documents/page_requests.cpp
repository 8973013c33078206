#include "documents/page_requests.h"

#include <QTimer>

#include "html/image_fetch.h"
#include "html/qt/page_viewer_widget.h"
#include "logclient/tracer.h"
#include "platform/core/text.h"

namespace qx::documents {

TPageRequests::TPageRequests(html::TFrameSetViewer& viewer, TFetch fetch) : viewer_(viewer), fetch_(std::move(fetch)) {}

void TPageRequests::FetchAgain() {
  lastRequest_.clear();
  previousBase_.clear();
}

void TPageRequests::Forget() {
  lastURL_.clear();
  base_.clear();
  previousBase_.clear();
  lastRequest_.clear();
  moved_.clear();
}

void TPageRequests::PageRead(html::TPageViewer* viewer) {
  if (auto* widget = dynamic_cast<html::TPageViewerWidget*>(viewer)) reading_ = widget;
}

TStream* TPageRequests::Page(const std::string& src) {
  std::string name = src;
  if (name == "./" || name == ".\\") name = "index.htm";
  if (name.empty()) return nullptr;
  const auto* reading = dynamic_cast<const html::TPageViewerWidget*>(reading_.data());
  if (reading != nullptr && reading->Processing() && html::THtmlParser::ParsesRunning() > 0)
    return Sheet(AddressOfName(base_, name));
  if (src != lastRequest_ || base_ != previousBase_) {
    lastRequest_ = src;
    ResolveURLBase(name, base_);
    lastURL_ = name;
    moved_.clear();
    FetchPage(name);
  }
  previousBase_ = base_;
  // Moved by its server: the page is known where it came from, each time it
  // is handed back.
  if (!moved_.empty()) viewer_.DocumentMovedTo(moved_);
  pageStream_.Seek(0, SeekOrigin::Beginning);
  return pageStream_.Size() > 0 ? &pageStream_ : nullptr;
}

// A sheet the page being read links: the window's base and last page stay
// with the page, and what the server gave instead of the sheet (its error
// text) is no sheet.
TStream* TPageRequests::Sheet(const std::string& address) {
  GlobalTracer->SendString("Sheet", address);
  lastRequest_.clear();
  pageStream_.Clear();
  try {
    TFetchOutcome outcome;
    if (!fetch_(address, pageStream_, outcome) || outcome.Status != FetchStatus::Ok) pageStream_.Clear();
  } catch (const std::exception&) {
    // A sheet that cannot be read leaves the page as it is.
    pageStream_.Clear();
  }
  pageStream_.Seek(0, SeekOrigin::Beginning);
  return pageStream_.Size() > 0 ? &pageStream_ : nullptr;
}

void TPageRequests::FetchPage(const std::string& address) {
  pageStream_.Clear();
  ++pageFetches_;
  if (IsPictureAddress(address)) {
    // A picture is shown alone; it is fetched as the page's picture.
    pageStream_.WriteString(PicturePage(address));
    return;
  }
  try {
    TFetchOutcome outcome;
    if (!fetch_(address, pageStream_, outcome)) {
      // A refused page says why; the file is never read in its place.
      pageStream_.Clear();
      pageStream_.WriteString(RefusedDocumentPage(address));
      return;
    }
    if (!outcome.FinalAddress.empty()) {
      // Moved by its server: the page's names are taken where it came from.
      moved_ = outcome.FinalAddress;
      std::string at = moved_;
      ResolveURLBase(at, base_);
      lastURL_ = at;
    }
    if (outcome.Status == FetchStatus::Ok && IsTextAddress(address)) {
      // Plain text shows as it stands, not as markup.
      const std::string text = pageStream_.Bytes();
      pageStream_.Clear();
      pageStream_.WriteString(PlainTextPage(text));
    }
  } catch (const std::exception& e) {
    // A page that cannot be read (too large, damaged, locked) says what failed.
    pageStream_.Clear();
    pageStream_.WriteString(FailedDocumentPage(address, e.what()));
  }
}

TStream* TPageRequests::Picture(const std::string& src) {
  const std::string address = AddressOfName(base_, src);
  if (StartsText("HTTP://", address) && BrowserX().WebRequestRunning()) {
    // The web is busy with another document: the picture comes later, asked
    // for again once the web is free.
    GlobalTracer->SendString("Image later", address);
    AskAgainOnceFree();
    return &html::ImageLoadStream();
  }
  imageStream_.Clear();
  try {
    TFetchOutcome outcome;
    if (!fetch_(address, imageStream_, outcome)) imageStream_.Clear();
  } catch (const std::exception&) {
    // A picture that cannot be read shows as broken.
    imageStream_.Clear();
  }
  imageStream_.Seek(0, SeekOrigin::Beginning);
  return imageStream_.Size() > 0 ? &imageStream_ : nullptr;
}

void TPageRequests::AskAgainOnceFree() {
  if (*askAgainWaits_) return;
  *askAgainWaits_ = true;
  QPointer<html::TFrameSetViewer> viewer(&viewer_);
  std::weak_ptr<bool> waits = askAgainWaits_;
  BrowserX().WhenWebRequestEnds([viewer, waits] {
    if (!viewer) return;
    // Asked from a turn of its own, after the request that ends now.
    QTimer::singleShot(0, viewer, [viewer, waits] {
      const std::shared_ptr<bool> w = waits.lock();
      if (!w) return;
      *w = false;
      if (viewer) viewer->AskMissingImagesAgain();
    });
  });
}

}  // namespace qx::documents
