/*
 * Checks KrVeltDevice against an emulated SDK: each test drives a device, mostly an
 * InspectedDevice that exposes its protected fields and notes each virtual call, then compares the
 * SDK journal and the text log, taken with TakeJournal and TakeLog, against the expected lines.
 * The journal shows what the SDK received and the log shows what the device wrote, so a value cut
 * on its way to the SDK appears whole in one and cut in the other. Table tests reset the emulator
 * with VeltEmu_Reset, preset monitor values with Preset, then call Settle, so only the call under
 * test is compared.
 */
#include "KrDeviceTestSupport.h"

#include "KrCore/KrError.h"
#include "KrDevices/KrVeltDevice.h"
#include "KrMath/KrTrafo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Fed to the scaling and calibration tables below as the edge cases of the double to step
// conversion.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Prints value with a printf format into 64 bytes, where snprintf cuts longer text; the notes use
// "%g", so 1 prints as "1" and 0.2 as "0.2", as the expected call lists spell them.
std::string Formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A device whose fields can be read and whose virtual operations say when they run, so that
// tests see which calls go through the table.
class InspectedDevice : public KrVeltDevice
{
public:
    // The call list is not owned: it must outlive the device, and null drops every note.
    explicit InspectedDevice(Lines* calls = nullptr) : calls(calls) {}

    // These accessors expose protected fields so tests can check the initial values and what
    // connect, calibration mode and named parameters leave in them.
    int32_t DisplayIndex() const { return displayIndex; }
    int32_t Mode() const { return mode; }
    double BaseGamma() const { return baseGamma; }
    double GainScale() const { return gainScale; }
    double Brightness() const { return brightness; }
    double MaxBrightness() const { return maxBrightness; }
    int32_t MonitorType() const { return monitorType; }

    // Each override notes its call, with its argument where it has one, and then forwards to the
    // base, so behaviour is unchanged and the notes show which calls are dispatched through the
    // virtual table.
    int32_t ConnectMonitor(int32_t display) override
    {
        Note("ConnectMonitor " + std::to_string(display));
        return KrVeltDevice::ConnectMonitor(display);
    }
    void Disconnect() override
    {
        Note("Disconnect");
        KrVeltDevice::Disconnect();
    }
    double GetBrightness() override
    {
        Note("GetBrightness");
        return KrVeltDevice::GetBrightness();
    }
    double GetRedGain() override
    {
        Note("GetRedGain");
        return KrVeltDevice::GetRedGain();
    }
    double GetBlueGain() override
    {
        Note("GetBlueGain");
        return KrVeltDevice::GetBlueGain();
    }
    double GetGreenGain() override
    {
        Note("GetGreenGain");
        return KrVeltDevice::GetGreenGain();
    }
    void SetBrightness(double value) override
    {
        Note("SetBrightness " + Formatted("%g", value));
        KrVeltDevice::SetBrightness(value);
    }
    void SetRedGain(double gain) override
    {
        Note("SetRedGain " + Formatted("%g", gain));
        KrVeltDevice::SetRedGain(gain);
    }
    void SetGreenGain(double gain) override
    {
        Note("SetGreenGain " + Formatted("%g", gain));
        KrVeltDevice::SetGreenGain(gain);
    }
    void SetBlueGain(double gain) override
    {
        Note("SetBlueGain " + Formatted("%g", gain));
        KrVeltDevice::SetBlueGain(gain);
    }
    void InitCalibrationMode(double value, KrProgressObserver* progress) override
    {
        Note("InitCalibrationMode " + Formatted("%g", value));
        KrVeltDevice::InitCalibrationMode(value, progress);
    }

private:
    // Appends only when a list was given, so the default device used by most tests records
    // nothing.
    void Note(const std::string& call)
    {
        if (calls != nullptr)
            calls->push_back(call);
    }

    Lines* calls;
};

// Records every fraction it receives; Unused fails the test if called, so a device that calls
// anything but ReportProgress is caught.
class RecordingObserver : public KrProgressObserver
{
public:
    void Unused() override { ADD_FAILURE() << "only ReportProgress is called"; }
    void ReportProgress(double fraction) override { reports.push_back(fraction); }

    std::vector<double> reports;
};

class KrVeltDeviceTest : public KrDeviceTest
{
protected:
    // Sets a monitor value by its state key, display 0.
    static void Preset(const std::string& key, int value) { ASSERT_EQ(VeltEmu_SetValue(("0." + key).c_str(), value), 1) << key; }

