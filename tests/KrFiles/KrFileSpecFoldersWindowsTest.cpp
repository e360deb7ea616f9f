// Folder kinds on Windows, checked against the folders that the system names in the
// environment of every process.
#include "Krio/KrFileSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
// Builds a spec for the given folder kind and copies Length() characters of its Path() into a
// std::string.
std::string Placed(int32_t folderKind, const char* name = "some/dir/name.txt")
{
    const KrString path = KrFileSpec(name, folderKind).Path();
    return std::string(path.Text(), static_cast<size_t>(path.Length()));
}

// A folder from the environment, with '/' separators, followed by the rest.
std::string Under(const char* variable, const std::string& rest)
{
    const char* value = std::getenv(variable);
    // An unset variable gives an empty folder, so the expected value is just the rest and the case
    // fails visibly.
    std::string folder = value != nullptr ? value : "";
    // Path() uses forward slashes, so backslashes from the environment are turned into '/' before
    // comparing.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder + rest;
}

TEST(KrFileSpecWindowsFolders, DirectoriesOfTheSystem)
{
    const std::pair<int32_t, std::string> cases[] = {
        {0, "some/dir/name.txt"},
        {7, "name.txt"},
        {1, Under("SystemRoot", "/system32/spool/drivers/color/name.txt")},
        {3, Under("SystemRoot", "/system32/spool/drivers/color/name.txt")},
        {16, Under("SystemRoot", "/system32/name.txt")},
        {17, Under("SystemRoot", "/name.txt")},
    };
    // The comparison ignores case, so a folder that the environment spells with different capitals
    // still matches.
    for (const auto& c : cases)
        EXPECT_STRCASEEQ(Placed(c.first).c_str(), c.second.c_str()) << "kind " << c.first;
}

TEST(KrFileSpecWindowsFolders, ProgramFolderTakesOnlyTheFileName)
{
    for (int32_t kind : {12, 13, 14})
        EXPECT_STRCASEEQ(Placed(kind).c_str(), KR_TEST_PROGRAM_FOLDER "/name.txt") << "kind " << kind;
    EXPECT_EQ(Placed(12, "dir/:odd"), ":odd"); // an absolute file name stays alone
}

TEST(KrFileSpecWindowsFolders, FoldersOfTheShell)
{
    // Kinds 4 and 10 share APPDATA. Kind 5 is the user's Documents folder, and kind 9 is the
    // Documents folder under PUBLIC.
    const std::pair<int32_t, std::string> cases[] = {
        {4, Under("APPDATA", "/name.txt")},
        {10, Under("APPDATA", "/name.txt")},
        {5, Under("USERPROFILE", "/Documents/name.txt")},
        {9, Under("PUBLIC", "/Documents/name.txt")},
        {15, Under("ProgramFiles", "/name.txt")},
    };
    for (const auto& c : cases)
        EXPECT_STRCASEEQ(Placed(c.first).c_str(), c.second.c_str()) << "kind " << c.first;
}
}
