/*
 * Loads the device plug-in as a DLL, finds its exports, builds the plug-in and shipped-file paths
 * from the program's folder, and looks up exports of an already loaded VeltDLL.dll. Paths are
 * passed to the Windows API as UTF-16 and come back as UTF-8 through the two converters below.
 */
#include "KrPluginLoader.h"

#include <windows.h>

namespace
{
// The first call only measures. A length of zero or less, from empty text or a failed conversion,
// gives an empty string and skips the second call.
std::wstring Wide(const std::string& text)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
    return text;
}
}

void* KrLoadPluginFile(const std::string& path, std::string& error)
{
    // The plug-in's folder is searched first for the DLLs it imports (VeltDLL.dll).
    HMODULE library = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(library);
}

void* KrFindPluginExport(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

namespace
{
// The running program's folder, with its final backslash.
std::string ProgramFolder()
{
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &program[0], static_cast<DWORD>(program.size()));
    // A result equal to the buffer size means the name was cut short. That case and a failed call,
    // which returns 0, both leave an empty path, so the folder is empty too because rfind's npos
    // plus one is 0.
    program.resize(length < program.size() ? length : 0);
    const std::string path = Utf8(program);
    return path.substr(0, path.rfind('\\') + 1);
}
}

// KrVeltDeviceDLL.dll beside the program.
std::string KrDefaultPluginPath()
{
    return ProgramFolder() + "KrVeltDeviceDLL.dll";
}

// Beside the program, as users unpack it.
std::string KrShippedFilePath(const std::string& name)
{
    return ProgramFolder() + name;
}

void* KrFindVeltDllExport(const char* name)
{
    // GetModuleHandleW takes no reference, so nothing has to be released. It finds VeltDLL.dll
    // only when the process has already loaded it.
    const HMODULE library = GetModuleHandleW(L"VeltDLL.dll");
    return library != nullptr ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}
