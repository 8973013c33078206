/*
 * Keeps a base picture with a numbered list of pending elements over it, and turns mouse input
 * into changes of that list. Press stores the starting point and may select an element, Drag
 * updates the rubber band or the selection, and Release appends, moves, edits or removes an
 * element according to the tool. These three share the press point, the selection and the
 * rubber-band flag, so they have to be called in that order. Dry then takes a finished picture as
 * the new base, shifts the history and empties the list. Flood filling and note placement are free
 * functions that work only on what they are given.
 */
#include "documents/chalkboard_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qx::documents {

// Takes a seed from the list, widens it to a whole span, paints the span and adds seeds for the
// rows next to it. Painted pixels no longer match the target, so the work ends. The stride is
// counted in pixels, not bytes.
void FloodFill(std::uint32_t* pixels, int width, int height, int stride, int x, int y, std::uint32_t color) {
  if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height) return;
  constexpr std::uint32_t kRgb = 0x00FFFFFFu;
  auto at = [&](int px, int py) -> std::uint32_t& {
    return pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(px)];
  };
  // A copy, not a reference, because the pixel itself is about to be overwritten.
  const std::uint32_t target = at(x, y) & kRgb;
  // Filling with the colour found would never end the scan: nothing to do.
  if ((color & kRgb) == target) {
    // The colours match but the alpha may not, so the seed pixel alone is still written.
    at(x, y) = color;
    return;
  }
  auto inside = [&](int px, int py) { return (at(px, py) & kRgb) == target; };
  std::vector<std::pair<int, int>> seeds;
  seeds.emplace_back(x, y);
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    // An earlier span may have painted this pixel after the seed was added.
    if (!inside(sx, sy)) continue;
    int left = sx;
    while (left > 0 && inside(left - 1, sy)) --left;
    int right = sx;
    while (right + 1 < width && inside(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) at(px, sy) = color;
    // One seed per run of fillable pixels in the rows above and below.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height) continue;
      bool inRun = false;
      // Looks only straight above and below the span, so the fill does not pass through diagonal
      // gaps. For a span 2 to 6 with fillable pixels at 2, 3 and 5, seeds go in at 2 and 5; a run
      // that reaches past the span is widened when its seed is taken.
      for (int px = left; px <= right; ++px) {
        const bool in = inside(px, ny);
        if (in && !inRun) seeds.emplace_back(px, ny);
        inRun = in;
      }
    }
  }
}

// Puts the box beyond the release point as seen from the anchor, and centres it on the axis along
// which the pointer hardly moved. With anchor (100, 100), release (200, 105) and a note of 60 by
// 20, the left edge is 200 and the top is 105 - 10 = 95. A click without movement centres the note
// on the point both ways.
void PlaceNote(DrawingNotes& n, int w, int h) {
  const int dx = std::abs(n.X1 - n.X2);
  const int dy = std::abs(n.Y1 - n.Y2);
  int left, top;
  if (n.X1 == n.X2 && n.Y1 == n.Y2) {
    left = n.X2 - w / 2;
    top = n.Y2 - h / 2;
  } else {
    if (2 * dx < w && 2 * dy > h)
      left = n.X2 - w / 2;
    else
      left = n.X2 > n.X1 ? n.X2 : n.X2 - w;
    if (2 * dy < h && 2 * dx > w)
      top = n.Y2 - h / 2;
    else
      top = n.Y2 > n.Y1 ? n.Y2 : n.Y2 - h;
  }
  n.BoxLeft = left;
  n.BoxTop = top;
  n.BoxRight = left + w;
  n.BoxBottom = top + h;
  n.NoteHeight = h;
  n.RadiusX = w;
}

// Callers have to look at the result, since a full board drops the record.
bool TChalkboardModel::Append(const DrawingNotes& shape) {
  if (Count() >= capacity_) return false;
  shapes_.push_back(shape);
  return true;
}

// Elements are numbered from 1, and those after the removed one move down by one, so a number kept
// from before may mean another element. A number out of range is ignored.
void TChalkboardModel::Remove(int i) {
  if (i < 1 || i > Count()) return;
  shapes_.erase(shapes_.begin() + (i - 1));
}

// Both points and the box move together, which keeps drawing and hit testing in step.
void TChalkboardModel::MoveBy(int i, int dx, int dy) {
  if (i < 1 || i > Count()) return;
  DrawingNotes& s = Shape(i);
  s.X1 += dx, s.X2 += dx, s.BoxLeft += dx, s.BoxRight += dx;
  s.Y1 += dy, s.Y2 += dy, s.BoxTop += dy, s.BoxBottom += dy;
}

