// The single-document viewer: one page (an HTML document, a plain-text file
// or a lone picture) loaded from a file, a buffer, a string list or a
// stream, laid out to the window's width, scrolled by bars, keys and the
// wheel, painted through an off-screen picture with a tiled background,
// with the history of visited documents (scroll positions and form contents
// included), the list of visited links, jumps to named positions and the
// viewer's own link following between local files.
//
// This is the window-free side. The window side (html/qt/page_viewer_widget)
// derives from it and supplies the measuring canvas, the scroll bars, the
// cursor and the posted form-submission event through the hooks below.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "html/html_parser.h"
#include "html/image_cache.h"
#include "html/section_list.h"
#include "platform/core/color.h"

namespace qx {
class TStream;
}

namespace qx::html {

// A file that cannot be found or read.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The off-screen picture of a paint could not be made.
class EOutOfResources : public std::runtime_error {
 public:
  EOutOfResources() : std::runtime_error("Out of Resources") {}
};

enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum htOptionEnum : unsigned {
  htOverLinksActive = 1u << 0,
  htNoLinkUnderline = 1u << 1,
  htPrintTableBackground = 1u << 2,
  htPrintMonochromeBlack = 1u << 3,
  htShowDummyCaret = 1u << 4,
  htShowVScroll = 1u << 5,
};
using ThtmlViewerOptions = unsigned;

// Keys the viewer reacts to (virtual key codes).
constexpr int kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24;

// Mouse buttons and the shift state of mouse events.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};

// Vertical scroll-bar notifications.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scThumbTrack, scTop, scBottom, scEndScroll };

// What ArrangeScrollBars works from: the control's size, the bar width, the
// border (0 or 1), the document size of the last layout, the bar style and
// htShowVScroll.
struct TScrollGeometry {
  int W = 0;
  int H = 0;
  int SB = 16;
  int Border = 1;
  int DW = 0;
  int DH = 0;
  TScrollStyle ScrollBars = ssBoth;
  bool ShowV = false;
  int VSmallStep = 16;
};

// Where the panels and bars go.
struct TScrollBarsLayout {
  THtmlRect Panel;  // the drawing panel
  bool HVisible = false;
  THtmlRect HBounds;
  int HLargeStep = 1;
  int HMax = 0;
  int HPage = 0;
  bool VVisible = false;
  bool VEnabled = true;
  THtmlRect VBounds;
  int VLargeStep = 1;
  int VPage = 0;
  int VMax = 0;
};

TScrollBarsLayout ComputeScrollBars(const TScrollGeometry& g);

// What OnRightClick reports of the point clicked: the link, the image and
// the point inside it, the word.
struct TRightClickParameters {
  std::string LinkUrl;
  std::string LinkTarget;
  TIDObject* Image = nullptr;
  int ImageX = 0;
  int ImageY = 0;
  std::string ClickWord;
};

// The arrow, for the panel's cursor.
constexpr int kArrowCursor = 0;

// One history entry's place.
class PositionObj {
 public:
  std::int32_t ScrollPosition = 0;
  std::uint8_t FileType = 0;  // 0 HTML, 1 plain text, 2 picture
  std::unique_ptr<TFormData> SavedForms;
};

// A form submission waiting for its delivery; the values are copies, so a
// load or a Clear before the delivery cannot take them away.
struct TPendingSubmission {
  std::string Action, Target, EncType, Method;
  std::vector<std::string> Results;
};

class TPageViewer : public TParseViewer {
 public:
  TPageViewer();
  ~TPageViewer() override;
  TPageViewer(const TPageViewer&) = delete;
  TPageViewer& operator=(const TPageViewer&) = delete;

  // ---- loading
  void LoadFromFile(const std::string& fileName);
  void LoadPlainTextFile(const std::string& fileName);
  void LoadPictureFile(const std::string& fileName);
  void LoadFromStrings(const std::vector<std::string>& strings);
  void LoadFromBuffer(const char* buffer, int size);
  // Reads the stream from its start, no further than a lowered document
  // room (DocumentRoom); a longer stream leaves the page cut.
  void LoadFromStream(TStream& stream);
  virtual void Clear();
  // Lays the document out again at the present size, keeping its position.
  void Relayout();
  void ShareImageCache(std::shared_ptr<TStringBitmapList> cache);
  void SetProcessing(bool value);
  bool Processing() const { return processing_; }

