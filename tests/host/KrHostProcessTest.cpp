// KrHost run as a process against the emulated monitor, as a user meets it.
#include "KrHostTestSupport.h"
#include "KrTestSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A run of KrHost with the files it leaves: the monitor's journal, and log.txt when written.
struct HostFilesRun : HostRun
{
    // Lines of journal.txt, where the emulated monitor records each SDK call it takes with its
    // result, as in "GetBrightness() -> 80".
    Lines journal;
    // Lines of log.txt, which a run writes only when it asks for it with --log.
    Lines log;
};

// Runs KrHost in the given subfolder of folder, then reads journal.txt and log.txt from that same
// subfolder, so each run needs a subfolder of its own to keep its files apart from other runs'.
HostFilesRun RunHostWithFiles(const KrTempFolder& folder, const std::string& subfolder,
                              const std::vector<std::string>& arguments,
                              const std::vector<KrEnvironmentChange>& environment = {})
{
    // The HostRun base comes straight from RunHost; journal and log start empty and are filled
    // below.
    HostFilesRun run{RunHost(folder, subfolder, arguments, environment), {}, {}};
    // Both files are read only after the process has finished, so they hold everything the run
    // wrote.
    const auto read = [&](const char* name) { return SplitLines(KrTempFolder::Read(folder.Path(subfolder + "/" + name))); };
    run.journal = read("journal.txt");
    run.log = read("log.txt");
    return run;
}

// The two lines --verbose prints first, one for each class the plug-in offers, before any connect.
const char* const kModuleLine = "Module KrVeltDevice (KrMonitorDevice)";
const char* const kSimulatorModuleLine = "Module KrVeltSimulatorDevice (KrMonitorDevice)";
// In the expectations below it opens each verbose log once and closes it twice.
const char* const kDisconnect = "KrVeltDevice::Disconnect";

// One session that succeeds: its operations, what KrHost prints, the calls the emulated monitor
// records, and the log.
struct SessionCase
{
    const char* what;
    std::vector<std::string> arguments; // after --log log.txt --verbose
    Lines out;
    Lines journal;
    Lines log;
};

