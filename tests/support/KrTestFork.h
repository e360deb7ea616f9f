// Child processes made by fork, for tests that need processes running side by side with the
// test (POSIX systems only; such tests live in files of their own).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

// Runs body in a child process, which ends with body's answer as its exit code (125 when it
// throws) without running the destructors of the test's objects. Answers the child's id.
inline pid_t KrForkChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0)
        return child;
    int code = 125;
    try
    {
        code = body();
    }
    catch (...)
    {
    }
    _exit(code);
}

// Waits for a child to end: its exit code, or -1 when it did not end by itself (a signal).
inline int KrWaitChild(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
