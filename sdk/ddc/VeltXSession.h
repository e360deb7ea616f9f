// A connection of our own to the X server for RandR's outputs, CRTCs and gamma ramps, shared by
// the DDC/CI VeltDLL and KrHost. X errors on it are caught instead of ending the process.
#ifndef VELTXSESSION_H
#define VELTXSESSION_H

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string>
#include <vector>

// Frees an X-allocated record when its holder goes out of scope.
template <auto Free>
struct VeltXFreer {
  template <typename T>
  void operator()(T* record) const {
    Free(record);
  }
};
using VeltScreenResources = std::unique_ptr<XRRScreenResources, VeltXFreer<XRRFreeScreenResources>>;
using VeltOutputInfo = std::unique_ptr<XRROutputInfo, VeltXFreer<XRRFreeOutputInfo>>;
using VeltCrtcGamma = std::unique_ptr<XRRCrtcGamma, VeltXFreer<XRRFreeGamma>>;

// A connection from XOpenDisplay(nullptr). While it is open, Xlib's error handler keeps the first
// error on this connection and passes errors on other connections to the handler that was in place
// before, which it puts back when the session ends. The handler is process-wide, so only one
// session may be open at a time: the SDK serialises its calls with one lock, and KrHost has one
// thread.
class VeltXSession {
 public:
  VeltXSession();
  ~VeltXSession();
  VeltXSession(const VeltXSession&) = delete;
  VeltXSession& operator=(const VeltXSession&) = delete;

  // False, with one line in *problem, without a server or without RandR 1.3 on it; `purpose`
  // completes the line, e.g. "loading a CRTC's gamma ramp".
  bool Ready(const std::string& purpose, std::string* problem) const;

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // The first X error of the session as text, e.g. "X error 8 (BadMatch ...)", once every request
  // sent so far has been answered; empty when there was none.
  std::string FirstError() const;

  // The first 128 bytes of the output's EDID property; empty when it has none (or a shorter one).
  std::vector<unsigned char> OutputEdid(RROutput output) const;

 private:
  XErrorHandler previous_;
  Display* display_ = nullptr;
};

#endif  // VELTXSESSION_H
