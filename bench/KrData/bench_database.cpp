// The key-value data base against plain byte passes: ParseText and ToText of a generated 10 MB
// settings text next to a memcpy of the same bytes and to a plain line reader of the same text
// (fgets from a file, key and value split, strtod of the numbers), and the simulator's
// Load-Set-Save cycle on a file of its size next to reading and writing the same bytes with
// stdio. Compare each pair.
#include "KrData/KrDataBase.h"
#include "Krio/KrFileSpec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
const int32_t kTextSize = 10 << 20;
const int kSectionsPerSizeCheck = 64;
const int kLineBufferSize = 1 << 16;

// Nested sections with bare numbers and words, quoted texts and long number lists; at least size
// bytes, checked every few sections so that making a big text is not quadratic.
KrString GeneratedSettings(int32_t size)
{
    KrDataBase db;
    const int sectionsPerCheck = size < kTextSize ? 1 : kSectionsPerSizeCheck;
    for (int section = 0; section % sectionsPerCheck != 0 || db.ToText().Length() < size; ++section)
    {
        const KrString name = KrString::Format("Section%d", section);
        for (int i = 0; i < 20; ++i)
        {
            db.Set(name + KrString::Format("/Value%d", i), KrString::Format("%d.%06d", i, section));
            db.Set(name + KrString::Format("/Word%d", i), "bare_word");
            db.Set(name + KrString::Format("/Title%d", i), KrString::Format("two words, \"quoted\" %d", i));
            db.Set(name + KrString::Format("/Inner/Deeper/Key%d", i), KrString::Format("%d", i * section));
        }
        KrString table;
        for (int i = 0; i < 256; ++i)
            table.Append(KrString::Format(" %f", i / 255.0));
        db.Set(name + "/Inner/Table", table);
    }
    return db.ToText();
}

// The settings text of a size, made once.
const KrString& Settings(int32_t size = kTextSize)
{
    static std::map<int32_t, KrString> texts;
    auto found = texts.find(size);
    if (found == texts.end())
        found = texts.emplace(size, GeneratedSettings(size)).first;
    return found->second;
}

void ParseText(benchmark::State& state)
{
    const KrString& text = Settings(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        KrDataBase db;
        db.ParseText(text);
        benchmark::DoNotOptimize(db.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
}

void ToText(benchmark::State& state)
{
    const KrString& source = Settings(static_cast<int32_t>(state.range(0)));
    KrDataBase db;
    db.ParseText(source);
    for (auto _ : state)
    {
        const KrString text = db.ToText();
        benchmark::DoNotOptimize(text.Text());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.Length());
}

void CopyReference(benchmark::State& state)
{
    const KrString& text = Settings();
    std::vector<char> copy(static_cast<size_t>(text.Length()));
    for (auto _ : state)
    {
        std::memcpy(copy.data(), text.Text(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(std::strlen(text.Text()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
}

// A text written to a named file of a temporary folder, removed with the object.
class TextFile
{
public:
    TextFile(const char* name, const KrString& text)
        : folder(std::filesystem::temp_directory_path() / ("kr-bench-database-" + std::to_string(std::random_device()()))),
          path((folder / name).string())
    {
        std::filesystem::create_directories(folder);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(text.Text(), 1, static_cast<size_t>(text.Length()), out);
        std::fclose(out);
    }
    ~TextFile() { std::filesystem::remove_all(folder); }

    const std::string& Path() const { return path; }
    KrFileSpec FileSpec() const { return KrFileSpec(path.c_str()); }

private:
    std::filesystem::path folder;
    std::string path;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The reference reader: each line split at its " = " into a key and a value, and the numbers
// of the value, quoted or not, read with strtod. Braces and comments are lines like any other.
void LineReaderReference(benchmark::State& state)
{
    const TextFile file("settings.txt", Settings());
    std::vector<char> line(kLineBufferSize);
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(file.Path().c_str(), "rb");
        double sum = 0;
        size_t keyBytes = 0;
        while (std::fgets(line.data(), kLineBufferSize, in) != nullptr)
        {
            char* key = line.data();
            while (IsSpace(*key))
                ++key;
            char* keyEnd = key;
            while (*keyEnd != '\0' && !IsSpace(*keyEnd))
                ++keyEnd;
            char* equals = std::strchr(keyEnd, '=');
            if (equals == nullptr)
                continue;
            keyBytes += static_cast<size_t>(keyEnd - key);
            char* number = equals + 1;
            while (IsSpace(*number))
                ++number;
            if (*number == '"') // the numbers of a quoted value are read too
                ++number;
            for (;;)
            {
                char* end = nullptr;
                const double value = std::strtod(number, &end);
                if (end == number)
                    break;
                sum += value;
                number = end;
            }
        }
        std::fclose(in);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keyBytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Settings().Length());
}

// A text the size of the simulator's file: three sections with three 256-number tables each.
KrString SimulatorText()
{
    KrDataBase db;
    const char* sections[] = {"Left", "Right", "Spare"};
    for (int s = 0; s < 3; ++s)
    {
        db.Set(KrString::Format("Display%d", s), sections[s]);
        const KrString name = sections[s];
        db.Set(name + "/VeltPort", KrString::Format("%d", s));
        db.Set(name + "/MaxBrightness", "100");
        db.Set(name + "/_Connected", "true");
        db.Set(name + "/_Brightness", "0.500000");
        for (const char* table : {"/_RLUT", "/_GLUT", "/_BLUT"})
        {
            KrString numbers;
            for (int i = 0; i < 256; ++i)
                numbers.Append(KrString::Format(" %f", i / 255.0));
            db.Set(name + table, numbers);
        }
    }
    return db.ToText();
}

void LoadSetSave(benchmark::State& state)
{
    const TextFile file("MonitorSimulation.txt", SimulatorText());
    const KrFileSpec fileSpec = file.FileSpec();
    int step = 0;
    for (auto _ : state)
    {
        KrDataBase db;
        db.Load(fileSpec);
        db.Set("Right/_Contrast", KrString::Format("%f", (step++ % 100) / 100.0));
        db.Save(fileSpec);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file.Path())));
}

void ReadWriteReference(benchmark::State& state)
{
    const TextFile file("MonitorSimulation.txt", SimulatorText());
    std::vector<char> bytes(std::filesystem::file_size(file.Path()));
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(file.Path().c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        std::FILE* out = std::fopen(file.Path().c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), out));
        std::fclose(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
}

// Three sizes a decade apart, for the growth; the references read the largest.
BENCHMARK(ParseText)->Arg(kTextSize / 100)->Arg(kTextSize / 10)->Arg(kTextSize)->Unit(benchmark::kMillisecond);
BENCHMARK(ToText)->Arg(kTextSize / 100)->Arg(kTextSize / 10)->Arg(kTextSize)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyReference)->Unit(benchmark::kMillisecond);
BENCHMARK(LineReaderReference)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSetSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadWriteReference)->Unit(benchmark::kMicrosecond);
