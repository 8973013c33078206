// The frame-set viewer itself: the control and its frame sets, the frame
// parser's callbacks, the setup of each frame's page viewer, the processing
// state, the properties passed on to every frame viewer, and link clicks
// routed to the frame their target names.
#include "html/qt/frame_set_viewer.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <set>

#include "html/html_types.h"
#include "platform/core/document_addresses.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/exception_barrier.h"

namespace qx::html {

// ================================================================ TFrameSetViewer

TFrameSetViewer::TFrameSetViewer(QWidget* parent) : QWidget(parent) {
  resize(150, 150);
  // One cache for the whole control: SetupViewer hands this same list to each frame's viewer, so
  // frames showing the same picture can share it.
  imageCache_ = std::make_shared<TStringBitmapList>();
  setFocusPolicy(Qt::NoFocus);
  // Set here so that the methods below can use currentSet_ without a null test.
  currentSet_ = NewFrameSet();
  // The same border and bevel that SetfvOptions puts back when fvNoBorder is turned off.
  currentSet_->OuterBorder = 2;
  currentSet_->SetBevel(2);
  currentSet_->show();
}

// Frame sets are deleted here, while the control's members still exist; left to the QWidget
// destructor, they would go only after those members were gone. One set can be in several history
// steps, be the current one and be a child widget too, so the pointers go through a std::set and
// each is deleted once.
TFrameSetViewer::~TFrameSetViewer() {
  std::set<TFrameSet*> sets;
  for (const THistoryStep& step : history_) sets.insert(step.Set);
  sets.insert(currentSet_);
  history_.clear();
  // Sets waiting to be deleted as well.
  for (TFrameSet* s : findChildren<TFrameSet*>(Qt::FindDirectChildrenOnly)) sets.insert(s);
  for (TFrameSet* s : sets) delete s;
}

void TFrameSetViewer::DisposeFrameSet(TFrameSet* set) {
  // The click being handled may come from a viewer of this set.
  set->hide();
  // Deletion waits for the event loop. Until then the set is still a child of the control, which
  // is how the destructor finds it if the control goes first.
  set->deleteLater();
}

// The new set fills the control but is not shown; the caller decides when to show it and whether
// it becomes currentSet_.
TFrameSet* TFrameSetViewer::NewFrameSet() {
  auto* set = new TFrameSet(this);
  set->setGeometry(rect());
  return set;
}

void TFrameSetViewer::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), ToQColor(defBackground_));
}

void TFrameSetViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (currentSet_) currentSet_->setGeometry(rect());
}

void TFrameSetViewer::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The NoFocus policy keeps Tab and clicks from focusing the control, but a setFocus() call still
  // can; the keys are then passed on to the active page.
  if (TPageViewerWidget* v = GetActiveViewer()) v->setFocus();
}

// ---- the keys across a step that shows other pages

TFrameSetViewer::TPageKeys::TPageKeys(TFrameSetViewer& control, QWidget* shown)
    : control_(control), outermost_(control.pageStepDepth_++ == 0), shown_(shown) {
  // Steps can nest, and only the object that found pageStepDepth_ at 0 acts. An inner one sees 1
  // or more and leaves pages_ and had_ alone, as by then the outer step may already have moved the
  // focus.
  if (!outermost_) return;
  // Both are read before the step changes anything, because hiding a viewer can make the toolkit
  // move the focus.
  pages_ = control_.KeysAreThePages();
  had_ = control_.window()->focusWidget();
}

TFrameSetViewer::TPageKeys::~TPageKeys() {
  // Lowered for inner objects too, matching the increment in the constructor; otherwise no later
  // step would count as outermost. Being a destructor, this also runs when the step ends in an
  // exception.
  --control_.pageStepDepth_;
  if (outermost_ && pages_) control_.GiveKeysToThePage(had_, shown_);
}

