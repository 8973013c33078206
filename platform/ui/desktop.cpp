/*
 * Wraps the desktop services the program uses: clipboard, screen size, beep, modifier keys and, on
 * X11, the window manager. Pasted data is copied format by format into an object of the program's
 * own. The window manager functions share one connection lookup and one check of the root window's
 * announcement, and FrameToCome goes on to ask for frame sizes by message and polls for the
 * answer. Builds without QX_HAVE_XCB report a window manager as present, unless overridden, with
 * no name and null margins.
 */
#include "platform/ui/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

#ifdef QX_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

#include "platform/ui/qt_text.h"

namespace qx {

namespace {
// Null without a GUI application, as in a console program or before start-up, because
// QGuiApplication::clipboard() needs one. Callers then do nothing or return an empty value.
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

std::unique_ptr<QMimeData> OwnCopyOfPastedData(const QMimeData* source, bool pictures) {
  // Each question below may wait on another program; the data asked may go
  // meanwhile (the toolkit keeps it here, but empties it): what was read
  // by then is what the paste brings.
  const QPointer<const QMimeData> live(source);
  auto own = std::make_unique<QMimeData>();
  // The list of formats is taken once, so the loop below does not ask the other program for it
  // again at each type.
  const QStringList formats = live ? live->formats() : QStringList();
  // Rich text as the toolkit's text controls and the rich edit read it.
  for (const char* type : {"application/x-qrichtext", "text/rtf", "application/rtf", "text/richtext"}) {
    // The pointer is tested again before each read, since the read before it may have let the
    // source be destroyed.
    if (!live || !formats.contains(QLatin1String(type))) continue;
    const QByteArray bytes = live->data(QLatin1String(type));
    if (!bytes.isEmpty()) own->setData(QLatin1String(type), bytes);
  }
  if (live && live->hasHtml()) {
    // Read into a local and tested for content, because hasHtml() may have been true for data that
    // is gone by now. An empty entry would still count as a format in the check at the end.
    const QString html = live->html();
    if (!html.isEmpty()) own->setHtml(html);
  }
  if (live && live->hasUrls()) {
    const QList<QUrl> urls = live->urls();
    if (!urls.isEmpty()) own->setUrls(urls);
  }
  if (pictures && live && live->hasImage()) {
    const QVariant image = live->imageData();
    // A valid variant can still hold no picture, so the conversion to QImage is tested as well.
    if (image.isValid() && !qvariant_cast<QImage>(image).isNull()) own->setImageData(image);
  }
  if (live) {
    const QString text = live->text();
    if (!text.isEmpty()) own->setText(text);
  }
  // Without any format there is nothing to insert, and callers must be ready for nullptr.
  if (own->formats().isEmpty()) return nullptr;
  return own;
}

namespace {

// Three states: true and false are fixed answers, empty means the display is asked.
std::optional<bool> g_wmOverride;

#ifdef QX_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The argument 1 is only_if_exists: a name no client has interned yet gives XCB_ATOM_NONE rather
  // than a new atom. The reply is allocated with malloc by xcb, hence std::free as the deleter,
  // here and below.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window a property of type WINDOW names, or 0.
xcb_window_t WindowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  // xcb counts property lengths in units of 4 bytes, so a length of 1 fetches exactly one window
  // id. A missing property comes back with type 0 and fails the type test.
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_WINDOW, 0, 1), nullptr), &std::free);
  if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
    return 0;
  return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

xcb_connection_t* X11Connection() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // The native interface is null on platforms other than X11, such as offscreen, and callers treat
  // that as having no display to ask. The connection belongs to Qt and must not be closed here.
  auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The check window a compliant window manager names on the root: a window
// of its own that names itself (one left behind by a window manager that
// ended does not). 0 without one.
xcb_window_t WindowManagerCheckWindow(xcb_connection_t* c) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  if (!screen || check == XCB_ATOM_NONE) return 0;
  const xcb_window_t child = WindowProperty(c, screen->root, check);
  // The second read can name a window that no longer exists; xcb then gives a null reply, which
  // WindowProperty turns into 0.
  return child != 0 && WindowProperty(c, child, check) == child ? child : 0;
}
#endif
}  // namespace

bool WindowManagerRunning() {
  // The override comes before any X11 call, so a test gets its answer without a display.
  if (g_wmOverride) return *g_wmOverride;
#ifdef QX_HAVE_XCB
  xcb_connection_t* c = X11Connection();
  // No connection or no screen counts as managed; only a readable root window without a valid
  // announcement gives false.
  if (!c) return true;
  if (!xcb_setup_roots_iterator(xcb_get_setup(c)).data) return true;
  return WindowManagerCheckWindow(c) != 0;
#else
  return true;
#endif
}

std::string WindowManagerName() {
#ifdef QX_HAVE_XCB
  xcb_connection_t* c = X11Connection();
  const xcb_window_t check = c ? WindowManagerCheckWindow(c) : 0;
  if (!check) return {};
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, check, Atom(c, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr),
      &std::free);
  if (!reply || reply->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<size_t>(xcb_get_property_value_length(reply.get())));
#else
  return {};
#endif
}

void SetWindowManagerOverride(std::optional<bool> running) { g_wmOverride = running; }

QMargins FrameToCome(QWidget& window) {
#ifdef QX_HAVE_XCB
  // An override stands for a window manager that may not be there, so the real display is not
  // asked about frames. Child widgets get no frame.
  if (g_wmOverride || QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow()) return {};
  xcb_connection_t* c = X11Connection();
  const xcb_screen_t* screen = c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
  if (!screen || !WindowManagerCheckWindow(c)) return {};
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return {};
  // Only a window manager that says it answers is asked.
  {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> supported(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024), nullptr),
        &std::free);
    if (!supported || supported->format != 32) return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    // The length is in bytes and an atom takes 4: a reply of 240 bytes lists 60 atoms. At most
    // 1024 atoms are fetched, and a request listed after those counts as unsupported.
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    if (std::find(atoms, atoms + count, request) == atoms + count) return {};
  }
  // winId() creates the native window if there is none yet; the message and the answering property
  // both need its id.
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = id;
  ask.type = request;
  // Sent to the root window with these two masks, which is how X11 clients address the window
  // manager. It names our window, though that has not been shown.
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ask));
  // xcb buffers requests, so the message is pushed out before the wait begins.
  xcb_flush(c);
  // The answer is a property on the window; a window manager that says it
  // answers does so at once, so the wait is short and bounded.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr), &std::free);
    // Four 32-bit numbers make 16 bytes; a shorter or missing value means the answer has not
    // arrived yet.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
      // QMargins takes left, top, right, bottom, so the middle values change places: an answer of
      // 4, 5, 24, 6 becomes QMargins(4, 24, 5, 6).
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
      // left, right, top, bottom
      return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
    }
    QThread::msleep(4);
  }
#else
  (void)window;
#endif
  return {};
}

QImage GrabClient(QWidget* w) { return w ? w->grab().toImage() : QImage(); }

int ScreenWidth() {
  // The primary screen is null when no display is attached, and the size is then 0, which callers
  // should not divide by.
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
  // After the swap the parameter holds the previous service, which the caller can keep and pass
  // back later to restore it.
  std::swap(g_beepService, service);
  return service;
}

// Qt's state as of the last event it handled, not a fresh reading of the keyboard, so it belongs
// to the click being processed.
bool ShiftDown() { return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier; }

bool CtrlDown() { return QGuiApplication::keyboardModifiers() & Qt::ControlModifier; }

}  // namespace qx
