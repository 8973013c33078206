// The viewer's mouse: the cursor and the link under the mouse, images and
// right clicks reported to the host, selection by dragging and words by
// double-clicking, scrolling while a selection is dragged beyond the window
// or while the middle button pans, and the click that follows a link.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "html/form_controls.h"
#include "html/page_viewer.h"
#include "html/section_base.h"

namespace qx::html {

namespace {

// Digits, ASCII letters and byte values from 192 up count. The cast matters because plain char may
// be signed: byte 233 would then read as -23 and fail the last test.
bool IsWordCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 192;
}

// The link at a document point: its URL and target, when there is one.
struct LinkAt {
  int flags = 0;
  std::string url, target, title;
  TFormControlObj* control = nullptr;
};

LinkAt FindLink(TSectionList& document, THtmlCanvas& canvas, int x, int y) {
  LinkAt r;
  TUrlTarget* target = nullptr;
  r.flags = document.LinkAtPoint(canvas, x, y, target, r.control, r.title);
  // LinkAtPoint hands over the target object, so it is owned at once; its strings are copied into
  // the result before it is deleted on return.
  const std::unique_ptr<TUrlTarget> owned(target);
  if ((r.flags & kLinkFlag) != 0 && owned) {
    r.url = owned->LinkUrl;
    r.target = owned->LinkTarget;
  }
  return r;
}

}  // namespace

// Takes document coordinates, so callers pass a window x through DocumentX and add YOffset to y.
// They treat a negative result as no position. The caret's place and height are required by the
// call but dropped here.
int TPageViewer::CaretAt(int x, int y, bool& inText) {
  int caretX = 0, caretY = 0, caretHeight = 0;
  inText = false;
  return Document->CharIndexAtPoint(MeasureCanvas(), x, y, caretX, caretY, caretHeight, inText);
}

void TPageViewer::PanelMouseDown(TMouseButton button, unsigned shift, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  FocusViewer();
  linkJustClicked_ = false;
  // A press of whichever button during a pan only ends it, so a second middle click stops panning
  // instead of starting it afresh.
  if (panning_) {
    panning_ = false;
    SetPanelCursor(Cursor);
    autoScrolling_ = false;
    SetAutoScrollTimer(false);
    return;
  }
  if (button == mbMiddle) {
    panning_ = true;
    panStartY_ = y;
    SetPanelCursor(UpDownCursor);
    return;
  }
  if (button != mbLeft) return;
  leftButtonDown_ = true;
  selecting_ = true;
  bool inText = false;
  selectionAnchor_ = CaretAt(DocumentX(x), y + Document->YOffset, inText);
  // The selection starts empty at the anchor, and ExtendSelection grows it from there. A repaint
  // is needed only when an earlier, visible selection disappears.
  if (selectionAnchor_ != -1) {
    if (Document->SelectionStart != Document->SelectionEnd) InvalidatePanel();
    Document->SelectionStart = selectionAnchor_;
    Document->SelectionEnd = selectionAnchor_;
    caretPos_ = selectionAnchor_;
  }
  Document->SetImagePressed(true);
}

void TPageViewer::PanelMouseMove(unsigned shift, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
  if (panning_) {
    // Small movements do not scroll: after a press at y 100, y 120 does nothing and y 121 starts
    // the timer. AutoScrollStep stops by the same threshold.
    if (!autoScrolling_ && std::abs(y - panStartY_) > 20) {
      autoScrolling_ = true;
      SetAutoScrollTimer(true);
    }
    return;
  }
  const int dx = DocumentX(x), dy = y + Document->YOffset;
  int cursor = kArrowCursor;
  HoverTitle.clear();
  const LinkAt link = FindLink(*Document, MeasureCanvas(), dx, dy);
  if ((link.flags & kTitleFlag) != 0) HoverTitle = link.title;
  if ((link.flags & kLinkFlag) != 0) cursor = HandCursor;
  TIDObject* image = nullptr;
  int imageX = 0, imageY = 0;
  bool inText = false;
  // The image lookup is made only when the host listens for images. A hand cursor set by a link
  // above wins over both the image and the text cursor.
  if ((OnImageClick || OnImageOver) && Document->ImageAtPoint(dx, dy, image, imageX, imageY)) {
    if (cursor != HandCursor) cursor = kArrowCursor;
    if (OnImageOver) OnImageOver(this, image, shift, imageX, imageY);
  } else if (CaretAt(dx, dy, inText) >= 0 && inText) {
    if (cursor != HandCursor) cursor = Cursor;
  }
  SetPanelCursor(cursor);
  SetMouseLeaveTimer(cursor == HandCursor || Document->HoverImage != nullptr);
  // The host is told only when the link changes. Moving off a link counts, since FindLink then
  // returns empty strings.
  if (link.url != HoverUrl || link.target != HoverTarget) {
    HoverUrl = link.url;
    HoverTarget = link.target;
    if (OnHotSpotCovered) OnHotSpotCovered(this, link.url);
  }
  if (leftButtonDown_ && !autoScrolling_ && (y <= 0 || y >= ControlHeight())) {
    autoScrolling_ = true;
    SetAutoScrollTimer(true);
  }
  if (leftButtonDown_ && !NoSelect()) ExtendSelection(x, y);
}

