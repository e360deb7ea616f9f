// The plug-in as a host meets it: loaded with dlopen and driven only through the host's own
// declarations of the shared tables. Calls that land on the right operation prove the order.
#include "KrHostTestSupport.h"
#include "KrTestBinary.h"
#include "KrPluginInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// A host log stream that keeps what it is given and tells when it is destroyed.
class HostRecordingStream : public KrStream
{
public:
    // With no flag given, nothing reports the destruction; a flag that is given must outlive the
    // stream.
    explicit HostRecordingStream(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~HostRecordingStream() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    // Appends exactly count bytes, so text without a terminating zero is kept as sent; the third
    // argument is not written.
    void Write(const void* data, int32_t count, int32_t*) override
    {
        text.append(static_cast<const char*>(data), size_t(count));
    }

    // Swapping hands back everything written since the previous call and leaves the buffer empty,
    // so each check sees only its own output.
    std::string TakeText()
    {
        std::string taken;
        taken.swap(text);
        return taken;
    }

private:
    std::string text;
    bool* destroyed;
};

class HostObserver : public KrProgressObserver
{
public:
    // Each report is kept in order, so a test can check both how many came and their values.
    void ReportProgress(double fractionDone) override { reports.push_back(fractionDone); }

    std::vector<double> reports;
};

struct Registration
{
    KrCreateDevice create;
    KrDestroyDevice destroy;
    std::string className;
    std::string kindName;
};

// Global because RecordRegistration is a plain function pointer with no context; SetUp appends to
// it through RegisterModules and TearDown clears it, so each test starts from an empty list.
std::vector<Registration> registrations;

int32_t RecordRegistration(KrCreateDevice create, KrDestroyDevice destroy, const char* className, const char* kindName)
{
    // The names are copied into strings, so both must be non-null; each offer is accepted by
    // returning 0.
    registrations.push_back({create, destroy, className, kindName});
    return 0;
}

void InstallLogStream(KrStream* stream)
{
    // Only the stream member is set; a null stream puts the plug-in back on its default stream.
    const KrPluginContext context{nullptr, nullptr, stream};
    ThePlugin().InitPlugin()(&context);
}

// Each test finds the plug-in loaded, a recording stream of its own installed (the test keeps
// a second reference), no displays (so no display switching) and the emulated monitor's
// state and journal in its own folder. The stream is handed back at the end.
class PluginHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ThePlugin().IsLoaded()) << ThePlugin().Error();
        // The test's own reference, taken before the plug-in takes its own, so the stream stays
        // usable after the plug-in lets go of it.
        log->Retain();
        InstallLogStream(log);
        ThePlugin().RegisterModules()(RecordRegistration);
        ASSERT_FALSE(registrations.empty());
        // The first registration is KrVeltDevice, as the registration test checks, so every
        // fixture test drives that class.
        create = registrations[0].create;
        destroy = registrations[0].destroy;
    }

    void TearDown() override
    {
        // Uninstalling first makes the plug-in release its reference before the test drops its
        // own.
        InstallLogStream(nullptr);
        log->Release();
        registrations.clear();
    }

    Lines TakeLog() { return SplitLines(log->TakeText()); }

    Lines TakeJournal()
    {
        // Only the part past journalSeen is split, so each call returns just the lines the last
        // operation added; for example, after 40 bytes are read, a journal of 70 bytes yields the
        // lines in bytes 40 to 69.
        const std::string text = KrTempFolder::Read(journalPath);
        const Lines lines = SplitLines(text.substr(journalSeen));
        journalSeen = text.size();
        return lines;
    }

    KrTempFolder folder;
    // Declared after folder, so folder exists when these paths are built; the scoped environments
    // are members, so they are in force before SetUp creates anything.
    const std::string journalPath = folder.Path("journal.txt");
    const std::string statePath = folder.Path("state.txt");
    KrScopedEnvironment journal{"VELTDLL_JOURNAL", journalPath.c_str()};
    KrScopedEnvironment state{"VELTDLL_STATE", statePath.c_str()};
    KrScopedEnvironment display{"DISPLAY", nullptr};
    // Its lifetime follows Retain and Release, not delete.
    HostRecordingStream* log = new HostRecordingStream();
    KrCreateDevice create = nullptr;
    KrDestroyDevice destroy = nullptr;

private:
    size_t journalSeen = 0;
};

TEST(PluginLibrary, ExportsExactlyRegisterModulesAndInitPlugin)
{
    EXPECT_EQ(KrExportedSymbols(KR_PLUGIN_LIBRARY), (std::set<std::string>{"InitPlugin", "RegisterModules"}));
}

