// The system's own pieces behind the replaceable parts of the platform layer, one
// implementation per platform. KrPlatform.cpp puts them in place and lets tests swap them.
#pragma once

#include "KrPlatform/KrPlatform.h"

void KrSystemDebugOutput(const std::u16string& text);
std::FILE* KrSystemCreateFileBeside(const std::string& target, std::string& created);
int64_t KrSystemMilliseconds();
void KrSystemSleep(int64_t milliseconds);
std::vector<KrPlatformDisplay> KrSystemDisplays();

// Where each folder kind leads (what the kinds stand for is the table in each platform's file);
// null for a kind that is not supported.
using KrSystemFolderFinder = std::string (*)();
constexpr int kKrFolderKinds = 18;
extern const KrSystemFolderFinder kKrSystemFolders[kKrFolderKinds];

// Temporary files of saves are named target + ".~PID.SERIAL", both in lower-case hex, so that a
// later save can tell those that processes which no longer run left behind.
std::string KrTemporaryFileName(const std::string& target, unsigned long process, unsigned serial);
// The process that made the file name beside the file targetName (both without folder); false
// when name is not such a temporary file.
bool KrTemporaryFileProcess(const std::string& name, const std::string& targetName, unsigned long& process);