bool TFrameSetViewer::KeysAreThePages() const {
  const QWidget* w = window();
  const QWidget* f = w->focusWidget();
  // A control that takes no keys of its own holds them only because it was
  // pressed (a tool-bar button that goes back a page): they are the page's.
  // While nothing of the window has them (a window that comes up), they go
  // where the window puts them as it becomes active.
  return f != nullptr &&
         (f == w || f == this || isAncestorOf(f) || f->isAncestorOf(this) || f->focusPolicy() == Qt::NoFocus);
}

// Picks the viewer to receive the keys: the active one if it is eligible, otherwise the one with
// the largest area, and null if none qualifies. With within given, only that widget or viewers
// inside it count. For example, 200 by 300 (60000) wins over 400 by 100 (40000); on a tie the
// earlier viewer in the list stays.
TPageViewerWidget* TFrameSetViewer::ViewerForKeys(const QWidget* within) const {
  const QWidget* w = window();
  const auto candidate = [&](const TPageViewerWidget* v) {
    return v != nullptr && v->isVisibleTo(w) && (within == nullptr || within == v || within->isAncestorOf(v));
  };
  TPageViewerWidget* active = GetActiveViewer();
  if (candidate(active)) return active;
  TPageViewerWidget* largest = nullptr;
  for (TPageViewerWidget* v : currentSet_->Viewers)
    if (candidate(v) && (largest == nullptr || v->width() * v->height() > largest->width() * largest->height()))
      largest = v;
  return largest;
}

void TFrameSetViewer::GiveKeysToThePage(const QWidget* had, QWidget* shown) {
  const QWidget* w = window();
  const QWidget* f = w->focusWidget();
  // isVisibleTo(w) asks whether the widget would show once the window does, so this also works
  // while the window itself is hidden.
  const bool onAPage = f != nullptr && currentSet_->isAncestorOf(f) && f->isVisibleTo(w);
  // Still where they were, on a page shown.
  if (onAPage && f == had) return;
  // The page of the frame the step showed: the toolkit, hiding the viewer
  // that had them, may have handed them to the frame beside it.
  if (shown != nullptr && shown->isVisibleTo(w))
    if (TPageViewerWidget* v = ViewerForKeys(shown)) {
      v->setFocus(Qt::OtherFocusReason);
      return;
    }
  // A page shown, or a control of one, has them already.
  if (onAPage) return;
  // Last resort: the keys are on no visible page and the shown frame offered no viewer, so any
  // eligible page of the current set takes them.
  if (TPageViewerWidget* v = ViewerForKeys()) v->setFocus(Qt::OtherFocusReason);
}

// Moves the keys without looking at who holds them, unlike GiveKeysToThePage; for callers that
// already know the page should have them.
void TFrameSetViewer::GiveKeysToThePageShown() {
  if (TPageViewerWidget* v = ViewerForKeys()) v->setFocus(Qt::OtherFocusReason);
}

// ---- building

TfvFrame* TFrameSetViewer::AddFrame(TSubFrameSet* set, TAttributeList& attributes, const std::string& documentName) {
  return set->AddFrame(&attributes, documentName);
}

TSubFrameSet* TFrameSetViewer::AddNestedFrameSet(TSubFrameSet* set) {
  // A set full of children, or a window full of frames, takes no more: the
  // elements are read into the set that holds nothing.
  TFrameSet* master = currentSet_ && set->MasterSet ? set->MasterSet : currentSet_;
  // Sets nested inside a refused set fall into that same set, so no new widgets are made however
  // deep the nesting goes.
  if (set->Refused) return set;
  if (static_cast<int>(set->Children.size()) >= kMaxFrameChildren || !set->RoomForFrame()) {
    if (master) return master->RefusedSet();
    // With no master there is no shared refused set to return. A hidden one is made instead and
    // freed from the event loop, so the caller can go on filling it during the current call.
    auto* dropped = new TSubFrameSet(set, nullptr);
    dropped->Refused = true;
    dropped->hide();
    dropped->deleteLater();
    return dropped;
  }
  auto* nested = new TSubFrameSet(set, master);
  set->Children.push_back(nested);
  // The nested set lies inside its parent's border on all sides: 400 wide with a border of 2 gives
  // 396. The max keeps a parent narrower than its two borders at 0 instead of a negative size.
  nested->setGeometry(set->OuterBorder, set->OuterBorder, std::max(0, set->width() - 2 * set->OuterBorder),
                      std::max(0, set->height() - 2 * set->OuterBorder));
  nested->show();
  return nested;
}

