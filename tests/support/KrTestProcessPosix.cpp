/*
 * Runs a program on POSIX systems. Arguments and environment are turned into null-terminated
 * arrays before fork, and three unnamed temporary files stand in for standard input, output and
 * error. The child moves those files onto descriptors 0 to 2, changes folder if asked and calls
 * execvpe. If any step fails, it writes a prepared message and exits with 127. The parent polls
 * for the child until the deadline and kills it when the deadline passes. It then reads both
 * output files from their start.
 */
#include "KrTestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace
{
// An unnamed temporary file that becomes one of the child's standard streams. The parent's
// descriptor is closed on exec, so the child holds only its own copy.
class StreamFile
{
public:
    StreamFile() : file(std::tmpfile())
    {
        if (file == nullptr)
            throw std::runtime_error(std::string("cannot make a temporary file: ") + std::strerror(errno));
        // Keeps the parent's own descriptor out of the started program; the copies made with dup2
        // do not carry this flag.
        fcntl(Descriptor(), F_SETFD, FD_CLOEXEC);
    }
    ~StreamFile() { std::fclose(file); }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    int Descriptor() const { return fileno(file); }

    void Fill(const std::string& text) const
    {
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
            throw std::runtime_error("cannot write a temporary file");
        // The child's descriptor 0 shares this file offset, so it is rewound for the child to read
        // the input from the start.
        lseek(Descriptor(), 0, SEEK_SET);
    }

    // Everything the child wrote; it shares the file offset, so read from the start.
    std::string Contents() const
    {
        lseek(Descriptor(), 0, SEEK_SET);
        std::string text;
        char buffer[4096];
        // Ends when read returns 0; reads interrupted by a signal are retried.
        for (ssize_t count; (count = read(Descriptor(), buffer, sizeof buffer)) != 0;)
        {
            if (count < 0 && errno != EINTR)
                throw std::runtime_error("cannot read a temporary file");
            if (count > 0)
                text.append(buffer, size_t(count));
        }
        return text;
    }

private:
    std::FILE* file;
};

// The test's environment with the launch's changes applied, as "NAME=value" entries.
std::vector<std::string> ChildEnvironment(const std::vector<KrEnvironmentChange>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        entries.push_back(*entry);
    for (const auto& [name, value] : changes)
    {
        // The trailing '=' makes the match exact, so a change to "PATH" leaves "PATHEXT=..."
        // alone. A set value goes to the end, after every existing entry has been removed.
        const std::string prefix = name + "=";
        std::vector<std::string> kept;
        for (std::string& entry : entries)
            if (entry.compare(0, prefix.size(), prefix) != 0)
                kept.push_back(std::move(entry));
        if (value)
            kept.push_back(prefix + *value);
        entries.swap(kept);
    }
    return entries;
}

// The pointers point into texts, which must outlive them and must not be resized while they are in
// use.
std::vector<char*> NullTerminated(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Waits for the child until the deadline; answers false, with the child killed and reaped,
// when the deadline passed.
bool WaitUntil(pid_t child, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;)
    {
        // WNOHANG lets the loop check the deadline between polls, sleeping 2 ms each round.
        const pid_t answer = waitpid(child, &status, WNOHANG);
        if (answer == child)
            return true;
        if (answer < 0 && errno != EINTR)
        {
            // A waitpid failure other than EINTR ends the wait with a status that WIFEXITED
            // rejects, so exitCode stays -1.
            status = -1; // not an exit
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            kill(child, SIGKILL);
            // Reaps the killed child, retrying on EINTR, so it does not linger as a zombie.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
}

KrProcessResult KrRunProcess(const KrProcessLaunch& launch)
{
    // Everything the child needs is made before fork: after it, only calls safe there.
    std::vector<std::string> arguments = {launch.program};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = ChildEnvironment(launch.environment);
    const std::vector<char*> argv = NullTerminated(arguments);
    const std::vector<char*> envp = NullTerminated(environment);
    // Built before fork because after it the child only calls write and _exit.
    const std::string failure = "cannot start " + launch.program + "\n";
    const StreamFile input, output, errors;
    input.Fill(launch.input);

    // The deadline is taken before fork, so the time spent starting the child counts toward the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(launch.timeLimitSeconds);
    const pid_t child = fork();
    if (child == 0)
    {
        // execvpe returns only when it fails, and it looks up a bare program name on PATH.
        if (dup2(input.Descriptor(), 0) >= 0 && dup2(output.Descriptor(), 1) >= 0 &&
            dup2(errors.Descriptor(), 2) >= 0 && (launch.folder.empty() || chdir(launch.folder.c_str()) == 0))
            execvpe(argv[0], argv.data(), envp.data());
        const ssize_t ignored = write(2, failure.data(), failure.size());
        static_cast<void>(ignored);
        // 127 is the code KrProcessResult documents for a program that could not be started.
        _exit(127);
    }
    KrProcessResult result;
    if (child < 0)
    {
        result.exitCode = 127;
        result.errors = failure;
        return result;
    }
    int status = 0;
    // After a timeout, or an exit by signal, exitCode keeps its default of -1.
    result.timedOut = !WaitUntil(child, deadline, status);
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // Read only after the child has ended and been reaped, so its output is complete.
    result.output = output.Contents();
    result.errors = errors.Contents();
    return result;
}

KrEnvironmentChange KrLibraryFolderFirst(const std::string& folder)
{
    const char* const variable = "LD_LIBRARY_PATH";
    const char* const current = getenv(variable);
    // An unset or empty variable gives the folder alone, with no trailing ':', because the dynamic
    // loader reads an empty entry as the current folder.
    return {variable, current != nullptr && *current != '\0' ? folder + ":" + current : folder};
}

bool KrRunsShellScripts()
{
    // POSIX systems start "#!" scripts directly through exec.
    return true;
}
