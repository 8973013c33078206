// What a browsing window's frame-set viewer asks of it, served by address:
// the web document window and the start page both answer their viewers
// through TPageRequests. The viewer asks for every page, frame, sheet and
// picture by the address the page that names it gives it (a name no page
// could take in a folder is taken in the window's base, the folder of the
// last page); a page comes back from the last fetch when it is asked for
// again, a picture link shows the picture alone, plain text shows as it
// stands, a page refused or failed says why, and a page its server moved is
// known by where it came from. Pictures asked for while the web is busy
// come later: the viewer asks for them again once it is free.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "documents/document_fetcher.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/streams.h"

namespace qx::documents {

class TPageRequests {
 public:
  // Fills Stream with the document at Address and says how the fetch ended;
  // false, with nothing read, when the address lies where the window reads
  // nothing. May raise what the fetcher raises.
  using TFetch = std::function<bool(const std::string& address, TMemoryStream& stream, TFetchOutcome& outcome)>;
  TPageRequests(html::TFrameSetViewer& viewer, TFetch fetch);

  // A page or a frame's page the viewer asks for, or a sheet that the page
  // being read links: the stream to hand back (the window's own), nullptr
  // for none.
  TStream* Page(const std::string& src);
  // A picture: the stream, nullptr for none, or html::ImageLoadStream() when
  // it comes later.
  TStream* Picture(const std::string& src);
  // The page Viewer shows is read now (the sheets it links are asked for
  // meanwhile).
  void PageRead(html::TPageViewer* viewer);
  // The next page is fetched again, even the one asked for last (Refresh,
  // a new showing).
  void FetchAgain();
  // Starts over from no page: no last address, no base (Home).
  void Forget();

  // The address of the last page asked for (where it came from when moved).
  const std::string& LastURL() const { return lastURL_; }
  // The folder of the last page.
  const std::string& Base() const { return base_; }
  // How many pages have been fetched.
  int PageFetches() const { return pageFetches_; }

 private:
  void FetchPage(const std::string& address);
  TStream* Sheet(const std::string& address);
  void AskAgainOnceFree();

  html::TFrameSetViewer& viewer_;
  TFetch fetch_;
  std::string lastURL_, base_, previousBase_, lastRequest_;
  // Where the server moved the last page, told to the viewer each time the
  // page is handed back.
  std::string moved_;
  TMemoryStream pageStream_, imageStream_;
  // The viewer whose page is being read.
  QPointer<QWidget> reading_;
  // Whether a call waits to ask for the pictures again once the web is free
  // (one at a time; the call outlives the window safely).
  std::shared_ptr<bool> askAgainWaits_ = std::make_shared<bool>(false);
  int pageFetches_ = 0;
};

}  // namespace qx::documents
