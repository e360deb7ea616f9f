// The displays and their gamma ramps through XRandR, on a connection of our own.
#include "KrHostDisplays.h"

#include "KrHostEdid.h"
#include "KrHostRamp.h"
#include "VeltGammaRamp.h"
#include "VeltXSession.h"

#include <algorithm>

namespace
{
// An output with a CRTC, and that CRTC.
struct DrivenOutput
{
    RROutput output;
    RRCrtc crtc;
    std::string name;
};

// In the server's order.
std::vector<DrivenOutput> DrivenOutputs(const VeltXSession& x)
{
    // A failed request leaves resources false, and the loop then yields an empty list instead of
    // reading through it.
    const VeltScreenResources resources(XRRGetScreenResourcesCurrent(x.display(), x.root()));
    std::vector<DrivenOutput> outputs;
    for (int i = 0; resources && i < resources->noutput; ++i)
    {
        // Outputs without a CRTC are skipped; the name is copied as nameLen bytes, so it does not
        // rely on a terminating zero.
        const VeltOutputInfo info(XRRGetOutputInfo(x.display(), resources.get(), resources->outputs[i]));
        if (info && info->crtc != None)
            outputs.push_back({resources->outputs[i], info->crtc, std::string(info->name, info->nameLen)});
    }
    return outputs;
}

// True, with the line in *problem, when the server answered any request with an error.
bool CaughtXError(const VeltXSession& x, const std::string& doing, std::string* problem)
{
    const std::string error = x.FirstError();
    if (error.empty())
        return false;
    *problem = "the X server answered with " + error + " while " + doing;
    return true;
}
}

bool KrHostReadsDisplays()
{
    return true;
}

std::vector<KrHostDisplay> KrListDisplays(std::string* problem)
{
    const VeltXSession x;
    if (!x.Ready("listing the displays", problem))
        return {};
    // This is None when no primary is set, and then no display is marked primary.
    const RROutput primary = XRRGetOutputPrimary(x.display(), x.root());
    std::vector<KrHostDisplay> displays;
    for (const DrivenOutput& driven : DrivenOutputs(x))
    {
        KrHostDisplay display;
        display.output = driven.name;
        display.primary = driven.output == primary;
        display.edid = x.OutputEdid(driven.output);
        const KrEdidNames names = KrReadEdidNames(display.edid);
        display.maker = names.maker;
        display.model = names.model;
        display.serial = names.serial;
        display.rampSize = XRRGetCrtcGammaSize(x.display(), driven.crtc);
        displays.push_back(display);
    }
    // X errors are checked once, after all the requests, so an error in any of them discards the
    // whole list instead of returning a partial one.
    if (CaughtXError(x, "listing the displays", problem))
        return {};
    if (displays.empty())
        *problem = "the X server drives no display (no output has a CRTC)";
    // Moves the primary to the front and keeps the server's order for the rest, then numbers them:
    // outputs A, B (primary), C become B, A, C with indexes 0, 1, 2.
    std::stable_partition(displays.begin(), displays.end(), [](const KrHostDisplay& display) { return display.primary; });
    for (std::size_t i = 0; i < displays.size(); ++i)
        displays[i].index = int(i);
    return displays;
}

bool KrReadDisplayRamp(const KrHostDisplay& display, KrHostTables* tables, std::string* problem)
{
    const VeltXSession x;
    const std::string reading = "reading the gamma ramp of " + display.output;
    if (!x.Ready(reading, problem))
        return false;
    // Each call opens its own session and finds the output again by name, because the display may
    // have been listed on an earlier connection.
    const std::vector<DrivenOutput> outputs = DrivenOutputs(x);
    const auto driven = std::find_if(outputs.begin(), outputs.end(),
                                     [&](const DrivenOutput& output) { return output.name == display.output; });
    if (driven == outputs.end())
    {
        // An X error caught while listing takes precedence over the generic message.
        if (!CaughtXError(x, reading, problem))
            *problem = "X output " + display.output + " is gone or switched off: no CRTC drives it";
        return false;
    }
    const VeltCrtcGamma gamma(XRRGetCrtcGamma(x.display(), driven->crtc));
    if (CaughtXError(x, reading, problem))
        return false;
    // Reading the ramp between its entries by straight lines needs at least two entries.
    if (!gamma || gamma->size < 2)
    {
        *problem = "the CRTC driving X output " + display.output + " has no gamma ramp";
        return false;
    }
    const unsigned short* const channels[3] = {gamma->red, gamma->green, gamma->blue};
    for (int c = 0; c < 3; ++c)
        (*tables)[c] = KrRampLevels(std::vector<unsigned short>(channels[c], channels[c] + gamma->size));
    return true;
}

KrHostTables KrAsRampHolds(const KrHostTables& tables, int rampSize)
{
    KrHostTables held{};
    for (int channel = 0; channel < 3; ++channel)
    {
        // The tables are narrowed to float to build a ramp of rampSize entries, and that ramp is
        // read back at the 256 levels, so the result shows the ramp's rounding.
        float table[kHostLevels];
        for (int i = 0; i < kHostLevels; ++i)
            table[i] = float(tables[channel][i]);
        held[channel] = KrRampLevels(VeltRampFromTable(table, rampSize));
    }
    return held;
}

int KrCountPluginDisplays()
{
    const VeltXSession x;
    std::string problem;
    int major = 0;
    int minor = 0;
    // XRRGetMonitors needs RandR 1.5, so any 1.x below 5 returns 0. A session that is not ready
    // also returns 0, and its problem text is dropped.
    if (!x.Ready("counting the monitors", &problem) || !XRRQueryVersion(x.display(), &major, &minor) ||
        (major == 1 && minor < 5))
        return 0;
    int count = 0;
    // Only the count is used; the monitor list is freed at once.
    XRRMonitorInfo* monitors = XRRGetMonitors(x.display(), x.root(), True, &count);
    if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    // Any X error makes the count 0.
    return x.FirstError().empty() ? count : 0;
}
