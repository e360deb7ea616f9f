// Creating, copying and dropping a 3-element 'RGB ' KrVector (records come from the cache once
// it is warm) against std::vector<double>(3) doing the same (two allocations) and against one
// std::vector<double>(3) created and dropped (one allocation). With two threads the cache's
// try-lock is contended: a thread that finds it busy bypasses it instead of waiting.
// FromText of 10^4, 10^5 and 10^6 numbers against strtod over the same text (the growth
// exponent shows across the sizes).
#include "KrMath/KrVector.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
const int32_t kTagRGB = 0x52474220;
const int kRounds = 1000000;
const double kColour[3] = {0.25, 0.5, 1.0};

void CreateCopyDropKrVector(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            KrVector colour(3, kTagRGB, kColour);
            KrVector copy(colour);
            benchmark::DoNotOptimize(copy.Data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}

void CreateCopyDropStdVector(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            std::vector<double> colour(3);
            colour[0] = kColour[0];
            colour[1] = kColour[1];
            colour[2] = kColour[2];
            std::vector<double> copy(colour);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}

void CreateDropStdVector(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            std::vector<double> colour(3);
            colour[0] = kColour[0];
            colour[1] = kColour[1];
            colour[2] = kColour[2];
            benchmark::DoNotOptimize(colour.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}

// Numbers as ToText writes them: "%f " each.
KrString NumberText(int64_t count)
{
    KrString text;
    for (int64_t i = 0; i < count; ++i)
        text.Append(KrString::Format("%f ", static_cast<double>(i % 1000) / 997.0));
    return text;
}

void FromTextKrVector(benchmark::State& state)
{
    const KrString text = NumberText(state.range(0));
    KrVector v;
    for (auto _ : state)
    {
        v.FromText(text);
        benchmark::DoNotOptimize(v.Data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FromTextStrtod(benchmark::State& state)
{
    const KrString text = NumberText(state.range(0));
    std::vector<double> numbers;
    for (auto _ : state)
    {
        numbers.clear();
        const char* at = text.Text();
        for (;;)
        {
            char* end = nullptr;
            const double number = std::strtod(at, &end);
            if (end == at)
                break;
            numbers.push_back(number);
            at = end;
        }
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(CreateCopyDropKrVector)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateCopyDropStdVector)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateDropStdVector)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateCopyDropKrVector)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateCopyDropStdVector)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FromTextKrVector)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FromTextStrtod)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
