// The replaceable pieces of the platform layer (the system's own unless a test put another in
// place) and the lookup of folder kinds.
#include "KrPlatform/KrPlatform.h"

#include "KrPlatform/KrPlatformSystem.h"

#include <cstdio>

namespace
{
// Installs a test's replacement for a system piece (null puts the system's own back) and answers
// the one that was in place.
template <class Hook>
Hook ReplaceHook(Hook& current, Hook replacement, Hook system)
{
    // The hook in place is read before it is overwritten so a test can hand it back to the same
    // setter later; passing null instead restores the system's own function, not the one replaced.
    const Hook previous = current;
    current = replacement != nullptr ? replacement : system;
    return previous;
}

// Every hook starts as the system's own function, so the wrappers below work before any test
// replaces one.
KrPlatformDebugSink debugSink = KrSystemDebugOutput;
KrPlatformFileCreator fileCreator = KrSystemCreateFileBeside;
KrPlatformClock currentClock = KrSystemMilliseconds;
KrPlatformSleeper currentSleeper = KrSystemSleep;
KrPlatformDisplayEnumerator displayEnumerator = KrSystemDisplays;
}

void KrPlatformDebugOutput(const std::u16string& text)
{
    debugSink(text);
}

KrPlatformDebugSink KrPlatformSetDebugSink(KrPlatformDebugSink sink)
{
    return ReplaceHook(debugSink, sink, KrSystemDebugOutput);
}

std::FILE* KrPlatformCreateFileBeside(const std::string& target, std::string& created)
{
    return fileCreator(target, created);
}

KrPlatformFileCreator KrPlatformSetFileCreator(KrPlatformFileCreator creator)
{
    return ReplaceHook(fileCreator, creator, KrSystemCreateFileBeside);
}

int64_t KrPlatformMilliseconds()
{
    return currentClock();
}

KrPlatformClock KrPlatformSetClock(KrPlatformClock clock)
{
    return ReplaceHook(currentClock, clock, KrSystemMilliseconds);
}

void KrPlatformSleep(int64_t milliseconds)
{
    currentSleeper(milliseconds);
}

KrPlatformSleeper KrPlatformSetSleeper(KrPlatformSleeper sleeper)
{
    return ReplaceHook(currentSleeper, sleeper, KrSystemSleep);
}

std::vector<KrPlatformDisplay> KrPlatformEnumerateDisplays()
{
    return displayEnumerator();
}

KrPlatformDisplayEnumerator KrPlatformSetDisplayEnumerator(KrPlatformDisplayEnumerator enumerator)
{
    return ReplaceHook(displayEnumerator, enumerator, KrSystemDisplays);
}

bool KrPlatformSpecialFolder(int folderKind, std::string& folder)
{
    // The range check comes before the table is indexed; a null entry reports the kind as
    // unsupported, while a finder that yields an empty path still answers true.
    if (folderKind < 0 || folderKind >= kKrFolderKinds || kKrSystemFolders[folderKind] == nullptr)
        return false;
    folder = kKrSystemFolders[folderKind]();
    return true;
}

namespace
{
const char kTemporaryMark[] = ".~";
// ReadHex refuses runs of more digits than this.
const size_t kMostHexDigits = 8; // 32 bits

// Reads lower-case hex digits at text, moving past them; false for none or too many.
bool ReadHex(const char*& text, unsigned long& value)
{
    const char* const start = text;
    value = 0;
    // Digits build the value as value * 16 + digit, so "1a" gives 1 * 16 + 10 = 26; upper-case
    // letters end the run, matching what %x writes.
    for (; (*text >= '0' && *text <= '9') || (*text >= 'a' && *text <= 'f'); ++text)
        value = value * 16 + static_cast<unsigned long>(*text <= '9' ? *text - '0' : *text - 'a' + 10);
    // Overlong runs are still consumed, moving text past them, before the length check fails.
    return text != start && static_cast<size_t>(text - start) <= kMostHexDigits;
}
}

std::string KrTemporaryFileName(const std::string& target, unsigned long process, unsigned serial)
{
    char suffix[40];
    // With target "a.icc", process 0x1f3 and serial 2 the name becomes "a.icc.~1f3.2".
    std::snprintf(suffix, sizeof suffix, "%s%lx.%x", kTemporaryMark, process, serial);
    return target + suffix;
}

bool KrTemporaryFileProcess(const std::string& name, const std::string& targetName, unsigned long& process)
{
    const std::string prefix = targetName + kTemporaryMark;
    // A name shorter than the prefix compares unequal and is refused.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const char* rest = name.c_str() + prefix.size();
    unsigned long serial = 0;
    // This parse mirrors KrTemporaryFileName: hex process, a dot, hex serial, then the end of the
    // name; process may already be set when the answer is false.
    return ReadHex(rest, process) && *rest++ == '.' && ReadHex(rest, serial) && *rest == '\0' && process != 0;
}
