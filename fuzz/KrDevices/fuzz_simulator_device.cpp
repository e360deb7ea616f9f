// The simulator device reading a whole "MonitorSimulation.txt" of arbitrary bytes: the bytes are
// the state file in the fuzz run's folder, and the device connects to each display slot and
// reads every value, storing what a connect stores. No crash, no hang; errors only as KrError.
#include "KrCore/KrError.h"
#include "KrDevices/KrVeltSimulatorDevice.h"
#include "KrFuzzQuietLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
template <class Call>
void Try(Call call)
{
    try
    {
        call();
    }
    catch (const KrError&)
    {
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KrFuzzSilenceLog();
    std::FILE* file = std::fopen(KrVeltSimulatorDevice::kStateFileName, "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;
    for (int32_t display = 0; display < 2; ++display)
    {
        KrVeltSimulatorDevice device;
        Try([&] { device.ConnectMonitor(display); });
        Try([&] { device.GetBrightness(); });
        Try([&] { device.GetContrast(); });
        Try([&] { device.GetRedGain(); });
        Try([&] { device.GetGreenGain(); });
        Try([&] { device.GetBlueGain(); });
        Try([&] { device.Disconnect(); });
    }
    std::remove(KrVeltSimulatorDevice::kStateFileName);
    return 0;
}
