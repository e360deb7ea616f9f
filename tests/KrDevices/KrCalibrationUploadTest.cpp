/*
 * Tests how KrVeltDevice turns an RGB transform into per-channel tables and uploads them to the
 * emulated monitor. ScriptedTransform answers each sampled grey level and records the order and
 * the vector of the calls. RecordWait stands in for the platform sleeper, so waits are recorded
 * instead of slept. Uploaded reads back what the emulator holds, and the fixture's journal and log
 * show the monitor calls. Along with the values expected after clamping, the rising rule and the
 * base gamma, the tests cover the brightness read-back and save, failing uploads, rejected
 * non-finite values, and the builders KrBuildPlainTables and KrBuildGammaTables.
 */
#include "KrDeviceTestSupport.h"

#include "../KrCore/KrExpectError.h"
#include "KrColor/KrColorSpace.h"
#include "KrCore/KrError.h"
#include "KrDevices/KrCalibrationTables.h"
#include "KrDevices/KrVeltDevice.h"
#include "KrMath/KrColorLinearization.h"
#include "KrMath/KrTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kLevels = KrCalibrationTables::kLevels;
const char* const kChannelNames[] = {"red", "green", "blue"};

// Component channel of the transform's answer for a grey level.
using Component = std::function<double(int level, int channel)>;

// Answers component() for each level and remembers what it was given, so tests see the order
// of the calls and the vector they arrive on.
class ScriptedTransform : public KrTrafo
{
public:
    explicit ScriptedTransform(Component component) : component(std::move(component)) {}

    void TransformInto(const KrVectorData& in, KrVectorData& out) const override
    {
        // The first component is taken as the level that was sampled, so the tests can check that
        // levels arrive in ascending order.
        levels.push_back(in.Get(0));
        // Stays true only while every call passes one object as both in and out, and the same
        // object as all earlier calls, i.e. the caller reuses a single vector in place.
        sameVector = sameVector && &in == &out && (vector == nullptr || vector == &in);
        vector = &in;
        EXPECT_EQ(in.GetSize(), 3);
        EXPECT_EQ(in.GetType(), KrSignature("RGB "));
        const int level = static_cast<int>(in.Get(0));
        for (int channel = 0; channel < 3; ++channel)
        {
            // Each input component is checked before its own slot is overwritten, which matters
            // because in and out can be the same vector.
            EXPECT_EQ(in.Get(channel), level);
            out.At(channel) = component(level, channel);
        }
    }

    Component component;
    // Mutable because TransformInto is const but has to record what it was given.
    mutable std::vector<double> levels;
    mutable bool sameVector = true;
    mutable const KrVectorData* vector = nullptr;
};

// Waits asked of the platform while a test runs; nothing sleeps.
std::vector<int64_t> waits;

void RecordWait(int64_t milliseconds)
{
    waits.push_back(milliseconds);
}

double Identity(int level, int)
{
    return level;
}

class GammaDevice : public KrVeltDevice
{
public:
    double Brightness() const { return brightness; }
    void SetBaseGamma(const char* gamma) { SetNamedParameter("SetBaseGamma", gamma, nullptr, 0); }
};

class KrCalibrationUploadTest : public KrDeviceTest
{
protected:
    void SetUp() override
    {
        KrDeviceTest::SetUp();
        waits.clear();
        // Waits from earlier tests are dropped, and the previous sleeper is kept so TearDown can
        // put it back before the base fixture tears down.
        previousSleeper = KrPlatformSetSleeper(RecordWait);
    }

    void TearDown() override
    {
        KrPlatformSetSleeper(previousSleeper);
        KrDeviceTest::TearDown();
    }

