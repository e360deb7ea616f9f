// KrList of 32-bit ints against std::vector: appending 10^4 and 10^6 values to a new container,
// its growth included (at 10^6 the allocator's handling of the large blocks, page faults
// included, weighs in), appending into room made beforehand (Resize against reserve), and
// reading a million values back by index, KrList's At checked as always.
#include "KrData/KrList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// The count of values for the append-into-room, At and index pairs, and the larger size of the
// growing append pair. A sum of 0 to 999999 is 499999500000, which is far beyond int32_t, so the
// reading loops below add into int64_t.
const int32_t kValues = 1000000;

void AppendKrList(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    // A new container in each iteration means every measured run pays for all of its growth from
    // empty, and its freeing is timed too.
    for (auto _ : state)
    {
        KrList<int32_t> list;
        for (int32_t i = 0; i < count; ++i)
            list.Append(i);
        // Reading the last value keeps the appends from being optimized away; it needs count of at
        // least 1.
        benchmark::DoNotOptimize(list.At(count - 1));
    }
    // Items are values, so the 10^4 and 10^6 runs can be compared per value.
    state.SetItemsProcessed(state.iterations() * count);
}

void PushBackStdVector(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < count; ++i)
            values.push_back(i);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void AppendIntoRoomKrList(benchmark::State& state)
{
    for (auto _ : state)
    {
        KrList<int32_t> list;
        // The room is made inside the timed loop, so its allocation counts in every iteration, as
        // reserve does in the std::vector twin.
        list.Resize(kValues);
        for (int32_t i = 0; i < kValues; ++i)
            list.Append(i);
        benchmark::DoNotOptimize(list.At(kValues - 1));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void PushBackIntoRoomStdVector(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int32_t> values;
        values.reserve(kValues);
        for (int32_t i = 0; i < kValues; ++i)
            values.push_back(i);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void AtKrList(benchmark::State& state)
{
    // The list is filled once, outside the clock, so only the reads are timed.
    KrList<int32_t> list;
    for (int32_t i = 0; i < kValues; ++i)
        list.Append(i);
    for (auto _ : state)
    {
        int64_t sum = 0;
        // Count() is called on each step, as values.size() is in IndexStdVector, so both loops
        // check their bound the same way.
        for (int32_t i = 0; i < list.Count(); ++i)
            sum += list.At(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void IndexStdVector(benchmark::State& state)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < kValues; ++i)
        values.push_back(i);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t i = 0; i < values.size(); ++i)
            sum += values[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
}

// Each Arg becomes state.range(0): 10000 and kValues.
BENCHMARK(AppendKrList)->Arg(10000)->Arg(kValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(PushBackStdVector)->Arg(10000)->Arg(kValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendIntoRoomKrList)->Unit(benchmark::kMicrosecond);
BENCHMARK(PushBackIntoRoomStdVector)->Unit(benchmark::kMicrosecond);
BENCHMARK(AtKrList)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexStdVector)->Unit(benchmark::kMicrosecond);
