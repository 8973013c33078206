#include "platform/ui/x11_window_state.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef QX_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/ui/desktop.h"

namespace qx {

#ifdef QX_HAVE_XCB
namespace {

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The X window that stands for a top-level widget now: its window's, which
// the window system makes anew when the window's flags change while it
// shows (the widget's own id still names the window it had first).
xcb_window_t XWindowOf(QWidget* w) {
  const WId first = w->winId();
  return static_cast<xcb_window_t>(w->windowHandle() ? w->windowHandle()->winId() : first);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

std::vector<xcb_atom_t> States(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  std::vector<xcb_atom_t> states;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (r && r->format == 32) {
    const auto* p = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    states.assign(p, p + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return states;
}

// Asks the window manager to add or remove the state of a window it manages.
void SendState(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t state, bool on) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = w;
  m.type = property;
  m.data.data32[0] = on ? 1 : 0;  // add or remove
  m.data.data32[1] = state;
  m.data.data32[3] = 1;  // from an application
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
}

// The task-bar state the program asked for, by window.
std::map<xcb_window_t, bool>& WantedSkip() {
  static std::map<xcb_window_t, bool> wanted;
  return wanted;
}

// A window hidden and shown again at once may be taken on by the window
// manager only after it dropped the window's states for the hiding (it
// forgets a withdrawn window's states, and may learn of the hiding late):
// each time a window manager takes a window on (its WM_STATE changes), the
// task-bar state asked for is asked again where the window lacks it.
class TTaskbarStateKeeper : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const int kind = e->response_type & ~0x80;
    if (kind == XCB_DESTROY_NOTIFY) {
      WantedSkip().erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window);
      return false;
    }
    if (kind != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    const auto it = WantedSkip().find(p->window);
    if (it == WantedSkip().end() || p->state != XCB_PROPERTY_NEW_VALUE) return false;
    xcb_connection_t* c = Connection();
    if (!c || p->atom != Atom(c, "WM_STATE")) return false;
    const xcb_atom_t property = Atom(c, "_NET_WM_STATE"), state = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const std::vector<xcb_atom_t> states = States(c, p->window, property);
    const bool has = std::find(states.begin(), states.end(), state) != states.end();
    if (has != it->second) {
      SendState(c, p->window, property, state, it->second);
      xcb_flush(c);
    }
    return false;
  }
};

// The window manager's stacking list changes: the watcher is called once
// for the changes that come together.
class TStackingWatch : public QAbstractNativeEventFilter {
 public:
  TStackingWatch(xcb_window_t root, xcb_atom_t stacking, std::function<void()> restacked)
      : root_(root), stacking_(stacking), restacked_(std::move(restacked)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window != root_ || p->atom != stacking_ || pending_) return false;
    pending_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
          pending_ = false;
          if (restacked_) restacked_();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  xcb_window_t root_;
  xcb_atom_t stacking_;
  std::function<void()> restacked_;
  bool pending_ = false;
};

// The child of a window that holds a point of the root (the window system
// counts each window's shape and what lets the pointer through), or none.
xcb_window_t ChildAt(xcb_connection_t* c, xcb_window_t root, xcb_window_t parent, QPoint at) {
  xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
      c,
      xcb_translate_coordinates(c, root, parent, static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())),
      nullptr);
  const xcb_window_t child = r && r->same_screen ? r->child : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
  std::free(r);
  return child;
}

