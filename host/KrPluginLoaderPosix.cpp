#include "KrPluginLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

void* KrLoadPluginFile(const std::string& path, std::string& error)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        error = dlerror();
    return library;
}

void* KrFindPluginExport(void* library, const char* name)
{
    return dlsym(library, name);
}

namespace
{
// The running program's folder, with its final '/'.
std::string ProgramFolder()
{
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    const std::string path(program, length > 0 ? static_cast<size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1);
}
}

// libKrVeltDeviceDLL.so in the lib folder beside the program's folder: in lib/krvelt, off the
// linker's path, in an installation; in lib itself in a build.
std::string KrDefaultPluginPath()
{
    const std::string installed = ProgramFolder() + "../lib/krvelt/";
    if (access(installed.c_str(), F_OK) == 0)
        return installed + "libKrVeltDeviceDLL.so";
    return ProgramFolder() + "../lib/libKrVeltDeviceDLL.so";
}

// share/krvelt beside the program's folder, in an installation under a prefix as in a build.
std::string KrShippedFilePath(const std::string& name)
{
    return ProgramFolder() + "../share/krvelt/" + name;
}

void* KrFindVeltDllExport(const char* name)
{
    void* library = dlopen("libVeltDLL.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    void* function = dlsym(library, name);
    dlclose(library); // the plug-in's own reference keeps it loaded
    return function;
}
