// KrHost: a stand-in for the colour-calibration application that loads the monitor plug-in, and a
// calibration loader for Linux users. The whole command line is checked, and every file it names
// read, before the first device call; operations then run in order, and what the monitor reports
// back is believed over what was asked.
#include "KrHostCalFile.h"
#include "KrHostCommandLine.h"
#include "KrHostCurveTrafo.h"
#include "KrHostCurves.h"
#include "KrHostDisplays.h"
#include "KrHostFileFault.h"
#include "KrHostSimulatorState.h"
#include "KrPluginInterface.h"
#include "KrPluginLibrary.h"
#include "KrPluginLoader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Compared with the class the command line names: the simulator class has numbered displays (its
// VeltPort), its tables read back from its state file, and its own error messages and connect
// rules.
const char* const kSimulatorClass = "KrVeltSimulatorDevice";
// A relative name, so every open of it is resolved against the current folder; ChooseTarget
// refuses to start a simulator run when the file cannot be opened there.
const char* const kSimulationFile = "MonitorSimulation.txt";

// The ready state file that KrHost ships, for messages.
std::string ShippedSimulationFile()
{
    // u8path reads the shipped path as UTF-8, and lexically_normal drops "." and ".." parts so the
    // folder in the message reads plainly, without touching the disk.
    return std::filesystem::u8path(KrShippedFilePath(kSimulationFile)).lexically_normal().u8string();
}

// A failure with the exit status it ends the run with, and details shown with --verbose.
struct Failure
{
    // Thrown by the runners and returned by UsageError and Explain alike; RunSteps and RunSession
    // turn it into a message on standard error and the exit status it carries.
    std::string message;
    int status = kFailed;
    std::string details;
};

// A usage failure ends the run with status 2 and has no details to show.
Failure UsageError(const std::string& message) { return {message, kUsageError, ""}; }

// A progress note of --verbose; with --json it goes to standard error, keeping the answer clean.
void Note(bool json, const std::string& line)
{
    std::fprintf(json ? stderr : stdout, "%s\n", line.c_str());
}

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + char(c);
        else if (c < 0x20)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        }
        else
            quoted += char(c);
    }
    return quoted + "\"";
}

// Six significant digits: 0.123456789 is written 0.123457, and 100 is written 100.
std::string JsonNumber(double value) { return KrHostFormat("%.6g", value); }

// A value the device scales to SDK steps, and how it is set and read back.
struct Scaled
{
    // Refers to the level's description (its step count and its name in messages) and to the
    // device's getter and setter as member pointers; SetLevel tells brightness apart from the
    // others by the address of kBrightness.
    const KrHostScaledValue& level;
    double (KrMonitorDevice::*get)();
    void (KrMonitorDevice::*set)(double);
};

const Scaled kBrightness{kHostBrightness, &KrMonitorDevice::GetBrightness, &KrMonitorDevice::SetBrightness};
const Scaled kContrast{kHostContrast, &KrMonitorDevice::GetContrast, &KrMonitorDevice::SetContrast};
const Scaled kRedGain{kHostRedGain, &KrMonitorDevice::GetRedGain, &KrMonitorDevice::SetRedGain};
const Scaled kGreenGain{kHostGreenGain, &KrMonitorDevice::GetGreenGain, &KrMonitorDevice::SetGreenGain};
const Scaled kBlueGain{kHostBlueGain, &KrMonitorDevice::GetBlueGain, &KrMonitorDevice::SetBlueGain};

// ---- The session

// The host's log stream: each write goes straight to a file or to standard error, or, without
// a file, nowhere. Where a failure is asked for, the system's reason for the first write that
// did not reach the file is kept there.
class KrHostLogStream : public KrStream
{
public:
    // Without a file every write is swallowed; without a failure slot (a verbose run to standard
    // error) write errors are not recorded.
    KrHostLogStream(std::FILE* file, int* failure) : file(file), failure(failure) {}

    void Write(const void* data, int32_t count, int32_t* written) override
    {
        if (file == nullptr)
        {
            // A negative count is reported as 0 written, any other as fully written, so the writer
            // sees success.
            if (written != nullptr)
                *written = count > 0 ? count : 0;
            return;
        }
        // Cleared so that a short write or failed flush that leaves errno unset is recorded as EIO
        // instead of a stale value.
        errno = 0;
        const size_t done = count > 0 ? std::fwrite(data, 1, size_t(count), file) : 0;
        // Flushing each write means a write error shows up at the write that caused it, not only
        // at fclose.
        const bool flushed = std::fflush(file) == 0;
        // Only the first failure is kept: later writes never overwrite a reason already stored.
        if ((done != size_t(count > 0 ? count : 0) || !flushed) && failure != nullptr && *failure == 0)
            *failure = errno != 0 ? errno : EIO;
        // Reports what fwrite took, even when the flush then failed.
        if (written != nullptr)
            *written = int32_t(done);
    }

private:
    std::FILE* file;
    int* failure;
};

class KrHostProgress : public KrProgressObserver
{
public:
    // RunSession passes false under --json, so progress lines never mix into the JSON answer on
    // standard output.
    explicit KrHostProgress(bool shown) : shown(shown) {}
    void ReportProgress(double fractionDone) override
    {
        // A fraction of 0.5 prints "Progress 50%"; 0.333 prints "Progress 33%".
        if (shown)
            std::printf("Progress %.0f%%\n", fractionDone * 100.0);
    }

private:
    bool shown;
};

// Where the tables now loaded can be read back from.
enum class LoadedSource
{
    kNone,          // nowhere: the emulated VeltDLL, or no X server
    kGammaRamp,     // the X gamma ramp of the display
    kSimulatorFile, // the simulator's state file
};