    // Reads a display 0 value from the emulator through the same "0." prefix as Preset; a failed
    // read is recorded as a test failure, and the -1 it started with is returned.
    static int Stored(const std::string& key)
    {
        int value = -1;
        EXPECT_EQ(VeltEmu_GetValue(("0." + key).c_str(), &value), 1) << key;
        return value;
    }

    // Built without a call list for each test; cases that need a fresh device or recorded calls
    // make their own.
    InspectedDevice device;
};

// Construction alone must make no SDK call and log nothing, and it leaves 100 brightness steps,
// gain scale 50, base gamma 2, mode 4 and monitor type 3.
TEST_F(KrVeltDeviceTest, StartsDisconnectedWithItsInitialValues)
{
    EXPECT_FALSE(device.IsConnected());
    EXPECT_EQ(device.DisplayIndex(), 0);
    EXPECT_EQ(device.Mode(), 4);
    EXPECT_EQ(device.BaseGamma(), 2.0);
    EXPECT_EQ(device.GainScale(), 50.0);
    EXPECT_EQ(device.Brightness(), -1.0);
    EXPECT_EQ(device.MaxBrightness(), 100.0);
    EXPECT_EQ(device.MonitorType(), 3);
    EXPECT_EQ(device.QueryA(), 1);
    EXPECT_EQ(device.QueryB(), 1);
    EXPECT_TRUE(device.QueryC());
    EXPECT_TRUE(device.QueryD());
    EXPECT_EQ(TakeJournal(), Lines{});
    EXPECT_EQ(TakeLog(), Lines{});
}

// One scaling case: monitor presets, one call, its expected result, and the journal and log lines
// that call must produce.
struct ScalingCase
{
    const char* what;
    std::vector<std::pair<const char*, int>> preset; // monitor values before the call
    // A setter yields 0 through Set, so EXPECT_DOUBLE_EQ compares every case the same way.
    std::function<double(KrVeltDevice&)> run;       // answers what a getter returns, else 0
    double result;
    Lines journal;
    Lines log;
};

// Calls the setter through its member pointer and returns 0.0, so setters fit the double-returning
// run signature.
double Set(void (KrVeltDevice::*set)(double), KrVeltDevice& device, double value)
{
    (device.*set)(value);
    return 0.0;
}

// Captures the member pointer and value by copy, so the lambda stays valid after the table is
// built.
std::function<double(KrVeltDevice&)> Setting(void (KrVeltDevice::*set)(double), double value)
{
    return [set, value](KrVeltDevice& device) { return Set(set, device, value); };
}

// The getter's result becomes the case's result.
std::function<double(KrVeltDevice&)> Getting(double (KrVeltDevice::*get)())
{
    return [get](KrVeltDevice& device) { return (device.*get)(); };
}

