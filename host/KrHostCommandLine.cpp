/*
 * Turns the words after the program's name into KrHostOptions and checks all of them before any
 * device is touched. First, each word is sorted into an option or an operation. Operations are
 * looked up in kOperations, which also gives how many argument words each one takes. Only once
 * every word is read does each step's check function run, in command-line order. These checks read
 * the files a step names and fill its number, tables and title, and later checks rely on this
 * order to see what earlier ones found. File faults raised by the readers become KrHostUsageError,
 * and the log and plot files are tried last.
 */
#include "KrHostCommandLine.h"

#include "KrHostCalFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace
{
// A printf format whose three %s are filled by KrPrintUsage: first the default plug-in path, then
// the same note twice, once for cal and once for profile. Any literal percent sign added here
// would have to be doubled.
const char* const kUsage =
    "Usage: KrHost [OPTION...] OPERATION...\n"
    "\n"
    "Loads the monitor plug-in, creates a device of class NAME (default KrVeltDevice) for one\n"
    "display and runs the operations in order. The whole command line is checked, and every file\n"
    "read, before the device is touched: nothing is loaded when any part of it is wrong.\n"
    "\n"
    "Options:\n"
    "  --display N|NAME|EDID  the display for all operations: its index, X output name (HDMI-1)\n"
    "                       or the start of its EDID in hex, as `list` shows them (default 0)\n"
    "  --plugin PATH        the plug-in (default: %s)\n"
    "  --class NAME         the device class (KrVeltDevice, KrVeltSimulatorDevice)\n"
    "  --allow-over         allow brightness, contrast and gains above 1 (up to 2.55, gains 5.1)\n"
    "  --tolerance PCT      largest difference `verify` accepts, in percent (default 0.5)\n"
    "  --json               print show, list and verify as one JSON object\n"
    "  --dry-run            check everything and say what would be loaded; touch no device\n"
    "  --plot FILE.svg      after the session, plot the tables of the last load\n"
    "  --log FILE           write the plug-in's log (the SDK trace) to FILE; a log that cannot\n"
    "                       be written whole fails the run\n"
    "  --verbose, -v        print progress, error details and the plug-in's log (unless --log)\n"
    "  --help, -h           show this text\n"
    "  --version            print the version\n"
    "\n"
    "Operations on the curves (the graphics card's gamma ramp with the DDC/CI VeltDLL; no DDC/CI\n"
    "needed):\n"
    "  cal FILE.cal         load an Argyll calibration file%s\n"
    "  profile FILE.icc     load the calibration curves ('vcgt') of an ICC profile%s\n"
    "  table FILE           load a text file of 256 lines \"r g b\", 0 to 1 (lines of at most\n"
    "                       4096 bytes)\n"
    "  clear                load linear tables (no calibration)\n"
    "  gamma G              let the plug-in make a gamma G calibration: it loads (i/255)^(G x B)\n"
    "                       on each channel, B being its base gamma (2.0 unless set below);\n"
    "                       G 0 or -2 is L*, -3 inverse L*, -4 sRGB, -5 inverse sRGB, else 0.1..10\n"
    "  save FILE.cal        save the tables now loaded\n"
    "  verify FILE          compare the tables now loaded with a .cal, profile or table file,\n"
    "                       print the largest difference per channel; fail above --tolerance\n"
    "  cal, profile, table and clear load exactly the file's curves: KrHost sets the plug-in's\n"
    "  base gamma to 1 for them and back afterwards.\n"
    "\n"
    "Operations on the monitor (need DDC/CI with KrVeltDevice):\n"
    "  show                 print brightness, contrast and the red, green and blue gains\n"
    "  brightness X         set the brightness, 0 to 1 of the monitor's maximum\n"
    "  contrast X           set the contrast, 0 to 1\n"
    "  red X, green X, blue X\n"
    "                       set a gain, 0 to 1 (1.0 stands for 50 of the monitor's 64 steps)\n"
    "  calibration X        enter the calibration mode, then set brightness X unless negative\n"
    "  setting NAME VALUE   pass a setting to the device: SetBaseGamma (0.1..10),\n"
    "                       SetCalibrationAlert (0, 100, 300, 500 hours), SetOSDLock (0, 1),\n"
    "                       SetMaxBrightness (1..255)\n"
    "  reapply              reconnect and write the monitor's settings back\n"
    "Every value set is read back; a monitor that keeps another value is reported.\n"
    "\n"
    "Other operations:\n"
    "  list                 list the displays: index, X output, EDID maker, model and serial,\n"
    "                       whether DDC/CI answers, and the size of the gamma ramp\n"
    "  connect N            the same as --display N\n"
    "\n"
    "Exit status: 0 everything asked was done; 1 the plug-in, the device or the monitor failed,\n"
    "or a file KrHost writes (log, plot, saved calibration) could not be written; 2 the command\n"
    "line or a file it names is wrong (nothing was done).\n";

// The whole word as a finite number.
bool ParseFinite(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // strtod leaves end at the start when nothing parses, and for an empty word that is already
    // the terminating zero, hence the separate empty test. "0.5x" fails at 'x', and "inf" or "nan"
    // parse but are refused as not finite.
    return !word.empty() && *end == '\0' && std::isfinite(value);
}

// Converts one operation argument, naming the operation in the message when the word is no finite
// number.
double FiniteArgument(const std::string& what, const std::string& word)
{
    double value = 0.0;
    if (!ParseFinite(word, value))
        throw KrHostUsageError(what + " needs a number, not \"" + word + "\"");
    return value;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    std::string tail = text.substr(text.size() - end.size());
    // Only the tail is lowered, so "PROFILE.ICM" matches ".icm"; the end passed in must therefore
    // be lowercase.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == end;
}

// A file that can be written: a regular file is opened for appending, a new one made and removed.
// Anything else (a FIFO, a device, a folder) is refused: opening it could block or write elsewhere.
void CheckWritable(const std::string& what, const std::string& path)
{
    std::error_code error;
    // A failed status (no such file, for one) goes into error and leaves exists false, so the path
    // is then treated as new.
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::u8path(path), error);
    const bool exists = std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status))
        throw KrHostUsageError("cannot write " + what + " " + path + ": it is not a regular file");
    // Append mode creates a missing file but never truncates an existing one, so checking an
    // existing log or plot does not lose its contents before the run.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr)
        throw KrHostUsageError("cannot write " + what + " " + path + ": " + std::strerror(errno));
    std::fclose(file);
    // Only a file this check itself made is removed, so the folder is left as it was found.
    if (!exists)
        std::remove(path.c_str());
}

