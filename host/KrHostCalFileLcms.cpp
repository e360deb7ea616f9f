// Argyll's calibration files (.cal) read and written with Little CMS's CGATS (IT8) parser.
#include "KrHostCalFile.h"
#include "KrHostLcmsContext.h"

#include <lcms2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
// The columns of a display's .cal file: the input level, then red, green and blue.
const char* const kFields[4] = {"RGB_I", "RGB_R", "RGB_G", "RGB_B"};

struct It8Free
{
    void operator()(void* it8) const { cmsIT8Free(it8); }
};
using It8 = std::unique_ptr<void, It8Free>;

KrHostInputError ReadFault(const std::string& path, const std::string& why)
{
    return KrHostInputError("cannot read the calibration file " + path + ": " + why);
}

KrHostInputError WriteFault(const std::string& path, const std::string& why)
{
    return KrHostInputError("cannot write the calibration file " + path + ": " + why);
}


// The line (from 1) at an offset, counting line ends as Little CMS does: CR LF, CR or LF.
int LineAt(const std::string& bytes, std::size_t offset)
{
    int line = 1;
    for (std::size_t i = 0; i < offset; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

// Whether Little CMS's CGATS lexer takes the character into a name or a number's tail.
bool IsWordCharacter(char c)
{
    return c > 32 && c < 127 && c != '#' && c != '"' && c != '\'';
}

// What Little CMS's CGATS parser (2.14) misreads, refused before it sees the bytes:
// - A word that starts with digits and goes on with a letter or sign, as 5e-1 or 1e-05: the
//   lexer makes it a name and puts the name read before it in front, so "+0.4 5e-1" would give
//   0.045 for 5e-1. Words are found as the lexer finds them, outside strings and comments.
// - A second NUMBER_OF_FIELDS: when the count grows between BEGIN_DATA_FORMAT and BEGIN_DATA,
//   Little CMS reads outside its arrays and crashes.
// - .INCLUDE and $INCLUDE, which make it open other files named by the input.
// Keywords are matched ignoring case, as Little CMS does; a mention in a comment or a string
// is refused too, which no .cal file has.
void RefuseWhatTheParserMisreads(const std::string& path, const std::string& bytes)
{
    const auto fault = [&](std::size_t at, const std::string& what) {
        return ReadFault(path, "line " + std::to_string(LineAt(bytes, at)) + ": " + what);
    };
    char quote = 0;
    bool comment = false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const char c = bytes[i];
        if (c == '\n' || c == '\r')
            quote = 0, comment = false; // strings end with their line too
        else if (comment)
            continue;
        else if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '#')
            comment = true;
        else if (c >= '0' && c <= '9' && (i == 0 || !IsWordCharacter(bytes[i - 1])))
        {
            std::size_t end = i;
            while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
                ++end;
            const char next = end < bytes.size() ? bytes[end] : ' ';
            const bool hexOrBinary = end == i + 1 && c == '0' && std::strchr("xXbB", next) != nullptr;
            if (!hexOrBinary && next != '.' && IsWordCharacter(next))
            {
                std::size_t wordEnd = end;
                while (wordEnd < bytes.size() && IsWordCharacter(bytes[wordEnd]))
                    ++wordEnd;
                throw fault(i, KrHostShownWord(bytes.substr(i, wordEnd - i)) +
                                   ": Little CMS misreads a number that goes on with a letter or sign after its "
                                   "first digits (write 5e-1 as 5.0e-1)");
            }
            i = end - 1;
        }
    }

    std::string upper = bytes;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    const std::size_t first = upper.find("NUMBER_OF_FIELDS");
    const std::size_t second = first == std::string::npos ? first : upper.find("NUMBER_OF_FIELDS", first + 1);
    if (second != std::string::npos)
        throw fault(second, "NUMBER_OF_FIELDS a second time (a .cal file has one table)");
    for (const char* include : {".INCLUDE", "$INCLUDE"})
    {
        const std::size_t at = upper.find(include);
        if (at != std::string::npos)
            throw fault(at, bytes.substr(at, 8) + " of another file (a .cal file stands alone)");
    }
}