    // The table the monitor holds for the calibration mode; empty when none was loaded.
    static std::vector<float> Uploaded(int channel)
    {
        std::vector<float> table(kLevels);
        // The 4 in the key matches the mode argument 4 of the Set_RGB_LUT and
        // SaveBrightnessForMode calls that the tests log.
        const std::string key = std::string("0.lut.4.") + kChannelNames[channel];
        // Any result other than 1 means the emulator holds no table for the channel, and an empty
        // vector signals that.
        if (VeltEmu_GetTable(key.c_str(), table.data()) != 1)
            table.clear();
        return table;
    }

    // Journal lines that start with call.
    Lines Calls(const Lines& journal, const std::string& call)
    {
        Lines found;
        for (const std::string& line : journal)
            if (line.compare(0, call.size(), call) == 0)
                found.push_back(line);
        return found;
    }

    GammaDevice device;
    // Unset for every test, like the emulator variables of the base fixture. Tests that want a LUT
    // status set their own.
    KrScopedEnvironment lutStatus{"VELTDLL_LUT_STATUS", nullptr};

private:
    KrPlatformSleeper previousSleeper = nullptr;
};

// One upload scenario: the base gamma passed to the device as text, the transform's answer per
// level and channel, and the float expected in the uploaded table.
struct UploadCase
{
    const char* name;
    const char* baseGamma;
    Component component;
    // The table value expected for a level and channel.
    std::function<float(int level, int channel)> expected;
};

float Power(double x, double gamma)
{
    return static_cast<float>(std::pow(x, gamma));
}

// Worked values: with channels apart at level 255, green gives 127.5 / 255 = 0.5 and blue gives
// 63.75 / 255 = 0.25. A falling red step at level 100 answers 50, below level 99, so 99/255
// squared is repeated, and level 101 rises again. Values above 1 are not clipped: level 255 gives
// (510 / 255)^2 = 4.
const UploadCase kUploadCases[] = {
    {"identity, squared", "2.0", Identity, [](int i, int) { return Power(i / 255.0, 2.0); }},
    {"channels apart, gamma 1", "1.0", [](int i, int c) { return i / double(1 << c); },
     [](int i, int c) { return Power(i / 255.0 / double(1 << c), 1.0); }},
    // Green is negative everywhere, red only at level 10, where the rule then repeats level 9.
    {"negatives become 0", "1.0", [](int i, int c) { return c == 1 || (c == 0 && i == 10) ? -3.0 * i - 1 : i; },
     [](int i, int c) { return c == 1 ? 0.0f : Power((c == 0 && i == 10 ? 9 : i) / 255.0, 1.0); }},
    {"a falling red step repeats its predecessor", "2.0", [](int i, int c) { return c == 0 && i == 100 ? 50.0 : i; },
     [](int i, int c) { return Power((c == 0 && i == 100 ? 99 : i) / 255.0, 2.0); }},
    {"values above 1 stay", "2.0", [](int i, int) { return 2.0 * i; }, [](int i, int) { return Power(2.0 * i / 255.0, 2.0); }},
};

TEST_F(KrCalibrationUploadTest, UploadsTheSampledTablesRaisedToTheBaseGamma)
{
    for (const UploadCase& upload : kUploadCases)
    {
        SCOPED_TRACE(upload.name);
        // The emulator is reset for each case, so Uploaded sees only this case's tables.
        VeltEmu_Reset();
        device.SetBaseGamma(upload.baseGamma);
        ScriptedTransform transform(upload.component);
        device.SetRGBCalibration(&transform, nullptr);

        // The device asks for each level exactly once, in ascending order.
        ASSERT_EQ(transform.levels.size(), size_t(kLevels));
        for (int level = 0; level < kLevels; ++level)
            ASSERT_EQ(transform.levels[level], level);
        EXPECT_TRUE(transform.sameVector);
        for (int channel = 0; channel < 3; ++channel)
        {
            const std::vector<float> table = Uploaded(channel);
            ASSERT_EQ(table.size(), size_t(kLevels)) << kChannelNames[channel];
            for (int level = 0; level < kLevels; ++level)
                ASSERT_EQ(table[level], upload.expected(level, channel)) << kChannelNames[channel] << " " << level;
        }
    }
}