void TFrameSetViewer::ApplyFrameSetAttributes(TSubFrameSet* set, TAttributeList& attributes) {
  set->ApplyAttributes(attributes);
}

void TFrameSetViewer::FinishFrameSet(TSubFrameSet* set) { set->FinishFrameSet(); }

// ---- viewers

void TFrameSetViewer::SetupViewer(TfvFrame* frame, TPageViewerWidget* v) {
  // A new viewer starts from the values the control holds now. Later changes reach it through the
  // property setters, so a property added to the control needs both this copy and a setter that
  // visits the viewers.
  v->SetDefBackground(defBackground_);
  v->SetViewImages(viewImages_);
  v->ShareImageCache(imageCache_);
  v->SetImageCacheCount(imageCacheCount_);
  v->SetNoSelect(noSelect_);
  v->DefFontColor = defFontColor_;
  v->SetDefHotSpotColor(hotSpotColor_);
  v->SetDefVisitedLinkColor(visitedColor_);
  v->SetDefOverLinkColor(overLinkColor_);
  v->DefFontName = defFontName_;
  v->SetDefPreFontName(defPreFontName_);
  v->SetDefFontSize(defFontSize_);
  v->PrintMarginLeft = printMargins_[0];
  v->PrintMarginRight = printMargins_[1];
  v->PrintMarginTop = printMargins_[2];
  v->PrintMarginBottom = printMargins_[3];
  v->Cursor = cursor_;
  v->SetHistoryMaxCount(historyMaxCount_);
  v->SetServerRoot(serverRoot_);
  // Built from zero, as a new viewer has no options to keep; SetfvOptions maps the same five flags
  // on existing viewers and must stay in step with this list.
  ThtmlViewerOptions o = 0;
  if (options_ & fvOverLinksActive) o |= htOverLinksActive;
  if (options_ & fvNoLinkUnderline) o |= htNoLinkUnderline;
  if (options_ & fvPrintTableBackground) o |= htPrintTableBackground;
  if (options_ & fvPrintMonochromeBlack) o |= htPrintMonochromeBlack;
  if (options_ & fvShowVScroll) o |= htShowVScroll;
  v->SetHtOptions(o);
  // Character set and margins come from the frame, not from the control's charSet_, marginWidth_
  // and marginHeight_.
  v->CharSet = frame->FrameCharSet;
  v->SetMarginWidth(frame->FrameMarginWidth);
  v->SetMarginHeight(frame->FrameMarginHeight);
  if (frame->NoScroll) v->SetScrollBars(ssNone);
  if (frame->MasterSet->BorderSize == 0) v->SetBorderStyle(htNone);
  // FrameHotSpotClick and GetActiveBase cast this back to TfvFrame without a check, so nothing but
  // a TfvFrame may be stored here.
  v->OwnerFrame = frame;
  v->OnHotSpotClick = [this](TPageViewer* sender, const std::string& url, bool& handled) {
    FrameHotSpotClick(sender, url, handled);
  };
  v->OnHotSpotCovered = [this](TPageViewer* sender, const std::string& url) {
    // The control's handler is looked up at each call, so one assigned or cleared after this setup
    // takes effect at once.
    if (OnHotSpotTargetCovered) OnHotSpotTargetCovered(sender, sender->HoverTarget, url);
  };
  v->OnProcessing = [this](TPageViewer* sender, bool on) { FrameProcessing(sender, on); };
  // The lambda keeps a bare pointer to the frame, so the frame must live as long as its viewer can
  // report a refresh.
  v->OnMetaRefresh = [frame](TPageViewer*, int delay, const std::string& url) { frame->FrameMetaRefresh(delay, url); };
  CopyEvents(v);
  // The handlers from here on are given once, at setup; ViewerEventsChanged renews only those in
  // CopyEvents.
  v->OnInclude = OnInclude;
  // The handler is copied into the lambda, and the control, not the frame's viewer, is reported as
  // the sender.
  if (OnSoundRequest)
    v->OnSoundRequest = [this, handler = OnSoundRequest](TPageViewer*, const std::string& src, int loop, bool stop) {
      handler(this, src, loop, stop);
    };
  v->OnKeyDown = OnKeyDown;
  v->OnKeyUp = OnKeyUp;
  v->OnKeyPress = OnKeyPress;
  v->OnMouseDown = OnMouseDown;
  v->OnMouseMove = OnMouseMove;
  v->OnMouseUp = OnMouseUp;
  if (OnMeta)
    v->OnMeta = [this](TPageViewer* s, const std::string& h, const std::string& n, const std::string& c) {
      OnMeta(s, h, n, c);
    };
  if (frame->MasterSet->IsHostServed()) {
    v->OnhtStreamRequest = [this](TPageViewer*, const std::string& src, TStream*& stream) {
      FrameStreamRequest(src, stream);
    };
    // The host is asked for the pictures and sheets of the frame's page by
    // their addresses on that page; the pictures are cached by them.
    v->OnExpandName = [frame](void*, const std::string& name, std::string& address) {
      address = ResolveName(frame->Source, name);
    };
  }
  // The viewer that takes the focus is the active one.
  QObject::connect(qApp, &QApplication::focusChanged, v, [v, frame](QWidget*, QWidget* now) {
    if (now && (now == v || v->isAncestorOf(now))) frame->MasterSet->ActiveViewer = v;
  });
}

