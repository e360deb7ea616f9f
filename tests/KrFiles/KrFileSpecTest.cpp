/*
 * Tests KrFileSpec as a plain value with no disk access. Four-character codes are packed into
 * integers, and the type and creator codes are chosen from the file extension through a table that
 * ignores case. Paths are normalized to single forward slashes and split into folder, file name
 * and base name. SetPath, SetFileName and SetKind rederive the codes and, for SetKind, the
 * extension. Absolute paths are recognized, copies are checked to be independent, and unsupported
 * folder kinds raise KrErrArgErr.
 */
#include "Krio/KrFileSpec.h"

#include "../KrCore/KrExpectError.h"
#include "KrPlatform/KrPlatform.h"
#include "KrTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
// kNone means no code is set. kAny is the "****" wildcard, used as the type for unknown extensions
// and as the creator for types that have none.
const uint32_t kNone = 0;
const uint32_t kAny = KrFourCharCode("****");

std::string Text(const KrString& text)
{
    return std::string(text.Text(), static_cast<size_t>(text.Length()));
}

TEST(KrFileSpec, FourCharCodesPutTheFirstCharacterHighest)
{
    // 'T' is 0x54 and goes in the top byte, then 'E' 0x45, 'X' 0x58 and 'T' 0x54, giving
    // 0x54455854.
    EXPECT_EQ(KrFourCharCode("TEXT"), 0x54455854u);
    EXPECT_EQ(KrFourCharCode("PDF "), 0x50444620u);
}

