/*
 * Simulates a monitor device whose settings live in a shared state file read and written as a
 * KrDataBase. A display's settings are found through the top-level "Display0" and "Display1"
 * entries, whose values name a child whose "VeltPort" equals the connected display index. Outside
 * a StateBatch, each read loads the file anew. A StateBatch groups the steps of one operation
 * under the file lock, with one load and at most one save. Writes are stored under an
 * underscore-prefixed key, and FetchSetting prefers that key to the plain one, so stored values
 * shadow the file's original settings.
 */
#include "KrDevices/KrVeltSimulatorDevice.h"

#include "KrCore/KrError.h"
#include "KrCore/KrLog.h"
#include "KrData/KrDataBase.h"
#include "KrDevices/KrCalibrationTables.h"
#include "KrDevices/KrDeviceSteps.h"
#include "KrMath/KrTrafo.h"
#include "KrPlatform/KrPlatform.h"
#include "Krio/KrFileSpec.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace
{
constexpr int32_t kConnected = 0;
constexpr int32_t kNotConnected = 66;
// The number of "DisplayN" entries that FindSection searches.
constexpr int32_t kSlotCount = 2;
constexpr double kMinMaxBrightness = 1.0;
// Keys of the channel tables, in channel order.
constexpr const char* kTableKeys[KrCalibrationTables::kChannels] = {"RLUT", "GLUT", "BLUT"};

KrFileSpec StateFile()
{
    return KrFileSpec(KrString(KrVeltSimulatorDevice::kStateFileName));
}

KrString UnderscoreKey(const char* key)
{
    // "Brightness" becomes "_Brightness".
    return KrString("_").Append(key);
}

KrString TableText(const float* table)
{
    KrString text;
    char number[64];
    for (int32_t i = 0; i < KrCalibrationTables::kLevels; ++i)
    {
        const float value = table[i];
        // Each level becomes a blank followed by the value with six decimals.
        std::snprintf(number, sizeof number, " %f", static_cast<double>(value));
        text.Append(number);
    }
    return text;
}
}

// The file steps of one operation: one load, shared by all of them, and one save at the end
// when any of them changed the state, all under the state file's lock so that other processes
// come before or after.
class KrVeltSimulatorDevice::StateBatch
{
public:
    // The lock is taken in the initializer and held until the batch is destroyed; while it lives,
    // device.batch points at it, so LoadState and StoreSetting share its load.
    explicit StateBatch(KrVeltSimulatorDevice& device) : device(device), lock(StateFile().NativePath().Text(), false)
    {
        device.batch = this;
    }
    ~StateBatch() { device.batch = nullptr; }
    StateBatch(const StateBatch&) = delete;
    StateBatch& operator=(const StateBatch&) = delete;

    // A load that failed is tried again, and raises again, at the next step.
    KrDataBase& State()
    {
        if (!loaded)
        {
            state.Load(StateFile());
            loaded = true;
        }
        return state;
    }
    void Changed() { changed = true; }
    void Save()
    {
        if (changed)
            state.Save(StateFile());
        // If state.Save raises, changed stays set, so the next Save tries again.
        changed = false;
    }

private:
    KrVeltSimulatorDevice& device;
    KrPlatformFileLock lock;
    KrDataBase state;
    bool loaded = false;
    bool changed = false;
};

KrDataBase& KrVeltSimulatorDevice::LoadState(KrDataBase& local)
{
    if (batch != nullptr)
        return batch->State();
    // Without a batch, each read loads the file into the caller's data base, without the lock.
    local.Load(StateFile());
    return local;
}

KrDataBase& KrVeltSimulatorDevice::FindSection(KrDataBase& state)
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        // A missing DisplayN entry gives an empty name, and GetChild then looks up the empty key.
        const KrString name = state.GetString(KrString::Format("Display%d", slot), KrString());
        KrDataBase* section = state.GetChild(name, false);
        // A section without "VeltPort" counts as port -1.
        if (section != nullptr && section->GetInt("VeltPort", -1) == displayIndex)
        {
            simulatedDisplay = slot;
            return *section;
        }
    }
    // No matching section raises KrErrIOErr; Disconnect ignores it, and ConnectMonitor reports a
    // failed connection.
    KR_RAISE(KrErrIOErr);
}

void KrVeltSimulatorDevice::StoreSetting(const char* key, const KrString& value)
{
    // Inside a batch the step joins it and the batch's owner saves. Otherwise a batch of its own,
    // which sets batch through its constructor, saves at once under the lock.
    std::optional<StateBatch> alone;
    if (batch == nullptr)
        alone.emplace(*this);
    FindSection(batch->State()).Set(UnderscoreKey(key), value);
    batch->Changed();
    if (alone)
        alone->Save();
}

KrString KrVeltSimulatorDevice::FetchSetting(const char* key, const char* defaultText)
{
    KrDataBase local;
    const KrDataBase& section = FindSection(LoadState(local));
    const KrString stored = UnderscoreKey(key);
    if (section.Exists(stored))
        return section.GetString(stored, defaultText);
    return section.GetString(key, defaultText);
}

double KrVeltSimulatorDevice::FetchNumber(const char* key, const char* logFormat)
{
    const double value = FetchSetting(key, "1.0").ToDouble();
    LogFormat(0, logFormat, value);
    return value;
}

