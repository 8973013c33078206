#include "controls/rich_edit_ole.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/core/rtf_model.h"
#include "platform/ui/desktop.h"
#include "platform/ui/picture_files.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/rtf_text.h"

namespace qx {
namespace {

// Rich text travels on the clipboard and in drags under these names.
const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

QByteArray RtfOf(const QMimeData* data) {
  if (!data) return {};
  for (const char* type : kRtfMimeTypes) {
    if (data->hasFormat(type)) return data->data(type);
  }
  return {};
}

// Copies into `to` the pictures its image formats name that `from` holds.
void CopyPictures(const QTextDocument& from, QTextDocument& to) {
  for (QTextBlock b = to.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      const QUrl name(f.toImageFormat().name());
      const QVariant v = from.resource(QTextDocument::ImageResource, name);
      if (v.isValid()) to.addResource(QTextDocument::ImageResource, name, v);
    }
  }
}

// A picture file larger than this is not read.
constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;

// The pictures of the local files a file list names, each read whole
// through the program's picture reader; none when the list names no file or
// a file that is no picture.
std::vector<QImage> PicturesOf(const QMimeData* data, bool read) {
  std::vector<QImage> out;
  if (!data || !data->hasUrls()) return out;
  const QList<QUrl> urls = data->urls();
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureFileBytes) return {};
    const std::string name = PathFromQ(path);
    if (!CurrentPictureFileHost().IsPictureFile(name)) return {};
    if (!read) {
      out.emplace_back();
      continue;
    }
    QImage image = CurrentPictureFileHost().ReadPictureFile(name, nullptr);
    if (image.isNull()) return {};
    out.push_back(std::move(image));
  }
  return out;
}

}  // namespace

TRichEditOle::TRichEditOle(QWidget* parent) : TControlOf<QTextEdit>(parent) {
  setAcceptRichText(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool TRichEditOle::LoadRtf(std::string_view rtf, std::string* error, std::string* cut) {
  return ReadRtf(rtf, *document(), error, cut);
}

std::string TRichEditOle::SaveRtf() const { return WriteRtf(*document()); }

std::string TRichEditOle::PlainText() const {
  QString text = toPlainText();
  text.replace(QChar::ObjectReplacementCharacter, QString());
  text.replace(QChar::LineSeparator, QChar('\n'));
  text.replace(QChar::Nbsp, QChar(' '));
  text.replace(QChar('\n'), QStringLiteral("\r\n"));
  return FromQ(text);
}

void TRichEditOle::SetPlainText(std::string_view text, std::string* cut) {
  if (cut) cut->clear();
  // Each line is a paragraph of the control: no more than a window may hold.
  std::size_t at = 0;
  for (std::int64_t lines = 1; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    if (lines >= rtf::RichTextLimitSetting().Paragraphs) {
      text = text.substr(0, end > 0 && text[end - 1] == '\r' ? end - 1 : end);
      if (cut) *cut = rtf::RichTextCutMessage();
      break;
    }
    at = end + 1;
  }
  QString t = ToQ(text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(t);
}

void TRichEditOle::Clear() { clear(); }

bool TRichEditOle::Modified() const { return document()->isModified(); }
void TRichEditOle::SetModified(bool m) { document()->setModified(m); }

int TRichEditOle::ObjectCount() const {
  int count = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().isImageFormat()) count += it.fragment().length();
    }
  }
  return count;
}

int TRichEditOle::CaretLine() const {
  const QTextCursor c = textCursor();
  int line = 0;
  for (QTextBlock b = document()->begin(); b.isValid() && b != c.block(); b = b.next()) {
    line += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
  }
  if (const QTextLayout* layout = c.block().layout(); layout && layout->lineCount() > 0) {
    const QTextLine l = layout->lineForTextPosition(c.positionInBlock());
    if (l.isValid()) line += l.lineNumber();
  }
  return line;
}

int TRichEditOle::CaretColumn() const {
  const QTextCursor c = textCursor();
  int start = 0;
  if (const QTextLayout* layout = c.block().layout(); layout && layout->lineCount() > 0) {
    const QTextLine l = layout->lineForTextPosition(c.positionInBlock());
    if (l.isValid()) start = l.textStart();
  }
  return c.positionInBlock() - start;
}

void TRichEditOle::DoInsertObject() {
  if (OnInsertObject) OnInsertObject();
}
void TRichEditOle::DoInPlaceActivate() {
  if (OnInPlaceActivate) OnInPlaceActivate();
}
void TRichEditOle::DoInPlaceDeactivate() {
  if (OnInPlaceDeactivate) OnInPlaceDeactivate();
}

