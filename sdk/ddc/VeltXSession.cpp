/*
 * Implements the X session. The constructor swaps in a process-wide error handler and then opens
 * the display. The handler stores the first error code seen on that display in file-level globals,
 * and the destructor undoes both steps in reverse order. Ready, FirstError and OutputEdid all work
 * on that one connection, so Ready should succeed before the other two are used.
 */
#include "VeltXSession.h"

#include "VeltDdcBus.h"

#include <utility>

namespace {

constexpr std::pair<int, int> kRandrNeeded{1, 3};  // screen resources without probing outputs

using XData = std::unique_ptr<unsigned char, VeltXFreer<XFree>>;

// The session's connection and what its handler caught; see VeltXSession.
int gFirstXError = Success;
Display* gSessionDisplay = nullptr;
XErrorHandler gPreviousHandler = nullptr;

// Errors on other connections go to the handler that was installed before, or are dropped when
// there was none. Later errors on the session's own connection never replace the first one.
int KeepFirstXError(Display* display, XErrorEvent* event) {
  if (display != gSessionDisplay) return gPreviousHandler ? gPreviousHandler(display, event) : 0;
  if (gFirstXError == Success) gFirstXError = event->error_code;
  return 0;
}

// {0, 0} without the extension. The core protocol is asked first: libXrandr never frees the
// record it keeps for a display whose server lacks RandR.
std::pair<int, int> RandrVersion(Display* display) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  std::pair<int, int> version{0, 0};
  if (!XQueryExtension(display, RANDR_NAME, &opcode, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &version.first, &version.second)) {
    return {0, 0};
  }
  return version;
}

}  // namespace

// The handler goes in before XOpenDisplay, and the stored error is cleared, so each session starts
// with no error recorded.
VeltXSession::VeltXSession() : previous_(XSetErrorHandler(KeepFirstXError)) {
  gPreviousHandler = previous_;
  gFirstXError = Success;
  display_ = XOpenDisplay(nullptr);
  gSessionDisplay = display_;
}

VeltXSession::~VeltXSession() {
  // Closing flushes queued requests, whose errors must still land in our handler.
  if (display_ != nullptr) XCloseDisplay(display_);
  // The display is forgotten before the old handler is restored, so a later session cannot receive
  // errors from this connection.
  gSessionDisplay = nullptr;
  XSetErrorHandler(previous_);
}

bool VeltXSession::Ready(const std::string& purpose, std::string* problem) const {
  if (display_ == nullptr) {
    *problem = "no X server (DISPLAY is unset or cannot be opened): " + purpose + " needs an X session";
    return false;
  }
  const std::pair<int, int> randr = RandrVersion(display_);
  // The pair compares lexicographically: 1.2 fails, while 1.3 and 2.0 pass. A server without RandR
  // gives {0, 0}.
  if (randr >= kRandrNeeded) return true;
  const std::string offered = randr.first == 0 ? std::string("the X server has no RandR extension")
                                               : "the X server offers RandR " + std::to_string(randr.first) +
                                                     "." + std::to_string(randr.second);
  *problem = offered + ": " + purpose + " needs RandR 1.3 or later";
  return false;
}

std::string VeltXSession::FirstError() const {
  // XSync waits until every request sent so far has been answered, so any error they caused has
  // already reached the handler. It needs an open display.
  XSync(display_, False);
  if (gFirstXError == Success) return "";
  char text[256] = "";
  XGetErrorText(display_, gFirstXError, text, sizeof text);
  return "X error " + std::to_string(gFirstXError) + " (" + text + ")";
}

std::vector<unsigned char> VeltXSession::OutputEdid(RROutput output) const {
  // With only_if_exists set, a missing atom means no output carries an EDID property, and nothing
  // is created on the server.
  const Atom edidAtom = XInternAtom(display_, "EDID", True);
  if (edidAtom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units.
  const int status = XRRGetOutputProperty(display_, output, edidAtom, 0, kVeltEdidSize / 4, False, False,
                                          AnyPropertyType, &type, &format, &count, &remaining, &data);
  // The holder frees the returned data on every path out, including the early return below.
  const XData held(data);
  // With format 8 the count is in bytes, so an EDID shorter than kVeltEdidSize is rejected rather
  // than padded.
  if (status != Success || data == nullptr || format != 8 || count < kVeltEdidSize) return {};
  return std::vector<unsigned char>(data, data + kVeltEdidSize);
}
