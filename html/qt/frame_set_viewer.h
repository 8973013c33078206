// The frame-set viewer: the control that shows one document at a time, a
// frame-set document as a tree of frames (each with its own page viewer or a
// nested set), with loading through the host's request events or from local
// files, link clicks routed to the frame their target names, one history
// across frame sets combined with each frame's own history, the visited
// links of all frames, META refresh, and boundaries between frames that the
// mouse can drag.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "html/frame_set_layout.h"
#include "html/frame_set_parser.h"
#include "html/html_parser.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/ui/timer.h"

namespace qx {
class TStream;
class TStringList;
class TMemoryStream;
}  // namespace qx

namespace qx::html {

class TFrameSetViewer;
class TFrameSet;
class TSubFrameSet;
class TfvFrame;

// A document that cannot be found or loaded by the control.
class EfvLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum fvOptionEnum : unsigned {
  fvMetaRefresh = 1u << 0,
  fvNoBorder = 1u << 1,
  fvNoLinkUnderline = 1u << 2,
  fvOverLinksActive = 1u << 3,
  fvPrintMonochromeBlack = 1u << 4,
  fvPrintTableBackground = 1u << 5,
  fvShowVScroll = 1u << 6,
};
using TFrameSetViewerOptions = unsigned;

// What the host answered for a document: 0 a file, 1 a buffer, 2 a string
// list, 3 a stream. The data stay the host's.
struct RequestRecord {
  int Kind = 0;
  std::string FileName;
  TStringList* Strings = nullptr;
  TStream* Stream = nullptr;
  const char* Buffer = nullptr;
  int BufferSize = 0;
  // The document filled the room it was given: what followed was not read.
  bool Cut = false;
  // Where the host says the document came from, when that is not the name
  // asked for (its server moved it); empty otherwise.
  std::string Address;
};

// A frame or a set: a panel with a lowered bevel.
class TFrameBase : public QFrame {
 public:
  TFrameBase(QWidget* owner, TFrameSet* master);
  TFrameSet* MasterSet;
  bool Unloaded = false;
  int FrameCharSet = 1;
  TSubFrameSet* OwnerSet = nullptr;

  virtual void CollectFrames() = 0;
  virtual void FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) = 0;
  virtual void FrameMouseMove(QWidget* sender, int x, int y) = 0;
  virtual void FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) = 0;
  virtual bool CheckNoResize(bool& firstFixed, bool& lastFixed) = 0;
  virtual void LoadFiles(RequestRecord* request) = 0;
  virtual void ReloadFiles(int position) = 0;
  virtual void UnloadFiles() = 0;
  virtual void ArrangeFrames(int left, int top, int width, int height) = 0;

  TFrameSetViewer* Viewer() const;
  // A lowered bevel of that width, none for 0.
  void SetBevel(int width);
};

class TfvFrame : public TFrameBase {
 public:
  TfvFrame(TSubFrameSet* owner, TAttributeList* attributes, const std::string& documentName);
  ~TfvFrame() override;

  // One step of the frame's history (the page viewer's history entries are
  // another kind).
  class PositionObj {
   public:
    std::int32_t ScrollPosition = 0;
    std::int32_t Sequence = 0;
    std::unique_ptr<TFormData> SavedForms;
  };
  struct THistoryEntry {
    std::string Name;
    TSubFrameSet* Set = nullptr;  // the nested set shown at that step
    std::unique_ptr<PositionObj> Position;
  };

  bool NoScroll = false;
  int FrameMarginHeight = 5, FrameMarginWidth = 10;
  std::vector<THistoryEntry> FrameHistory;
  int FrameHistoryIndex = 0;
  std::unique_ptr<TTimer> RefreshTimer;
  std::string RefreshURL;
  TPageViewerWidget* viewer = nullptr;
  std::int32_t SavedPosition = 0;
  std::unique_ptr<TFormData> SavedFormData;
  TSubFrameSet* NestedSet = nullptr;
  std::string Source, OrigSource, Destination, FrameName;
  bool NoResize = false;