// A value from 0 to 1, or with --allow-over up to what the monitor's 8-bit steps hold; more
// would wrap around to a dark screen.
void CheckLevel(const KrHostScaledValue& level, double steps, double value, const KrHostOptions& options)
{
    // The largest value whose steps still fit in a byte: 255 / 100 = 2.55 for brightness and
    // contrast, and 255 / 50 = 5.1 for the gains.
    const double highest = 255.0 / steps;
    const std::string asked = std::string(level.what) + " " + KrHostFormat("%g", value);
    // The tests run from the hard limits to the --allow-over one, so a value beyond the steps is
    // refused even with --allow-over.
    if (value < 0.0)
        throw KrHostUsageError(asked + " is below 0");
    if (value > highest)
        throw KrHostUsageError(asked + " is beyond the monitor's steps (at most " + KrHostFormat("%g", highest) +
                         "): the value would wrap around to a dark screen");
    if (value > 1.0 && !options.allowOver)
        throw KrHostUsageError(asked + " is above 1, the monitor's normal maximum: add --allow-over to drive it harder");
}

// The SDK steps that brightness 1.0 stands for at a step: what an earlier SetMaxBrightness of the
// run sets, else the usual 100 (a monitor of 13 steps wraps later).
double BrightnessSteps(const KrHostStep& step, const KrHostOptions& options)
{
    double steps = kHostBrightness.steps;
    // Scanning stops at this step's own address, so only settings written before it count, and the
    // last of them wins. With "setting SetMaxBrightness 13 brightness 10" the limit becomes 255 /
    // 13, about 19.6. The earlier step's number is already set because checks run in order.
    for (const KrHostStep& earlier : options.steps)
    {
        if (&earlier == &step)
            break;
        if (std::strcmp(earlier.operation->word, "setting") == 0 && earlier.arguments[0] == "SetMaxBrightness")
            steps = earlier.number;
    }
    return steps;
}

