// Where the user has been: each frame's own history, the control's history
// across frame sets, going back and forward through both, and the visited
// links of all frames.
#include <algorithm>

#include "html/qt/frame_set_viewer.h"
#include "platform/core/document_addresses.h"
#include "platform/core/text.h"

namespace qx::html {

// ================================================================ TfvFrame

void TfvFrame::StartFrameHistory(const std::string& name, std::int32_t position) {
  // Entry 0 is the newest and higher indexes are older, so a new entry goes in at the front and
  // becomes the current one. Entries newer than the old index must be gone before this runs, as
  // AddFrameHistory sees to, or they would end up behind the new entry as if they were older.
  FrameHistoryIndex = 0;
  THistoryEntry e;
  e.Name = name;
  // NestedSet must already be what the new document needs, a set or null, because
  // SetFrameHistoryIndex later decides by this field how to show the entry.
  e.Set = NestedSet;
  e.Position = std::make_unique<PositionObj>();
  e.Position->ScrollPosition = position;
  e.Position->Sequence = NextFrameHistorySequence();
  FrameHistory.insert(FrameHistory.begin(), std::move(e));
  MasterSet->CollectFrames();
  Viewer()->FireHistoryChange();
}

// Leaves the current entry for a new document or position. With entries C, B, A and index 1, going
// on to D writes the old position into B, drops C and gives D, B, A. The forward entries of all
// frames in the master set go, not just this frame's.
void TfvFrame::AddFrameHistory(const std::string& name, std::int32_t newPosition, std::unique_ptr<TFormData> forms,
                               std::int32_t oldPosition) {
  if (!FrameHistory.empty()) {
    THistoryEntry& current = FrameHistory[static_cast<std::size_t>(FrameHistoryIndex)];
    current.Position->ScrollPosition = oldPosition;
    // After a jump inside the same document the viewer still holds its live forms, so they are put
    // aside only when the name changes.
    if (current.Name != name) current.Position->SavedForms = std::move(forms);
  }
  MasterSet->ClearForwardFrameHistory();
  StartFrameHistory(name, newPosition);
}

// Going back means a higher index, going forward a lower one. The state of the entry being left is
// saved first, then the target is shown as a nested set or as a page. An index outside the history
// is ignored.
void TfvFrame::SetFrameHistoryIndex(int index) {
  if (index == FrameHistoryIndex || index < 0 || index >= static_cast<int>(FrameHistory.size())) return;
  TFrameSetViewer* control = Viewer();
  const TFrameSetViewer::TPageKeys keys(*control, this);
  StopRefresh();
  THistoryEntry& current = FrameHistory[static_cast<std::size_t>(FrameHistoryIndex)];
  if (viewer) {
    current.Position->ScrollPosition = viewer->DocumentPosition();
    current.Position->SavedForms = viewer->FormValues();
  } else if (NestedSet) {
    // The nested set is hidden and not deleted: its history entry still points to it and shows it
    // again on the way back.
    NestedSet->UnloadFiles();
    MasterSet->RemoveFrameNames(NestedSet);
    NestedSet->hide();
    NestedSet = nullptr;
  }
  THistoryEntry& target = FrameHistory[static_cast<std::size_t>(index)];
  if (target.Set) {
    NestedSet = target.Set;
    NestedSet->show();
    // The set was unloaded when it was left. A position of -1 lets each of its frames return to
    // the position it saved then.
    NestedSet->ReloadFiles(-1);
    MasterSet->AddFrameNames(NestedSet);
    FreeViewer();
    SetBevel(0);
    const QRect r = contentsRect();
    NestedSet->setGeometry(r);
    NestedSet->ResizeFrames();
  } else {
    // The viewer must exist before LoadFromLink runs. Without one, that call takes the branch that
    // adds a history entry even though bump is false, and this would upset the history being
    // walked.
    if (!viewer) {
      CreateViewer();
      SetBevel(MasterSet->BorderSize);
      viewer->setGeometry(contentsRect());
    }
    // Entries of one document differ only in position, so a step between them scrolls without
    // loading.
    if (Source != target.Name) {
      LoadFromLink(target.Name, "", false, false);
      if (target.Position->SavedForms) {
        viewer->SetFormValues(*target.Position->SavedForms);
        target.Position->SavedForms.reset();
      }
    }
    viewer->SetDocumentPosition(target.Position->ScrollPosition);
  }
  // The nested-set branch has not touched Source, and LoadFromLink may have replaced it with the
  // address a server gave, so the entry's own name is put back.
  Source = target.Name;
  FrameHistoryIndex = index;
  MasterSet->CollectFrames();
  control->FireHistoryChange();
  control->MarkVisitedLinks();
}

// ================================================================ TFrameSet

void TFrameSet::ClearForwardFrameHistory() {
  // Trims each frame's history to start at its current entry, then deletes the nested sets that
  // nothing refers to any longer. Deletion waits until all frames are trimmed, because a remaining
  // entry may name the same set.
  std::vector<TSubFrameSet*> dropped;
  for (TfvFrame* f : AllFrames) {
    for (int i = 0; i < f->FrameHistoryIndex; ++i) {
      TSubFrameSet* s = f->FrameHistory[static_cast<std::size_t>(i)].Set;
      // Several entries can name one set. It is listed once, or it would be deleted twice.
      if (s && std::find(dropped.begin(), dropped.end(), s) == dropped.end()) dropped.push_back(s);
    }
    // With index 2 and five entries, entries 0 and 1 go and the old entry 2 becomes entry 0.
    f->FrameHistory.erase(f->FrameHistory.begin(), f->FrameHistory.begin() + f->FrameHistoryIndex);
    f->FrameHistoryIndex = 0;
  }
  for (TfvFrame* f : AllFrames)
    for (const TfvFrame::THistoryEntry& e : f->FrameHistory)
      dropped.erase(std::remove(dropped.begin(), dropped.end(), e.Set), dropped.end());
  // A set that its parent frame is showing stays, even when no entry names it.
  for (TSubFrameSet* s : dropped)
    if (auto* f = dynamic_cast<TfvFrame*>(s->parentWidget()); !f || f->NestedSet != s) delete s;
}

// ================================================================ TFrameSetViewer

// ---- history

void TFrameSetViewer::ReleaseFrameSet(TFrameSet* set) {
  // Several steps can share one set, so it is disposed of only when it is neither on display nor
  // named by a step. Callers take their own step out first, or that step would keep the set alive.
  if (!set || set == currentSet_) return;
  for (const THistoryStep& step : history_)
    if (step.Set == set) return;
  DisposeFrameSet(set);
}

void TFrameSetViewer::DeleteHistoryEntry(std::size_t index) {
  TFrameSet* s = history_[index].Set;
  history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(index));
  ReleaseFrameSet(s);
}