TEST_F(KrVeltDeviceTest, ScalesValuesBetweenTheHostAndTheSdk)
{
    // With the default 100 brightness steps: 0.5 gives 50, 0.999 gives 99.9 cut to 99, and 2.6
    // gives 260, which is logged whole but reaches the SDK as 260 mod 256 = 4. -0.5 gives -50,
    // whose low 8 bits are 206; infinity and 3e7 clamp to 2147483647, whose low 8 bits are 255.
    // Gains use 50 steps per unit, so 1.28 gives 64, 64 reads back as 1.28, and 2.6 gives 130.
    const ScalingCase cases[] = {
        {"brightness 0.5 is 50 steps",
         {},
         Setting(&KrVeltDevice::SetBrightness, 0.5),
         0.0,
         {"SetBrightness(50) -> 1", "SaveBrighntessForMode(50, 4) -> 1"},
         {"KrVeltDevice::SetBrightness 0.500000", "Velt: SetBrightness(50)", "Velt: SaveBrightnessForMode( 50, 4) -> 1"}},
        {"brightness is cut toward zero",
         {},
         Setting(&KrVeltDevice::SetBrightness, 0.999),
         0.0,
         {"SetBrightness(99) -> 1", "SaveBrighntessForMode(99, 4) -> 1"},
         {"KrVeltDevice::SetBrightness 0.999000", "Velt: SetBrightness(99)", "Velt: SaveBrightnessForMode( 99, 4) -> 1"}},
        {"0.37 is 37 steps in double arithmetic (extended precision would cut it to 36)",
         {},
         Setting(&KrVeltDevice::SetBrightness, 0.37),
         0.0,
         {"SetBrightness(37) -> 1", "SaveBrighntessForMode(37, 4) -> 1"},
         {"KrVeltDevice::SetBrightness 0.370000", "Velt: SetBrightness(37)", "Velt: SaveBrightnessForMode( 37, 4) -> 1"}},
        {"only the low 8 bits of 260 are sent",
         {},
         Setting(&KrVeltDevice::SetBrightness, 2.6),
         0.0,
         {"SetBrightness(4) -> 1", "SaveBrighntessForMode(4, 4) -> 1"},
         {"KrVeltDevice::SetBrightness 2.600000", "Velt: SetBrightness(260)", "Velt: SaveBrightnessForMode( 260, 4) -> 1"}},
        {"a negative brightness sends the low 8 bits of its steps",
         {},
         Setting(&KrVeltDevice::SetBrightness, -0.5),
         0.0,
         {"SetBrightness(206) -> 0", "SaveBrighntessForMode(206, 4) -> 1"},
         {"KrVeltDevice::SetBrightness -0.500000", "Velt: SetBrightness(-50)", "Velt: SaveBrightnessForMode( -50, 4) -> 1"}},
        {"NaN brightness is 0 steps",
         {},
         Setting(&KrVeltDevice::SetBrightness, kNaN),
         0.0,
         {"SetBrightness(0) -> 1", "SaveBrighntessForMode(0, 4) -> 1"},
         {"KrVeltDevice::SetBrightness nan", "Velt: SetBrightness(0)", "Velt: SaveBrightnessForMode( 0, 4) -> 1"}},
        {"infinite brightness is the largest 32-bit number of steps",
         {},
         Setting(&KrVeltDevice::SetBrightness, kInfinity),
         0.0,
         {"SetBrightness(255) -> 0", "SaveBrighntessForMode(255, 4) -> 1"},
         {"KrVeltDevice::SetBrightness inf", "Velt: SetBrightness(2147483647)",
          "Velt: SaveBrightnessForMode( 2147483647, 4) -> 1"}},
        {"minus infinity is the smallest",
         {},
         Setting(&KrVeltDevice::SetBrightness, -kInfinity),
         0.0,
         {"SetBrightness(0) -> 1", "SaveBrighntessForMode(0, 4) -> 1"},
         {"KrVeltDevice::SetBrightness -inf", "Velt: SetBrightness(-2147483648)",
          "Velt: SaveBrightnessForMode( -2147483648, 4) -> 1"}},
        {"a finite brightness beyond 32 bits is cut to the range",
         {},
         Setting(&KrVeltDevice::SetBrightness, 3e7),
         0.0,
         {"SetBrightness(255) -> 0", "SaveBrighntessForMode(255, 4) -> 1"},
         {"KrVeltDevice::SetBrightness 30000000.000000", "Velt: SetBrightness(2147483647)",
          "Velt: SaveBrightnessForMode( 2147483647, 4) -> 1"}},
        {"brightness read back",
         {},
         Getting(&KrVeltDevice::GetBrightness),
         0.8,
         {"GetBrightness() -> 80"},
         {"Velt: GetBrightness -> 80", "KrVeltDevice::GetBrightness -> 0.800000"}},
        {"contrast 0.75 is 75 steps",
         {},
         Setting(&KrVeltDevice::SetContrast, 0.75),
         0.0,
         {"SetContrast(75) -> 1"},
         {"KrVeltDevice::SetContrast 0.750000", "Velt: SetContrast(75)"}},
        {"contrast 2.6 sends the low 8 bits",
         {},
         Setting(&KrVeltDevice::SetContrast, 2.6),
         0.0,
         {"SetContrast(4) -> 1"},
         {"KrVeltDevice::SetContrast 2.600000", "Velt: SetContrast(260)"}},
        {"contrast 75 reads as 0.75",
         {{"contrast", 75}},
         Getting(&KrVeltDevice::GetContrast),
         0.75,
         {"GetContrast() -> 75"},
         {"Velt: GetContrast -> 75", "KrVeltDevice::GetContrast -> 0.750000"}},
        {"red gain 1.0 is 50 steps",
         {},
         Setting(&KrVeltDevice::SetRedGain, 1.0),
         0.0,
         {"SetRedColor(50) -> 1"},
         {"KrVeltDevice::SetRedGain 1.000000", "Velt: SetRedColor(50)"}},
        {"green gain 0.5 is 25 steps",
         {},
         Setting(&KrVeltDevice::SetGreenGain, 0.5),
         0.0,
         {"SetGreenColor(25) -> 1"},
         {"KrVeltDevice::SetGreenGain 0.500000", "Velt: SetGreenColor(25)"}},
        {"blue gain 1.28 is 64 steps",
         {},
         Setting(&KrVeltDevice::SetBlueGain, 1.28),
         0.0,
         {"SetBlueColor(64) -> 1"},
         {"KrVeltDevice::SetBlueGain 1.280000", "Velt: SetBlueColor(64)"}},
        {"a gain beyond the SDK's range goes as its whole steps",
         {},
         Setting(&KrVeltDevice::SetGreenGain, 2.6),
         0.0,
         {"SetGreenColor(130) -> 0"},
         {"KrVeltDevice::SetGreenGain 2.600000", "Velt: SetGreenColor(130)"}},
        {"NaN gain is 0 steps",
         {},
         Setting(&KrVeltDevice::SetRedGain, kNaN),
         0.0,
         {"SetRedColor(0) -> 1"},
         {"KrVeltDevice::SetRedGain nan", "Velt: SetRedColor(0)"}},
        {"infinite gain is the largest 32-bit number of steps",
         {},
         Setting(&KrVeltDevice::SetBlueGain, kInfinity),
         0.0,
         {"SetBlueColor(255) -> 0"},
         {"KrVeltDevice::SetBlueGain inf", "Velt: SetBlueColor(2147483647)"}},
        {"red 64 reads as 1.28",
         {{"red", 64}},
         Getting(&KrVeltDevice::GetRedGain),
         1.28,
         {"GetRedColor() -> 64"},
         {"Velt: GetRedColor -> 64", "KrVeltDevice::GetRedGain -> 1.280000"}},
        {"green 10 reads as 0.2",
         {{"green", 10}},
         Getting(&KrVeltDevice::GetGreenGain),
         0.2,
         {"GetGreenColor() -> 10"},
         {"Velt: GetGreenColor -> 10", "KrVeltDevice::GetGreenGain -> 0.200000"}},
        {"blue 5 reads as 0.1",
         {{"blue", 5}},
         Getting(&KrVeltDevice::GetBlueGain),
         0.1,
         {"GetBlueColor() -> 5"},
         {"Velt: GetBlueColor -> 5", "KrVeltDevice::GetBlueGain -> 0.100000"}},
    };
    // Each case starts from a reset emulator so presets from earlier cases cannot leak; Settle
    // after the presets keeps their effects out of the compared journal and log.
    for (const ScalingCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VeltEmu_Reset();
        for (const auto& [key, value] : c.preset)
            Preset(key, value);
        Settle();
        EXPECT_DOUBLE_EQ(c.run(device), c.result);
        EXPECT_EQ(TakeJournal(), c.journal);
        EXPECT_EQ(TakeLog(), c.log);
    }
}

