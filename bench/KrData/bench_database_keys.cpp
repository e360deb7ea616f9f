// Keys of one big section of the key-value data base against std::map<std::string,
// std::string>: GetString of every key in a shuffled order, and filling the section with Set,
// each at several sizes so that the growth can be read (time per size, and its exponent
// between sizes). Compare each KrDataBase line with the std::map line of the same size.
#include "KrData/KrDataBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
const char kSection[] = "Section/";

std::string KeyName(int i)
{
    return "Key" + std::to_string(i * 7919); // not in the order of the numbers
}

std::vector<int> ShuffledOrder(int count)
{
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    return order;
}

// The paths into the section, made before the clock runs.
std::vector<KrString> SectionPaths(int count)
{
    std::vector<KrString> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back((kSection + KeyName(i)).c_str());
    return paths;
}

std::vector<std::string> MapKeys(int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(KeyName(i));
    return keys;
}

void GetString(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<KrString> paths = SectionPaths(count);
    KrDataBase db;
    for (int i = 0; i < count; ++i)
        db.Set(paths[static_cast<size_t>(i)], KrString::Format("%d", i));
    const std::vector<int> order = ShuffledOrder(count);
    const KrString none;
    size_t next = 0;
    for (auto _ : state)
    {
        const KrString value = db.GetString(paths[static_cast<size_t>(order[next])], none);
        benchmark::DoNotOptimize(value.Text());
        next = next + 1 == order.size() ? 0 : next + 1;
    }
}

void MapFind(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> keys = MapKeys(count);
    std::map<std::string, std::string> map;
    for (int i = 0; i < count; ++i)
        map.emplace(keys[static_cast<size_t>(i)], std::to_string(i));
    const std::vector<int> order = ShuffledOrder(count);
    size_t next = 0;
    for (auto _ : state)
    {
        const std::string value = map.find(keys[static_cast<size_t>(order[next])])->second;
        benchmark::DoNotOptimize(value.data());
        next = next + 1 == order.size() ? 0 : next + 1;
    }
}

void FillBySet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<KrString> paths = SectionPaths(count);
    const KrString value("0.5");
    for (auto _ : state)
    {
        KrDataBase db;
        for (const KrString& path : paths)
            db.Set(path, value);
        benchmark::DoNotOptimize(db.Count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void MapFill(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> keys = MapKeys(count);
    const std::string value("0.5");
    for (auto _ : state)
    {
        std::map<std::string, std::string> map;
        for (const std::string& key : keys)
            map[key] = value;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void FillSizes(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {160, 1000, 1600, 4000, 16000})
        benchmark->Arg(count);
}
}

BENCHMARK(GetString)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);
BENCHMARK(MapFind)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);
BENCHMARK(FillBySet)->Apply(FillSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapFill)->Apply(FillSizes)->Unit(benchmark::kMicrosecond);
