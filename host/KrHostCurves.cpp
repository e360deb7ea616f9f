/*
 * Makes, reads, compares and plots the three 256-level curves that KrHost loads. Table files are
 * read line by line through TableLines, which caps each line's length; whole files are read
 * through KrReadWholeFile, which caps their size. Both report faults as KrHostInputError naming
 * the path. KrGammaTables builds a power curve or one of the named L* and sRGB curves on all three
 * channels. KrLargestDifferences compares two sets of tables, and KrWritePlot draws the loaded
 * tables, plus the requested ones when they differ, as an SVG file.
 */
#include "KrHostCurves.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// CIE lightness L* = 100 x back to relative luminance.
double LightnessToLinear(double x)
{
    const double lightness = 100.0 * x;
    const double kappa = 24389.0 / 27.0;
    return lightness > 8.0 ? std::pow((lightness + 16.0) / 116.0, 3.0) : lightness / kappa;
}

// Relative luminance back to CIE lightness L* / 100.
double LinearToLightness(double y)
{
    const double kappa = 24389.0 / 27.0;
    const double epsilon = 216.0 / 24389.0;
    // Inverse of LightnessToLinear; epsilon, about 0.008856, is where the two parts meet. y 0.184
    // gives 116 x 0.569 - 16, about 50, so 0.5.
    return (y > epsilon ? 116.0 * std::cbrt(y) - 16.0 : kappa * y) / 100.0;
}