// Runs after currentSet_ has become the new set, and decides what happens to the old one: it stays
// as a history step or is disposed of, so the caller must not count on it afterwards. With steps
// C, B, A and index 1, loading D gives D, B, A; a maximum of 2 then drops A.
void TFrameSetViewer::PushFrameSetHistory(TFrameSet* old, std::int32_t oldPos) {
  if (historyMaxCount_ > 0 && !currentSet_->Source.empty()) {
    if (!history_.empty()) {
      THistoryStep& e = history_[static_cast<std::size_t>(historyIndex_)];
      TFrameSet* was = e.Set;
      e = {old->Source, old, old->Title, oldPos};
      old->ClearForwardFrameHistory();
      ReleaseFrameSet(was);
    } else {
      DisposeFrameSet(old);
    }
    // Counting down keeps the lower indexes valid while steps are erased.
    for (int i = historyIndex_ - 1; i >= 0; --i) DeleteHistoryEntry(static_cast<std::size_t>(i));
    historyIndex_ = 0;
    history_.insert(history_.begin(), {currentSet_->Source, currentSet_, currentSet_->Title, 0});
    while (static_cast<int>(history_.size()) > historyMaxCount_) DeleteHistoryEntry(history_.size() - 1);
    FireHistoryChange();
  } else {
    DisposeFrameSet(old);
  }
}

// For a document loaded again into the same set: the old step keeps the position that was left,
// and a new step for the same set starts at 0.
void TFrameSetViewer::RefreshCurrentHistory(std::int32_t pos) {
  if (historyMaxCount_ <= 0 || currentSet_->Source.empty() || history_.empty()) return;
  history_[static_cast<std::size_t>(historyIndex_)] = {currentSet_->Source, currentSet_, currentSet_->Title, pos};
  for (int i = historyIndex_ - 1; i >= 0; --i) DeleteHistoryEntry(static_cast<std::size_t>(i));
  historyIndex_ = 0;
  history_.insert(history_.begin(), {currentSet_->Source, currentSet_, currentSet_->Title, 0});
  while (static_cast<int>(history_.size()) > historyMaxCount_) DeleteHistoryEntry(history_.size() - 1);
  FireHistoryChange();
}

