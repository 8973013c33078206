#pragma once
// Drag and drop between windows and programs, over Qt's drag objects and
// MIME data. One layer for the grid, the typed edit and the shell lists:
// - the formats a drag may carry, in the order a source lists them: text
//   (plain and Unicode text travel together as "text/plain"), rich text
//   ("text/rtf"), a grid column (a 4-byte little-endian integer under our own
//   type) and files ("text/uri-list", local files only);
// - a source object that lists its formats in order, where only the formats
//   that hold data answer;
// - the keyboard effect: Ctrl copies, anything else moves;
// - drags start through a replaceable runner (the offscreen platform cannot
//   drag, so tests install one), and a drag that ends on no target (Qt's
//   IgnoreAction) is a cancelled drag;
// - a drop target base that turns a widget's drag events into four calls
//   with the dropped data, the screen point and the key state.

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QDrag;

namespace qx {

enum TDropEffect : int { deNone = 0, deCopy = 1, deMove = 2 };
using TDropEffects = int;
enum class TDragResult { Drop, Cancel };

enum class TClipFormat { Text, UnicodeText, RichText, GridColumn, Files };

inline constexpr const char* kTextMime = "text/plain";
inline constexpr const char* kRichTextMime = "text/rtf";
inline constexpr const char* kGridColumnMime = "application/x-quorlix-grid-column";
inline constexpr const char* kUriListMime = "text/uri-list";

// Ctrl held: copy; otherwise move.
TDropEffect KeyboardEffect(Qt::KeyboardModifiers modifiers);
Qt::DropAction ToDropAction(TDropEffect e);
TDropEffect FromDropAction(Qt::DropAction a);

// What a dropped data object holds, read once per event.
class TDropData {
 public:
  explicit TDropData(const QMimeData* data);
  bool HasText() const { return hasText_; }
  bool HasRichText() const { return hasRichText_; }
  // A column block shorter than 4 bytes carries no column.
  bool HasColumn() const { return hasColumn_; }
  bool HasFiles() const { return !files_.empty(); }
  const std::string& Text() const { return text_; }
  const std::string& RichText() const { return richText_; }
  // The column index; -1 when none.
  std::int32_t Column() const { return column_; }
  // Local file paths, in the order of the list. A file list that also
  // travels as text, the text being nothing but the list's own lines (as
  // X11 drags and copies offer it), carries no text of its own.
  const std::vector<std::string>& Files() const { return files_; }

 private:
  bool hasText_ = false;
  bool hasRichText_ = false;
  bool hasColumn_ = false;
  std::string text_;
  std::string richText_;
  std::int32_t column_ = -1;
  std::vector<std::string> files_;
};

// The data a drag carries out of a window.
class TSourceDataObject {
 public:
  std::string Text;
  std::string RichText;
  std::int32_t Column = -1;
  // Rich text is offered only with this on.
  bool RichTextEnabled = false;
  // The grid column is among the listed formats.
  bool ListColumn = false;
  // Text formats answer even for an empty text (the typed edit's rule).
  bool TextEvenWhenEmpty = false;

  // The formats in the order they are listed.
  std::vector<TClipFormat> Formats() const;
  // Whether a listed format has data to give.
  bool QueryGetData(TClipFormat f) const;
  // MIME data with every format that answers.
  QMimeData* ToMimeData() const;
};

// Walks the formats a source lists: Next fills up to Count formats from the
// current position and says whether all were filled; Skip moves on (false
// when it ran past the end, stopping there); Reset goes back to the start;
// Clone copies list and position.
class TSourceEnumFormatEtc {
 public:
  explicit TSourceEnumFormatEtc(std::vector<TClipFormat> formats) : formats_(std::move(formats)) {}
  bool Next(int count, std::vector<TClipFormat>& out);
  bool Skip(int count);
  void Reset() { position_ = 0; }
  TSourceEnumFormatEtc Clone() const { return *this; }
  int Position() const { return position_; }

 private:
  std::vector<TClipFormat> formats_;
  int position_ = 0;
};

// Runs a prepared drag and gives Qt's answer; the default runs QDrag::exec.
using TDragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed)>;
// Installs a runner (an empty one brings the default back); gives the old one.
TDragRunner SetDragRunner(TDragRunner runner);

// Runs a drag the caller prepared through the installed runner (or
// QDrag::exec); gives the action the target chose.
Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions allowed, Qt::DropAction defaultAction = Qt::MoveAction);
// Lets go of a drag made with new once RunDrag returned. A drag the platform
// ran stays with the platform, which frees it when the receiver has read its
// data: a receiver in another program reads it after the drag loop ended.
// A drag a runner played is freed here.
void ReleaseDrag(QDrag* drag);

// Starts a drag from the widget with the data; Effect receives the effect
// the target chose. No target (IgnoreAction) gives Cancel.
// Prepare, when given, sees the drag before it runs (to follow its signals).
TDragResult StartDrag(QWidget* source, const TSourceDataObject& data, TDropEffects allowed, TDropEffect& effect,
                      const std::function<void(QDrag&)>& prepare = {});

// Turns a widget's drag events into calls; the widget accepts drops while
// the target lives. Points are screen coordinates.
class TDropTargetBase : public QObject {
 public:
  explicit TDropTargetBase(QWidget* widget);
  ~TDropTargetBase() override;
  QWidget* Widget() const { return widget_; }
  // Whether the drag in progress comes from a window of this program (a
  // drag from another program has no source here).
  bool DragFromThisProgram() const { return fromThisProgram_; }

 protected:
  virtual TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) = 0;
  virtual TDropEffect DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) = 0;
  virtual void DoDragLeave() = 0;
  virtual TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) = 0;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPointer<QWidget> widget_;
  bool fromThisProgram_ = true;
};

}  // namespace qx
