// The installation as a user gets it, run from where it lies: every file in its place, the programs
// finding the plug-in, the VeltDLL and their files from there alone (no LD_LIBRARY_PATH, no build
// tree), and the SDK's header and pkg-config file enough to write a VeltDLL.
#include "KrTempFolder.h"
#include "KrTestProcess.h"
#ifdef KR_XVFB
#include "XvfbServer.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A root with usr/ inside, as the package fills it: the unpacked package that KR_INSTALLED_ROOT
// names (scripts/package), or else cmake --install of this build with DESTDIR into the test's own
// folder, under the package's prefix /usr.
class Installation
{
public:
    explicit Installation(const KrTempFolder& folder)
    {
        const char* given = std::getenv("KR_INSTALLED_ROOT");
        fromPackage = given != nullptr && *given != '\0';
        if (fromPackage)
        {
            root = given;
        }
        else
        {
            root = folder.Path("root");
            KrProcessLaunch install;
            install.program = KR_CMAKE_COMMAND;
            install.arguments = {"--install", KR_BUILD_DIR, "--prefix", "/usr"};
            install.environment = {{"DESTDIR", root}};
            const KrProcessResult result = KrRunProcess(install);
            EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
        }
        // As the programs see their own paths.
        root = fs::canonical(fs::u8path(root)).generic_u8string();
    }

    // A path under usr/.
    std::string Path(const std::string& relative) const { return root + "/usr/" + relative; }

    // Points lib/krvelt/libVeltDLL.so at the emulator, as `update-alternatives --set` would.
    void ChooseEmulator() const
    {
        const fs::path link = fs::u8path(Path("lib/krvelt/libVeltDLL.so"));
        fs::remove(link);
        fs::create_symlink("emulator/libVeltDLL.so", link);
    }

    std::string root;
    bool fromPackage = false;
};

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

struct InstalledRun
{
    int exitCode = -1;
    std::string output;
    std::string errors;
    std::vector<std::string> journal; // the emulated monitor's
};