TEST(KrFileSpec, TypeAndCreatorComeFromTheExtension)
{
    struct Case
    {
        const char* path;
        uint32_t type;
        uint32_t creator;
    };
    // Extensions match without regard to case ("TeXt", "ICC", "DyLib"). An unknown extension gives
    // type kAny with creator kNone, while a path with no dot leaves both codes at kNone. ".txt"
    // counts as an extension here, even though BaseName keeps it whole.
    const Case cases[] = {
        {"MonitorSimulation.txt", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")},
        {"notes.TeXt", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")},
        {"target.cie", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")}, // a TEXT creator is found first
        {"profile.ICC", KrFourCharCode("prof"), KrFourCharCode("sync")},
        {"profile.icm", KrFourCharCode("prof"), KrFourCharCode("sync")},
        {"photo.jpg", KrFourCharCode("JPEG"), KrFourCharCode("8BIM")},
        {"scan.TIFF", KrFourCharCode("TIFF"), KrFourCharCode("8BIM")},
        {"image.j2k", KrFourCharCode("j2k "), KrFourCharCode("8BIM")},
        {"manual.pdf", KrFourCharCode("PDF "), kAny},
        {"lib.DyLib", KrFourCharCode("DYLB"), kAny},
        {"data.ccf", KrFourCharCode("CCF "), kAny},
        {"trailing.", KrFourCharCode("BINA"), kAny}, // the row with the empty extension
        {"archive.tar.gz", kAny, kNone},             // unknown extension
        {"a.b/c", kAny, kNone},                      // the only dot lies in a folder
        {"folder.icc/file", kAny, kNone},            // the extension runs over the '/'
        {"plain", kNone, kNone},                     // no dot: nothing is set
        {".txt", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")},
    };
    for (const Case& c : cases)
    {
        const KrFileSpec fileSpec(c.path);
        EXPECT_EQ(fileSpec.Type(), c.type) << c.path;
        EXPECT_EQ(fileSpec.Creator(), c.creator) << c.path;
    }
}

// A default spec starts with both codes at kNone. SetPath recomputes the codes only when the new
// path has a dot, so "plain" leaves TEXT/ttxt from "a.cie" in place.
TEST(KrFileSpec, ACreatorThatFitsTheTypeStaysAndTheCodesChangeOnlyWithTheType)
{
    KrFileSpec fileSpec;
    EXPECT_EQ(fileSpec.Type(), kNone);
    EXPECT_EQ(fileSpec.Creator(), kNone);

    struct Step
    {
        const char* path;
        uint32_t type;
        uint32_t creator;
    };
    const Step steps[] = {
        {"plain", kNone, kNone},
        {"a.cie", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")},
        {"plain", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")}, // no dot keeps both
        {"x.icc", KrFourCharCode("prof"), KrFourCharCode("sync")},
        {"x.unknown", kAny, kNone},
        {"x.pdf", KrFourCharCode("PDF "), kAny},
    };
    for (const Step& step : steps)
    {
        fileSpec.SetPath(step.path);
        EXPECT_EQ(fileSpec.Type(), step.type) << step.path;
        EXPECT_EQ(fileSpec.Creator(), step.creator) << step.path;
    }
}

TEST(KrFileSpec, PathsAreKeptWithSingleForwardSlashes)
{
    // Backslashes become '/' before slash pairs are merged, so "a\\/b" turns into "a//b" and then
    // into "a/b". A leading "//" is merged too.
    const std::pair<const char*, const char*> cases[] = {
        {"dir\\sub\\file.txt", "dir/sub/file.txt"},
        {"dir//file.txt", "dir/file.txt"},
        {"//server/share", "/server/share"},
        {"a///b", "a//b"}, // a pair becomes one slash, scanning on after it
        {"a////b", "a//b"},
        {"a\\/b", "a/b"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        const KrFileSpec fileSpec(c.first);
        EXPECT_EQ(Text(fileSpec.Path()), c.second) << c.first;
        std::string native = c.second;
        // NativePath is the normalized path with each '/' replaced by the platform's separator.
        std::replace(native.begin(), native.end(), '/', KrPlatformPathSeparator());
        EXPECT_EQ(Text(fileSpec.NativePath()), native) << c.first;
    }
}

TEST(KrFileSpec, FolderFileNameAndBaseNameSplitThePath)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* fileName;
        const char* baseName;
    };
    // Folder ends with its '/' and is empty when there is none. BaseName drops the extension only
    // when it is in the table: ".hidden.icc" gives ".hidden", but "archive.tar.gz" and ".txt" stay
    // whole.
    const Case cases[] = {
        {"name.txt", "", "name.txt", "name"},
        {"dir/sub/name.ICC", "dir/sub/", "name.ICC", "name"},
        {"dir/", "dir/", "", ""},
        {"dir/archive.tar.gz", "dir/", "archive.tar.gz", "archive.tar.gz"}, // unknown extension
        {"dir/.txt", "dir/", ".txt", ".txt"},                               // a leading dot stays
        {"dir/.hidden.icc", "dir/", ".hidden.icc", ".hidden"},
        {"dir/name.", "dir/", "name.", "name"}, // the empty extension is in the table
        {"a.b/c", "a.b/", "c", "c"},
        {"plain", "", "plain", "plain"},
    };
    for (const Case& c : cases)
    {
        const KrFileSpec fileSpec(c.path);
        EXPECT_EQ(Text(fileSpec.Folder()), c.folder) << c.path;
        EXPECT_EQ(Text(fileSpec.FileName()), c.fileName) << c.path;
        EXPECT_EQ(Text(fileSpec.BaseName()), c.baseName) << c.path;
    }
}

TEST(KrFileSpec, SetFileNameKeepsTheFolderAndDerivesTheType)
{
    KrFileSpec fileSpec("dir/old.txt");
    // Only the part after the last '/' is replaced, and the type is derived again from the new
    // extension.
    fileSpec.SetFileName("new.icc");
    EXPECT_EQ(Text(fileSpec.Path()), "dir/new.icc");
    EXPECT_EQ(fileSpec.Type(), KrFourCharCode("prof"));
}

TEST(KrFileSpec, SetKindSetsTheCodesAndTheMatchingExtension)
{
    struct Case
    {
        const char* path;
        int32_t kind;
        const char* result;
        uint32_t type;
        uint32_t creator;
    };
    // SetKind replaces a known extension with the kind's own. An unknown one such as ".gz" stays
    // and the new extension is appended, giving "x.tar.gz.jpf". Kinds with an empty extension, and
    // unknown kinds, drop the old extension together with its dot.
    const Case cases[] = {
        {"pic.png", 6, "pic.jpg", KrFourCharCode("JPEG"), KrFourCharCode("8BIM")},
        {"dir/pic.png", 13, "dir/pic", KrFourCharCode("BINA"), kAny}, // empty extension
        {"doc.txt", 2, "doc.icc", KrFourCharCode("prof"), KrFourCharCode("sync")},
        {"doc", 12, "doc.pdf", KrFourCharCode("PDF "), kAny},
        {"x.cie", 1, "x.txt", KrFourCharCode("TEXT"), KrFourCharCode("ttxt")},
        {"dir/x.tar.gz", 20, "dir/x.tar.gz.jpf", KrFourCharCode("jpf "), KrFourCharCode("8BIM")},
        {"a.b/doc.icc", 99, "a.b/doc", kAny, kNone}, // no such kind: the default row
    };
    for (const Case& c : cases)
    {
        KrFileSpec fileSpec(c.path);
        fileSpec.SetKind(c.kind);
        EXPECT_EQ(Text(fileSpec.Path()), c.result) << c.path << " kind " << c.kind;
        EXPECT_EQ(fileSpec.Type(), c.type) << c.path << " kind " << c.kind;
        EXPECT_EQ(fileSpec.Creator(), c.creator) << c.path << " kind " << c.kind;
    }
}

TEST(KrFileSpec, IsAbsoluteKnowsRootsAndDriveLetters)
{
    // A leading '/', '\\' or ':' makes a path absolute. A drive needs exactly one letter, a colon
    // and a separator, so "c:x", "c:" and "ab:/" are relative.
    const std::pair<const char*, bool> cases[] = {
        {"/etc/x", true}, {"\\x", true},  {":x", true},     {"c:/x", true}, {"C:\\x", true},
        {"c:x", false},   {"c:", false},  {"dir/x", false}, {"", false},    {"ab:/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KrFileSpec::IsAbsolute(c.first), c.second) << c.first;
}

TEST(KrFileSpec, CopiesAreIndependentValues)
{
    // After the original is changed, the copy keeps its own path and its TEXT type.
    KrFileSpec original("a.txt");
    const KrFileSpec copy(original);
    original.SetPath("b.icc");
    EXPECT_EQ(Text(copy.Path()), "a.txt");
    EXPECT_EQ(copy.Type(), KrFourCharCode("TEXT"));
}

TEST(KrFileSpec, UnsupportedFolderKindsRaise)
{
    // Kind 11 lies between the supported 10 and 12, and 18 is one past the highest supported kind,
    // 17.
    for (int32_t kind : {11, 18, -1, 1000})
        EXPECT_RAISES(KrFileSpec("name.txt", kind), KrErrArgErr) << "kind " << kind;
}
}
