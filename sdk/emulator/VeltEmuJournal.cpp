/*
 * Writes the call journal. Journal, or its int-only form JournalInts, checks the environment for a
 * journal path on each call. Only when a path is set does it build the call's text and append one
 * line with the answer. The text builders below render pointer arguments, so callers build text
 * only when a journal is really being written.
 */
#include "VeltEmuJournal.h"

#include <algorithm>
#include <cstdio>

#include "KrPlatform/KrPlatform.h"
#include "VeltEmuState.h"
#include "VeltEmuText.h"

namespace VeltEmu {

// This is looked up on every journalled call, not cached.
bool JournalPath(std::string& path) { return KrPlatformEnvironmentVariable("VELTDLL_JOURNAL", path); }

// Binary, so that a line ends in LF on every platform.
void AppendJournalLine(const std::string& path, const std::string& call, int answer) {
  // The file is opened and closed for each line, so every line is on disk before the call returns.
  // If the file cannot be opened, the line is silently lost.
  std::FILE* file = KrPlatformOpenFile(path, "ab");
  if (!file) return;
  std::string line = call;
  line += " -> ";
  AppendInt(line, answer);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);  // flushes
}

int JournalInts(int answer, const char* name, std::initializer_list<int> arguments) {
  // The answer passes through unchanged, so a caller can write return JournalInts(SetGamma(v),
  // "SetGamma", {v}).
  return Journal(answer, [&] {
    std::string text = name;
    text += '(';
    // The separator is empty before the first argument. For example, name "SetGamma" with {3} and
    // answer 1 gives "SetGamma(3) -> 1", and an empty list gives "Name()".
    const char* separator = "";
    for (const int argument : arguments) {
      text += separator;
      AppendInt(text, argument);
      separator = ", ";
    }
    text += ')';
    return text;
  });
}

namespace {

// "[v0 v1 ...]" with count values (none when count is not positive), or "null".
void AppendTable(std::string& out, const float* table, int count) {
  if (!table) {
    out += "null";
    return;
  }
  out += '[';
  // A negative count is clamped to zero, giving "[]".
  AppendFloats(out, table, std::max(count, 0));
  out += ']';
}

}  // namespace

std::string ResultCallText(const char* name, const void* result) {
  return std::string(name) + (result ? "(result)" : "(null)");
}

std::string LutCallText(const float* red, const float* green, const float* blue, int mode) {
  std::string text = "Set_RGB_LUT(";
  // Every table is followed by ", ", including blue, so the mode comes last. A null red table with
  // mode 2 gives "Set_RGB_LUT(null, [...], [...], 2)".
  for (const float* table : {red, green, blue}) {
    AppendTable(text, table, kTableSize);
    text += ", ";
  }
  AppendInt(text, mode);
  text += ')';
  return text;
}

std::string CalibrateCallText(const VeltCalibrationRequest* request, int count) {
  std::string text = "DisplayCalibrate(";
  if (request) {
    text += '{';
    AppendFloats(text, request->target, kTargetCount);
    text += ' ';
    AppendFloats(text, &request->gamma, 1);
    text += ' ';
    AppendFloats(text, &request->last, 1);
    text += '}';
  } else {
    text += "null";
  }
  text += ", ";
  AppendInt(text, count);
  text += ')';
  return text;
}

std::string TableCalibrateCallText(const VeltTableCalibrationRequest* request, int count) {
  std::string text = "DisplayCalibrate_LookUpTable(";
  if (request) {
    text += '{';
    AppendFloats(text, request->target, kTargetCount);
    const std::pair<const float*, int> tables[] = {
        {request->table1, request->count1},
        {request->table2, request->count2},
        {request->table3, request->count3},
    };
    for (const auto& [table, tableCount] : tables) {
      text += ", ";
      // At most kSourceTableSize values are printed, but the count is printed as given. An
      // oversized count therefore shows its real value next to a capped list.
      AppendTable(text, table, std::min(tableCount, kSourceTableSize));
      text += ", ";
      AppendInt(text, tableCount);
    }
    text += ", ";
    AppendFloats(text, &request->last, 1);
    text += '}';
  } else {
    text += "null";
  }
  text += ", ";
  AppendInt(text, count);
  text += ')';
  return text;
}

}  // namespace VeltEmu
