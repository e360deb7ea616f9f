/*
 * Holds the emulated monitor's settings for each display. Each setting is described by a key,
 * factory value, range and reset groups. Restore returns groups of fields to their factory values.
 * LoadState reads "D.key = value" lines into a fresh state and hands it over only after the whole
 * file was read. SaveState writes every field and each loaded table to a new file beside the
 * target, then moves that file over the target. Keys written by FormatState use the same form that
 * ParseKey accepts, so a save followed by a load gives the same state back.
 */
#include "VeltEmuState.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KrPlatform/KrPlatform.h"
#include "VeltEmuText.h"

namespace VeltEmu {

namespace {

constexpr unsigned kBritCont = kBrightnessContrastGroup;
constexpr unsigned kPicture = kPictureGroup;
constexpr unsigned kGeometry = kGeometryGroup;

// A table line is about 4.2 KB; anything much longer is not ours and is skipped whole.
constexpr std::size_t kMaxLineLength = 16384;

// Indexed by the channel number used in Key.channel and in the second index of
// DisplayState::tables.
const char* const kChannelNames[kChannelCount] = {"red", "green", "blue"};

// Starts with '#', so even though it contains '=' its key part fails ParseKey and loading ignores
// it.
const char kHeader[] = "# VeltDLL emulator state: one \"key = value\" per line\n";

}  // namespace

// Factory defaults, in Field order.
const FieldInfo kFields[kFieldCount] = {
    // key                 factory  min  max       reset by
    {"brightness",            80,   0,  100,      kBritCont},
    {"contrast",              50,   0,  100,      kBritCont},
    {"red",                   32,   0,   64,      kPicture},
    {"green",                 32,   0,   64,      kPicture},
    {"blue",                  32,   0,   64,      kPicture},
    {"gamma",                  3,   0,    6,      kPicture},
    {"sharpness",              6,   0,   12,      kPicture},
    {"colorTemperature",       5,   0,   11,      kPicture},
    {"hPosition",             50,   0,  100,      kGeometry},
    {"vPosition",             35,   0,   70,      kGeometry},
    {"coarse",                80,   0,  160,      kGeometry},
    {"fineAdjustment",        15,   0,   31,      kGeometry},
    {"mode",                   0,   0,    4,      0},
    {"previousMode",           0,   0,    4,      0},
    {"power",                  1,   0,    1,      0},
    {"powerSave",              1,   1,    4,      0},
    {"osdLocked",              0,   0,    1,      0},
    {"calibrationAlert",       0,   0,  500,      0},
    {"calibrationTime",        0,   0,  INT_MAX,  0},
    {"lastCalAlert",           0,   0,  500,      0},
    {"tone.1",                 5,   0,   11,      0},
    {"tone.2",                 5,   0,   11,      0},
    {"tone.3",                 5,   0,   11,      0},
    {"tone.4",                 5,   0,   11,      0},
    {"savedBrightness.1",     80,   0,  255,      0},
    {"savedBrightness.2",     80,   0,  255,      0},
    {"savedBrightness.3",     80,   0,  255,      0},
    {"savedBrightness.4",     80,   0,  255,      0},
};

// Every field starts at its factory value, and tables{} value-initialises all the tables.
DisplayState::DisplayState() : tables{} {
  for (int i = 0; i < kFieldCount; ++i) fields[i] = kFields[i].factory;
}

// resetGroups is a bitmask, and a field resets when its groups share a bit with it.
// Restore(kGeometry) resets only hPosition, vPosition, coarse and fineAdjustment. Fields with
// group 0, such as mode or power, never reset here.
void DisplayState::Restore(unsigned resetGroups) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (kFields[i].resetGroups & resetGroups) fields[i] = kFields[i].factory;
  }
}

