// Windows implementation of the platform layer. Paths cross it as UTF-8 and meet the system as
// UTF-16 through its wide-character calls.
#include "KrPlatform/KrPlatform.h"
#include "KrPlatform/KrPlatformSystem.h"

#include <windows.h>

#include <icm.h>
#include <share.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace
{
// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool ToWide(const std::string& text, std::wstring& wide)
{
    wide.clear();
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length) == length;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const wchar_t* wide, size_t length)
{
    if (length == 0)
        return std::string();
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, &text[0], bytes, nullptr, nullptr);
    return text;
}

std::string ToUtf8(const wchar_t* wide)
{
    return ToUtf8(wide, wcslen(wide));
}

// The C library's error number for the last failed system call.
int ErrnoOfLastError()
{
    switch (GetLastError())
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_NAME:
        return EINVAL;
    default:
        return EIO;
    }
}

// A path for the system's file calls. Paths that do not fit MAX_PATH fail with ENAMETOOLONG
// rather than being cut; bytes that are not UTF-8 fail with EINVAL.
bool FilePath(const std::string& path, std::wstring& wide)
{
    if (!ToWide(path, wide))
    {
        errno = EINVAL;
        return false;
    }
    if (wide.size() >= MAX_PATH)
    {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// Answers of the system calls that fill a buffer of MAX_PATH units and answer the length.
std::string FromBuffer(const wchar_t* buffer, UINT length)
{
    return length > 0 && length < MAX_PATH ? ToUtf8(buffer, length) : std::string();
}

// The full path of a module (null: the program), however long; empty when unknown.
std::string ModulePath(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(module, &path[0], size);
        if (length == 0)
            return std::string();
        if (length < size)
            return ToUtf8(path.data(), length);
        if (path.size() >= 32768)
            return std::string();
        path.resize(path.size() * 2);
    }
}
}

std::string KrPlatformProgramPath()
{
    return ModulePath(nullptr);
}

char KrPlatformPathSeparator()
{
    return '\\';
}

// Text up to the first zero unit.
void KrSystemDebugOutput(const std::u16string& text)
{
    const std::wstring wide(text.begin(), text.end());
    OutputDebugStringW(wide.c_str());
}

namespace
{
using KrShellFolderFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

// A folder of the shell by its CSIDL, from SHGetFolderPathW of the library named; empty when
// the library, its function or the call fails.
std::string ShellFolderFrom(const wchar_t* library, int csidl)
{
    HMODULE module = LoadLibraryW(library);
    if (module == nullptr)
        return std::string();
    std::string folder;
    const auto function = reinterpret_cast<KrShellFolderFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "SHGetFolderPathW")));
    wchar_t buffer[MAX_PATH] = {};
    if (function != nullptr && SUCCEEDED(function(nullptr, csidl, nullptr, 0, buffer)))
        folder = ToUtf8(buffer);
    FreeLibrary(module);
    return folder;
}

std::string ShellFolder(int csidl)
{
    const std::string folder = ShellFolderFrom(L"shell32.dll", csidl);
    return folder.empty() ? ShellFolderFrom(L"shfolder.dll", csidl) : folder;
}

std::string NoFolder()
{
    return std::string();
}

std::string ColorProfileFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD size = sizeof buffer;
    return GetColorDirectoryW(nullptr, buffer, &size) ? ToUtf8(buffer) : std::string();
}

std::string WindowsFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    return FromBuffer(buffer, GetWindowsDirectoryW(buffer, MAX_PATH));
}

std::string SystemFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    return FromBuffer(buffer, GetSystemDirectoryW(buffer, MAX_PATH));
}

std::string ApplicationDataFolder()
{
    const std::string folder = ShellFolder(CSIDL_APPDATA);
    return folder.empty() ? WindowsFolder() : folder;
}

std::string DocumentsFolder()
{
    return ShellFolder(CSIDL_PERSONAL);
}

std::string SharedDocumentsFolder()
{
    return ShellFolder(CSIDL_COMMON_DOCUMENTS);
}

std::string ProgramFolder()
{
    const std::string program = ModulePath(nullptr);
    return program.substr(0, program.rfind('\\') + 1); // npos + 1 is 0: no folder
}