// The display the session works on.
struct Target
{
    int number = 0;                       // the display as the user names it
    // Differs from number when the plug-in addresses several displays: ConnectNumber maps the X
    // display to the SDK's numbering, e.g. the SDK's display 0 is connected as 1.
    int connectAs = 0;                    // the number that makes the plug-in address it
    std::optional<KrHostDisplay> display; // the X display, where there is one
    LoadedSource source = LoadedSource::kNone;
    // Kept as the reason in ReadLoaded's and RunSession's messages; empty for a simulator target.
    std::string whyNoSource;              // when source is kNone

    std::string Name() const
    {
        // For example "display 1 (HDMI-1)" for an X display, or just "display 1" without one.
        std::string name = "display " + std::to_string(number);
        if (display)
            name += " (" + display->output + ")";
        return name;
    }
};

// The tables of a load, for the plot.
struct Load
{
    // What the display is expected to hold; requested differs from it only for gamma, where loaded
    // already has the base gamma applied.
    KrHostTables loaded;
    KrHostTables requested;
    std::string title;
};

// Lives for one RunSession; options is a reference, so the options must outlive it, and the device
// is created and destroyed by the chosen module in RunSession.
struct Session
{
    const KrHostOptions& options;
    Target target;
    KrMonitorDevice* device = nullptr;
    KrHostProgress progress;
    // Replaced at connect by whether the device answered the first "SetBaseGamma".
    bool appliesBaseGamma = true; // the simulator ignores the base gamma
    // Matches the "2" that RunSession sends first, so gamma predictions hold from the start.
    double baseGamma = 2.0;       // the plug-in's own until a setting changes it
    // Two scales are tried because either may be in use; a "SetMaxBrightness" setting replaces
    // them with the one it names.
    std::vector<double> brightnessSteps{100.0, 13.0}; // what the device may count brightness 1.0 as
    std::optional<Load> lastLoad;
    // PrintJson joins these in order into one object, even when a step failed.
    std::vector<std::string> json; // "key": value members of the JSON answer

    // A result line; with --json the JSON answer stands in for them.
    void Say(const std::string& line) const
    {
        if (!options.json)
            std::printf("%s\n", line.c_str());
    }
};

// The tables the display now holds.
KrHostTables ReadLoaded(const Session& session)
{
    // The simulator's tables are read by the user's display number, the VeltPort; target.display
    // is dereferenced only for a gamma ramp, which ChooseTarget sets only after finding an X
    // display.
    const Target& target = session.target;
    if (target.source == LoadedSource::kSimulatorFile)
        return KrReadSimulatorTables(kSimulationFile, target.number);
    KrHostTables tables{};
    std::string problem;
    // The short-circuit keeps KrReadDisplayRamp from running for a source other than the ramp; for
    // kNone the message carries whyNoSource.
    if (target.source != LoadedSource::kGammaRamp || !KrReadDisplayRamp(*target.display, &tables, &problem))
        throw Failure{"cannot read back the tables of " + target.Name() + ": " +
                          (target.source == LoadedSource::kGammaRamp ? problem : target.whyNoSource),
                      kFailed, ""};
    return tables;
}

// How close a read-back must come: one step of the 16-bit ramp, or the simulator's six decimals.
double ReadBackTolerance(const Session& session)
{
    // 1.5 / 65535 is about 2.3e-5, one and a half steps of a 16-bit ramp entry; 2e-6 leaves room
    // for values rounded to six decimals.
    return session.target.source == LoadedSource::kGammaRamp ? 1.5 / 65535.0 : 2e-6;
}

// What the display should hold once the tables are loaded: a ramp of another size than 256 holds
// them spread over its entries.
KrHostTables AsHeld(const Session& session, const KrHostTables& loaded)
{
    // Only the X ramp can have another size; simulator tables are compared as loaded.
    return session.target.source == LoadedSource::kGammaRamp ? KrAsRampHolds(loaded, session.target.display->rampSize)
                                                             : loaded;
}

std::string LargestChannel(const std::array<double, 3>& differences)
{
    // max_element picks the first largest, so differences {0.001, 0.03, 0.03} report "3.00% in"
    // the second channel's name.
    const size_t channel = size_t(std::max_element(differences.begin(), differences.end()) - differences.begin());
    return KrHostFormat("%.2f%%", differences[channel] * 100.0) + " in " + kHostChannelNames[channel];
}

// Checks that the display holds what was just loaded.
void ConfirmLoaded(const Session& session, const KrHostTables& loaded)
{
    // With nowhere to read back from, the check is skipped, not failed.
    if (session.target.source == LoadedSource::kNone)
        return;
    const std::array<double, 3> differences = KrLargestDifferences(ReadLoaded(session), AsHeld(session, loaded));
    // Any one channel over the tolerance fails the load, with the largest named in the message.
    if (*std::max_element(differences.begin(), differences.end()) > ReadBackTolerance(session))
        throw Failure{session.target.Name() + " does not hold the tables just loaded (largest difference " +
                          LargestChannel(differences) + "): another program may have changed them, or they went to "
                          "another display; run KrHost list and pick the display with --display",
                      kFailed, ""};
}

