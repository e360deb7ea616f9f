// Two processes with simulators on one state file at the same time, as two hosts would run.
#include "KrDeviceTestSupport.h"
#include "KrTestFork.h"

#include "KrCore/KrError.h"
#include "KrData/KrDataBase.h"
#include "KrDevices/KrVeltSimulatorDevice.h"
#include "KrMath/KrTrafo.h"
#include "Krio/KrFileSpec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
std::string Fixed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

using SimulatorProcessesTest = KrSimulatorFolderTest;

// One process's share: for about a second it sets one value after the other and reads the
// whole file back after each; any error ends it with 1. Its last value goes to its report.
int Hammer(void (KrVeltSimulatorDevice::*set)(double), const std::string& report)
{
    KrVeltSimulatorDevice device;
    if (device.ConnectMonitor(0) != 0)
        return 2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    int count = 0;
    try
    {
        while (std::chrono::steady_clock::now() < end)
        {
            (device.*set)(++count / 10000.0);
            KrDataBase state;
            state.Load(KrFileSpec(KrString(KrVeltSimulatorDevice::kStateFileName)));
            if (state.GetString("Main/_BLUT", "").Length() == 0 || !state.Exists("Display1"))
                return 3; // a read that missed part of the file
        }
    }
    catch (const KrError&)
    {
        return 1;
    }
    std::ofstream(report) << count;
    return 0;
}

TEST_F(SimulatorProcessesTest, TwoProcessesSettingAtOnceLoseNothingAndReadOnlyWholeFiles)
{
    KrTempFolder::Write(folder.Path(KrVeltSimulatorDevice::kStateFileName),
                        "Display0 = Main\nDisplay1 = Other\nMain = \n{\n\tVeltPort = 0\n}\nOther = \n{\n\tVeltPort = 1\n}\n");
    {
        KrVeltSimulatorDevice device;
        ASSERT_EQ(device.ConnectMonitor(0), 0);
        KrTrafo identity;
        device.SetRGBCalibration(&identity, nullptr); // three tables, which must never go missing
    }
    const std::string contrastReport = folder.Path("contrast.txt");
    const std::string redReport = folder.Path("red.txt");
    const pid_t contrast = KrForkChild([&] { return Hammer(&KrVeltSimulatorDevice::SetContrast, contrastReport); });
    const pid_t red = KrForkChild([&] { return Hammer(&KrVeltSimulatorDevice::SetRedGain, redReport); });
    EXPECT_EQ(KrWaitChild(contrast), 0) << "1: a setter raised; 3: a read saw part of the file";
    EXPECT_EQ(KrWaitChild(red), 0) << "1: a setter raised; 3: a read saw part of the file";

    const int contrastCount = std::stoi(KrTempFolder::Read(contrastReport));
    const int redCount = std::stoi(KrTempFolder::Read(redReport));
    KrDataBase state;
    state.Load(KrFileSpec(KrString(KrVeltSimulatorDevice::kStateFileName)));
    EXPECT_EQ(state.GetString("Main/_Contrast", "").Text(), Fixed(contrastCount / 10000.0)) << "the last contrast";
    EXPECT_EQ(state.GetString("Main/_RedGain", "").Text(), Fixed(redCount / 10000.0)) << "the last red gain";
    EXPECT_GT(state.GetString("Main/_BLUT", "").Length(), 0);
    const std::string name = KrVeltSimulatorDevice::kStateFileName;
    EXPECT_EQ(folder.Names(), (std::set<std::string>{name, name + ".lock", "contrast.txt", "red.txt"}));
}
}