int TChalkboardModel::HitTest(int x, int y) const {
  for (int i = Count(); i >= 1; --i) {
    const DrawingNotes& s = Shape(i);
    if (x >= s.BoxLeft && x <= s.BoxRight && y >= s.BoxTop && y <= s.BoxBottom) return i;
  }
  return 0;
}

// The eraser ignores the chosen colours. A button other than the right one is treated as the left.
TColor TChalkboardModel::StrokeColor(TBoardButton button) const {
  const bool right = button == TBoardButton::Right;
  if (Tool == DrawTool::Erase) return right ? clWhite : clBlack;
  return right ? RightColor : LeftColor;
}

void TChalkboardModel::Press(int x, int y) {
  press_ = {x, y};
  // The three points start out equal, so a click without movement has no offset.
  last_ = press_;
  cursor_ = press_;
  if (Tool == DrawTool::Paint || Tool == DrawTool::Erase) wetPaint_ = true;
  if (Tool == DrawTool::EditText || Tool == DrawTool::MoveElement || Tool == DrawTool::DeleteElement) {
    // Only the tools that act on an existing element select one, and the rubber band is shown only
    // if something was hit.
    selected_ = HitTest(x, y);
    rubberShown_ = selected_ > 0;
  }
}

void TChalkboardModel::Drag(int x, int y, bool left, bool right) {
  // Set whichever buttons are held, because FocusRect works out the offset of a move from it.
  cursor_ = {x, y};
  const bool oneButton = left != right;
  if (Tool >= DrawTool::Line && Tool <= DrawTool::CornerRect) {
    if (!oneButton) return;
    rubberShown_ = false;
    // Back on the press point the band stays hidden and the last point is left unchanged.
    if (x == press_.X && y == press_.Y) return;
    last_ = {x, y};
    rubberShown_ = true;
  } else if (Tool == DrawTool::DeleteElement) {
    // Leaving the element cancels the deletion. Coming back does not select it again, as only
    // Press does that.
    if (selected_ != 0 && HitTest(x, y) != selected_) {
      selected_ = 0;
      rubberShown_ = false;
    }
  }
}

// Returns four zeros when nothing is selected. For a move it adds the pointer's offset, but the
// element itself changes only in Release: press (50, 50) and cursor (60, 45) shift the frame by 10
// and -5.
void TChalkboardModel::FocusRect(int& left, int& top, int& right, int& bottom) const {
  left = top = right = bottom = 0;
  if (selected_ < 1 || selected_ > Count()) return;
  const DrawingNotes& s = Shape(selected_);
  int dx = 0, dy = 0;
  if (Tool == DrawTool::MoveElement) dx = cursor_.X - press_.X, dy = cursor_.Y - press_.Y;
  left = s.BoxLeft + dx, top = s.BoxTop + dy, right = s.BoxRight + dx, bottom = s.BoxBottom + dy;
}

void TChalkboardModel::SetShapeBox(DrawingNotes& s) const {
  switch (s.Kind) {
    case DrawTool::Line:
      s.BoxLeft = std::min(s.X1, s.X2), s.BoxRight = std::max(s.X1, s.X2);
      s.BoxTop = std::min(s.Y1, s.Y2), s.BoxBottom = std::max(s.Y1, s.Y2);
      break;
    case DrawTool::CenteredRect: {
      // The press point is the centre, so X1 = 100 and X2 = 130 give a box from 70 to 130.
      const int hx = std::abs(s.X2 - s.X1), hy = std::abs(s.Y2 - s.Y1);
      s.BoxLeft = s.X1 - hx, s.BoxRight = s.X1 + hx, s.BoxTop = s.Y1 - hy, s.BoxBottom = s.Y1 + hy;
      break;
    }
    case DrawTool::Ellipse:
    case DrawTool::Circle: {
      int rx = 0, ry = 0;
      // Without a visible rubber band the radii stay 0. Release therefore has to call this before
      // it clears the flag.
      if (rubberShown_) {
        if (s.Kind == DrawTool::Ellipse) {
          rx = std::abs(s.X2 - s.X1), ry = std::abs(s.Y2 - s.Y1);
        } else {
          const double dx = s.X2 - s.X1, dy = s.Y2 - s.Y1;
          // The radius is the distance to the release point, rounded: offsets of 3 and 4 give 5.
          rx = ry = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
        }
      }
      s.RadiusX = rx, s.RadiusY = ry;
      s.BoxLeft = s.X1 - rx, s.BoxRight = s.X1 + rx, s.BoxTop = s.Y1 - ry, s.BoxBottom = s.Y1 + ry;
      break;
    }
    case DrawTool::CornerRect:
      s.BoxLeft = s.X1, s.BoxTop = s.Y1, s.BoxRight = s.X2, s.BoxBottom = s.Y2;
      break;
    default:  // fill: no box
      s.BoxLeft = s.BoxTop = s.BoxRight = s.BoxBottom = 0;
      break;
  }
}