// Sets the device's base gamma and checks its answer; a device that ignores it answers nothing.
void SetBaseGamma(Session& session, double gamma)
{
    // Zero-filled, so a device that writes nothing leaves an empty answer.
    char answer[64] = "";
    // %.17g carries the double without loss, e.g. 1 as "1" and 2.2 as "2.2000000000000002".
    const std::string value = KrHostFormat("%.17g", gamma);
    session.device->SetNamedParameter("SetBaseGamma", value.c_str(), answer, 0);
    // The device is expected to echo the gamma with one decimal: 1.0 must answer "1.0", 2.2 "2.2";
    // devices that ignore base gamma are not checked.
    if (session.appliesBaseGamma && answer != KrHostFormat("%3.1f", gamma))
        throw Failure{"the device did not take base gamma " + value + " (it answered \"" + answer + "\")", kFailed, ""};
}

// Loads curves exactly: the device raises what it is given to its base gamma, so that is 1 for
// the load and put back afterwards.
void LoadExactly(Session& session, const KrHostStep& step, const std::string& done)
{
    if (session.options.verbose)
        Note(session.options.json, "Loading " + step.title);
    // Restored on success and on any exception from SetRGBCalibration, so later gamma steps see
    // the base gamma the user set; the rethrow keeps the device's own error.
    const double kept = session.baseGamma;
    SetBaseGamma(session, 1.0);
    KrHostCurveTrafo transform(step.tables);
    try
    {
        session.device->SetRGBCalibration(&transform, &session.progress);
    }
    catch (...)
    {
        SetBaseGamma(session, kept);
        throw;
    }
    SetBaseGamma(session, kept);
    // Loaded and requested are the same tables, since the device applied base gamma 1.
    session.lastLoad = Load{step.tables, step.tables, step.title};
    ConfirmLoaded(session, step.tables);
    session.Say(done + " loaded into " + session.target.Name());
}

void RunTable(Session& session, const KrHostStep& step) { LoadExactly(session, step, "Table " + step.arguments[0]); }
void RunProfile(Session& session, const KrHostStep& step) { LoadExactly(session, step, "Profile " + step.arguments[0]); }
void RunCal(Session& session, const KrHostStep& step) { LoadExactly(session, step, "Calibration " + step.arguments[0]); }
void RunClear(Session& session, const KrHostStep& step) { LoadExactly(session, step, "Linear tables"); }

void RunGamma(Session& session, const KrHostStep& step)
{
    if (session.options.verbose)
        Note(session.options.json, "Loading " + step.title);
    // Only the exponent goes to the device, which builds the curve itself; step.tables is the
    // host's prediction of it.
    session.device->SetGammaCurve(step.number, &session.progress);
    KrHostTables loaded = step.tables;
    // Each value is raised to the base gamma and passed through float, so the expectation is kept
    // in single precision: 0.5 with base gamma 2 becomes 0.25.
    if (session.appliesBaseGamma)
        for (auto& table : loaded)
            for (double& value : table)
                value = double(float(std::pow(value, session.baseGamma)));
    // requested keeps the curve before the base gamma, so the plot can show both.
    session.lastLoad = Load{loaded, step.tables, step.title};
    ConfirmLoaded(session, loaded);
    session.Say("Gamma " + step.arguments[0] + " loaded into " + session.target.Name() +
                (session.appliesBaseGamma ? " with base gamma " + KrHostFormat("%g", session.baseGamma) : ""));
}

void RunSave(Session& session, const KrHostStep& step)
{
    // The file is replaced by a new one: through a symbolic link, that is the file it points at.
    std::error_code error;
    // u8path reads the argument as UTF-8 on every platform.
    const std::filesystem::path named = std::filesystem::u8path(step.arguments[0]);
    // A link is resolved to the file it points at, so writing replaces that file and leaves the
    // link in place; if either call reports an error the argument is used as given.
    const std::filesystem::path target =
        std::filesystem::is_symlink(named, error) ? std::filesystem::weakly_canonical(named, error) : named;
    KrWriteCalFile(error ? step.arguments[0] : target.u8string(), ReadLoaded(session));
    session.Say("Saved the tables of " + session.target.Name() + " to " + step.arguments[0]);
}

void RunVerify(Session& session, const KrHostStep& step)
{
    // readWhenRun makes the file be read now; otherwise the tables read with the command line,
    // before the first device call, are used.
    const KrHostTables expected = step.readWhenRun ? KrReadCurveFile(step.arguments[0]) : step.tables;
    const std::array<double, 3> differences = KrLargestDifferences(ReadLoaded(session), expected);
    const double largest = *std::max_element(differences.begin(), differences.end()) * 100.0;
    // Percent against percent, and equality passes: a largest difference of 0.004 is 0.4%, which a
    // tolerance of 0.5 accepts.
    const bool loaded = largest <= session.options.tolerancePercent;
    // The member is built and pushed before a failing verify throws, so the JSON answer reports
    // the failure too.
    std::string json = "{\"file\": " + JsonString(step.arguments[0]) + ", \"loaded\": " + (loaded ? "true" : "false") +
                       ", \"tolerance_percent\": " + JsonNumber(session.options.tolerancePercent) +
                       ", \"largest_difference_percent\": {";
    for (int channel = 0; channel < 3; ++channel)
    {
        json += std::string(channel > 0 ? ", " : "") + JsonString(kHostChannelNames[channel]) + ": " +
                JsonNumber(differences[channel] * 100.0);
        session.Say(std::string(channel == 0 ? "Red" : channel == 1 ? "Green" : "Blue") + " largest difference " +
                    KrHostFormat("%.3f%%", differences[channel] * 100.0));
    }
    session.json.push_back("\"verify\": " + json + "}}");
    session.Say(step.arguments[0] + (loaded ? " IS" : " is NOT") + " loaded in " + session.target.Name() +
                " (largest difference " + KrHostFormat("%.3f%%", largest) + ", tolerance " +
                KrHostFormat("%g%%", session.options.tolerancePercent) + ")");
    if (!loaded)
        throw Failure{step.arguments[0] + " is not what " + session.target.Name() + " holds", kFailed, ""};
}

