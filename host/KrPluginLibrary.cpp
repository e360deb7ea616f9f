/*
 * Loads a plug-in, finds its two exports and gathers the modules it registers through a callback
 * that writes into a list the file points at for the length of one call.
 */
#include "KrPluginLibrary.h"

#include "KrPluginLoader.h"

namespace
{
template <class Function>
Function Find(void* library, const char* name, std::string& error)
{
    Function function = reinterpret_cast<Function>(KrFindPluginExport(library, name));
    // Only the first reason is kept, whether a load failure or the first missing export.
    if (function == nullptr && error.empty())
        error = std::string("no export ") + name;
    return function;
}

// Where the registration callback puts what it hears; the callback has no context of its own.
std::vector<KrModule>* registering = nullptr;

int32_t RecordModule(KrCreateDevice create, KrDestroyDevice destroy, const char* className, const char* kindName)
{
    registering->push_back({create, destroy, className != nullptr ? className : "", kindName != nullptr ? kindName : ""});
    return 1;
}
}

KrPluginLibrary::KrPluginLibrary(const std::string& path)
{
    void* library = KrLoadPluginFile(path, error);
    // The exports stay null, so IsLoaded answers false and error holds the loader's reason.
    if (library == nullptr)
        return;
    registerModules = Find<KrRegisterModulesFunction>(library, "RegisterModules", error);
    initPlugin = Find<KrInitPluginFunction>(library, "InitPlugin", error);
}

std::vector<KrModule> KrPluginLibrary::Modules() const
{
    std::vector<KrModule> modules;
    // RecordModule writes through this pointer; it is set only while registerModules runs, and
    // IsLoaded must hold.
    registering = &modules;
    registerModules(RecordModule);
    registering = nullptr;
    return modules;
}

std::string KrPluginLibrary::DefaultPath()
{
    return KrDefaultPluginPath();
}
