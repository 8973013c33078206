// META refresh: a frame's page and a frame set asking to be loaded again, or
// to load another document, after a delay.
#include "html/html_symbols.h"
#include "html/html_types.h"
#include "html/qt/frame_set_internal.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/document_addresses.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx::html {
namespace {

// How soon a refresh that fell due while the window was busy tries again.
constexpr int kRefreshRetryMs = 100;

// A refresh that falls due while a load runs (its host may let the window's
// messages run while it serves a page, a frame's page or a picture) would
// replace the frames that load is still filling: it waits instead, its timer
// trying again shortly until the window is free. True when it waits.
bool RefreshWaitsWhileBusy(const TFrameSetViewer* control, TTimer& timer) {
  if (!control->IsBusy() && !PageWorkRunning()) return false;
  timer.SetInterval(kRefreshRetryMs);
  timer.SetEnabled(true);
  return true;
}

}  // namespace

// ================================================================ TfvFrame

void TfvFrame::StopRefresh() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
}

void TfvFrame::FrameMetaRefresh(int delay, const std::string& url) {
  TFrameSetViewer* control = Viewer();
  if (!(control->fvOptions() & fvMetaRefresh)) return;
  // A host is asked for the address the refresh has on the page that asks
  // for it, as for a link's; a file's name counts from the page's folder.
  if (url.empty())
    RefreshURL = Source;
  else if (MasterSet->IsHostServed())
    RefreshURL = ResolveName(Source, url);
  else
    RefreshURL = control->ExpandFileName(url);
  if (!FileExists(RefreshURL) && !MasterSet->IsHostServed()) return;
  if (!RefreshTimer) {
    RefreshTimer = std::make_unique<TTimer>(nullptr, "frame refresh");
    RefreshTimer->OnTimer = [this] { RefreshTimerFired(); };
  }
  RefreshTimer->SetEnabled(false);
  RefreshTimer->SetInterval(RefreshInterval(delay));
  RefreshTimer->SetEnabled(true);
}

void TfvFrame::RefreshTimerFired() {
  TFrameSetViewer* control = Viewer();
  if (!Unloaded && RefreshWaitsWhileBusy(control, *RefreshTimer)) return;
  StopRefresh();
  if (Unloaded) return;
  try {
    if (MasterSet->Viewers.size() != 1)
      LoadFromLink(RefreshURL, "", true, true);
    else if (!SameText(RefreshURL, MasterSet->Source))
      control->LoadDocument(RefreshURL);
    else
      control->Reload();
  } catch (const std::exception&) {
    // A refresh that cannot load leaves the page as it is.
  }
}

// ================================================================ TSubFrameSet

void TSubFrameSet::StopRefresh() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
}

void TSubFrameSet::StartRefreshTimer() {
  RefreshPath = ToSlashes(UrlToDosName(RefreshURL));
  if (!RefreshPath.empty() && !IsAbsolutePath(RefreshPath) && !MasterSet->IsHostServed()) {
    // A relative address counts from the frame-set document's folder.
    auto* frame = dynamic_cast<TfvFrame*>(parentWidget());
    const std::string document = frame ? frame->Source : MasterSet->Source;
    RefreshPath = ExtractFilePath(document) + RefreshPath;
  }
  std::string file, destination;
  SplitDestination(RefreshPath, file, destination);
  if (!FileExists(file)) return;
  if (!RefreshTimer) {
    RefreshTimer = std::make_unique<TTimer>(nullptr, "frame set refresh");
    RefreshTimer->OnTimer = [this] { RefreshTimerFired(); };
  }
  RefreshTimer->SetEnabled(false);
  RefreshTimer->SetInterval(RefreshInterval(RefreshDelay));
  RefreshTimer->SetEnabled(true);
}

void TSubFrameSet::RefreshTimerFired() {
  if (!Unloaded && RefreshWaitsWhileBusy(Viewer(), *RefreshTimer)) return;
  StopRefresh();
  if (Unloaded) return;
  if (auto* frame = dynamic_cast<TfvFrame*>(parentWidget())) {
    std::string name, destination;
    SplitDestination(RefreshPath, name, destination);
    try {
      frame->LoadFromLink(name, destination, true, true);
    } catch (const std::exception&) {
    }
  }
}

// ================================================================ TFrameSet

void TFrameSet::RefreshTimerFired() {
  if (FrameViewer->CurrentSet() == this && RefreshWaitsWhileBusy(FrameViewer, *RefreshTimer)) return;
  StopRefresh();
  if (FrameViewer->CurrentSet() != this) return;
  try {
    FrameViewer->LoadDocument(RefreshPath);
  } catch (const std::exception&) {
  }
}

// ================================================================ TFrameSetViewer

void TFrameSetViewer::FrameSetMeta(TSubFrameSet* set, void* sender, const std::string& httpEq, const std::string& name,
                                   const std::string& content) {
  // A frame-set page that names its character set gives it to every frame
  // made after it (and through them to their pages without one of their own).
  if (int charset = 0; SameText(httpEq, "content-type") && CharsetFromName(content, charset))
    set->FrameCharSet = charset;
  if (OnMeta) OnMeta(sender, httpEq, name, content);
  if (!(options_ & fvMetaRefresh) || !SameText(httpEq, "refresh")) return;
  const TRefreshContent r = ParseRefreshContent(content);
  if (r.Delay < 0) return;
  if (r.HasUrl) {
    set->RefreshURL = r.Url;
  } else if (auto* f = dynamic_cast<TfvFrame*>(set->parentWidget())) {
    set->RefreshURL = f->Source;
  } else {
    set->RefreshURL.clear();
  }
  set->RefreshDelay = r.Delay == 0 ? 1 : r.Delay;
}

}  // namespace qx::html
