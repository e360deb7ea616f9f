// The system calls a host needs to load a plug-in, one implementation per platform.
#pragma once

#include <string>

// Loads a shared library for the rest of the process; null with error set when it cannot.
void* KrLoadPluginFile(const std::string& path, std::string& error);

// An export of a loaded library, null when it has none.
void* KrFindPluginExport(void* library, const char* name);

// Where the plug-in lies in a build or installation: relative to the running program.
std::string KrDefaultPluginPath();