  void CollectFrames() override;
  void FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) override;
  void FrameMouseMove(QWidget* sender, int x, int y) override;
  void FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) override;
  bool CheckNoResize(bool& firstFixed, bool& lastFixed) override;
  void LoadFiles(RequestRecord* request) override;
  void ReloadFiles(int position) override;
  void UnloadFiles() override;
  void ArrangeFrames(int left, int top, int width, int height) override;

  void LoadFromLink(const std::string& source, const std::string& destination, bool reload, bool bump);
  void SetFrameHistoryIndex(int index);
  void FrameMetaRefresh(int delay, const std::string& url);
  void RefreshTimerFired();
  void StopRefresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class TFrameSetViewer;
  friend class TSubFrameSet;
  friend class TFrameSet;
  void CreateViewer();
  void FreeViewer();
  void ShowErrorPage(const std::string& loadName, bool cut);
  // Loads the document into the viewer by the record's kind.
  void LoadByKind(const std::string& name, const std::string& destination, RequestRecord& record, bool fileKnown);
  TSubFrameSet* MakeNestedSet();
  void StartFrameHistory(const std::string& name, std::int32_t position);
  void AddFrameHistory(const std::string& name, std::int32_t newPosition, std::unique_ptr<TFormData> forms,
                       std::int32_t oldPosition);
  bool relayToControl_ = false;
};

class TSubFrameSet : public TFrameBase {
 public:
  TSubFrameSet(QWidget* owner, TFrameSet* master);
  ~TSubFrameSet() override;

  int OuterBorder = 0;
  int BorderSize = 2;
  std::string Base, BaseTarget;
  std::string RefreshURL, RefreshPath;
  int RefreshDelay = 0;
  std::unique_ptr<TTimer> RefreshTimer;
  bool FirstTime = true;
  std::vector<TFrameBase*> Children;
  TFrameSetGeometry Geometry;
  // The line drawn while a boundary is dragged.
  QWidget* DragLine = nullptr;

  TfvFrame* AddFrame(TAttributeList* attributes, const std::string& documentName);
  void ApplyAttributes(TAttributeList& attributes);
  // Whether the window has room for one more frame or set: it holds a
  // bounded number in all its nested sets together; the first refusal tells
  // the user.
  bool RoomForFrame();
  // The set that takes what a window has no room for: it holds no frames and
  // hands itself out for the sets nested in it.
  bool Refused = false;
  virtual void FinishFrameSet();
  virtual void ClearFrames();
  virtual void RefreshTimerFired();
  void ResizeFrames();
  bool NearOuterEdge(int x, int y) const;
  void StartRefreshTimer();
  void StopRefresh();

  void CollectFrames() override;
  void FrameMouseDown(QWidget* sender, Qt::MouseButton button, int x, int y) override;
  void FrameMouseMove(QWidget* sender, int x, int y) override;
  void FrameMouseUp(QWidget* sender, Qt::MouseButton button, int x, int y) override;
  bool CheckNoResize(bool& firstFixed, bool& lastFixed) override;
  void LoadFiles(RequestRecord* request) override;
  void ReloadFiles(int position) override;
  void UnloadFiles() override;
  void ArrangeFrames(int left, int top, int width, int height) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Hands a mouse event near the outer edge to the set that owns that edge.
  bool PassToParent(int kind, QWidget* sender, Qt::MouseButton button, int x, int y);
  void ShowDragLine(int p);
};

class TFrameSet : public TSubFrameSet {
 public:
  explicit TFrameSet(TFrameSetViewer* owner);
  ~TFrameSet() override;

