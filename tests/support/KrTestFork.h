// Child processes made by fork, for tests that need processes running side by side with the
// test, and a small disk of a child's own (POSIX systems only; such tests live in files of their
// own).
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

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

// Mounts an empty disk of the given size (tmpfs, "64k") on folder, seen only by the calling
// process and its children: in a mount namespace of its own, as root of a user namespace when
// it is not root already. Call it in a child. False where the system does not allow it.
inline bool KrMountSmallDisk(const std::string& folder, const char* size)
{
    if (unshare(CLONE_NEWNS) != 0)
    {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Nothing mounted here may reach the test's own namespace; source and type are unused.
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

// The exit code of a child that could not mount its small disk.
constexpr int kKrCannotMount = 77;
