// ICC profiles read with Little CMS.
#include "KrHostCurves.h"
#include "KrHostLcmsContext.h"

#include <lcms2.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Lets unique_ptr<void> close a Little CMS profile handle.
struct ProfileCloser
{
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};

struct FileClose
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
}

bool KrHostReadsProfiles()
{
    return true;
}

KrHostTables KrReadProfileCurves(const std::string& path)
{
    const std::string unreadable = "cannot read the ICC profile " + path + ": ";
    // The system's reason for a file that cannot be opened, rather than Little CMS's "not found".
    {
        // errno is cleared so strerror reports fopen's own cause. The file is closed at the end of
        // this block, before Little CMS opens the path itself.
        errno = 0;
        const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
        if (file == nullptr)
            throw KrHostInputError(unreadable + std::strerror(errno));
    }
    // A context of this call's own, so the first error Little CMS reports while opening or reading
    // the profile can go into the message.
    KrHostLcmsContext context;
    if (context.Get() == nullptr)
        throw KrHostInputError(unreadable + "Little CMS has no memory for it");
    const std::unique_ptr<void, ProfileCloser> profile(cmsOpenProfileFromFileTHR(context.Get(), path.c_str(), "r"));
    if (profile == nullptr)
        throw KrHostInputError(unreadable + (context.HasError() ? context.FirstError() : "Little CMS refused it"));
    if (!cmsIsTag(profile.get(), cmsSigVcgtTag))
        throw KrHostInputError("the ICC profile " + path + " has no calibration curves (no 'vcgt' tag)");
    // The 'vcgt' tag is read as three tone curves: red, green and blue. A missing curve is refused
    // instead of being sampled.
    const auto* curves = static_cast<cmsToneCurve* const*>(cmsReadTag(profile.get(), cmsSigVcgtTag));
    if (curves == nullptr || curves[0] == nullptr || curves[1] == nullptr || curves[2] == nullptr)
        throw KrHostInputError(unreadable + "its 'vcgt' tag: " +
                               (context.HasError() ? context.FirstError() : "Little CMS cannot read it"));
    KrHostTables tables{};
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
        {
            // Sampled at level i as a fraction: level 128 is 128/255, about 0.502.
            const double value = cmsEvalToneCurveFloat(curves[channel], cmsFloat32Number(KrHostLevel(i)));
            // Checked before storing, so a bad sample throws with its channel and level instead of
            // returning partial tables.
            if (!std::isfinite(value) || value < 0.0 || value > 1.0)
                throw KrHostInputError("the ICC profile " + path + ": its 'vcgt' curve for " + kHostChannelNames[channel] +
                                       " is " + Number(value) + " at level " + std::to_string(i) +
                                       (std::isfinite(value) ? ", outside 0 to 1" : ", not a finite number"));
            tables[channel][i] = value;
        }
    return tables;
}