TEST_F(PluginHostTest, RegisterModulesOffersKrVeltDeviceThenTheSimulatorAndNothingForANullCallback)
{
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[0].className, "KrVeltDevice");
    EXPECT_EQ(registrations[1].className, "KrVeltSimulatorDevice");
    EXPECT_NE(registrations[1].create, registrations[0].create);
    for (const Registration& registration : registrations)
    {
        EXPECT_EQ(registration.kindName, "KrMonitorDevice");
        EXPECT_NE(registration.create, nullptr);
        EXPECT_EQ(registration.destroy, registrations[0].destroy);
    }
    // A null callback must be ignored, leaving the count at two.
    ThePlugin().RegisterModules()(nullptr);
    EXPECT_EQ(registrations.size(), 2u);
    EXPECT_EQ(TakeLog(), Lines{}) << "registering writes no log";
}

TEST_F(PluginHostTest, DestroyEndsADeviceWithTwoDisconnects)
{
    // Destroying null writes no log line.
    destroy(nullptr);
    EXPECT_EQ(TakeLog(), Lines{});

    KrMonitorDevice* device = create();
    EXPECT_FALSE(device->IsConnected());
    destroy(device);
    EXPECT_EQ(TakeLog(), (Lines{"KrVeltDevice::Disconnect", "KrVeltDevice::Disconnect"}));

    create()->Destroy();
    EXPECT_EQ(TakeLog(), (Lines{"KrVeltDevice::Disconnect", "KrVeltDevice::Disconnect"}));
    EXPECT_EQ(TakeJournal(), Lines{});
}

