#include "VeltGammaRamp.h"

#include "VeltXSession.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {


const char kLoading[] = "loading the calibration tables into the graphics card's gamma ramp";

// True, with the line in *problem, when the server answered any request of the session with an
// error: that is then the cause of whatever went wrong.
bool CaughtXError(const VeltXSession& x, std::string* problem) {
  const std::string error = x.FirstError();
  if (error.empty()) return false;
  *problem = "the X server answered with " + error + " while the gamma ramp was being loaded";
  return true;
}

// A failed upload, unless an X error explains it better.
VeltRampResult Fail(const VeltXSession& x, VeltRampResult result, std::string line,
                    std::string* problem) {
  if (CaughtXError(x, problem)) return VeltRampResult::kRefused;
  *problem = std::move(line);
  return result;
}

// The CRTC that drives the display, or None with the reason in *why.
RRCrtc FindCrtc(const VeltXSession& x, XRRScreenResources* resources,
                const std::vector<unsigned char>& edid, int displayIndex, std::string* why) {
  std::set<RRCrtc> activeCrtcs;
  std::set<RRCrtc> matchingCrtcs;
  std::string switchedOffMatch;
  bool otherMonitorShown = false;  // an active output shows an EDID, not this monitor's
  for (int i = 0; i < resources->noutput; ++i) {
    const RROutput output = resources->outputs[i];
    const VeltOutputInfo info(XRRGetOutputInfo(x.display(), resources, output));
    if (!info) continue;
    if (info->crtc != None) activeCrtcs.insert(info->crtc);
    if (edid.empty()) continue;
    const std::vector<unsigned char> shown = x.OutputEdid(output);
    if (shown != edid) {
      otherMonitorShown = otherMonitorShown || (info->crtc != None && !shown.empty());
      continue;
    }
    if (info->crtc != None) {
      matchingCrtcs.insert(info->crtc);
    } else {
      switchedOffMatch = info->name;
    }
  }

  const std::string target = "display " + std::to_string(displayIndex);
  if (matchingCrtcs.size() == 1) return *matchingCrtcs.begin();
  if (matchingCrtcs.size() > 1) {
    // Identical monitors: loading either ramp could calibrate the wrong one.
    *why = std::to_string(matchingCrtcs.size()) +
           " X outputs on different CRTCs show this monitor's EDID: cannot tell which one drives " +
           target;
    return None;
  }
  if (!switchedOffMatch.empty()) {
    // The monitor is known to be elsewhere, so the single-CRTC guess would hit another one.
    *why = "X output " + switchedOffMatch + " shows this monitor's EDID but is switched off: " +
           target + " has no CRTC to take its gamma ramp";
    return None;
  }
  const std::string unmatched =
      edid.empty() ? "the monitor's EDID is unknown" : "no X output shows this monitor's EDID";
  if (displayIndex != 0) {
    *why = unmatched + ": cannot tell which CRTC drives " + target +
           " (only display 0 may take the screen's one CRTC)";
    return None;
  }
  if (otherMonitorShown) {
    // The one CRTC drives a monitor the server knows, and it is another one.
    *why = unmatched + " and the X outputs show other monitors: cannot tell which CRTC drives " + target;
    return None;
  }
  if (activeCrtcs.size() == 1) return *activeCrtcs.begin();
  *why = unmatched + " and the screen drives " + std::to_string(activeCrtcs.size()) +
         " CRTCs: cannot tell which one drives " + target;
  return None;
}

}  // namespace

VeltRampResult VeltLoadGammaRamp(const std::vector<unsigned char>& edid, int display,
                                 const float* const tables[3], std::string* problem) {
  const VeltXSession x;
  if (!x.Ready(kLoading, problem)) return VeltRampResult::kNoServer;

  const VeltScreenResources resources(XRRGetScreenResourcesCurrent(x.display(), x.root()));
  if (!resources) {
    return Fail(x, VeltRampResult::kNoCrtc, "the X server lists no screen resources", problem);
  }
  std::string why;
  const RRCrtc crtc = FindCrtc(x, resources.get(), edid, display, &why);
  if (crtc == None) return Fail(x, VeltRampResult::kNoCrtc, why, problem);

  const int size = XRRGetCrtcGammaSize(x.display(), crtc);
  if (size < 2) {
    return Fail(x, VeltRampResult::kNoCrtc,
                "CRTC " + std::to_string(crtc) + " has no gamma ramp (size " +
                    std::to_string(size) + ")",
                problem);
  }
  const VeltCrtcGamma gamma(XRRAllocGamma(size));
  if (!gamma) {
    *problem = "no memory for a gamma ramp of " + std::to_string(size) + " entries";
    return VeltRampResult::kRefused;
  }
  unsigned short* const channels[3] = {gamma->red, gamma->green, gamma->blue};
  for (int c = 0; c < 3; ++c) {
    const std::vector<unsigned short> ramp = VeltRampFromTable(tables[c], size);
    std::copy(ramp.begin(), ramp.end(), channels[c]);
  }
  XRRSetCrtcGamma(x.display(), crtc, gamma.get());

  if (CaughtXError(x, problem)) return VeltRampResult::kRefused;
  return VeltRampResult::kLoaded;
}

std::vector<unsigned char> VeltPrimaryOutputEdid() {
  const VeltXSession x;
  std::string unused;
  if (!x.Ready("reading the primary output's EDID", &unused)) return {};
  const RROutput primary = XRRGetOutputPrimary(x.display(), x.root());
  if (primary == None) return {};
  std::vector<unsigned char> edid = x.OutputEdid(primary);
  // An answer cut short by an X error is no EDID.
  if (!x.FirstError().empty()) return {};
  return edid;
}