  // ---- layout, scrolling, painting
  void Layout();
  void ArrangeScrollBars();
  void ScrollTo(int y);
  int VScrollPos() const { return vPos_; }
  void SetVScrollPos(int value);
  int HScrollPos() const { return hPos_; }
  void SetHScrollPos(int value);
  // A notification of the vertical bar; TrackPos for scThumbTrack.
  void VScrollNotify(TScrollCode code, int trackPos = 0);
  // Key down (after the host's OnKeyDown); true when the viewer used it.
  bool KeyDown(int key);
  virtual void HandleMouseWheel(int wheelDelta, bool& handled);
  // The window's new size.
  void SetControlSize(int width, int height);
  // The drawing panel's paint: background, then the document, for the clip
  // rectangle (panel coordinates). Nothing during a layout.
  void PaintPanel(THtmlCanvas& canvas, const THtmlRect& clip);
  virtual void PaintDocument(THtmlCanvas& canvas, const THtmlRect& clip);
  // The border shows while the viewer has the focus (htFocused) or always
  // (htSingle).
  bool BorderShown() const;
  int DocumentHeight() const { return docHeight_; }
  int DocumentWidth() const { return docWidth_; }
  const TScrollBarsLayout& Bars() const { return bars_; }

  // ---- mouse (the drawing panel's events; panel coordinates)
  virtual void PanelMouseDown(TMouseButton button, unsigned shift, int x, int y);
  virtual void PanelMouseMove(unsigned shift, int x, int y);
  virtual void PanelMouseUp(TMouseButton button, unsigned shift, int x, int y);
  virtual void ExtendSelection(int x, int y);
  // The drawing panel's double click; only the left button's selects.
  virtual void PanelDoubleClick(TMouseButton button, unsigned shift, int x, int y);
  // The second press of a double click whose first press went to another
  // page: the one whose link the first click followed, which this page
  // replaced under the pointer. It ends that gesture: it follows no link,
  // selects nothing and is no double click; the page only takes the keys.
  void PanelLateSecondPress(TMouseButton button);
  // The word at a panel point: the word, one past its last position and one
  // before its first.
  bool WordAtPoint(int x, int y, std::string& word, int& start, int& end);
  // The mouse-leave timer's tick: the pointer left the drawing panel.
  void MouseLeaveCheck();
  // One step of scrolling while a selection is dragged beyond the window or
  // while the middle button pans; the auto-scroll timer calls it.
  void AutoScrollStep();
  bool AutoScrolling() const { return autoScrolling_; }
  bool Panning() const { return panning_; }
  // The title text of the image under the mouse.
  std::string HoverTitle;
  // The viewer's own cursor over text (an engine cursor number; 0 the arrow).
  int Cursor = 0;

  // ---- history, visited links, link following
  void SetHistoryIndex(int index);
  int HistoryIndex() const { return historyIndex_; }
  void ClearHistory();
  const std::vector<std::string>& History() const { return history_; }
  const std::vector<std::string>& TitleHistory() const { return titleHistory_; }
  void AddVisitedLink(const std::string& url);
  void MarkVisitedLinks();
  const std::vector<std::string>& Visited() const { return visited_; }
  bool ScrollToName(const std::string& name);
  virtual void FollowLink();
  virtual bool LinkClickHandled();
  std::string ExpandLinkName(const std::string& name) override;
  std::int32_t DocumentPosition() const;
  void SetDocumentPosition(std::int32_t value);
  std::unique_ptr<TFormData> FormValues() const;
  void SetFormValues(const TFormData& values);