std::string ProgramsFolder()
{
    return ShellFolder(CSIDL_PROGRAM_FILES);
}
}

// Folder kinds, what they stand for and where they lead here. Null: not supported.
const KrSystemFolderFinder kKrSystemFolders[kKrFolderKinds] = {
    NoFolder,              //  0 none: the name stays as it is
    ColorProfileFolder,    //  1 colour profiles of the system: GetColorDirectoryW
    ColorProfileFolder,    //  2 same as 1
    ColorProfileFolder,    //  3 same as 1
    ApplicationDataFolder, //  4 the user's application data (CSIDL_APPDATA), else as 17
    DocumentsFolder,       //  5 the user's documents (CSIDL_PERSONAL)
    ApplicationDataFolder, //  6 same as 4
    NoFolder,              //  7 none: only the file name remains
    ApplicationDataFolder, //  8 same as 4
    SharedDocumentsFolder, //  9 documents shared with other users (CSIDL_COMMON_DOCUMENTS)
    ApplicationDataFolder, // 10 same as 4
    nullptr,               // 11 not supported
    ProgramFolder,         // 12 the running program's folder, from GetModuleFileNameW
    ProgramFolder,         // 13 same as 12
    ProgramFolder,         // 14 same as 12
    ProgramsFolder,        // 15 installed programs (CSIDL_PROGRAM_FILES)
    SystemFolder,          // 16 the system's own libraries: GetSystemDirectoryW
    WindowsFolder,         // 17 the system's own folder: GetWindowsDirectoryW
};

FILE* KrPlatformOpenFile(const std::string& path, const char* mode)
{
    std::wstring widePath;
    std::wstring wideMode;
    if (!FilePath(path, widePath) || !ToWide(mode, wideMode))
        return nullptr;
    return _wfsopen(widePath.c_str(), wideMode.c_str(), _SH_DENYNO);
}

namespace
{
using KrFinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// The file that path finally names when it is a symbolic link (a reparse point), else path.
// GetFinalPathNameByHandleW came with Vista and is looked up at run time.
std::string FinalPath(const std::string& path)
{
    std::wstring wide;
    if (!FilePath(path, wide))
        return path;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    const auto finalPathOf = reinterpret_cast<KrFinalPathFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (finalPathOf == nullptr)
        return path;
    const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;
    wchar_t buffer[MAX_PATH + 8] = {};
    const DWORD length = finalPathOf(handle, buffer, MAX_PATH + 8, 0);
    CloseHandle(handle);
    if (length == 0 || length >= MAX_PATH + 8)
        return path;
    std::wstring final(buffer, length);
    // \\?\C:\... and \\?\UNC\server\... as the other file calls take them
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.compare(0, 4, L"\\\\?\\") == 0)
        final = final.substr(4);
    return ToUtf8(final.data(), final.size());
}

bool ProcessRuns(DWORD id)
{
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Whether name is target's temporary file made by a process that no longer runs.
bool IsLeftByEndedProcess(const std::string& name, const std::string& targetName)
{
    unsigned long process = 0;
    if (!KrTemporaryFileProcess(name, targetName, process))
        return false;
    return process != GetCurrentProcessId() && !ProcessRuns(static_cast<DWORD>(process));
}

// Removes what saves of target that were killed midway left in its folder.
void RemoveLeftovers(const std::string& target)
{
    const size_t separator = target.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
    const std::string targetName = separator == std::string::npos ? target : target.substr(separator + 1);
    std::wstring pattern;
    if (!FilePath(folder + targetName + "*", pattern))
        return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        const std::string name = ToUtf8(found.cFileName);
        std::wstring leftover;
        if (IsLeftByEndedProcess(name, targetName) && FilePath(folder + name, leftover))
            DeleteFileW(leftover.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
}

FILE* KrSystemCreateFileBeside(const std::string& name, std::string& created)
{
    const std::string target = FinalPath(name);
    std::wstring wideTarget;
    if (!FilePath(target, wideTarget))
        return nullptr;
    const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    {
        errno = EACCES;
        return nullptr;
    }
    RemoveLeftovers(target);
    static unsigned serial = 0;
    const int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        created = KrTemporaryFileName(target, GetCurrentProcessId(), serial++);
        std::wstring wideCreated;
        if (!FilePath(created, wideCreated))
            return nullptr;
        const HANDLE handle = CreateFileW(wideCreated.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            errno = ErrnoOfLastError();
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        FILE* file = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
        if (file == nullptr)
        {
            const int error = errno;
            if (descriptor >= 0)
                _close(descriptor);
            else
                CloseHandle(handle);
            DeleteFileW(wideCreated.c_str());
            errno = error;
        }
        return file;
    }
    return nullptr; // errno is still EEXIST
}

bool KrPlatformSyncFile(std::FILE* file)
{
    if (fflush(file) != 0)
        return false;
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))))
        return true;
    errno = ErrnoOfLastError();
    return false;
}