// The old name and title come as arguments because LoadFromLink has already written the new
// document's into currentSet_.
void TFrameSetViewer::AddDocumentHistory(const std::string& oldName, const std::string& oldTitle, std::int32_t oldPos) {
  if (historyMaxCount_ <= 0 || oldName.empty()) return;
  if (!history_.empty()) history_[static_cast<std::size_t>(historyIndex_)] = {oldName, currentSet_, oldTitle, oldPos};
  for (int i = historyIndex_ - 1; i >= 0; --i) DeleteHistoryEntry(static_cast<std::size_t>(i));
  historyIndex_ = 0;
  history_.insert(history_.begin(), {currentSet_->Source, currentSet_, currentSet_->Title, 0});
  while (static_cast<int>(history_.size()) > historyMaxCount_) DeleteHistoryEntry(history_.size() - 1);
  FireHistoryChange();
}

void TFrameSetViewer::SetHistoryIndex(int index) {
  if (index == historyIndex_ || index < 0 || index >= static_cast<int>(history_.size()) || IsBusy()) return;
  const TPageKeys keys(*this);
  if (!currentSet_->Source.empty()) {
    THistoryStep& e = history_[static_cast<std::size_t>(historyIndex_)];
    e.Title = currentSet_->Title;
    e.Position = currentSet_->Viewers.empty() ? 0 : currentSet_->Viewers[0]->DocumentPosition();
  }
  const THistoryStep& target = history_[static_cast<std::size_t>(index)];
  if (target.Set != currentSet_) {
    TFrameSet* old = currentSet_;
    TFrameSet* set = target.Set;
    MakeCurrent(set);
    set->PriorWidth = set->PriorHeight = 0;
    set->stackUnder(old);
    set->show();
    // A set with one viewer returns to the position in its step. With several, -1 leaves each
    // frame to its own saved position.
    set->ReloadFiles(set->Viewers.size() == 1 ? target.Position : -1);
    setUpdatesEnabled(false);
    set->raise();
    setUpdatesEnabled(true);
    set->FrameSetResize();
    // Unloading comes after the new set is raised, so the old page stays in view during the load.
    // It also saves positions and forms for a return to this set.
    old->UnloadFiles();
    old->hide();
  } else if (!currentSet_->Viewers.empty()) {
    currentSet_->Viewers[0]->SetDocumentPosition(target.Position);
  }
  historyIndex_ = index;
  FireHistoryChange();
  MarkVisitedLinks();
}

void TFrameSetViewer::ClearHistory() {
  bool had = !history_.empty();
  while (!history_.empty()) {
    TFrameSet* s = history_.back().Set;
    history_.pop_back();
    if (s != currentSet_) ReleaseFrameSet(s);
  }
  for (TfvFrame* f : currentSet_->AllFrames) {
    had = had || !f->FrameHistory.empty();
    f->FrameHistoryIndex = 0;
    f->FrameHistory.clear();
  }
  historyIndex_ = 0;
  if (had) FireHistoryChange();
}

namespace {
// The views keep the order of the frames, so the index chosen from them can be used directly on
// the same list.
std::vector<TFrameHistoryView> HistoryViews(const std::vector<TfvFrame*>& frames) {
  std::vector<TFrameHistoryView> views;
  for (TfvFrame* f : frames) {
    TFrameHistoryView v;
    v.Index = f->FrameHistoryIndex;
    for (const TfvFrame::THistoryEntry& e : f->FrameHistory) v.Sequences.push_back(e.Position->Sequence);
    views.push_back(std::move(v));
  }
  return views;
}
}  // namespace

// A step back in one frame comes first; the control's own history moves when no frame is chosen.
// Index + 1 is older, and past the end SetHistoryIndex does nothing.
void TFrameSetViewer::GoBack() {
  const std::vector<TfvFrame*> frames = currentSet_->AllFrames;
  const int f = ChooseBackFrame(HistoryViews(frames));
  if (f >= 0)
    frames[static_cast<std::size_t>(f)]->SetFrameHistoryIndex(frames[static_cast<std::size_t>(f)]->FrameHistoryIndex +
                                                              1);
  else
    SetHistoryIndex(historyIndex_ + 1);
  FireSound();
}

void TFrameSetViewer::GoForward() {
  const std::vector<TfvFrame*> frames = currentSet_->AllFrames;
  const int f = ChooseForwardFrame(HistoryViews(frames));
  if (f >= 0)
    frames[static_cast<std::size_t>(f)]->SetFrameHistoryIndex(frames[static_cast<std::size_t>(f)]->FrameHistoryIndex -
                                                              1);
  else
    SetHistoryIndex(historyIndex_ - 1);
  FireSound();
}