  // ---- properties
  TColor DefBackground() const { return defBackground_; }
  void SetDefBackground(TColor color);
  THTMLBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(THTMLBorderStyle style);
  int HistoryMaxCount() const { return historyMaxCount_; }
  void SetHistoryMaxCount(int count);
  std::string DefFontName = "Times New Roman";
  const std::string& DefPreFontName() const { return defPreFontName_; }
  void SetDefPreFontName(const std::string& name);
  int DefFontSize() const { return defFontSize_; }
  void SetDefFontSize(int size) { defFontSize_ = size < 6 ? 6 : size; }
  TColor DefFontColor = clBtnText;
  TColor DefHotSpotColor() const { return hotSpotColor_; }
  void SetDefHotSpotColor(TColor c);
  TColor DefVisitedLinkColor() const { return visitedColor_; }
  void SetDefVisitedLinkColor(TColor c);
  TColor DefOverLinkColor() const { return overLinkColor_; }
  void SetDefOverLinkColor(TColor c);
  int VisitedMaxCount() const { return visitedMaxCount_; }
  void SetVisitedMaxCount(int count);
  int ImageCacheCount() const { return imageCacheCount_; }
  void SetImageCacheCount(int count);
  bool NoSelect() const { return noSelect_; }
  void SetNoSelect(bool value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle style);
  int CharSet = 1;  // the default character set
  int MarginHeight() const override { return marginHeight_; }
  void SetMarginHeight(int value) { marginHeight_ = value; }
  int MarginWidth() const override { return marginWidth_; }
  void SetMarginWidth(int value) { marginWidth_ = value; }
  const std::string& ServerRoot() const { return serverRoot_; }
  void SetServerRoot(const std::string& root);
  double PrintMarginLeft = 2.0, PrintMarginRight = 2.0, PrintMarginTop = 2.0, PrintMarginBottom = 2.0;
  ThtmlViewerOptions htOptions() const { return options_; }
  void SetHtOptions(ThtmlViewerOptions options);
  bool ViewImages() const { return viewImages_; }
  void SetViewImages(bool value);

  // ---- public state
  const std::string& CurrentFile() const { return currentFile_; }
  const std::string& GetDocumentTitle() const { return title_; }
  std::string Base() const { return base_; }
  void SetBase(const std::string& base);
  const std::string& BaseTarget() const { return baseTarget_; }
  std::string HoverUrl, HoverTarget;
  const std::string& DocumentSource() const { return source_; }
  int FileType() const { return fileType_; }
  int CaretPosition() const { return caretPos_; }
  void SetCaretPosition(int value) {
    if (value >= 0) caretPos_ = value;
  }
  std::vector<TFontObj*>* LinkPieces() const { return Document->LinkFonts.get(); }
  std::vector<TFormControlObj*>* FormControls() const { return Document->FormControls.get(); }
  // The frame that holds this viewer; null for a stand-alone viewer.
  void* OwnerFrame = nullptr;
  // Set while the control is being built from a stored form: no OnProcessing.
  bool Loading = false;

  std::unique_ptr<TSectionList> Document;

  // ---- events
  std::function<void(TPageViewer*, const std::string& src)> OnHotSpotCovered;
  std::function<void(TPageViewer*, TMouseButton button, unsigned shift, int x, int y)> OnMouseDown, OnMouseUp,
      OnMouseDouble;
  std::function<void(TPageViewer*, unsigned shift, int x, int y)> OnMouseMove;
  std::function<void(TPageViewer*, TIDObject* image, TMouseButton button, unsigned shift, int x, int y)>
      OnImageClick;
  std::function<void(TPageViewer*, TIDObject* image, unsigned shift, int x, int y)> OnImageOver;
  std::function<void(TPageViewer*, const TRightClickParameters& parameters)> OnRightClick;
  std::function<void(TPageViewer*, const std::string& src, bool& handled)> OnHotSpotClick;
  std::function<void(TPageViewer*, const std::string& action, const std::string& target, const std::string& encType,
                     const std::string& method, const std::vector<std::string>& results)>
      OnFormSubmit;
  std::function<void(TPageViewer*)> OnHistoryChange;
  std::function<void(TPageViewer*, bool processingOn)> OnProcessing;
  std::function<void(TPageViewer*, const std::string& src, int loop, bool terminate)> OnSoundRequest;
  std::function<void(TPageViewer*, const std::string& httpEq, const std::string& name, const std::string& content)>
      OnMeta;
  std::function<void(TPageViewer*, int delay, const std::string& url)> OnMetaRefresh;
  std::function<void(TPageViewer*, std::string& source)> OnParseBegin;
  TIncludeHandler OnInclude;
  std::function<void(TPageViewer*, const std::string& src, TStream*& stream)> OnhtStreamRequest;
  // Handed to the document at every load, so that its sections fire them
  // with the viewer as sender.
  TBitmapRequestEvent OnBitmapRequest;
  TImageRequestEvent OnImageRequest;
  // The host's name expansion: the full address of a name the page gives a
  // picture or a linked sheet, asked before the picture is looked up in the
  // cache or asked of the host (a picture is known by its address).
  TExpandNameEvent OnExpandName;
  std::function<void(const std::string& name, const std::string& language, const std::string& script)> OnScript;
  TFormObjectClickHandler OnObjectClick;
  TPanelCreateEvent OnPanelCreate;
  TPanelDestroyEvent OnPanelDestroy;
  TPanelPrintEvent OnPanelPrint;