namespace {

// "lut.M.channel" after the display prefix.
bool ParseTableKey(const char* text, Key* key) {
  if (std::strncmp(text, "lut.", 4) != 0) return false;
  const char mode = text[4];
  // The mode is one digit from '1' up to kModeCount, followed by '.'. For example, "lut.2.green"
  // gives mode 2 and channel 1.
  if (mode < '1' || mode > '0' + kModeCount || text[5] != '.') return false;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (std::strcmp(text + 6, kChannelNames[channel]) == 0) {
      key->isTable = true;
      key->mode = mode - '0';
      key->channel = channel;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseKey(const char* text, Key* key) {
  // Only '0' and '1' are accepted as the display prefix. For example, "1.gamma" gives display 1
  // and field gamma.
  if ((text[0] != '0' && text[0] != '1') || text[1] != '.') return false;
  Key parsed;
  parsed.display = text[0] - '0';
  const char* name = text + 2;
  for (int i = 0; i < kFieldCount; ++i) {
    if (std::strcmp(name, kFields[i].key) == 0) {
      // *key is written only on success, so a rejected key leaves the caller's Key as it was.
      parsed.field = static_cast<Field>(i);
      *key = parsed;
      return true;
    }
  }
  // A name that is not a field is tried as a table key; anything else is rejected.
  if (!ParseTableKey(name, &parsed)) return false;
  *key = parsed;
  return true;
}

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Cuts the blanks around [begin, end) and terminates it; returns its start.
char* Trim(char* begin, char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  *end = '\0';
  return begin;
}

// Applies one "key = value" line; anything else changes nothing. Blank lines have no '=' and
// a comment line never starts with a key, so neither needs a case of its own.
void ApplyLine(std::string& line, MonitorState* state) {
  // An embedded NUL would cut the C-string parsing short, so such a line is ignored entirely.
  if (line.find('\0') != std::string::npos) return;
  char* const text = line.data();
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  // Trim writes '\0' over the '=', which splits the line into two C strings in place. "  0.gamma =
  // 4\r" gives key "0.gamma" and value "4".
  const char* const keyText = Trim(text, text + equals);
  const char* const valueText = Trim(text + equals + 1, text + line.size());
  Key key;
  if (!ParseKey(keyText, &key)) return;
  DisplayState& display = (*state)[key.display];
  if (key.isTable) {
    TableValues values;
    // The values are parsed into a local first, so a rejected line leaves the stored table and its
    // loaded flag unchanged.
    if (!ParseFloats(valueText, values.data(), kTableSize)) return;
    // Table modes are 1-based in keys and 0-based in the array.
    Table& table = display.tables[key.mode - 1][key.channel];
    table.values = values;
    table.loaded = true;
  } else {
    ParseInt(valueText, &display.fields[key.field]);  // leaves the field alone on failure
  }
}

// Reads one line without its LF into line; false at end of file. The CR of a CR LF end (a file
// edited on Windows) stays and is trimmed with the other blanks. A line longer than
// kMaxLineLength is consumed whole and comes back flagged.
bool ReadLine(std::FILE* file, std::string& line, bool* tooLong) {
  line.clear();
  *tooLong = false;
  // Reading the first character separately separates end of file from an empty line. A file ending
  // in "\n" therefore yields no extra empty line.
  int c = std::getc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    // Characters past the limit are read and dropped, so the next call starts at the following
    // line.
    if (line.size() < kMaxLineLength) {
      line.push_back(static_cast<char>(c));
    } else {
      *tooLong = true;
    }
  }
  // Also true when the file ends without a final LF, so an unterminated last line is still
  // applied.
  return true;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

LoadResult LoadState(const std::string& path, MonitorState* state) {
  // errno is cleared so that a failed open can be sorted: ENOENT means no state file yet, and
  // anything else is unreadable.
  errno = 0;
  const File file(KrPlatformOpenFile(path, "rb"));
  if (!file) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kUnreadable;
  // Keys missing from the file keep factory values, not the caller's earlier values. *state is
  // touched only after reading finished without error.
  auto loaded = std::make_unique<MonitorState>();
  std::string line;
  // Reserving the limit up front means reading lines never reallocates.
  line.reserve(kMaxLineLength);
  bool tooLong = false;
  while (ReadLine(file.get(), line, &tooLong)) {
    if (!tooLong) ApplyLine(line, loaded.get());
  }
  if (std::ferror(file.get())) return LoadResult::kUnreadable;  // errno says why: nothing else ran since
  *state = *loaded;
  return LoadResult::kLoaded;
}

namespace {

std::string FormatState(const MonitorState& state) {
  // The header comes first. Then, for each display, come all fields followed by only the loaded
  // tables. An unloaded table is left out and comes back as not loaded.
  std::string text = kHeader;
  for (int d = 0; d < kDisplayCount; ++d) {
    const DisplayState& display = state[d];
    for (int i = 0; i < kFieldCount; ++i) {
      AppendInt(text, d);
      text += '.';
      text += kFields[i].key;
      text += " = ";
      AppendInt(text, display.fields[i]);
      text += '\n';
    }
    for (int mode = 1; mode <= kModeCount; ++mode) {
      for (int channel = 0; channel < kChannelCount; ++channel) {
        const Table& table = display.tables[mode - 1][channel];
        if (!table.loaded) continue;
        AppendInt(text, d);
        text += ".lut.";
        AppendInt(text, mode);
        text += '.';
        text += kChannelNames[channel];
        text += " = ";
        AppendFloats(text, table.values.data(), kTableSize);
        text += '\n';
      }
    }
  }
  return text;
}

}  // namespace

bool SaveState(const std::string& path, const MonitorState& state) {
  const std::string text = FormatState(state);
  std::string temporary;
  // temporary receives the name of the new file, which is then used for the replace or the
  // cleanup.
  std::FILE* file = KrPlatformCreateFileBeside(path, temporary);
  if (!file) return false;
  // saved stays true only if every byte was written and the sync call succeeded.
  bool saved = std::fwrite(text.data(), 1, text.size(), file) == text.size() && KrPlatformSyncFile(file);
  // errno is captured at once so the close cannot hide the first failure. A close error is
  // recorded only when nothing had failed before it.
  int error = errno;
  if (std::fclose(file) != 0 && saved) {
    saved = false;
    error = errno;
  }
  // The target is replaced only by a fully written and closed temporary file. Otherwise the code
  // below removes the temporary file and leaves the target alone.
  if (saved && KrPlatformReplaceFile(temporary, path)) return true;
  if (saved) error = errno;
  KrPlatformRemoveFile(temporary);
  // Removing the file may change errno, so the first failure's cause is put back for the caller.
  errno = error;
  return false;
}

}  // namespace VeltEmu
