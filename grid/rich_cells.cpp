#include "grid/rich_cells.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "grid/ext_string_grid.h"
#include "platform/ui/class_registry.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/rtf_text.h"


namespace qx::grid {

namespace {

// The rich edit lives on its grid; without one it cannot be made.
QWidget* GridArea(TExtStringGrid* grid) {
  if (!grid) throw std::invalid_argument("Invalid class typecast");
  return grid->viewport();
}

}  // namespace

TExtRichEdit::TExtRichEdit(TExtStringGrid* grid, bool renderer)
    : TOwnPasteOf<QTextEdit>(GridArea(grid)), grid_(grid), renderer_(renderer) {
  hide();
  setFrameStyle(QFrame::NoFrame);
  // A cell's editor has no scroll bars: in a one-line cell a wrapped text
  // would squeeze one beside the text.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAcceptRichText(true);
  // The editor asks for its size as its text changes; the renderer when a
  // cell has been loaded.
  if (!renderer_) QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] { RequestResize(); });
}

bool TExtRichEdit::LoadRtf(std::string_view rtf) {
  QTextDocument* doc = document();
  bool read = true;
  if (rtf.empty()) {
    doc->clear();
  } else if (std::string error; !ReadRtf(rtf, *doc, &error)) {
    // Text that does not read as RTF shows as it stands.
    doc->setPlainText(ToQ(std::string(rtf)));
    read = false;
  }
  if (renderer_) RequestResize();
  return read;
}

std::string TExtRichEdit::SaveRtf() const {
  if (document()->isEmpty()) return {};
  return WriteRtf(*document());
}

void TExtRichEdit::RequestResize() {
  // Laid out on a copy: unbroken lines for the renderer, the editor's own
  // width for the editor.
  std::unique_ptr<QTextDocument> doc(document()->clone());
  doc->setTextWidth(renderer_ ? -1 : viewport()->width());
  const int w = static_cast<int>(std::ceil(doc->idealWidth()));
  const int h = static_cast<int>(std::ceil(doc->size().height()));
  if (renderer_) {
    reqWidth_ = w;
    reqHeight_ = h;
    return;
  }
  reqWidth_ = w;
  reqHeight_ = h;
  if (!grid_->SizeWhileTyping.Height || noAutoHeight_ || !isVisible()) return;
  const int row = grid_->Row();
  if (h > grid_->RowHeights(row) && y() + h < grid_->viewport()->height()) {
    resize(width(), h);
    grid_->SetRowHeights(row, h);
  }
}

void TExtRichEdit::keyPressEvent(QKeyEvent* e) {
  QTextEdit::keyPressEvent(e);
  if (renderer_) return;
  if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && !grid_->WordWrap() && !grid_->Multilinecells) {
    // The arrows leave the cell: the grid takes the focus and the key.
    grid_->setFocus();
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
    QCoreApplication::sendEvent(grid_, &copy);
  }
}

int TExtRichEdit::CutTopLine() const {
  const int top = verticalScrollBar()->value();
  if (top <= 0) return 0;
  const int caret = textCursor().position();
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    const QRectF box = layout->blockBoundingRect(b);
    if (box.bottom() <= top) continue;
    const QTextLayout* lines = b.layout();
    for (int i = 0; lines != nullptr && i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const double lineTop = box.top() + line.y();
      const double lineBottom = lineTop + line.height();
      if (lineBottom <= top) continue;
      if (lineTop >= top) return 0;
      // The caret's own line stays, cut or not: it is what is typed on.
      const int start = b.position() + line.textStart();
      const int end = start + line.textLength();
      const bool lastOfBlock = i == lines->lineCount() - 1;
      if (caret >= start && (caret < end || (lastOfBlock && caret == end))) return 0;
      return static_cast<int>(std::ceil(lineBottom)) - top;
    }
    return 0;
  }
  return 0;
}

