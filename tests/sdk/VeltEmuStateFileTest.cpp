// The state file: persistence between processes, its format, damaged files and files that cannot
// be read or written.
#include "KrTestProcess.h"
#include "KrTestSystem.h"
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "KrPlatform/KrPlatform.h"
#include "VeltEmuTestSupport.h"

namespace {

class EmuStateFileTest : public EmulatorTest {
 protected:
  // The factory values are read before any state file is named, so they are the defaults the tests
  // later expect from a missing or rejected entry.
  void SetUp() override {
    EmulatorTest::SetUp();
    for (const char* key : {"0.brightness", "0.contrast", "0.red", "0.green", "0.blue", "0.gamma"}) {
      factory_[key] = Value(key);
    }
    state_ = PathOf("state.txt");
  }

  void UseStateFile() { SetVariable("VELTDLL_STATE", state_); }

  // Another process: the in-process state forgotten, then the state file named again.
  void StartAnotherProcess() {
    // The variable is removed before VeltEmu_Reset because a reset with a state file named
    // rewrites it with defaults, as ControlResetRewritesTheFileWithDefaults shows. Doing it the
    // other way round would wipe the file this helper means to reload.
    KrSetEnvironmentVariable("VELTDLL_STATE", nullptr);
    VeltEmu_Reset();
    UseStateFile();
  }

  // What the test folder holds: only the state file and its lock file once a save is over,
  // whether it worked or not.
  std::set<std::filesystem::path> Files() const {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files.insert(entry.path());
    return files;
  }
  // The lock file's name is the state path with ".lock" added.
  std::set<std::filesystem::path> StateAndLock() const { return {state_, state_ + ".lock"}; }

  // The line for a state file that failed, with the system's reason.
  static std::string CannotLine(const char* failure, const std::string& path, int error) {
    // For example, ("write", "/x/state.txt", ENOENT) gives "VeltDLL: cannot write state file
    // /x/state.txt (" plus the system's text for ENOENT, then "), keeping the state in memory" and
    // a newline.
    return "VeltDLL: cannot " + std::string(failure) + " state file " + path + " (" + std::strerror(error) +
           "), keeping the state in memory\n";
  }

  std::map<std::string, int> factory_;
  std::string state_;
};

// Values a table must carry through the file bit for bit, including ones outside 0..1.
std::vector<float> AwkwardTable() {
  std::vector<float> table(256);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<float>(i) / 255.0f;
  // These nine values overwrite indexes 100 to 108. They include negative zero, the smallest
  // denormal, the float limits, and values outside 0..1; tests compare the tables with memcmp, so
  // even the sign of zero must come back.
  const float awkward[] = {-0.0f, 1e-45f, FLT_MIN, FLT_MAX, -FLT_MAX, 1.5f, -0.25f, 0.1f, 1.0f / 3.0f};
  std::copy(std::begin(awkward), std::end(awkward), table.begin() + 100);
  return table;
}

std::string TableText(int count, const char* value) {
  std::string text;
  // count copies of value joined by single spaces; TableText(3, "0.5") is "0.5 0.5 0.5".
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(value);
  return text;
}

}  // namespace

TEST_F(EmuStateFileTest, StateCarriesOverToTheNextProcess) {
  UseStateFile();
  std::vector<float> red = AwkwardTable(), green(256, 0.5f), blue(256, 0.0f);
  ASSERT_EQ(SetBrightness(42), 1);
  ASSERT_EQ(Set_ColorTone(3, 4), 1);
  ASSERT_EQ(Set_RGB_LUT(red.data(), green.data(), blue.data(), 3), 1);
  ASSERT_EQ(SwitchDisplay(1), 1);
  ASSERT_EQ(SetContrast(7), 1);
  // The contrast and mode set after SwitchDisplay(1) belong to display 1.
  ASSERT_EQ(ChangeMode(2), 1);

  StartAnotherProcess();
  // After the restart display 0 is selected again, so this reads display 0's 42.
  EXPECT_EQ(GetBrightness(), 42);  // display 0 selected again
  EXPECT_EQ(Value("0.tone.4"), 3);
  EXPECT_EQ(Value("1.contrast"), 7);
  EXPECT_EQ(Value("1.mode"), 2);
  EXPECT_EQ(Value("0.mode"), 0);
  float read[256];
  ASSERT_EQ(VeltEmu_GetTable("0.lut.3.red", read), 1);
  EXPECT_EQ(std::memcmp(read, red.data(), sizeof read), 0);
  ASSERT_EQ(VeltEmu_GetTable("0.lut.3.blue", read), 1);
  EXPECT_EQ(read[255], 0.0f);
  // Only the one table set for display 0, mode 3 is loaded.
  EXPECT_EQ(VeltEmu_GetTable("0.lut.4.red", read), 0);
  EXPECT_EQ(VeltEmu_GetTable("1.lut.3.red", read), 0);
}