  std::string Title, Source;
  // Upper-cased names, the first frame of a name wins.
  std::vector<std::pair<std::string, TfvFrame*>> FrameNames;
  std::vector<TPageViewerWidget*> Viewers;
  std::vector<TfvFrame*> AllFrames;
  TSubFrameSet* DragSet = nullptr;
  int PriorWidth = 0, PriorHeight = 0;
  int NestLevel = 0;
  TPageViewerWidget* ActiveViewer = nullptr;
  TFrameSetViewer* FrameViewer;

  void LoadFromFile(const std::string& name, const std::string& destination);
  // The frames and sets the window holds in all its nested sets.
  int FramesHeld() const;
  // The hidden set that takes the frame sets there is no room for.
  TSubFrameSet* RefusedSet();
  bool FramesCut = false;
  void ClearFrames() override;
  void FinishFrameSet() override;
  void RefreshTimerFired() override;
  void FrameSetResize();
  TPageViewerWidget* GetActiveViewer() const;
  bool RequestDocument(const std::string& name, RequestRecord& record);
  bool IsHostServed() const;
  TfvFrame* FindFrame(const std::string& name) const;
  void AddFrameName(const std::string& name, TfvFrame* frame);
  void RemoveFrameName(const std::string& name, TfvFrame* frame);
  void AddFrameNames(TSubFrameSet* set);
  void RemoveFrameNames(TSubFrameSet* set);
  void CollectFrames() override;
  void ClearForwardFrameHistory();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TSubFrameSet* refused_ = nullptr;  // a hidden child, made when first needed
};

class TFrameSetViewer : public QWidget, public TFrameSetViewerBase {
 public:
  explicit TFrameSetViewer(QWidget* parent = nullptr);
  ~TFrameSetViewer() override;

  // ---- building (the frame-set parser's callbacks)
  TfvFrame* AddFrame(TSubFrameSet* set, TAttributeList& attributes, const std::string& documentName) override;
  TSubFrameSet* AddNestedFrameSet(TSubFrameSet* set) override;
  void ApplyFrameSetAttributes(TSubFrameSet* set, TAttributeList& attributes) override;
  void FinishFrameSet(TSubFrameSet* set) override;

  // ---- loading
  void LoadURL(const std::string& url);
  void LoadFromFile(const std::string& name);
  void LoadDocument(const std::string& name);
  void Reload();
  void Clear();
  std::string ExpandFileName(const std::string& name);

  // ---- history
  void ClearHistory();
  void GoBack();
  void GoForward();
  void SetHistoryIndex(int index);
  int HistoryIndex() const { return historyIndex_; }
  struct THistoryStep {
    std::string Name;
    TFrameSet* Set = nullptr;
    std::string Title;
    std::int32_t Position = 0;
  };
  const std::vector<THistoryStep>& History() const { return history_; }
  bool FwdButtonEnabled() const;
  bool BackButtonEnabled() const;

  // ---- visited links
  void AddVisitedLink(const std::string& url);
  void MarkVisitedLinks();
  const std::vector<std::string>& VisitedList() const { return visited_; }
  int VisitedMaxCount() const { return visitedMaxCount_; }
  void SetVisitedMaxCount(int count);

  // The host, while it serves a document the control asked for, names the
  // address the document came from when that is not the one asked for (its
  // server moved it): the document is known by that address, and the names
  // it gives are taken there.
  void DocumentMovedTo(const std::string& address) { movedTo_ = address; }

  // ---- pictures the host delivers late
  // Every frame viewer on display asks again for the pictures the host
  // said would come later.
  void AskMissingImagesAgain();

  // ---- frames
  TFrameSet* CurrentSet() const { return currentSet_; }
  int GetViewerCount() const;
  TPageViewerWidget* GetViewer(int index) const;
  TPageViewerWidget* GetActiveViewer() const;
  TPageViewerWidget* GetViewerOfFrame(const std::string& name) const;
  // The page shown takes the window's keys (the active frame's, else the
  // largest): at once in the active window, else as its window becomes
  // active.
  void GiveKeysToThePageShown();
  std::string GetDocumentTitle() const;
  std::string GetCurrentFile() const;
  const std::string& GetClickedURL() const { return ClickedURL; }
  bool IsBusy() const { return Processing || ViewersBusy; }