bool TRichEditOle::canInsertFromMimeData(const QMimeData* source) const {
  if (!source) return false;
  return source->hasImage() || !RtfOf(source).isEmpty() || !PicturesOf(source, false).empty() ||
         QTextEdit::canInsertFromMimeData(source);
}

void TRichEditOle::keyPressEvent(QKeyEvent* e) {
  const bool typing = !e->text().isEmpty() && e->text().front().isPrint() &&
                      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (!typing) {
    TControlOf<QTextEdit>::keyPressEvent(e);
    return;
  }
  QTextDocument* doc = document();
  const bool goesOn = doc->availableUndoSteps() == typedSteps_ && textCursor().position() == typedPosition_ &&
                      !textCursor().hasSelection();
  if (goesOn) {
    TControlOf<QTextEdit>::keyPressEvent(e);
  } else {
    // The first letter of a run stands as a step of its own: what was
    // pasted or changed before it is not taken back with it.
    QTextCursor step = textCursor();  // undone, the caret goes back where the letter went
    step.beginEditBlock();
    TControlOf<QTextEdit>::keyPressEvent(e);
    step.endEditBlock();
  }
  typedSteps_ = doc->availableUndoSteps();
  typedPosition_ = textCursor().position();
}

void TRichEditOle::insertFromMimeData(const QMimeData* source) {
  if (!source || isReadOnly()) return;
  // What the paste or drop brings is read once, before the text changes
  // (another program's clipboard may go away while it is read); nothing
  // read, nothing inserted.
  const std::unique_ptr<QMimeData> own = OwnCopyOfPastedData(source);
  if (!own) return;
  // One paste or drop is one undo step.
  QTextCursor step = textCursor();  // undone, the caret goes back where the paste went
  step.beginEditBlock();
  InsertData(own.get());
  step.endEditBlock();
}

void TRichEditOle::InsertData(const QMimeData* source) {
  const QByteArray rtf = RtfOf(source);
  if (!rtf.isEmpty() && LooksLikeRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())))) {
    InsertRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
    return;
  }
  if (source->hasImage()) {
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (!image.isNull()) {
      InsertPicture(image);
      return;
    }
  }
  // Picture files copied or dragged from a file list are embedded, not
  // pasted as their addresses.
  if (const std::vector<QImage> pictures = PicturesOf(source, true); !pictures.empty()) {
    for (const QImage& picture : pictures) InsertPicture(picture);
    return;
  }
  if (source->hasText()) {
    textCursor().insertText(source->text());
    ensureCursorVisible();
    return;
  }
  QTextEdit::insertFromMimeData(source);
}

QMimeData* TRichEditOle::createMimeDataFromSelection() const {
  QMimeData* data = QTextEdit::createMimeDataFromSelection();
  // The selection's text in the editor's own default font: text that names
  // no size of its own keeps the size it shows in, pasted back.
  QTextDocument selected;
  selected.setDefaultFont(document()->defaultFont());
  QTextCursor(&selected).insertFragment(textCursor().selection());
  CopyPictures(*document(), selected);
  const std::string rtf = WriteRtf(selected);
  data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
  return data;
}

void TRichEditOle::InsertPicture(const QImage& image) {
  static std::atomic<int> count{0};
  const QString name = QStringLiteral("embedded-object-%1").arg(++count);
  document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.setName(name);
  f.setWidth(image.width());
  f.setHeight(image.height());
  textCursor().insertImage(f);
  ensureCursorVisible();
  DoInsertObject();
}

void TRichEditOle::InsertRtf(std::string_view rtf) {
  QTextDocument pasted;
  if (!ReadRtf(rtf, pasted)) return;
  CopyPictures(pasted, *document());
  textCursor().insertFragment(QTextDocumentFragment(&pasted));
  ensureCursorVisible();
}

bool TRichEditOle::MayPaste() const {
  if (isReadOnly()) return false;
  // (Without a window system's clipboard, as in the tests' offscreen
  // platform, the clipboard is the program's own.)
  const QString platform = QGuiApplication::platformName();
  const bool shared = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
  if (shared && !QGuiApplication::clipboard()->ownsClipboard()) return true;
  return canPaste();
}

void TRichEditOle::contextMenuEvent(QContextMenuEvent* e) {
  // One menu per click, gone when it closes.
  QMenu menu(this);
  const bool selected = textCursor().hasSelection();
  QAction* cut = menu.addAction(QStringLiteral("Cu&t"), this, &QTextEdit::cut);
  cut->setEnabled(selected && !isReadOnly());
  QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, &QTextEdit::copy);
  copy->setEnabled(selected);
  QAction* paste = menu.addAction(QStringLiteral("&Paste"), this, &QTextEdit::paste);
  paste->setEnabled(MayPaste());
  menu.exec(e->globalPos());
  e->accept();
}

}  // namespace qx
