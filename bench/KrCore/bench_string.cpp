// KrString against std::string: copies of a 40-byte text (a count update against an
// allocation), single-byte appends (against push_back), and ReplaceAll of "//" by "/" in texts
// of 6.4, 64 and 640 KB (against a find-and-append loop over std::string, which shows the
// growth exponent too). Compare the pairs by their times.
#include "KrCore/KrString.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
const char kText[] = "a forty-byte text for copying benchmarks"; // 40 bytes
// sizeof counts the terminating zero, so 41 means 40 text bytes; changing the text breaks the
// build unless its length stays 40.
static_assert(sizeof kText == 41, "the text is 40 bytes");
// Each benchmark iteration repeats its work this many times and sets no item count, so the
// reported milliseconds cover 10^7 copies or assignments; compare the two times of a pair
// directly.
const int kCopies = 10000000;
const int kAppends = 1000000;
// One "//" in every 11 bytes, as in a long list of doubled path separators.
const char kPathPiece[] = "folder//a/x";

void CopyKrString(benchmark::State& state)
{
    const KrString source(kText);
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
        {
            KrString copy(source);
            benchmark::DoNotOptimize(copy);
        }
    }
}

void CopyStdString(benchmark::State& state)
{
    const std::string source(kText);
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
        {
            std::string copy(source);
            benchmark::DoNotOptimize(copy);
        }
    }
}

// Assigning alternately from two sources of the same length.
void AssignKrString(benchmark::State& state)
{
    const KrString sources[2] = {KrString(kText), KrString(kText)};
    KrString target;
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
        {
            // i & 1 alternates between 0 and 1, so each assignment takes a different source object
            // from the one before.
            target = sources[i & 1];
            benchmark::DoNotOptimize(target);
        }
    }
}

void AssignStdString(benchmark::State& state)
{
    const std::string sources[2] = {std::string(kText), std::string(kText)};
    std::string target;
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
        {
            target = sources[i & 1];
            benchmark::DoNotOptimize(target);
        }
    }
}

void AppendKrString(benchmark::State& state)
{
    for (auto _ : state)
    {
        KrString text;
        for (int i = 0; i < kAppends; ++i)
            text.Append(static_cast<char>('a' + (i & 15)));
        benchmark::DoNotOptimize(text);
    }
}

void PushBackStdString(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string text;
        for (int i = 0; i < kAppends; ++i)
            text.push_back(static_cast<char>('a' + (i & 15)));
        benchmark::DoNotOptimize(text);
    }
}

// Repeats kPathPiece while a whole piece still fits, then pads with 'x' to exactly size bytes. For
// 6554: 595 pieces make 6545 bytes, because a 596th would reach 6556, and 9 'x' follow.
std::string PathText(int64_t size)
{
    std::string text;
    // The - 1 drops the terminating zero that sizeof counts, leaving the 11 bytes of the piece.
    while (static_cast<int64_t>(text.size()) + int64_t(sizeof kPathPiece) - 1 <= size)
        text += kPathPiece;
    text.resize(static_cast<size_t>(size), 'x');
    return text;
}

void ReplaceAllKrString(benchmark::State& state)
{
    // The text and patterns are made before the clock runs, so only ReplaceAll and the freeing of
    // its result are timed.
    const KrString text(PathText(state.range(0)).c_str());
    const KrString from("//");
    const KrString to("/");
    for (auto _ : state)
    {
        KrString replaced = text.ReplaceAll(from, to);
        benchmark::DoNotOptimize(replaced);
    }
    // Bytes processed are the input size, not the shorter output.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ReplaceAllFindAppend(benchmark::State& state)
{
    const std::string text = PathText(state.range(0));
    const std::string from("//");
    const std::string to("/");
    for (auto _ : state)
    {
        std::string replaced;
        size_t at = 0;
        // Each search resumes just past the previous match, so matches never overlap: "///" finds
        // one match at 0, resumes at 2 and becomes "//".
        for (size_t match = text.find(from); match != std::string::npos; match = text.find(from, at))
        {
            // The bytes between the end of the previous match and this one.
            replaced.append(text, at, match - at);
            replaced += to;
            at = match + from.size();
        }
        // The tail after the last match; with no match it is the whole text.
        replaced.append(text, at, std::string::npos);
        benchmark::DoNotOptimize(replaced);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(CopyKrString)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyStdString)->Unit(benchmark::kMillisecond);
BENCHMARK(AssignKrString)->Unit(benchmark::kMillisecond);
BENCHMARK(AssignStdString)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendKrString)->Unit(benchmark::kMillisecond);
BENCHMARK(PushBackStdString)->Unit(benchmark::kMillisecond);
// The sizes grow tenfold, so the growth exponent is log10 of the ratio of two neighbouring times;
// 6554 is about a tenth of 65536.
BENCHMARK(ReplaceAllKrString)->Arg(6554)->Arg(65536)->Arg(655360)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplaceAllFindAppend)->Arg(6554)->Arg(65536)->Arg(655360)->Unit(benchmark::kMicrosecond);