void CheckLevelStep(KrHostStep& step, const KrHostOptions& options, const KrHostScaledValue& level)
{
    step.number = FiniteArgument(level.what, step.arguments[0]);
    // Brightness is recognised by the address of kHostBrightness, so only it follows
    // SetMaxBrightness; the other values keep their fixed steps.
    CheckLevel(level, &level == &kHostBrightness ? BrightnessSteps(step, options) : level.steps, step.number, options);
}

void CheckCalibration(KrHostStep& step, const KrHostOptions& options)
{
    step.number = FiniteArgument("calibration", step.arguments[0]);
    // A negative value only enters the calibration mode, so it skips the level check; zero and
    // above are checked as a brightness.
    if (step.number >= 0.0)
        CheckLevel(kHostBrightness, BrightnessSteps(step, options), step.number, options);
}

// One device setting. Its needs replace those of the setting operation in KrNeedsOf, valid accepts
// or refuses the value word, and range describes the accepted values for messages.
struct Setting
{
    const char* name;
    KrHostNeeds needs;
    bool (*valid)(const std::string& value);
    const char* range;
};

bool IsIntegerIn(const std::string& word, std::initializer_list<int32_t> allowed)
{
    int32_t value = 0;
    // KrParseInteger needs a whole decimal word, so "100.0" is refused for SetCalibrationAlert
    // even though it equals an allowed value.
    return KrParseInteger(word, value) && std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

bool IsNumberIn(const std::string& word, double low, double high)
{
    double value = 0.0;
    // Both ends are included, and a word strtod cannot read whole fails before the range test.
    return ParseFinite(word, value) && value >= low && value <= high;
}

// FindSetting matches these names exactly, case included. SetBaseGamma and SetMaxBrightness need
// only the device; the other two need a monitor answering DDC/CI.
const Setting kSettings[] = {
    {"SetBaseGamma", KrHostNeeds::kCurves, [](const std::string& v) { return IsNumberIn(v, 0.1, 10.0); }, "a number from 0.1 to 10"},
    {"SetCalibrationAlert", KrHostNeeds::kMonitor, [](const std::string& v) { return IsIntegerIn(v, {0, 100, 300, 500}); },
     "0, 100, 300 or 500 (hours)"},
    {"SetOSDLock", KrHostNeeds::kMonitor, [](const std::string& v) { return IsIntegerIn(v, {0, 1}); }, "0 or 1"},
    {"SetMaxBrightness", KrHostNeeds::kCurves, [](const std::string& v) { return IsNumberIn(v, 1.0, 255.0); },
     "a number from 1 to 255"},
};

const Setting& FindSetting(const std::string& name)
{
    for (const Setting& setting : kSettings)
        if (name == setting.name)
            return setting;
    throw KrHostUsageError("unknown setting " + name +
                     ": the device knows SetBaseGamma, SetCalibrationAlert, SetOSDLock and SetMaxBrightness");
}

void CheckSetting(KrHostStep& step, const KrHostOptions&)
{
    const Setting& setting = FindSetting(step.arguments[0]);
    if (!setting.valid(step.arguments[1]))
        throw KrHostUsageError("setting " + step.arguments[0] + " needs " + setting.range + ", not \"" + step.arguments[1] + "\"");
    // Every word valid accepts, integers included, also reads whole as a double, so number
    // receives the value given; BrightnessSteps reads it back for SetMaxBrightness.
    ParseFinite(step.arguments[1], step.number);
}

// The named curves KrGammaTables knows. -1 is not among them and falls to the range test, which
// refuses it.
bool IsNamedCurve(double gamma) { return gamma == 0.0 || gamma == -2.0 || gamma == -3.0 || gamma == -4.0 || gamma == -5.0; }

void CheckGamma(KrHostStep& step, const KrHostOptions&)
{
    step.number = FiniteArgument("gamma", step.arguments[0]);
    // "gamma 2.2" passes the range, while "gamma 0.05" and "gamma -1" are refused. The word as
    // typed, not the parsed number, goes into the title.
    if (!IsNamedCurve(step.number) && !(step.number >= 0.1 && step.number <= 10.0))
        throw KrHostUsageError("gamma " + step.arguments[0] +
                         " names no curve: use 0.1 to 10, or 0 or -2 (L*), -3 (inverse L*), -4 (sRGB), -5 (inverse sRGB)");
    // The tables are built here, before anything runs, and the title marks the step as one --plot
    // can draw.
    step.tables = KrGammaTables(step.number);
    step.title = "Calibration for gamma " + step.arguments[0];
}

// The device flattens a falling step of a curve, so such a file could not be loaded as it is.
void CheckNeverFalls(const KrHostStep& step)
{
    // Only a strict fall is refused; equal neighbours pass. For example, 0.40 at level 10 after
    // 0.41 at level 9 fails, naming level 10.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 1; i < kHostLevels; ++i)
            if (step.tables[channel][i] < step.tables[channel][i - 1])
                throw KrHostUsageError(step.arguments[0] + ": the " + kHostChannelNames[channel] + " curve falls at level " +
                                 std::to_string(i) + " (" + KrHostFormat("%.6f", step.tables[channel][i]) + " after " +
                                 KrHostFormat("%.6f", step.tables[channel][i - 1]) +
                                 "), and the device can load only curves that never fall");
}

void CheckTable(KrHostStep& step, const KrHostOptions&)
{
    // The file readers raise KrHostInputError on any fault, which KrParseCommandLine turns into a
    // usage error.
    step.tables = KrReadTableFile(step.arguments[0]);
    step.title = "Calibration table " + step.arguments[0];
    CheckNeverFalls(step);
}

void CheckProfile(KrHostStep& step, const KrHostOptions&)
{
    step.tables = KrReadProfileCurves(step.arguments[0]);
    step.title = "Calibration of profile " + step.arguments[0];
    CheckNeverFalls(step);
}

void CheckCal(KrHostStep& step, const KrHostOptions&)
{
    step.tables = KrReadCalFile(step.arguments[0]);
    step.title = "Calibration file " + step.arguments[0];
    CheckNeverFalls(step);
}

KrHostTables LinearTables()
{
    KrHostTables tables{};
    for (auto& table : tables)
        for (int i = 0; i < kHostLevels; ++i)
            table[i] = KrHostLevel(i);
    return tables;
}

void CheckClear(KrHostStep& step, const KrHostOptions&)
{
    step.tables = LinearTables();
    step.title = "Linear tables (no calibration)";
}

// Only tries the path as CheckWritable does; nothing is saved here.
void CheckSave(KrHostStep& step, const KrHostOptions&) { CheckWritable("the calibration file", step.arguments[0]); }

// A file that an earlier save of the same run writes is read when verify runs.
void CheckVerify(KrHostStep& step, const KrHostOptions& options)
{
    // Steps lie contiguously in options.steps, so a lower address means an earlier step. Paths are
    // compared as the words given, so two spellings of one file do not match.
    const bool savedBefore = std::any_of(options.steps.begin(), options.steps.end(), [&](const KrHostStep& other) {
        return &other < &step && std::strcmp(other.operation->word, "save") == 0 && other.arguments[0] == step.arguments[0];
    });
    // When an earlier save writes this file, it may not exist yet or may still change, so reading
    // waits for the run and tables stay zero until then.
    step.readWhenRun = savedBefore;
    if (!savedBefore)
        step.tables = KrReadCurveFile(step.arguments[0]);
}

void CheckNothing(KrHostStep&, const KrHostOptions&) {}

// Each entry gives the word, the argument count, the needs, whether the step reads back the loaded
// tables, and its check. For setting, KrNeedsOf replaces kCurves with the needs of the named
// setting.
const KrHostOperation kOperations[] = {
    {"list", 0, KrHostNeeds::kNothing, false, CheckNothing},
    {"show", 0, KrHostNeeds::kMonitor, false, CheckNothing},
    {"brightness", 1, KrHostNeeds::kMonitor, false,
     [](KrHostStep& s, const KrHostOptions& o) { CheckLevelStep(s, o, kHostBrightness); }},
    {"contrast", 1, KrHostNeeds::kMonitor, false,
     [](KrHostStep& s, const KrHostOptions& o) { CheckLevelStep(s, o, kHostContrast); }},
    {"red", 1, KrHostNeeds::kMonitor, false,
     [](KrHostStep& s, const KrHostOptions& o) { CheckLevelStep(s, o, kHostRedGain); }},
    {"green", 1, KrHostNeeds::kMonitor, false,
     [](KrHostStep& s, const KrHostOptions& o) { CheckLevelStep(s, o, kHostGreenGain); }},
    {"blue", 1, KrHostNeeds::kMonitor, false,
     [](KrHostStep& s, const KrHostOptions& o) { CheckLevelStep(s, o, kHostBlueGain); }},
    {"calibration", 1, KrHostNeeds::kMonitor, false, CheckCalibration},
    {"setting", 2, KrHostNeeds::kCurves, false, CheckSetting},
    {"reapply", 0, KrHostNeeds::kMonitor, false, CheckNothing},
    {"gamma", 1, KrHostNeeds::kCurves, false, CheckGamma},
    {"table", 1, KrHostNeeds::kCurves, false, CheckTable},
    {"profile", 1, KrHostNeeds::kCurves, false, CheckProfile},
    {"cal", 1, KrHostNeeds::kCurves, false, CheckCal},
    {"clear", 0, KrHostNeeds::kCurves, false, CheckClear},
    {"save", 1, KrHostNeeds::kNothing, true, CheckSave},
    {"verify", 1, KrHostNeeds::kNothing, true, CheckVerify},
};

const KrHostOperation* FindOperation(const std::string& word)
{
    for (const KrHostOperation& operation : kOperations)
        if (word == operation.word)
            return &operation;
    throw KrHostUsageError("unknown operation " + word + " (KrHost --help lists them)");
}
}

