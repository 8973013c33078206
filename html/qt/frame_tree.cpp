// The tree of frames: a frame and its viewer or nested set, the sets that
// hold frames and how they share their room, and the frame names the master
// set keeps for link targets.
#include <QResizeEvent>
#include <algorithm>

#include "html/html_types.h"
#include "html/layout_error_host.h"
#include "html/page_budget.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/document_addresses.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

// Raised in the TSubFrameSet constructor and lowered in its destructor. Nested sets, the hidden
// refused set and master sets all count, since TFrameSet derives from TSubFrameSet.
int liveSets = 0;

std::string UpperName(const std::string& s) { return qx::UpperCase(s); }

}  // namespace

int LiveFrameSetCount() { return liveSets; }

// ================================================================ TFrameBase

TFrameBase::TFrameBase(QWidget* owner, TFrameSet* master) : QFrame(owner), MasterSet(master) {
  // Without tracking, Qt sends move events only while a button is held, so a plain move of the
  // mouse over a boundary would go unnoticed.
  setMouseTracking(true);
  setAutoFillBackground(false);
}

// Goes through the master set, so it cannot be used while a TFrameSet is still in its base
// constructor, where MasterSet is null.
TFrameSetViewer* TFrameBase::Viewer() const { return MasterSet->FrameViewer; }

// The line width also shrinks contentsRect(), the area in which a frame places its page viewer or
// nested set.
void TFrameBase::SetBevel(int width) {
  if (width > 0) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(width);
  } else {
    setFrameStyle(QFrame::NoFrame);
    setLineWidth(0);
  }
}

// ================================================================ TfvFrame

TfvFrame::TfvFrame(TSubFrameSet* owner, TAttributeList* attributes, const std::string& documentName)
    : TFrameBase(owner, owner->MasterSet) {
  TFrameSetViewer* control = Viewer();
  FrameCharSet = owner->FrameCharSet;
  OwnerSet = owner;
  FrameMarginWidth = control->MarginWidth();
  FrameMarginHeight = control->MarginHeight();
  SetBevel(owner->BorderSize);
  // The control's margins set above are defaults that the attributes may override. Null attributes
  // make an empty frame, which FinishFrameSet uses to fill places the document left without one.
  if (attributes) {
    for (const TAttribute& a : attributes->Items()) {
      switch (a.Symbol) {
        case syName: FrameName = a.Text; break;
        case sySrc: {
          std::string name, destination;
          SplitDestination(TrimBlanks(a.Text), name, destination);
          Destination = destination;
          if (MasterSet->IsHostServed()) {
            // The host is asked for the address the frame has on the frame
            // set's page, wherever the frame set came from.
            name = ResolveName(documentName, name);
          } else if (!name.empty()) {
            // For local files, an absolute name or one with a colon stays as it is. Another is
            // taken from the parser's base or, when that is empty, from the document's folder:
            // "a.htm" in "/docs/index.htm" becomes "/docs/a.htm".
            name = ToSlashes(RootedDosName(name, control->ServerRoot()));
            if (!IsAbsolutePath(name) && name.find(':') == std::string::npos) {
              const std::string base = control->parser_.BaseUrl();
              if (SameText(base, "DosPath"))
                name = qx::ExpandFileName(name);
              else if (!base.empty())
                name = ExtractFilePath(ToSlashes(UrlToDosName(base))) + name;
              else
                name = ExtractFilePath(documentName) + name;
            }
          }
          Source = OrigSource = name;
          break;
        }
        case syNoresize: NoResize = true; break;
        case syScrolling: NoScroll = SameText(a.Text, "NO"); break;
        case syMarginwidth: FrameMarginWidth = a.Number; break;
        case syMarginheight: FrameMarginHeight = a.Number; break;
        default: break;
      }
    }
  }
  if (!FrameName.empty()) MasterSet->AddFrameName(FrameName, this);
}

// Reports to the master set's lists and to the control, so both must outlive the frame. The name
// goes only if it is registered for this very frame, not for an earlier one of the same name.
TfvFrame::~TfvFrame() {
  StopRefresh();
  if (!FrameName.empty()) MasterSet->RemoveFrameName(FrameName, this);
  auto& all = MasterSet->AllFrames;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  FreeViewer();
  // Sets kept by the history go with the frame (children of it).
  FrameHistory.clear();
}