// Selects between the fixed anchor and the character under the mouse, in either direction: anchor
// 40 and position 25 give 25 to 40, with the caret at 25. Clamping y keeps a drag beyond the
// window at its visible edge.
void TPageViewer::ExtendSelection(int x, int y) {
  if (!selecting_ || selectionAnchor_ < 0) return;
  y = std::clamp(y, 0, std::max(0, ControlHeight()));
  bool inText = false;
  const int position = CaretAt(DocumentX(x), y + Document->YOffset, inText);
  if (position < 0) return;
  if (!NoSelect()) {
    Document->SelectionStart = std::min(selectionAnchor_, position);
    Document->SelectionEnd = std::max(selectionAnchor_, position);
    InvalidatePanel();
  }
  caretPos_ = position;
}

void TPageViewer::PanelMouseUp(TMouseButton button, unsigned shift, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  if (panning_) {
    // The release of the press that started panning keeps it going.
    if (button != mbMiddle || y != panStartY_) {
      // autoScrolling_ may still be set here; the next AutoScrollStep finds panning_ false and
      // stops the timer itself.
      panning_ = false;
      SetPanelCursor(Cursor);
    }
    return;
  }
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  const int dx = DocumentX(x), dy = y + Document->YOffset;
  TIDObject* image = nullptr;
  int imageX = 0, imageY = 0;
  bool onImage = false;
  if (OnImageClick || OnRightClick) onImage = Document->ImageAtPoint(dx, dy, image, imageX, imageY);
  if (OnImageClick && onImage) OnImageClick(this, image, button, shift, imageX, imageY);
  if (button == mbRight && OnRightClick) {
    TRightClickParameters parameters;
    if (onImage) {
      parameters.Image = image;
      parameters.ImageX = imageX;
      parameters.ImageY = imageY;
    }
    const LinkAt link = FindLink(*Document, MeasureCanvas(), dx, dy);
    if ((link.flags & kLinkFlag) != 0) {
      parameters.LinkUrl = link.url;
      parameters.LinkTarget = link.target;
    }
    std::string word;
    int start = 0, end = 0;
    if (WordAtPoint(x, y, word, start, end)) parameters.ClickWord = word;
    // The leave timer stays off while the host handles the click, and the destructor of reenable
    // turns it back on even when the handler throws.
    SetMouseLeaveTimer(false);
    struct Reenable {
      TPageViewer* viewer;
      ~Reenable() { viewer->SetMouseLeaveTimer(true); }
    } reenable{this};
    OnRightClick(this, parameters);
  }
  if (button != mbLeft) return;
  autoScrolling_ = false;
  SetAutoScrollTimer(false);
  // The last extension must come before selecting_ is cleared, because ExtendSelection ignores
  // calls after that.
  ExtendSelection(x, y);
  selecting_ = false;
  Document->SetImagePressed(false);
  const bool wasDown = leftButtonDown_;
  leftButtonDown_ = false;
  // A link is followed only when the press was seen here and no text is selected, so the end of a
  // drag over a link does not open it.
  if (!wasDown || Document->SelectionStart < Document->SelectionEnd) return;
  const LinkAt link = FindLink(*Document, MeasureCanvas(), dx, dy);
  if ((link.flags & kFormControlFlag) != 0) {
    if (auto* input = dynamic_cast<TImageFormControlObj*>(link.control)) input->ImageClicked();
  } else if ((link.flags & kLinkFlag) != 0) {
    HoverUrl = link.url;
    HoverTarget = link.target;
    // Stays set until the next PanelMouseDown, so a double-click arriving before then neither
    // selects a word nor reaches the host.
    linkJustClicked_ = true;
    FollowLink();
  }
}