// The topmost of the root's shown children below Above whose rectangle
// holds a point of the root, passing over those in Skip; none when there is
// none.  (Shapes are not asked here.)
xcb_window_t RootChildBelow(xcb_connection_t* c, xcb_window_t root, xcb_window_t above, QPoint at,
                            const std::vector<xcb_window_t>& skip) {
  std::vector<xcb_window_t> stack;  // bottom first
  if (xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
    const xcb_window_t* children = xcb_query_tree_children(r);
    stack.assign(children, children + xcb_query_tree_children_length(r));
    std::free(r);
  }
  const auto from = std::find(stack.begin(), stack.end(), above);
  stack.erase(from, stack.end());
  // Asked together, read from the top down.
  std::vector<xcb_get_window_attributes_cookie_t> shown;
  std::vector<xcb_get_geometry_cookie_t> places;
  for (const xcb_window_t w : stack) {
    shown.push_back(xcb_get_window_attributes(c, w));
    places.push_back(xcb_get_geometry(c, w));
  }
  xcb_window_t found = XCB_WINDOW_NONE;
  for (std::size_t i = stack.size(); i-- > 0;) {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, shown[i], nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, places[i], nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    const bool holds = g && at.x() >= g->x && at.y() >= g->y && at.x() < g->x + g->width + 2 * g->border_width &&
                       at.y() < g->y + g->height + 2 * g->border_width;
    std::free(a);
    std::free(g);
    if (found == XCB_WINDOW_NONE && viewable && holds && std::find(skip.begin(), skip.end(), stack[i]) == skip.end())
      found = stack[i];
  }
  return found;
}

void KeepTaskbarStates() {
  static TTaskbarStateKeeper* keeper = nullptr;
  if (keeper || !QCoreApplication::instance()) return;
  keeper = new TTaskbarStateKeeper;
  QCoreApplication::instance()->installNativeEventFilter(keeper);
}

}  // namespace
#endif

void SetFrameOffers(QWidget* window, const TFrameOffers& offers, bool onlyIfMadeAnew) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow()) return;
  xcb_connection_t* c = Connection();
  if (!c) return;
  const xcb_window_t w = XWindowOf(window);
  QWindow* handle = window->windowHandle();
  if (onlyIfMadeAnew && handle && handle->property("_qx_frame_offers_window").toUInt() == w) return;
  // The Motif hints: which functions the frame offers and which parts it draws.
  enum : std::uint32_t {
    kFunctions = 1,
    kDecorations = 2,
    kFuncResize = 2,
    kFuncMove = 4,
    kFuncMinimise = 8,
    kFuncMaximise = 16,
    kFuncClose = 32,
    kDecorBorder = 2,
    kDecorResizeHandle = 4,
    kDecorTitle = 8,
    kDecorMenu = 16,
    kDecorMinimise = 32,
    kDecorMaximise = 64,
  };
  std::uint32_t hints[5] = {kFunctions | kDecorations, kFuncMove, kDecorBorder | kDecorTitle, 0, 0};
  if (offers.Resize) hints[1] |= kFuncResize, hints[2] |= kDecorResizeHandle;
  if (offers.Minimise) hints[1] |= kFuncMinimise, hints[2] |= kDecorMinimise;
  if (offers.Maximise) hints[1] |= kFuncMaximise, hints[2] |= kDecorMaximise;
  if (offers.Close) hints[1] |= kFuncClose, hints[2] |= kDecorMenu;
  const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
  if (motif == XCB_ATOM_NONE) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
  // Openbox draws a minimise box on any normal window or dialog whatever
  // the Motif hints say; it draws none on a window typed as a torn-off
  // tool bar, which it otherwise frames as a dialog (a caption, a close
  // box, transient for its owner).  Other window managers keep the type
  // they know the window by.
  if (!offers.Minimise && WindowManagerName() == "Openbox") {
    // (Also for the window the window system makes anew for it when its
    // flags change: the type is read when the window is taken on.)
    if (handle) handle->setProperty("_q_xcb_wm_window_type", 0x8);
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE"), toolbar = Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    std::vector<xcb_atom_t> types = States(c, w, type);
    types.erase(std::remove(types.begin(), types.end(), toolbar), types.end());
    types.insert(types.begin(), toolbar);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(types.size()),
                        types.data());
  }
  if (handle) handle->setProperty("_qx_frame_offers_window", static_cast<uint>(w));
  xcb_flush(c);
#else
  (void)window;
  (void)offers;
  (void)onlyIfMadeAnew;
#endif
}

void SetSkipTaskbar(QWidget* window, bool skip) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow()) return;
  xcb_connection_t* c = Connection();
  if (!c) return;
  const xcb_window_t w = XWindowOf(window);
  const xcb_atom_t property = Atom(c, "_NET_WM_STATE"), state = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  if (property == XCB_ATOM_NONE || state == XCB_ATOM_NONE) return;
  // The window's own record: what a window manager reads when it takes the
  // window on, and all there is without one.
  std::vector<xcb_atom_t> states = States(c, w, property);
  states.erase(std::remove(states.begin(), states.end(), state), states.end());
  if (skip) states.push_back(state);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(states.size()), states.data());
  // A window manager keeps the state of the windows it manages: ask it.
  if (window->isVisible()) SendState(c, w, property, state, skip);
  WantedSkip()[w] = skip;
  KeepTaskbarStates();
  xcb_flush(c);
