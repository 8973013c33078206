/*
 * Loads a page from a file, a stream or memory, has the parser fill Document, lays it out, and
 * then scrolls, paints and navigates it. A load runs InitLoad, the parser and FinishLoad in that
 * order, with processing_ set so that other loads, clears and layouts started meanwhile return
 * early. layingOut_ is narrower and stops painting while the layout is being built. Waiting
 * pictures come later, in turns posted by the paint, and may cause another layout. Positions kept
 * across layouts and in the history name an object and an offset rather than a bare pixel.
 */
#include "html/page_viewer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "html/floating_objects.h"
#include "html/layout_error_host.h"
#include "platform/core/input_limits.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"

namespace qx::html {

namespace {

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A whole decimal integer (optional sign), or false.
bool ParseInteger(const std::string& text, int& value) {
  if (text.empty()) return false;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // Refuses a lone sign and more than nine digits; the largest value left, 999999999, fits an int,
  // so stoi below can't overflow. On failure value keeps what it had.
  if (i == text.size() || text.size() - i > 9) return false;
  for (std::size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  value = std::stoi(text);
  return true;
}

// Reads the file at Path, whole, or only as far as a lowered document room
// allows while a page pulls it in (a frame's page): Cut tells that the file
// went on.
std::string ReadPageFile(const std::string& path, bool& cut) {
  cut = false;
  std::ifstream in(SystemName(path), std::ios::binary);
  if (!in) throw EInOutError("Can't locate file: " + path);
  const std::int64_t room = DocumentRoom();
  if (room >= kMaxDocumentBytes)
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // One byte more than the room tells a longer file from one that fits; a
  // shorter file takes only its own size.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // With a room of 1000, a file of 5000 bytes is read to 1001 and cut back to 1000, while one of
  // 800 asks for just 800. If the size can't be told, room + 1 is asked for.
  const std::int64_t want = size >= 0 ? std::min<std::int64_t>(room + 1, size) : room + 1;
  std::string text(static_cast<std::size_t>(want), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A read may bring less than was asked; the unread tail of zero bytes must not become page text.
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  if (static_cast<std::int64_t>(text.size()) > room) {
    cut = true;
    text.resize(static_cast<std::size_t>(room));
  }
  return text;
}

// A file name as an attribute value between double quotes.
std::string QuoteAttribute(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '"')
      out += "&quot;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

// Keeps the low 24 bits, so that callers can set a high byte of their own on the result.
TColorRef Plain(TColor c) { return static_cast<TColorRef>(ColorToRGB(c)) & 0xFFFFFF; }

}  // namespace

// Decides which bars show and where panel and bars lie, from sizes alone. For example W 400, H
// 300, SB 16, Border 1, style ssBoth, DW 390, DH 350: 350 >= 298 calls for the vertical bar, which
// leaves 384 < 390 and so brings the horizontal one; clientW is 384, panelH 282, and Panel is {1,
// 1, 383, 283}.
TScrollBarsLayout ComputeScrollBars(const TScrollGeometry& g) {
  TScrollBarsLayout r;
  const int W = g.W, H = g.H, SB = g.SB, b = g.Border, DH = g.DH;
  const int DW = std::min(g.DW, 6000);
  const bool vStyle = g.ScrollBars == ssVertical || g.ScrollBars == ssBoth;
  bool needV = false, showVBar = false, hBar = false;
  if (vStyle) {
    // The second case allows for the height a horizontal bar takes: a document 290 high passes the
    // first test at H 300, but not the 282 left above a bar of 16.
    needV = DH >= H - 2 || (g.ScrollBars == ssBoth && DH >= H - SB - 2 && W - SB < DW);
    showVBar = needV || g.ShowV;
    hBar = g.ScrollBars == ssBoth && (DW > W || ((showVBar || g.ShowV) && W - SB < DW));
  } else {
    hBar = g.ScrollBars == ssHorizontal && DW > W;
  }
  const int clientW = (showVBar || (g.ShowV && vStyle)) ? W - SB : W;
  const int panelH = hBar ? H - 2 * b - SB : H - 2 * b;
  r.Panel = {b, b, b + clientW - 2 * b, b + panelH};
  r.HVisible = hBar;
  r.HLargeStep = std::max(1, clientW - 20);
  r.HBounds = {b, H - SB - b, b + clientW - b, H - b};
  r.HMax = std::max(0, std::max(DW, clientW - 2 * b));
  r.HPage = clientW;
  r.VBounds = {W - SB - b, b, W - b, H - b};
  r.VLargeStep = panelH - g.VSmallStep;
  // With ShowV the vertical bar keeps its place and is only disabled when the document is short
  // enough; without it the bar disappears.
  if (g.ShowV) {
    r.VVisible = vStyle;
    r.VEnabled = needV;
  } else {
    r.VVisible = showVBar;
    r.VEnabled = true;
  }
  // Makes VMax - VPage + 1 equal DH - panelH, the last position at which the document still fills
  // the panel.
  r.VPage = panelH + 1;
  r.VMax = DH;
  return r;
}

// The callbacks capture this, so they are valid only while the viewer lives; Document belongs to
// the viewer. ApplyDefaults then gives the still empty page its colours, fonts and event handlers.
TPageViewer::TPageViewer() : Document(std::make_unique<TSectionList>()) {
  Document->Owner = this;
  Document->ExpandFileName = [this](const std::string& name) { return ExpandLinkName(name); };
  Document->BackgroundChanged = [this] {
    color_ = static_cast<TColor>(Document->BackgroundColor);
    ColorChanged();
  };
  Document->ControlEntered = [this](TFormControlObj& control) {
    const int top = control.ControlY;
    // A control above the view, or starting within its last 20 pixels or below, is brought near
    // the middle: top 1000 with a panel 400 high scrolls to 800.
    if (top < vPos_ || top > vPos_ + height_ - 20) {
      ScrollTo(top - PanelHeight() / 2);
      InvalidatePanel();
    }
  };
  Document->ControlKeyDown = [this](int key) { return ControlPassedKey(key); };
  ApplyDefaults();
}

TPageViewer::~TPageViewer() {
  // Only a cache of the viewer's own is emptied, and after the page that uses it; a shared one may
  // still serve other viewers.
  if (ownsCache_ && Document) {
    Document->Clear();
    cache_->Clear();
  }
}

// ---------------------------------------------------------------- loading

void TPageViewer::SetProcessing(bool value) {
  // OnProcessing hears only real changes, and none while Loading is set. FetchWaitingPictures sets
  // processing_ directly to avoid this event.
  if (processing_ == value) return;
  processing_ = value;
  if (!Loading && OnProcessing) OnProcessing(this, value);
}

// Makes the viewer use a cache it does not own: ownsCache_ false keeps Clear and the destructor
// from emptying it, and InitLoad makes no other as long as cache_ is set.
void TPageViewer::ShareImageCache(std::shared_ptr<TStringBitmapList> cache) {
  cache_ = std::move(cache);
  ownsCache_ = false;
  Document->MoveCharges(cache_);
  Document->ImageCache = cache_;
}

// Copies the viewer's settings and events into Document. The constructor, InitLoad and Clear run
// it, so a setting whose setter does not write to Document itself takes effect at the next of
// these.
void TPageViewer::ApplyDefaults() {
  Document->SetDefaults(DefFontName, defPreFontName_, marginWidth_, marginHeight_, CharSet,
                        (options_ & htNoLinkUnderline) == 0, (options_ & htOverLinksActive) != 0, defBackground_,
                        Plain(overLinkColor_) | 0x02000000, Plain(visitedColor_) | 0x02000000,
                        Plain(hotSpotColor_) | 0x02000000, Plain(DefFontColor), defFontSize_);
  Document->PrintTableBackground = (options_ & htPrintTableBackground) != 0;
  Document->PrintMonochromeBlack = (options_ & htPrintMonochromeBlack) != 0;
  Document->ShowDummyCaret = (options_ & htShowDummyCaret) != 0;
  Document->ShowImages = viewImages_;
  Document->DeferPictures = GivesPictureTurns();
  // The page's pictures are asked for as its other documents are: through
  // HostRequest.
  if (OnBitmapRequest)
    Document->BitmapRequest = [this](void* sender, const std::string& name, std::shared_ptr<TBitmap>& bitmap,
                                     std::int64_t& color) {
      // The event is tested again at the call, since the host may have unset it after this wrapper
      // was installed.
      if (OnBitmapRequest) HostRequest([&] { OnBitmapRequest(sender, name, bitmap, color); });
    };
  if (OnImageRequest)
    Document->ImageRequest = [this](void* sender, const std::string& name, TStream*& stream) {
      if (OnImageRequest) HostRequest([&] { OnImageRequest(sender, name, stream); });
    };
  if (OnExpandName)
    Document->ExpandNameRequest = [this](void* sender, const std::string& name, std::string& result) {
      if (OnExpandName) OnExpandName(sender, name, result);
    };
  else
    Document->ExpandNameRequest = nullptr;
  if (OnScript) Document->ScriptEvent = OnScript;
  if (OnObjectClick) Document->ObjectClick = OnObjectClick;
  if (OnPanelCreate) Document->PanelCreate = OnPanelCreate;
  if (OnPanelDestroy) Document->PanelDestroy = OnPanelDestroy;
  if (OnPanelPrint) Document->PanelPrint = OnPanelPrint;
  FormSubmitChanged();
}

// Readies Document for a new page. The cache is made on the first load, unless one was shared, and
// is attached before the old page is cleared; the defaults go in last, onto the emptied page.
void TPageViewer::InitLoad() {
  if (!cache_) {
    cache_ = std::make_shared<TStringBitmapList>();
    cache_->SetKeepCount(imageCacheCount_);
    ownsCache_ = true;
  }
  Document->MoveCharges(cache_);
  Document->ImageCache = cache_;
  Document->Clear();
  cache_->AgeCache();
  ApplyDefaults();
}

void TPageViewer::FinishLoad() {
  title_ = parser_.Title();
  // A page without a base of its own falls back to the one the host gave through SetBase.
  base_ = parser_.BaseUrl().empty() ? hostBase_ : parser_.BaseUrl();
  baseTarget_ = parser_.BaseTarget();
  // The earlier value is put back instead of false because Layout, called inside, sets and
  // restores the same flag; painting must stay blocked until the outermost user is done.
  const bool was = layingOut_;
  layingOut_ = true;
  try {
    Document->GetBackgroundImage();
    Layout();
  } catch (...) {
    layingOut_ = was;
    throw;
  }
  layingOut_ = was;
}

// Passes each meta tag to the host and notes a refresh for FireRefresh to report once the load is
// over. "5; URL=next.htm" gives a delay of 5 and the URL "next.htm"; "5" alone gives an empty URL;
// text that is no number, or a negative one, is ignored.
void TPageViewer::MetaHandler(const std::string& httpEq, const std::string& name, const std::string& content) {
  if (OnMeta) OnMeta(this, httpEq, name, content);
  if (!OnMetaRefresh || !SameText(httpEq, "refresh")) return;
  const std::size_t semi = content.find(';');
  int delay = -1;
  if (!ParseInteger(TrimBlanks(content.substr(0, semi)), delay)) delay = -1;
  if (delay < 0) return;
  // FireRefresh takes 0 as no refresh, so an immediate one is raised to 1.
  if (delay == 0) delay = 1;
  const std::string upper = Upper(content);
  // Upper changes no length, so a position found in the copy fits the original text, whose case is
  // kept for the URL.
  const std::size_t url = upper.find("URL=");
  refreshUrl_ = url == std::string::npos ? std::string() : content.substr(url + 4);
  refreshDelay_ = delay;
}

// The loads call this last, with processing_ off again, so that a handler can start the next load
// at once; otherwise that load would return without doing anything.
void TPageViewer::FireRefresh() {
  if (refreshDelay_ > 0 && OnMetaRefresh) OnMetaRefresh(this, refreshDelay_, refreshUrl_);
}

// Loads a file as HTML (0), plain text (1) or a single picture (2), with an optional "#name" to
// scroll to. It does not test processing_ itself; LoadFileWithHistory and SetHistoryIndex do so
// before they call it. Errors are passed on after cursor and flag are restored.
void TPageViewer::LoadFile(const std::string& name, int fileType) {
  ShowWaitCursor();
  std::string fileName = name, position;
  if (const std::size_t hash = name.find('#'); hash != std::string::npos) {
    fileName = name.substr(0, hash);
    position = name.substr(hash + 1, 255);
  }
  refreshDelay_ = 0;
  refreshUrl_.clear();
  SetProcessing(true);
  try {
    const std::string path = ResolveFileCase(fileName);
    // Tested before InitLoad, so that a missing file leaves the page now shown in place.
    if (fileName.empty() || !FileExists(path)) throw EInOutError("Can't locate file: " + fileName);
    InitLoad();
    caretPos_ = 0;
    selectionAnchor_ = -1;
    // Loading the same file again keeps the scroll position; only another file starts at the top,
    // unless the name after '#' is found.
    const std::string previous = currentFile_;
    currentFile_ = ExpandFileName(path);
    fileType_ = fileType;
    // Runs after a parse that succeeded and after one that threw, so that whatever was parsed
    // before an error is laid out and shown before the exception goes on.
    auto afterParse = [&] {
      FinishLoad();
      MarkVisitedLinks();
      if ((position.empty() || !ScrollToName(position)) && currentFile_ != previous) {
        ScrollTo(0);
        SetHScrollPos(0);
      }
      InvalidatePanel();
    };
    bool textCut = false;
    try {
      if (fileType < 2) {
        source_ = ReadPageFile(currentFile_, textCut);
        // Done before OnParseBegin, so the host sees the same converted text as the parser. Plain
        // text is passed on as read.
        if (fileType == 0) source_ = PageTextAsAnsi(std::move(source_));
        if (OnParseBegin) OnParseBegin(this, source_);
      } else {
        source_.clear();
      }
      if (fileType == 0) {
        // An empty name with stop set ends the old page's sound before the parser can report one
        // for the new page.
        if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
        parser_.ParseDocument(
            source_, *Document, *this,
            [this](void*, const std::string& h, const std::string& n, const std::string& c) { MetaHandler(h, n, c); },
            [this](void*, const std::string& src, int loop, bool stop) {
              if (OnSoundRequest) OnSoundRequest(this, src, loop, stop);
            },
            OnInclude);
      } else if (fileType == 1) {
        parser_.ParsePlainText(source_, *Document, *this);
      } else {
        // The whole name, however long, quoted so that any character in it
        // stays part of the name.
        parser_.ParseDocument("<img src=\"" + QuoteAttribute(currentFile_) + "\">", *Document, *this);
      }
    } catch (...) {
      afterParse();
      throw;
    }
    // A file longer than the room it was read in shows only its beginning,
    // and says so.
    if (textCut) Document->CutReasons |= pcMemory;
    afterParse();
  } catch (...) {
    RestoreCursor();
    SetProcessing(false);
    ReportCuts();
    throw;
  }
  // The cursor and processing_ are restored before ReportCuts, as that may open a modal box and
  // the viewer must not stay busy behind it.
  RestoreCursor();
  SetProcessing(false);
  ReportCuts();
  FireRefresh();
}

// Loads a file and records the page it replaces. Everything about the old page is gathered first
// because LoadFile overwrites it, and the form values because InitLoad clears the document. If the
// load throws, no entry is added.
void TPageViewer::LoadFileWithHistory(const std::string& name, int fileType) {
  if (processing_ || name.empty()) return;
  const std::string prevFile = currentFile_, prevTitle = title_;
  const int prevType = fileType_;
  const std::int32_t prevPos = DocumentPosition();
  std::unique_ptr<TFormData> forms = Document->GetFormData();
  LoadFile(name, fileType);
  // Loading the same file as the same type adds no entry, even with another "#name"; FollowLink
  // records jumps within a page itself.
  if (prevFile != currentFile_ || prevType != fileType_)
    AddHistoryEntry(prevFile, prevTitle, prevType, std::move(forms), prevPos);
}

void TPageViewer::LoadFromFile(const std::string& fileName) { LoadFileWithHistory(fileName, 0); }
void TPageViewer::LoadPlainTextFile(const std::string& fileName) { LoadFileWithHistory(fileName, 1); }
void TPageViewer::LoadPictureFile(const std::string& fileName) { LoadFileWithHistory(fileName, 2); }

// The shared end of the loads from strings, buffers and streams. kind only sets whether the sound
// is stopped before (1) or after OnParseBegin. Such a page has no file name, so AddHistoryEntry
// adds no entry for it.
void TPageViewer::LoadMemory(std::string text, int kind) {
  if (processing_) return;
  refreshDelay_ = 0;
  refreshUrl_.clear();
  SetProcessing(true);
  try {
    InitLoad();
    caretPos_ = 0;
    selectionAnchor_ = -1;
    source_ = PageTextAsAnsi(std::move(text));
    if (kind == 1) {
      if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
      if (OnParseBegin) OnParseBegin(this, source_);
    } else {
      if (OnParseBegin) OnParseBegin(this, source_);
      if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
    }
    parser_.ParseDocument(
        source_, *Document, *this,
        [this](void*, const std::string& h, const std::string& n, const std::string& c) { MetaHandler(h, n, c); },
        [this](void*, const std::string& src, int loop, bool stop) {
          if (OnSoundRequest) OnSoundRequest(this, src, loop, stop);
        },
        OnInclude);
    FinishLoad();
    ScrollTo(0);
    SetHScrollPos(0);
    InvalidatePanel();
    // Emptied only now, so during parsing and layout a relative name without a base is still
    // resolved against the folder of the earlier file.
    currentFile_.clear();
    fileType_ = 0;
  } catch (...) {
    currentFile_.clear();
    fileType_ = 0;
    SetProcessing(false);
    ReportCuts();
    throw;
  }
  SetProcessing(false);
  ReportCuts();
  FireRefresh();
}

void TPageViewer::LoadFromStrings(const std::vector<std::string>& strings) {
  std::string text;
  for (const std::string& line : strings) text += line + "\r\n";
  LoadMemory(std::move(text), 0);
}

void TPageViewer::LoadFromBuffer(const char* buffer, int size) {
  // A null buffer or a size of 0 or less loads an empty page.
  LoadMemory(buffer && size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string(), 1);
}

void TPageViewer::LoadFromStream(TStream& stream) {
  if (processing_) return;
  stream.Seek(0, SeekOrigin::Beginning);
  // A page read while the document room is lowered (a frame's, as far as
  // its window has room) takes no more of the stream than that, however
  // much the host's stream holds (a page it kept from an earlier request).
  const std::int64_t room = DocumentRoom() < kMaxDocumentBytes ? DocumentRoom() : -1;
  std::string text;
  char chunk[65536];
  bool cut = false;
  for (;;) {
    std::int64_t want = sizeof chunk;
    if (room >= 0) {
      // Never asks for more than the room left: with a room of 100000 the reads ask for at most
      // 65536 bytes and then for the remainder.
      want = std::min<std::int64_t>(want, room - static_cast<std::int64_t>(text.size()));
      if (want <= 0) {
        // The room is used up; one more byte tells a stream that goes on from one that ended
        // exactly here.
        char probe = 0;
        cut = stream.Read(&probe, 1) > 0;
        break;
      }
    }
    const std::int64_t n = stream.Read(chunk, want);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  LoadMemory(std::move(text), 1);
  if (cut) MarkCut(pcMemory);
}

// Empties the viewer unless a load is running. No layout follows, so sizes, positions and bars are
// reset by hand. hostBase_ goes too, whereas a load keeps it.
void TPageViewer::Clear() {
  if (processing_) return;
  SetMouseLeaveTimer(false);
  Document->Clear();
  if (ownsCache_ && cache_) cache_->Clear();
  ApplyDefaults();
  base_.clear();
  hostBase_.clear();
  baseTarget_.clear();
  title_.clear();
  docWidth_ = docHeight_ = 0;
  vPos_ = hPos_ = 0;
  Document->SetYOffset(0);
  bars_.VVisible = false;
  bars_.VMax = 0;
  bars_.HVisible = false;
  ApplyScrollBars(bars_);
  ShowVScrollPosition(0);
  caretPos_ = 0;
  selectionAnchor_ = -1;
  if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
  InvalidatePanel();
}

// Lays the page out again for a new width or style. The place is kept as object and offset, so the
// same content stays at the top even when the lines above it wrap differently.
void TPageViewer::Relayout() {
  if (processing_) return;
  SetProcessing(true);
  try {
    const std::int32_t pos = DocumentPosition();
    Layout();
    SetDocumentPosition(pos);
  } catch (...) {
    SetProcessing(false);
    throw;
  }
  SetProcessing(false);
}

void TPageViewer::ExpandName(const std::string& name, std::string& url) {
  url = name;
  if (OnExpandName) OnExpandName(this, name, url);
}

void TPageViewer::StreamRequest(const std::string& url, TStream*& stream) {
  // The stream stays null when the host has no handler or its handler sets none.
  stream = nullptr;
  if (OnhtStreamRequest) HostRequest([&] { OnhtStreamRequest(this, url, stream); });
}

// ---------------------------------------------------------------- form submission

void TPageViewer::FormSubmitChanged() {
  if (!OnFormSubmit) {
    Document->SubmitForm = nullptr;
    return;
  }
  // A submission is stored and posted rather than delivered here, so the host's handler does not
  // run, and perhaps replace the page, from within the form control's own call. A second one
  // before delivery replaces the first and shares its post.
  Document->SubmitForm = [this](const std::string& action, const std::string& target, const std::string& encType,
                                const std::string& method, std::vector<std::string> results) {
    pending_ = TPendingSubmission{action, target, encType, method, std::move(results)};
    if (!submissionPosted_) {
      submissionPosted_ = true;
      PostFormSubmit();
    }
  };
}

void TPageViewer::DeliverFormSubmit() {
  if (!submissionPosted_) return;
  // Flag and data are taken over before the handler runs, so that a submission made during it is
  // posted anew and not lost.
  submissionPosted_ = false;
  const TPendingSubmission submission = std::move(pending_);
  pending_ = {};
  if (OnFormSubmit)
    OnFormSubmit(this, submission.Action, submission.Target, submission.EncType, submission.Method, submission.Results);
}

// ---------------------------------------------------------------- layout and scrolling

void TPageViewer::Layout() {
  docWidth_ = 0;
  const bool was = layingOut_;
  layingOut_ = true;
  try {
    int width = width_ - (borderStyle_ == htNone ? 1 : 3);
    // Room for the vertical bar is taken off whether or not it will show, so the line width does
    // not depend on the height that results. Width 400 without a border and a bar of 16 gives 383.
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) width -= ScrollBarWidth;
    int maxWidth = 0, docIndex = 0;
    docHeight_ = Document->DoLayout(MeasureCanvas(), 0, width, height_, maxWidth, docIndex);
    docWidth_ = maxWidth;
    ArrangeScrollBars();
  } catch (...) {
    layingOut_ = was;
    throw;
  }
  layingOut_ = was;
}

void TPageViewer::ArrangeScrollBars() {
  TScrollGeometry g;
  g.W = width_;
  g.H = height_;
  g.SB = ScrollBarWidth;
  g.Border = borderStyle_ == htNone ? 0 : 1;
  g.DW = docWidth_;
  g.DH = docHeight_;
  g.ScrollBars = scrollBars_;
  g.ShowV = (options_ & htShowVScroll) != 0;
  // Replaced before the positions are clamped, as the horizontal limit comes from the new HMax. A
  // page that became shorter or narrower pulls the view back with it.
  bars_ = ComputeScrollBars(g);
  vPos_ = std::max(0, std::min(vPos_, docHeight_ - PanelHeight()));
  hPos_ = std::max(0, std::min(hPos_, bars_.HMax - PanelWidth()));
  Document->SetYOffset(vPos_);
  ApplyScrollBars(bars_);
  ShowVScrollPosition(vPos_);
  ShowHScrollPosition(hPos_);
}

// Every move of the page up or down comes here, and the whole panel is
// painted again (through an off-screen picture, so nothing flickers). The
// page's pixels are not moved instead: the form controls stand on the panel
// as windows of their own, which the paint after the move places; a window
// moved by the window system may be drawn at its new place from the pixels
// at its old one, which the moved page had already covered with what lay
// beside it (radio buttons vanished, and what lay below them showed).
void TPageViewer::ScrollTo(int y) {
  // For a document shorter than the panel the inner limit is negative; the outer max turns it into
  // 0.
  y = std::max(0, std::min(y, docHeight_ - PanelHeight()));
  vPos_ = y;
  ShowVScrollPosition(y);
  Document->SetYOffset(y);
  InvalidatePanel();
}

void TPageViewer::SetVScrollPos(int value) {
  value = std::min(value, docHeight_ - PanelHeight());
  value = std::max(0, value);
  if (value != vPos_) ScrollTo(value);
}

void TPageViewer::SetHScrollPos(int value) {
  value = std::max(0, std::min(value, bars_.HMax - PanelWidth()));
  if (value == hPos_) return;
  hPos_ = value;
  ShowHScrollPosition(value);
  InvalidatePanel();
}

// Turns a scroll bar event into a new position, limited to the document. Codes not listed leave
// pos at its old value, so nothing moves.
void TPageViewer::VScrollNotify(TScrollCode code, int trackPos) {
  FocusViewer();
  const int old = vPos_;
  int pos = old;
  switch (code) {
    case scLineUp: pos = old - 16; break;
    case scLineDown: pos = old + 16; break;
    case scPageUp: pos = old - bars_.VLargeStep; break;
    case scPageDown: pos = old + bars_.VLargeStep; break;
    case scThumbTrack: pos = trackPos; break;
    case scTop: pos = 0; break;
    case scBottom: pos = docHeight_ - PanelHeight(); break;
    default: break;
  }
  pos = std::min(pos, docHeight_ - PanelHeight());
  pos = std::max(pos, 0);
  if (pos != old) ScrollTo(pos);
}

// Returns true for each key it knows, even when the page is already at its end, and false for the
// rest so that the caller can use them. End aims past the document and relies on the clamp below.
bool TPageViewer::KeyDown(int key) {
  panning_ = false;
  const int old = vPos_;
  int pos = old;
  switch (key) {
    case kKeyPageUp: pos = old - bars_.VLargeStep; break;
    case kKeyPageDown: pos = old + bars_.VLargeStep; break;
    case kKeyHome: pos = 0; break;
    case kKeyEnd: pos = docHeight_; break;
    case kKeyUp: pos = old - 16; break;
    case kKeyDown: pos = old + 16; break;
    case kKeyLeft: SetHScrollPos(hPos_ - 15); return true;
    case kKeyRight: SetHScrollPos(hPos_ + 15); return true;
    default: return false;
  }
  pos = std::max(0, std::min(pos, docHeight_ - PanelHeight()));
  if (pos != old) ScrollTo(pos);
  return true;
}

void TPageViewer::HandleMouseWheel(int wheelDelta, bool& handled) {
  // A positive delta moves towards the top: 120 scrolls up 60 pixels.
  SetVScrollPos(vPos_ - wheelDelta / 2);
  handled = true;
}

void TPageViewer::SetControlSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Relayout returns at once while processing_ is set, so then only the bars are fitted to the new
  // size.
  if (processing_)
    ArrangeScrollBars();
  else
    Relayout();
  if (docHeight_ < PanelHeight())
    ScrollTo(0);
  else
    ScrollTo(vPos_);
  SetHScrollPos(hPos_);
}

// With htFocused the border depends on the focus, so PaintPanel calls UpdateBorder on each paint.
bool TPageViewer::BorderShown() const {
  return borderStyle_ == htSingle || (borderStyle_ == htFocused && ViewerFocused());
}

void TPageViewer::PaintPanel(THtmlCanvas& canvas, const THtmlRect& clip) {
  // The sections may be half built while a layout runs, so nothing is drawn from them.
  if (layingOut_) return;
  UpdateBorder();
  PaintBackground(canvas, clip);
  PaintDocument(canvas, clip);
  // The page is on the screen: the pictures it waits for get their turn.
  if (!Document->WaitingImages.empty() && !pictureTurnPosted_ && GivesPictureTurns()) {
    // Keeps it to one posted turn at a time, however often the panel is painted before that turn
    // comes.
    pictureTurnPosted_ = true;
    PostPictureTurn();
  }
}

// ---------------------------------------------------------------- pictures as they come

void TPageViewer::PictureTurn() {
  pictureTurnPosted_ = false;
  if (!processing_ && !layingOut_ && Document->ShowImages && !Document->BackgroundImageLoaded &&
      !Document->BackgroundImageName.empty()) {
    // The background the host delivers late.
    Document->GetBackgroundImage();
    InvalidatePanel();
  }
  FetchWaitingPictures();
}

void TPageViewer::AskMissingImagesAgain() {
  std::vector<std::pair<std::string, void*>> missing;
  // The list is emptied before the loop, so pictures that fail again are collected in a new one.
  missing.swap(Document->MissingImages);
  if (missing.empty()) return;
  for (const auto& entry : missing) {
    // The entry is an untyped pointer. The cast matters because a base class part may lie at
    // another address than the whole object; an entry equal to it is the page background, the
    // others are image objects.
    if (entry.second == static_cast<TDocumentImages*>(Document.get()))
      Document->BackgroundImageLoaded = false;
    else
      static_cast<TImageObj*>(entry.second)->WaitAgain();
  }
  // The pictures' turn comes after what runs now (a load or another turn
  // keeps them waiting until it is over).
  if (!pictureTurnPosted_ && GivesPictureTurns()) {
    pictureTurnPosted_ = true;
    PostPictureTurn();
  }
}

// Fetches waiting pictures for one time slice, or slice after slice until none waits when all is
// set, and lays the page out once at the end if any slice called for it.
void TPageViewer::FetchWaitingPictures(bool all) {
  if (processing_ || layingOut_ || Document->WaitingImages.empty()) return;
  // No load or clear may take the page away while the host serves its
  // pictures; the host is not told, as this is no load.
  processing_ = true;
  bool relayout = false;
  try {
    do {
      // The slice is at least as long as the last layout took, so a page that needs 300 ms to lay
      // out gives fetching at least that much time. The fetch stands left of || so that it runs
      // even when relayout is already true.
      relayout =
          Document->FetchWaitingImages(std::max<std::chrono::steady_clock::duration>(kPictureSlice, lastRelayout_)) ||
          relayout;
    } while (all && !Document->WaitingImages.empty());
    if (relayout) {
      const auto start = std::chrono::steady_clock::now();
      const std::int32_t pos = DocumentPosition();
      Layout();
      SetDocumentPosition(pos);
      lastRelayout_ = std::chrono::steady_clock::now() - start;
    }
  } catch (...) {
    processing_ = false;
    throw;
  }
  // Cleared before ReportCuts, whose message box may let other events reach the viewer.
  processing_ = false;
  InvalidatePanel();
  ReportCuts();
}

void TPageViewer::ReportCuts() {
  // Takes only cuts not yet reported, so a reason is not repeated when a later picture turn
  // reports again. Each reason gets a box of its own.
  const unsigned cuts = Document->TakeNewCuts();
  for (TPageCut cut : {pcElements, pcSections, pcObjects, pcMemory, pcFrames, pcPictures})
    if (cuts & cut) CurrentLayoutErrorHost().ShowError(PageCutMessage(cut));
}

// Fills the clip with the plain colour, or tiles the background picture over it. The plain colour
// serves when pictures are off, when printing and when there is no usable picture.
void TPageViewer::PaintBackground(THtmlCanvas& canvas, const THtmlRect& clip) {
  const TColorRef brush = Plain(color_);
  const TBitmap* picture = Document->BackgroundImage.get();
  const TBitmap* mask = Document->BackgroundMask.get();
  if (!viewImages_ || Document->Printing || !picture || picture->Width() <= 0 || picture->Height() <= 0) {
    canvas.FillRect(clip, brush);
    return;
  }
  try {
    const int w = picture->Width(), h = picture->Height();
    // Tiles stay in phase with the document whatever part of it is painted.
    int x = -(hPos_ % w);
    while (x < clip.Left) x += w;
    // With vPos_ 250, tiles 100 high and a clip from 0, y starts at -50 and moves to 50; the loop
    // below starts one tile earlier, at -50, so the top edge is covered.
    int y = -(vPos_ % h);
    while (y < clip.Top) y += h;
    // The colour must lie under a masked picture, as it shows through the parts the mask leaves
    // out.
    if (mask) canvas.FillRect(clip, brush);
    for (int row = y - h; row < clip.Bottom; row += h)
      for (int col = x - w; col < clip.Right; col += w)
        canvas.StretchPicture({col, row, col + w, row + h}, *picture, mask);
  } catch (const std::exception&) {
    // If a tile can't be drawn, the plain colour covers what was painted so far.
    canvas.FillRect(clip, brush);
  }
}

void TPageViewer::PaintDocument(THtmlCanvas& canvas, const THtmlRect& clip) {
  (void)clip;
  if (layingOut_) return;
  // Only the horizontal scroll is passed here; the vertical one reached Document through
  // SetYOffset when the page was scrolled.
  Document->PaintCell(canvas, {0, 1, PanelWidth(), PanelHeight()}, 6000, -hPos_, 0, 0, 0);
}

// ---------------------------------------------------------------- mouse

// The mouse handling of the drawing panel: links under the mouse, clicks,
// selection.
// ---------------------------------------------------------------- properties

void TPageViewer::SetDefBackground(TColor color) {
  if (processing_) return;
  defBackground_ = color;
  Document->SetBackgroundColor(color);
  InvalidatePanel();
}

void TPageViewer::SetBorderStyle(THTMLBorderStyle style) {
  borderStyle_ = style;
  UpdateBorder();
}

void TPageViewer::SetDefPreFontName(const std::string& name) {
  if (SameText(name, Document->FixedFontName)) return;
  defPreFontName_ = name;
  Document->FixedFontName = name.substr(0, 32);
}

// Like the two setters below, it writes to Document for the page now shown and keeps the value for
// ApplyDefaults, which sets it again at each load.
void TPageViewer::SetDefHotSpotColor(TColor c) {
  hotSpotColor_ = c;
  Document->LinkColor = Plain(c) | 0x02000000;
}

void TPageViewer::SetDefVisitedLinkColor(TColor c) {
  visitedColor_ = c;
  Document->VisitedLinkColor = Plain(c) | 0x02000000;
}

void TPageViewer::SetDefOverLinkColor(TColor c) {
  overLinkColor_ = c;
  Document->HoverLinkColor = Plain(c) | 0x02000000;
}

void TPageViewer::SetImageCacheCount(int count) {
  count = std::clamp(count, 0, 20);
  imageCacheCount_ = count;
  // A cache not made yet gets this count from InitLoad.
  if (cache_) cache_->SetKeepCount(count);
}

void TPageViewer::SetNoSelect(bool value) {
  noSelect_ = value;
  if (value) {
    Document->SelectionStart = Document->SelectionEnd = -1;
    InvalidatePanel();
  }
}

void TPageViewer::SetScrollBars(TScrollStyle style) {
  if (style == scrollBars_) return;
  scrollBars_ = style;
  // While Loading is set the style is only stored; otherwise the width left for text may change,
  // so the page is laid out again.
  if (!Loading) Relayout();
}

void TPageViewer::SetServerRoot(const std::string& root) {
  std::string r = TrimBlanks(root);
  // Drops one closing separator: "C:\web\" becomes "C:\web".
  if (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
  serverRoot_ = r;
}

// Passes on the options that Document can take at once. The link underline waits for
// ApplyDefaults, and htShowVScroll is read when the bars are next arranged.
void TPageViewer::SetHtOptions(ThtmlViewerOptions options) {
  options_ = options;
  Document->LinksActive = (options & htOverLinksActive) != 0;
  Document->PrintTableBackground = (options & htPrintTableBackground) != 0;
  Document->PrintMonochromeBlack = (options & htPrintMonochromeBlack) != 0;
  Document->ShowDummyCaret = (options & htShowDummyCaret) != 0;
}

void TPageViewer::SetViewImages(bool value) {
  if (processing_ || value == viewImages_) return;
  viewImages_ = value;
  Document->ShowImages = value;
  // An empty page has nothing to lay out; the new value is already in Document and is set again at
  // the next load.
  if (Document->Items.empty()) return;
  ShowWaitCursor();
  SetProcessing(true);
  try {
    const std::int32_t pos = DocumentPosition();
    Document->SetBackgroundImageName(Document->BackgroundImageName);
    Document->GetBackgroundImage();
    Layout();
    SetDocumentPosition(pos);
    InvalidatePanel();
  } catch (...) {
    RestoreCursor();
    SetProcessing(false);
    throw;
  }
  RestoreCursor();
  SetProcessing(false);
}

// base_ serves the page now shown and is replaced at the next load; hostBase_ lasts and serves
// later pages that name no base.
void TPageViewer::SetBase(const std::string& base) {
  base_ = base;
  hostBase_ = base;
}

// ---------------------------------------------------------------- history

void TPageViewer::FireHistoryChange() {
  if (OnHistoryChange) OnHistoryChange(this);
}

// The three history lists run in parallel, so an entry must leave all of them at the same index.
// The index must exist, as it is not checked.
void TPageViewer::DeleteHistoryEntry(std::size_t index) {
  history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(index));
  titleHistory_.erase(titleHistory_.begin() + static_cast<std::ptrdiff_t>(index));
  positionHistory_.erase(positionHistory_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Records a move to the current page; index 0 is the newest entry. With [C, B, A] and B shown,
// going to D updates B, drops C and inserts D, giving [D, B, A] with index 0. currentFile_ and
// title_ must already describe the new page, and the prev arguments the one left.
void TPageViewer::AddHistoryEntry(const std::string& prevFile, const std::string& prevTitle, int prevType,
                                  std::unique_ptr<TFormData> forms, std::int32_t prevPosition) {
  if (historyMaxCount_ < 1 || currentFile_.empty()) return;
  if (prevFile == currentFile_ && prevType == fileType_ && prevPosition == DocumentPosition()) return;
  if (!history_.empty() && !prevFile.empty()) {
    const auto i = static_cast<std::size_t>(historyIndex_);
    // The entry of the page left is updated to its state on leaving, which may differ from that on
    // arrival.
    history_[i] = prevFile;
    titleHistory_[i] = prevTitle;
    positionHistory_[i]->ScrollPosition = prevPosition;
    positionHistory_[i]->FileType = static_cast<std::uint8_t>(prevType);
    // Form values are kept only when the file changes; a jump within the page leaves its controls
    // as they are.
    positionHistory_[i]->SavedForms = prevFile != currentFile_ ? std::move(forms) : nullptr;
    // Each deletion moves the rest down, so the entries newer than the current one all go by index
    // 0.
    for (int k = 0; k < historyIndex_; ++k) DeleteHistoryEntry(0);
  }
  historyIndex_ = 0;
  auto entry = std::make_unique<PositionObj>();
  entry->ScrollPosition = DocumentPosition();
  entry->FileType = static_cast<std::uint8_t>(fileType_);
  history_.insert(history_.begin(), currentFile_);
  titleHistory_.insert(titleHistory_.begin(), title_);
  positionHistory_.insert(positionHistory_.begin(), std::move(entry));
  // One entry was added, so dropping the oldest is enough to keep the limit.
  if (static_cast<int>(history_.size()) > historyMaxCount_)
    DeleteHistoryEntry(static_cast<std::size_t>(historyMaxCount_));
  FireHistoryChange();
}

// Goes back or forward to an entry. It saves the state of the page left, loads the target if its
// file or type differs, and then restores position and forms. LoadFile is called directly so that
// no entry is added; if it throws, historyIndex_ stays.
void TPageViewer::SetHistoryIndex(int index) {
  if (index == historyIndex_ || index < 0 || index >= static_cast<int>(history_.size()) || processing_) return;
  if (!currentFile_.empty()) {
    const auto cur = static_cast<std::size_t>(historyIndex_);
    history_[cur] = currentFile_;
    positionHistory_[cur]->ScrollPosition = DocumentPosition();
    positionHistory_[cur]->FileType = static_cast<std::uint8_t>(fileType_);
    titleHistory_[cur] = title_;
    // Neighbouring entries of one file are places in the same page, so its form values go with the
    // newest of the run: in [A, A, B] with index 1 they are stored at 0. The restore below
    // searches the same way.
    std::size_t newest = cur;
    while (newest > 0 && history_[newest - 1] == currentFile_) --newest;
    positionHistory_[newest]->SavedForms = Document->GetFormData();
  }
  const auto target = static_cast<std::size_t>(index);
  const std::string targetFile = history_[target];
  const int targetType = positionHistory_[target]->FileType;
  if (targetFile != currentFile_ || targetType != fileType_) LoadFile(targetFile, targetType);
  SetDocumentPosition(positionHistory_[target]->ScrollPosition);
  std::size_t newest = target;
  while (newest > 0 && history_[newest - 1] == targetFile) --newest;
  // Moved out of the entry; leaving the page through the history stores fresh values again.
  if (std::unique_ptr<TFormData> forms = std::move(positionHistory_[newest]->SavedForms)) Document->SetFormData(*forms);
  historyIndex_ = index;
  FireHistoryChange();
}

void TPageViewer::ClearHistory() {
  const bool had = !history_.empty();
  history_.clear();
  titleHistory_.clear();
  positionHistory_.clear();
  historyIndex_ = 0;
  // The host hears of it only if there was something to clear.
  if (had) FireHistoryChange();
}

void TPageViewer::SetHistoryMaxCount(int count) {
  if (count < 0 || count == historyMaxCount_) return;
  // A lower limit empties the history rather than trimming it, so the index can't point past the
  // end.
  if (count < historyMaxCount_) ClearHistory();
  historyMaxCount_ = count;
}

// Packs the place at the top of the view: object index plus one in the high 16 bits, pixels below
// that object's top in the low ones. Object 4 at 1000 with vPos_ 1030 gives (5 << 16) + 30 =
// 327710. A high half of 0 marks a plain pixel position.
std::int32_t TPageViewer::DocumentPosition() const {
  int objectY = 0, index = 0;
  if (Document->PositionedAt(vPos_, objectY, index))
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(index + 1) << 16) +
                                     (static_cast<std::uint32_t>(vPos_ - objectY) & 0xFFFF));
  return vPos_;
}

// Undoes DocumentPosition against the present layout: 327710 means 30 pixels below object 4, so if
// that object now stands at 1200 the page scrolls to 1230.
void TPageViewer::SetDocumentPosition(std::int32_t value) {
  int y = value & 0xFFFF;
  const std::uint32_t high = static_cast<std::uint32_t>(value) >> 16;
  if (high != 0) {
    const std::size_t index = high - 1;
    // The page may now have fewer objects than when the place was taken; then the view stays where
    // it is.
    if (!Document->Positioned || index >= Document->Positioned->size()) return;
    y += (*Document->Positioned)[index]->DocumentY();
  }
  ScrollTo(y);
}

std::unique_ptr<TFormData> TPageViewer::FormValues() const { return Document->GetFormData(); }

void TPageViewer::SetFormValues(const TFormData& values) { Document->SetFormData(values); }

// ---------------------------------------------------------------- visited links

std::string TPageViewer::ExpandedLinkUrl(const std::string& url) {
  // A bare "#name" means a place in the page now shown.
  if (!url.empty() && url[0] == '#') return currentFile_ + url;
  return ExpandLinkName(url);
}

// Puts a URL at the front of the visited list, newest first, without doubles and ignoring case.
// Viewers with an OwnerFrame keep no list here.
void TPageViewer::AddVisitedLink(const std::string& url) {
  if (visitedMaxCount_ <= 0 || OwnerFrame) return;
  auto it = std::find_if(visited_.begin(), visited_.end(), [&](const std::string& v) { return SameText(v, url); });
  // Already the newest. The second test is for an empty list, where find_if returns begin, which
  // equals end.
  if (it == visited_.begin() && it != visited_.end()) return;
  if (it != visited_.end()) {
    visited_.erase(it);
  } else if (Document->LinkFonts) {
    // Only a URL new to the list needs this. Each link is expanded before the comparison, since
    // the page may write it as a relative name.
    for (TFontObj* piece : *Document->LinkFonts)
      if (!piece->Visited && SameText(ExpandedLinkUrl(piece->GetUrl()), url)) piece->SetVisited(true);
  }
  visited_.insert(visited_.begin(), url);
  if (static_cast<int>(visited_.size()) > visitedMaxCount_) visited_.resize(static_cast<std::size_t>(visitedMaxCount_));
}

// Marks the links of a freshly loaded page from the list, as its pieces are new and know nothing
// of earlier visits.
void TPageViewer::MarkVisitedLinks() {
  if (visitedMaxCount_ <= 0 || visited_.empty() || !Document->LinkFonts) return;
  for (TFontObj* piece : *Document->LinkFonts) {
    const std::string url = ExpandedLinkUrl(piece->GetUrl());
    for (const std::string& v : visited_)
      if (SameText(v, url)) {
        piece->SetVisited(true);
        break;
      }
  }
}

void TPageViewer::SetVisitedMaxCount(int count) {
  count = std::max(0, count);
  // A limit of 0 also unmarks the links shown; a lower one only drops the oldest URLs.
  if (count == 0) {
    visited_.clear();
    if (Document->LinkFonts)
      for (TFontObj* piece : *Document->LinkFonts) piece->SetVisited(false);
    InvalidatePanel();
  } else if (count < static_cast<int>(visited_.size())) {
    visited_.resize(static_cast<std::size_t>(count));
  }
  visitedMaxCount_ = count;
}

// ---------------------------------------------------------------- names and links

bool TPageViewer::ScrollToName(const std::string& name) {
  std::string n = name;
  if (!n.empty() && n[0] == '#') n.erase(0, 1);
  if (n.empty() || !Document->IDNames) return false;
  TIDObject* object = Document->IDNames->Find(Upper(n));
  if (!object) return false;
  ScrollTo(object->DocumentY());
  SetHScrollPos(0);
  AddVisitedLink(currentFile_ + "#" + n);
  return true;
}

bool TPageViewer::LinkClickHandled() {
  bool handled = false;
  if (OnHotSpotClick) OnHotSpotClick(this, HoverUrl, handled);
  return handled;
}

// Follows the link in HoverUrl unless the host handled the click. It scrolls for a name in this
// page, loads HTML and picture files by their extension, and leaves other kinds alone.
void TPageViewer::FollowLink() {
  if (LinkClickHandled()) return;
  // Taken before any jump, because AddHistoryEntry needs the place that was left.
  const std::int32_t position = DocumentPosition();
  std::string s = HoverUrl;
  if (!s.empty() && s[0] == '#') {
    if (ScrollToName(s)) {
      // File and type stay the same, so the entry is added only if the position changed.
      AddHistoryEntry(currentFile_, title_, fileType_, nullptr, position);
      AddVisitedLink(currentFile_ + s);
    }
    return;
  }
  std::string part;
  if (const std::size_t hash = s.find('#'); hash != std::string::npos) {
    // The part keeps its '#', so it can be appended to a file name or given to ScrollToName as it
    // is.
    part = s.substr(hash, 255);
    s.erase(hash);
  }
  s = ExpandLinkName(s);
  const std::string ext = Upper(ExtractFileExt(s)).substr(0, 5);
  if (ext == ".HTM" || ext == ".HTML") {
    // The file as it is found on disk (names may differ in case).
    if (FileExists(ResolveFileCase(s))) s = ExpandFileName(ResolveFileCase(s));
    // For another file LoadFromFile writes the history itself; a place in this file is only
    // scrolled to and is recorded here.
    if (s != currentFile_) {
      LoadFromFile(s + part);
      AddVisitedLink(s + part);
    } else if (ScrollToName(part)) {
      AddHistoryEntry(currentFile_, title_, 0, nullptr, position);
      AddVisitedLink(s + part);
    }
  } else if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") {
    LoadPictureFile(s);
  }
}

// Turns a link into a file name. Absolute names are only tidied, names with a drive letter or
// under the base "DosPath" are returned as they are, and others are joined to the base or, without
// one, to the folder of the current file: "b.gif" in "/docs/a.htm" becomes "/docs/b.gif".
std::string TPageViewer::ExpandLinkName(const std::string& name) {
  std::string s = ToSlashes(RootedDosName(TrimBlanks(name), serverRoot_));
  if (IsAbsolutePath(s)) return ExpandFileName(s);
  const bool drive = s.size() >= 2 && s[1] == ':';
  if (drive || SameText(base_, "DosPath")) return s;
  const std::string prefix = base_.empty() ? ExtractFilePath(currentFile_) : ToSlashes(UrlToDosName(base_));
  return ExpandFileName(prefix + s);
}

}  // namespace qx::html
