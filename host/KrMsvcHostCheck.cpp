// Loads the Microsoft-ABI plug-in as a host built by Microsoft's compiler would, through the
// host's own declarations only, and checks what crosses: the exports and registrations, the
// log through the host's stream, KrErrors caught here, a host transform reading and writing the
// plug-in's vectors, a host exception passing through the plug-in, the device's deleting
// destructor, uploads reaching the monitor and the simulator on its state file. Run in a folder
// of its own (the monitor's files are made there) from beside KrVeltDeviceDLL.dll, VeltDLL.dll
// and MonitorSimulation.txt; prints one line per check and exits with the number of failures.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "KrHostCurveTrafo.h"
#include "KrPluginInterface.h"

// The C runtime's heap; Microsoft's <malloc.h> declares it, Wine's does not.
extern "C" intptr_t __cdecl _get_heap_handle();

namespace
{
int passes = 0;
int failures = 0;

void Check(bool passed, const char* what)
{
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what);
    ++(passed ? passes : failures);
}

// The host's log stream: keeps what the plug-in writes.
class HostLog : public KrStream
{
public:
    void Write(const void* data, int32_t count, int32_t* written) override
    {
        const int32_t room = static_cast<int32_t>(sizeof text) - 1 - length;
        const int32_t taken = count < room ? count : room;
        std::memcpy(text + length, data, static_cast<size_t>(taken));
        length += taken;
        text[length] = '\0';
        if (written != nullptr)
            *written = count;
    }
    bool Contains(const char* part) const { return std::strstr(text, part) != nullptr; }

private:
    char text[1 << 16] = {};
    int32_t length = 0;
};

struct Registration
{
    KrCreateDevice create;
    KrDestroyDevice destroy;
    char className[64];
    char kindName[64];
};
Registration registrations[4];
int registrationCount = 0;

int32_t Register(KrCreateDevice create, KrDestroyDevice destroy, const char* className, const char* kindName)
{
    if (registrationCount < 4)
    {
        Registration& entry = registrations[registrationCount++];
        entry.create = create;
        entry.destroy = destroy;
        std::snprintf(entry.className, sizeof entry.className, "%s", className);
        std::snprintf(entry.kindName, sizeof entry.kindName, "%s", kindName);
    }
    return 0;
}

bool FileContains(const char* path, const char* part)
{
    static char text[1 << 20];
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    return std::strstr(text, part) != nullptr;
}

// Calls the operation and answers the KrError it raises, or code -1 and no name when none.
struct Raised
{
    int32_t code = -1;
    char name[64] = {};
};

template <class Operation>
Raised RaisedBy(Operation operation)
{
    Raised raised;
    try
    {
        operation();
    }
    catch (const KrError& error)
    {
        raised.code = error.Code();
        std::snprintf(raised.name, sizeof raised.name, "%s", error.Name() != nullptr ? error.Name() : "");
    }
    return raised;
}

bool IsError(const Raised& raised, int32_t code, const char* name)
{
    return raised.code == code && std::strcmp(raised.name, name) == 0;
}

// Blocks in use on the C runtime's heap, which the plug-in's operator new and the host's share.
int BlocksInUse()
{
    const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    int blocks = 0;
    PROCESS_HEAP_ENTRY entry = {};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        blocks += (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0 ? 1 : 0;
    HeapUnlock(heap);
    return blocks;
}

// Straight tables, with green at half.
KrHostTables StraightTables()
{
    KrHostTables tables{};
    for (int i = 0; i < kHostLevels; ++i)
    {
        tables[0][i] = tables[2][i] = KrHostLevel(i);
        tables[1][i] = KrHostLevel(i) / 2;
    }
    return tables;
}

// The host's transform, counting the vectors it reads and writes; from the level given on, it
// throws the host's own exception or answers a value that is not a number.
struct HostAbort
{
    int level;
};

class CountingTrafo : public KrHostCurveTrafo
{
public:
    enum Failure { kNone, kThrow, kNotANumber };

    CountingTrafo(Failure failure, int from) : KrHostCurveTrafo(StraightTables()), failure(failure), from(from) {}

    void TransformInto(const KrVectorData& in, KrVectorData& out) const override
    {
        ++calls;
        const int level = static_cast<int>(in.Get(0));
        if (failure == kThrow && level >= from)
            throw HostAbort{level};
        KrHostCurveTrafo::TransformInto(in, out);
        if (failure == kNotANumber && level >= from)
            out.At(1) = std::numeric_limits<double>::quiet_NaN();
    }

    mutable int calls = 0;

private:
    Failure failure;
    int from;
};

// MonitorSimulation.txt from beside this program into the working folder.
bool CopySimulationFile()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (slash == nullptr || slash - path + 22 >= MAX_PATH)
        return false;
    std::wcscpy(slash + 1, L"MonitorSimulation.txt");
    return CopyFileW(path, L"MonitorSimulation.txt", FALSE) != 0;
}