// Can be run again on a viewer already in use: ViewerEventsChanged does so to pass on handlers
// that were replaced.
void TFrameSetViewer::CopyEvents(TPageViewerWidget* v) {
  v->OnFormSubmit = OnFormSubmit;
  // Must follow the assignment above, since it tells the viewer that OnFormSubmit has changed.
  v->FormSubmitChanged();
  v->OnImageClick = OnImageClick;
  v->OnImageOver = OnImageOver;
  v->OnRightClick = OnRightClick;
  v->OnMouseDouble = OnMouseDouble;
  v->OnBitmapRequest = OnBitmapRequest;
  v->OnImageRequest = OnImageRequest;
  v->OnScript = OnScript;
  v->OnObjectClick = OnObjectClick;
  v->OnPanelCreate = OnPanelCreate;
  v->OnPanelDestroy = OnPanelDestroy;
  v->OnPanelPrint = OnPanelPrint;
  v->OnParseBegin = OnParseBegin;
  v->OnPrintHeader = OnPrintHeader;
  v->OnPrintFooter = OnPrintFooter;
  FrameDragRelays(v);
}

void TFrameSetViewer::FrameDragRelays(TPageViewerWidget* v) {
  // A relay is installed only while the host has a handler, and null is set otherwise, so a viewer
  // can tell that nobody wants the drag. The relay reports the control as the sender and tests the
  // handler again when called.
  if (onDragOver_)
    v->SetOnDragOver([this](QWidget*, const TDropData& data, int x, int y, TDragState state, bool& accept) {
      if (onDragOver_) onDragOver_(this, data, x, y, state, accept);
    });
  else
    v->SetOnDragOver(nullptr);
  if (onDragDrop_)
    v->SetOnDragDrop([this](QWidget*, const TDropData& data, int x, int y) {
      if (onDragDrop_) onDragDrop_(this, data, x, y);
    });
  else
    v->SetOnDragDrop(nullptr);
}

