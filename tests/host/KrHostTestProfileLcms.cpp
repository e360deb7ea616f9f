#include "KrHostTestProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

void WriteTestProfile(const std::string& path, bool withCurves)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    ASSERT_NE(profile, nullptr);
    cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, kProfileGammas[0]), cmsBuildGamma(nullptr, kProfileGammas[1]),
                               cmsBuildGamma(nullptr, kProfileGammas[2])};
    if (withCurves)
    {
        EXPECT_TRUE(cmsWriteTag(profile, cmsSigVcgtTag, curves));
    }
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsFreeToneCurveTriple(curves);
    cmsCloseProfile(profile);
}
