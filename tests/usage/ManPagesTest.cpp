// The manual pages in doc/: man renders them without a warning, and each documents every option
// and operation that its program's --help lists.
#include "KrTestProcess.h"

#include <gtest/gtest.h>

#include <regex>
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
    const std::regex helpItem("^  (?:-[a-z], )?(--[a-z-]+|[a-z]+)(?:,| [A-Z]|  |$).*");
    std::vector<std::string> names;
    std::istringstream lines(usage.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, helpItem))
            names.push_back(match[1]);
    }
    ASSERT_GE(names.size(), 2u) << usage.output;
    for (const std::string& name : names) {
        const std::regex tag("\n       " + name + "[, \n]");
        EXPECT_TRUE(std::regex_search(rendered.output, tag)) << name << " is not documented in " << GetParam().page;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
