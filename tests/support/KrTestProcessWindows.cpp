#include "KrTestProcess.h"
#include "KrTestWindowsText.h"

#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace
{
// A temporary file that becomes one of the child's standard streams: inheritable, and gone
// when the last handle to it closes.
class StreamFile
{
public:
    StreamFile()
    {
        wchar_t folder[MAX_PATH + 1];
        wchar_t path[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"krp", 0, path) == 0)
            throw std::runtime_error("cannot name a temporary file");
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        handle = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot make a temporary file");
    }
    ~StreamFile() { CloseHandle(handle); }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    HANDLE Handle() const { return handle; }

    void Fill(const std::string& text) const
    {
        DWORD written = 0;
        if (!text.empty() && (!WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr) ||
                              written != text.size()))
            throw std::runtime_error("cannot write a temporary file");
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    }

    // Everything the child wrote; it shares the file position, so read from the start.
    std::string Contents() const
    {
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
        std::string text;
        char buffer[4096];
        DWORD count = 0;
        while (ReadFile(handle, buffer, sizeof buffer, &count, nullptr) && count > 0)
            text.append(buffer, count);
        return text;
    }

private:
    HANDLE handle;
};

// One argument as the C runtime's command-line parser gives it back: quoted when it holds
// blanks or quotes, with backslashes doubled only before a quote.
std::wstring QuotedArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The part of "NAME=value" before the '=' (a leading '=' belongs to the name, as in "=C:").
std::wstring NameOf(const std::wstring& entry)
{
    return entry.substr(0, entry.find(L'=', 1));
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The test's environment with the launch's changes applied, as the block CreateProcessW
// takes: entries sorted by name without regard to case, each ending in a zero, then a zero.
std::wstring EnvironmentBlock(const std::vector<KrEnvironmentChange>& changes)
{
    std::vector<std::wstring> entries;
    wchar_t* const block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
        entries.push_back(entry);
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : changes)
    {
        const std::wstring wideName = KrTestWide(name);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& entry) { return SameName(NameOf(entry), wideName); }),
                      entries.end());
        if (value)
            entries.push_back(wideName + L"=" + KrTestWide(*value));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
    });
    std::wstring text;
    for (const std::wstring& entry : entries)
        text += entry + L'\0';
    return text + L'\0';
}
}

KrProcessResult KrRunProcess(const KrProcessLaunch& launch)
{
    std::wstring commandLine = QuotedArgument(KrTestWide(launch.program));
    for (const std::string& argument : launch.arguments)
        commandLine += L" " + QuotedArgument(KrTestWide(argument));
    std::wstring environment = EnvironmentBlock(launch.environment);
    const std::wstring folder = KrTestWide(launch.folder);
    const StreamFile input, output, errors;
    input.Fill(launch.input);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Handle();
    startup.hStdOutput = output.Handle();
    startup.hStdError = errors.Handle();
    PROCESS_INFORMATION process = {};
    KrProcessResult result;
    // No application name: a bare program name is searched as Windows searches it.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, &environment[0],
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    {
        result.exitCode = 127;
        result.errors = "cannot start " + launch.program + ": error " + std::to_string(GetLastError()) + "\n";
        return result;
    }
    CloseHandle(process.hThread);
    if (WaitForSingleObject(process.hProcess, DWORD(launch.timeLimitSeconds) * 1000) == WAIT_TIMEOUT)
    {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        result.timedOut = true;
    }
    DWORD exitCode = 0;
    if (!result.timedOut && GetExitCodeProcess(process.hProcess, &exitCode))
        result.exitCode = int(exitCode);
    CloseHandle(process.hProcess);
    result.output = output.Contents();
    result.errors = errors.Contents();
    return result;
}

KrEnvironmentChange KrLibraryFolderFirst(const std::string& folder)
{
    const wchar_t* const current = _wgetenv(L"PATH");
    std::string path = folder;
    std::replace(path.begin(), path.end(), '/', '\\');
    return {"PATH", current != nullptr && *current != L'\0' ? path + ";" + KrTestNarrow(current) : path};
}

bool KrRunsShellScripts()
{
    return false;
}