// Little CMS's message for a file read from memory, "<name>: Line <n>, <what>" with an empty
// name, as "line <n>: <what>".
std::string ParserFault(const std::string& message)
{
    static const std::string prefix = ": Line ";
    if (message.compare(0, prefix.size(), prefix) == 0)
    {
        std::size_t end = prefix.size();
        while (end < message.size() && message[end] >= '0' && message[end] <= '9')
            ++end;
        if (end > prefix.size() && message.compare(end, 2, ", ") == 0)
            return "line " + message.substr(prefix.size(), end - prefix.size()) + ": " + message.substr(end + 2);
    }
    return message.empty() ? "Little CMS refused it without saying why" : message;
}

// Whether the text is a plain decimal number: an optional sign, digits with an optional point
// (a digit on at least one side), and an optional exponent with digits.
bool IsDecimal(const char* text)
{
    const auto digits = [&] {
        const char* start = text;
        while (*text >= '0' && *text <= '9')
            ++text;
        return text != start;
    };
    if (*text == '+' || *text == '-')
        ++text;
    bool mantissa = digits();
    if (*text == '.')
    {
        ++text;
        mantissa = digits() || mantissa;
    }
    if (!mantissa)
        return false;
    if (*text == 'e' || *text == 'E')
    {
        ++text;
        if (*text == '+' || *text == '-')
            ++text;
        if (!digits())
            return false;
    }
    return *text == '\0';
}

bool IsNotFinite(const std::string& text)
{
    std::string lower;
    for (char c : text)
        lower += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    for (const char* word : {"inf", "infinity", "nan"})
        if (lower == word || lower == std::string("-") + word || lower == std::string("+") + word)
            return true;
    return false;
}

// NUMBER_OF_SETS as Little CMS counts the entries it keeps (atoi, within int).
long long EntryCount(void* it8)
{
    const char* text = cmsIT8GetProperty(it8, "NUMBER_OF_SETS");
    if (text == nullptr)
        return 0;
    return std::strtoll(text, nullptr, 10);
}

// Straight lines between the entries, at the 256 levels. Inputs rise strictly from 0 to 1.
std::array<double, kHostLevels> AtTheLevels(const std::vector<double>& inputs, const std::vector<double>& outputs)
{
    std::array<double, kHostLevels> table{};
    std::size_t segment = 0;
    for (int i = 0; i < kHostLevels; ++i)
    {
        const double x = KrHostLevel(i);
        while (segment + 2 < inputs.size() && inputs[segment + 1] <= x)
            ++segment;
        const double t = std::clamp((x - inputs[segment]) / (inputs[segment + 1] - inputs[segment]), 0.0, 1.0);
        const double value = outputs[segment] + t * (outputs[segment + 1] - outputs[segment]);
        table[i] = std::clamp(value, 0.0, 1.0);
    }
    return table;
}

// Ten significant digits, a value read back is within 1e-10 of the one written; an exponent
// always comes after a decimal point (1.0e-07, not 1e-07), which Little CMS would misread.
std::string ValueText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    std::string written = text;
    const std::size_t exponent = written.find('e');
    if (exponent != std::string::npos && written.find('.') == std::string::npos)
        written.insert(exponent, ".0");
    return written;
}

// The creation time as Argyll writes it (C's asctime without the line end).
std::string Now()
{
    const std::time_t now = std::time(nullptr);
    // KrHost has one thread, so the C library's shared record serves.
    const std::tm* local = std::localtime(&now);
    if (local == nullptr)
        return "unknown";
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", local);
    return length > 0 ? std::string(text, length) : "unknown";
}

// A new, empty file of its own beside path, whose name is returned.
std::string NewFileBeside(const std::string& path)
{
    std::random_device random;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.new", unsigned(random()));
        const std::string name = path + suffix;
        errno = 0;
        // "x": fails when the file exists, so no file of someone else's is overwritten.
        if (std::FILE* file = std::fopen(name.c_str(), "wx"))
        {
            std::fclose(file);
            return name;
        }
        if (errno != EEXIST)
            throw WriteFault(path, std::strerror(errno));
    }
    throw WriteFault(path, "no free name for a new file beside it");
}

