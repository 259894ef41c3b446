#include "window_road/xdnd_drop.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tolvana::window_road {
namespace {

constexpr long OurVersion = 5;

// The XdndAware version of `window`, 0 when it is not aware.
long AwareVersion(XDisplay& x, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long version = 0;
  if (XGetWindowProperty(x.display(), window, x.AtomOf("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data && type == XA_ATOM && format == 32 && count == 1)
    version = static_cast<long>(*reinterpret_cast<Atom*>(data));
  if (data) XFree(data);
  return version;
}

// The outermost XdndAware window under the point, going down from the root.
Window TargetAt(XDisplay& x, int rootX, int rootY, long& version) {
  Window window = x.root();
  for (;;) {
    int innerX = 0, innerY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(x.display(), x.root(), window, rootX, rootY, &innerX, &innerY, &child) || !child)
      return 0;
    window = child;
    version = AwareVersion(x, window);
    if (version > 0) return window;
  }
}

void Send(XDisplay& x, Window target, const char* message, long l0, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = x.AtomOf(message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(x.display(), target, False, NoEventMask, &event);
  XFlush(x.display());
}

bool IsMessage(XDisplay& x, const XEvent& event, const char* message) {
  return event.type == ClientMessage && event.xclient.message_type == x.AtomOf(message);
}

// Puts the list into the property the target named and tells it so.
void AnswerRequest(XDisplay& x, const XSelectionRequestEvent& request, Atom uriListType, const std::string& uriList) {
  if (request.target != uriListType || request.property == None) {
    x.Refuse(request);
    return;
  }
  XChangeProperty(x.display(), request.requestor, request.property, uriListType, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = request.property;
  reply.xselection.time = request.time;
  XSendEvent(x.display(), request.requestor, False, NoEventMask, &reply);
  XFlush(x.display());
}

// A window of the drag, which owns XdndSelection while it lives.
class DragWindow {
 public:
  explicit DragWindow(XDisplay& x) : x_(x) {
    window_ = XCreateSimpleWindow(x.display(), x.root(), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x.display(), x.AtomOf("XdndSelection"), window_, CurrentTime);
    XSync(x.display(), False);
  }
  ~DragWindow() {
    XDestroyWindow(x_.display(), window_);
    XSync(x_.display(), False);
  }
  DragWindow(const DragWindow&) = delete;
  DragWindow& operator=(const DragWindow&) = delete;
  Window id() const { return window_; }
  bool ownsSelection() { return XGetSelectionOwner(x_.display(), x_.AtomOf("XdndSelection")) == window_; }

 private:
  XDisplay& x_;
  Window window_ = 0;
};

}  // namespace

std::string FileUriList(const std::string& path) {
  std::string uri = "file://";
  for (const unsigned char ch : path) {
    if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      uri += static_cast<char>(ch);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", ch);
      uri += escaped;
    }
  }
  return uri + "\r\n";
}

bool DropUriList(XDisplay& x, int rootX, int rootY, const std::string& uriList, std::string& failure,
                 const testing::WorkBound& bound) {
  long targetVersion = 0;
  const Window target = TargetAt(x, rootX, rootY, targetVersion);
  if (!target) {
    failure = "no XdndAware window at the drop point";
    return false;
  }
  DragWindow drag(x);
  if (!drag.ownsSelection()) {
    failure = "the drag could not own XdndSelection";
    return false;
  }
  const long version = std::min(OurVersion, targetVersion);
  const Atom uriListType = x.AtomOf("text/uri-list");
  const long copy = static_cast<long>(x.AtomOf("XdndActionCopy"));
  const long source = static_cast<long>(drag.id());

  // Up to three types travel in the enter message itself.
  Send(x, target, "XdndEnter", source, version << 24, static_cast<long>(uriListType), 0, 0);
  Send(x, target, "XdndPosition", source, 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime, copy);
  bool status = false, accepted = false;
  const auto statusCame = [&](const XEvent& event) {
    if (!IsMessage(x, event, "XdndStatus") || event.xclient.window != drag.id()) return false;
    status = true;
    accepted = (event.xclient.data.l[1] & 1) != 0;
    return true;
  };
  if (!x.Pump(
          statusCame, [&] { return status; }, bound)) {
    Send(x, target, "XdndLeave", source, 0, 0, 0, 0);
    failure = "the target never answered the position with XdndStatus: " + bound.Why();
    return false;
  }
  if (!accepted) {
    Send(x, target, "XdndLeave", source, 0, 0, 0, 0);
    failure = "the target refused the drag at the drop point";
    return false;
  }

  Send(x, target, "XdndDrop", source, 0, CurrentTime, 0, 0);
  bool requested = false, finished = false;
  const auto dropSteps = [&](const XEvent& event) {
    if (event.type == SelectionRequest && event.xselectionrequest.owner == drag.id()) {
      requested = true;
      AnswerRequest(x, event.xselectionrequest, uriListType, uriList);
      return true;
    }
    if (IsMessage(x, event, "XdndFinished") && event.xclient.window == drag.id()) {
      finished = true;
      return true;
    }
    return false;
  };
  if (!x.Pump(
          dropSteps, [&] { return finished; }, bound)) {
    failure = requested ? "the target took the list but never sent XdndFinished"
                        : "the target never asked for the dropped list";
    failure += ": " + bound.Why();
    return false;
  }
  if (!requested) {
    failure = "the target finished the drop without asking for the list";
    return false;
  }
  return true;
}

}  // namespace tolvana::window_road
