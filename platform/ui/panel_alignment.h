#pragma once
// Alignment of child widgets to the edges of their parent, as panels and
// tool bars expect it: alTop children stack along the top at full width,
// alBottom along the bottom, alLeft and alRight down the sides of what is
// left, alClient fills the rest; alNone children keep their place. The
// parent re-aligns whenever it is resized or an aligned child changes size.
//
// Also: moving a widget to another parent while keeping it shown (Qt hides
// a widget that changes parent), and an outline rectangle on the screen for
// dragging.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

namespace qx {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

TAlign WidgetAlign(const QWidget* w);
// Sets the alignment and realigns the parent.
void SetWidgetAlign(QWidget* w, TAlign align);
// Only records the alignment, for a parent that arranges its children
// itself (AlignChildren with a room of its own): nothing realigns by itself.
void MarkWidgetAlign(QWidget* w, TAlign align);
// Aligns Parent's aligned children inside Room (the parent's rectangle when
// empty); answers what is left for the unaligned ones. AlignOf tells a
// child's alignment (by default what SetWidgetAlign gave it, alNone for a
// hidden child).
QRect AlignChildren(QWidget* parent, QRect room = {});
QRect AlignChildren(QWidget* parent, QRect room, const std::function<TAlign(const QWidget*)>& alignOf);
// While held, the parent does not realign (several changes at once).
class TAlignSuspender {
 public:
  explicit TAlignSuspender(QWidget* parent);
  ~TAlignSuspender();
  TAlignSuspender(const TAlignSuspender&) = delete;
  TAlignSuspender& operator=(const TAlignSuspender&) = delete;

 private:
  QPointer<QWidget> parent_;
};

// Moves W under NewParent at Pos (parent pixels) and shows it again when it
// was not hidden on purpose.
void Reparent(QWidget* w, QWidget* newParent, QPoint pos);

// A rectangle outlined on the screen (screen pixels), drawn again by each
// Show and gone on Hide. Thick: a three-pixel outline. The outline is four
// thin edges in dotted black and white, so that it shows on any background
// and any X server and leaves what lies inside it to be seen.
class TScreenOutline {
 public:
  TScreenOutline();
  ~TScreenOutline();
  TScreenOutline(const TScreenOutline&) = delete;
  TScreenOutline& operator=(const TScreenOutline&) = delete;
  void Show(const QRect& r, bool thick);
  void Hide();
  bool Visible() const;
  QRect Rect() const { return rect_; }
  bool Thick() const { return thick_; }
  // The four edges' windows (top, bottom, left, right; nullptr before the
  // first Show).
  const std::array<QWidget*, 4>& Edges() const { return edges_; }
  // The edges of R (top, bottom, left, right) drawn one or three pixels
  // thick; an edge with no room is empty.
  static QList<QRect> EdgeRects(const QRect& r, bool thick);

 private:
  std::array<QWidget*, 4> edges_{};
  QRect rect_;
  bool thick_ = false;
};

}  // namespace qx