// Removes the half-done file when the write fails.
class FileUntilKept
{
public:
    explicit FileUntilKept(std::string path) : path(std::move(path)) {}
    ~FileUntilKept()
    {
        if (!kept)
            std::remove(path.c_str());
    }
    FileUntilKept(const FileUntilKept&) = delete;
    FileUntilKept& operator=(const FileUntilKept&) = delete;
    void Keep() { kept = true; }

private:
    std::string path;
    bool kept = false;
};
}

KrHostTables KrReadCalFile(const std::string& path)
{
    const std::string bytes = KrReadWholeFile(path, "cannot read the calibration file " + path + ": ", "a calibration file");
    if (bytes.empty())
        throw ReadFault(path, "the file is empty");
    RefuseWhatTheParserMisreads(path, bytes);

    KrHostLcmsContext context;
    if (context.Get() == nullptr)
        throw ReadFault(path, "Little CMS has no memory for it");
    // Read from the bytes refused or not above, which are what Little CMS parses.
    const It8 it8(cmsIT8LoadFromMem(context.Get(), bytes.data(), cmsUInt32Number(bytes.size())));
    if (context.HasError())
        throw ReadFault(path, ParserFault(context.FirstError()));
    if (it8 == nullptr)
        throw ReadFault(path, "not a CGATS text file (a .cal file starts with a line such as CAL)");

    int columns[4];
    for (int k = 0; k < 4; ++k)
    {
        columns[k] = cmsIT8FindDataFormat(it8.get(), kFields[k]);
        if (columns[k] < 0)
            throw KrHostInputError(path + ": no " + kFields[k] + " field");
    }
    const long long count = EntryCount(it8.get());
    if (count < 2)
        throw KrHostInputError(path + ": " + std::to_string(count) + (count == 1 ? " entry" : " entries") +
                               " (NUMBER_OF_SETS), at least 2 needed");

    std::vector<double> values[4];
    for (int row = 0; row < count; ++row)
    {
        const std::string entry = " of entry " + std::to_string(row + 1);
        for (int k = 0; k < 4; ++k)
        {
            const std::string what = path + ": " + kFields[k] + entry;
            const char* text = cmsIT8GetDataRowCol(it8.get(), row, columns[k]);
            if (text == nullptr)
                throw KrHostInputError(what + " is missing");
            if (!IsDecimal(text))
                throw KrHostInputError(what + " is " + KrHostShownWord(text) +
                                       (IsNotFinite(text) ? ", not a finite number" : ", not a number"));
            const double value = cmsIT8GetDataRowColDbl(it8.get(), row, columns[k]);
            if (!std::isfinite(value))
                throw KrHostInputError(what + " is " + KrHostShownWord(text) + ", not a finite number");
            if (!(value >= 0.0 && value <= 1.0))
                throw KrHostInputError(what + " is " + KrHostShownWord(text) + ", outside 0 to 1");
            values[k].push_back(value + 0.0); // no -0
        }
        const std::vector<double>& inputs = values[0];
        if (row == 0 && inputs[0] != 0.0)
            throw KrHostInputError(path + ": RGB_I of entry 1 is " + KrHostShownWord(cmsIT8GetDataRowCol(it8.get(), 0, columns[0])) +
                                   ", not 0");
        if (row > 0 && !(inputs[row] > inputs[row - 1]))
            throw KrHostInputError(path + ": RGB_I" + entry + " is " +
                                   KrHostShownWord(cmsIT8GetDataRowCol(it8.get(), row, columns[0])) + ", not above the " +
                                   KrHostShownWord(cmsIT8GetDataRowCol(it8.get(), row - 1, columns[0])) + " of entry " +
                                   std::to_string(row) + " (the inputs must rise)");
    }
    if (values[0].back() != 1.0)
        throw KrHostInputError(path + ": RGB_I of entry " + std::to_string(count) + ", the last, is " +
                               KrHostShownWord(cmsIT8GetDataRowCol(it8.get(), int(count - 1), columns[0])) + ", not 1");

    KrHostTables tables{};
    for (int channel = 0; channel < 3; ++channel)
        tables[channel] = AtTheLevels(values[0], values[channel + 1]);
    return tables;
}

