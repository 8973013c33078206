/*
 * Translates between Qt's drag machinery and plain values, in both directions. Outgoing, StartDrag
 * packs a TSourceDataObject into a QDrag, RunDrag plays it through the installed runner or
 * QDrag::exec, and the resulting action comes back as an effect. Incoming, TDropTargetBase filters
 * its widget's events, unpacks the MIME data into a TDropData on enter and again on drop, and
 * writes the effect its virtual calls return back into the event. The two directions meet in the
 * count of running drags, which helps a target tell a drag of this program from a foreign one.
 */
#include "platform/ui/drag_drop.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

// The runner is created at the first call, so installing one does not depend on the order in which
// static objects start up. It is empty until SetDragRunner fills it.
TDragRunner& Runner() {
  static TDragRunner runner;
  return runner;
}

// Drags of this program running now (RunDrag nests in its drag loop).
int g_dragsRunning = 0;

}  // namespace

TDropEffect KeyboardEffect(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ControlModifier) ? deCopy : deMove;
}

// Takes a single effect: a combination such as deCopy | deMove (3) matches neither test and
// becomes IgnoreAction.
Qt::DropAction ToDropAction(TDropEffect e) {
  return e == deCopy ? Qt::CopyAction : e == deMove ? Qt::MoveAction : Qt::IgnoreAction;
}

// Qt's other actions, such as LinkAction, come back as deNone.
TDropEffect FromDropAction(Qt::DropAction a) {
  return a == Qt::CopyAction ? deCopy : a == Qt::MoveAction ? deMove : deNone;
}

// ---- dropped data ----------------------------------------------------------------

namespace {

// Whether every line of the text names one of the URLs (as the URL or as the
// local path): the text form of a file list, not text of its own.
bool TextIsTheFileList(const QString& text, const QList<QUrl>& urls) {
  // A run of line breaks is one separator, so the CR LF pairs of a URI list leave no empty lines
  // between entries.
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
  // Text with no lines adds nothing to the files, so it counts as the list too.
  if (lines.isEmpty()) return true;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    const bool named = std::any_of(urls.begin(), urls.end(), [&](const QUrl& u) {
      return line == u.toString() || line == u.toString(QUrl::FullyEncoded) || line == u.toLocalFile() ||
             QUrl(line) == u;
    });
    if (!named) return false;
  }
  return true;
}

}  // namespace

// A null pointer leaves the defaults: no format is present and the column is -1.
TDropData::TDropData(const QMimeData* data) {
  if (data == nullptr) return;
  if (data->hasFormat(kTextMime)) {
    hasText_ = true;
    text_ = FromQ(data->text());
  }
  if (data->hasFormat(kRichTextMime)) {
    hasRichText_ = true;
    richText_ = data->data(kRichTextMime).toStdString();
    // The text ends at its first zero, as a zero-terminated block does.
    if (auto z = richText_.find('\0'); z != std::string::npos) richText_.resize(z);
  }
  if (data->hasFormat(kGridColumnMime)) {
    const QByteArray b = data->data(kGridColumnMime);
    if (b.size() >= 4) {
      // Read as unsigned bytes, because a signed char of 0x80 or more would spread its sign over
      // the higher bytes. The bytes 05 01 00 00 give 5 + 256 = 261; bytes after the fourth are
      // ignored.
      const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
      column_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                          (static_cast<std::uint32_t>(p[2]) << 16) |
                                          (static_cast<std::uint32_t>(p[3]) << 24));
      hasColumn_ = true;
    }
  }
  if (data->hasUrls()) {
    for (const QUrl& u : data->urls())
      if (u.isLocalFile()) files_.push_back(PathFromQ(u.toLocalFile()));
    // Without a local file the text stays, so a dragged web link still arrives as text. The
    // comparison uses the full URL list, remote entries included, since the text may name those as
    // well.
    if (hasText_ && !files_.empty() && TextIsTheFileList(data->text(), data->urls())) {
      hasText_ = false;
      text_.clear();
    }
  }
}

