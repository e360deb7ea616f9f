// Calibration curves on the host's side: three tables of 256 values between 0 and 1, one per
// channel, read from a text file or an ICC profile or made from a gamma, and written as a plot.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

constexpr int kHostLevels = 256;

// Grey level i as a fraction from 0 to 1.
inline double KrHostLevel(int i) { return i / double(kHostLevels - 1); }

// Red, green and blue; entry i answers grey level i.
using KrHostTables = std::array<std::array<double, kHostLevels>, 3>;
inline constexpr const char* kHostChannelNames[3] = {"red", "green", "blue"};

// Bad input: the message names the file and what is wrong with it.
class KrHostInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The longest line the readers of KrHost's text files take. Nothing longer is written by hand
// or by a tool: such a line is refused without being read whole.
constexpr size_t kHostMaxLineBytes = 4096;

// The largest file KrHost reads whole: calibration files and the simulator's state are a few
// kilobytes.
constexpr size_t kHostLargestFile = 16u << 20;

// The bytes of a file of at most kHostLargestFile bytes. Refused with KrHostInputError,
// unreadable followed by the reason: "cannot read x.cal: larger than 16 MiB, too large for a
// calibration file", kind being "a calibration file".
std::string KrReadWholeFile(const std::string& path, const std::string& unreadable, const char* kind);

// At most the first 40 bytes of a word (whole UTF-8 characters), then "...", for messages.
std::string KrHostShownWord(const std::string& word);

// 256 lines "r g b" with numbers from 0 to 1; blank lines and lines starting with '#' are skipped.
// Lines longer than kHostMaxLineBytes are refused.
KrHostTables KrReadTableFile(const std::string& path);

// Whether this build reads ICC profiles and Argyll .cal files (both need Little CMS).
bool KrHostReadsProfiles();

// The calibration curves of the profile's 'vcgt' tag, sampled at the 256 levels. A build
// without Little CMS refuses every profile with KrHostInputError.
KrHostTables KrReadProfileCurves(const std::string& path);

// What a gamma request asks for on every channel: a power curve for gamma above 0, and the named
// curves of the plug-in: 0 and -2 L* to linear, -3 linear to L*, -4 sRGB to linear, -5 linear to
// sRGB. Other values raise KrHostInputError.
KrHostTables KrGammaTables(double gamma);

// The largest difference between two sets of tables, per channel.
std::array<double, 3> KrLargestDifferences(const KrHostTables& a, const KrHostTables& b);

// An SVG plot of the loaded tables with axes, a grid, the title and a legend. Where requested
// differs from loaded, its curves are drawn beside them, fainter.
void KrWritePlot(const std::string& path, const KrHostTables& loaded, const KrHostTables& requested,
                 const std::string& title);
