// Folder kinds on Linux: the home and XDG folders, pointed into the test's own folder.
#include "Krio/KrFileSpec.h"

#include "KrTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Copies exactly Length() characters starting at Text() into a std::string, so the comparison does
// not depend on a terminating null.
std::string Text(const KrString& text)
{
    return std::string(text.Text(), static_cast<size_t>(text.Length()));
}

// Each test starts with HOME pointing at the test's own temporary folder and both XDG variables
// removed, so every expected path can be built from temp.Path().
class KrFileSpecFolders : public ::testing::Test
{
protected:
    // Builds a spec for the given folder kind and returns its Path(). The default name has folders
    // in it, so each case shows whether those folders are kept.
    std::string Placed(int32_t folderKind, const char* name = "some/dir/name.txt")
    {
        return Text(KrFileSpec(name, folderKind).Path());
    }

    // temp must be declared before home: members are initialized in declaration order, and home
    // reads temp.Path().
    KrTempFolder temp;
    KrScopedEnvironment home{"HOME", temp.Path().c_str()};
    KrScopedEnvironment dataHome{"XDG_DATA_HOME", nullptr};
    KrScopedEnvironment configHome{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(KrFileSpecFolders, FixedFoldersAndNone)
{
    // Only kind 0 keeps the name's folders. Kind 7 keeps just the file name, and the fixed kinds
    // put the file name under one fixed folder, with kinds 1 and 3 sharing theirs.
    const std::pair<int32_t, std::string> cases[] = {
        {0, "some/dir/name.txt"},
        {7, "name.txt"},
        {1, "/usr/share/color/icc/name.txt"},
        {3, "/usr/share/color/icc/name.txt"},
        {15, "/opt/name.txt"},
        {16, "/usr/lib/name.txt"},
        {17, "/etc/name.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Placed(c.first), c.second) << "kind " << c.first;
}

TEST_F(KrFileSpecFolders, ProgramFolderTakesOnlyTheFileName)
{
    // The expected folder is the one holding the running test binary, read from the /proc/self/exe
    // link.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    for (int32_t kind : {12, 13, 14})
        EXPECT_EQ(Placed(kind), program + "/name.txt") << "kind " << kind;
    // ":odd" is absolute by the IsAbsolute rules, so no program folder is put in front of it.
    EXPECT_EQ(Placed(12, "dir/:odd"), ":odd"); // an absolute file name stays alone
}

TEST_F(KrFileSpecFolders, ApplicationDataFollowsXdgDataHome)
{
    // With XDG_DATA_HOME unset, all four kinds fall back to $HOME/.local/share.
    for (int32_t kind : {4, 6, 8, 10})
        EXPECT_EQ(Placed(kind), temp.Path() + "/.local/share/name.txt") << "kind " << kind;
    {
        KrScopedEnvironment data("XDG_DATA_HOME", temp.Path("data").c_str());
        EXPECT_EQ(Placed(4), temp.Path() + "/data/name.txt");
    }
    {
        // A relative value is ignored, and the fallback is the same as when the variable is unset.
        KrScopedEnvironment relative("XDG_DATA_HOME", "relative"); // not a usable path
        EXPECT_EQ(Placed(4), temp.Path() + "/.local/share/name.txt");
    }
    // With HOME unset as well, the data folder falls back to /etc.
    KrScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ(Placed(4), "/etc/name.txt");
}

TEST_F(KrFileSpecFolders, DocumentsComeFromTheUserDirectories)
{
    // Without a user-dirs.dirs file, kinds 5 and 9 use the default Documents and Public folders
    // under HOME.
    EXPECT_EQ(Placed(5), temp.Path() + "/Documents/name.txt");
    EXPECT_EQ(Placed(9), temp.Path() + "/Public/name.txt");

    std::filesystem::create_directories(temp.Path("config"));
    // The file is read from XDG_CONFIG_HOME. "$HOME" in a value is replaced by HOME, and an
    // absolute value is used as it stands.
    KrTempFolder::Write(temp.Path("config/user-dirs.dirs"), "# written by xdg-user-dirs-update\n"
                                                            "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                            "XDG_PUBLICSHARE_DIR=\"/srv/shared\"\n"
                                                            "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    KrScopedEnvironment config("XDG_CONFIG_HOME", temp.Path("config").c_str());
    EXPECT_EQ(Placed(5), temp.Path() + "/Papers/name.txt");
    EXPECT_EQ(Placed(9), "/srv/shared/name.txt");

    // Without HOME, the absolute Public entry still resolves, but the "$HOME/Papers" entry cannot.
    KrScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ(Placed(9), "/srv/shared/name.txt");
    EXPECT_EQ(Placed(5), "name.txt"); // no folder is known: the name stays relative
}
}
