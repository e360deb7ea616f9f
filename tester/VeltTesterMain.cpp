// VeltTester's entry point: finds the table files' directory and hands the console to the tester.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrPlatform/KrPlatform.h"
#include "VeltTableFile.h"
#include "VeltTester.h"

namespace {

void PrintUsage(std::FILE* out)
{
    std::fputs("Usage: VeltTester [--help | --version]\n"
               "Interactive tester of the monitor SDK (VeltDLL): checks that the system is compatible,\n"
               "then calls one SDK function per menu entry chosen on standard input.\n"
               "\n"
               "  -h, --help   show this text\n"
               "  --version    print the version\n"
               "\n"
               "Table files, read from the program's directory, or when none is there (an installation)\n"
               "from ../share/krvelt/ beside it:\n",
               out);
    std::fprintf(out, "  %s  %zu numbers (entry 38)\n", kVeltCalibrationTableFile, kVeltCalibrationTableSize);
    std::fputs(" ", out);
    for (const VeltGammaFile& file : kVeltGammaFiles)
        std::fprintf(out, " %s", file.name);
    std::fprintf(out, "  %zu numbers each (entries 39 and 40)\n", kVeltGammaTableSize);
    std::fputs("\n"
               "The emulated VeltDLL reads these environment variables at every call:\n"
               "  VELTDLL_STATE             state file of the simulated monitor (default: kept in memory)\n"
               "  VELTDLL_JOURNAL           file that receives one line per SDK call\n"
               "  VELTDLL_COMPATIBLE        0 makes the system incompatible\n"
               "  VELTDLL_MONITOR_TYPE      the monitor type answered\n"
               "  VELTDLL_LUT_STATUS        the status of Set_RGB_LUT\n"
               "  VELTDLL_CALIBRATE_STATUS  the status of both calibrations\n"
               "  VELTDLL_WRITE_STATUS      the result of saving a calibration\n",
               out);
}

// The program's full path cut after its last separator, so that file names can be appended.
std::string ProgramDirectory()
{
    const std::string path = KrPlatformProgramPath();
    const std::size_t separator = path.rfind(KrPlatformPathSeparator());
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool HoldsATableFile(const std::string& directory)
{
    std::vector<const char*> names = {kVeltCalibrationTableFile};
    for (const VeltGammaFile& file : kVeltGammaFiles)
        names.push_back(file.name);
    for (const char* name : names) {
        if (std::FILE* file = KrPlatformOpenFile(directory + name, "rb")) {
            std::fclose(file);
            return true;
        }
    }
    return false;
}

// A build (and the Windows folder) has the table files beside the program; an installation keeps
// them in share/krvelt beside its bin folder. With neither, the program's own folder, so that
// messages name the place a user would look first.
std::string TableDirectory()
{
    const std::string program = ProgramDirectory();
    if (program.empty() || HoldsATableFile(program))
        return program;
    const char separator = KrPlatformPathSeparator();
    // The folder above the program's, with its final separator.
    const std::size_t parentEnd = program.size() < 2 ? std::string::npos : program.rfind(separator, program.size() - 2);
    if (parentEnd == std::string::npos)
        return program;
    const std::string installed = program.substr(0, parentEnd + 1) + "share" + separator + "krvelt" + separator;
    return HoldsATableFile(installed) ? installed : program;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every argument is checked before the first SDK call: a wrong one touches no monitor.
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help = true;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            version = true;
        } else {
            std::fprintf(stderr, "VeltTester: unknown argument %s\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    if (help) {
        PrintUsage(stdout);
        return 0;
    }
    if (version) {
        std::puts("VeltTester " KR_VERSION);
        return 0;
    }
    return RunVeltTester(stdin, stdout, TableDirectory());
}