  // Installs the viewer's deferring handler in the document when OnFormSubmit
  // is set, removes it otherwise; call after changing OnFormSubmit.
  void FormSubmitChanged();
  // Delivers the pending form submission (the posted event's handler).
  void DeliverFormSubmit();
  bool SubmissionPending() const { return submissionPosted_; }

  // ---- pictures as they come: a page is laid out and shown with the
  // pictures the cache holds; the others wait (Document->WaitingImages) and
  // are fetched on later turns, which the window side gives after a paint.
  // One turn: fetches waiting pictures for a while (all of them with All),
  // then lays the page out again when a picture changed its size, and
  // repaints.
  void FetchWaitingPictures(bool all = false);
  // The pictures the host said would come later (the document's missing
  // images, the page's background among them) are asked for again on the
  // next turn.
  void AskMissingImagesAgain();
  bool PicturesWaiting() const { return !Document->WaitingImages.empty(); }
  // The posted turn's handler.
  void PictureTurn();

  // ---- TParseViewer
  bool HasStreamRequest() const override { return static_cast<bool>(OnhtStreamRequest); }
  void StreamRequest(const std::string& url, TStream*& stream) override;
  bool HasExpandName() const override { return static_cast<bool>(OnExpandName); }
  void ExpandName(const std::string& name, std::string& url) override;

 protected:
  // ---- what the window side supplies
  // The canvas that layout measures text with.
  virtual THtmlCanvas& MeasureCanvas() = 0;
  virtual void ApplyScrollBars(const TScrollBarsLayout& bars) { (void)bars; }
  virtual void ShowVScrollPosition(int pos) { (void)pos; }
  virtual void ShowHScrollPosition(int pos) { (void)pos; }
  virtual void InvalidatePanel() {}
  virtual void ShowWaitCursor() {}
  virtual void RestoreCursor() {}
  // Runs a request to the host for a document the page needs (a sheet, a
  // page, a picture). The host may let the window's messages run while it
  // waits; the window side keeps the viewer and the windows around it
  // meanwhile.
  virtual void HostRequest(const std::function<void()>& request) { request(); }
  // Posts the event whose handler calls DeliverFormSubmit.
  virtual void PostFormSubmit() {}
  // Whether the window side gives waiting pictures their turns; without it
  // every picture is fetched while the page is laid out.
  virtual bool GivesPictureTurns() const { return false; }
  // Posts the event whose handler calls PictureTurn (after the event that
  // painted the page).
  virtual void PostPictureTurn() {}
  // A key a form control of the page passes on, handled as a key of the
  // viewer's own (the host's OnKeyDown, then KeyDown); true when used.
  virtual bool ControlPassedKey(int key) { return KeyDown(key); }
  virtual void FocusViewer() {}
  virtual bool ViewerFocused() const { return false; }
  virtual void UpdateBorder() {}
  // The document's background changed: the control takes its colour.
  virtual void ColorChanged() { InvalidatePanel(); }
  // The drawing panel's size (after ArrangeScrollBars).
  int PanelWidth() const { return bars_.Panel.Width(); }
  int PanelHeight() const { return bars_.Panel.Height(); }
  int ControlWidth() const { return width_; }
  int ControlHeight() const { return height_; }
  int ScrollBarWidth = 16;
  bool layingOut_ = false;
  bool panning_ = false;
  int selectionAnchor_ = -1;
  int caretPos_ = 0;
  // ---- what the window side supplies for the mouse
  virtual void SetPanelCursor(int cursor) { (void)cursor; }
  virtual void SetMouseLeaveTimer(bool enabled) { (void)enabled; }
  // Runs AutoScrollStep at once and then every 100 ms while enabled.
  virtual void SetAutoScrollTimer(bool enabled) { (void)enabled; }
  // Whether the pointer is over the drawing panel; known is false when the
  // platform cannot tell.
  virtual bool PointerOverPanel(bool& known) {
    known = false;
    return false;
  }
  // The pointer in panel coordinates; by default where the panel's last
  // mouse event was (while a button is held the panel sees every move).
  virtual void PointerPosition(int& x, int& y) {
    x = pointerX_;
    y = pointerY_;
  }
  int pointerX_ = 0, pointerY_ = 0;