DrawingNotes TChalkboardModel::NewRecord(int x, int y, int size, bool right, TColor fore, TColor back) {
  DrawingNotes r;
  r.Kind = Tool;
  r.X1 = press_.X, r.Y1 = press_.Y;
  last_ = {x, y};
  r.X2 = x, r.Y2 = y;
  r.Size = size;
  // The right button swaps the two colours.
  r.Color = right ? back : fore;
  r.Background = right ? fore : back;
  return r;
}

bool TChalkboardModel::Release(int x, int y, TBoardButton button, const TAskText& askText) {
  const bool right = button == TBoardButton::Right;
  if (IsShapeTool(Tool)) {
    DrawingNotes s = NewRecord(x, y, PenWidth, right, LeftColor, RightColor);
    SetShapeBox(s);
    Append(s);  // a full board takes nothing, and nothing of it changes
    rubberShown_ = false;
    return true;
  }
  if (IsNoteTool(Tool)) {
    // A selection left over (an edit click on a shape) is dropped: the
    // release always places a new note.
    selected_ = 0;
    rubberShown_ = false;
    // Plain text is black on white (white on black with the right button).
    DrawingNotes n = Tool == DrawTool::Text ? NewRecord(x, y, NoteSize, right, clBlack, clWhite)
                                            : NewRecord(x, y, NoteSize, right, NoteColor, NoteBackground);
    n.BoxFlag = (Tool == DrawTool::BoxedText || Tool == DrawTool::LinkedText) ? 1 : 0;
    n.LineFlag = Tool == DrawTool::LinkedText ? 1 : 0;
    // A full board ends here, before the user is asked for a text that could not be kept.
    if (!Append(n)) return true;
    std::string text;
    // The note is already in the list while the text is asked for, and is taken out again on
    // cancel or without a callback. The callback must not change the list, because the last
    // element has to be this note.
    if (askText && askText(text))
      shapes_.back().Text = text;
    else
      shapes_.pop_back();
    return true;
  }
  const int sel = selected_;
  rubberShown_ = false;
  switch (Tool) {
    case DrawTool::DeleteElement:
      if (sel > 0) Remove(sel);
      return true;
    case DrawTool::MoveElement:
      if (sel > 0) MoveBy(sel, x - press_.X, y - press_.Y);
      return true;
    case DrawTool::EditText:
      if (sel > 0 && IsNoteTool(Shape(sel).Kind)) {
        // The editor works on a copy, so cancelling leaves the old text in place.
        std::string text = Shape(sel).Text;
        if (askText && askText(text)) Shape(sel).Text = text;
      }
      return true;
    default:
      // Paint and erase add no element, so no redraw is asked for.
      return false;
  }
}

void TChalkboardModel::ClearSelection() {
  selected_ = 0;
  rubberShown_ = false;
}

void TChalkboardModel::Dry(const TBoardPicture& shown) {
  // Runs from the oldest slot to the newest, so that each picture is moved on before its place is
  // filled. The argument must not be one of the model's own pictures, which are moved from here
  // before it is copied.
  Back3 = std::move(Back2);
  Back2 = std::move(Back1);
  Back1 = std::move(Base);
  Base = shown;
  Latest = Base;
  shapes_.clear();
  wetPaint_ = false;
  ClearSelection();
}

bool TChalkboardModel::Restore(THistorySlot slot) {
  const TBoardPicture* from = nullptr;
  switch (slot) {
    case THistorySlot::Latest: from = &Latest; break;
    case THistorySlot::Back1: from = &Back1; break;
    case THistorySlot::Back2: from = &Back2; break;
    case THistorySlot::Back3: from = &Back3; break;
  }
  // An empty slot leaves the base as it was. Otherwise the slot is copied and can be restored
  // again; pending elements stay, unlike in NewBase.
  if (from->Empty()) return false;
  Base = *from;
  return true;
}

// The history slots are not touched, so earlier versions can still be restored.
void TChalkboardModel::NewBase(TBoardPicture picture) {
  Base = std::move(picture);
  shapes_.clear();
  wetPaint_ = false;
  ClearSelection();
}

// Numbers without a name, such as those of the edit, move and delete tools, give an empty string.
std::string ShapeKindName(int kind) {
  switch (kind) {
    case 1: return "Paint";
    case 2: return "Erase";
    case 3: return "Fill";
    case 4: return "Line";
    case 5: return "Rect";
    case 6: return "Ellipse";
    case 7: return "Circle";
    case 8: return "Rect2";
    case 14: return "Text1";
    case 15: return "Text2";
    case 16: return "Text3";
    case 17: return "Text4";
    default: return "";
  }
}

}  // namespace qx::documents