TEST_F(EmuStateFileTest, FilesInAFolderWithANonAsciiNameAreUsed) {
  // A folder name with letters outside ASCII, built from UTF-8 with u8path and passed to the SDK
  // as UTF-8 through u8string.
  const std::filesystem::path folder = folder_ / std::filesystem::u8path(u8"Kalibrierung-\u00e4\u20ac-\u6821\u51c6");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  state_ = (folder / "state.txt").u8string();
  UseStateFile();
  SetVariable("VELTDLL_JOURNAL", (folder / "journal.txt").u8string());
  ASSERT_EQ(SetBrightness(42), 1);

  StartAnotherProcess();
  EXPECT_EQ(GetBrightness(), 42);
  EXPECT_NE(ReadFile(folder / "state.txt").find("\n0.brightness = 42\n"), std::string::npos);
  // Both "processes" append to the same journal in that folder.
  EXPECT_EQ(ReadFile(folder / "journal.txt"), "SetBrightness(42) -> 1\nGetBrightness() -> 42\n");
}

TEST_F(EmuStateFileTest, AnotherRealProcessSharesTheStateFile) {
  UseStateFile();
  ASSERT_EQ(SetBrightness(42), 1);
  // GetContrast then answers 33, which only the child program's run can have put into the shared
  // state file.
  const KrProcessResult child = KrRunProcess({VELT_EMU_CHILD, {}, {}, "", "", 60});
  EXPECT_EQ(child.exitCode, 0) << child.errors;
  EXPECT_EQ(GetContrast(), 33);
}

TEST_F(EmuStateFileTest, FileIsWrittenOnlyByChangesAndReplacedWhole) {
  // Set before any state file is named, so the value stays in memory and is forgotten once a file
  // is named.
  ASSERT_EQ(SetBrightness(42), 1);  // in memory only
  UseStateFile();
  EXPECT_EQ(GetBrightness(), factory_["0.brightness"]) << "a missing file means factory defaults";
  // A rejected value answers 0 and creates no file.
  EXPECT_EQ(SetBrightness(101), 0);
  EXPECT_FALSE(std::filesystem::exists(state_));

  ASSERT_EQ(SetBrightness(5), 1);
  const std::string text = ReadFile(state_);
  EXPECT_NE(text.find("\n0.brightness = 5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n1.savedBrightness.4 = "), std::string::npos) << text;
  EXPECT_EQ(text.find(".lut."), std::string::npos) << "no table is loaded yet";
  // No '\r' anywhere, so every line ends in LF.
  EXPECT_EQ(text.find('\r'), std::string::npos) << "LF line ends on every platform";
  EXPECT_EQ(Files(), StateAndLock()) << "no temporary file left behind";
}

TEST_F(EmuStateFileTest, TablesAreWrittenAsNineDigitFloats) {
  UseStateFile();
  std::vector<float> table(256);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<float>(i % 4) * 0.25f;
  // At nine digits 0.1f prints as 0.100000001; the other values are exact quarters.
  table[1] = 0.1f;
  ASSERT_EQ(Set_RGB_LUT(table.data(), table.data(), table.data(), 4), 1);
  const std::string text = ReadFile(state_);
  std::string expected = "\n0.lut.4.green = 0 0.100000001 0.5 0.75";
  for (int i = 4; i < 256; ++i) expected += i % 4 == 0 ? " 0" : i % 4 == 1 ? " 0.25" : i % 4 == 2 ? " 0.5" : " 0.75";
  EXPECT_NE(text.find(expected + "\n"), std::string::npos) << text;
}

