// The manual pages in doc/: man renders them without a warning, and each documents every option
// and operation that its program's --help lists.
#include "KrTestProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ManPage {
    const char* name;
    const char* page;
    const char* program;
};

const ManPage kPages[] = {
    {"KrHost", KR_SOURCE_DIR "/doc/KrHost.1", KR_HOST_PROGRAM},
    {"VeltTester", KR_SOURCE_DIR "/doc/VeltTester.1", VELT_TESTER_PROGRAM},
};

void PrintTo(const ManPage& page, std::ostream* os)
{
    *os << page.name;
}

// The page as man shows it 80 columns wide in plain ASCII, with groff's warnings on standard error.
KrProcessResult Render(const char* page)
{
    KrProcessLaunch launch;
    launch.program = "man";
    launch.arguments = {"--warnings", "-l", page};
    launch.environment = {{"MANWIDTH", "80"}, {"LC_ALL", "C"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}};
    return KrRunProcess(launch);
}

bool CouldNotStart(const KrProcessResult& result)
{
    return result.exitCode == 127 && result.errors.rfind("cannot start", 0) == 0;
}

class ManPages : public ::testing::TestWithParam<ManPage> {};

TEST_P(ManPages, RenderWithoutWarnings)
{
    const KrProcessResult rendered = Render(GetParam().page);
    if (CouldNotStart(rendered))
        GTEST_SKIP() << "man is not installed: " << rendered.errors;
    EXPECT_EQ(rendered.exitCode, 0);
    EXPECT_EQ(rendered.errors, "");
    EXPECT_NE(rendered.output.find("NAME"), std::string::npos) << rendered.output;
}

// The long name of an item of --help: "  --plot FILE.svg  ...", "  -v, --verbose ...", "  list   ...";
// empty for any other line.
std::string HelpItemName(const std::string& line)
{
    if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ')
        return "";
    size_t start = 2;
    if (line.size() > 6 && line[2] == '-' && std::islower(static_cast<unsigned char>(line[3])) && line.compare(4, 2, ", ") == 0)
        start = 6;
    size_t end = start;
    const bool option = line.compare(start, 2, "--") == 0;
    if (option)
        end += 2;
    while (end < line.size() && (std::islower(static_cast<unsigned char>(line[end])) || (option && line[end] == '-')))
        ++end;
    if (end == start || (option && end == start + 2))
        return "";
    const std::string rest = line.substr(end);
    const bool ends = rest.empty() || rest[0] == ',' || rest.rfind("  ", 0) == 0 ||
                      (rest.size() > 1 && rest[0] == ' ' && std::isupper(static_cast<unsigned char>(rest[1])));
    return ends ? line.substr(start, end - start) : "";
}

TEST_P(ManPages, DocumentEveryOptionAndOperationOfHelp)
{
    const KrProcessResult rendered = Render(GetParam().page);
    if (CouldNotStart(rendered))
        GTEST_SKIP() << "man is not installed: " << rendered.errors;
    KrProcessLaunch help;
    help.program = GetParam().program;
    help.arguments = {"--help"};
    const KrProcessResult usage = KrRunProcess(help);
    ASSERT_EQ(usage.exitCode, 0) << usage.errors;

    // In --help an item's line starts with two blanks and its long name, then its argument, a
    // comma or the column of its text; in the page that name starts a tagged paragraph.
    std::vector<std::string> names;
    std::istringstream lines(usage.output);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = HelpItemName(line);
        if (!name.empty())
            names.push_back(name);
    }
    ASSERT_GE(names.size(), 2u) << usage.output;
    for (const std::string& name : names) {
        const std::string tag = "\n       " + name;
        bool documented = false;
        for (size_t at = rendered.output.find(tag); at != std::string::npos && !documented;
             at = rendered.output.find(tag, at + 1)) {
            const size_t after = at + tag.size();
            documented = after < rendered.output.size() && std::string(", \n").find(rendered.output[after]) != std::string::npos;
        }
        EXPECT_TRUE(documented) << name << " is not documented in " << GetParam().page;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