std::string Text(double value)
{
    char text[32];
    // %g gives the shortest form the expectations use, such as 0.6 or 100, rounding past six
    // significant digits.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Text(bool value)
{
    return value ? "true" : "false";
}

struct SlotCase
{
    const char* operation;
    std::function<std::string(KrMonitorDevice&)> call;
    std::string result;
    Lines journal;
};

TEST_F(PluginHostTest, EveryOperationAnswersFromItsPlaceInTheTable)
{
    // Levels are 0..100; gets scale brightness and contrast by 1/100 (60 gives 0.6) and colors by
    // 1/50 (red 10 gives 0.2); sets scale back, so brightness 0.25 sends 25 and red 0.1 sends 5.
    KrTempFolder::Write(statePath, "0.brightness = 60\n0.contrast = 45\n0.red = 10\n0.green = 20\n0.blue = 40\n");
    HostObserver observer;
    // The cases share one device and run in order: ConnectMonitor must come before the reads, and
    // ReapplySettings reads back the colors 5, 10 and 15 left by the earlier sets.
    const SlotCase cases[] = {
        {"QueryA", [](KrMonitorDevice& d) { return std::to_string(d.QueryA()); }, "1", {}},
        {"ConnectMonitor", [](KrMonitorDevice& d) { return std::to_string(d.ConnectMonitor(0)); }, "0",
         {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1"}},
        {"IsConnected", [](KrMonitorDevice& d) { return Text(d.IsConnected()); }, "true", {}},
        {"QueryB", [](KrMonitorDevice& d) { return std::to_string(d.QueryB()); }, "1", {}},
        {"GetBrightness", [](KrMonitorDevice& d) { return Text(d.GetBrightness()); }, "0.6", {"GetBrightness() -> 60"}},
        {"GetContrast", [](KrMonitorDevice& d) { return Text(d.GetContrast()); }, "0.45", {"GetContrast() -> 45"}},
        {"GetRedGain", [](KrMonitorDevice& d) { return Text(d.GetRedGain()); }, "0.2", {"GetRedColor() -> 10"}},
        {"GetBlueGain", [](KrMonitorDevice& d) { return Text(d.GetBlueGain()); }, "0.8", {"GetBlueColor() -> 40"}},
        {"GetGreenGain", [](KrMonitorDevice& d) { return Text(d.GetGreenGain()); }, "0.4", {"GetGreenColor() -> 20"}},
        {"SetBrightness", [](KrMonitorDevice& d) { d.SetBrightness(0.25); return std::string(); }, "",
         {"SetBrightness(25) -> 1", "SaveBrighntessForMode(25, 4) -> 1"}},
        {"SetContrast", [](KrMonitorDevice& d) { d.SetContrast(0.3); return std::string(); }, "", {"SetContrast(30) -> 1"}},
        {"SetRedGain", [](KrMonitorDevice& d) { d.SetRedGain(0.1); return std::string(); }, "", {"SetRedColor(5) -> 1"}},
        {"SetGreenGain", [](KrMonitorDevice& d) { d.SetGreenGain(0.2); return std::string(); }, "", {"SetGreenColor(10) -> 1"}},
        {"SetBlueGain", [](KrMonitorDevice& d) { d.SetBlueGain(0.3); return std::string(); }, "", {"SetBlueColor(15) -> 1"}},
        {"QueryC", [](KrMonitorDevice& d) { return Text(d.QueryC()); }, "true", {}},
        {"QueryD", [](KrMonitorDevice& d) { return Text(d.QueryD()); }, "true", {}},
        {"InitCalibrationMode",
         [&observer](KrMonitorDevice& d) {
             // Brightness 0.5 becomes 50 in the journal, and exactly one progress report, of 1, is
             // expected.
             d.InitCalibrationMode(0.5, &observer);
             return observer.reports.size() == 1 ? Text(observer.reports[0]) : "reports: " + std::to_string(observer.reports.size());
         },
         "1",
         {"SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1", "SetBrightness(50) -> 1", "SaveBrighntessForMode(50, 4) -> 1"}},
        {"ReapplySettings", [](KrMonitorDevice& d) { d.ReapplySettings(); return std::string(); }, "",
         {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1", "SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1",
          "SetBrightness(100) -> 1", "SaveBrighntessForMode(100, 4) -> 1", "GetBrightness() -> 100", "GetRedColor() -> 5",
          "GetGreenColor() -> 10", "GetBlueColor() -> 15", "SetBrightness(100) -> 1", "SaveBrighntessForMode(100, 4) -> 1",
          "SetRedColor(5) -> 1", "SetGreenColor(10) -> 1", "SetBlueColor(15) -> 1"}},
        {"SetNamedParameter",
         [](KrMonitorDevice& d) {
             char out[32] = "";
             // The call must hand back the very buffer it was given, filled with the value; any
             // other pointer gives "not out".
             return d.SetNamedParameter("SetCalibrationAlert", "100", out, 0) == out ? std::string(out) : "not out";
         },
         "100", {"Set_Calibration_Alert(100) -> 1"}},
        {"Disconnect", [](KrMonitorDevice& d) { d.Disconnect(); return Text(d.IsConnected()); }, "false", {}},
    };
    KrMonitorDevice* device = create();
    for (const SlotCase& c : cases)
    {
        // SCOPED_TRACE names the operation in any failure, and reading the journal after each call
        // keeps one case's lines out of the next.
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.call(*device), c.result);
        EXPECT_EQ(TakeJournal(), c.journal);
    }
    destroy(device);
}

TEST_F(PluginHostTest, ADeviceErrorReachesTheHostAsItsKrError)
{
    KrMonitorDevice* device = create();
    try
    {
        // A null parameter name must raise KrError code 3 through the host's own declaration of
        // the class.
        device->SetNamedParameter(nullptr, "1", nullptr, 0);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const KrError& error)
    {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_STREQ(error.Name(), "KrArgErr");
        EXPECT_STREQ(error.File(), "VeltDevice.cpp");
        EXPECT_GT(error.Line(), 0);
        // The plug-in also logs the error as one line carrying the same code, name, file and line.
        EXPECT_EQ(TakeLog(),
                  Lines{"Error: 3 \"KrArgErr\", file \"VeltDevice.cpp\", line " + std::to_string(error.Line())});
    }
    destroy(device);
}

TEST_F(PluginHostTest, InitPluginKeepsTheStreamsReferenceUntilAnotherStreamComes)
{
    KrMonitorDevice* device = create();
    // Disconnect logs one line; the check takes it from the given stream, so a line sent elsewhere
    // leaves that stream empty and fails.
    const auto logsTo = [device](HostRecordingStream& stream) {
        device->Disconnect();
        return stream.TakeText() == "KrVeltDevice::Disconnect\n";
    };
    EXPECT_TRUE(logsTo(*log));
    // Two references: the test's and the plug-in's.
    EXPECT_EQ(log->RefCount(), 2);

    ThePlugin().InitPlugin()(nullptr);
    EXPECT_TRUE(logsTo(*log)) << "a null context changes nothing";

    InstallLogStream(log);
    // Reinstalling the stream already in use must not change the count, so it neither leaks nor is
    // released early.
    EXPECT_EQ(log->RefCount(), 2) << "the same stream again: neither retained nor released";
    EXPECT_TRUE(logsTo(*log));

    bool otherDestroyed = false;
    // Created with one reference, which the plug-in takes over on install, so the test never
    // releases it itself.
    HostRecordingStream* other = new HostRecordingStream(&otherDestroyed);
    InstallLogStream(other);
    EXPECT_EQ(log->RefCount(), 1) << "the first stream released once";
    EXPECT_EQ(other->RefCount(), 1) << "the caller's reference passed over";
    EXPECT_TRUE(logsTo(*other));
    EXPECT_EQ(log->TakeText(), "");

    InstallLogStream(nullptr); // back to the default stream: the other one is released
    EXPECT_TRUE(otherDestroyed);

    // TearDown releases the test's reference after uninstalling, so one is taken again here before
    // reinstalling.
    log->Retain();
    InstallLogStream(log); // for TearDown
    destroy(device);
}
}