// ---- source data ------------------------------------------------------------------

std::vector<TClipFormat> TSourceDataObject::Formats() const {
  std::vector<TClipFormat> f{TClipFormat::Text, TClipFormat::UnicodeText, TClipFormat::RichText};
  if (ListColumn) f.push_back(TClipFormat::GridColumn);
  return f;
}

// The text formats and rich text all hang on the plain Text being non-empty, or on
// TextEvenWhenEmpty; RichText itself is not looked at. Column -1 means there is no column to give.
bool TSourceDataObject::QueryGetData(TClipFormat f) const {
  switch (f) {
    case TClipFormat::Text:
    case TClipFormat::UnicodeText: return TextEvenWhenEmpty || !Text.empty();
    case TClipFormat::RichText: return RichTextEnabled && (TextEvenWhenEmpty || !Text.empty());
    case TClipFormat::GridColumn: return ListColumn && Column != -1;
    case TClipFormat::Files: return false;
  }
  return false;
}

// The caller owns the returned object; StartDrag passes it on to the QDrag, which takes it over.
QMimeData* TSourceDataObject::ToMimeData() const {
  auto* m = new QMimeData;
  for (TClipFormat f : Formats()) {
    if (!QueryGetData(f)) continue;
    switch (f) {
      case TClipFormat::Text: m->setText(ToQ(Text)); break;
      case TClipFormat::UnicodeText: break;  // travels with the text
      case TClipFormat::RichText: m->setData(kRichTextMime, QByteArray(RichText.data(), RichText.size())); break;
      case TClipFormat::GridColumn: {
        // Lowest byte first, the order TDropData reads. Going through unsigned keeps the bit
        // pattern of a negative column: -2 travels as FE FF FF FF and reads back as -2.
        const auto v = static_cast<std::uint32_t>(Column);
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        m->setData(kGridColumnMime, QByteArray(b, 4));
        break;
      }
      case TClipFormat::Files: break;
    }
  }
  return m;
}

// With three formats and the position at 2, Next(2) hands out the last one, leaves the position at
// 3 and returns false; the partial result stays in out.
bool TSourceEnumFormatEtc::Next(int count, std::vector<TClipFormat>& out) {
  out.clear();
  while (static_cast<int>(out.size()) < count && position_ < static_cast<int>(formats_.size()))
    out.push_back(formats_[static_cast<std::size_t>(position_++)]);
  return static_cast<int>(out.size()) == count;
}

bool TSourceEnumFormatEtc::Skip(int count) {
  const int size = static_cast<int>(formats_.size());
  // Compared with what is left rather than by adding first, so a huge count cannot overflow.
  // Landing exactly on the end still succeeds: of 3 formats at position 1, Skip(2) is true and
  // Skip(3) false, both ending at 3.
  if (count > size - position_) {
    position_ = size;
    return false;
  }
  position_ += count;
  return true;
}

// ---- starting a drag ----------------------------------------------------------------

TDragRunner SetDragRunner(TDragRunner runner) {
  TDragRunner old = std::move(Runner());
  Runner() = std::move(runner);
  return old;
}

Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions allowed, Qt::DropAction defaultAction) {
  ++g_dragsRunning;
  // Lowers the count on every way out, also when a runner throws. The return expression is
  // evaluated first, so the count stays raised for the whole drag loop.
  struct Done {
    ~Done() { --g_dragsRunning; }
  } done;
  // The default action reaches QDrag::exec only; a runner sees just the drag and the allowed
  // actions.
  return Runner() ? Runner()(drag, allowed) : drag.exec(allowed, defaultAction);
}

// Goes by the runner installed at this moment, so the runner must not be exchanged between RunDrag
// and this call. Deletion waits for the event loop, which leaves the drag usable for the rest of
// the caller's code.
void ReleaseDrag(QDrag* drag) {
  if (drag != nullptr && Runner()) drag->deleteLater();
}