TEST_F(EmuStateFileTest, ControlResetRewritesTheFileWithDefaults) {
  // The file holds a changed brightness and a table for display 1; the reset below must replace
  // both with defaults.
  WriteFile(state_, "0.brightness = 9\n1.lut.1.red = " + TableText(256, "0.5") + "\n");
  UseStateFile();
  ASSERT_EQ(GetBrightness(), 9);
  VeltEmu_Reset();
  const std::string text = ReadFile(state_);
  EXPECT_NE(text.find("0.brightness = " + std::to_string(factory_["0.brightness"]) + "\n"), std::string::npos);
  EXPECT_EQ(text.find(".lut."), std::string::npos);
}

TEST_F(EmuStateFileTest, DamagedFilesAreReadWithoutHarm) {
  using namespace std::string_literals;
  constexpr std::nullopt_t kFactory = std::nullopt;
  const std::string goodTable = TableText(256, "0.5");
  // 200000 characters, to test lines far longer than any real entry.
  const std::string hugeLine(200000, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<const char*, std::optional<int>>> expected;  // no value: factory default
    std::vector<std::pair<const char*, bool>> tables;   // key and whether it is loaded
  };
  // The cases show the rules the reader must keep. A whole int is taken, with a leading + and
  // spaces around the key and "=" allowed. Out-of-range numbers, trailing text, hex and decimals
  // are rejected. A table loads only with exactly 256 finite floats. '#' lines and blank lines are
  // skipped, CR LF ends are accepted, the last repeat wins, and keys are case-sensitive. Each bad
  // line is dropped on its own while later good lines are still read.
  const Case cases[] = {
      {"garbage",
       "\xff\xfe\x01=\n==\n = 5\n0. = 3\n2.brightness = 5\n0.brightness\n0.red = 4\0 5\n\x80\x81\n0.contrast = 7"s,
       {{"0.brightness", kFactory}, {"0.red", kFactory}, {"0.contrast", 7}},
       {}},
      {"numbers out of int range",
       "0.brightness = 99999999999\n0.contrast = -2147483649\n0.red = 2147483647\n0.green = -2147483648\n",
       {{"0.brightness", kFactory}, {"0.contrast", kFactory}, {"0.red", INT_MAX}, {"0.green", INT_MIN}},
       {}},
      {"malformed numbers",
       "0.brightness = 12abc\n0.contrast = 0x10\n0.red = 1.5\n0.green =\n0.blue = +7\n 0.gamma=2 \n",
       {{"0.brightness", kFactory}, {"0.contrast", kFactory}, {"0.red", kFactory}, {"0.blue", 7}, {"0.gamma", 2}},
       {}},
      {"partial and damaged tables",
       "0.lut.4.red = " + TableText(255, "0.5") + "\n0.lut.4.green = " + TableText(257, "0.5") +
           "\n0.lut.4.blue = " + TableText(255, "0.5") + " nan\n0.lut.3.red = " + TableText(255, "0.5") +
           " 1e99\n0.lut.3.green = " + TableText(255, "0.5") + "-0.5\n1.lut.1.red = " + goodTable + "\n",
       {},
       {{"0.lut.4.red", false}, {"0.lut.4.green", false}, {"0.lut.4.blue", false},
        {"0.lut.3.red", false}, {"0.lut.3.green", false}, {"1.lut.1.red", true}}},
      {"very long lines",
       hugeLine + "\n0.brightness = 5" + std::string(100000, ' ') + "x\n0.red = " + std::string(100000, '1') +
           "\n0.lut.2.red = " + goodTable + " " + TableText(5000, "0.25") + "\n0.contrast = 9\n",
       {{"0.brightness", kFactory}, {"0.red", kFactory}, {"0.contrast", 9}},
       {{"0.lut.2.red", false}}},
      {"CR LF line ends, as Notepad writes them",
       "# edited on Windows\r\n0.brightness = 5\r\n\r\n0.lut.2.red = " + goodTable + "\r\n0.contrast = 9\r\n",
       {{"0.brightness", 5}, {"0.contrast", 9}},
       {{"0.lut.2.red", true}}},
      {"comments, blanks, line ends and repeats",
       "# 0.brightness = 5\n\n   \n0.contrast = 8\r\n0.red = 1\n0.red = 2\n",
       {{"0.brightness", kFactory}, {"0.contrast", 8}, {"0.red", 2}},
       {}},
      {"unknown keys",
       "0.Brightness = 5\n0.tone.5 = 3\n0.lut.5.red = " + goodTable + "\n0.lut.4.alpha = " + goodTable +
           "\n0.display = 1\n",
       {{"0.brightness", kFactory}},
       {{"0.lut.4.red", false}}},
  };
  float read[256];
  for (const Case& c : cases) {
    // Each case starts from an in-memory reset with no file named, so the previous case's file is
    // neither kept nor rewritten with defaults.
    KrSetEnvironmentVariable("VELTDLL_STATE", nullptr);
    VeltEmu_Reset();
    WriteFile(state_, c.text);
    UseStateFile();
    for (const auto& [key, value] : c.expected) {
      EXPECT_EQ(Value(key), value.value_or(factory_[key])) << c.name << ": " << key;
    }
    for (const auto& [key, loaded] : c.tables) {
      EXPECT_EQ(VeltEmu_GetTable(key, read), loaded ? 1 : 0) << c.name << ": " << key;
    }
    // The monitor keeps working on such a file and leaves a clean one behind.
    EXPECT_EQ(SetSharpness(3), 1) << c.name;
    EXPECT_EQ(ReadFile(state_).find('\r'), std::string::npos) << c.name << ": rewritten with LF line ends";
    StartAnotherProcess();
    EXPECT_EQ(GetSharpness(), 3) << c.name;
    for (const auto& [key, value] : c.expected) {
      EXPECT_EQ(Value(key), value.value_or(factory_[key])) << c.name << " rewritten: " << key;
    }
  }
}