void RunShow(Session& session, const KrHostStep&)
{
    // A braced list is evaluated left to right, so the five values are read from the device in
    // this order.
    const double values[] = {session.device->GetBrightness(), session.device->GetContrast(),
                             session.device->GetRedGain(), session.device->GetGreenGain(),
                             session.device->GetBlueGain()};
    const char* const labels[] = {"Brightness", "Contrast", "Red gain", "Green gain", "Blue gain"};
    const char* const keys[] = {"brightness", "contrast", "red_gain", "green_gain", "blue_gain"};
    // For display 1 this yields "show": {"display": 1, "brightness": ..., then the four other
    // keys.
    std::string json = "\"show\": {\"display\": " + std::to_string(session.target.number);
    for (size_t i = 0; i < 5; ++i)
    {
        session.Say(std::string(labels[i]) + " " + KrHostFormat("%f", values[i]));
        json += std::string(", ") + JsonString(keys[i]) + ": " + JsonNumber(values[i]);
    }
    session.json.push_back(json + "}");
}

// The device cuts value x steps toward zero, so 0.29 x 100 = 28.999... would be step 28; a value
// this much above lands on the step that was meant.
double Nudged(double value) { return value + 1e-9; }

// What a device may keep for a value: the value itself (the simulator), or the SDK step it was
// cut to, in any of the scales the device may use.
bool Holds(double reported, double asked, const std::vector<double>& scales)
{
    // A device keeping the value itself (the simulator) matches within 1e-6.
    if (std::fabs(reported - asked) < 1e-6)
        return true;
    // Asked 0.29: with 100 steps trunc(29.0000000...) = 29 gives 0.29; with 13 steps
    // trunc(3.770...) = 3 gives 0.230769, so a report of either passes.
    for (double steps : scales)
        if (std::fabs(reported - std::trunc(Nudged(asked) * steps) / steps) < 1e-6)
            return true;
    return false;
}

void SetLevel(Session& session, const KrHostStep& step, const Scaled& scaled)
{
    (session.device->*scaled.set)(Nudged(step.number));
    const double reported = (session.device->*scaled.get)();
    // Brightness is checked against the session's scales, which a SetMaxBrightness setting may
    // have changed; every other level against its single step count.
    const std::vector<double> scales =
        &scaled == &kBrightness ? session.brightnessSteps : std::vector<double>{scaled.level.steps};
    if (!Holds(reported, step.number, scales))
        throw Failure{session.target.Name() + " did not take " + scaled.level.what + " " + step.arguments[0] + ": it reports " +
                          KrHostFormat("%f", reported) + " (the monitor refused or limited the value)",
                      kFailed, ""};
    std::string what = scaled.level.what;
    // The level's name gets a capital first letter for the result line; it is assumed not to be
    // empty.
    what[0] = char(std::toupper(static_cast<unsigned char>(what[0])));
    session.Say(what + " set to " + KrHostFormat("%f", reported));
}

void RunBrightness(Session& session, const KrHostStep& step) { SetLevel(session, step, kBrightness); }
void RunContrast(Session& session, const KrHostStep& step) { SetLevel(session, step, kContrast); }
void RunRed(Session& session, const KrHostStep& step) { SetLevel(session, step, kRedGain); }
void RunGreen(Session& session, const KrHostStep& step) { SetLevel(session, step, kGreenGain); }
void RunBlue(Session& session, const KrHostStep& step) { SetLevel(session, step, kBlueGain); }

void RunCalibration(Session& session, const KrHostStep& step)
{
    // A negative number is passed unchanged and its brightness is not checked; only a value of 0
    // or more is nudged and read back.
    session.device->InitCalibrationMode(step.number >= 0.0 ? Nudged(step.number) : step.number, &session.progress);
    if (step.number >= 0.0)
    {
        const double reported = session.device->GetBrightness();
        if (!Holds(reported, step.number, session.brightnessSteps))
            throw Failure{session.target.Name() + " entered the calibration mode but did not take brightness " +
                              step.arguments[0] + ": it reports " + KrHostFormat("%f", reported),
                          kFailed, ""};
    }
    session.Say("Calibration mode");
}

void RunSetting(Session& session, const KrHostStep& step)
{
    const std::string& name = step.arguments[0];
    // Handled apart from other settings: the answer is checked, and the value is kept for
    // predicting gamma loads.
    if (name == "SetBaseGamma")
    {
        SetBaseGamma(session, step.number);
        // Stored only after SetBaseGamma returned, that is, after the device confirmed it.
        session.baseGamma = step.number;
        session.Say("Base gamma set to " + KrHostFormat("%g", step.number) +
                    (session.appliesBaseGamma ? "" : " (this device applies no base gamma)"));
        return;
    }
    char answer[256] = "";
    session.device->SetNamedParameter(name.c_str(), step.arguments[1].c_str(), answer, 0);
    // The maximum given becomes the only brightness scale, at least 1: "50" gives {50}, "0" gives
    // {1}.
    if (name == "SetMaxBrightness")
        session.brightnessSteps = {std::max(1.0, step.number)};
    // Any answer the device wrote is shown; an empty one is left out.
    session.Say("Setting " + name + " " + step.arguments[1] + " passed" +
                (answer[0] != '\0' ? std::string(" (the device answered \"") + answer + "\")" : std::string()));
}

void RunReapply(Session& session, const KrHostStep&)
{
    session.device->ReapplySettings();
    session.Say("Settings reapplied");
}