void KrWriteCalFile(const std::string& path, const KrHostTables& tables)
{
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            if (!(tables[channel][i] >= 0.0 && tables[channel][i] <= 1.0))
            {
                char value[32];
                std::snprintf(value, sizeof value, "%g", tables[channel][i]);
                throw WriteFault(path, std::string("the ") + kHostChannelNames[channel] + " value of level " + std::to_string(i) +
                                           " is " + value + ", not a number from 0 to 1");
            }

    KrHostLcmsContext context;
    if (context.Get() == nullptr)
        throw WriteFault(path, "Little CMS has no memory for it");
    const It8 it8(cmsIT8Alloc(context.Get()));
    if (it8 == nullptr)
        throw WriteFault(path, "Little CMS has no memory for it");
    // Numbers in the header are whole.
    cmsIT8DefineDblFormat(it8.get(), "%.10g");
    // What Argyll's dispwin and dispcal write for a display.
    bool made = cmsIT8SetSheetType(it8.get(), "CAL") &&
                cmsIT8SetPropertyStr(it8.get(), "DESCRIPTOR", "Display Calibration Curves") &&
                cmsIT8SetPropertyStr(it8.get(), "ORIGINATOR", "KrHost") &&
                cmsIT8SetPropertyStr(it8.get(), "CREATED", Now().c_str()) &&
                cmsIT8SetPropertyStr(it8.get(), "DEVICE_CLASS", "DISPLAY") &&
                cmsIT8SetPropertyStr(it8.get(), "COLOR_REP", "RGB") &&
                cmsIT8SetPropertyDbl(it8.get(), "NUMBER_OF_FIELDS", 4) &&
                cmsIT8SetPropertyDbl(it8.get(), "NUMBER_OF_SETS", kHostLevels);
    for (int k = 0; made && k < 4; ++k)
        made = cmsIT8SetDataFormat(it8.get(), k, kFields[k]);
    for (int i = 0; made && i < kHostLevels; ++i)
    {
        made = cmsIT8SetDataRowCol(it8.get(), i, 0, ValueText(KrHostLevel(i)).c_str());
        for (int channel = 0; made && channel < 3; ++channel)
            made = cmsIT8SetDataRowCol(it8.get(), i, channel + 1, ValueText(tables[channel][i]).c_str());
    }
    if (!made || context.HasError())
        throw WriteFault(path, context.HasError() ? context.FirstError() : "Little CMS could not make the table");

    // A new file beside the target, renamed over it once it is whole: a failed write leaves the
    // target as it was and nothing else. (std::rename replaces a file on POSIX systems; the
    // Windows build has no Little CMS.)
    const std::string written = NewFileBeside(path);
    FileUntilKept until(written);
    errno = 0;
    if (!cmsIT8SaveToFile(it8.get(), written.c_str()))
        throw WriteFault(path, errno != 0 ? std::strerror(errno) : "Little CMS could not write it");
    // Whatever went wrong while writing (a full disk) shows when it is read back.
    KrHostTables back{};
    try
    {
        back = KrReadCalFile(written);
    }
    catch (const KrHostInputError& error)
    {
        throw WriteFault(path, std::string("what was written does not read back: ") + error.what());
    }
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            if (!(std::fabs(back[channel][i] - tables[channel][i]) <= 1e-9))
                throw WriteFault(path, std::string("what was written reads back otherwise: the ") + kHostChannelNames[channel] +
                                           " value of level " + std::to_string(i) + " as " + ValueText(back[channel][i]) +
                                           ", not " + ValueText(tables[channel][i]));
    // A file replaced keeps its permissions.
    std::error_code ignored;
    const auto old = std::filesystem::status(std::filesystem::u8path(path), ignored);
    if (std::filesystem::is_regular_file(old))
        std::filesystem::permissions(std::filesystem::u8path(written), old.permissions(), ignored);
    errno = 0;
    if (std::rename(written.c_str(), path.c_str()) != 0)
        throw WriteFault(path, std::strerror(errno));
    until.Keep();
}