void TExtRichEdit::paintEvent(QPaintEvent* e) {
  QTextEdit::paintEvent(e);
  if (renderer_) return;
  // The view scrolls to keep the caret's line whole at its bottom; a line
  // above it that shows only in part is not shown at all.
  if (const int cut = CutTopLine(); cut > 0) {
    QPainter p(viewport());
    p.fillRect(QRect(0, 0, viewport()->width(), cut), viewport()->palette().brush(viewport()->backgroundRole()));
  }
}

// ---- the grid's rich cells ------------------------------------------------------------------

TExtRichEdit& TExtStringGrid::RichRenderer() {
  if (!richRenderer_) richRenderer_ = new TExtRichEdit(this, true);
  return *richRenderer_;
}

TExtRichEdit& TExtStringGrid::RichTextEditor() {
  if (!richEditor_) {
    richEditor_ = new TExtRichEdit(this, false);
    QObject::connect(richEditor_, &QTextEdit::selectionChanged, this, [this] {
      if (OnRichEditSelectionChange) OnRichEditSelectionChange();
    });
  }
  return *richEditor_;
}

void TExtStringGrid::LoadRichTextCell(int col, int row, TExtRichEdit& edit) { edit.LoadRtf(Cells(col, row)); }

void TExtStringGrid::SaveRichTextCell(int col, int row, TExtRichEdit& edit) { SetCells(col, row, edit.SaveRtf()); }

void TExtStringGrid::DrawRichTextCell(int col, int row, const TRect& r, bool selected) {
  QImage* target = canvas_.Image();
  if (!target) return;
  TExtRichEdit& edit = RichRenderer();
  LoadRichTextCell(col, row, edit);
  // The text takes the device's resolution.
  const int dpiX = logicalDpiX(), dpiY = logicalDpiY();
  target->setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
  target->setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
  std::unique_ptr<QTextDocument> doc(edit.document()->clone());
  doc->documentLayout()->setPaintDevice(target);
  const bool currentWithFocus = DisplayColIndex(col) == Col() && row == Row() && hasFocus() &&
                                !(Options() & goDrawFocusSelected);
  if (selected && !currentWithFocus && !SelectionRTFKeep) {
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setForeground(ToQColor(selectionTextColor_));
    all.mergeCharFormat(f);
  }
  const int pad = static_cast<int>(std::lround(2.0 * dpiX / 96.0));
  const QRect box(r.Left + pad, r.Top + pad, std::max(0, r.Width() - 2 * pad), std::max(0, r.Height() - 2 * pad));
  if (box.isEmpty()) return;
  doc->setDocumentMargin(0);
  doc->setTextWidth(box.width());
  QPainter p(target);
  p.setClipRect(box);
  p.translate(box.topLeft());
  doc->drawContents(&p, QRectF(0, 0, box.width(), box.height()));
}

// ---- the unit's start-up ----------------------------------------------------------------------

void StartGridUnit() {
  RegisterClass("TExtStringGrid", [](QWidget* parent) -> QWidget* { return new TExtStringGrid(parent); });
}

// The grid's rich edit as the editing code's rich-text cell editor.
class TGridRichCellEditor : public TRichCellEditor {
 public:
  explicit TGridRichCellEditor(TExtStringGrid& grid) : grid_(grid) {}
  QWidget* Control() override { return &grid_.RichTextEditor(); }
  void LoadCell(int realCol, int row) override { grid_.LoadRichTextCell(realCol, row, grid_.RichTextEditor()); }
  void SaveCell(int realCol, int row) override { grid_.SaveRichTextCell(realCol, row, grid_.RichTextEditor()); }

 private:
  TExtStringGrid& grid_;
};

void TExtStringGrid::UseOwnRichEditor() {
  ownRichEditor_ = std::make_unique<TGridRichCellEditor>(*this);
  RichEditor = ownRichEditor_.get();
}

}  // namespace qx::grid
