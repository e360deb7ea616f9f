// KrHost's command line: its options and operations, checked with every file they name read,
// before anything is loaded. Nothing here needs the plug-in or a display.
#pragma once

#include "KrHostCurves.h"
#include "KrPluginLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// A fault of the command line or of a file it names: nothing is done, and KrHost ends with 2.
class KrHostUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class KrHostNeeds
{
    kNothing, // no device
    kCurves,  // the device, but not DDC/CI
    kMonitor, // a monitor answering DDC/CI
};

struct KrHostOptions;
struct KrHostStep;

struct KrHostOperation
{
    const char* word;
    size_t argumentCount;
    KrHostNeeds needs;
    bool readsLoaded; // reads the tables now loaded back
    // Checks the arguments and reads the files, before anything runs.
    void (*check)(KrHostStep& step, const KrHostOptions& options);
};

// One operation of the command line, with what checking it found.
struct KrHostStep
{
    const KrHostOperation* operation = nullptr;
    std::vector<std::string> arguments;
    double number = 0.0;
    KrHostTables tables{}; // requested curves, or the curves verify compares with
    bool readWhenRun = false; // verify of a file that the run itself saves first
    std::string title;

    // Whether this is the operation of that word.
    bool Is(const char* word) const;
};

struct KrHostOptions
{
    std::string plugin = KrPluginLibrary::DefaultPath();
    bool pluginGiven = false;
    std::string logFile;
    std::string className = "KrVeltDevice";
    std::string plotFile;
    std::string display = "0";
    bool displayGiven = false;
    bool verbose = false;
    bool json = false;
    bool dryRun = false;
    bool allowOver = false;
    double tolerancePercent = 0.5;
    bool help = false;
    bool version = false;
    std::vector<KrHostStep> steps;
};

// A value the device scales to SDK steps: the largest value that fits the monitor's 8-bit steps.
struct KrHostScaledValue
{
    const char* what;
    double steps; // SDK steps per 1.0
};

extern const KrHostScaledValue kHostBrightness;
extern const KrHostScaledValue kHostContrast;
extern const KrHostScaledValue kHostRedGain;
extern const KrHostScaledValue kHostGreenGain;
extern const KrHostScaledValue kHostBlueGain;

// The words after the program's name, read and checked: every operation and the files it names
// (read, and for those written, tried). Raises KrHostUsageError.
KrHostOptions KrParseCommandLine(const std::vector<std::string>& words);

// The text of --help.
void KrPrintUsage(std::FILE* out);

KrHostNeeds KrNeedsOf(const KrHostStep& step);
bool KrNeedsDevice(const KrHostOptions& options);
bool KrNeedsMonitor(const KrHostOptions& options);
bool KrReadsLoaded(const KrHostOptions& options);

// The whole word as a decimal number within 32 bits.
bool KrParseInteger(const std::string& word, int32_t& value);

// One number in a printf format, for messages.
std::string KrHostFormat(const char* format, double value);

// The curves of a file, chosen by its name: .cal, .icc or .icm, else a table.
KrHostTables KrReadCurveFile(const std::string& path);