void TFrameSetViewer::AskMissingImagesAgain() {
  for (TPageViewerWidget* v : currentSet_->Viewers) v->AskMissingImagesAgain();
}

void TFrameSetViewer::ViewerEventsChanged() {
  for (TPageViewerWidget* v : currentSet_->Viewers) CopyEvents(v);
}

void TFrameSetViewer::Print(int fromPage, int toPage) {
  if (TPageViewerWidget* v = GetActiveViewer()) v->Print(fromPage, toPage);
}

// Tells which outer edges of the set each loaded page touches, as letters in the order l, t, r, b:
// a page in the top left corner gives "lt", one in the middle an empty string. Viewers without a
// document or with an empty one are left out, so the result can be shorter than the viewer list.
std::vector<std::pair<std::string, TPageViewerWidget*>> TFrameSetViewer::GetViewerEdges() const {
  std::vector<std::pair<std::string, TPageViewerWidget*>> edges;
  // Global coordinates make frames comparable with the set however deeply they are nested.
  const QRect set(currentSet_->mapToGlobal(QPoint(0, 0)), currentSet_->size());
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    if (!v->Document || v->Document->Items.empty()) continue;
    QWidget* frame = v->parentWidget();
    const QRect r(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    std::string e;
    // Up to 2 pixels of difference still count as touching, which allows for the set's border of
    // 2.
    if (std::abs(r.left() - set.left()) <= 2) e += "l";
    if (std::abs(r.top() - set.top()) <= 2) e += "t";
    // Uses left plus width, as QRect::right() is one pixel less. A set at 100 that is 600 wide
    // ends at 700; a frame at 402 that is 296 wide ends at 698, so it gets "r".
    if (std::abs(r.left() + r.width() - set.left() - set.width()) <= 2) e += "r";
    if (std::abs(r.top() + r.height() - set.top() - set.height()) <= 2) e += "b";
    edges.emplace_back(e, v);
  }
  return edges;
}

int TFrameSetViewer::GetViewerCount() const { return static_cast<int>(currentSet_->Viewers.size()); }
TPageViewerWidget* TFrameSetViewer::GetViewer(int index) const {
  // at() throws std::out_of_range for an index outside the list; a negative one becomes a huge
  // value in the cast and throws as well.
  return currentSet_->Viewers.at(static_cast<std::size_t>(index));
}
TPageViewerWidget* TFrameSetViewer::GetActiveViewer() const { return currentSet_->GetActiveViewer(); }

TPageViewerWidget* TFrameSetViewer::GetViewerOfFrame(const std::string& name) const {
  if (!currentSet_) return nullptr;
  TfvFrame* f = currentSet_->FindFrame(name);
  // A frame that holds a nested frame set has no single page to offer, so it gives null just as an
  // unknown name does.
  if (!f || f->NestedSet) return nullptr;
  return f->viewer;
}

std::string TFrameSetViewer::GetDocumentTitle() const { return currentSet_->Title; }
std::string TFrameSetViewer::GetCurrentFile() const { return currentSet_->Source; }

std::string TFrameSetViewer::GetActiveBase() const {
  TPageViewerWidget* v = GetActiveViewer();
  if (!v) return {};
  // The page's own base goes before the base of the frame set the frame belongs to.
  if (!v->Base().empty()) return v->Base();
  if (auto* f = static_cast<TfvFrame*>(v->OwnerFrame)) return f->OwnerSet->Base;
  return {};
}

