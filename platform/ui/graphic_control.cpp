/*
 * Gives lightweight controls their mnemonic, press tracking, messages and drag handling.
 * SetCaption turns the caption's mnemonic into an Alt shortcut that ends in DialogChar. Broadcast
 * reaches the direct children of a parent through Perform or ForwardMessage. Drags are refused
 * unless they are the program's own and a handler is set; OnDragOver then decides, and OnDragDrop
 * receives the drop.
 */
#include "platform/ui/graphic_control.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <cctype>
#include <vector>

#include "platform/ui/application.h"

namespace qx {

char MnemonicOf(const std::string& caption) {
  // Stops one short of the end, so a trailing "&" gives no mnemonic. In "A&&B&c" the pair is
  // skipped and the result is 'C'.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

TGraphicControl::TGraphicControl(QWidget* parent) : TControlOf<QWidget>(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(true);
  setMouseTracking(true);
}

void TGraphicControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  const char m = MnemonicOf(caption);
  // Without a mnemonic the old shortcut must go, or its key would still trigger the control.
  if (!m) {
    delete mnemonic_;
    mnemonic_ = nullptr;
    return;
  }
  const QKeySequence key(Qt::ALT | static_cast<Qt::Key>(m));
  if (!mnemonic_) {
    mnemonic_ = new QShortcut(key, this);
    mnemonic_->setContext(Qt::WindowShortcut);
    // Connected once, when the shortcut is created; later captions just change the key, so
    // DialogChar does not run twice for one keystroke.
    QObject::connect(mnemonic_, &QShortcut::activated, this, [this] {
      if (isEnabled() && isVisible()) DialogChar();
    });
  } else {
    mnemonic_->setKey(key);
  }
}

std::intptr_t TGraphicControl::Perform(unsigned, std::intptr_t, std::intptr_t) { return 0; }

void TGraphicControl::Broadcast(QWidget* parent, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (!parent) return;
  // A receiver may change the children; work on a guarded copy.
  std::vector<QPointer<QWidget>> children;
  for (QObject* o : parent->children())
    if (auto* w = qobject_cast<QWidget*>(o)) children.emplace_back(w);
  for (const auto& w : children) {
    // The guarded pointer turns null if an earlier receiver deleted this child.
    if (!w) continue;
    // Tested first, so a control that is also a forwarder gets the message once, through Perform.
    if (auto* g = dynamic_cast<TGraphicControl*>(w.data()))
      g->Perform(msg, wParam, lParam);
    else if (auto* f = dynamic_cast<TMessageForwarder*>(w.data()))
      f->ForwardMessage(msg, wParam, lParam);
  }
}

void TGraphicControl::SetHintText(const std::string& hint) { SetHint(hint); }

void TGraphicControl::mousePressEvent(QMouseEvent* e) {
  // Other buttons leave the capture as it is, both here and on release.
  if (e->button() == Qt::LeftButton) capture_ = true;
  QWidget::mousePressEvent(e);
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) capture_ = false;
  QWidget::mouseReleaseEvent(e);
}

namespace {
// The format alone is not enough: a drag must also be under way in this program, with its source
// view set.
bool OwnDrag(const QMimeData* m) { return m && m->hasFormat(kDragMimeType) && CurrentDrag().View; }
}  // namespace

void TGraphicControl::dragEnterEvent(QDragEnterEvent* e) {
  bool accept = false;
  if (OwnDrag(e->mimeData()) && OnDragOver) OnDragOver(CurrentDrag(), accept);
  if (accept)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TGraphicControl::dragMoveEvent(QDragMoveEvent* e) {
  // Starts as false on each move, so OnDragOver has to accept again at every position.
  bool accept = false;
  if (OwnDrag(e->mimeData()) && OnDragOver) OnDragOver(CurrentDrag(), accept);
  if (accept)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TGraphicControl::dropEvent(QDropEvent* e) {
  if (!OwnDrag(e->mimeData()) || !OnDragDrop) {
    e->ignore();
    return;
  }
  // The drop is accepted before the handler runs, so OnDragDrop has no say in it.
  e->acceptProposedAction();
  OnDragDrop(CurrentDrag());
}

}  // namespace qx