TEST_F(KrCalibrationUploadTest, GammaCurveIsUploadedTimesTheBaseGamma)
{
    // Expects linear tables, level / 255 within 1e-6, with exact end points 0 and 1, followed by
    // exactly one wait of 3000 ms.
    device.SetGammaCurve(0.5, nullptr);
    for (int channel = 0; channel < 3; ++channel)
    {
        const std::vector<float> table = Uploaded(channel);
        ASSERT_EQ(table.size(), size_t(kLevels));
        for (int level = 0; level < kLevels; ++level)
            ASSERT_NEAR(table[level], level / 255.0, 1e-6) << kChannelNames[channel] << " " << level;
        EXPECT_EQ(table[0], 0.0f);
        EXPECT_EQ(table[255], 1.0f);
    }
    EXPECT_EQ(waits, std::vector<int64_t>{3000});
}

TEST_F(KrCalibrationUploadTest, ReadsAnUnknownBrightnessBackOnceAndSavesItForTheMode)
{
    // The emulator reports 37, and the device reads it back as 0.37. Settle then drops whatever
    // was logged before the upload.
    ASSERT_EQ(VeltEmu_SetValue("0.brightness", 37), 1);
    ScriptedTransform transform(Identity);
    Settle();
    device.SetRGBCalibration(&transform, nullptr);

    EXPECT_EQ(device.Brightness(), 0.37);
    // Order: the unknown brightness is read first, then the table is uploaded for mode 4, then the
    // brightness is saved for that mode.
    EXPECT_EQ(TakeLog(), (Lines{"KrVeltDevice::SetRGBCalibration", "Velt: GetBrightness -> 37",
                                "KrVeltDevice::GetBrightness -> 0.370000", "Velt: Set_RGB_LUT(..., 4) -> 1",
                                "Velt: SaveBrightnessForMode( 37, 4) -> 1"}));
    const Lines journal = TakeJournal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], "GetBrightness() -> 37");
    EXPECT_EQ(journal[1].compare(0, 14, "Set_RGB_LUT([0"), 0) << journal[1];
    EXPECT_EQ(journal[1].substr(journal[1].size() - 10), "], 4) -> 1") << journal[1];
    EXPECT_EQ(journal[2], "SaveBrighntessForMode(37, 4) -> 1");
    EXPECT_EQ(waits, std::vector<int64_t>{3000});

    // Known now: the next upload saves it without asking.
    ASSERT_EQ(VeltEmu_SetValue("0.brightness", 90), 1);
    device.SetRGBCalibration(&transform, nullptr);
    EXPECT_TRUE(Calls(TakeJournal(), "GetBrightness").empty());
    int saved = -1;
    EXPECT_EQ(VeltEmu_GetValue("0.savedBrightness.4", &saved), 1);
    EXPECT_EQ(saved, 37);
}