std::string TFrameSetViewer::ExpandFileName(const std::string& name) {
  std::string s = ToSlashes(RootedDosName(TrimBlanks(name), serverRoot_));
  // A drive letter is enough to leave the name alone: "c:page.htm" has its colon second and is
  // returned even if it does not count as absolute.
  if (IsAbsolutePath(s) || (s.size() >= 2 && s[1] == ':')) return s;
  const std::string base = GetActiveBase();
  // The special base "DosPath" turns off base handling: the relative name is returned with no
  // folder put before it.
  if (SameText(base, "DosPath")) return s;
  if (!base.empty()) return ExtractFilePath(ToSlashes(UrlToDosName(base))) + s;
  // Without a base, the name counts from the active page if there is one, and otherwise from the
  // folder of the frame-set document.
  if (TPageViewerWidget* v = GetActiveViewer()) return v->ExpandLinkName(s);
  return ExtractFilePath(currentSet_->Source) + s;
}

// ---- processing state

void TFrameSetViewer::SetProcessingState(bool own, bool viewers) {
  // The control counts as processing while either its own load or a viewer's runs, and the host
  // hears only of changes in that combined state. If own stays true while viewers goes from true
  // to false, nothing is fired.
  const bool before = Processing || ViewersBusy;
  Processing = own;
  ViewersBusy = viewers;
  if ((own || viewers) != before && OnProcessing) OnProcessing(this, own || viewers);
}

void TFrameSetViewer::SetProcessing(bool on) {
  // Sets the control's own state and reports it on each call, without comparing it with the state
  // before; ViewersBusy is left as it is.
  Processing = on;
  if (OnProcessing) OnProcessing(this, on);
}

void TFrameSetViewer::FrameProcessing(TPageViewer* sender, bool on) {
  // A viewer is listed once however often it reports on, so a single off removes it. With two
  // viewers loading, the first to finish leaves one entry and ViewersBusy stays true; only the
  // second clears it.
  auto it = std::find(processingViewers_.begin(), processingViewers_.end(), sender);
  if (on && it == processingViewers_.end()) processingViewers_.push_back(sender);
  if (!on && it != processingViewers_.end()) processingViewers_.erase(it);
  SetProcessingState(Processing, !processingViewers_.empty());
}

void TFrameSetViewer::FireHistoryChange() {
  if (OnHistoryChange) OnHistoryChange(this);
}

void TFrameSetViewer::FireSound() {
  // An empty source with the stop flag set asks the host to end a sound that is playing.
  if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
}

// ---- properties

void TFrameSetViewer::SetfvOptions(TFrameSetViewerOptions options) {
  // The XOR leaves the bit set only when fvNoBorder differs between old and new options, so other
  // changes do not touch the border. This needs options_ to keep its old value until the end.
  if ((options ^ options_) & fvNoBorder) {
    const bool none = options & fvNoBorder;
    currentSet_->OuterBorder = none ? 0 : 2;
    currentSet_->SetBevel(none ? 0 : 2);
  }
  for (TPageViewerWidget* v : currentSet_->Viewers) {
    ThtmlViewerOptions o = v->htOptions();
    // Sets or clears one viewer flag to follow its frame-set flag. Starting from the viewer's
    // present options keeps those that have no counterpart here.
    const auto map = [&](unsigned fv, unsigned ht) { o = (options & fv) ? (o | ht) : (o & ~ht); };
    map(fvOverLinksActive, htOverLinksActive);
    map(fvNoLinkUnderline, htNoLinkUnderline);
    map(fvPrintTableBackground, htPrintTableBackground);
    map(fvPrintMonochromeBlack, htPrintMonochromeBlack);
    map(fvShowVScroll, htShowVScroll);
    v->SetHtOptions(o);
  }
  options_ = options;
}

namespace {
// Every frame viewer of the set on display.
template <typename F>
void ForEachViewer(TFrameSet* set, F f) {
  for (TPageViewerWidget* v : set->Viewers) f(v);
}
}  // namespace

void TFrameSetViewer::SetOnDragOver(TDragOverEvent handler) {
  // Stored before the viewers are visited, because FrameDragRelays reads the member to decide
  // whether to install a relay.
  onDragOver_ = std::move(handler);
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { FrameDragRelays(v); });
}

void TFrameSetViewer::SetOnDragDrop(TDragDropEvent handler) {
  onDragDrop_ = std::move(handler);
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { FrameDragRelays(v); });
}

