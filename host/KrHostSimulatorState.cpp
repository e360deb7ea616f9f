#include "KrHostSimulatorState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char kQuote = '"';
const char kEscape = '\\';
const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kNoChild = SIZE_MAX;

bool IsLineEnd(char byte) { return byte == '\n' || byte == '\r'; }

// What separates a key, its '=' and the items of a level.
bool IsWhitespace(char byte) { return byte == '\0' || byte == '\t' || byte == ' ' || IsLineEnd(byte); }

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }


struct StateEntry
{
    std::string key;
    std::string value;
    size_t at;                // where the entry starts in the file, for messages
    size_t child = kNoChild;  // index of the level it owns
};

// The state file read the way the plug-in's data base reads it. Every level of nesting is kept
// in one list and found by index, so deep input costs neither recursion nor a deep destructor.
class StateFile
{
public:
    explicit StateFile(const std::string& path) : path(path), text(KrReadWholeFile(path, "cannot read " + path + ": ", "a state file")) { Parse(); }

    static constexpr size_t kTop = 0;

    const std::string& Path() const { return path; }

    // The first entry at a slash-separated path below level: one leading and one trailing
    // '/' are dropped, each component is the key of the first entry that has it. Keys compare
    // up to a zero byte, as the plug-in's strings do.
    const StateEntry* Find(size_t level, const std::string& entryPath) const
    {
        size_t from = !entryPath.empty() && entryPath[0] == '/' ? 1 : 0;
        size_t end = entryPath.size();
        if (end > from && entryPath[end - 1] == '/')
            --end;
        for (;;)
        {
            const size_t to = std::min(entryPath.find('/', from), end);
            const std::string key = entryPath.substr(from, to - from);
            const auto& entries = levels[level];
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const StateEntry& entry)
                                            { return std::strcmp(entry.key.c_str(), key.c_str()) == 0; });
            if (found == entries.end())
                return nullptr;
            if (to >= end)
                return &*found;
            if (found->child == kNoChild)
                return nullptr;
            level = found->child;
            from = to + 1;
        }
    }

    [[noreturn]] void Fail(size_t at, const std::string& what) const
    {
        throw KrHostInputError(path + ", line " + std::to_string(LineAt(at)) + ": " + what);
    }

private:
    int LineAt(size_t at) const
    {
        int line = 1;
        for (size_t i = 0; i < at && i < text.size(); ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                ++line;
        return line;
    }

    void Parse()
    {
        size_t position = text.size() > 2 && text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
        // A file may wrap its whole top level in one pair of braces.
        size_t first = position;
        SkipToItem(first);
        if (first < text.size() && text[first] == '{')
            position = first + 1;

        levels.emplace_back();
        std::vector<size_t> open{kTop};
        for (;;)
        {
            SkipToItem(position);
            if (position >= text.size())
                return;
            const size_t at = position;
            const char byte = text[position++];
            if (byte == '}')
            {
                // An unmatched '}' at the top ends the file.
                if (open.size() == 1)
                    return;
                open.pop_back();
            }
            else if (byte == '{')
            {
                // The block belongs to the entry before it, replacing any block that entry had.
                if (levels[open.back()].empty())
                    Fail(at, "'{' opens a block before any entry it could belong to");
                const size_t child = levels.size();
                levels.emplace_back();
                levels[open.back()].back().child = child;
                open.push_back(child);
            }
            else
            {
                const bool bracketed = byte == '<';
                if (!bracketed)
                    --position;
                levels[open.back()].push_back(ReadEntry(position));
                if (bracketed)
                {
                    SkipToItem(position);
                    if (position >= text.size() || text[position] != '>')
                        Fail(at, "the entry opened with '<' is not closed by '>'");
                    ++position;
                }
            }
        }
    }

    // Passes over whitespace and comments: "#{" up to the first line that starts with "#}",
    // any other '#' up to its line end.
    void SkipToItem(size_t& position) const
    {
        while (position < text.size())
        {
            if (IsWhitespace(text[position]))
            {
                ++position;
            }
            else if (text[position] != '#')
            {
                return;
            }
            else if (position + 1 < text.size() && text[position + 1] == '{')
            {
                size_t at = position + 2;
                while (at + 2 < text.size() && !(IsLineEnd(text[at]) && text[at + 1] == '#' && text[at + 2] == '}'))
                    ++at;
                position = at + 2 < text.size() ? at + 3 : text.size();
            }
            else
            {
                while (position < text.size() && !IsLineEnd(text[position]))
                    ++position;
            }
        }
    }

    // key = value, the key bare or quoted, the value quoted or the rest of its line.
    StateEntry ReadEntry(size_t& position) const
    {
        while (position < text.size() && IsWhitespace(text[position]))
            ++position;
        StateEntry entry;
        entry.at = position;
        if (position < text.size() && text[position] == kQuote)
            entry.key = ReadQuoted(position);
        else
            entry.key = ReadUntil(position, IsWhitespace);

        while (position < text.size() && IsWhitespace(text[position]))
            ++position;
        if (position >= text.size() || text[position] != '=' ||
            (position + 1 < text.size() && !IsWhitespace(text[position + 1])))
            Fail(entry.at, "a key must be followed by \" = \" and its value");
        ++position;

        while (position < text.size() && IsBlank(text[position]))
            ++position;
        if (position < text.size() && text[position] == kQuote)
            entry.value = ReadQuoted(position);
        else
            entry.value = ReadUntil(position, IsLineEnd);
        return entry;
    }

    // The bytes up to the first one that ends the token, which is passed over.
    std::string ReadUntil(size_t& position, bool (*ends)(char)) const
    {
        const size_t start = position;
        while (position < text.size() && !ends(text[position]))
            ++position;
        const std::string token = text.substr(start, position - start);
        if (position < text.size())
            ++position;
        return token;
    }

    // A quoted text from its opening quote, line breaks included. \" and \\ stand for the
    // second byte; a backslash before any other byte stays.
    std::string ReadQuoted(size_t& position) const
    {
        const size_t opening = position++;
        std::string unquoted;
        while (position < text.size() && text[position] != '\0')
        {
            const char byte = text[position++];
            if (byte == kQuote)
                return unquoted;
            if (byte == kEscape && position < text.size() && text[position] != '\0')
            {
                const char escaped = text[position++];
                if (escaped != kQuote && escaped != kEscape)
                    unquoted += kEscape;
                unquoted += escaped;
            }
            else
            {
                unquoted += byte;
            }
        }
        Fail(opening, "the quoted text that starts here has no closing '\"'");
    }

    const std::string path;
    const std::string text;
    std::vector<std::vector<StateEntry>> levels; // levels[kTop] is the top
};

