// packaging/bash-completion/KrHost, sourced in bash with bash-completion's helpers: what it offers
// after a few command lines.
#include "KrTempFolder.h"
#include "KrTestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// _KrHost needs bash-completion's helpers, so the test skips where this script is absent.
const char* const kBashCompletion = "/usr/share/bash-completion/bash_completion";

// Completes the line as typed, with the cursor at its end, and prints the replies sorted, one to
// a line.
const char* const kCompleteScript = R"(
source "$1" && source "$2" || exit 1
COMP_LINE=$3
COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"$COMP_LINE"
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_KrHost
for reply in "${COMPREPLY[@]}"; do echo "$reply"; done | LC_ALL=C sort
)";

struct CompletionCase {
    const char* line;
    // Each reply is followed by a newline, in C-locale sort order; an empty string means nothing
    // is offered.
    const char* replies;
};

// The folder holds display.cal, now.icc and the folder saved, so "cal " offers all three, "--plot
// d" only display.cal, and "clear save s" the folder; "brightness " and "setting SetOSDLock "
// expect no reply.
const CompletionCase kCases[] = {
    {"KrHost --cl", "--class\n"},
    {"KrHost --ver", "--verbose\n--version\n"},
    {"KrHost --class Kr", "KrVeltDevice\nKrVeltSimulatorDevice\n"},
    {"KrHost --dry-run re", "reapply\nred\n"},
    {"KrHost setting SetO", "SetOSDLock\n"},
    {"KrHost setting SetOSDLock ", ""},
    {"KrHost brightness ", ""},
    {"KrHost cal ", "display.cal\nnow.icc\nsaved\n"},
    {"KrHost clear save s", "saved\n"},
    {"KrHost --plot d", "display.cal\n"},
};

TEST(KrHostBashCompletion, OffersOptionsOperationsClassesAndFiles)
{
    if (!std::filesystem::exists(kBashCompletion))
        GTEST_SKIP() << "bash-completion is not installed (no " << kBashCompletion << ")";
    KrTempFolder folder;
    KrTempFolder::Write(folder.Path("display.cal"), "");
    KrTempFolder::Write(folder.Path("now.icc"), "");
    std::filesystem::create_directory(folder.Path("saved"));
    for (const CompletionCase& completion : kCases) {
        SCOPED_TRACE(completion.line);
        KrProcessLaunch launch;
        launch.program = "bash";
        // After the script, "bash" becomes $0, then bash_completion, KrHost's completion and the
        // typed line become $1, $2 and $3; --norc and --noprofile keep the user's own setup out of
        // the completion.
        launch.arguments = {"--norc", "--noprofile", "-c", kCompleteScript, "bash", kBashCompletion,
                            KR_SOURCE_DIR "/packaging/bash-completion/KrHost", completion.line};
        // File completion runs in the temporary folder, so it sees only the three entries made for
        // it.
        launch.folder = folder.Path();
        const KrProcessResult result = KrRunProcess(launch);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.output, completion.replies);
    }
}

}  // namespace