TEST_F(KrCalibrationUploadTest, AFailedUploadSavesTheBrightnessAndRaisesTheSdkStatusWithoutWaiting)
{
    // A status of 7 raises code 7 and adds an error line to the log. A status of 0 still raises,
    // with code 0, but adds no log line.
    struct
    {
        const char* status;
        int code;
        const char* name;
        bool logged;
    } const failures[] = {{"7", 7, "VeltSDK=7", true}, {"0", 0, "VeltSDK=0", false}};

    // With the brightness known as 0.5, every failing upload saves 50 without reading it back.
    device.SetBrightness(0.5);
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.status);
        KrScopedEnvironment status{"VELTDLL_LUT_STATUS", failure.status};
        Settle();
        try
        {
            device.SetGammaCurve(2.2, nullptr);
            // Reached only when SetGammaCurve returns normally.
            ADD_FAILURE() << "nothing raised";
        }
        catch (const KrError& error)
        {
            EXPECT_EQ(error.Code(), failure.code);
            EXPECT_STREQ(error.Name(), failure.name);
            EXPECT_STREQ(error.File(), "VeltDevice.cpp");
        }
        Lines expectedLog{"KrVeltDevice::SetRGBCalibration", std::string("Velt: Set_RGB_LUT(..., 4) -> ") + failure.status,
                          "Velt: SaveBrightnessForMode( 50, 4) -> 1"};
        const Lines log = TakeLog();
        ASSERT_EQ(log.size(), expectedLog.size() + (failure.logged ? 1 : 0));
        EXPECT_EQ(Lines(log.begin(), log.begin() + 3), expectedLog);
        if (failure.logged)
        {
            EXPECT_EQ(log[3].compare(0, 29, "Error: 7 \"VeltSDK=7\", file \"V"), 0) << log[3];
        }
        // The brightness is saved even though the upload failed, and no wait follows the failure.
        EXPECT_EQ(Calls(TakeJournal(), "SaveBrighntessForMode"), Lines{"SaveBrighntessForMode(50, 4) -> 1"});
        EXPECT_TRUE(waits.empty());
    }
}

TEST_F(KrCalibrationUploadTest, RejectsValuesThatAreNotFiniteBeforeAnythingReachesTheMonitor)
{
    // Beyond the NaN and infinity cases, 1e300 is finite as a double but exceeds the float range.
    // NaN under gamma 0 matters because std::pow(NaN, 0) is 1, so it has to be rejected before the
    // power is applied.
    struct
    {
        const char* name;
        const char* baseGamma;
        Component component;
    } const cases[] = {
        {"NaN", "2.0", [](int i, int c) { return c == 2 && i == 128 ? kNaN : i; }},
        {"infinity", "2.0", [](int i, int c) { return c == 0 && i == 255 ? kInfinity : i; }},
        {"minus infinity", "2.0", [](int i, int c) { return c == 1 && i == 0 ? -kInfinity : i; }},
        {"NaN under gamma 0", "0", [](int i, int c) { return c == 0 && i == 3 ? kNaN : i; }},
        {"beyond the float range", "2.0", [](int i, int c) { return c == 0 && i == 7 ? 1e300 : i; }},
        {"gamma NaN", "nan", Identity},
    };

    device.SetBrightness(0.5);
    for (const auto& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        device.SetBaseGamma(bad.baseGamma);
        ScriptedTransform transform(bad.component);
        Settle();
        EXPECT_RAISES(device.SetRGBCalibration(&transform, nullptr), KrErrArgErr);
        // An empty journal, no tables and no waits show the rejection comes before any call to the
        // monitor.
        EXPECT_EQ(TakeJournal(), Lines{});
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_TRUE(Uploaded(channel).empty());
        EXPECT_TRUE(waits.empty());
    }
}

TEST_F(KrCalibrationUploadTest, ErrorsOfTheTransformPassOnBeforeAnyUpload)
{
    device.SetBrightness(0.5);
    Settle();
    // An error from the transform at level 20 passes out with its own code, and a null transform
    // raises KrErrArgErr. In both cases the monitor is never called.
    ScriptedTransform failing([](int i, int) -> double {
        if (i == 20)
            KR_RAISE(KrErrDimMismatch);
        return i;
    });
    EXPECT_RAISES(device.SetRGBCalibration(&failing, nullptr), KrErrDimMismatch);
    EXPECT_RAISES(device.SetRGBCalibration(nullptr, nullptr), KrErrArgErr);
    EXPECT_EQ(TakeJournal(), Lines{});
    EXPECT_TRUE(waits.empty());
}