// The sRGB decoding curve: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214; LinearToSRGB undoes
// it.
double SRGBToLinear(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

double LinearToSRGB(double y) { return y <= 0.0031308 ? y * 12.92 : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055; }

// The whole word as a number from 0 to 1 (a zero byte inside ends no number).
bool ParseTableValue(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // end must reach the word's size, so a zero byte inside the word stops strtod early and fails.
    // NaN fails both bounds, while 0 and 1 themselves pass.
    return !word.empty() && end == word.c_str() + word.size() && value >= 0.0 && value <= 1.0;
}

// The lines of a text file, each refused once it runs past kHostMaxLineBytes, so that a file of
// one endless line costs no more memory than a normal one.
class TableLines
{
public:
    // The file is opened as the object is made and closed by the destructor; copying is deleted so
    // the FILE is never closed twice.
    explicit TableLines(const std::string& path) : path(path), file(std::fopen(path.c_str(), "r"))
    {
        if (file == nullptr)
            throw KrHostInputError("cannot read the table file " + path + ": " + std::strerror(errno));
    }
    ~TableLines() { std::fclose(file); }
    TableLines(const TableLines&) = delete;
    TableLines& operator=(const TableLines&) = delete;

    // The next line without its end; false at the end of the file.
    bool Next(std::string& line)
    {
        line.clear();
        int byte = EOF;
        // Bytes are read one at a time so a line is refused as soon as it would pass
        // kHostMaxLineBytes. A line of exactly that many bytes is accepted; one more byte is not.
        while ((byte = std::getc(file)) != EOF && byte != '\n')
        {
            if (line.size() == kHostMaxLineBytes)
                RefuseLongLine(line);
            line += char(byte);
        }
        if (std::ferror(file))
            throw KrHostInputError("cannot read the table file " + path + ": " + std::strerror(errno));
        // A last line without a newline is still returned. Only the end of the file with nothing
        // read ends the lines, so a blank line returns true with an empty line.
        if (byte == EOF && line.empty())
            return false;
        // number counts every line returned, blank ones included, so Where names the file's own
        // line number.
        ++number;
        return true;
    }

    // Where a fault of the current line lies, for messages.
    std::string Where() const { return path + ", line " + std::to_string(number) + ": "; }

private:
    // Quotes the start of the line, from its first word.
    [[noreturn]] void RefuseLongLine(const std::string& start)
    {
        // Next never counted the long line, so it is counted here for Where.
        ++number;
        // Leading blanks are skipped so the quote starts at the first word; an all-blank line is
        // quoted from its start.
        const size_t first = start.find_first_not_of(" \t\r\v\f");
        throw KrHostInputError(Where() + "longer than " + std::to_string(kHostMaxLineBytes) + " bytes: \"" +
                               KrHostShownWord(start.substr(first == std::string::npos ? 0 : first)) + "\"");
    }

    const std::string path;
    std::FILE* const file;
    int number = 0;
};

// Escapes the four characters that could end a text node or an attribute; used on the plot title,
// which holds a file name.
std::string EscapeXml(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}

std::string KrReadWholeFile(const std::string& path, const std::string& unreadable, const char* kind)
{
    // errno is cleared so that a failed fopen reports its own cause.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        throw KrHostInputError(unreadable + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    // Reading stops once the bytes pass kHostLargestFile, so at most one 64 KiB buffer beyond the
    // limit is read, however large the file.
    for (size_t got; bytes.size() <= kHostLargestFile && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    // errno is taken before fclose, which could change it.
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0)
        throw KrHostInputError(unreadable + std::strerror(error));
    if (bytes.size() > kHostLargestFile)
        throw KrHostInputError(unreadable + "larger than " + std::to_string(kHostLargestFile >> 20) +
                               " MiB, too large for " + kind);
    return bytes;
}

std::string KrHostShownWord(const std::string& word)
{
    // Cuts a long word to 40 bytes, stepping back over UTF-8 continuation bytes (10xxxxxx) so no
    // character is split. If byte 40 continues a character begun at byte 39, the cut falls at 39.
    const size_t kShown = 40;
    if (word.size() <= kShown)
        return word;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
        --cut;
    return word.substr(0, cut) + "...";
}

KrHostTables KrReadTableFile(const std::string& path)
{
    TableLines lines(path);
    KrHostTables tables{};
    int rows = 0;
    for (std::string line; lines.Next(line);)
    {
        std::istringstream words(line);
        std::string word;
        // Blank lines and lines whose first word starts with # are skipped and count as no row.
        if (!(words >> word) || word[0] == '#')
            continue;
        const std::string where = lines.Where();
        // Too many rows is caught at the first extra row, before its numbers are read.
        if (rows == kHostLevels)
            throw KrHostInputError(where + "more than 256 rows");
        for (int channel = 0; channel < 3; ++channel)
        {
            // The red word was read above, so only the green and blue words are read here.
            if (channel > 0 && !(words >> word))
                throw KrHostInputError(where + "needs three numbers \"r g b\"");
            if (!ParseTableValue(word, tables[channel][rows]))
                throw KrHostInputError(where + "not a number from 0 to 1: " + KrHostShownWord(word));
        }
        if (words >> word)
            throw KrHostInputError(where + "more than three numbers");
        ++rows;
    }
    // Too few rows is reported only at the end, with the count found.
    if (rows != kHostLevels)
        throw KrHostInputError("the table file " + path + " has " + std::to_string(rows) + " rows, not 256");
    return tables;
}

KrHostTables KrGammaTables(double gamma)
{
    double (*curve)(double) = nullptr;
    // 0 and -2 both give the L* curve. Any other value not above 0 is refused, including NaN,
    // which fails gamma > 0.
    if (gamma == 0.0 || gamma == -2.0)
        curve = LightnessToLinear;
    else if (gamma == -3.0)
        curve = LinearToLightness;
    else if (gamma == -4.0)
        curve = SRGBToLinear;
    else if (gamma == -5.0)
        curve = LinearToSRGB;
    else if (!(gamma > 0.0))
        throw KrHostInputError("no curve for gamma " + std::to_string(gamma) +
                               ": only above 0 and the named curves 0, -2, -3, -4 and -5");
    KrHostTables tables{};
    for (int i = 0; i < kHostLevels; ++i)
    {
        // Every channel gets the same value; for gamma 2, an input of 0.5 gives 0.25.
        const double value = curve != nullptr ? curve(KrHostLevel(i)) : std::pow(KrHostLevel(i), gamma);
        for (auto& table : tables)
            table[i] = value;
    }
    return tables;
}

std::array<double, 3> KrLargestDifferences(const KrHostTables& a, const KrHostTables& b)
{
    // Starts at zero and keeps each channel's largest absolute difference over all levels.
    std::array<double, 3> largest{};
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            largest[channel] = std::max(largest[channel], std::fabs(a[channel][i] - b[channel][i]));
    return largest;
}

void KrWritePlot(const std::string& path, const KrHostTables& loaded, const KrHostTables& requested,
                 const std::string& title)
{
    // Plot area in pixels, inside margins for the title, the axis labels and the legend.
    const double left = 70, top = 50, width = 512, height = 400, legendWidth = 170;
    // The requested curves are drawn only when they differ from the loaded ones; otherwise they
    // would lie on the same lines.
    const bool showRequested = loaded != requested;
    // The top of the y axis is at least 1 and rises to the largest value in either set, so curves
    // above 1 stay inside the plot.
    double topValue = 1.0;
    for (const KrHostTables* tables : {&loaded, &requested})
        for (const auto& table : *tables)
            for (double value : table)
                topValue = std::max(topValue, value);
    const auto x = [&](double input) { return left + input * width; };
    // Maps output to pixels with topValue at the top: with topValue 1, output 0.5 lands at 50 +
    // 400 - 200 = 250.
    const auto y = [&](double output) { return top + height - output / topValue * height; };

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + legendWidth << "\" height=\""
        << top + height + 50 << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << left + width / 2 << "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">"
        << EscapeXml(title) << "</text>\n";
    // Eleven grid lines each way, labelled from 0 to 1 on x and from 0 to topValue on y.
    for (int step = 0; step <= 10; ++step)
    {
        const double input = step / 10.0;
        const double output = topValue * step / 10.0;
        svg << "<line x1=\"" << x(input) << "\" y1=\"" << top << "\" x2=\"" << x(input) << "\" y2=\"" << top + height
            << "\" stroke=\"#ddd\"/>\n"
            << "<line x1=\"" << left << "\" y1=\"" << y(output) << "\" x2=\"" << left + width << "\" y2=\""
            << y(output) << "\" stroke=\"#ddd\"/>\n"
            << "<text x=\"" << x(input) << "\" y=\"" << top + height + 16 << "\" text-anchor=\"middle\">" << input
            << "</text>\n"
            << "<text x=\"" << left - 6 << "\" y=\"" << y(output) + 4 << "\" text-anchor=\"end\">" << output
            << "</text>\n";
    }
    svg << "<line x1=\"" << left << "\" y1=\"" << top + height << "\" x2=\"" << left + width << "\" y2=\""
        << top + height << "\" stroke=\"black\"/>\n"
        << "<line x1=\"" << left << "\" y1=\"" << top << "\" x2=\"" << left << "\" y2=\"" << top + height
        << "\" stroke=\"black\"/>\n"
        << "<text x=\"" << left + width / 2 << "\" y=\"" << top + height + 36
        << "\" text-anchor=\"middle\">input: grey level / 255</text>\n"
        << "<text transform=\"translate(20 " << top + height / 2
        << ") rotate(-90)\" text-anchor=\"middle\">output: fraction of full drive</text>\n";

    // Each channel has its own dashes, so that channels lying on one another stay visible.
    const char* const colours[] = {"red", "green", "blue"};
    const char* const dashes[] = {"none", "12 6", "3 5"};
    struct Curve
    {
        const KrHostTables* tables;
        const char* label;
        const char* opacity;
        const char* strokeWidth;
    };
    // The requested curves are lighter and wider so the loaded ones stay visible on top of them.
    std::vector<Curve> curves = {{&loaded, "loaded", "1", "2"}};
    if (showRequested)
        curves.push_back({&requested, "requested", "0.4", "4"});
    double legendY = top + 10;
    for (const Curve& curve : curves)
        for (int channel = 0; channel < 3; ++channel)
        {
            const std::string style = std::string("fill=\"none\" stroke=\"") + colours[channel] + "\" stroke-width=\"" +
                                      curve.strokeWidth + "\" stroke-dasharray=\"" + dashes[channel] +
                                      "\" stroke-opacity=\"" + curve.opacity + "\"";
            svg << "<polyline " << style << " points=\"";
            for (int i = 0; i < kHostLevels; ++i)
                svg << (i > 0 ? " " : "") << x(KrHostLevel(i)) << "," << y((*curve.tables)[channel][i]);
            svg << "\"/>\n";
            const double legendX = left + width + 15;
            svg << "<line x1=\"" << legendX << "\" y1=\"" << legendY << "\" x2=\"" << legendX + 30 << "\" y2=\""
                << legendY << "\" " << style << "/>\n"
                << "<text x=\"" << legendX + 36 << "\" y=\"" << legendY + 4 << "\">" << colours[channel]
                << (showRequested ? std::string(" ") + curve.label : std::string()) << "</text>\n";
            legendY += 20;
        }
    svg << "</svg>\n";

    const std::string text = svg.str();
    // errno is cleared before the write so that a failure without a cause shows as no reason.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "w");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = errno;
    // A close failure counts only when the write itself succeeded, so a failed write's own cause
    // is the one reported.
    if (file != nullptr && std::fclose(file) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (!written)
        throw KrHostInputError("cannot write the plot " + path + ": " +
                               (error != 0 ? std::strerror(error) : "the system gave no reason"));
}