TEST_F(EmuStateFileTest, ASymbolicLinkStaysAndTheFileItNamesKeepsItsPermissions) {
  const std::filesystem::path real = folder_ / "real";
  ASSERT_TRUE(std::filesystem::create_directory(real));
  WriteFile(real / "state.txt", "0.contrast = 7\n");
  using std::filesystem::perms;
  // The owner may read and write and the group may read; the check below demands that exact set
  // after the save.
  const perms kPermissions = perms::owner_read | perms::owner_write | perms::group_read;
  if (KrFilePermissionBitsExist()) std::filesystem::permissions(real / "state.txt", kPermissions);
  std::error_code error;
  // The link target is relative, so it resolves against the link's own folder.
  std::filesystem::create_symlink("real/state.txt", state_, error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  UseStateFile();
  ASSERT_EQ(GetContrast(), 7);
  ASSERT_EQ(SetBrightness(42), 1);

  EXPECT_TRUE(std::filesystem::is_symlink(state_));
  EXPECT_NE(ReadFile(real / "state.txt").find("\n0.brightness = 42\n"), std::string::npos);
  if (KrFilePermissionBitsExist()) {
    EXPECT_EQ(std::filesystem::status(real / "state.txt").permissions() & perms::all, kPermissions);
  }
  // The test folder still holds only the real folder and the link, so nothing was written beside
  // the link.
  EXPECT_EQ(Files(), (std::set<std::filesystem::path>{real, state_}));
  std::set<std::filesystem::path> beside;
  for (const auto& entry : std::filesystem::directory_iterator(real)) beside.insert(entry.path());
  EXPECT_EQ(beside, (std::set<std::filesystem::path>{real / "state.txt", real / "state.txt.lock"}))
      << "the lock and no temporary file beside the file the link names";
}

TEST_F(EmuStateFileTest, UnreadableFileKeepsTheStateInMemoryAndIsLeftAlone) {
  SetVariable("VELTDLL_STATE", folder_.string());  // a folder opens but cannot be read as a file
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SetBrightness(33), 1);
  EXPECT_EQ(GetBrightness(), 33);
  // A folder is "Is a directory" on POSIX systems, "Permission denied" on Windows.
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // Each call makes one failed read, so two calls give two identical lines and no write line.
  const std::string posixLine = CannotLine("read", folder_.string(), EISDIR);
  const std::string windowsLine = CannotLine("read", folder_.string(), EACCES);
  EXPECT_TRUE(errors == posixLine + posixLine || errors == windowsLine + windowsLine)
      << errors << "one line per call, and no attempt to write";
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  std::filesystem::remove(folder_.string() + ".lock");  // beside the test's folder
}