void TFrameSetViewer::SetViewImages(bool value) {
  // While busy the call is dropped altogether: the value is not remembered for later either.
  if (IsBusy()) return;
  viewImages_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetViewImages(value); });
}

void TFrameSetViewer::SetImageCacheCount(int count) {
  if (IsBusy()) return;
  imageCacheCount_ = count;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetImageCacheCount(count); });
}

void TFrameSetViewer::SetNoSelect(bool value) {
  noSelect_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetNoSelect(value); });
}

void TFrameSetViewer::SetMarginWidth(int value) {
  if (value == marginWidth_) return;
  marginWidth_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetMarginWidth(value); });
}

void TFrameSetViewer::SetMarginHeight(int value) {
  if (value == marginHeight_) return;
  marginHeight_ = value;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetMarginHeight(value); });
}

void TFrameSetViewer::SetDefBackground(TColor color) {
  if (color == defBackground_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefBackground(color); });
  defBackground_ = color;
  update();
}

void TFrameSetViewer::SetDefFontName(const std::string& name) {
  if (SameText(name, defFontName_)) return;
  defFontName_ = name;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->DefFontName = name; });
}

void TFrameSetViewer::SetDefPreFontName(const std::string& name) {
  if (SameText(name, defPreFontName_)) return;
  defPreFontName_ = name;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefPreFontName(name); });
}

void TFrameSetViewer::SetDefFontSize(int size) {
  if (size == defFontSize_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefFontSize(size); });
  defFontSize_ = size;
}

void TFrameSetViewer::SetDefFontColor(TColor color) {
  if (color == defFontColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->DefFontColor = color; });
  defFontColor_ = color;
}

void TFrameSetViewer::SetDefHotSpotColor(TColor color) {
  if (color == hotSpotColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefHotSpotColor(color); });
  hotSpotColor_ = color;
}

void TFrameSetViewer::SetDefVisitedLinkColor(TColor color) {
  if (color == visitedColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefVisitedLinkColor(color); });
  visitedColor_ = color;
}

void TFrameSetViewer::SetDefOverLinkColor(TColor color) {
  if (color == overLinkColor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->SetDefOverLinkColor(color); });
  overLinkColor_ = color;
}

void TFrameSetViewer::SetCharSet(int value) {
  if (value == charSet_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->CharSet = value; });
  charSet_ = value;
}

void TFrameSetViewer::SetCursor(int cursor) {
  if (cursor == cursor_) return;
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->Cursor = cursor; });
  cursor_ = cursor;
}

void TFrameSetViewer::SetPrintMargin(int side, double value) {
  // side runs from 0 to 3 for left, right, top and bottom, the order SetupViewer uses, and indexes
  // both arrays, so callers must stay in that range.
  if (value == printMargins_[side]) return;
  printMargins_[side] = value;
  double TPageViewer::*const fields[4] = {&TPageViewer::PrintMarginLeft, &TPageViewer::PrintMarginRight,
                                          &TPageViewer::PrintMarginTop, &TPageViewer::PrintMarginBottom};
  ForEachViewer(currentSet_, [&](TPageViewerWidget* v) { v->*fields[side] = value; });
}

void TFrameSetViewer::SetServerRoot(const std::string& root) {
  std::string s = TrimBlanks(root);
  // Drops a single trailing backslash, so "c:\www\" is kept as "c:\www"; a forward slash at the
  // end stays.
  if (!s.empty() && s.back() == '\\') s.pop_back();
  serverRoot_ = s;
}

// ---- link routing

