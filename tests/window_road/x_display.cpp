#include "window_road/x_display.h"

#include <X11/Xutil.h>
#include <poll.h>

namespace tolvana::window_road {

XDisplay::XDisplay() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  root_ = DefaultRootWindow(display_);
  helper_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
  XSync(display_, False);
}

XDisplay::~XDisplay() {
  if (display_) XCloseDisplay(display_);
}

std::string XDisplay::TitleOf(Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display_, window, AtomOf("_NET_WM_NAME"), 0, 1024, False, AtomOf("UTF8_STRING"), &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display_, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

std::vector<TopWindow> XDisplay::Windows(const std::string& prefix) {
  std::vector<TopWindow> found;
  Window parent = 0, rootReturn = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    TopWindow window;
    window.id = children[i];
    window.title = TitleOf(children[i]);
    if (window.title.compare(0, prefix.size(), prefix) != 0) continue;
    Window child = 0;
    XTranslateCoordinates(display_, children[i], root_, 0, 0, &window.x, &window.y, &child);
    window.w = attributes.width;
    window.h = attributes.height;
    found.push_back(window);
  }
  if (children) XFree(children);
  return found;
}

::testing::AssertionResult XDisplay::WaitForWindow(const std::string& prefix, const testing::WorkBound& bound,
                                                   TopWindow& found,
                                                   const std::function<bool(const TopWindow&)>& fits) {
  return testing::Eventually(
      [&] {
        for (const TopWindow& window : Windows(prefix))
          if (!fits || fits(window)) {
            found = window;
            return true;
          }
        return false;
      },
      bound);
}

::testing::AssertionResult XDisplay::WaitForNoWindow(const std::string& prefix, const testing::WorkBound& bound) {
  return testing::Eventually([&] { return Windows(prefix).empty(); }, bound);
}

std::vector<std::uint32_t> XDisplay::Capture(int x, int y, int w, int h) {
  std::vector<std::uint32_t> pixels;
  XImage* image =
      XGetImage(display_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(w) * h);
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column)
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

void XDisplay::Refuse(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

bool XDisplay::Pump(const std::function<bool(const XEvent&)>& handle, const std::function<bool()>& done,
                    const testing::WorkBound& bound) {
  XFlush(display_);
  for (;;) {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      const bool taken = handle(event);
      if (!taken && event.type == SelectionRequest) Refuse(event.xselectionrequest);
    }
    if (done()) return true;
    if (bound.Over()) return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, 100);
  }
}

bool XDisplay::CopiedText(const std::function<void()>& copy, std::string& text, std::string& failure,
                          const testing::WorkBound& copied, const testing::WorkBound& answered) {
  const Atom clipboard = AtomOf("CLIPBOARD"), utf8 = AtomOf("UTF8_STRING"), into = AtomOf("TOLVANA_TEST_COPY");
  XSetSelectionOwner(display_, clipboard, helper_, CurrentTime);
  XSync(display_, False);
  copy();
  const auto ignore = [](const XEvent&) { return false; };
  if (!Pump(
          ignore, [&] { return XGetSelectionOwner(display_, clipboard) != helper_; }, copied)) {
    failure = "nothing was copied to the clipboard: " + copied.Why();
    return false;
  }
  XDeleteProperty(display_, helper_, into);
  XConvertSelection(display_, clipboard, utf8, into, helper_, CurrentTime);
  bool replied = false, given = false;
  const auto notified = [&](const XEvent& event) {
    if (event.type != SelectionNotify || event.xselection.selection != clipboard) return false;
    replied = true;
    given = event.xselection.property != None;
    return true;
  };
  if (!Pump(
          notified, [&] { return replied; }, answered)) {
    failure = "the clipboard's owner did not answer: " + answered.Why();
    return false;
  }
  if (!given) {
    failure = "the clipboard's owner had no text";
    return false;
  }
  text.clear();
  long offset = 0;
  for (;;) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, helper_, into, offset, 1 << 20, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
      failure = "the copied text could not be read";
      return false;
    }
    if (data && format == 8) text.append(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    offset += static_cast<long>(count / 4);
    if (after == 0 || format != 8) break;
  }
  XDeleteProperty(display_, helper_, into);
  return true;
}

void XDisplay::AskToClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomOf("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(AtomOf("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

}  // namespace tolvana::window_road
