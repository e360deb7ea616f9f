// The system calls a host needs to load a plug-in, one implementation per platform.
#pragma once

#include <string>

// Loads a shared library for the rest of the process; null with error set when it cannot.
void* KrLoadPluginFile(const std::string& path, std::string& error);

// An export of a loaded library, null when it has none.
void* KrFindPluginExport(void* library, const char* name);

// Where the plug-in lies in a build or installation: relative to the running program.
std::string KrDefaultPluginPath();

// Where a file that KrHost ships (e.g. the ready MonitorSimulation.txt) lies: relative to the
// running program, as for the plug-in.
std::string KrShippedFilePath(const std::string& name);

// An export of the VeltDLL that the plug-in has loaded, null when none is loaded or it lacks it.
void* KrFindVeltDllExport(const char* name);
