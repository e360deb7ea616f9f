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

void WriteTestProfileWithGreenRange(const std::string& path, double greenMin, double greenMax)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    ASSERT_NE(profile, nullptr);
    // Parametric curves of type 5 with gamma 1, (a x + b)^g + e, which Little CMS writes as a
    // 'vcgt' formula (gamma, min, max) with min = e and max = a + e.
    const auto curve = [](double minimum, double maximum) {
        const cmsFloat64Number parameters[7] = {1.0, maximum - minimum, 0.0, 0.0, 0.0, minimum, 0.0};
        return cmsBuildParametricToneCurve(nullptr, 5, parameters);
    };
    cmsToneCurve* curves[3] = {curve(0.0, 1.0), curve(greenMin, greenMax), curve(0.0, 1.0)};
    EXPECT_TRUE(cmsWriteTag(profile, cmsSigVcgtTag, curves));
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsFreeToneCurveTriple(curves);
    cmsCloseProfile(profile);
}