// The master set and the control hold plain pointers to the viewer. Each is dropped before the
// delete so that none dangles; a second call finds null and does nothing.
void TfvFrame::FreeViewer() {
  if (!viewer) return;
  auto& vs = MasterSet->Viewers;
  vs.erase(std::remove(vs.begin(), vs.end(), viewer), vs.end());
  if (MasterSet->ActiveViewer == viewer) MasterSet->ActiveViewer = nullptr;
  TFrameSetViewer* control = Viewer();
  auto& busy = control->processingViewers_;
  busy.erase(std::remove(busy.begin(), busy.end(), static_cast<TPageViewer*>(viewer)), busy.end());
  delete viewer;
  viewer = nullptr;
}

// Expects the frame to hold no viewer, since the pointer is overwritten without freeing the old
// one.
void TfvFrame::CreateViewer() {
  viewer = new TPageViewerWidget(this);
  viewer->setGeometry(contentsRect());
  viewer->setFocusPolicy(Qt::StrongFocus);
  Viewer()->SetupViewer(this, viewer);
  MasterSet->Viewers.push_back(viewer);
  viewer->lower();
  viewer->show();
}

void TfvFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (viewer) viewer->setGeometry(contentsRect());
  if (NestedSet) {
    NestedSet->setGeometry(contentsRect());
    // Qt holds back the resize event of a hidden widget, so the nested set's children are placed
    // here directly instead of waiting for it.
    NestedSet->ResizeFrames();
  }
}

// A frame is listed before the frames nested in it, so AllFrames follows the order of the tree
// from the top down.
void TfvFrame::CollectFrames() {
  MasterSet->AllFrames.push_back(this);
  if (NestedSet) NestedSet->CollectFrames();
}

void TfvFrame::ArrangeFrames(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  if (NestedSet) {
    const QRect r = contentsRect();
    NestedSet->setGeometry(r);
    // Starts at 0, 0 because children are placed relative to the nested set, not to this frame's
    // parent.
    NestedSet->ArrangeFrames(0, 0, r.width(), r.height());
  }
}

// The new set is a Qt child of the frame and is freed with it at the latest. NestedSet is not
// changed here; that is left to the caller.
TSubFrameSet* TfvFrame::MakeNestedSet() {
  auto* set = new TSubFrameSet(this, MasterSet);
  set->setGeometry(contentsRect());
  set->lower();
  set->show();
  return set;
}

// ================================================================ TSubFrameSet

TSubFrameSet::TSubFrameSet(QWidget* owner, TFrameSet* master) : TFrameBase(owner, master ? master : nullptr) {
  ++liveSets;
  // A master set's owner is the control, not a TFrameBase, so the cast gives null and the
  // TFrameSet constructor sets the character set itself.
  if (auto* f = dynamic_cast<TFrameBase*>(owner)) FrameCharSet = f->FrameCharSet;
  if (master) BorderSize = master->BorderSize;
  Geometry.Clear();
  SetBevel(0);
}

TSubFrameSet::~TSubFrameSet() {
  --liveSets;
  StopRefresh();
}

// The limit covers the whole window: with a budget of 100, a request is granted while 99 are held
// and refused at 100. FramesCut keeps the message to one until ClearFrames resets it.
bool TSubFrameSet::RoomForFrame() {
  if (Refused) return false;
  if (!MasterSet || MasterSet->FramesHeld() < PageBudget().Frames) return true;
  if (!MasterSet->FramesCut) {
    MasterSet->FramesCut = true;
    CurrentLayoutErrorHost().ShowError(PageCutMessage(pcFrames));
  }
  return false;
}

// Returns null when the set is full, refused or the window has no room, so callers must check. The
// frame first covers the whole inner area and gets its real place when the set is arranged.
TfvFrame* TSubFrameSet::AddFrame(TAttributeList* attributes, const std::string& documentName) {
  if (static_cast<int>(Children.size()) >= kMaxFrameChildren || !RoomForFrame()) return nullptr;
  auto* frame = new TfvFrame(this, attributes, documentName);
  Children.push_back(frame);
  frame->setGeometry(OuterBorder, OuterBorder, std::max(0, width() - 2 * OuterBorder),
                     std::max(0, height() - 2 * OuterBorder));
  frame->show();
  return frame;
}