bool KrPlatformReplaceFile(const std::string& from, const std::string& to)
{
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!FilePath(from, wideFrom) || !FilePath(FinalPath(to), wideTo))
        return false;
    // rename fails over an existing file here; this replaces it in one step. A reader that has
    // the old file open holds it for a moment: try again a few times before giving up.
    const int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
            break;
        Sleep(5);
    }
    errno = ErrnoOfLastError();
    return false;
}

bool KrPlatformRemoveFile(const std::string& path)
{
    std::wstring widePath;
    if (!FilePath(path, widePath))
        return false;
    if (DeleteFileW(widePath.c_str()))
        return true;
    errno = ErrnoOfLastError();
    return false;
}

KrPlatformFileLock::KrPlatformFileLock(const std::string& path, bool evenIfMissing)
{
    const std::string target = FinalPath(path);
    std::wstring widePath;
    std::wstring wideTarget;
    if (!FilePath(target + kLockSuffix, widePath) || !FilePath(target, wideTarget))
        return;
    if (!evenIfMissing && GetFileAttributesW(wideTarget.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        errno = ErrnoOfLastError();
        return;
    }
    const HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        errno = ErrnoOfLastError();
        return;
    }
    OVERLAPPED whole = {};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole))
    {
        errno = ErrnoOfLastError();
        CloseHandle(file);
        return;
    }
    handle = reinterpret_cast<intptr_t>(file);
}

KrPlatformFileLock::~KrPlatformFileLock()
{
    if (handle != kNoLock)
        CloseHandle(reinterpret_cast<HANDLE>(handle)); // and with it the lock
}

namespace
{
int64_t CounterMilliseconds()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency);
}

// Taken while the program loads, before main.
const int64_t processStart = CounterMilliseconds();
}

int64_t KrSystemMilliseconds()
{
    return CounterMilliseconds() - processStart;
}

void KrSystemSleep(int64_t milliseconds)
{
    // Sleep takes a 32-bit count, of which INFINITE is all ones.
    const int64_t kLongest = 0x7FFFFFFF;
    while (milliseconds > 0)
    {
        const int64_t now = milliseconds < kLongest ? milliseconds : kLongest;
        Sleep(static_cast<DWORD>(now));
        milliseconds -= now;
    }
}

namespace
{
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    auto& displays = *reinterpret_cast<std::vector<KrPlatformDisplay>*>(list);
    KrPlatformDisplay entry;
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info)))
    {
        entry.described = true;
        entry.left = info.rcMonitor.left;
        entry.top = info.rcMonitor.top;
        entry.right = info.rcMonitor.right;
        entry.bottom = info.rcMonitor.bottom;
        entry.deviceName = ToUtf8(info.szDevice);
        entry.isPrimary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    }
    displays.push_back(entry);
    return TRUE; // never stop early
}
}

std::vector<KrPlatformDisplay> KrSystemDisplays()
{
    std::vector<KrPlatformDisplay> displays;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&displays));
    return displays;
}

bool KrPlatformEnvironmentVariable(const char* name, std::string& value)
{
    std::wstring wideName;
    if (!ToWide(name, wideName))
        return false;
    std::wstring wide(256, L'\0');
    for (;;)
    {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), &wide[0], static_cast<DWORD>(wide.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        if (length < wide.size())
        {
            value = ToUtf8(wide.data(), length);
            return true;
        }
        wide.resize(length); // the size it needs, with the zero
    }
}