TEST(KrCalibrationTables, PlainTablesKeepTheDividedValuesAndOnlyRiseOrStay)
{
    // Red at level 11 answers -4, which clamps to 0 and repeats level 10. Blue's constant 300
    // gives 300/255, above 1, and is kept.
    ScriptedTransform transform([](int i, int c) { return c == 0 && i == 11 ? -4.0 : c == 2 ? 300.0 : i; });
    KrCalibrationTables tables;
    KrBuildPlainTables(transform, tables);
    for (int level = 0; level < kLevels; ++level)
    {
        // Red falls below zero at 11 and repeats level 10 there.
        EXPECT_EQ(tables.values[0][level], static_cast<float>((level == 11 ? 10 : level) / 255.0)) << level;
        EXPECT_EQ(tables.values[1][level], static_cast<float>(level / 255.0)) << level;
        EXPECT_EQ(tables.values[2][level], static_cast<float>(300.0 / 255.0)) << level;
    }
    ScriptedTransform broken([](int i, int) { return i == 40 ? kNaN : i; });
    // A NaN at level 40 in every channel makes the plain builder raise KrErrArgErr as well.
    EXPECT_RAISES(KrBuildPlainTables(broken, tables), KrErrArgErr);
}
}

namespace
{
// The monitor's table of one channel, computed channel by channel: the curve between the 'RGB '
// range 0..255 and 0..1, divided by 255, clamped at 0, raised to the base gamma, kept rising.
std::vector<float> ChannelByChannel(const KrCurveLinearization& curve, double baseGamma)
{
    std::vector<float> table;
    for (int level = 0; level < kLevels; ++level)
    {
        // The level is mapped from 0..255 into 0..1 for the curve, and the curve's answer is
        // scaled back to 0..255. The zero terms are the range's minimum.
        const double component = 0.0 + curve.Forward((level - 0.0) / 255.0) * 255.0;
        const double x = component / 255.0;
        const float value = static_cast<float>(std::pow(x < 0.0 ? 0.0 : x, baseGamma));
        // Each value is at least its predecessor: a fall repeats the previous entry.
        table.push_back(level > 0 && value < table.back() ? table.back() : value);
    }
    return table;
}
}

// Equal curves see equal grey components: the tables of a gamma upload are still exactly those
// of each channel on its own, for every kind of curve and base gamma.
TEST(KrCalibrationTables, GammaTablesMatchTheChannelByChannelComputation)
{
    struct Case
    {
        std::string name;
        double gammas[3];
        double baseGamma;
    };
    std::vector<Case> cases = {
        {"mixed", {2.2, 1.8, 2.2}, 2.0},
        {"two alike", {1.8, 1.8, 2.4}, 0.7},
    };
    // One gamma on all three curves, as the device's gamma upload sets it: powers, L* (0) and
    // the named curves (-2 to -5).
    for (double gamma : {2.2, 1.0, 0.5, 1.8, 2.0, 3.7, 0.0, -2.0, -3.0, -4.0, -5.0})
        for (double baseGamma : {1.0, 2.0, 2.2, 0.45})
            cases.push_back({"gamma " + std::to_string(gamma) + ", base gamma " + std::to_string(baseGamma),
                             {gamma, gamma, gamma}, baseGamma});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KrColorLinearization curves(KrSignature("RGB "));
        for (int channel = 0; channel < 3; ++channel)
            curves.GetCurve(channel).SetCurveGamma(c.gammas[channel]);
        KrCalibrationTables tables;
        // Builds all three channels in one call, whereas the expected tables are built one curve
        // at a time.
        KrBuildGammaTables(curves, c.baseGamma, tables);
        for (int channel = 0; channel < 3; ++channel)
        {
            const std::vector<float> expected = ChannelByChannel(curves.GetCurve(channel), c.baseGamma);
            // memcmp compares the whole row bitwise, so the gamma tables must equal the
            // channel-by-channel ones exactly, not just closely.
            ASSERT_EQ(std::memcmp(tables.values[channel], expected.data(), sizeof tables.values[channel]), 0)
                << kChannelNames[channel];
        }
    }
}