// Runs an installed program in folder/work with nothing of the test's environment that could
// lead it elsewhere: no LD_LIBRARY_PATH, no X display, no emulator settings.
InstalledRun RunInstalled(const Installation& installed, const KrTempFolder& folder, const std::string& program,
                 const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::vector<KrEnvironmentChange>& environment = {})
{
    fs::create_directories(fs::u8path(folder.Path("work")));
    fs::remove(fs::u8path(folder.Path("journal.txt")));
    KrProcessLaunch launch;
    launch.program = installed.Path("bin/" + program);
    launch.arguments = arguments;
    launch.folder = folder.Path("work");
    launch.input = input;
    for (const char* variable : {"LD_LIBRARY_PATH", "DISPLAY", "VELTDLL_STATE", "VELTDLL_COMPATIBLE",
                                 "VELTDLL_MONITOR_TYPE", "VELTDLL_LUT_STATUS", "VELTDLL_CALIBRATE_STATUS",
                                 "VELTDLL_WRITE_STATUS"})
        launch.environment.push_back({variable, std::nullopt});
    launch.environment.push_back({"VELTDLL_JOURNAL", folder.Path("journal.txt")});
    launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
    const KrProcessResult result = KrRunProcess(launch);
    EXPECT_FALSE(result.timedOut) << program << " did not end";
    return {result.exitCode, result.output, result.errors, Lines(KrTempFolder::Read(folder.Path("journal.txt")))};
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(KrInstall, PutsEveryFileInItsPlace)
{
    KrTempFolder folder;
    const Installation installed(folder);
    std::set<std::string> expected = {
        "bin/KrHost",
        "bin/VeltTester",
        "include/VeltDLL.h",
        "lib/krvelt/libKrVeltDeviceDLL.so", // off the linker's path
        "lib/krvelt/libVeltDLL.so",         // the link to the VeltDLL in use
        "lib/krvelt/emulator/libVeltDLL.so",
        "share/bash-completion/completions/KrHost",
        "share/krvelt/MonitorSimulation.txt",
        "share/krvelt/examples/krhost-calibration.desktop",
        "share/krvelt/examples/krhost-calibration.service",
        "share/krvelt/gamma_table.txt",
        "share/man/man1/KrHost.1.gz",
        "share/man/man1/VeltTester.1.gz",
        "share/pkgconfig/velt-sdk.pc",
    };
    for (const char* gamma : {"1.6", "1.8", "2.0", "2.2", "2.4", "2.6", "2.8"})
        expected.insert("share/krvelt/g" + std::string(gamma) + ".txt");
#ifdef KR_DDC_VELTDLL
    expected.insert("lib/krvelt/ddc/libVeltDLL.so");
#endif
    std::set<std::string> found;
    const fs::path usr = fs::u8path(installed.Path(""));
    for (const auto& entry : fs::recursive_directory_iterator(usr))
        if (!entry.is_directory() || entry.is_symlink())
            found.insert(entry.path().lexically_relative(usr).generic_u8string());
    EXPECT_EQ(found, expected);

    // Without the package's update-alternatives, the link points at the best VeltDLL built.
    const fs::path link = fs::u8path(installed.Path("lib/krvelt/libVeltDLL.so"));
    EXPECT_TRUE(fs::is_symlink(link));
    if (!installed.fromPackage)
    {
#ifdef KR_DDC_VELTDLL
        EXPECT_EQ(fs::read_symlink(link), "ddc/libVeltDLL.so");
#else
        EXPECT_EQ(fs::read_symlink(link), "emulator/libVeltDLL.so");
#endif
    }
    for (const char* program : {"bin/KrHost", "bin/VeltTester"})
        EXPECT_NE(fs::status(fs::u8path(installed.Path(program))).permissions() & fs::perms::others_exec, fs::perms::none)
            << program;
    // The pkg-config file names the prefix installed into.
    EXPECT_TRUE(Contains(KrTempFolder::Read(installed.Path("share/pkgconfig/velt-sdk.pc")), "\nprefix=/usr\n"));
}

TEST(KrInstall, ProgramsRunFromTheInstallation)
{
    KrTempFolder folder;
    const Installation installed(folder);
    installed.ChooseEmulator();

    for (const char* program : {"KrHost", "VeltTester"})
    {
        const InstalledRun run = RunInstalled(installed, folder, program, {"--version"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(KrWithLfLineEnds(run.output), std::string(program) + " " KR_VERSION "\n");
    }

    // VeltTester on the emulated monitor, through the link.
    const std::string startUp = "Checking System Compatibility!\nSystem is compatible.................\n";
    const std::string menu = KrTempFolder::Read(VELT_TESTER_MENU_FILE);
    InstalledRun run = RunInstalled(installed, folder, "VeltTester", {}, "0\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, startUp + menu);
    EXPECT_EQ(run.journal, std::vector<std::string>{"CheckCompatibleSystem() -> 1"});
    // Its table files come from share/krvelt: entry 39 uploads g2.2.txt.
    run = RunInstalled(installed, folder, "VeltTester", {}, "39\n3\n0\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(Contains(run.output, "RGBLut Setting is Successfull")) << run.output;
    ASSERT_EQ(run.journal.size(), 2u);
    EXPECT_EQ(run.journal[1].rfind("Set_RGB_LUT(", 0), 0u) << run.journal[1];

    // KrHost loads the installed plug-in, which finds the VeltDLL beside itself.
    run = RunInstalled(installed, folder, "KrHost", {"connect", "0", "show"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(Contains(run.output, "Brightness 0.800000")) << run.output;
    EXPECT_NE(std::find(run.journal.begin(), run.journal.end(), "GetBrightness() -> 80"), run.journal.end());

    // The simulator points to the ready state file that the installation ships, which serves.
    const std::string shipped = installed.Path("share/krvelt/MonitorSimulation.txt");
    const std::vector<std::string> simulator = {"--class", "KrVeltSimulatorDevice", "connect", "0", "show"};
    run = RunInstalled(installed, folder, "KrHost", simulator);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.errors, "(" + shipped + ")")) << run.errors;
    fs::copy_file(fs::u8path(shipped), fs::u8path(folder.Path("work/MonitorSimulation.txt")));
    run = RunInstalled(installed, folder, "KrHost", simulator);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(Contains(run.output, "Brightness ")) << run.output;
}

#ifdef KR_XVFB
TEST(KrInstall, KrHostListsTheDisplays)
{
    XvfbServer server;
    std::string why;
    if (!server.Start(&why))
        GTEST_SKIP() << "Xvfb is missing: " << why;
    KrTempFolder folder;
    const Installation installed(folder);
    installed.ChooseEmulator();
    const InstalledRun run = RunInstalled(installed, folder, "KrHost", {"list"}, "", {{"DISPLAY", server.Display()}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "0: screen, no EDID, DDC/CI no, gamma ramp 256 entries");
}
#endif

// A VeltDLL of one function built with the installed header alone, and a program linked to the
// installed VeltDLL, which then calls either.
TEST(KrInstall, SdkBuildsAVeltDllAndAProgramThatCallsOne)
{
    KrTempFolder folder;
    const Installation installed(folder);
    installed.ChooseEmulator();
    const auto run = [&](const std::string& program, std::vector<std::string> arguments,
                         std::vector<KrEnvironmentChange> environment = {}) {
        KrProcessLaunch launch;
        launch.program = program;
        launch.arguments = std::move(arguments);
        launch.folder = folder.Path();
        // The package's /usr inside the root, system folders included.
        launch.environment = {{"PKG_CONFIG_PATH", installed.Path("share/pkgconfig")},
                              {"PKG_CONFIG_SYSROOT_DIR", installed.root},
                              {"PKG_CONFIG_ALLOW_SYSTEM_CFLAGS", "1"},
                              {"LD_LIBRARY_PATH", std::nullopt}};
        launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
        return KrRunProcess(launch);
    };
    const KrProcessResult cflags = run("pkg-config", {"--cflags", "velt-sdk"});
    if (cflags.exitCode == 127)
        GTEST_SKIP() << "pkg-config is missing: " << cflags.errors;
    ASSERT_EQ(cflags.exitCode, 0) << cflags.errors;
    EXPECT_EQ(Words(cflags.output), std::vector<std::string>{"-I" + installed.Path("include")});
    const KrProcessResult libs = run("pkg-config", {"--libs", "velt-sdk"});
    ASSERT_EQ(libs.exitCode, 0) << libs.errors;

    KrTempFolder::Write(folder.Path("own.c"), "#include <VeltDLL.h>\nunsigned char GetBrightness(void) { return 42; }\n");
    fs::create_directory(fs::u8path(folder.Path("own")));
    std::vector<std::string> arguments = {"-shared", "-fPIC", "-Werror", "-o", "own/libVeltDLL.so", "own.c"};
    for (const std::string& flag : Words(cflags.output))
        arguments.push_back(flag);
    KrProcessResult built = run(KR_C_COMPILER, arguments);
    ASSERT_EQ(built.exitCode, 0) << built.errors;

    KrTempFolder::Write(folder.Path("caller.c"),
                        "#include <stdio.h>\n#include <VeltDLL.h>\n"
                        "int main(void) { printf(\"%d\\n\", GetBrightness()); return 0; }\n");
    arguments = {"-Werror", "-o", "caller", "caller.c"};
    for (const std::string& flag : Words(cflags.output + " " + libs.output + " " KR_CALLER_FLAGS))
        arguments.push_back(flag);
    built = run(KR_C_COMPILER, arguments);
    ASSERT_EQ(built.exitCode, 0) << built.errors;

    // Its RUNPATH names the package's /usr/lib/krvelt, which lies in the root here.
    const struct
    {
        std::string libraries;
        std::string output;
    } callers[] = {{installed.Path("lib/krvelt"), "80\n"}, {folder.Path("own"), "42\n"}};
    for (const auto& caller : callers)
    {
        const KrProcessResult called =
            run(folder.Path("caller"), {}, {{"LD_LIBRARY_PATH", caller.libraries}, {"VELTDLL_STATE", std::nullopt}});
        EXPECT_EQ(called.exitCode, 0) << called.errors;
        EXPECT_EQ(called.output, caller.output) << caller.libraries;
    }
}

} // namespace