void TPageViewer::PanelDoubleClick(TMouseButton button, unsigned shift, int x, int y) {
  if (button != mbLeft) return;
  Document->SetImagePressed(true);
  if (Processing() || linkJustClicked_) return;
  std::string word;
  int start = 0, end = 0;
  if (!NoSelect() && WordAtPoint(x, y, word, start, end)) {
    // WordAtPoint leaves its bounds just outside the word and reversed: for characters 5 to 9 it
    // gives start 10 and end 4, so the selection runs from 5 up to 10.
    Document->SelectionStart = end + 1;
    Document->SelectionEnd = start;
    caretPos_ = end + 1;
    InvalidatePanel();
  }
  if (OnMouseDouble) OnMouseDouble(this, mbLeft, shift, x, y);
}

void TPageViewer::PanelLateSecondPress(TMouseButton button) {
  if (button != mbLeft) return;
  FocusViewer();
  // Its release finds no press of this page to end, so no link follows.
  leftButtonDown_ = false;
  selecting_ = false;
}

// Takes window coordinates and grows the word both ways from the character hit. It returns false
// off text or on a non-word character, but the caret moves whenever a position was found.
bool TPageViewer::WordAtPoint(int x, int y, std::string& word, int& start, int& end) {
  bool inText = false;
  const int position = CaretAt(DocumentX(x), y + Document->YOffset, inText);
  if (position >= 0) caretPos_ = position;
  if (position < 0 || !inText) return false;
  char c = 0;
  TIDObject* first = nullptr;
  if (!Document->CharAtIndex(position, c, first) || !IsWordCharacter(c)) return false;
  // A character of another section counts as a space: a word never spans two.
  auto wordCharacterAt = [&](int index, char& out) {
    TIDObject* holder = nullptr;
    return Document->CharAtIndex(index, out, holder) && holder == first && IsWordCharacter(out);
  };
  word.assign(1, c);
  start = position + 1;
  while (wordCharacterAt(start, c)) {
    word += c;
    ++start;
  }
  end = position - 1;
  while (end >= 0 && wordCharacterAt(end, c)) {
    word.insert(word.begin(), c);
    --end;
  }
  return true;
}

void TPageViewer::MouseLeaveCheck() {
  bool known = false;
  const bool overPanel = PointerOverPanel(known);
  // When the pointer's place is unknown nothing is undone, and the timer keeps running for another
  // try.
  if (!known || overPanel) return;
  Document->CancelHover();
  SetMouseLeaveTimer(false);
  if (!HoverUrl.empty()) {
    HoverUrl.clear();
    HoverTarget.clear();
    if (OnHotSpotCovered) OnHotSpotCovered(this, "");
  }
}

// One timer tick: picks a new scroll position from the pointer's distance, scrolls, extends the
// selection, and then decides whether to go on. In a drag, y of -5 moves up 16 and y of -20 moves
// up 128.
void TPageViewer::AutoScrollStep() {
  int x = 0, y = 0;
  PointerPosition(x, y);
  const int p = VScrollPos();
  constexpr int s = 16;  // the vertical bar's small step
  int next = p;
  if (leftButtonDown_) {
    if (y < -15)
      next = p - 8 * s;
    else if (y <= 0)
      next = p - s;
    else if (y > ControlHeight() + 15)
      next = p + 8 * s;
    else
      next = p + s;
  } else {
    // Panning speed depends on the distance from the press: 30 below it scrolls 8 a tick, 70 below
    // it 32, and within 20 nothing moves.
    const int d = y - panStartY_;
    if (d < -60)
      next = p - 32;
    else if (d < -20)
      next = p - 8;
    else if (d > 60)
      next = p + 32;
    else if (d > 20)
      next = p + 8;
    if (next < p) SetPanelCursor(UpOnlyCursor);
    if (next > p) SetPanelCursor(DownOnlyCursor);
  }
  // The inner max covers a document shorter than the panel, where the upper limit would otherwise
  // be negative and clamp would have an invalid range.
  next = std::clamp(next, 0, std::max(0, DocumentHeight() - PanelHeight()));
  SetVScrollPos(next);
  ExtendSelection(x, y);
  InvalidatePanel();
  // The pointer is read again because it may have moved during the scroll and repaint.
  PointerPosition(x, y);
  const bool goOn = (autoScrolling_ && leftButtonDown_ && (y <= 0 || y > ControlHeight())) ||
                    (panning_ && std::abs(y - panStartY_) > 20);
  if (goOn) return;
  autoScrolling_ = false;
  SetAutoScrollTimer(false);
  if (panning_) SetPanelCursor(UpDownCursor);
}

}  // namespace qx::html