TDragResult StartDrag(QWidget* source, const TSourceDataObject& data, TDropEffects allowed, TDropEffect& effect,
                      const std::function<void(QDrag&)>& prepare) {
  auto* drag = new QDrag(source);
  drag->setMimeData(data.ToMimeData());
  if (prepare) prepare(*drag);
  Qt::DropActions actions;
  if (allowed & deCopy) actions |= Qt::CopyAction;
  if (allowed & deMove) actions |= Qt::MoveAction;
  const Qt::DropAction a = RunDrag(*drag, actions, Qt::MoveAction);
  ReleaseDrag(drag);
  // Set for a cancelled drag too, where it becomes deNone.
  effect = FromDropAction(a);
  return a == Qt::IgnoreAction ? TDragResult::Cancel : TDragResult::Drop;
}

// ---- targets --------------------------------------------------------------------------

TDropTargetBase::TDropTargetBase(QWidget* widget) : QObject(widget), widget_(widget) {
  // The target is a child of the widget, so it is deleted with it at the latest.
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

TDropTargetBase::~TDropTargetBase() {
  // The pointer is already null when the widget is being destroyed and takes this child along;
  // only a target deleted earlier has to undo its setup.
  if (widget_) {
    widget_->removeEventFilter(this);
    widget_->setAcceptDrops(false);
  }
}

bool TDropTargetBase::eventFilter(QObject* watched, QEvent* e) {
  if (watched != widget_) return false;
  auto answer = [](QDropEvent* d, TDropEffect effect) {
    if (effect == deNone) {
      d->setDropAction(Qt::IgnoreAction);
      d->ignore();
    } else {
      d->setDropAction(ToDropAction(effect));
      d->accept();
    }
  };
  switch (e->type()) {
    case QEvent::DragEnter: {
      auto* d = static_cast<QDragEnterEvent*>(e);
      const QPoint pt = widget_->mapToGlobal(d->position().toPoint());
      // Decided once on entry and kept for the moves and the drop. The running count covers a drag
      // of our own that arrives without a source object.
      fromThisProgram_ = d->source() != nullptr || g_dragsRunning > 0;
      // Stays deNone when the handler throws, so a failed call refuses the drop. The other events
      // follow the same pattern.
      TDropEffect effect = deNone;
      Guarded([&] { effect = DoDragEnter(TDropData(d->mimeData()), d->modifiers(), pt); });
      // The drag stays with this widget so that it sees every move.
      d->setDropAction(ToDropAction(effect == deNone ? deMove : effect));
      d->accept();
      // The refusal shows as IgnoreAction while the event stays accepted, so a later DoDragOver
      // can still allow the drop.
      if (effect == deNone) d->setDropAction(Qt::IgnoreAction);
      return true;
    }
    case QEvent::DragMove: {
      auto* d = static_cast<QDragMoveEvent*>(e);
      const QPoint pt = widget_->mapToGlobal(d->position().toPoint());
      TDropEffect effect = deNone;
      // Moves carry no data to the handler; a target must remember from DoDragEnter what it needs
      // to judge them.
      Guarded([&] { effect = DoDragOver(d->modifiers(), pt); });
      answer(d, effect);
      return true;
    }
    case QEvent::DragLeave:
      Guarded([&] { DoDragLeave(); });
      return true;
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(e);
      const QPoint pt = widget_->mapToGlobal(d->position().toPoint());
      TDropEffect effect = deNone;
      // The data is unpacked afresh inside the barrier, so an exception while reading it is
      // reported like one from DoDrop.
      Guarded([&] { effect = DoDrop(TDropData(d->mimeData()), d->modifiers(), pt); });
      answer(d, effect);
      return true;
    }
    default: return false;
  }
}

}  // namespace qx
