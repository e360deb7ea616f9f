/*
 * Parses an error name of the form "... (for writing, errno=28): path" into a fault, and turns a
 * fault into a one-line message. The message is the C library's text for the errno, followed by
 * advice from a table chosen by errno and by whether the file was being written or read.
 */
#include "KrHostFileFault.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
struct Advice
{
    int error;
    const char* writing;
    const char* reading;
};

// Errnos missing from this table get the general advice at the end of KrExplainFileFault.
const Advice kAdvice[] = {
    {ENOSPC, "free some space on its disk", "free some space on its disk"},
    {EFBIG, "the file size limit (ulimit -f) keeps it from growing", "it is too large to read"},
    {EACCES, "check that the file and its folder are writable", "check that the file is readable"},
    {EPERM, "check that the file and its folder are writable", "check that the file is readable"},
    {EROFS, "its disk is mounted read-only", "its disk is mounted read-only"},
    {ENOENT, "check that its folder exists", "check that it exists"},
};
}

std::optional<KrHostFileFault> KrFindFileFault(const std::string& errorName)
{
    const std::string number = "errno=";
    const std::string beforePath = "): ";
    const size_t at = errorName.find(number);
    if (at == std::string::npos)
        return std::nullopt;
    const char* const digits = errorName.c_str() + at + number.size();
    char* end = nullptr;
    const long long error = std::strtoll(digits, &end, 10); // wider than int on every platform
    // The number must have digits, lie between 1 and INT_MAX, and be followed directly by "): ".
    // For example, "errno=28): /tmp/x" gives 28 and "/tmp/x".
    if (end == digits || error <= 0 || error > INT_MAX || errorName.compare(size_t(end - errorName.c_str()),
                                                                          beforePath.size(), beforePath) != 0)
        return std::nullopt;
    const std::string path = errorName.substr(size_t(end - errorName.c_str()) + beforePath.size());
    if (path.empty())
        return std::nullopt;
    // Only the text before the errno number is searched for "for writing"; without it, the fault
    // counts as reading.
    return KrHostFileFault{errorName.rfind("for writing", at) != std::string::npos, int(error), path};
}

std::string KrExplainFileFault(const KrHostFileFault& fault)
{
    std::string text = std::string(fault.writing ? "cannot write " : "cannot read ") + fault.path + ": " +
                       std::strerror(fault.error);
    for (const Advice& advice : kAdvice)
        if (advice.error == fault.error)
            return text + ": " + (fault.writing ? advice.writing : advice.reading);
    return text + ": check the file and its folder";
}