  // ---- properties
  int HistoryMaxCount() const { return historyMaxCount_; }
  void SetHistoryMaxCount(int count);
  TFrameSetViewerOptions fvOptions() const { return options_; }
  void SetfvOptions(TFrameSetViewerOptions options);
  const std::string& ServerRoot() const { return serverRoot_; }
  void SetServerRoot(const std::string& root);
  // Each setter passes the value on to every frame viewer.
  bool ViewImages() const { return viewImages_; }
  void SetViewImages(bool value);
  int ImageCacheCount() const { return imageCacheCount_; }
  void SetImageCacheCount(int count);
  bool NoSelect() const { return noSelect_; }
  void SetNoSelect(bool value);
  int MarginWidth() const { return marginWidth_; }
  void SetMarginWidth(int value);
  int MarginHeight() const { return marginHeight_; }
  void SetMarginHeight(int value);
  TColor DefBackground() const { return defBackground_; }
  void SetDefBackground(TColor color);
  const std::string& DefFontName() const { return defFontName_; }
  void SetDefFontName(const std::string& name);
  const std::string& DefPreFontName() const { return defPreFontName_; }
  void SetDefPreFontName(const std::string& name);
  int DefFontSize() const { return defFontSize_; }
  void SetDefFontSize(int size);
  TColor DefFontColor() const { return defFontColor_; }
  void SetDefFontColor(TColor color);
  TColor DefHotSpotColor() const { return hotSpotColor_; }
  void SetDefHotSpotColor(TColor color);
  TColor DefVisitedLinkColor() const { return visitedColor_; }
  void SetDefVisitedLinkColor(TColor color);
  TColor DefOverLinkColor() const { return overLinkColor_; }
  void SetDefOverLinkColor(TColor color);
  int CharSet() const { return charSet_; }
  void SetCharSet(int value);
  // The frame viewers' cursor over text (an engine cursor number).
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);
  double PrintMarginLeft() const { return printMargins_[0]; }
  void SetPrintMarginLeft(double value) { SetPrintMargin(0, value); }
  double PrintMarginRight() const { return printMargins_[1]; }
  void SetPrintMarginRight(double value) { SetPrintMargin(1, value); }
  double PrintMarginTop() const { return printMargins_[2]; }
  void SetPrintMarginTop(double value) { SetPrintMargin(2, value); }
  double PrintMarginBottom() const { return printMargins_[3]; }
  void SetPrintMarginBottom(double value) { SetPrintMargin(3, value); }

  std::string ClickedURL, ClickedTarget;
  bool Processing = false;
  bool ViewersBusy = false;

  // ---- events
  std::function<void(TFrameSetViewer*, const std::string& target, const std::string& url, bool& handled)>
      OnHotSpotTargetClick;
  std::function<void(TPageViewer*, const std::string& target, const std::string& url)> OnHotSpotTargetCovered;
  std::function<void(TFrameSetViewer*, const std::string& target, const std::string& url)> OnBlankWindowRequest;
  std::function<void(TFrameSetViewer*)> OnHistoryChange;
  std::function<void(TFrameSetViewer*, bool processingOn)> OnProcessing;
  std::function<void(TFrameSet*, const std::string& src, TStringList*& strings)> OnStringsRequest;
  std::function<void(TFrameSet*, const std::string& src, TStream*& stream)> OnStreamRequest;
  std::function<void(TFrameSet*, const std::string& src, const char*& buffer, int& size)> OnBufferRequest;
  std::function<void(TFrameSet*, const std::string& src, std::string& newName)> OnFileRequest;
  std::function<void(void* sender, const std::string& httpEq, const std::string& name, const std::string& content)>
      OnMeta;
  // Also given to a frame viewer when it is made (its background sounds
  // reach the host with this control as the sender).
  std::function<void(TFrameSetViewer*, const std::string& src, int loop, bool terminate)> OnSoundRequest;
  std::function<void(TPageViewer*, TMouseButton, unsigned, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(TPageViewer*, unsigned, int, int)> OnMouseMove;
  // (A frame that shows nothing calls these three itself, with no viewer.)
  // Given to every frame viewer: when it is made, and again by
  // ViewerEventsChanged after the host assigns one of them.
  std::function<void(TPageViewer*, const std::string& action, const std::string& target, const std::string& encType,
                     const std::string& method, const std::vector<std::string>& results)>
      OnFormSubmit;
  std::function<void(TPageViewer*, TIDObject* image, TMouseButton button, unsigned shift, int x, int y)> OnImageClick;
  std::function<void(TPageViewer*, TIDObject* image, unsigned shift, int x, int y)> OnImageOver;
  std::function<void(TPageViewer*, const TRightClickParameters& parameters)> OnRightClick;
  std::function<void(TPageViewer*, TMouseButton button, unsigned shift, int x, int y)> OnMouseDouble;
  TBitmapRequestEvent OnBitmapRequest;
  TImageRequestEvent OnImageRequest;
  std::function<void(const std::string& name, const std::string& language, const std::string& script)> OnScript;
  TFormObjectClickHandler OnObjectClick;
  TPanelCreateEvent OnPanelCreate;
  TPanelDestroyEvent OnPanelDestroy;
  TPanelPrintEvent OnPanelPrint;
  std::function<void(TPageViewer*, std::string& source)> OnParseBegin;
  // Header and footer of the active viewer's printed pages.
  TPrintBandEvent OnPrintHeader, OnPrintFooter;
  // Given to a frame viewer when it is made: a later assignment reaches only
  // the viewers made afterwards. Keys come with the frame viewer as sender.
  TIncludeHandler OnInclude;
  std::function<bool(TPageViewerWidget*, int key, unsigned shift)> OnKeyDown, OnKeyUp;
  std::function<bool(TPageViewerWidget*, char key)> OnKeyPress;
  void ViewerEventsChanged();
  // Drops on the frames' pages: every frame viewer relays its drags to
  // these with this control as the sender; an empty handler ends the relay.
  void SetOnDragOver(TDragOverEvent handler);
  void SetOnDragDrop(TDragDropEvent handler);
  const TDragOverEvent& OnDragOver() const { return onDragOver_; }
  const TDragDropEvent& OnDragDrop() const { return onDragDrop_; }
  // Prints the active viewer's document; nothing without one.
  void Print(int fromPage, int toPage);
  // For each frame viewer with a document, the outer edges of the frame set
  // that its frame reaches: "l", "t", "r", "b" in that order.
  std::vector<std::pair<std::string, TPageViewerWidget*>> GetViewerEdges() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // The control's own colour is DefBackground: what shows where no frame
  // viewer covers it (before the first page, or with no page at all).
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class TfvFrame;
  friend class TSubFrameSet;
  friend class TFrameSet;

  void FrameHotSpotClick(TPageViewer* sender, const std::string& url, bool& handled);
  void FrameProcessing(TPageViewer* sender, bool on);
  void SetProcessingState(bool own, bool viewers);
  void SetProcessing(bool on);
  void FrameStreamRequest(const std::string& name, TStream*& stream);
  // How much of a frame's page the host may bring: what the window still
  // has room for, a byte of text taking kTextByteBytes once read.
  std::int64_t FrameDocumentRoom() const;
  void FrameSetMeta(TSubFrameSet* set, void* sender, const std::string& httpEq, const std::string& name,
                    const std::string& content);
  void SetupViewer(TfvFrame* frame, TPageViewerWidget* v);
  // A step that shows other pages (a load, a link into a frame, a history
  // step, a reload) may hide or free the viewer that had the window's keys.
  // One is held across each step: when the keys were the pages' as the
  // outermost step began (on a viewer or a control of a page, on the control
  // or a container of it, on the window itself, or on a button that takes no
  // keys of its own and holds them only for being pressed), they stay where
  // they were when that is still a page shown (a link into another frame
  // leaves them in the frame clicked); else the page the step showed takes
  // them: the page of Shown, the frame whose page the step replaced, where
  // the step showed one frame's page, else a page shown keeps them where one
  // has them (the toolkit hands them on as it hides the viewer that had
  // them) or the active or largest page takes them.
  class TPageKeys {
   public:
    explicit TPageKeys(TFrameSetViewer& control, QWidget* shown = nullptr);
    ~TPageKeys();
    TPageKeys(const TPageKeys&) = delete;
    TPageKeys& operator=(const TPageKeys&) = delete;

   private:
    TFrameSetViewer& control_;
    bool outermost_;
    bool pages_ = false;
    QPointer<QWidget> had_;
    QPointer<QWidget> shown_;
  };
  bool KeysAreThePages() const;
  void GiveKeysToThePage(const QWidget* had, QWidget* shown);
  // The viewer that takes the keys among those shown within Within (the
  // whole set when null): the active one, else the largest.
  TPageViewerWidget* ViewerForKeys(const QWidget* within = nullptr) const;
  int pageStepDepth_ = 0;
  void CopyEvents(TPageViewerWidget* v);
  // The relays of a frame viewer's drags to the handlers above.
  void FrameDragRelays(TPageViewerWidget* v);
  void SetPrintMargin(int side, double value);
  TDragOverEvent onDragOver_;
  TDragDropEvent onDragDrop_;
  void PushFrameSetHistory(TFrameSet* old, std::int32_t oldPos);
  void RefreshCurrentHistory(std::int32_t pos);
  void AddDocumentHistory(const std::string& oldName, const std::string& oldTitle, std::int32_t oldPos);
  void DeleteHistoryEntry(std::size_t index);
  void ReleaseFrameSet(TFrameSet* set);
  void DisposeFrameSet(TFrameSet* set);
  void FireHistoryChange();
  void FireSound();
  std::string GetActiveBase() const;
  TFrameSet* NewFrameSet();
  void MakeCurrent(TFrameSet* set);

  THtmlParser parser_;
  TFrameSet* currentSet_ = nullptr;
  std::vector<THistoryStep> history_;
  int historyIndex_ = 0;
  int historyMaxCount_ = 0;
  std::vector<std::string> visited_;
  int visitedMaxCount_ = 50;
  TFrameSetViewerOptions options_ = fvPrintMonochromeBlack | fvPrintTableBackground;
  std::string serverRoot_;
  std::string fallbackBase_;
  std::string movedTo_;  // what the host said of the request it serves now
  std::vector<TPageViewer*> processingViewers_;
  std::shared_ptr<TStringBitmapList> imageCache_;
  std::unique_ptr<TMemoryStream> responseStream_;
  bool viewImages_ = true;
  int imageCacheCount_ = 5;
  bool noSelect_ = false;
  int marginWidth_ = 10, marginHeight_ = 5;
  TColor defBackground_ = clBtnFace;
  std::string defFontName_ = "Times New Roman", defPreFontName_ = "Courier New";
  int defFontSize_ = 12;
  TColor defFontColor_ = clBtnText, hotSpotColor_ = clBlue, visitedColor_ = clPurple, overLinkColor_ = clBlue;
  int charSet_ = 1;
  int cursor_ = ThickIBeamCursor;
  double printMargins_[4] = {2.0, 2.0, 2.0, 2.0};  // left, right, top, bottom
};

// Live frame sets, for tests that check nothing is leaked or freed twice.
int LiveFrameSetCount();

}  // namespace qx::html
