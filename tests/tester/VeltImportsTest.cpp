// The deliverables import nothing from VeltDLL beyond the functions of its header, so any library
// exporting those functions can stand in for it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "KrTestBinary.h"
#include "KrTestProcess.h"
#include "TesterProcess.h"

namespace {

// The names of the functions the header declares: "VELTDLL_API <type> <name>(".
std::set<std::string> HeaderFunctions()
{
    // Only lines that begin with the marker are read, so an indented or split declaration is not
    // seen.
    const std::string marker = "VELTDLL_API ";
    std::ifstream header(VELTDLL_HEADER);
    std::set<std::string> names;
    for (std::string line; std::getline(header, line);) {
        const std::size_t parenthesis = line.find('(');
        if (line.compare(0, marker.size(), marker) != 0 || parenthesis == std::string::npos)
            continue;
        std::size_t begin = parenthesis;
        // Walks back from the parenthesis over letters, digits and underscores: in "VELTDLL_API
        // int SetBrightness(int)" it stops after the blank, keeping SetBrightness.
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '_'))
            --begin;
        names.insert(line.substr(begin, parenthesis - begin));
    }
    return names;
}

// The deliverables, one path each, separated by '|'.
std::vector<std::string> Deliverables()
{
    std::vector<std::string> paths;
    // A trailing '|' yields no empty path, because getline fails at the end of input.
    std::istringstream list(VELT_DELIVERABLES);
    for (std::string path; std::getline(list, path, '|');)
        paths.push_back(path);
    return paths;
}

class VeltImports : public ::testing::TestWithParam<std::string> {};

TEST_P(VeltImports, AreAllDeclaredInTheHeader)
{
    const std::set<std::string> declared = HeaderFunctions();
    // An unreadable header would leave the set empty and let every check below pass, so two known
    // names must be found first.
    ASSERT_TRUE(declared.count("CheckCompatibleSystem") && declared.count("Set_RGB_LUT")) << "header not parsed";
    ASSERT_TRUE(KrExportedSymbols(VELTDLL_LIBRARY).count("VeltEmu_Reset")) << "library not listed";

    // Only symbols bound to the VeltDLL library are counted; imports from other libraries are not
    // checked.
    const std::set<std::string> imported = KrSymbolsImportedFrom(GetParam(), VELTDLL_LIBRARY);
    EXPECT_TRUE(imported.count("CheckCompatibleSystem")) << "the deliverable does not use VeltDLL";
    for (const std::string& name : imported)
        EXPECT_TRUE(declared.count(name)) << name << " is not a function of VeltDLL.h";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, VeltImports, ::testing::ValuesIn(Deliverables()),
                         [](const auto& info) {
                             // gtest names allow only letters, digits and '_', so
                             // "bin/VeltTester.exe" becomes "VeltTester_exe"; with no '/', npos +
                             // 1 is 0 and the whole path is kept.
                             std::string name = info.param.substr(info.param.find_last_of('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

#ifdef VELTDLL_DDC_LIBRARY
// The DDC/CI library stands in for the emulator only if it offers every function of the header.
TEST(VeltStandIns, DdcLibraryOffersEveryHeaderFunction)
{
    const std::set<std::string> offered = KrExportedSymbols(VELTDLL_DDC_LIBRARY);
    const std::set<std::string> declared = HeaderFunctions();
    ASSERT_FALSE(declared.empty()) << "header not parsed";
    for (const std::string& name : declared)
        EXPECT_TRUE(offered.count(name)) << name << " is missing from " << VELTDLL_DDC_LIBRARY;
    // "_Z" begins every Itanium-mangled C++ name, which a function with C linkage never has.
    for (const std::string& name : offered)
        EXPECT_NE(name.rfind("_Z", 0), 0u) << "exports C++ symbol " << name;
}

bool HasI2cDevices()
{
    std::error_code error;
    // The error_code overload keeps a missing or unreadable /dev from throwing; the loop then
    // finds nothing and answers false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
        if (entry.path().filename().string().rfind("i2c-", 0) == 0)
            return true;
    return false;
}

// VeltTester on the DDC/CI library, as a user with no reachable monitor meets it.
TEST(VeltStandIns, VeltTesterOnDdcWithoutI2cDevicesShowsItsFailureAndTheFix)
{
    // With i2c devices present the DDC library may reach a real monitor, and the expected failure
    // text would not hold.
    if (HasI2cDevices())
        GTEST_SKIP() << "this machine has /dev/i2c-* devices; the answer depends on its monitors";
    KrTempFolder folder;
    TesterLaunch launch;
    launch.input = "0\n";
    const KrEnvironmentChange library = KrLibraryFolderFirst(std::filesystem::path(VELTDLL_DDC_LIBRARY).parent_path().string());
    // The value is dereferenced, so KrLibraryFolderFirst must give one for the DDC folder to come
    // first in library lookup.
    launch.environment = {{library.first, *library.second}};
    const TesterRun run = RunTester(folder, launch);

    // The failed check still exits with 0; the reason and the i2c-dev hint go to standard error.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Checking System Compatibility!\nSystem is not compatible............\nError returned = 0 \n");
    EXPECT_NE(run.errors.find("VeltDLL: no monitor answers DDC/CI: there are no /dev/i2c-* devices; load the i2c-dev "
                              "module (sudo modprobe i2c-dev"),
              std::string::npos)
        << run.errors;
}
#endif

}  // namespace
