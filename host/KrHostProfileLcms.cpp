// ICC profiles read with Little CMS.
#include "KrHostCurves.h"

#include <lcms2.h>

#include <memory>

namespace
{
struct ProfileCloser
{
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
}

bool KrHostReadsProfiles()
{
    return true;
}

KrHostTables KrReadProfileCurves(const std::string& path)
{
    const std::unique_ptr<void, ProfileCloser> profile(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (profile == nullptr)
        throw KrHostInputError("cannot read the ICC profile " + path);
    const auto* curves = static_cast<cmsToneCurve* const*>(cmsReadTag(profile.get(), cmsSigVcgtTag));
    if (curves == nullptr)
        throw KrHostInputError("the ICC profile " + path + " has no calibration curves (no 'vcgt' tag)");
    KrHostTables tables{};
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            tables[channel][i] = cmsEvalToneCurveFloat(curves[channel], cmsFloat32Number(KrHostLevel(i)));
    return tables;
}
