// Loads the Microsoft-ABI plug-in as a host built by Microsoft's compiler would, through the
// host's own declarations only, and checks what crosses: the exports and registrations, the
// log through the host's stream, a KrError caught here, the device's deleting destructor, and
// an upload reaching the monitor. Run beside KrVeltDeviceDLL.dll and VeltDLL.dll; prints one
// line per check and exits with the number of failures.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "KrPluginInterface.h"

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

    try
    {
        device->SetRGBCalibration(nullptr, nullptr);
        Check(false, "SetRGBCalibration(null) raises");
    }
    catch (const KrError& error)
    {
        std::printf("caught KrError %d %s (%s:%d)\n", error.Code(), error.Name() ? error.Name() : "(null)",
                    error.File() ? error.File() : "(null)", error.Line());
        Check(error.Code() == 3 && error.Name() != nullptr && std::strcmp(error.Name(), "KrArgErr") == 0,
              "SetRGBCalibration(null) raises KrError 3 KrArgErr, caught by the host");
    }

    device->InitCalibrationMode(-1.0, nullptr);
    device->SetGammaCurve(2.2, nullptr);
    Check(FileContains(journal, "Set_RGB_LUT(["), "SetGammaCurve reaches Set_RGB_LUT (journal)");
    Check(FileContains(state, "0.lut.4.red = 0 "), "SetGammaCurve's tables in the monitor's state (mode 4)");

    auto** table = *reinterpret_cast<void***>(device);
    auto deletingDestructor = reinterpret_cast<DeletingDestructor>(table[kDestructorSlot]);
    Check(deletingDestructor(device, kFreeMemory) == device, "slot 24 with flags 1 answers the device");
    Check(log->Contains("KrVeltDevice::Disconnect"), "the destructor ran (its Disconnect logged)");

    log->Release();
    FreeLibrary(plugin);
    std::printf("%d passed, %d failed\n", passes, failures);
    return failures;
}