// The deleting destructor in the device's last slot, as Microsoft's compiler calls it.
using DeletingDestructor = void*(__thiscall*)(KrMonitorDevice* device, unsigned flags);
constexpr int kDestructorSlot = 23;
constexpr unsigned kFreeMemory = 1;
}

int main()
{
    // The emulated monitor keeps its state and journal in files here.
    const char* state = "KrMsvcHostCheck.state.txt";
    const char* journal = "KrMsvcHostCheck.journal.txt";
    std::remove(state);
    std::remove(journal);
    SetEnvironmentVariableA("VELTDLL_STATE", state);
    SetEnvironmentVariableA("VELTDLL_JOURNAL", journal);

    HMODULE plugin = LoadLibraryW(L"KrVeltDeviceDLL.dll");
    Check(plugin != nullptr, "LoadLibraryW(KrVeltDeviceDLL.dll)");
    if (plugin == nullptr)
        return 1;
    auto registerModules = reinterpret_cast<KrRegisterModulesFunction>(GetProcAddress(plugin, "RegisterModules"));
    auto initPlugin = reinterpret_cast<KrInitPluginFunction>(GetProcAddress(plugin, "InitPlugin"));
    Check(registerModules != nullptr, "export RegisterModules");
    Check(initPlugin != nullptr, "export InitPlugin");
    if (registerModules == nullptr || initPlugin == nullptr)
        return 1;

    registerModules(Register);
    Check(registrationCount == 2, "two registrations");
    Check(registrationCount >= 1 && std::strcmp(registrations[0].className, "KrVeltDevice") == 0 &&
              std::strcmp(registrations[0].kindName, "KrMonitorDevice") == 0,
          "first registration KrVeltDevice, KrMonitorDevice");
    Check(registrationCount >= 2 && std::strcmp(registrations[1].className, "KrVeltSimulatorDevice") == 0 &&
              std::strcmp(registrations[1].kindName, "KrMonitorDevice") == 0,
          "second registration KrVeltSimulatorDevice, KrMonitorDevice");
    if (registrationCount < 1)
        return 1;

    auto* log = new HostLog;
    log->Retain(); // the host keeps its own reference; one passes to the plug-in
    KrPluginContext context = {nullptr, nullptr, log};
    initPlugin(&context);

    KrMonitorDevice* device = registrations[0].create();
    Check(device != nullptr, "create KrVeltDevice");
    if (device == nullptr)
        return 1;
    Check(device->ConnectMonitor(0) == 0, "ConnectMonitor(0) connects the emulated monitor");
    Check(log->Contains("Velt: CheckCompatibleSystem -> true"), "log arrives through the host stream's Write");

    Check(IsError(RaisedBy([&] { device->SetRGBCalibration(nullptr, nullptr); }), 3, "KrArgErr"),
          "SetRGBCalibration(null) raises KrError 3 KrArgErr, caught by the host");

    device->InitCalibrationMode(-1.0, nullptr);
    device->SetGammaCurve(2.2, nullptr);
    Check(FileContains(journal, "Set_RGB_LUT(["), "SetGammaCurve reaches Set_RGB_LUT (journal)");
    Check(FileContains(state, "0.lut.4.red = 0 "), "SetGammaCurve's tables in the monitor's state (mode 4)");

    CountingTrafo straight(CountingTrafo::kNone, 0);
    Check(RaisedBy([&] { device->SetRGBCalibration(&straight, nullptr); }).code == -1,
          "SetRGBCalibration with the host's transform uploads");
    Check(straight.calls == 256, "the host's transform read and wrote the plug-in's vectors at the 256 levels");
    Check(FileContains(journal, " 0.25], ["), "the host's green at half, raised to the base gamma 2, reaches the monitor");

    CountingTrafo throwing(CountingTrafo::kThrow, 100);
    bool hostCaught = false;
    try
    {
        device->SetRGBCalibration(&throwing, nullptr);
    }
    catch (const HostAbort& abort)
    {
        hostCaught = abort.level == 100;
    }
    Check(hostCaught, "the host's own exception from its transform passes through the plug-in");
    // The plug-in's vector on the way out is destroyed: its record goes back to the plug-in's
    // cache. Records left behind would drain that cache, and later uploads would allocate.
    CountingTrafo throwingAtOnce(CountingTrafo::kThrow, 0);
    const int blocksBeforeThrows = BlocksInUse();
    for (int i = 0; i < 40; ++i)
    {
        try
        {
            device->SetRGBCalibration(&throwingAtOnce, nullptr);
        }
        catch (const HostAbort&)
        {
        }
    }
    Check(throwingAtOnce.calls == 40 && BlocksInUse() == blocksBeforeThrows,
          "the plug-in's locals are destroyed when the host's exception passes through");
    Check(device->IsConnected() && device->GetBrightness() >= 0.0, "the device still answers after it");

    CountingTrafo notANumber(CountingTrafo::kNotANumber, 10);
    Check(IsError(RaisedBy([&] { device->SetRGBCalibration(&notANumber, nullptr); }), 3, "KrArgErr"),
          "an upload that is not a number raises KrError 3 KrArgErr");

    SetEnvironmentVariableA("VELTDLL_LUT_STATUS", "7");
    Check(IsError(RaisedBy([&] { device->SetGammaCurve(2.2, nullptr); }), 7, "VeltSDK=7"),
          "an SDK status of 7 raises KrError 7 VeltSDK=7");
    SetEnvironmentVariableA("VELTDLL_LUT_STATUS", nullptr);

    char out[32] = "kept";
    Check(IsError(RaisedBy([&] { device->SetNamedParameter(nullptr, "1", out, 0); }), 3, "KrArgErr"),
          "a setting without a name raises KrError 3 KrArgErr");

    auto** table = *reinterpret_cast<void***>(device);
    auto deletingDestructor = reinterpret_cast<DeletingDestructor>(table[kDestructorSlot]);
    Check(deletingDestructor(device, kFreeMemory) == device, "slot 24 with flags 1 answers the device");
    Check(log->Contains("KrVeltDevice::Disconnect"), "the destructor ran (its Disconnect logged)");
    const int blocksBeforeCreate = BlocksInUse();
    KrMonitorDevice* fresh = registrations[0].create();
    const bool allocated = BlocksInUse() > blocksBeforeCreate;
    deletingDestructor(fresh, kFreeMemory);
    Check(allocated && BlocksInUse() == blocksBeforeCreate, "slot 24 with flags 1 frees the device's memory");

    Check(registrationCount >= 2 && CopySimulationFile(), "MonitorSimulation.txt beside the working folder's copy");
    if (registrationCount >= 2)
    {
        KrMonitorDevice* simulator = registrations[1].create();
        Check(simulator->ConnectMonitor(0) == 0, "the simulator connects display 0 of its state file");
        simulator->SetBrightness(0.25);
        Check(FileContains("MonitorSimulation.txt", "_Brightness"), "the simulator stores the brightness in its file");
        Check(IsError(RaisedBy([&] { simulator->ConnectMonitor(1); }), 43, "KrIOErr"),
              "a display the simulator's file does not hold raises KrError 43 KrIOErr");
        registrations[1].destroy(simulator);
        std::remove("MonitorSimulation.txt");
        KrMonitorDevice* missing = registrations[1].create();
        Check(RaisedBy([&] { missing->ConnectMonitor(0); }).code == 12, "without a state file KrError 12 is raised");
        registrations[1].destroy(missing);
        Check(!FileContains("MonitorSimulation.txt", ""), "and no state file is made");

        const char malformed[] = "Display0 = Main\nMain=0\n";
        FILE* file = std::fopen("MonitorSimulation.txt", "wb");
        Check(file != nullptr && std::fputs(malformed, file) >= 0 && std::fclose(file) == 0, "a malformed state file");
        KrMonitorDevice* broken = registrations[1].create();
        // The record drops "Kr" from a name unless a vowel follows.
        Check(IsError(RaisedBy([&] { broken->ConnectMonitor(0); }), 19, "FormatErr"),
              "a malformed state file raises KrError 19 FormatErr");
        registrations[1].destroy(broken);
        Check(FileContains("MonitorSimulation.txt", malformed), "and is left as it was");
    }

    // A new stream takes the place of the first, which the plug-in releases once.
    auto* second = new HostLog;
    second->Retain();
    const int32_t before = log->RefCount();
    KrPluginContext replacing = {nullptr, nullptr, second};
    initPlugin(&replacing);
    Check(log->RefCount() == before - 1, "InitPlugin releases a replaced stream once");
    const KrPluginContext none = {nullptr, nullptr, nullptr};
    initPlugin(&none);
    Check(second->RefCount() == 1, "and the next stream when the host takes the log back");

    second->Release();
    log->Release();
    FreeLibrary(plugin);
    std::printf("%d passed, %d failed\n", passes, failures);
    return failures;
}