std::string EdidHex(const std::vector<unsigned char>& edid)
{
    // Two lowercase digits per byte: {0x00, 0xFF} becomes "00ff", which FindDisplay matches
    // prefixes against.
    std::string hex;
    for (unsigned char byte : edid)
        hex += KrHostFormat("%02x", byte);
    return hex;
}

void RunList(Session& session, const KrHostStep&)
{
    std::string problem;
    const std::vector<KrHostDisplay> displays = KrListDisplays(&problem);
    std::vector<std::vector<unsigned char>> ddcEdids;
    std::string ddcProblem;
    const bool ddcKnown = KrListDdcEdids(&ddcEdids, &ddcProblem);
    std::string json = "\"list\": [";
    for (const KrHostDisplay& display : displays)
    {
        // A display counts as answering DDC/CI only when its EDID is not empty and equals one that
        // the DDC/CI scan returned.
        const bool answers = !display.edid.empty() &&
                             std::find(ddcEdids.begin(), ddcEdids.end(), display.edid) != ddcEdids.end();
        const std::string ddc = answers ? "yes" : "no";
        const auto known = [](const std::string& text) { return text.empty() ? std::string("?") : text; };
        const std::string monitor = display.edid.empty() ? "no EDID"
                                                         : known(display.maker) + " " + known(display.model) +
                                                               ", serial " + known(display.serial);
        session.Say(std::to_string(display.index) + ": " + display.output + (display.primary ? " (primary)" : "") +
                    ", " + monitor + ", DDC/CI " + ddc + ", gamma ramp " + std::to_string(display.rampSize) +
                    " entries");
        // A comma goes before each entry whose index is above 0.
        json += std::string(display.index > 0 ? ", " : "") + "{\"index\": " + std::to_string(display.index) +
                ", \"output\": " + JsonString(display.output) + ", \"primary\": " + (display.primary ? "true" : "false") +
                ", \"maker\": " + JsonString(display.maker) + ", \"model\": " + JsonString(display.model) +
                ", \"serial\": " + JsonString(display.serial) + ", \"edid\": " + JsonString(EdidHex(display.edid)) +
                ", \"ddc_ci\": " + (answers ? "true" : "false") +
                ", \"gamma_ramp_size\": " + std::to_string(display.rampSize) + "}";
    }
    // Pushed before the empty-list check, so even a failing list leaves its empty array in the
    // JSON answer.
    session.json.push_back(json + "]");
    // A failed DDC/CI scan is reported as its own member, beside a list whose ddc_ci are all
    // false.
    if (!ddcKnown)
        session.json.push_back("\"ddc_ci_problem\": " + JsonString(ddcProblem));
    if (displays.empty())
        throw Failure{"no displays found: " + problem, kFailed, ""};
    if (!ddcKnown)
        session.Say("No display answers DDC/CI: " + ddcProblem);
}

// What each operation of the command line does.
const struct
{
    // RunnerOf matches a step against these words in order, with step.Is.
    const char* word;
    void (*run)(Session& session, const KrHostStep& step);
} kRunners[] = {
    {"list", RunList},       {"show", RunShow},       {"brightness", RunBrightness},   {"contrast", RunContrast},
    {"red", RunRed},         {"green", RunGreen},     {"blue", RunBlue},               {"calibration", RunCalibration},
    {"setting", RunSetting}, {"reapply", RunReapply}, {"gamma", RunGamma},             {"table", RunTable},
    {"profile", RunProfile}, {"cal", RunCal},         {"clear", RunClear},             {"save", RunSave},
    {"verify", RunVerify},
};

auto RunnerOf(const KrHostStep& step)
{
    for (const auto& runner : kRunners)
        if (step.Is(runner.word))
            return runner.run;
    std::abort(); // every operation the command line knows runs
}

// ---- Choosing the display