void TFrameSetViewer::FrameHotSpotClick(TPageViewer* sender, const std::string& url, bool& handled) {
  // A click during a load is swallowed: marked as handled but not followed, since following it
  // could replace frames still being filled.
  if (IsBusy()) {
    handled = true;
    return;
  }
  auto* frame = static_cast<TfvFrame*>(sender->OwnerFrame);
  ClickedURL = url;
  // The link's own target comes first, then the page's base target, then that of the enclosing
  // frame set; if all are empty, the link opens in its own frame.
  ClickedTarget = sender->HoverTarget;
  if (ClickedTarget.empty()) ClickedTarget = sender->BaseTarget();
  if (ClickedTarget.empty() && frame) ClickedTarget = frame->OwnerSet->BaseTarget;
  handled = false;
  // The host sees the address as written in the link, before it is split or expanded, and can take
  // over the click by setting handled.
  if (OnHotSpotTargetClick) OnHotSpotTargetClick(this, ClickedTarget, ClickedURL, handled);
  if (handled) return;
  handled = true;
  std::string s = url, destination, query;
  // The '#' part is cut first, so a '?' after it stays with the destination. "a.htm?x=1#top" gives
  // "#top", then "?x=1", and leaves "a.htm". A bare "#top" leaves s empty, which means the page
  // already shown.
  if (const std::size_t h = s.find('#'); h != std::string::npos) {
    destination = s.substr(h);
    s.erase(h);
  }
  if (const std::size_t q = s.find('?'); q != std::string::npos) {
    query = s.substr(q);
    s.erase(q);
  }
  if (!s.empty() && !currentSet_->IsHostServed()) {
    s = sender->ExpandLinkName(s);
  } else if (!s.empty()) {
    // The host is asked for the address the link has on the page that
    // holds it, not for a name it would take in some other folder.
    s = ResolveName(frame ? frame->Source : currentSet_->Source, s);
  }

  // A frame's name is looked up before "_top" and "_parent", so a frame really named that way
  // would win. A target that matches nothing goes to the host as a request for another window.
  TFrameBase* receiver = nullptr;
  if (ClickedTarget.empty() || SameText(ClickedTarget, "_self")) {
    if (!frame) return;
    receiver = frame;
  } else if (TfvFrame* named = currentSet_->FindFrame(ClickedTarget)) {
    receiver = named;
  } else if (SameText(ClickedTarget, "_top")) {
    receiver = currentSet_;
  } else if (SameText(ClickedTarget, "_parent")) {
    // Climbs past the plain sub frame sets to the nearest enclosing frame or master set. A frame
    // directly in the master set therefore reaches the whole set.
    QWidget* w = frame ? frame->parentWidget() : nullptr;
    while (w && !dynamic_cast<TfvFrame*>(w) && !dynamic_cast<TFrameSet*>(w)) w = w->parentWidget();
    receiver = w ? static_cast<TFrameBase*>(dynamic_cast<TFrameBase*>(w)) : currentSet_;
  } else {
    if (OnBlankWindowRequest) {
      AddVisitedLink(s + query + destination);
      MarkVisitedLinks();
      OnBlankWindowRequest(this, ClickedTarget, url);
    }
    return;
  }
  SetProcessing(true);
  try {
    // With a single viewer on display, a link to another document replaces the whole frame set, as
    // if opened directly. An empty s or the current source stays with the frame, so a jump within
    // the page does not load the document anew.
    if (dynamic_cast<TfvFrame*>(receiver) && currentSet_->Viewers.size() == 1 && !s.empty() &&
        !SameText(s, currentSet_->Source))
      receiver = currentSet_;
    if (auto* f = dynamic_cast<TfvFrame*>(receiver))
      f->LoadFromLink(s, destination, false, true);
    else
      LoadDocument(s + destination);
    // The load above is given the address without its query, so the full address is recorded here
    // for the link to show as visited.
    if (!query.empty()) AddVisitedLink(s + query + destination);
    MarkVisitedLinks();
  } catch (...) {
    // A link that cannot be loaded leaves the frames as they are; the user
    // is told why.
    SetProcessing(false);
    ReportException(std::current_exception());
    return;
  }
  SetProcessing(false);
}

}  // namespace qx::html