void TSubFrameSet::ApplyAttributes(TAttributeList& attributes) {
  if (const TAttribute* rows = attributes.Find(syRows)) {
    Geometry.Rows = true;
    ParseDimensionList(rows->Text, Geometry.Dims);
  }
  // Columns count only when the rows gave at most one entry: rows "50%,50%" wins over any cols,
  // while rows "*" with cols "100,*" makes two columns.
  if (const TAttribute* cols = attributes.Find(syCols); cols && Geometry.DimCount() <= 1) {
    Geometry.Rows = false;
    Geometry.Dims.clear();
    ParseDimensionList(cols->Text, Geometry.Dims);
  }
  // Only the master set reads the border. Frames and nested sets copy BorderSize as they are
  // constructed, so this has to run before they are made.
  if (MasterSet == this && !(Viewer()->fvOptions() & fvNoBorder)) {
    const TAttribute* border = attributes.Find(syBorder);
    if (!border) border = attributes.Find(syFrameborder);
    if (border) {
      BorderSize = std::max(0, border->Number);
      // A thin inner border is made up for at the outer edge: border 0 gives 2, border 1 gives 1,
      // and 2 or more gives 0.
      OuterBorder = std::max(2 - BorderSize, 0);
      SetBevel(OuterBorder);
    } else {
      BorderSize = 2;
    }
  }
}

void TSubFrameSet::FinishFrameSet() {
  if (Refused) return;
  const int want = Geometry.Finish(static_cast<int>(Children.size()));
  // Fills the layout's remaining places with empty frames. The break matters: once AddFrame
  // refuses, the count no longer grows and the loop would not end.
  while (static_cast<int>(Children.size()) < want)
    if (!AddFrame(nullptr, "")) break;
  Base = Viewer()->parser_.BaseUrl().empty() ? Viewer()->fallbackBase_ : Viewer()->parser_.BaseUrl();
  BaseTarget = Viewer()->parser_.BaseTarget();
}

void TSubFrameSet::ClearFrames() {
  StopRefresh();
  // The click being handled may come from one of these frames' viewers: they
  // go once it has returned.
  for (auto it = Children.rbegin(); it != Children.rend(); ++it) {
    (*it)->hide();
    (*it)->deleteLater();
  }
  // The list is emptied at once though the widgets live on until the event loop deletes them, so
  // layout and counting no longer see them.
  Children.clear();
  Geometry.Clear();
  FirstTime = true;
  Base.clear();
  BaseTarget.clear();
}

// Splits the room along one axis and gives every child the full extent of the other. Row sizes 100
// and 300 put the children at top + 0 and top + 100, both at full width.
void TSubFrameSet::ArrangeFrames(int left, int top, int width, int height) {
  Geometry.Arrange(Geometry.Rows ? height : width);
  int sum = 0;
  for (std::size_t k = 0; k < Children.size() && k < Geometry.Sizes.size(); ++k) {
    const int s = Geometry.Sizes[k];
    if (Geometry.Rows)
      Children[k]->ArrangeFrames(left, top + sum, width, s);
    else
      Children[k]->ArrangeFrames(left + sum, top, s, height);
    sum += s;
  }
}

void TSubFrameSet::ResizeFrames() {
  if (Children.empty()) return;
  const QRect r = rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
  const int len = Geometry.Rows ? r.height() : r.width();
  // Each place is an offset and a length along the split axis, counted from the inner edge of the
  // outer border.
  const auto places = Geometry.Resize(len);
  for (std::size_t k = 0; k < Children.size() && k < places.size(); ++k) {
    if (Geometry.Rows)
      Children[k]->setGeometry(r.left(), r.top() + places[k].first, r.width(), places[k].second);
    else
      Children[k]->setGeometry(r.left() + places[k].first, r.top(), places[k].second, r.height());
  }
}

void TSubFrameSet::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  ResizeFrames();
}

void TSubFrameSet::CollectFrames() {
  for (TFrameBase* child : Children) child->CollectFrames();
}

// ================================================================ TFrameSet

TFrameSet::TFrameSet(TFrameSetViewer* owner) : TSubFrameSet(owner, nullptr), FrameViewer(owner) {
  // The base constructor was given null because this object did not exist yet as a master; from
  // here on Viewer() works.
  MasterSet = this;
  FrameCharSet = owner->CharSet();
  BorderSize = (owner->fvOptions() & fvNoBorder) ? 0 : 2;
}

TFrameSet::~TFrameSet() {
  // The children (those waiting to be deleted too) go before the lists they
  // report to.
  StopRefresh();
  Children.clear();
  // Searches the Qt children rather than Children, because frames set aside by ClearFrames and the
  // refused set are not in that list.
  for (TFrameBase* child : findChildren<TFrameBase*>(Qt::FindDirectChildrenOnly)) delete child;
}

// Frames still waiting for deletion report to these lists later; their destructors then find
// nothing to remove.
void TFrameSet::ClearFrames() {
  TSubFrameSet::ClearFrames();
  FramesCut = false;
  FrameNames.clear();
  Viewers.clear();
  AllFrames.clear();
  DragSet = nullptr;
  Title.clear();
  Source.clear();
  PriorWidth = PriorHeight = 0;
  ActiveViewer = nullptr;
}