// With --verbose, the modules and the connect come first; every session connects.
const char* const kConnected = "Connected to display 0";
// Every session starts with these two calls, whether or not it names a display with connect.
const Lines kConnectJournal = {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1"};
// The log's opening: a disconnect before connecting, then the answers to the two connect calls.
const Lines kConnectLog = {kDisconnect, "Velt: CheckCompatibleSystem -> true", "Velt: GetMonitorType -> 1"};

// Concatenates the parts in order; an empty part adds nothing, so Joined({a, {}}) equals a.
Lines Joined(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each case runs one session against the emulated monitor and compares standard output, standard
// error, the journal and the log line for line.
TEST(KrHostProcess, RunsACalibrationSessionsOperations)
{
    // These expectations show fixed scales: brightness is the value times 100 steps (0.29 gives
    // 29), and a gain is the value times 50 (red 1 gives 50, blue 1.28 gives 64, and the monitor's
    // 32 reads back as 0.64). In the reapply case the journal shows the connect calls a second
    // time, then calibration mode at brightness 1, a read of the three gains, and brightness and
    // gains written back.
    const SessionCase cases[] = {
        {"connect and show",
         {"connect", "0", "show"},
         {kModuleLine, kSimulatorModuleLine, kConnected, "Brightness 0.800000", "Contrast 0.500000", "Red gain 0.640000",
          "Green gain 0.640000", "Blue gain 0.640000"},
         Joined({kConnectJournal, {"GetBrightness() -> 80", "GetContrast() -> 50", "GetRedColor() -> 32",
                                   "GetGreenColor() -> 32", "GetBlueColor() -> 32"}}),
         Joined({kConnectLog,
                 {"Velt: GetBrightness -> 80", "KrVeltDevice::GetBrightness -> 0.800000", "Velt: GetContrast -> 50",
                  "KrVeltDevice::GetContrast -> 0.500000", "Velt: GetRedColor -> 32", "KrVeltDevice::GetRedGain -> 0.640000",
                  "Velt: GetGreenColor -> 32", "KrVeltDevice::GetGreenGain -> 0.640000", "Velt: GetBlueColor -> 32",
                  "KrVeltDevice::GetBlueGain -> 0.640000", kDisconnect, kDisconnect}})},
        // Each value is read back after it is set.
        // 0.29 x 100 is 28.999... in doubles: the step meant is 29 all the same.
        {"set each value",
         {"--allow-over", "brightness", "0.29", "contrast", "0.57", "red", "1", "green", "0.5", "blue", "1.28"},
         {kModuleLine, kSimulatorModuleLine, kConnected, "Brightness set to 0.290000", "Contrast set to 0.570000",
          "Red gain set to 1.000000", "Green gain set to 0.500000", "Blue gain set to 1.280000"},
         Joined({kConnectJournal,
                 {"SetBrightness(29) -> 1", "SaveBrighntessForMode(29, 4) -> 1", "GetBrightness() -> 29",
                  "SetContrast(57) -> 1", "GetContrast() -> 57", "SetRedColor(50) -> 1", "GetRedColor() -> 50",
                  "SetGreenColor(25) -> 1", "GetGreenColor() -> 25", "SetBlueColor(64) -> 1", "GetBlueColor() -> 64"}}),
         Joined({kConnectLog,
                 {"KrVeltDevice::SetBrightness 0.290000", "Velt: SetBrightness(29)", "Velt: SaveBrightnessForMode( 29, 4) -> 1",
                  "Velt: GetBrightness -> 29", "KrVeltDevice::GetBrightness -> 0.290000", "KrVeltDevice::SetContrast 0.570000",
                  "Velt: SetContrast(57)", "Velt: GetContrast -> 57", "KrVeltDevice::GetContrast -> 0.570000",
                  "KrVeltDevice::SetRedGain 1.000000", "Velt: SetRedColor(50)", "Velt: GetRedColor -> 50",
                  "KrVeltDevice::GetRedGain -> 1.000000", "KrVeltDevice::SetGreenGain 0.500000", "Velt: SetGreenColor(25)",
                  "Velt: GetGreenColor -> 25", "KrVeltDevice::GetGreenGain -> 0.500000",
                  "KrVeltDevice::SetBlueGain 1.280000", "Velt: SetBlueColor(64)", "Velt: GetBlueColor -> 64",
                  "KrVeltDevice::GetBlueGain -> 1.280000", kDisconnect, kDisconnect}})},
        {"calibration mode with a brightness",
         {"calibration", "0.9"},
         {kModuleLine, kSimulatorModuleLine, kConnected, "Progress 100%", "Calibration mode"},
         Joined({kConnectJournal, {"SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1", "SetBrightness(90) -> 1",
                                   "SaveBrighntessForMode(90, 4) -> 1", "GetBrightness() -> 90"}}),
         Joined({kConnectLog,
                 {"KrVeltDevice::InitCalibrationMode 0.900000", "Velt: SDKDisplayCorrection(4) -> 1", "Velt: ChangeMode(4)",
                  "KrVeltDevice::SetBrightness 0.900000", "Velt: SetBrightness(90)", "Velt: SaveBrightnessForMode( 90, 4) -> 1",
                  "Velt: GetBrightness -> 90", "KrVeltDevice::GetBrightness -> 0.900000", kDisconnect, kDisconnect}})},
        {"calibration mode keeping the brightness",
         {"calibration", "-1"},
         {kModuleLine, kSimulatorModuleLine, kConnected, "Progress 100%", "Calibration mode"},
         Joined({kConnectJournal, {"SDKDisplayCorrection(4) -> 1", "ChangeMode(4) -> 1"}}),
         Joined({kConnectLog, {"KrVeltDevice::InitCalibrationMode -1.000000", "Velt: SDKDisplayCorrection(4) -> 1",
                               "Velt: ChangeMode(4)", kDisconnect, kDisconnect}})},
        // A base gamma is checked against the device's answer; SetMaxBrightness 1 makes brightness
        // 1 one SDK step, and the read-back knows it.
        {"named settings and what comes back",
         {"setting", "SetBaseGamma", "2.45", "setting", "SetCalibrationAlert", "300", "setting", "SetOSDLock", "1",
          "setting", "SetMaxBrightness", "1", "brightness", "1"},
         {kModuleLine, kSimulatorModuleLine, kConnected, "Base gamma set to 2.45",
          "Setting SetCalibrationAlert 300 passed (the device answered \"300\")", "Setting SetOSDLock 1 passed",
          "Setting SetMaxBrightness 1 passed", "Brightness set to 1.000000"},
         Joined({kConnectJournal, {"Set_Calibration_Alert(300) -> 1", "Lock_OSD() -> 1", "SetBrightness(1) -> 1",
                                   "SaveBrighntessForMode(1, 4) -> 1", "GetBrightness() -> 1"}}),
         Joined({kConnectLog,
                 {"Velt: Set_Calibration_Alert(300)", "Velt: Lock_OSD", "KrVeltDevice::SetMaxBrightness 1.000000",
                  "KrVeltDevice::SetBrightness 1.000000", "Velt: SetBrightness(1)", "Velt: SaveBrightnessForMode( 1, 4) -> 1",
                  "Velt: GetBrightness -> 1", "KrVeltDevice::GetBrightness -> 1.000000", kDisconnect, kDisconnect}})},
        {"reapply the settings",
         {"reapply"},
         {kModuleLine, kSimulatorModuleLine, kConnected, "Settings reapplied"},
         Joined({kConnectJournal,
                 {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1", "SDKDisplayCorrection(4) -> 1",
                  "ChangeMode(4) -> 1", "SetBrightness(100) -> 1", "SaveBrighntessForMode(100, 4) -> 1",
                  "GetBrightness() -> 100", "GetRedColor() -> 32", "GetGreenColor() -> 32", "GetBlueColor() -> 32",
                  "SetBrightness(100) -> 1", "SaveBrighntessForMode(100, 4) -> 1", "SetRedColor(32) -> 1",
                  "SetGreenColor(32) -> 1", "SetBlueColor(32) -> 1"}}),
         Joined({kConnectLog,
                 {kDisconnect, "Velt: CheckCompatibleSystem -> true", "Velt: GetMonitorType -> 1",
                  "KrVeltDevice::InitCalibrationMode 1.000000", "Velt: SDKDisplayCorrection(4) -> 1", "Velt: ChangeMode(4)",
                  "KrVeltDevice::SetBrightness 1.000000", "Velt: SetBrightness(100)",
                  "Velt: SaveBrightnessForMode( 100, 4) -> 1", "Velt: GetBrightness -> 100",
                  "KrVeltDevice::GetBrightness -> 1.000000", "Velt: GetRedColor -> 32", "KrVeltDevice::GetRedGain -> 0.640000",
                  "Velt: GetGreenColor -> 32", "KrVeltDevice::GetGreenGain -> 0.640000", "Velt: GetBlueColor -> 32",
                  "KrVeltDevice::GetBlueGain -> 0.640000", "KrVeltDevice::SetBrightness 1.000000",
                  "Velt: SetBrightness(100)", "Velt: SaveBrightnessForMode( 100, 4) -> 1",
                  "KrVeltDevice::SetRedGain 0.640000", "Velt: SetRedColor(32)", "KrVeltDevice::SetGreenGain 0.640000",
                  "Velt: SetGreenColor(32)", "KrVeltDevice::SetBlueGain 0.640000", "Velt: SetBlueColor(32)", kDisconnect,
                  kDisconnect}})},
    };
    // One temporary folder for all cases; each run gets a numbered subfolder, so one case's
    // journal.txt and log.txt never mix with another's.
    KrTempFolder folder;
    int run = 0;
    for (const SessionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share these options: the log goes to log.txt instead of standard error, which
        // is why err is expected empty, and --verbose adds the module, connect and progress lines
        // to standard output.
        std::vector<std::string> arguments = {"--log", "log.txt", "--verbose"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const HostFilesRun result = RunHostWithFiles(folder, std::to_string(run++), arguments);
        // A session that succeeds ends with status 0.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, Lines{});
        EXPECT_EQ(result.journal, c.journal);
        EXPECT_EQ(result.log, c.log);
    }
}

// The same calibration run with and without --verbose. Without it only the result line is printed
// and standard error stays empty; with it, and no --log file, the log goes to standard error.
TEST(KrHostProcess, ShowsTheLogAndProgressOnlyWhenVerbose)
{
    struct
    {
        std::vector<std::string> arguments;
        Lines out;
        Lines err;
    } const cases[] = {
        {{"connect", "1", "calibration", "-1"}, {"Calibration mode"}, {}},
        {{"--verbose", "connect", "1", "calibration", "-1"},
         {kModuleLine, kSimulatorModuleLine, "Connected to display 1", "Progress 100%", "Calibration mode"},
         {kDisconnect, "Velt: CheckCompatibleSystem -> true", "Velt: GetMonitorType -> 1",
          "KrVeltDevice::InitCalibrationMode -1.000000", "Velt: SDKDisplayCorrection(4) -> 1", "Velt: ChangeMode(4)",
          kDisconnect, kDisconnect}},
    };
    KrTempFolder folder;
    int run = 0;
    for (const auto& c : cases)
    {
        // No --log is given, so only the two streams are compared here.
        const HostFilesRun result = RunHostWithFiles(folder, std::to_string(run++), c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// One run that must fail: the environment changes that steer the emulated monitor, the expected
// status, and how much of each output is checked.
struct FailureCase
{
    const char* what;
    std::vector<std::string> arguments;
    std::vector<KrEnvironmentChange> environment;
    // 1 where the monitor or the SDK refuses, 2 where the plug-in cannot be loaded, as the cases
    // below expect.
    int exitCode;
    Lines out;
    std::string error;    // the first line of standard error starts with it
    Lines journal;
    Lines logEnd;         // the last lines of log.txt
};

TEST(KrHostProcess, SaysClearlyWhatFailed)
{
    // With VELTDLL_COMPATIBLE set to 0, CheckCompatibleSystem answers 0; with VELTDLL_JOURNAL set
    // to upload.txt, journal.txt is expected to stay empty. The refused values follow the scales:
    // brightness 2 becomes SetBrightness(200), which returns 0, and the read-back 80 is reported
    // as 0.800000; red 1.5 becomes SetRedColor(75), and the read-back 32 is reported as 0.640000.
    const FailureCase cases[] = {
        {"a monitor that does not answer", {"--log", "log.txt", "connect", "0", "show"}, {{"VELTDLL_COMPATIBLE", "0"}}, 1, {},
         "KrHost: display 0 does not answer DDC/CI, which show, brightness, contrast, gains, calibration, reapply and "
         "the monitor's settings need: turn DDC/CI on in the monitor's menu",
         {"CheckCompatibleSystem() -> 0"}, {"Velt: CheckCompatibleSystem -> false", kDisconnect, kDisconnect}},
        {"a missing plug-in", {"--plugin", "missing/libNothing.so", "show"}, {}, 2, {},
         "KrHost: cannot load the plug-in missing/libNothing.so: ", {}, {}},
        {"tables the SDK refuses", {"--log", "log.txt", "gamma", "2.2", "show"},
         {{"VELTDLL_LUT_STATUS", "7"}, {"VELTDLL_JOURNAL", "upload.txt"}}, 1, {},
         "KrHost: VeltDLL refused the calibration tables for display 0 (status 7): the X server refused the gamma ramp",
         {}, {kDisconnect, kDisconnect}},
        {"a brightness the monitor refuses", {"--allow-over", "brightness", "2"}, {}, 1, {},
         "KrHost: display 0 did not take brightness 2: it reports 0.800000 (the monitor refused or limited the value)",
         {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1", "SetBrightness(200) -> 0",
          "SaveBrighntessForMode(200, 4) -> 1", "GetBrightness() -> 80"},
         {}},
        {"a gain the monitor refuses", {"--allow-over", "red", "1.5"}, {}, 1, {},
         "KrHost: display 0 did not take red gain 1.5: it reports 0.640000",
         {"CheckCompatibleSystem() -> 1", "GetMonitorType() -> 1", "SetRedColor(75) -> 0", "GetRedColor() -> 32"}, {}},
    };
    KrTempFolder folder;
    int run = 0;
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case passes its own environment changes to the process.
        const HostFilesRun result = RunHostWithFiles(folder, std::to_string(run++), c.arguments, c.environment);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        // Stops this case here, since err[0] below would be out of range on an empty standard
        // error.
        ASSERT_FALSE(result.err.empty());
        // rfind at position 0 matches only at the start, so this checks that the first line begins
        // with c.error; where a message ends in ": ", the system's or the loader's reason after it
        // goes unchecked.
        EXPECT_EQ(result.err[0].rfind(c.error, 0), 0u) << result.err[0];
        EXPECT_EQ(result.journal, c.journal);
        const size_t tail = std::min(result.log.size(), c.logEnd.size());
        EXPECT_EQ(Lines(result.log.end() - tail, result.log.end()), c.logEnd);
    }
}

// A file KrHost writes that cannot grow, as on a full disk: the message names the file and the
// system's reason, and the run fails even where everything else was done. The simulator's
// state file (7 KB) stays within the limit of the last two.
TEST(KrHostProcess, NamesTheFileAndTheReasonWhenAWriteFails)
{
    if (!KrRunsShellScripts())
        GTEST_SKIP() << "the file size limit is set by bash";
    // A write past the process's file size limit fails with EFBIG, so its text is the reason each
    // message must end with.
    const std::string tooLarge = std::strerror(EFBIG);
    const struct
    {
        const char* what;
        std::string arguments; // after --class KrVeltSimulatorDevice
        // The file size limit in KiB: 0 lets the log take no byte at all, and 8 lets the
        // simulator's state file through but not the plot or the calibration file.
        int limitKibibytes;
        Lines out;
        std::string error; // the last line of standard error
    } cases[] = {
        {"log", "--log log.txt show", 0,
         {"Brightness 0.800000", "Contrast 0.500000", "Red gain 1.000000", "Green gain 1.000000", "Blue gain 1.000000"},
         "KrHost: cannot write the log log.txt: " + tooLarge},
        {"plot", "--plot plot.svg gamma 2.2", 8, {"Gamma 2.2 loaded into display 0"},
         "KrHost: cannot write the plot plot.svg: " + tooLarge},
        {"calibration file", "save now.cal", 8, {}, "KrHost: cannot write the calibration file now.cal: " + tooLarge},
    };
    // Each case works in a subfolder named after it.
    KrTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The simulator holds tables to save.
        std::filesystem::create_directories(std::filesystem::u8path(folder.Path(c.what)));
        std::filesystem::copy_file(KR_SOURCE_DIR "/host/MonitorSimulation.default.txt",
                                   std::filesystem::u8path(folder.Path(std::string(c.what) + "/MonitorSimulation.txt")));
        // A first run without any limit loads gamma 2.2, so the simulator's state file holds
        // tables before the limited run; the status is asserted because the case means nothing if
        // this run failed.
        ASSERT_EQ(RunHost(folder, c.what, Words("--class KrVeltSimulatorDevice gamma 2.2")).exitCode, 0);
        // The same class option, now under the limit; in the log case show still prints every
        // value, although the log cannot be written.
        const HostRun run =
            RunHostWithFileLimit(folder, c.what, Words("--class KrVeltSimulatorDevice " + c.arguments), c.limitKibibytes);
        // The failed write alone makes the status 1, even where the operation's output was
        // printed.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, c.out);
        ASSERT_FALSE(run.err.empty());
        // The write error is checked as the last line of standard error, not the first.
        EXPECT_EQ(run.err.back(), c.error);
    }
}

// The simulator's state file in a folder that cannot be written: the plug-in's error is told
// as the file, the reason and what to do.
TEST(KrHostProcess, NamesTheStateFileThatCannotBeWritten)
{
    if (!KrFilePermissionBitsExist())
        GTEST_SKIP() << "no permission bits keep a folder from being written";
    KrTempFolder folder;
    const std::filesystem::path work = std::filesystem::u8path(folder.Path("work"));
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(KR_SOURCE_DIR "/host/MonitorSimulation.default.txt", work / "MonitorSimulation.txt");
    const auto writable = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write;
    // Removes write permission for owner, group and others, so creating a file in work should
    // fail.
    std::filesystem::permissions(work, writable, std::filesystem::perm_options::remove);
    // A user whom permission bits do not bind can still create files here; the probe finds that
    // out before the real run.
    std::FILE* probe = std::fopen((work / "probe").string().c_str(), "w");
    if (probe != nullptr)
    {
        std::fclose(probe);
        // Write permission goes back before skipping, so the folder is left as it was made.
        std::filesystem::permissions(work, writable, std::filesystem::perm_options::add);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    // Brightness goes through the simulator, which must store its state in MonitorSimulation.txt
    // inside work.
    const HostRun run = RunHost(folder, "work", {"--class", "KrVeltSimulatorDevice", "brightness", "0.5"});
    // Restored straight after the run, before any check, so the folder is writable again whatever
    // the checks below report.
    std::filesystem::permissions(work, writable, std::filesystem::perm_options::add);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Lines{});
    // The whole message is one line: the operation, the file, the system's text for EACCES, and
    // what to do about it.
    EXPECT_EQ(run.err, Lines{"KrHost: brightness failed: cannot write MonitorSimulation.txt: " + std::string(std::strerror(EACCES)) +
                             ": check that the file and its folder are writable"});
}

// A command line with any fault does nothing at all: the monitor is not even asked whether it is
// there, and the run ends with status 2.
TEST(KrHostProcess, ChecksTheWholeCommandLineBeforeTouchingTheMonitor)
{
    // The limits traced: with --allow-over a brightness may reach 2.55, which is 255 steps at 100
    // steps per unit, so 2.56 would need 256; after SetMaxBrightness 200 a unit is 200 steps, and
    // 1.28 would need 256, past 1.275.
    const struct
    {
        const char* arguments;
        const char* error; // standard error's first line
    } cases[] = {
        {"connect 0 brightness 0.3 table missing.txt", "KrHost: cannot read the table file missing.txt: "},
        {"brightness 0.3 frobnicate", "KrHost: unknown operation frobnicate (KrHost --help lists them)"},
        {"setting SetOSDLock", "KrHost: missing value after setting"},
        {"--frobnicate show", "KrHost: unknown option --frobnicate"},
        {"brightness bright", "KrHost: brightness needs a number, not \"bright\""},
        {"brightness nan", "KrHost: brightness needs a number, not \"nan\""},
        {"contrast inf", "KrHost: contrast needs a number, not \"inf\""},
        {"brightness 1.5", "KrHost: brightness 1.5 is above 1, the monitor's normal maximum: add --allow-over"},
        {"--allow-over brightness 2.56",
         "KrHost: brightness 2.56 is beyond the monitor's steps (at most 2.55): the value would wrap around to a dark screen"},
        {"blue -0.1", "KrHost: blue gain -0.1 is below 0"},
        {"calibration 1.2", "KrHost: brightness 1.2 is above 1"},
        {"gamma 0.01", "KrHost: gamma 0.01 names no curve: use 0.1 to 10, or 0 or -2 (L*)"},
        {"gamma 100", "KrHost: gamma 100 names no curve"},
        {"gamma -1", "KrHost: gamma -1 names no curve"},
        {"setting SetBrightness 1", "KrHost: unknown setting SetBrightness: the device knows SetBaseGamma, "
                                    "SetCalibrationAlert, SetOSDLock and SetMaxBrightness"},
        {"setting SetBaseGamma abc", "KrHost: setting SetBaseGamma needs a number from 0.1 to 10, not \"abc\""},
        {"setting SetCalibrationAlert 42", "KrHost: setting SetCalibrationAlert needs 0, 100, 300 or 500 (hours)"},
        {"connect 0 show connect 1", "KrHost: two displays asked for (0 and 1): one run works on one display"},
        {"--tolerance -1 show", "KrHost: --tolerance needs a percentage of 0 or more, not \"-1\""},
        {"--plot missing/plot.svg gamma 2.2", "KrHost: cannot write the plot missing/plot.svg: "},
        {"save missing/now.cal", "KrHost: cannot write the calibration file missing/now.cal: "},
        {"save .", "KrHost: cannot write the calibration file .: it is not a regular file"},
        {"--log missing/log.txt show", "KrHost: cannot write the log missing/log.txt: "},
        // A brightness of 200 steps makes 1.28 more than 8 bits can hold.
        {"--allow-over setting SetMaxBrightness 200 brightness 1.28",
         "KrHost: brightness 1.28 is beyond the monitor's steps (at most 1.275): the value would wrap around"},
        {"", "KrHost: no operation given"},
        // Without the X server's list, only the SDK's two displays can be asked for.
        {"connect 5 show", "KrHost: display 5 cannot be found without the X server's list"},
        {"--class KrNoSuchDevice show", "KrHost: the plug-in offers no class KrNoSuchDevice (it offers KrVeltDevice, "
                                        "KrVeltSimulatorDevice)"},
    };
    // The cases under missing/ name a subfolder no run creates, so those files cannot be opened;
    // that they still exit with 2 and an empty journal shows the output files are checked before
    // the monitor is touched.
    KrTempFolder folder;
    int run = 0;
    for (const auto& c : cases)
    {
        // The argument string names the case when it fails.
        SCOPED_TRACE(c.arguments);
        // Words splits the string at blanks; the empty case gives no arguments at all, hence "no
        // operation given".
        const HostFilesRun result = RunHostWithFiles(folder, std::to_string(run++), Words(c.arguments));
        // Every fault on the command line ends the run with status 2, before any output.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, Lines{});
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err[0].rfind(c.error, 0), 0u) << result.err[0];
        // An empty journal shows the emulated monitor got no call at all, not even the
        // CheckCompatibleSystem that every connecting run records first.
        EXPECT_EQ(result.journal, Lines{});
    }
}

TEST(KrHostProcess, AnswersInJsonAndRehearsesWithoutTheMonitor)
{
    KrTempFolder folder;
    // The emulated monitor's defaults (brightness 80 and contrast 50 out of 100, gains of 32) come
    // out in JSON as 0.8, 0.5 and 0.64, under a key named after the operation.
    const HostFilesRun shown = RunHostWithFiles(folder, "json", Words("--json show"));
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, Lines{"{\"show\": {\"display\": 0, \"brightness\": 0.8, \"contrast\": 0.5, \"red_gain\": 0.64, "
                               "\"green_gain\": 0.64, \"blue_gain\": 0.64}}"});

    // A dry run reads and checks everything, says what it would load, and calls no SDK function.
    const HostFilesRun rehearsed = RunHostWithFiles(folder, "dry", Words("--dry-run gamma 1 brightness 0.4"));
    EXPECT_EQ(rehearsed.exitCode, 0);
    // Gamma 1 maps each level straight to its share of 255: level 64 gives 64/255 = 0.2510 and 192
    // gives 0.7529, the same for all three channels.
    EXPECT_EQ(rehearsed.out,
              (Lines{"Would work on display 0 with KrVeltDevice",
                     "Would run gamma 1: Calibration for gamma 1, levels 0, 64, 128, 192, 255 before the device's base gamma -> red 0.0000 0.2510 0.5020 "
                     "0.7529 1.0000 green 0.0000 0.2510 0.5020 0.7529 1.0000 blue 0.0000 0.2510 0.5020 0.7529 1.0000",
                     "Would run brightness 0.4"}));
    EXPECT_EQ(rehearsed.journal, Lines{});
}

// Blanks, quotes and backslashes reach the program as one argument, as typed.
TEST(KrHostProcess, QuotesAnArgumentOfAwkwardCharactersAsTyped)
{
    KrTempFolder folder;
    // One vector element holding blanks, quotes and backslashes; had the process launch split or
    // re-quoted it, the message would name a different operation.
    const HostFilesRun result = RunHostWithFiles(folder, "run", {"a \"b\" c\\\" d\\"});
    // The whole string is read as one unknown operation, a command-line fault, hence status 2.
    EXPECT_EQ(result.exitCode, 2);
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err[0], "KrHost: unknown operation a \"b\" c\\\" d\\ (KrHost --help lists them)");
}

TEST(KrHostProcess, ExplainsItselfOnRequest)
{
    KrTempFolder folder;
    // --help needs no monitor: status 0, an empty journal and nothing on standard error.
    const HostFilesRun run = RunHostWithFiles(folder, "help", {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.out.empty());
    // Only the first line is compared, so the rest of the help text is free to differ.
    EXPECT_EQ(run.out[0], "Usage: KrHost [OPTION...] OPERATION...");
    EXPECT_EQ(run.err, Lines{});
    EXPECT_EQ(run.journal, Lines{});
}
}
