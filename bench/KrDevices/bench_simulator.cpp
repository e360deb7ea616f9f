// The simulator's file work on a state file of about 485 KB (the display's section after one
// calibration, beside sections that hold the tables of earlier ones): one setter (load, change
// one value, save) and one calibration upload, each next to what reading the same bytes, writing
// them to a new file and renaming that over the old one costs, with and without the sync to the
// disk that every save does, and the text work of a setter alone. Compare SimulatorSetter and
// SimulatorCalibration with the references.
#include "KrCore/KrLog.h"
#include "KrData/KrDataBase.h"
#include "KrDevices/KrVeltSimulatorDevice.h"
#include "KrMath/KrTrafo.h"
#include "KrPlatform/KrPlatform.h"
#include "Krio/KrFile.h"
#include "Krio/KrStreamImplemented.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// As prepared; the calibration of the set-up adds the display's own three tables (7 KB).
constexpr std::size_t kPreparedBytes = 478000;

// Takes the log lines and keeps none, so that the log costs what it costs a host.
class DiscardingStream : public KrStreamImplemented
{
public:
    void Write(const void*, int32_t, int32_t*) override {}
};

// A device that forgets the brightness it read, as a new device of a host does before its upload.
class FreshSimulator : public KrVeltSimulatorDevice
{
public:
    void ForgetBrightness() { brightness = -1.0; }
};

// One " %f" table as the simulator stores it.
std::string StoredTable()
{
    std::string text;
    char number[32];
    for (int i = 0; i < 256; ++i)
    {
        std::snprintf(number, sizeof number, " %f", i / 255.0);
        text += number;
    }
    return text;
}

// A fresh folder made the current directory, holding a state file of about 485 KB whose display
// section holds the tables of one calibration; the previous directory comes back at the end.
class SimulatorFolder
{
public:
    SimulatorFolder()
        : previous(std::filesystem::current_path()),
          folder(std::filesystem::temp_directory_path() / ("kr-bench-simulator-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        std::string text = "Display0 = Main\nDisplay1 = Other\nMain = \n{\n\tVeltPort = 0\n\tMaxBrightness = 100\n}\n";
        const std::string table = StoredTable();
        for (int earlier = 0;; ++earlier)
        {
            std::string section = "Earlier" + std::to_string(earlier) + " = \n{\n";
            for (const char* key : {"_RLUT", "_GLUT", "_BLUT"})
                section += std::string("\t") + key + " = " + table + "\n";
            section += "}\n";
            if (text.size() + section.size() > kPreparedBytes)
                break;
            text += section;
        }
        const std::size_t fill = kPreparedBytes - text.size() - std::string("Padding = \n").size();
        text += "Padding = " + std::string(fill, 'x') + "\n";
        std::FILE* file = std::fopen(KrVeltSimulatorDevice::kStateFileName, "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        log->Retain();
        SetLogStream(log);
        device->ConnectMonitor(0);
        KrTrafo identity;
        device->SetRGBCalibration(&identity, nullptr);
    }
    ~SimulatorFolder()
    {
        device.reset(); // its last log lines still go to the discarding stream
        SetLogStream(nullptr);
        log->Release();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    static double StateFileBytes()
    {
        return static_cast<double>(std::filesystem::file_size(KrVeltSimulatorDevice::kStateFileName));
    }

    std::unique_ptr<FreshSimulator> device = std::make_unique<FreshSimulator>();

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
    DiscardingStream* log = new DiscardingStream();
};

void SimulatorSetter(benchmark::State& state)
{
    SimulatorFolder simulator;
    int step = 0;
    for (auto _ : state)
        simulator.device->SetContrast((step++ % 100) / 100.0);
    state.counters["file bytes"] = SimulatorFolder::StateFileBytes();
}

// A whole upload as a host's new device does it: the brightness read back, 256 samples and the
// three tables stored.
void SimulatorCalibration(benchmark::State& state)
{
    SimulatorFolder simulator;
    KrTrafo identity;
    for (auto _ : state)
    {
        simulator.device->ForgetBrightness();
        simulator.device->SetRGBCalibration(&identity, nullptr);
    }
    state.counters["file bytes"] = SimulatorFolder::StateFileBytes();
}

// The text part of a setter alone, in memory: parse the file's text, set one value, write the
// text again. What a setter costs beyond this is its file work.
void TextWorkOfASetter(benchmark::State& state)
{
    SimulatorFolder simulator;
    KrFile file;
    file.SetFileSpec(KrFileSpec(KrString(KrVeltSimulatorDevice::kStateFileName)));
    file.Open(KrFileModeRead, false);
    const KrString text = file.ReadAll();
    file.Close();
    int step = 0;
    for (auto _ : state)
    {
        KrDataBase parsed;
        parsed.ParseText(text);
        parsed.Set("Main/_Contrast", KrString::Format("%f", (step++ % 100) / 100.0));
        benchmark::DoNotOptimize(parsed.ToText());
    }
    state.counters["file bytes"] = SimulatorFolder::StateFileBytes();
}

// Reads the state file whole, writes the bytes to a new file beside it and renames that over it;
// synced to the disk before the rename when the argument is 1.
void ReadWriteRenameReference(benchmark::State& state)
{
    SimulatorFolder simulator;
    const bool sync = state.range(0) != 0;
    const std::string path = KrVeltSimulatorDevice::kStateFileName;
    const std::string temporary = path + ".new";
    std::vector<char> bytes(std::filesystem::file_size(path));
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), out));
        if (sync)
            KrPlatformSyncFile(out);
        std::fclose(out);
        KrPlatformReplaceFile(temporary, path);
    }
    state.counters["file bytes"] = SimulatorFolder::StateFileBytes();
}
}

BENCHMARK(SimulatorSetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulatorCalibration)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWorkOfASetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadWriteRenameReference)->ArgName("sync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
