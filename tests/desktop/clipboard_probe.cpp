// Another program's clipboard for the desktop test: a small X client that
// takes the CLIPBOARD selection (or the one named, such as PRIMARY: the text
// the user last selected) with a text offered as one type, answers so many
// selection requests (each counts, the request for its list of types too),
// and quits, its window and connection going with it: as a program that
// served its last request.
//   qx_desktop_clipboard_probe <text> <type> <requests> [<selection>]   (the display from DISPLAY)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const std::string text = argv[1];
  const int requests = std::atoi(argv[3]);
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 1;
  const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(dpy, argc == 5 ? argv[4] : "CLIPBOARD", False);
  const Atom targets = XInternAtom(dpy, "TARGETS", False);
  const Atom type = XInternAtom(dpy, argv[2], False);
  XSetSelectionOwner(dpy, clipboard, window, CurrentTime);
  XSync(dpy, False);
  if (XGetSelectionOwner(dpy, clipboard) != window) return 1;
  for (int served = 0; served < requests;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == SelectionClear) break;  // another program took the clipboard
    if (e.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.display = dpy;
    answer.requestor = r.requestor;
    answer.selection = r.selection;
    answer.target = r.target;
    answer.time = r.time;
    answer.property = r.property != None ? r.property : r.target;
    if (r.target == targets) {
      const Atom list[] = {targets, type};
      XChangeProperty(dpy, r.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 2);
    } else if (r.target == type) {
      XChangeProperty(dpy, r.requestor, answer.property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    } else {
      answer.property = None;  // a type it does not offer
    }
    XSendEvent(dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(dpy);
    ++served;
  }
  XDestroyWindow(dpy, window);
  XCloseDisplay(dpy);
  return 0;
}
