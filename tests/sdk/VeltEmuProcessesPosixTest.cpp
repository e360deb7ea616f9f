// Processes sharing one state file at the same time, and what a process that was killed
// during a save leaves for the next one.
#include "KrTestFork.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "VeltEmuTestSupport.h"

namespace {

// Whether text is a whole state file holding the tables loaded before the processes ran.
bool IsWholeWithTables(const std::string& text, int loaded) {
  // Counts ".lut." key lines, one per loaded table. A file cut short either lacks the display 1
  // savedBrightness line or its final newline; the empty check runs before back().
  int tables = 0;
  for (std::size_t at = text.find(".lut."); at != std::string::npos; at = text.find(".lut.", at + 1)) ++tables;
  return tables == loaded && text.find("\n1.savedBrightness.4 = ") != std::string::npos && !text.empty() &&
         text.back() == '\n';
}

class EmuProcessesTest : public EmulatorTest {
 protected:
  // Points VELTDLL_STATE at state.txt in the test folder after the base SetUp.
  void SetUp() override {
    EmulatorTest::SetUp();
    state_ = PathOf("state.txt");
    SetVariable("VELTDLL_STATE", state_);
  }

  // Bare file names in the test folder, used to spot lock and temporary files.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  std::string state_;

  // One process's share: for about a second it sets one value after the other through the SDK and
  // reads the state file after each. Its stderr goes to errors, its last value to report.
  static int Hammer(unsigned char (*set)(int), const std::filesystem::path& state, const std::string& errors,
                    const std::string& report) {
    // Redirects descriptor 2 to the errors file, so the parent can check that no save reported a
    // failure; exit code 4 means the redirect failed.
    const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errorFile < 0 || dup2(errorFile, 2) < 0) return 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    int value = 0;
    // Values cycle from 0 to 100 (count % 101). Exit code 1 means a setter answered something
    // other than 1; exit code 3 means a read saw a file that was not whole with the parent's three
    // tables.
    for (int count = 0; std::chrono::steady_clock::now() < end; ++count) {
      value = count % 101;
      if (set(value) != 1) return 1;
      if (!IsWholeWithTables(ReadFile(state), 3)) return 3;
    }
    // The last value set is written down, so the parent can check it survived in the final file.
    std::ofstream(report) << value;
    return 0;
  }
};

TEST_F(EmuProcessesTest, TwoProcessesSettingAtOnceLoseNothingAndReadOnlyWholeFiles) {
  std::vector<float> table(256, 0.5f);
  // Loaded before forking, so both children start from a file holding these three table lines,
  // which each read checks for.
  ASSERT_EQ(Set_RGB_LUT(table.data(), table.data(), table.data(), 4), 1);
  const pid_t brightness = KrForkChild(
      [&] { return Hammer(SetBrightness, state_, PathOf("brightness.err"), PathOf("brightness.txt")); });
  const pid_t contrast =
      KrForkChild([&] { return Hammer(SetContrast, state_, PathOf("contrast.err"), PathOf("contrast.txt")); });
  EXPECT_EQ(KrWaitChild(brightness), 0) << "1: a setter failed; 3: a read saw part of the file";
  EXPECT_EQ(KrWaitChild(contrast), 0) << "1: a setter failed; 3: a read saw part of the file";
  EXPECT_EQ(ReadFile(PathOf("brightness.err")), "") << "no save reported as failed";
  EXPECT_EQ(ReadFile(PathOf("contrast.err")), "") << "no save reported as failed";

  const std::string text = ReadFile(state_);
  EXPECT_TRUE(IsWholeWithTables(text, 3)) << text;
  // The last value of each child must be in the final file, so neither save replaced the other's
  // latest value with an older one.
  EXPECT_NE(text.find("\n0.brightness = " + ReadFile(PathOf("brightness.txt")) + "\n"), std::string::npos)
      << "the last brightness\n" << text;
  EXPECT_NE(text.find("\n0.contrast = " + ReadFile(PathOf("contrast.txt")) + "\n"), std::string::npos)
      << "the last contrast\n" << text;
  // Only the state file, its lock and the children's own files remain, so no temporary file was
  // left.
  EXPECT_EQ(Names(), (std::set<std::string>{"state.txt", "state.txt.lock", "brightness.err", "brightness.txt",
                                            "contrast.err", "contrast.txt"}));
}