void KrVeltSimulatorDevice::StoreNumber(const char* key, double value, const char* logFormat, double logged)
{
    LogFormat(0, logFormat, logged);
    StoreSetting(key, KrString::Format("%f", value));
}

int32_t KrVeltSimulatorDevice::ConnectMonitor(int32_t display)
{
    StateBatch fileSteps(*this);
    // Disconnect still sees the old displayIndex, so the old display is marked and its change goes
    // out in the same single save.
    Disconnect();
    displayIndex = display;
    try
    {
        StoreSetting("Connected", "true");
        connected = true;
    }
    catch (const KrError&)
    {
        connected = false;
    }
    try
    {
        fileSteps.Save(); // the disconnect's mark too, even when this display has no section
    }
    catch (const KrError&)
    {
        connected = false;
    }
    // Like the named setting, never below one step: a brightness is divided by it.
    const double steps = FetchSetting("MaxBrightness", "100").ToDouble();
    maxBrightness = steps >= kMinMaxBrightness ? steps : kMinMaxBrightness; // NaN too
    LogFormat(0, "KrVeltSimulatorDevice::ConnectMonitor(%d) %s", display, connected ? "succeeded" : "failed");
    return connected ? kConnected : kNotConnected;
}

void KrVeltSimulatorDevice::Disconnect()
{
    try
    {
        StoreSetting("Connected", "false");
    }
    catch (const KrError&)
    {
        // A display without a section, or no state file: there is nothing to mark.
    }
    connected = false;
    LogText(0, "KrVeltSimulatorDevice::Disconnect");
}

double KrVeltSimulatorDevice::GetBrightness()
{
    return FetchNumber("Brightness", "KrVeltSimulatorDevice::GetBrightness -> %f");
}

double KrVeltSimulatorDevice::GetContrast()
{
    return FetchNumber("Contrast", "KrVeltSimulatorDevice::GetContrast -> %f");
}

double KrVeltSimulatorDevice::GetRedGain()
{
    return FetchNumber("RedGain", "KrVeltSimulatorDevice::GetRedGain -> %f");
}

double KrVeltSimulatorDevice::GetBlueGain()
{
    return FetchNumber("BlueGain", "KrVeltSimulatorDevice::GetBlueGain -> %f");
}

double KrVeltSimulatorDevice::GetGreenGain()
{
    return FetchNumber("GreenGain", "KrVeltSimulatorDevice::GetGreenGain -> %f");
}

void KrVeltSimulatorDevice::SetBrightness(double value)
{
    // The brightness is stored as a whole number of steps of 1 / maxBrightness, after passing
    // through KrCutToInt32 and KrLowByte.
    const double stored = KrLowByte(KrCutToInt32(value * maxBrightness)) / maxBrightness;
    StoreNumber("Brightness", stored, "KrVeltSimulatorDevice::SetBrightness %f", value);
}

void KrVeltSimulatorDevice::SetContrast(double contrast)
{
    StoreNumber("Contrast", contrast, "KrVeltSimulatorDevice::SetContrast %f", contrast);
}

void KrVeltSimulatorDevice::SetRedGain(double gain)
{
    StoreNumber("RedGain", gain, "KrVeltSimulatorDevice::SetRedGain %f", gain);
}

void KrVeltSimulatorDevice::SetGreenGain(double gain)
{
    StoreNumber("GreenGain", gain, "KrVeltSimulatorDevice::SetGreenGain %f", gain);
}

void KrVeltSimulatorDevice::SetBlueGain(double gain)
{
    StoreNumber("BlueGain", gain, "KrVeltSimulatorDevice::SetBlueGain %f", gain);
}

void KrVeltSimulatorDevice::SetRGBCalibration(KrTrafo* transform, KrProgressObserver*)
{
    LogText(0, "KrVeltSimulatorDevice::SetRGBCalibration");
    if (transform == nullptr)
        KR_RAISE(KrErrArgErr);
    StateBatch fileSteps(*this);
    // A negative brightness means it has not been fetched yet; this read shares the batch's load.
    if (brightness < 0.0)
        brightness = GetBrightness();
    KrCalibrationTables tables;
    // Values are the transformed levels divided by 255 and kept non-decreasing; a non-finite
    // result raises KrErrArgErr before any table is stored.
    KrBuildPlainTables(*transform, tables);
    for (int32_t c = 0; c < KrCalibrationTables::kChannels; ++c)
        StoreSetting(kTableKeys[c], TableText(tables.Channel(c)));
    fileSteps.Save();
}

void KrVeltSimulatorDevice::InitCalibrationMode(double value, KrProgressObserver* progress)
{
    LogFormat(0, "KrVeltSimulatorDevice::InitCalibrationMode %f", value);
    if (value >= 0.0) // a negative brightness, or NaN, stays unset
        SetBrightness(value);
    if (progress != nullptr)
        progress->ReportProgress(1.0);
}

char* KrVeltSimulatorDevice::SetNamedParameter(const char* name, const char* value, char* out, int32_t reserved)
{
    if (name == nullptr)
        KR_RAISE(KrErrArgErr);
    // Only "SetMaxBrightness" is passed on to the base class, and without an output buffer; other
    // names are ignored and out is returned as it came.
    if (std::strcmp(name, "SetMaxBrightness") == 0)
        KrVeltDevice::SetNamedParameter(name, value, nullptr, reserved);
    return out;
}