#else
  (void)window;
  (void)skip;
#endif
}

void SetTransientForHint(QWidget* window, QWidget* owner) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
  xcb_connection_t* c = Connection();
  if (!c) return;
  const xcb_window_t w = XWindowOf(window);
  if (owner && owner->isWindow() && owner->testAttribute(Qt::WA_WState_Created)) {
    const xcb_window_t o = XWindowOf(owner);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o);
  } else {
    xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(c);
#else
  (void)window;
  (void)owner;
#endif
}

void SetGivesWay(QWidget* window, bool givesWay) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created) || !window->windowHandle())
    return;
  xcb_connection_t* c = Connection();
  if (!c) return;
  QWindow* handle = window->windowHandle();
  const xcb_window_t w = XWindowOf(window);
  const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE"), state = Atom(c, "_NET_WM_STATE"),
                   above = Atom(c, "_NET_WM_STATE_ABOVE");
  if (type == XCB_ATOM_NONE || state == XCB_ATOM_NONE || above == XCB_ATOM_NONE) return;
  // What it was, kept on its window until it is given back.
  const char* kTypes = "_qx_types_before_giving_way";
  const char* kAbove = "_qx_above_before_giving_way";
  if (givesWay) {
    if (handle->property(kTypes).isValid()) return;
    QVariantList types;
    for (const xcb_atom_t t : States(c, w, type)) types.append(static_cast<uint>(t));
    const std::vector<xcb_atom_t> states = States(c, w, state);
    const bool wasAbove = std::find(states.begin(), states.end(), above) != states.end();
    handle->setProperty(kTypes, types);
    handle->setProperty(kAbove, wasAbove);
    // (The kind first: a window manager reads it again as it learns that
    // the window belongs to none, and may not read it as it changes.)
    const xcb_atom_t normal = Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &normal);
    xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
    if (wasAbove) SendState(c, w, state, above, false);
  } else {
    const QVariant types = handle->property(kTypes);
    if (!types.isValid()) return;
    std::vector<xcb_atom_t> atoms;
    for (const QVariant& t : types.toList()) atoms.push_back(static_cast<xcb_atom_t>(t.toUInt()));
    if (atoms.empty())
      xcb_delete_property(c, w, type);
    else
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(atoms.size()), atoms.data());
    if (handle->property(kAbove).toBool()) SendState(c, w, state, above, true);
    handle->setProperty(kTypes, QVariant());
    handle->setProperty(kAbove, QVariant());
  }
  xcb_flush(c);
#else
  (void)window;
  (void)givesWay;
#endif
}

void WaitForWindowSystem() {
#ifdef QX_HAVE_XCB
  xcb_connection_t* c = Connection();
  if (!c) return;
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
#endif
}

bool HoldsKeysNow(QWidget* window) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return true;
  xcb_connection_t* c = Connection();
  if (!c) return true;
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  if (!reply) return true;
  const bool holds = reply->focus == XWindowOf(window);
  std::free(reply);
  return holds;
#else
  (void)window;
  return true;
#endif
}

bool IconicNow(QWidget* window) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return false;
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_atom_t wmState = Atom(c, "WM_STATE");
  if (wmState == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, XWindowOf(window), wmState, wmState, 0, 2), nullptr);
  bool iconic = false;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    iconic = *static_cast<const std::uint32_t*>(xcb_get_property_value(r)) == 3;  // iconic
  std::free(r);
  return iconic;
#else
  (void)window;
  return false;
#endif
}

void AskIconic(QWidget* window) {
#ifdef QX_HAVE_XCB
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
  xcb_connection_t* c = Connection();
  if (!c) return;
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = XWindowOf(window);
  m.type = Atom(c, "WM_CHANGE_STATE");
  m.data.data32[0] = 3;  // iconic
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
#else
  (void)window;
#endif
}

