// The chalkboard's state without a window: the pending shapes and notes over
// the picture, the tools, where a note goes, what the pointer hits, the
// mouse rules of each tool, Dry Paint with its three earlier versions, and
// the flood fill the window uses for the fill tool.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/color.h"

namespace qx::documents {

// Shape kinds and tools.
namespace DrawTool {
constexpr int Paint = 1;
constexpr int Erase = 2;
constexpr int Fill = 3;
constexpr int Line = 4;
constexpr int CenteredRect = 5;
constexpr int Ellipse = 6;
constexpr int Circle = 7;
constexpr int CornerRect = 8;
constexpr int Text = 14;
constexpr int HighlightedText = 15;
constexpr int BoxedText = 16;
constexpr int LinkedText = 17;
constexpr int EditText = -1;
constexpr int MoveElement = -2;
constexpr int DeleteElement = -3;
}  // namespace DrawTool

inline bool IsShapeTool(int tool) { return tool >= DrawTool::Fill && tool <= DrawTool::CornerRect; }
inline bool IsNoteTool(int tool) { return tool >= DrawTool::Text && tool <= DrawTool::LinkedText; }

// One pending drawing element.
struct DrawingNotes {
  int X1 = 0, Y1 = 0;  // press point: fill seed, line start, centre, first corner, note anchor
  int X2 = 0, Y2 = 0;  // release point
  int BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;  // for hit tests
  int Kind = 0;
  int NoteHeight = 0;   // text height + 8
  int RadiusX = 0;      // ellipse and circle; a note's width (text width + 10)
  int RadiusY = 0;
  int BoxFlag = 0;      // > 0: the note's frame
  int LineFlag = 0;     // > 0: the note's connecting line
  int Size = 1;         // pen width, or the note's font size in points
  TColor Color = clBlack;
  TColor Background = clWhite;
  std::string Text;
  bool operator==(const DrawingNotes&) const = default;
};

struct TBoardPoint {
  int X = 0, Y = 0;
  bool operator==(const TBoardPoint&) const = default;
};

// A picture as the board keeps it: Width x Height pixels 0xAARRGGBB, row by
// row from the top. Empty: no picture (an unused history slot).
struct TBoardPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Empty() const { return Pixels.empty(); }
  bool operator==(const TBoardPicture&) const = default;
};

// Fills the 4-connected area around (X, Y) whose pixels have the colour
// found there (alpha ignored) with Color (0xAARRGGBB). Works row span by row
// span from its own list, so the picture's size never deepens the stack.
// A seed outside the picture fills nothing.
void FloodFill(std::uint32_t* pixels, int width, int height, int stride, int x, int y, std::uint32_t color);

// Where a note of W x H pixels goes for its anchor (X1, Y1) and release
// point (X2, Y2): fills the box, the note height and width of the record.
void PlaceNote(DrawingNotes& note, int w, int h);

// The mouse buttons the board tells apart.
enum class TBoardButton { Left, Right, Other };

// The history slots that Dry Paint fills.
enum class THistorySlot { Latest, Back1, Back2, Back3 };

inline constexpr const char* kNoImageMessage = "Image does not exist.";
inline constexpr const char* kNoteEditorCaption = "Note Editor";
inline constexpr const char* kNoteEditorPrompt = "Text";

class TChalkboardModel {
 public:
  // Asks for a note's text: true and the text on OK.
  using TAskText = std::function<bool(std::string& text)>;

  int Capacity() const { return capacity_; }
  int Count() const { return static_cast<int>(shapes_.size()); }
  // Shape I, numbered 1 to Count().
  DrawingNotes& Shape(int i) { return shapes_.at(static_cast<std::size_t>(i - 1)); }
  const DrawingNotes& Shape(int i) const { return shapes_.at(static_cast<std::size_t>(i - 1)); }
  const std::vector<DrawingNotes>& Shapes() const { return shapes_; }
  // Appends a record; false (nothing added) when the board is full.
  bool Append(const DrawingNotes& shape);
  void Remove(int i);
  void MoveBy(int i, int dx, int dy);
  void ClearShapes() { shapes_.clear(); }

  // The element under a point: from the newest down, the first whose box
  // holds the point, edges included; 0 when none.
  int HitTest(int x, int y) const;

  // ---- tools and settings ----
  int Tool = DrawTool::Paint;
  int PenWidth = 1;
  int NoteSize = 8;
  TColor LeftColor = clBlack;
  TColor RightColor = clWhite;
  TColor NoteColor = clBlack;
  TColor NoteBackground = clWhite;
  // The colour a paint or erase stroke puts down with the button.
  TColor StrokeColor(TBoardButton button) const;

  // ---- the mouse ----
  void Press(int x, int y);
  // A move while Buttons are held (Left, Right: exactly that one).
  void Drag(int x, int y, bool left, bool right);
  // The release; AskText is asked for a note's text. True when the board
  // must be redrawn.
  bool Release(int x, int y, TBoardButton button, const TAskText& askText);
  // Redrawing clears the selection and hides the rubber band.
  void ClearSelection();

  TBoardPoint PressPoint() const { return press_; }
  TBoardPoint LastPoint() const { return last_; }
  int Selected() const { return selected_; }
  bool RubberShown() const { return rubberShown_; }
  // The selected element's frame as the pointer has moved it.
  void FocusRect(int& left, int& top, int& right, int& bottom) const;
  bool WetPaint() const { return wetPaint_; }
  void SetWetPaint(bool on) { wetPaint_ = on; }
  // Wet paint or pending shapes: closing or copying asks to dry first.
  bool HasChanges() const { return wetPaint_ || !shapes_.empty(); }

  // ---- the pictures ----
  TBoardPicture Base;
  TBoardPicture Latest, Back1, Back2, Back3;
  // Dry Paint with Shown, the picture shown with the pending shapes drawn
  // into it: the history moves down one, Shown becomes the base picture and
  // the latest version, the shapes are gone and the paint is dry.
  void Dry(const TBoardPicture& shown);
  // The base picture := the slot's picture; false (the message
  // kNoImageMessage) when the slot is empty.
  bool Restore(THistorySlot slot);
  // A new base picture (pasted or loaded): no shapes, no wet paint.
  void NewBase(TBoardPicture picture);

 private:
  int capacity_ = 200;
  std::vector<DrawingNotes> shapes_;
  TBoardPoint press_, last_, cursor_;
  int selected_ = 0;
  bool rubberShown_ = false;
  bool wetPaint_ = false;
  void SetShapeBox(DrawingNotes& s) const;
  // A record of the tool from the press point to (X, Y); the last point
  // moves there.
  DrawingNotes NewRecord(int x, int y, int size, bool right, TColor fore, TColor back);
};

// The names of the kinds in the "Notes" list ("Rect2" for the corner
// rectangle, which the list has no other name for).
std::string ShapeKindName(int kind);

}  // namespace qx::documents
