#include "platform/ui/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/qt_text.h"

namespace qx {

namespace {
QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

void SetClipboardText(const std::string& text) {
  if (QClipboard* c = Board()) c->setText(ToQ(text));
}

std::string ClipboardText() {
  QClipboard* c = Board();
  return c ? FromQ(c->text()) : std::string();
}

void SetClipboardImage(const QImage& image) {
  if (QClipboard* c = Board()) c->setImage(image);
}

QImage ClipboardImage() {
  QClipboard* c = Board();
  return c ? c->image() : QImage();
}

QImage GrabClient(QWidget* w) { return w ? w->grab().toImage() : QImage(); }

int ScreenWidth() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int ScreenHeight() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

namespace {
std::function<void()> g_beepService;
}  // namespace

void Beep() {
  if (g_beepService)
    g_beepService();
  else
    QApplication::beep();
}

std::function<void()> SetBeepService(std::function<void()> service) {
  std::swap(g_beepService, service);
  return service;
}

bool ShiftDown() { return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier; }

bool CtrlDown() { return QGuiApplication::keyboardModifiers() & Qt::ControlModifier; }

}  // namespace qx