// steps is SDK steps per 1.0: 100 for brightness and contrast, 50 for the gains, which CheckLevel
// turns into the limits 2.55 and 5.1.
const KrHostScaledValue kHostBrightness{"brightness", 100.0};
const KrHostScaledValue kHostContrast{"contrast", 100.0};
const KrHostScaledValue kHostRedGain{"red gain", 50.0};
const KrHostScaledValue kHostGreenGain{"green gain", 50.0};
const KrHostScaledValue kHostBlueGain{"blue gain", 50.0};

bool KrHostStep::Is(const char* word) const
{
    // Compares text, not pointers, so any string equal to the operation's word matches.
    return std::strcmp(operation->word, word) == 0;
}

void KrPrintUsage(std::FILE* out)
{
    // The same note follows both the cal and the profile lines, which is why it is passed twice.
    const char* const note = KrHostReadsProfiles() ? "" : "\n                       (not in this build: it was made without Little CMS)";
    std::fprintf(out, kUsage, KrPluginLibrary::DefaultPath().c_str(), note, note);
}

std::string KrHostFormat(const char* format, double value)
{
    char text[64];
    // The 64-byte buffer holds one %g or %.6f number of any usual size; snprintf cuts anything
    // longer rather than overrunning.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool KrParseInteger(const std::string& word, int32_t& value)
{
    char* end = nullptr;
    // errno is cleared because strtol sets it only on overflow. A value within long but outside 32
    // bits, possible where long is 64 bits, is caught by the range test. On failure, value is left
    // untouched.
    errno = 0;
    const long number = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = int32_t(number);
    return true;
}

KrHostTables KrReadCurveFile(const std::string& path)
{
    // .cal, .icc and .icm are matched in any case; every other name, one without an extension
    // included, is read as a table.
    if (EndsWith(path, ".cal"))
        return KrReadCalFile(path);
    if (EndsWith(path, ".icc") || EndsWith(path, ".icm"))
        return KrReadProfileCurves(path);
    return KrReadTableFile(path);
}

KrHostNeeds KrNeedsOf(const KrHostStep& step)
{
    // A setting's needs depend on its name, taken from kSettings. This relies on the name having
    // passed CheckSetting, since FindSetting raises on an unknown one.
    if (step.Is("setting"))
        return FindSetting(step.arguments[0]).needs;
    return step.operation->needs;
}

KrHostOptions KrParseCommandLine(const std::vector<std::string>& words)
{
    KrHostOptions options;
    size_t next = 0;
    // Takes the next word as a value, whatever it looks like, so "brightness -0.5" reads -0.5 as
    // the argument, not as an unknown option. When no word is left, the message names the option
    // or operation that wanted one.
    auto take = [&](const std::string& after) {
        if (next >= words.size())
            throw KrHostUsageError("missing value after " + after);
        return words[next++];
    };
    // Both --display and connect land here. Giving the same word twice is accepted; two different
    // words are refused even if they name one display.
    auto selectDisplay = [&](const std::string& display) {
        if (options.displayGiven && display != options.display)
            throw KrHostUsageError("two displays asked for (" + options.display + " and " + display +
                             "): one run works on one display");
        options.display = display;
        options.displayGiven = true;
    };
    while (next < words.size())
    {
        const std::string word = words[next++];
        if (word == "--help" || word == "-h")
            options.help = true;
        else if (word == "--version")
            options.version = true;
        else if (word == "--plugin")
        {
            options.plugin = take(word);
            options.pluginGiven = true;
        }
        else if (word == "--log")
            options.logFile = take(word);
        else if (word == "--class")
            options.className = take(word);
        else if (word == "--plot")
            options.plotFile = take(word);
        else if (word == "--display")
            selectDisplay(take(word));
        else if (word == "--tolerance")
        {
            const std::string value = take(word);
            // A negative or unreadable tolerance is refused.
            if (!ParseFinite(value, options.tolerancePercent) || options.tolerancePercent < 0.0)
                throw KrHostUsageError("--tolerance needs a percentage of 0 or more, not \"" + value + "\"");
        }
        else if (word == "--verbose" || word == "-v")
            options.verbose = true;
        else if (word == "--json")
            options.json = true;
        else if (word == "--dry-run")
            options.dryRun = true;
        else if (word == "--allow-over")
            options.allowOver = true;
        else if (word == "connect")
            selectDisplay(take(word));
        else if (word.rfind("-", 0) == 0 && !options.help)
            throw KrHostUsageError("unknown option " + word);
        else
        {
            // Any other word is an operation, which takes exactly argumentCount following words;
            // FindOperation raises on an unknown word.
            KrHostStep step;
            step.operation = FindOperation(word);
            while (step.arguments.size() < step.operation->argumentCount)
                step.arguments.push_back(take(word));
            options.steps.push_back(step);
        }
    }
    // --help or --version ends the work here: no operation is needed, and no file is read or
    // tried.
    if (options.help || options.version)
        return options;
    if (options.steps.empty())
        throw KrHostUsageError("no operation given");
    try
    {
        // Checks run only now, after every word is read, and in order, so BrightnessSteps and
        // CheckVerify can look back at earlier steps their checks already filled.
        for (KrHostStep& step : options.steps)
            step.operation->check(step, options);
    }
    catch (const KrHostInputError& error)
    {
        // Faults of files read during checking become usage faults, so the run ends with 2 and
        // nothing is loaded.
        throw KrHostUsageError(error.what());
    }
    if (!options.logFile.empty())
        CheckWritable("the log", options.logFile);
    if (!options.plotFile.empty())
    {
        // Only the steps that load curves set a title, so a plot needs one of gamma, table,
        // profile, cal or clear.
        if (std::none_of(options.steps.begin(), options.steps.end(), [](const KrHostStep& step) { return !step.title.empty(); }))
            throw KrHostUsageError("--plot " + options.plotFile + " has nothing to plot: it needs gamma, table, profile, cal or clear");
        CheckWritable("the plot", options.plotFile);
    }
    return options;
}

bool KrNeedsDevice(const KrHostOptions& options)
{
    // True when any step needs at least the device; list, save and verify alone do not.
    return std::any_of(options.steps.begin(), options.steps.end(),
                       [](const KrHostStep& step) { return KrNeedsOf(step) != KrHostNeeds::kNothing; });
}

bool KrNeedsMonitor(const KrHostOptions& options)
{
    return std::any_of(options.steps.begin(), options.steps.end(),
                       [](const KrHostStep& step) { return KrNeedsOf(step) == KrHostNeeds::kMonitor; });
}

bool KrReadsLoaded(const KrHostOptions& options)
{
    return std::any_of(options.steps.begin(), options.steps.end(), [](const KrHostStep& step) { return step.operation->readsLoaded; });
}