// The level of the section that Display0 or Display1 names and whose VeltPort is display.
size_t SectionFor(const StateFile& state, int display)
{
    for (const char* slot : {"Display0", "Display1"})
    {
        const StateEntry* name = state.Find(StateFile::kTop, slot);
        const StateEntry* section = state.Find(StateFile::kTop, name != nullptr ? name->value : "");
        if (section == nullptr || section->child == kNoChild)
            continue;
        const StateEntry* port = state.Find(section->child, "VeltPort");
        // The port is read like C's atol, kept within 32 bits.
        if (port != nullptr && std::clamp(std::strtol(port->value.c_str(), nullptr, 10), long(INT32_MIN),
                                          long(INT32_MAX)) == display)
            return section->child;
    }
    const std::string number = std::to_string(display);
    throw KrHostInputError(state.Path() + " has no section for display " + number +
                           ": Display0 and Display1 name no section whose VeltPort is " + number);
}

// The blank-separated numbers of a table entry, as the simulator writes them with " %f".
std::array<double, kHostLevels> ReadTable(const StateFile& state, const StateEntry& entry)
{
    std::array<double, kHostLevels> table{};
    size_t count = 0;
    size_t position = 0;
    const std::string& value = entry.value;
    for (;;)
    {
        while (position < value.size() && IsWhitespace(value[position]))
            ++position;
        if (position >= value.size())
            break;
        const size_t start = position;
        while (position < value.size() && !IsWhitespace(value[position]))
            ++position;
        const std::string word = value.substr(start, position - start);
        char* end = nullptr;
        const double number = std::strtod(word.c_str(), &end);
        if (end != word.c_str() + word.size() || !std::isfinite(number))
            state.Fail(entry.at, entry.key + " holds " + KrHostShownWord(word) + ", which is not a finite number");
        if (count < table.size())
            table[count] = number;
        ++count;
    }
    if (count != table.size())
        state.Fail(entry.at, entry.key + " has " + std::to_string(count) + " numbers, not 256");
    return table;
}
}

KrHostTables KrReadSimulatorTables(const std::string& path, int display)
{
    const StateFile state(path);
    const size_t section = SectionFor(state, display);
    KrHostTables tables{};
    const char* const keys[] = {"RLUT", "GLUT", "BLUT"};
    for (int channel = 0; channel < 3; ++channel)
    {
        // The simulator writes its tables under "_" + key; the plain key is a preset.
        const std::string written = std::string("_") + keys[channel];
        const StateEntry* entry = state.Find(section, written);
        if (entry == nullptr)
            entry = state.Find(section, keys[channel]);
        if (entry == nullptr)
            throw KrHostInputError(path + ": display " + std::to_string(display) +
                                   " holds no calibration tables yet (no " + written + "): load one first");
        tables[channel] = ReadTable(state, *entry);
    }
    return tables;
}

void KrCheckSimulatorDisplay(const std::string& path, int display)
{
    SectionFor(StateFile(path), display);
}
