/*
 * Wraps a C library file handle opened from the path of its fileSpec, and raises a KrError on
 * every failure. Open picks a C library mode from a table indexed by the mode number. Read, Write,
 * Seek, Tell and GetLength first check that a handle is open, and Write flushes after each call so
 * that a failed write shows at once. Replace writes to a temporary file that the platform layer
 * creates beside the target, syncs and closes it, then moves it over the target in one step. If
 * any step fails, Replace deletes the temporary file.
 */
#include "Krio/KrFile.h"

#include "KrCore/KrError.h"
#include "KrPlatform/KrPlatform.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The error code of every open failure raised here, whether it comes from Open or from Replace.
const int32_t kOpenFailedCode = 12;
const char kReadingFailed[] = "FileNotOpen (for reading, errno=%d): %s";
const char kWritingFailed[] = "FileNotOpen (for writing, errno=%d): %s";
const char kWriteFailed[] = "FileWriteFailed (errno=%d): %s";

// C library modes of Open, by mode 1 to 3.
struct KrOpenMode
{
    const char* binary;
    const char* text;
    const char* failure;
};

// Indexed by newMode - KrFileModeRead, so the order must stay read, write, update; Open returns
// before indexing for any mode outside that range.
const KrOpenMode kOpenModes[] = {
    {"rb", "r", kReadingFailed},
    {"wb", "w", kWritingFailed},
    {"rb+", "r+", kWritingFailed},
};

// Creates a missing file for the update mode; an existing one keeps its content.
const KrOpenMode kCreateMissing = {"ab", "a", kWritingFailed};

// The error of a failed open or write: named after the C library's error number and the path,
// which comes last so that a reader of the message finds the file.
[[noreturn]] void RaiseFileError(int32_t code, const char* message, int error, const KrString& path)
{
    const KrString name = KrString::Format(message, error, path.Text());
    throw KrError(code, name.Text(), nullptr, 0);
}

[[noreturn]] void RaiseOpenFailed(const char* message, int error, const KrString& path)
{
    RaiseFileError(kOpenFailedCode, message, error, path);
}

std::FILE* OpenAs(const KrString& nativePath, const KrOpenMode& mode, bool text)
{
    return KrPlatformOpenFile(nativePath.Text(), text ? mode.text : mode.binary);
}
}

KrFile::~KrFile()
{
    Close();
}

void KrFile::CheckOpen() const
{
    if (handle == nullptr)
        KR_RAISE(KrErrFileNotOpen);
}

// A short count at end of file or on error is returned as it is, without raising; got receives the
// same count.
int32_t KrFile::Read(void* buffer, int32_t count, int32_t* got)
{
    if (buffer == nullptr || count < 0)
        KR_RAISE(KrErrArgErr);
    CheckOpen();
    const int32_t read = static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), handle));
    if (got != nullptr)
        *got = read;
    return read;
}

void KrFile::Write(const void* data, int32_t count, int32_t* written)
{
    if (data == nullptr || count < 0)
        KR_RAISE(KrErrArgErr);
    CheckOpen();
    const int32_t accepted = static_cast<int32_t>(std::fwrite(data, 1, static_cast<size_t>(count), handle));
    if (written != nullptr)
        *written = accepted;
    // Bytes still in the C library's buffer have not reached the file yet.
    if (accepted < count || std::fflush(handle) != 0)
        RaiseWriteFailed();
}

void KrFile::Seek(int32_t offset, int32_t origin)
{
    CheckOpen();
    long position = 0;
    int whence = SEEK_SET;
    switch (origin)
    {
    case KrSeekStart:
        position = offset;
        break;
    case KrSeekFromEnd:
        // The offset counts backwards from the end and is then used from the start: with a length
        // of 100 and an offset of 10, the position is 90.
        position = long(GetLength()) - offset;
        break;
    case KrSeekCurrent:
        position = offset;
        whence = SEEK_CUR;
        break;
    default:
        KR_RAISE(KrErrArgErr);
    }
    if (std::fseek(handle, position, whence) != 0)
        KR_RAISE(KrErrFileSeekFailed);
}

int32_t KrFile::Tell()
{
    CheckOpen();
    const long position = std::ftell(handle);
    // Positions that do not fit int32_t raise an error instead of wrapping in the cast.
    if (position < 0 || position > INT32_MAX)
        KR_RAISE(KrErrFilePosFailed);
    return static_cast<int32_t>(position);
}

KrString KrFile::Describe()
{
    return KrString("KrFile\t") + fileSpec.Path();
}