void WatchWindowManagerStacking(std::function<void()> restacked) {
#ifdef QX_HAVE_XCB
  static TStackingWatch* watch = nullptr;
  xcb_connection_t* c = Connection();
  if (watch || !c || !QCoreApplication::instance()) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t stacking = Atom(c, "_NET_CLIENT_LIST_STACKING");
  if (stacking == XCB_ATOM_NONE) return;
  // The root's property changes reach the program (added to what it asks
  // of the root already).
  std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  if (xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)) {
    mask |= a->your_event_mask;
    std::free(a);
  }
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  watch = new TStackingWatch(root, stacking, std::move(restacked));
  QCoreApplication::instance()->installNativeEventFilter(watch);
#else
  (void)restacked;
#endif
}

QWidget* TopLevelWindowAt(QPoint global) {
  // The program's shown top-level windows, and those it looks through.
  std::vector<QWidget*> windows;
  std::vector<QWidget*> through;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isMinimized()) continue;
    (w->windowFlags().testFlag(Qt::WindowTransparentForInput) ? through : windows).push_back(w);
  }
#ifdef QX_HAVE_XCB
  if (xcb_connection_t* c = Connection()) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QScreen* screen = QGuiApplication::screenAt(global);
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    const QPoint at = (QPointF(global) * ratio).toPoint();
    std::vector<xcb_window_t> skip;
    for (QWidget* w : through)
      if (w->testAttribute(Qt::WA_WState_Created)) skip.push_back(XWindowOf(w));
    // The root's child the window system gives the pointer there; where it
    // is one the program looks through, the one beneath it.
    xcb_window_t top = ChildAt(c, root, root, at);
    if (top != XCB_WINDOW_NONE && std::find(skip.begin(), skip.end(), top) != skip.end())
      top = RootChildBelow(c, root, top, at, skip);
    // Down from there to one of the program's windows (inside a window
    // manager's frame), if the point lies in one.
    for (int depth = 0; top != XCB_WINDOW_NONE && depth < 8; ++depth) {
      for (QWidget* w : windows)
        if (w->testAttribute(Qt::WA_WState_Created) && XWindowOf(w) == top) return w;
      top = ChildAt(c, root, top, at);
    }
    return nullptr;
  }
#endif
  // What the toolkit knows: the window it names at the point; beneath one
  // the program looks through, the active window where it holds the point,
  // else another that does.
  QWidget* at = QApplication::topLevelAt(global);
  if (at == nullptr || std::find(through.begin(), through.end(), at) == through.end()) return at;
  QWidget* beneath = nullptr;
  for (QWidget* w : windows)
    if (w->frameGeometry().contains(global) && (beneath == nullptr || w->isActiveWindow())) beneath = w;
  return beneath;
}

std::vector<QWidget*> InStackingOrder(std::vector<QWidget*> windows) {
#ifdef QX_HAVE_XCB
  xcb_connection_t* c = Connection();
  if (!c) return windows;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // The root's children, bottom first; a window manager's frame stands for
  // the window it holds.
  std::vector<xcb_window_t> stack;
  if (xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
    const xcb_window_t* children = xcb_query_tree_children(r);
    stack.assign(children, children + xcb_query_tree_children_length(r));
    std::free(r);
  }
  auto topAncestor = [&](xcb_window_t w) {
    for (int depth = 0; depth < 8; ++depth) {
      xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
      if (!r) return w;
      const xcb_window_t parent = r->parent;
      std::free(r);
      if (parent == root || parent == XCB_WINDOW_NONE) return w;
      w = parent;
    }
    return w;
  };
  std::vector<std::pair<long, QWidget*>> ranked;
  for (QWidget* w : windows) {
    if (!w || !w->testAttribute(Qt::WA_WState_Created)) continue;
    const xcb_window_t top = topAncestor(XWindowOf(w));
    const auto at = std::find(stack.begin(), stack.end(), top);
    ranked.emplace_back(at == stack.end() ? -1 : static_cast<long>(at - stack.begin()), w);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  windows.clear();
  for (const auto& r : ranked) windows.push_back(r.second);
#endif
  return windows;
}

}  // namespace qx