TEST_F(EmuProcessesTest, TheNextSaveRemovesWhatASaveOfAnEndedProcessLeft) {
  ASSERT_EQ(SetBrightness(10), 1);
  // A child that exits at once gives the pid of a process known to have ended.
  const pid_t ended = KrForkChild([] { return 0; });
  ASSERT_EQ(KrWaitChild(ended), 0);
  char leftover[64];
  // Names a temporary file as the ended process would have left it, "state.txt.~<pid in hex>.0";
  // the next name uses the pid of this test's parent, which is still running.
  std::snprintf(leftover, sizeof leftover, "state.txt.~%x.0", static_cast<unsigned>(ended));
  char running[64];
  std::snprintf(running, sizeof running, "state.txt.~%x.0", static_cast<unsigned>(getppid()));
  WriteFile(PathOf(leftover), "0.brightness = 1");  // all a killed save got to write
  WriteFile(PathOf(running), "0.brightness = 2");   // a save still under way
  WriteFile(PathOf("state.txt.~notes"), "the user's");
  WriteFile(PathOf(std::string(leftover) + "x"), "the user's");
  ASSERT_EQ(SetBrightness(20), 1);
  // Only the ended process's file is removed. The live process's file and names that don't fit the
  // pattern exactly stay.
  EXPECT_EQ(Names(), (std::set<std::string>{"state.txt", "state.txt.lock", running, "state.txt.~notes",
                                            std::string(leftover) + "x"}));
  // 20, not the leftover's 1, so the leftover's text was never loaded.
  EXPECT_EQ(GetBrightness(), 20);
}

TEST_F(EmuProcessesTest, AKilledSaveLeavesTheOldFileWholeAndTheNextSaveRemovesWhatItLeft) {
  // All 24 tables loaded: the largest file the emulator writes.
  std::vector<float> table(256, 1.0f / 3.0f);
  // Two displays times four modes times three colours gives the 24 table lines.
  for (int display = 0; display < 2; ++display) {
    ASSERT_EQ(SwitchDisplay(display), 1);
    for (int mode = 1; mode <= 4; ++mode) ASSERT_EQ(Set_RGB_LUT(table.data(), table.data(), table.data(), mode), 1);
  }
  ASSERT_EQ(SwitchDisplay(0), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool caught = false;  // killed while its new file was there
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    // The child saves without end until it is killed.
    const pid_t saver = KrForkChild([] {
      for (int value = 0;; value = (value + 1) % 101) SetBrightness(value);
      return 0;
    });
    // Busy-waits until a third name, the save's temporary file, appears beside the state file and
    // its lock, or the deadline passes.
    while (Names().size() < 3 && std::chrono::steady_clock::now() < deadline) {
    }
    kill(saver, SIGKILL);
    // -1 is the answer expected for a child ended by SIGKILL.
    EXPECT_EQ(KrWaitChild(saver), -1);
    // Counts as caught only if the temporary file was still there after the kill; otherwise it
    // tries again with a new child.
    caught = Names().size() > 2;
  }
  ASSERT_TRUE(caught) << "no save was caught midway";
  EXPECT_TRUE(IsWholeWithTables(ReadFile(state_), 24)) << "a reader sees one whole file";

  ASSERT_EQ(SetContrast(12), 1);
  // One save after the kill removes the killed process's temporary file.
  EXPECT_EQ(Names(), (std::set<std::string>{"state.txt", "state.txt.lock"})) << "the killed save's file is gone";
  EXPECT_NE(ReadFile(state_).find("\n0.contrast = 12\n"), std::string::npos);
}

TEST_F(EmuProcessesTest, AFullDiskLeavesTheOldFileByteForByteAndTheMessageNamesFileAndCause) {
  const std::string disk = PathOf("disk");
  std::filesystem::create_directory(disk);
  const std::string report = PathOf("report.txt");
  const std::string path = disk + "/state.txt";
  // What happens on the small disk is seen only inside the child: it writes down what it saw.
  const pid_t child = KrForkChild([&] {
    // kKrCannotMount tells the parent to skip the test rather than fail it.
    if (!KrMountSmallDisk(disk, "64k")) return kKrCannotMount;
    SetVariable("VELTDLL_STATE", path);
    if (SetBrightness(9) != 1) return 1;
    const std::string old = ReadFile(path);
    // Adds 4096-byte files until a write or flush fails, leaving the 64k disk full.
    for (int i = 0;; ++i) {  // a file that takes the rest of the disk
      std::ofstream filler(disk + "/filler" + std::to_string(i), std::ios::binary);
      if (!(filler << std::string(4096, 'f')) || !filler.flush()) break;
    }
    ::testing::internal::CaptureStderr();
    const int answer = SetBrightness(33);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    bool leftover = false;
    for (const auto& entry : std::filesystem::directory_iterator(disk))
      leftover = leftover || entry.path().filename().string().find(".~") != std::string::npos;
    // The report holds the answer, the captured stderr, and whether the old file and any ".~"
    // temporary file remained, one item per line.
    std::ofstream(report) << answer << "\n"
                          << errors << (ReadFile(path) == old ? "old file kept" : "old file changed") << "\n"
                          << (leftover ? "temporary file left" : "nothing left") << "\n";
    return 0;
  });
  const int exitCode = KrWaitChild(child);
  if (exitCode == kKrCannotMount) GTEST_SKIP() << "no small disk of our own can be mounted here";
  ASSERT_EQ(exitCode, 0);
  // The save must still answer 1, print one line naming the path and the ENOSPC text, keep the old
  // file unchanged and leave no temporary file.
  EXPECT_EQ(ReadFile(report), "1\nVeltDLL: cannot write state file " + path + " (" + std::strerror(ENOSPC) +
                                  "), keeping the state in memory\nold file kept\nnothing left\n");
}

}  // namespace
