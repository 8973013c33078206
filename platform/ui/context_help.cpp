/*
 * Keeps a help number on a widget as a dynamic property, shows short help texts in one shared
 * pop-up and passes topic numbers to a replaceable host. ShowHelpPopup fills the pop-up and then
 * installs TPopupCloser on the application; the first press, key or deactivation releases the
 * pop-up and takes the filter out again.
 */
#include "platform/ui/context_help.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>

#include "platform/ui/qt_text.h"

namespace qx {

namespace {

constexpr const char* kHelpContextProperty = "qxHelpContext";
// The widest the pop-up grows before its text wraps.
constexpr int kHelpPopupWidth = 300;

QPointer<THintWindow>& PopupWindow() {
  // The QPointer turns null if the window is destroyed, so ShowHelpPopup then makes a new one and
  // the closer skips it.
  static QPointer<THintWindow> popup;
  return popup;
}

// Hides the pop-up at the next press or key, then stops watching.
class TPopupCloser : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::ApplicationDeactivate:
        if (PopupWindow()) PopupWindow()->ReleaseHint();
        qApp->removeEventFilter(this);
        break;
      default: break;
    }
    // The base class returns false, so the press or key that closes the pop-up still reaches its
    // target.
    return QObject::eventFilter(watched, e);
  }
};

TPopupCloser& Closer() {
  // Never deleted, so the filter object stays valid through static destruction as well.
  static TPopupCloser* closer = new TPopupCloser;
  return *closer;
}

THelpContextHost g_defaultHelpContextHost;
THelpContextHost* g_helpContextHost = nullptr;

}  // namespace

void SetHelpContextHost(THelpContextHost* host) { g_helpContextHost = host; }
// The result is a valid host even when none is installed; the default one does nothing.
THelpContextHost& CurrentHelpContextHost() { return g_helpContextHost ? *g_helpContextHost : g_defaultHelpContextHost; }
void ApplicationHelpContext(int topic) { CurrentHelpContextHost().HelpContext(topic); }

// A widget without the property yields an invalid QVariant, whose toInt() is 0.
int HelpContextOf(const QWidget* control) { return control ? control->property(kHelpContextProperty).toInt() : 0; }

void SetHelpContext(QWidget* control, int context) {
  if (control) control->setProperty(kHelpContextProperty, context);
}

std::string HelpTextOf(const QWidget* control) {
  if (!control) return {};
  if (!control->whatsThis().isEmpty()) return FromQ(control->whatsThis());
  return FromQ(control->toolTip());
}

void ShowHelpPopup(const std::string& text, QPoint globalPos) {
  if (text.empty()) return;
  QPointer<THintWindow>& popup = PopupWindow();
  if (!popup) popup = new THintWindow;
  const TRect size = popup->CalcHintRect(kHelpPopupWidth, text);
  // The measured size is moved to the screen point: 120 by 20 at (100, 50) becomes (100, 50, 220,
  // 70).
  popup->ActivateHint({globalPos.x(), globalPos.y(), globalPos.x() + size.Width(), globalPos.y() + size.Height()},
                      text);
  // A pop-up may be shown while the closer still watches for an earlier one. Taking it out first
  // leaves a single installation, which Qt runs ahead of filters installed before it.
  qApp->removeEventFilter(&Closer());
  qApp->installEventFilter(&Closer());
}

const THintWindow* HelpPopup() { return PopupWindow().data(); }

}  // namespace qx