void KrFile::SetFileSpec(const KrFileSpec& newSpec)
{
    fileSpec = newSpec;
}

void KrFile::GetFileSpec(KrFileSpec& out) const
{
    out = fileSpec;
}

void KrFile::Open(int32_t newMode, bool text)
{
    // An already open file is left as it is, even when a different mode is asked for.
    if (handle != nullptr)
        return;
    const KrString nativePath = fileSpec.NativePath();
    if (nativePath.IsEmpty())
        KR_RAISE(KrErrFileInvalidDesc);
    // A mode out of range returns quietly, leaving the file closed.
    if (newMode < KrFileModeRead || newMode > KrFileModeUpdate)
        return;
    const KrOpenMode& openMode = kOpenModes[newMode - KrFileModeRead];
    std::FILE* opened = OpenAs(nativePath, openMode, text);
    // Update mode fails on a missing file. Opening it once in append mode creates the file empty
    // without truncating an existing one, and then the update open is tried again; errno comes
    // from the last attempt.
    if (opened == nullptr && newMode == KrFileModeUpdate)
    {
        if (std::FILE* created = OpenAs(nativePath, kCreateMissing, text))
            std::fclose(created);
        opened = OpenAs(nativePath, openMode, text);
    }
    if (opened == nullptr)
        RaiseOpenFailed(openMode.failure, errno, fileSpec.Path());
    handle = opened;
    mode = newMode;
}

void KrFile::Close()
{
    if (handle != nullptr)
        std::fclose(handle);
    handle = nullptr;
    mode = 0;
}

void KrFile::RaiseWriteFailed() const
{
    RaiseFileError(KrErrFileWriteFailed.code, kWriteFailed, errno, fileSpec.Path());
}

void KrFile::SyncAndClose()
{
    const bool synced = KrPlatformSyncFile(handle);
    // fclose may overwrite errno, so the sync's errno is kept and put back. That way the raised
    // error names the first failure, and the handle is cleared either way.
    const int syncError = errno;
    const bool closed = std::fclose(handle) == 0;
    handle = nullptr;
    mode = 0;
    if (!synced)
        errno = syncError;
    if (!synced || !closed)
        RaiseWriteFailed();
}

int32_t KrFile::GetLength()
{
    CheckOpen();
    // Moves to the end to read the length, then returns to the saved position. A failure on the
    // way back raises too.
    const long position = std::ftell(handle);
    if (position < 0 || std::fseek(handle, 0, SEEK_END) != 0)
        KR_RAISE(KrErrFileLengthFailed);
    const long length = std::ftell(handle);
    if (std::fseek(handle, position, SEEK_SET) != 0 || length < 0 || length > INT32_MAX)
        KR_RAISE(KrErrFileLengthFailed);
    return static_cast<int32_t>(length);
}

KrString KrFile::ReadAll()
{
    // Reads only from the current position to the end, not from the start of the file.
    const int32_t rest = GetLength() - Tell();
    if (rest <= 0)
        return KrString();
    std::vector<char> bytes(static_cast<size_t>(rest));
    const int32_t got = Read(bytes.data(), rest, nullptr);
    // Passes true as the third argument when the bytes contain any zero byte.
    const bool raw = std::memchr(bytes.data(), '\0', static_cast<size_t>(got)) != nullptr;
    return KrString(bytes.data(), got, raw);
}

void KrFile::WriteString(const KrString& text)
{
    Write(text.Text(), text.Length(), nullptr);
}

void KrFile::Replace(const KrFileSpec& target, const KrString& bytes)
{
    const KrString nativePath = target.NativePath();
    if (nativePath.IsEmpty())
        KR_RAISE(KrErrFileInvalidDesc);
    std::string created;
    KrFile file;
    file.fileSpec = target; // failures name the file being replaced
    file.handle = KrPlatformCreateFileBeside(nativePath.Text(), created);
    if (file.handle == nullptr)
        RaiseOpenFailed(kWritingFailed, errno, target.Path());
    // Set here by hand because Open is bypassed and the handle comes from the platform layer.
    file.mode = KrFileModeWrite;
    try
    {
        file.WriteString(bytes);
        file.SyncAndClose();
        if (!KrPlatformReplaceFile(created, nativePath.Text()))
            RaiseOpenFailed(kWritingFailed, errno, target.Path());
    }
    catch (...)
    {
        // Close does nothing after SyncAndClose has cleared the handle. Deleting the temporary
        // file means that a failed write, sync or move leaves no leftover beside the target.
        file.Close();
        KrPlatformRemoveFile(created);
        throw;
    }
}