 private:
  // ---- mouse
  // The caret position at a document point (-1 for none).
  int CaretAt(int x, int y, bool& inText);
  int DocumentX(int x) const { return x + hPos_; }
  bool leftButtonDown_ = false;
  bool selecting_ = false;
  bool autoScrolling_ = false;
  bool linkJustClicked_ = false;
  int panStartY_ = 0;

  void InitLoad();
  void FinishLoad();
  void LoadFile(const std::string& name, int fileType);
  void LoadFileWithHistory(const std::string& name, int fileType);
  void LoadMemory(std::string text, int kind);  // 0 strings, 1 buffer or stream
  void ApplyDefaults();
  void MetaHandler(const std::string& httpEq, const std::string& name, const std::string& content);
  void AddHistoryEntry(const std::string& prevFile, const std::string& prevTitle, int prevType,
                       std::unique_ptr<TFormData> forms, std::int32_t prevPosition);
  void DeleteHistoryEntry(std::size_t index);
  void FireHistoryChange();
  std::string ExpandedLinkUrl(const std::string& url);
  void PaintBackground(THtmlCanvas& canvas, const THtmlRect& clip);
  void FireRefresh();
  // Tells the user, once each, what the page was cut for.
  void ReportCuts();

 public:
  // The page came cut for Cuts (its text was longer than the page had room
  // for when it was fetched): the user is told once.
  void MarkCut(unsigned cuts) {
    Document->CutReasons |= cuts;
    ReportCuts();
  }

 private:
  // A turn fetches pictures for at least this long, and at least as long as
  // the last layout after a turn took (so that layouts take at most half).
  static constexpr std::chrono::milliseconds kPictureSlice{50};
  std::chrono::steady_clock::duration lastRelayout_{};
  bool pictureTurnPosted_ = false;

  THtmlParser parser_;
  std::shared_ptr<TStringBitmapList> cache_;
  bool ownsCache_ = false;
  bool processing_ = false;
  std::string currentFile_;
  int fileType_ = 0;
  std::string source_;
  std::string title_, base_, hostBase_, baseTarget_;
  int refreshDelay_ = 0;
  std::string refreshUrl_;
  int docWidth_ = 0, docHeight_ = 0;
  int width_ = 150, height_ = 150;
  int vPos_ = 0, hPos_ = 0;
  TScrollBarsLayout bars_;
  TColor color_ = clBtnFace;

  std::vector<std::string> history_, titleHistory_;
  std::vector<std::unique_ptr<PositionObj>> positionHistory_;
  int historyIndex_ = 0;
  std::vector<std::string> visited_;

  TPendingSubmission pending_;
  bool submissionPosted_ = false;

  TColor defBackground_ = clBtnFace;
  THTMLBorderStyle borderStyle_ = htFocused;
  int historyMaxCount_ = 0;
  std::string defPreFontName_ = "Courier New";
  int defFontSize_ = 12;
  TColor hotSpotColor_ = clBlue, visitedColor_ = clPurple, overLinkColor_ = clBlue;
  int visitedMaxCount_ = 50;
  int imageCacheCount_ = 5;
  bool noSelect_ = false;
  TScrollStyle scrollBars_ = ssBoth;
  int marginHeight_ = 5, marginWidth_ = 10;
  std::string serverRoot_;
  ThtmlViewerOptions options_ = htPrintTableBackground | htPrintMonochromeBlack;
  bool viewImages_ = true;
};

}  // namespace qx::html