bool TFrameSetViewer::FwdButtonEnabled() const {
  if (historyIndex_ > 0) return true;
  for (TfvFrame* f : currentSet_->AllFrames)
    if (f->FrameHistoryIndex > 0) return true;
  return false;
}

bool TFrameSetViewer::BackButtonEnabled() const {
  // The cast to int matters for an empty history: 0 <= -2 is false, while an unsigned size minus 2
  // would wrap to a huge number. With two steps, index 0 can go back and index 1 cannot.
  if (historyIndex_ <= static_cast<int>(history_.size()) - 2) return true;
  for (TfvFrame* f : currentSet_->AllFrames)
    if (f->FrameHistoryIndex <= static_cast<int>(f->FrameHistory.size()) - 2) return true;
  return false;
}

// A new maximum empties the histories instead of trimming them. Zero turns the control's history
// off, since steps are added only for a maximum above 0.
void TFrameSetViewer::SetHistoryMaxCount(int count) {
  if (count == historyMaxCount_ || count < 0) return;
  ClearHistory();
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    v->ClearHistory();
    v->SetHistoryMaxCount(count);
  }
  historyMaxCount_ = count;
}

// ---- visited links

void TFrameSetViewer::AddVisitedLink(const std::string& url) {
  // Newest first, without duplicates. With c, b, a and a maximum of 3, visiting a gives a, c, b,
  // and then visiting d gives d, a, c.
  if (visitedMaxCount_ == 0) return;
  if (!visited_.empty() && visited_[0] == url) return;
  visited_.erase(std::remove(visited_.begin(), visited_.end(), url), visited_.end());
  visited_.insert(visited_.begin(), url);
  if (static_cast<int>(visited_.size()) > visitedMaxCount_) visited_.resize(static_cast<std::size_t>(visitedMaxCount_));
}

namespace {
// A link of a host-served page as a click on it puts it in the visited list:
// its address (without query and position) taken in the folder of the page
// that holds it, then the query and the position as written.
std::string FollowedAddress(const std::string& holder, const std::string& link) {
  std::string s = link, rest;
  // The position is cut off first, so a '?' inside it is not taken for a query. "a.htm?x=1#p"
  // leaves "a.htm" to resolve and "?x=1#p" to put back.
  if (const std::size_t h = s.find('#'); h != std::string::npos) {
    rest = s.substr(h);
    s.erase(h);
  }
  if (const std::size_t q = s.find('?'); q != std::string::npos) {
    rest = s.substr(q) + rest;
    s.erase(q);
  }
  return (s.empty() ? s : ResolveName(holder, s)) + rest;
}
}  // namespace

// Builds for each link the address a click would have recorded and looks it up in the visited
// list. Marks are only set here; SetVisitedMaxCount(0) takes them away.
void TFrameSetViewer::MarkVisitedLinks() {
  if (visitedMaxCount_ == 0) return;
  const bool served = currentSet_->IsHostServed();
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    std::vector<TFontObj*>* pieces = v->Document ? v->LinkPieces() : nullptr;
    if (pieces) {
      for (TFontObj* piece : *pieces) {
        std::string url = piece->GetUrl();
        if (served) {
          const std::string& holder = static_cast<TfvFrame*>(v->OwnerFrame)->Source;
          // A bare "#p" on the page "a/b.htm" becomes "a/b.htm#p", the source and destination that
          // LoadFromLink records for such a jump.
          url = !url.empty() && url[0] == '#' ? holder + url : FollowedAddress(holder, url);
        } else if (!url.empty() && url[0] == '#') {
          url = v->CurrentFile() + url;
        } else {
          url = v->ExpandLinkName(url);
        }
        for (const std::string& entry : visited_)
          if (SameText(entry, url)) {
            piece->SetVisited(true);
            break;
          }
      }
    }
    v->update();
    v->PaintPanelWidget()->update();
  }
}

void TFrameSetViewer::SetVisitedMaxCount(int count) {
  count = std::max(count, 0);
  if (count == visitedMaxCount_) return;
  visitedMaxCount_ = count;
  if (count > 0) {
    // The oldest addresses are at the end, so a smaller maximum drops those. Links already marked
    // keep their mark.
    if (static_cast<int>(visited_.size()) > count) visited_.resize(static_cast<std::size_t>(count));
    return;
  }
  visited_.clear();
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    if (std::vector<TFontObj*>* pieces = v->Document ? v->LinkPieces() : nullptr)
      for (TFontObj* piece : *pieces) piece->SetVisited(false);
    v->PaintPanelWidget()->update();
  }
}

}  // namespace qx::html