TEST_F(EmuStateFileTest, UnwritableFileKeepsTheStateInMemory) {
  // Reading a file in a missing folder is no error; only the two saves fail, with ENOENT.
  SetVariable("VELTDLL_STATE", PathOf("no-such-folder/state.txt"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SetBrightness(33), 1);
  EXPECT_EQ(GetBrightness(), 33) << "a value the monitor accepted must not be lost";
  EXPECT_EQ(SetContrast(12), 1);
  EXPECT_EQ(GetContrast(), 12);
  const std::string line = CannotLine("write", PathOf("no-such-folder/state.txt"), ENOENT);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + line) << "one line per failed save";
  // The save does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(PathOf("no-such-folder")));
}

TEST_F(EmuStateFileTest, ReadOnlyFileIsLeftWholeAndTheStateKeptInMemory) {
  const std::string old = "0.brightness = 9\n";
  WriteFile(state_, old);
  using std::filesystem::perms;
  std::filesystem::permissions(state_, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
  std::string probe;
  // If a file can still be created there, this user isn't held back by missing write permission,
  // so the test restores the bit and is skipped.
  if (std::FILE* file = KrPlatformCreateFileBeside(state_, probe)) {  // root on POSIX systems
    std::fclose(file);
    KrPlatformRemoveFile(probe);
    std::filesystem::permissions(state_, perms::owner_write, std::filesystem::perm_options::add);
    GTEST_SKIP() << "this user may write files without write permission";
  }
  UseStateFile();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SetBrightness(33), 1);
  EXPECT_EQ(GetBrightness(), 33) << "a value the monitor accepted must not be lost";
  const std::string errors = ::testing::internal::GetCapturedStderr();
  std::filesystem::permissions(state_, perms::owner_write, std::filesystem::perm_options::add);  // for TearDown
  // Reading succeeds, so the only line is the failed write, with EACCES.
  EXPECT_EQ(errors, CannotLine("write", state_, EACCES));
  EXPECT_EQ(ReadFile(state_), old);
  // The file keeps its old text exactly, and no temporary file is left.
  EXPECT_EQ(Files(), StateAndLock()) << "no temporary file left behind";
}

TEST_F(EmuStateFileTest, SaveThatCannotReplaceItsTargetLeavesItAndNoTemporaryFile) {
  ASSERT_TRUE(std::filesystem::create_directory(state_));  // a folder in the state file's place
  WriteFile(std::filesystem::path(state_) / "inside.txt", "kept");
  UseStateFile();
  ::testing::internal::CaptureStderr();
  VeltEmu_Reset();  // saves without reading the file first
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // The reason for replacing a folder is EISDIR on some systems and EACCES on others.
  EXPECT_TRUE(errors == CannotLine("write", state_, EISDIR) || errors == CannotLine("write", state_, EACCES)) << errors;
  // The folder and its contents are left as they were.
  EXPECT_EQ(ReadFile(std::filesystem::path(state_) / "inside.txt"), "kept");
  EXPECT_EQ(Files(), StateAndLock()) << "no temporary file left behind";
}