bool IsHexPrefix(const std::string& text)
{
    // At least two characters, all hex digits: "00ff" and "4c2d" qualify, "a" and "0x1" do not.
    return text.size() >= 2 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The X display a selector names: an index, an output name or the start of an EDID in hex.
const KrHostDisplay& FindDisplay(const std::vector<KrHostDisplay>& displays, const std::string& selector)
{
    int32_t index = 0;
    // A selector of decimal digits only is always an index, never an output name or an EDID
    // prefix: "10" means display 10.
    if (KrParseInteger(selector, index))
    {
        if (index >= 0 && size_t(index) < displays.size())
            return displays[size_t(index)];
        throw UsageError("there is no display " + selector + ": " + std::to_string(displays.size()) +
                         " found (KrHost list shows them)");
    }
    std::vector<const KrHostDisplay*> matches;
    for (const KrHostDisplay& display : displays)
    {
        // The selector is lowered for the EDID match only, so "00FF" matches "00ff..."; output
        // names must match exactly, case included.
        std::string lower = selector;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (display.output == selector || (IsHexPrefix(selector) && EdidHex(display.edid).rfind(lower, 0) == 0))
            matches.push_back(&display);
    }
    // A selector matching several displays (a short EDID prefix shared by two monitors) is
    // refused, as is one matching none.
    if (matches.size() == 1)
        return *matches[0];
    throw UsageError(std::string(matches.empty() ? "no display" : "more than one display") + " matches \"" + selector +
                     "\": give an index, an X output name or the start of an EDID (KrHost list shows them)");
}

// The number to connect the device with for an X display. The plug-in tells the SDK which display
// to address only when it counts more than one, and then asks for the SDK's display 1 for its
// display 0 and the SDK's display 0 for any other. The SDK numbers the displays answering DDC/CI,
// the primary first; a display it does not know is taken at its place in the X list.
int ConnectNumber(const KrHostDisplay& display, const std::vector<KrHostDisplay>& displays)
{
    if (KrCountPluginDisplays() <= 1)
        return display.index;
    int sdkDisplay = display.index;
    std::vector<std::vector<unsigned char>> edids;
    std::string problem;
    if (!display.edid.empty() && KrListDdcEdids(&edids, &problem))
    {
        // The primary display's EDID is moved to the front, the others keeping their order, to
        // number them as the SDK does.
        const auto primary = std::find_if(displays.begin(), displays.end(), [](const KrHostDisplay& d) { return d.primary; });
        if (primary != displays.end())
            std::stable_partition(edids.begin(), edids.end(), [&](const auto& edid) { return edid == primary->edid; });
        // A display the scan did not return keeps its X index.
        const auto found = std::find(edids.begin(), edids.end(), display.edid);
        if (found != edids.end())
            sdkDisplay = int(found - edids.begin());
    }
    if (sdkDisplay > 1)
        throw UsageError("display " + std::to_string(display.index) + " (" + display.output +
                         ") cannot be reached: the SDK addresses only its first two displays");
    // SDK display 0 is connected as 1 and SDK display 1 as 0: the primary, SDK 0, is connected
    // with 1.
    return sdkDisplay == 0 ? 1 : 0;
}

// The emulated VeltDLL is recognised by this export being present.
bool IsEmulatedVeltDll() { return KrFindVeltDllExport("VeltEmu_GetTable") != nullptr; }

Target ChooseTarget(const KrHostOptions& options)
{
    Target target;
    int32_t number = 0;
    if (options.className == kSimulatorClass)
    {
        // Any number of 0 or more is accepted here; KrCheckSimulatorDisplay then checks that the
        // file has it.
        if (!KrParseInteger(options.display, number) || number < 0)
            throw UsageError("the simulator's displays are numbers (the VeltPort of a section), not \"" +
                             options.display + "\"");
        target.number = number;
        target.connectAs = number;
        target.source = LoadedSource::kSimulatorFile;
        std::error_code error;
        // Opened only to see that the file exists and is readable in the current folder, and
        // closed at once.
        if (std::FILE* file = std::fopen(kSimulationFile, "r"))
            std::fclose(file);
        else
            throw Failure{std::string(kSimulationFile) + " not found in " +
                              std::filesystem::current_path(error).u8string() + ": copy the ready " +
                              kSimulationFile + " that KrHost ships (" + ShippedSimulationFile() +
                              ") into this folder",
                          kFailed, ""};
        try
        {
            KrCheckSimulatorDisplay(kSimulationFile, target.number);
        }
        catch (const KrHostInputError& problem)
        {
            // A problem with the file's sections is a usage error, exit status 2, since it
            // concerns the display the user picked.
            throw UsageError(problem.what());
        }
        return target;
    }
    std::string problem;
    const std::vector<KrHostDisplay> displays = KrListDisplays(&problem);
    if (!displays.empty())
    {
        // FindDisplay throws a usage error for a selector that names no single display.
        target.display = FindDisplay(displays, options.display);
        target.number = target.display->index;
        target.connectAs = ConnectNumber(*target.display, displays);
        target.source = LoadedSource::kGammaRamp;
    }
    else
    {
        // Without a display list the SDK's own two displays are all there is to address.
        if (!KrParseInteger(options.display, number) || number < 0 || number > 1)
            throw UsageError("display " + options.display + " cannot be found without the X server's list (" +
                             problem + "): only 0 and 1 can be asked for");
        target.number = number;
        target.connectAs = number;
        target.whyNoSource = problem;
    }
    // The emulation overrides any source, even a found X display: its tables cannot be read from
    // the screen.
    if (IsEmulatedVeltDll())
    {
        target.source = LoadedSource::kNone;
        target.whyNoSource = "the emulated VeltDLL keeps its tables in its state file, not on a screen";
    }
    return target;
}

// ---- Messages for the plug-in's errors

std::string Details(const KrError& error)
{
    // For example "error 19 (no name)", with " (file, line n)" appended when the error names its
    // source.
    std::string details = "error " + std::to_string(error.Code()) + " " + (error.Name() != nullptr ? error.Name() : "(no name)");
    if (error.File() != nullptr)
        details += " (" + std::string(error.File()) + ", line " + std::to_string(error.Line()) + ")";
    return details;
}

Failure Explain(const KrError& error, const Session& session, const std::string& doing)
{
    const std::string name = error.Name() != nullptr ? error.Name() : "";
    const std::string display = session.target.Name();
    std::string message;
    // The checks run in order: VeltDLL's own statuses, then file faults, then the simulator's
    // codes 43 and 19, then any other simulator error, then a generic message.
    if (name.rfind("VeltSDK=", 0) == 0)
    {
        message = "VeltDLL refused the calibration tables for " + display + " (status " + std::to_string(error.Code()) + ")";
        switch (error.Code())
        {
        case 5: message += ": no X server with RandR 1.3; run KrHost inside the X session of that display"; break;
        case 6: message += ": no CRTC can be found for it; pick the display with --display (KrHost list shows them)"; break;
        case 7: message += ": the X server refused the gamma ramp"; break;
        default: message += ": the line from VeltDLL above, if any, says why";
        }
    }
    else if (const std::optional<KrHostFileFault> fault = KrFindFileFault(name))
        message = doing + " failed: " + KrExplainFileFault(*fault);
    else if (session.options.className == kSimulatorClass && error.Code() == 43)
        message = std::string(kSimulationFile) + " has no section for display " + std::to_string(session.target.number) +
                  ": make Display0 or Display1 name a section whose VeltPort is " +
                  std::to_string(session.target.number) + ", or pick another display";
    else if (session.options.className == kSimulatorClass && error.Code() == 19)
        message = std::string(kSimulationFile) + " is not a valid state file: fix it, or copy the ready one that KrHost ships (" +
                  ShippedSimulationFile() + ")";
    else if (session.options.className == kSimulatorClass)
        message = std::string(kSimulationFile) + " cannot be read or written (" + name +
                  "): check that this folder and the file are writable";
    else
        message = doing + " failed in the plug-in (" + (name.empty() ? "code " + std::to_string(error.Code()) : name) + ")";
    // The code and name go to the details, shown only with --verbose.
    return {message, kFailed, Details(error)};
}

// ---- Running

void Report(const Failure& failure, bool verbose)
{
    std::fflush(stdout); // the results so far come before the error
    std::fprintf(stderr, "KrHost: %s\n", failure.message.c_str());
    if (verbose && !failure.details.empty())
        std::fprintf(stderr, "KrHost: details: %s\n", failure.details.c_str());
}

// The device's answer to a connect: whether a monitor answers DDC/CI there.
void Connect(Session& session)
{
    // 0 means a monitor answers DDC/CI on the number the target connects as.
    const int32_t answer = session.device->ConnectMonitor(session.target.connectAs);
    if (answer == 0)
    {
        if (session.options.verbose)
            Note(session.options.json, "Connected to " + session.target.Name());
        return;
    }
    // The simulator answers no DDC/CI: it fails to connect only when it cannot store that it is
    // connected, and each operation that writes says why it cannot.
    if (session.options.className == kSimulatorClass)
    {
        if (session.options.verbose)
            Note(session.options.json, std::string("The simulator could not mark ") + session.target.Name() +
                                           " connected in " + kSimulationFile);
        return;
    }
    // Failing here only when a step needs the monitor; a run of loads and read-backs goes on
    // without DDC/CI.
    if (KrNeedsMonitor(session.options))
        throw Failure{session.target.Name() +
                          " does not answer DDC/CI, which show, brightness, contrast, gains, calibration, reapply "
                          "and the monitor's settings need: turn DDC/CI on in the monitor's menu, load the i2c-dev "
                          "module and make /dev/i2c-* readable (a line from VeltDLL above may name the cause); "
                          "gamma, table, profile, cal, clear, save and verify work without it",
                      kFailed, "ConnectMonitor answered " + std::to_string(answer)};
    if (session.options.verbose)
        Note(session.options.json,
             session.target.Name() + " does not answer DDC/CI; the curves go to the graphics card all the same");
}

// For --dry-run: prints what would run without any device call; target is null when no step needs
// a display.
void PrintPlan(const KrHostOptions& options, const Target* target)
{
    if (target != nullptr)
        std::printf("Would work on %s with %s\n", target->Name().c_str(), options.className.c_str());
    for (const KrHostStep& step : options.steps)
    {
        std::string line = "Would run " + std::string(step.operation->word);
        for (const std::string& argument : step.arguments)
            line += " " + argument;
        if (!step.title.empty())
        {
            // Five sample levels per channel; for gamma the note is inserted at size - 3, just
            // before " ->".
            line += ": " + step.title + ", levels 0, 64, 128, 192, 255 ->";
            if (step.Is("gamma"))
                line.insert(line.size() - 3, " before the device's base gamma");
            for (int channel = 0; channel < 3; ++channel)
            {
                line += std::string(" ") + kHostChannelNames[channel];
                for (int i : {0, 64, 128, 192, 255})
                    line += " " + KrHostFormat("%.4f", step.tables[channel][i]);
            }
        }
        std::printf("%s\n", line.c_str());
    }
}

// Plots only the last load of the run; with no load, or a write that fails, the run fails.
int WritePlot(const KrHostOptions& options, const std::optional<Load>& load)
{
    if (!load)
    {
        std::fprintf(stderr, "KrHost: no plot %s: nothing was loaded\n", options.plotFile.c_str());
        return kFailed;
    }
    try
    {
        KrWritePlot(options.plotFile, load->loaded, load->requested, load->title);
    }
    catch (const KrHostInputError& error)
    {
        std::fprintf(stderr, "KrHost: %s\n", error.what());
        return kFailed;
    }
    if (!options.json)
        std::printf("Plot written to %s\n", options.plotFile.c_str());
    return 0;
}

// Runs the steps on a session whose device, if it needs one, is created.
int RunSteps(Session& session)
{
    // The first failing step ends the run with its status, and the steps after it never run;
    // exceptions other than these three propagate.
    for (const KrHostStep& step : session.options.steps)
    {
        try
        {
            RunnerOf(step)(session, step);
        }
        catch (const Failure& failure)
        {
            Report(failure, session.options.verbose);
            return failure.status;
        }
        catch (const KrHostInputError& error)
        {
            Report({error.what(), kFailed, ""}, session.options.verbose);
            return kFailed;
        }
        catch (const KrError& error)
        {
            Report(Explain(error, session, step.operation->word), session.options.verbose);
            return kFailed;
        }
    }
    return 0;
}

void PrintJson(const Session& session)
{
    // Members are joined in the order the steps pushed them, e.g. {"list": [...], "verify":
    // {...}}.
    std::string json = "{";
    for (size_t i = 0; i < session.json.size(); ++i)
        json += (i > 0 ? ", " : "") + session.json[i];
    std::printf("%s}\n", json.c_str());
}

int RunSession(const KrHostOptions& options)
{
    const KrPluginLibrary plugin(options.plugin);
    if (!plugin.IsLoaded())
    {
        std::fprintf(stderr, "KrHost: cannot load the plug-in %s: %s\n", options.plugin.c_str(), plugin.Error().c_str());
        // Exit status 2 when the user named the plug-in, 1 when the default one cannot be loaded.
        return options.pluginGiven ? kUsageError : kFailed;
    }
    const std::vector<KrModule> modules = plugin.Modules();
    const KrModule* chosen = nullptr;
    std::string classes;
    for (const KrModule& module : modules)
    {
        if (options.verbose)
            Note(options.json, "Module " + module.className + " (" + module.kindName + ")");
        classes += (classes.empty() ? "" : ", ") + module.className;
        // The first module offering the class is taken; a later one of the same name is passed
        // over.
        if (module.className == options.className && chosen == nullptr)
            chosen = &module;
    }
    if (chosen == nullptr)
    {
        Report(UsageError("the plug-in offers no class " + options.className + " (it offers " + classes + ")"), false);
        return kUsageError;
    }

    // Initialised in the order of Session's fields; progress is shown only with --verbose and
    // without --json.
    Session session{options, {}, nullptr, KrHostProgress(options.verbose && !options.json), true, 2.0, {100.0, 13.0},
                    std::nullopt, {}};
    const bool needsDevice = KrNeedsDevice(options);
    // A display named with --display is checked even when no step needs it.
    const bool needsTarget = needsDevice || KrReadsLoaded(options) || options.displayGiven;
    if (needsTarget)
    {
        try
        {
            session.target = ChooseTarget(options);
            // Save and verify are refused before the plug-in is initialised or a device created.
            if (KrReadsLoaded(options) && session.target.source == LoadedSource::kNone)
                throw Failure{"save and verify cannot read back the tables of " + session.target.Name() + ": " +
                                  session.target.whyNoSource,
                              kFailed, ""};
        }
        catch (const Failure& failure)
        {
            Report(failure, options.verbose);
            return failure.status;
        }
    }
    // After the target is chosen, so the plan names it, and before the log is opened or the
    // plug-in initialised.
    if (options.dryRun)
    {
        PrintPlan(options, needsTarget ? &session.target : nullptr);
        return 0;
    }

    // A log that does not reach its file fails the run, whatever else went well.
    const bool logged = !options.logFile.empty();
    // Verbose without a log file logs to standard error, and otherwise nowhere; a log file is
    // opened in place of either.
    std::FILE* logFile = options.verbose ? stderr : nullptr;
    int logFailure = 0;
    const auto reportLogFailure = [&] {
        Report({"cannot write the log " + options.logFile + ": " + std::strerror(logFailure), kFailed, ""}, false);
    };
    // Cleared so that a failed fopen that sets no errno is reported as EIO.
    errno = 0;
    if (logged && (logFile = std::fopen(options.logFile.c_str(), "w")) == nullptr)
    {
        logFailure = errno != 0 ? errno : EIO;
        reportLogFailure();
        return kFailed;
    }
    // The stream is created here and handed to the plug-in; only a log file gets a failure slot.
    KrPluginContext context{nullptr, nullptr, new KrHostLogStream(logFile, logged ? &logFailure : nullptr)};
    plugin.InitPlugin()(&context);

    int status = 0;
    if (needsDevice)
    {
        session.device = chosen->create();
        try
        {
            // A device that ignores the base gamma answers nothing when it is set.
            char answer[64] = "";
            // "2" matches the session's starting baseGamma of 2.0.
            session.device->SetNamedParameter("SetBaseGamma", "2", answer, 0);
            session.appliesBaseGamma = answer[0] != '\0';
            Connect(session);
        }
        catch (const Failure& failure)
        {
            Report(failure, options.verbose);
            status = failure.status;
        }
        catch (const KrError& error)
        {
            Report(Explain(error, session, "connect"), options.verbose);
            status = kFailed;
        }
    }
    // Steps run only when creating the device and connecting succeeded.
    if (status == 0)
        status = RunSteps(session);
    // The device is destroyed even after a failure, before JSON and plot are written.
    if (session.device != nullptr)
        chosen->destroy(session.device);
    // Printed after a failure as well, so the answer holds what ran before it.
    if (options.json)
        PrintJson(session);
    // A failed run writes no plot.
    if (status == 0 && !options.plotFile.empty())
        status = WritePlot(options, session.lastLoad);

    // Take the log stream back: the plug-in releases it, and the log file can be closed.
    const KrPluginContext noStream{nullptr, nullptr, nullptr};
    // Called again with no stream before the log file is closed.
    plugin.InitPlugin()(&noStream);
    if (logged)
    {
        errno = 0;
        // A close failure is recorded only when no write failed before it.
        if (std::fclose(logFile) != 0 && logFailure == 0)
            logFailure = errno != 0 ? errno : EIO;
        if (logFailure != 0)
        {
            reportLogFailure();
            // An earlier failure keeps its status; otherwise the log failure makes it 1.
            status = status != 0 ? status : kFailed;
        }
    }
    return status;
}
}

int main(int argc, char** argv)
{
    // The whole command line is parsed, and refused with status 2, before the plug-in is touched.
    KrHostOptions options;
    try
    {
        options = KrParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const KrHostUsageError& error)
    {
        Report(UsageError(error.what()), false);
        return kUsageError;
    }
    // Help is answered before version, and neither loads the plug-in.
    if (options.help)
    {
        KrPrintUsage(stdout);
        return 0;
    }
    if (options.version)
    {
        // KR_VERSION must be a string literal, since it is joined to "KrHost " at compile time.
        std::puts("KrHost " KR_VERSION);
        return 0;
    }
    return RunSession(options);
}
