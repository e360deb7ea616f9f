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