TEST_F(KrVeltDeviceTest, CountsBrightnessStepsByTheConnectedMonitorsType)
{
    const struct
    {
        const char* type;
        double brightnessOf13;
        const char* halfBrightnessSent;
    } cases[] = {
        {"0", 0.13, "SetBrightness(50) -> 1"},
        {"1", 0.13, "SetBrightness(50) -> 1"},
        {"2", 1.0, "SetBrightness(6) -> 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("monitor type ") + c.type);
        // The connect cases show the emulator answering GetMonitorType with this variable; it is
        // set for this iteration only.
        KrScopedEnvironment type("VELTDLL_MONITOR_TYPE", c.type);
        VeltEmu_Reset();
        device.SetNamedParameter("SetMaxBrightness", "20", nullptr, 0); // a connect sets it anew
        ASSERT_EQ(device.ConnectMonitor(0), 0);
        Preset("brightness", 13);
        EXPECT_DOUBLE_EQ(device.GetBrightness(), c.brightnessOf13);
        Settle();
        device.SetBrightness(0.5);
        // Only the first journal entry, the SetBrightness call, is compared; the save that follows
        // is ignored.
        EXPECT_EQ(TakeJournal().at(0), c.halfBrightnessSent);
    }
}

// One connect case: the display count and requested display, the environment the emulator sees,
// and the device fields, journal and log expected afterwards.
struct ConnectCase
{
    const char* what;
    int displays;
    int32_t display;
    const char* compatible; // VELTDLL_COMPATIBLE, null: unset
    const char* type;       // VELTDLL_MONITOR_TYPE, null: unset
    int32_t result;
    int32_t monitorType;
    double maxBrightness; // 20 before the connect
    Lines journal;
    Lines log;
};

// With two or more displays, display 0 becomes SwitchDisplay(1) and any other display becomes
// SwitchDisplay(0); with none or one, no switch is made. An incompatible system returns 66, asks
// nothing more and keeps type 3 and the maximum brightness of 20. Type 2 gives 13 steps. Type 3 is
// asked again in mode 0 and the mode is then put back. Every connect first logs a Disconnect.
TEST_F(KrVeltDeviceTest, ConnectsToTheMonitorOfADisplay)
{
    // What a compatible system with no type variable answers: monitor type 1, which gives 100
    // steps.
    const Lines compatibleBirch = {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1"};
    const Lines compatibleBirchLog = {"Velt: CheckCompatibleSystem -> true", "Velt: GetMonitorType -> 1"};
    // Appends rest to a copy of first, so a case can prefix a switch line to the shared lines.
    const auto with = [](Lines first, const Lines& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const ConnectCase cases[] = {
        {"one display: no switch", 1, 0, nullptr, nullptr, 0, 1, 100.0, compatibleBirch,
         with({"KrVeltDevice::Disconnect"}, compatibleBirchLog)},
        {"no display known: no switch", 0, 0, nullptr, nullptr, 0, 1, 100.0, compatibleBirch,
         with({"KrVeltDevice::Disconnect"}, compatibleBirchLog)},
        {"two displays, the first is the SDK's 1", 2, 0, nullptr, nullptr, 0, 1, 100.0,
         with({"SwitchDisplay(1) -> 1"}, compatibleBirch),
         with({"KrVeltDevice::Disconnect", "VeltDevice: SwitchDisplay(true)"}, compatibleBirchLog)},
        {"two displays, the second is the SDK's 0", 2, 1, nullptr, nullptr, 0, 1, 100.0,
         with({"SwitchDisplay(0) -> 1"}, compatibleBirch),
         with({"KrVeltDevice::Disconnect", "VeltDevice: SwitchDisplay(false)"}, compatibleBirchLog)},
        {"three displays, the third is the SDK's 0", 3, 2, nullptr, nullptr, 0, 1, 100.0,
         with({"SwitchDisplay(0) -> 1"}, compatibleBirch),
         with({"KrVeltDevice::Disconnect", "VeltDevice: SwitchDisplay(false)"}, compatibleBirchLog)},
        {"an incompatible system asks nothing more", 1, 0, "0", nullptr, 66, 3, 20.0, {"CheckCompatibleSystem() -> 0"},
         {"KrVeltDevice::Disconnect", "Velt: CheckCompatibleSystem -> false"}},
        {"a Cedar has 13 steps", 1, 0, nullptr, "2", 0, 2, 13.0, {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 2"},
         {"KrVeltDevice::Disconnect", "Velt: CheckCompatibleSystem -> true", "Velt: GetMonitorType -> 2"}},
        {"type 3 is asked again in mode 0, and the mode put back", 1, 0, nullptr, "3", 0, 3, 100.0,
         {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 3", "ReadMode() -> 2", "ChangeMode(0) -> 1",
          "GetMonitorType() -> 3", "ChangeMode(2) -> 1"},
         {"KrVeltDevice::Disconnect", "Velt: CheckCompatibleSystem -> true", "Velt: GetMonitorType -> 3",
          "Velt: ReadMode -> 2", "Velt: ChangeMode(0)", "Velt: GetMonitorType -> 3", "Velt: ChangeMode(2)"}},
    };
    for (const ConnectCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        KrScopedEnvironment compatibleSystem("VELTDLL_COMPATIBLE", c.compatible);
        KrScopedEnvironment type("VELTDLL_MONITOR_TYPE", c.type);
        // Replaces the display list with the case's display count, which decides whether the
        // connect switches displays.
        ReleaseDisplayList();
        AttachDisplays(c.displays);
        VeltEmu_Reset();
        // Mode 2 is preset so that the type 3 case shows the mode being restored to 2 after the
        // second type query in mode 0.
        Preset("mode", 2);
        // A fresh device for each case, with its maximum brightness set to 20, shows whether the
        // connect overwrote it; the incompatible case keeps 20.
        InspectedDevice connecting;
        connecting.SetNamedParameter("SetMaxBrightness", "20", nullptr, 0);
        Settle();

        EXPECT_EQ(connecting.ConnectMonitor(c.display), c.result);
        // The display index is checked as stored even when the connect fails, as the incompatible
        // case expects.
        EXPECT_EQ(connecting.IsConnected(), c.result == 0);
        EXPECT_EQ(connecting.DisplayIndex(), c.display);
        EXPECT_EQ(connecting.MonitorType(), c.monitorType);
        EXPECT_EQ(connecting.MaxBrightness(), c.maxBrightness);
        EXPECT_EQ(TakeJournal(), c.journal);
        EXPECT_EQ(TakeLog(), c.log);
    }
}

// Disconnect only logs: it makes no SDK call and puts the monitor type back to its initial 3,
// although the connect had set 1.
TEST_F(KrVeltDeviceTest, DisconnectForgetsTheMonitorWithoutAskingTheSdk)
{
    ASSERT_EQ(device.ConnectMonitor(0), 0);
    Settle();
    device.Disconnect();
    EXPECT_FALSE(device.IsConnected());
    EXPECT_EQ(device.MonitorType(), 3);
    EXPECT_EQ(TakeJournal(), Lines{});
    EXPECT_EQ(TakeLog(), Lines{"KrVeltDevice::Disconnect"});
}

// One calibration mode case: the requested brightness, whether an observer is passed, and the
// expected journal, log and brightness field.
struct CalibrationModeCase
{
    const char* what;
    double brightness;
    bool observed;
    Lines journal;
    Lines log;
    double brightnessAfter;
};

// The mode switch to 4 is always made; brightness is set only for values not below zero, so 0 is
// set while -1 and NaN leave the field at its initial -1. One report of 1.0 goes to the observer
// when there is one, and a null observer is accepted.
TEST_F(KrVeltDeviceTest, InitCalibrationModeSwitchesModeAndSetsABrightnessThatIsNotNegative)
{
    const Lines modeJournal = {"SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1"};
    const Lines modeLog = {"Velt: SDKDisplayCorrection(4) -> 1", "Velt: ChangeMode(4)"};
    const CalibrationModeCase cases[] = {
        {"brightness 0.5", 0.5, true,
         {"SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1", "SetBrightness(50) -> 1", "SaveBrighntessForMode(50, 4) -> 1"},
         {"KrVeltDevice::InitCalibrationMode 0.500000", "Velt: SDKDisplayCorrection(4) -> 1", "Velt: ChangeMode(4)",
          "KrVeltDevice::SetBrightness 0.500000", "Velt: SetBrightness(50)", "Velt: SaveBrightnessForMode( 50, 4) -> 1"},
         0.5},
        {"brightness 0 is set", 0.0, false,
         {"SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1", "SetBrightness(0) -> 1", "SaveBrighntessForMode(0, 4) -> 1"},
         {"KrVeltDevice::InitCalibrationMode 0.000000", "Velt: SDKDisplayCorrection(4) -> 1", "Velt: ChangeMode(4)",
          "KrVeltDevice::SetBrightness 0.000000", "Velt: SetBrightness(0)", "Velt: SaveBrightnessForMode( 0, 4) -> 1"},
         0.0},
        {"a negative brightness is not set", -1.0, true, modeJournal,
         {"KrVeltDevice::InitCalibrationMode -1.000000", modeLog[0], modeLog[1]}, -1.0},
        {"NaN is not set", kNaN, true, modeJournal, {"KrVeltDevice::InitCalibrationMode nan", modeLog[0], modeLog[1]}, -1.0},
    };
    for (const CalibrationModeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VeltEmu_Reset();
        InspectedDevice calibrating;
        RecordingObserver observer;
        Settle();
        calibrating.InitCalibrationMode(c.brightness, c.observed ? &observer : nullptr);
        // The emulator's own mode value confirms the switch, beyond the journal line.
        EXPECT_EQ(Stored("mode"), 4);
        EXPECT_EQ(observer.reports, c.observed ? std::vector<double>{1.0} : std::vector<double>{});
        EXPECT_EQ(calibrating.Brightness(), c.brightnessAfter);
        EXPECT_EQ(TakeJournal(), c.journal);
        EXPECT_EQ(TakeLog(), c.log);
    }
}

// ReapplySettings connects display 0, which first calls Disconnect through the table, then enters
// calibration mode at 1, reads brightness and the three gains, and sets them all again. The
// presets 10, 20 and 40 read as 0.2, 0.4 and 0.8 at 50 steps per unit and go back to the SDK as
// 10, 20 and 40; the call list shows that every step goes through the overrides.
TEST_F(KrVeltDeviceTest, ReapplySettingsGoesThroughTheTableInItsOrder)
{
    Preset("red", 10);
    Preset("green", 20);
    Preset("blue", 40);
    Lines calls;
    InspectedDevice reapplying(&calls);
    Settle();
    reapplying.ReapplySettings();
    const Lines expectedCalls = {"ConnectMonitor 0", "Disconnect",    "InitCalibrationMode 1", "SetBrightness 1",
                                 "GetBrightness",    "GetRedGain",    "GetGreenGain",          "GetBlueGain",
                                 "SetBrightness 1",  "SetRedGain 0.2", "SetGreenGain 0.4",     "SetBlueGain 0.8"};
    EXPECT_EQ(calls, expectedCalls);
    const Lines expectedJournal = {
        "CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1", "SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1",
        "SetBrightness(100) -> 1",      "SaveBrighntessForMode(100, 4) -> 1",
        "GetBrightness() -> 100",       "GetRedColor() -> 10",   "GetGreenColor() -> 20",        "GetBlueColor() -> 40",
        "SetBrightness(100) -> 1",      "SaveBrighntessForMode(100, 4) -> 1",
        "SetRedColor(10) -> 1",         "SetGreenColor(20) -> 1", "SetBlueColor(40) -> 1"};
    EXPECT_EQ(TakeJournal(), expectedJournal);
}

// Destroy calls Disconnect through the table once, which is noted; the second log line comes from
// the destructor, where C++ dispatches to the base class, so the override takes no note. The
// pointer is not used again after Destroy.
TEST_F(KrVeltDeviceTest, DestroyDisconnectsThroughTheTableAndOnceMoreInTheDestructor)
{
    Lines calls;
    KrVeltDevice* destroyed = new InspectedDevice(&calls);
    Settle();
    destroyed->Destroy();
    EXPECT_EQ(calls, Lines{"Disconnect"});
    EXPECT_EQ(TakeLog(), (Lines{"KrVeltDevice::Disconnect", "KrVeltDevice::Disconnect"}));
    EXPECT_EQ(TakeJournal(), Lines{});
}

// One named parameter case: the name and value passed in, the text expected in out, and the
// journal, log and fields expected afterwards.
struct NamedCase
{
    const char* what;
    const char* name;
    const char* value;
    const char* out; // null: out is not written
    Lines journal;
    Lines log;
    double baseGamma;
    double maxBrightness;
};

// Base gamma skips leading blanks, ignores trailing text, becomes 0 when no number is found, and
// writes one decimal to out: 2.45 gives "2.5", and 1e300 is cut to 31 characters. The alert parses
// an integer clamped to 32 bits; the lock locks on any non-zero integer and otherwise unlocks.
// Maximum brightness below 1, not a number or NaN becomes 1. Names must match exactly, and a null
// value does nothing.
TEST_F(KrVeltDeviceTest, SetNamedParameterKnowsFourNames)
{
    const NamedCase cases[] = {
        {"base gamma", "SetBaseGamma", "2.45", "2.5", {}, {}, 2.45, 100.0},
        {"base gamma after blanks, with trailing text", "SetBaseGamma", " \t1.8xyz", "1.8", {}, {}, 1.8, 100.0},
        {"base gamma that is no number", "SetBaseGamma", "abc", "0.0", {}, {}, 0.0, 100.0},
        {"a huge base gamma is cut to 31 characters", "SetBaseGamma", "1e300", "1000000000000000052504760255204",
         {}, {}, 1e300, 100.0},
        {"calibration alert", "SetCalibrationAlert", "300", "300", {"Set_Calibration_Alert(300) -> 1"},
         {"Velt: Set_Calibration_Alert(300)"}, 2.0, 100.0},
        {"calibration alert with trailing text", "SetCalibrationAlert", " 100 hours", "100",
         {"Set_Calibration_Alert(100) -> 1"}, {"Velt: Set_Calibration_Alert(100)"}, 2.0, 100.0},
        {"calibration alert that is no number", "SetCalibrationAlert", "never", "0", {"Set_Calibration_Alert(0) -> 1"},
         {"Velt: Set_Calibration_Alert(0)"}, 2.0, 100.0},
        {"calibration alert beyond 32 bits", "SetCalibrationAlert", "99999999999", "2147483647",
         {"Set_Calibration_Alert(2147483647) -> 0"}, {"Velt: Set_Calibration_Alert(2147483647)"}, 2.0, 100.0},
        {"calibration alert below 32 bits", "SetCalibrationAlert", "-99999999999", "-2147483648",
         {"Set_Calibration_Alert(-2147483648) -> 0"}, {"Velt: Set_Calibration_Alert(-2147483648)"}, 2.0, 100.0},
        {"lock", "SetOSDLock", "1", nullptr, {"Lock_OSD() -> 1"}, {"Velt: Lock_OSD"}, 2.0, 100.0},
        {"any non-zero number locks", "SetOSDLock", "-3", nullptr, {"Lock_OSD() -> 1"}, {"Velt: Lock_OSD"}, 2.0, 100.0},
        {"unlock", "SetOSDLock", "0", nullptr, {"Unlock_OSD() -> 1"}, {"Velt: Unlock_OSD"}, 2.0, 100.0},
        {"no number unlocks", "SetOSDLock", "yes", nullptr, {"Unlock_OSD() -> 1"}, {"Velt: Unlock_OSD"}, 2.0, 100.0},
        {"names are compared with case", "setosdlock", "1", nullptr, {}, {}, 2.0, 100.0},
        {"names are compared whole", "SetBaseGamma ", "1.5", nullptr, {}, {}, 2.0, 100.0},
        {"other names do nothing", "SetContrast", "5", nullptr, {}, {}, 2.0, 100.0},
        {"maximum brightness", "SetMaxBrightness", "13", nullptr, {}, {"KrVeltDevice::SetMaxBrightness 13.000000"}, 2.0, 13.0},
        {"maximum brightness below 1 becomes 1", "SetMaxBrightness", "0.5", nullptr, {},
         {"KrVeltDevice::SetMaxBrightness 1.000000"}, 2.0, 1.0},
        {"maximum brightness that is no number becomes 1", "SetMaxBrightness", "bright", nullptr, {},
         {"KrVeltDevice::SetMaxBrightness 1.000000"}, 2.0, 1.0},
        {"maximum brightness NaN becomes 1", "SetMaxBrightness", "nan", nullptr, {},
         {"KrVeltDevice::SetMaxBrightness 1.000000"}, 2.0, 1.0},
        {"a known name without a value does nothing", "SetBaseGamma", nullptr, nullptr, {}, {}, 2.0, 100.0},
        {"nor for the alert", "SetCalibrationAlert", nullptr, nullptr, {}, {}, 2.0, 100.0},
        {"nor for the lock", "SetOSDLock", nullptr, nullptr, {}, {}, 2.0, 100.0},
        {"nor for the maximum brightness", "SetMaxBrightness", nullptr, nullptr, {}, {}, 2.0, 100.0},
    };
    // 63 X characters plus their terminator fill the 64-byte buffer, so memcpy of kOutSize bytes
    // from c_str copies exactly the string and its null.
    constexpr size_t kOutSize = 64;
    const std::string untouched(kOutSize - 1, 'X');
    for (const NamedCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        InspectedDevice named;
        char out[kOutSize];
        std::memcpy(out, untouched.c_str(), kOutSize);
        Settle();
        // The out pointer is always handed back unchanged, whether or not anything was written
        // into it.
        EXPECT_EQ(named.SetNamedParameter(c.name, c.value, out, 0), out);
        EXPECT_STREQ(out, c.out != nullptr ? c.out : untouched.c_str());
        // The bytes from kNamedParameterOutSize onward must still be X, so no case writes past
        // that size, even the 1e300 gamma.
        EXPECT_EQ(std::string(out + KrVeltDevice::kNamedParameterOutSize), untouched.substr(KrVeltDevice::kNamedParameterOutSize))
            << "written beyond 32 bytes";
        EXPECT_EQ(TakeJournal(), c.journal);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(named.BaseGamma(), c.baseGamma);
        EXPECT_EQ(named.MaxBrightness(), c.maxBrightness);

        // With a null out, the call returns null and still applies the setting, so writing to out
        // is optional.
        InspectedDevice withoutOut;
        EXPECT_EQ(withoutOut.SetNamedParameter(c.name, c.value, nullptr, 0), nullptr);
        EXPECT_EQ(withoutOut.BaseGamma(), c.baseGamma);
    }
}

// A null name raises KrArgErr with code 3 from VeltDevice.cpp and logs one error line that carries
// the raised line number; out keeps "kept" and the SDK is not called.
TEST_F(KrVeltDeviceTest, SetNamedParameterWithoutANameRaisesArgErr)
{
    char out[KrVeltDevice::kNamedParameterOutSize] = "kept";
    try
    {
        device.SetNamedParameter(nullptr, "1", out, 0);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const KrError& error)
    {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_STREQ(error.Name(), "KrArgErr");
        EXPECT_STREQ(error.File(), "VeltDevice.cpp");
        const Lines log = TakeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "Error: 3 \"KrArgErr\", file \"VeltDevice.cpp\", line " + std::to_string(error.Line()));
    }
    EXPECT_STREQ(out, "kept");
    EXPECT_EQ(TakeJournal(), Lines{});
}
}