namespace {

// A nested set counts as one besides its contents, also when a frame shows it. A plain frame next
// to a frame showing a set of two frames makes 1 + 1 + 1 + 2 = 5. Sets kept only in a frame's
// history are not counted.
int FramesIn(const TSubFrameSet* set) {
  int n = 0;
  for (const TFrameBase* child : set->Children) {
    ++n;
    if (const auto* nested = dynamic_cast<const TSubFrameSet*>(child)) n += FramesIn(nested);
    if (const auto* frame = dynamic_cast<const TfvFrame*>(child); frame && frame->NestedSet)
      n += 1 + FramesIn(frame->NestedSet);
  }
  return n;
}

}  // namespace

int TFrameSet::FramesHeld() const { return FramesIn(this); }

// Not added to Children, so it is neither arranged nor counted by FramesHeld.
TSubFrameSet* TFrameSet::RefusedSet() {
  if (!refused_) {
    refused_ = new TSubFrameSet(this, this);
    refused_->Refused = true;
    refused_->hide();
  }
  return refused_;
}

void TFrameSet::FinishFrameSet() {
  Title = FrameViewer->parser_.Title();
  // Must precede the arranging, as it settles the number of places and adds the filler frames.
  TSubFrameSet::FinishFrameSet();
  const QRect r = rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
  ArrangeFrames(r.left(), r.top(), r.width(), r.height());
}

void TFrameSet::FrameSetResize() {
  const QRect r = rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
  // Arranges afresh only when the inner size has changed since the last call.
  if (r.width() != PriorWidth || r.height() != PriorHeight) {
    ArrangeFrames(r.left(), r.top(), r.width(), r.height());
    ResizeFrames();
  }
  PriorWidth = r.width();
  PriorHeight = r.height();
}

void TFrameSet::resizeEvent(QResizeEvent* event) {
  // Skips TSubFrameSet's handler, since FrameSetResize already calls ResizeFrames when it is
  // needed.
  QFrame::resizeEvent(event);
  FrameSetResize();
}

// A lone viewer counts as active even if it was never made so; with several, the result may be
// null.
TPageViewerWidget* TFrameSet::GetActiveViewer() const { return Viewers.size() == 1 ? Viewers[0] : ActiveViewer; }

TfvFrame* TFrameSet::FindFrame(const std::string& name) const {
  const std::string key = UpperName(name);
  for (const auto& [n, f] : FrameNames)
    if (n == key) return f;
  return nullptr;
}

void TFrameSet::AddFrameName(const std::string& name, TfvFrame* frame) {
  if (!FindFrame(name)) FrameNames.emplace_back(UpperName(name), frame);
}

void TFrameSet::RemoveFrameName(const std::string& name, TfvFrame* frame) {
  const std::string key = UpperName(name);
  for (auto it = FrameNames.begin(); it != FrameNames.end(); ++it)
    if (it->first == key) {
      // A null frame removes the name whichever frame holds it. Returning at once is right because
      // AddFrameName keeps names unique, and the erase has invalidated the iterator.
      if (!frame || it->second == frame) FrameNames.erase(it);
      return;
    }
}

// Walks the tree depth first, so among equal names the earliest frame gets the entry, unless the
// name is already taken.
void TFrameSet::AddFrameNames(TSubFrameSet* set) {
  for (TFrameBase* child : set->Children) {
    if (auto* f = dynamic_cast<TfvFrame*>(child)) {
      if (!f->FrameName.empty()) AddFrameName(f->FrameName, f);
      if (f->NestedSet) AddFrameNames(f->NestedSet);
    } else if (auto* s = dynamic_cast<TSubFrameSet*>(child)) {
      AddFrameNames(s);
    }
  }
}

void TFrameSet::RemoveFrameNames(TSubFrameSet* set) {
  for (TFrameBase* child : set->Children) {
    if (auto* f = dynamic_cast<TfvFrame*>(child)) {
      if (!f->FrameName.empty()) RemoveFrameName(f->FrameName, nullptr);
      if (f->NestedSet) RemoveFrameNames(f->NestedSet);
    } else if (auto* s = dynamic_cast<TSubFrameSet*>(child)) {
      RemoveFrameNames(s);
    }
  }
}

void TFrameSet::CollectFrames() {
  // Cleared first so that a repeated call rebuilds the list instead of adding each frame twice.
  AllFrames.clear();
  TSubFrameSet::CollectFrames();
}

}  // namespace qx::html
