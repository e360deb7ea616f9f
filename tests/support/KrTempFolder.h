// A temporary folder of a test's own, removed with everything in it when the test ends, and
// an environment variable set for the length of a test.
#pragma once

#include "KrTestSystem.h"
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

class KrTempFolder
{
public:
    KrTempFolder()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("kr-") + test->test_suite_name() + "-" + test->name();
        std::string safe;
        for (char c : name)
            safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        folder = std::filesystem::temp_directory_path() / (safe + "-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
    }
    ~KrTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    KrTempFolder(const KrTempFolder&) = delete;
    KrTempFolder& operator=(const KrTempFolder&) = delete;

    // UTF-8 paths with '/' separators, as the system's own paths are kept.
    std::string Path() const { return folder.generic_u8string(); }
    std::string Path(const std::string& name) const { return (folder / std::filesystem::u8path(name)).generic_u8string(); }

    // Names of everything in the folder.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().u8string());
        return names;
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path folder;
};

// Sets (or, with null, removes) an environment variable until the end of the scope.
class KrScopedEnvironment
{
public:
    KrScopedEnvironment(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        if (hadValue)
            oldValue = old;
        Put(value);
    }
    ~KrScopedEnvironment() { Put(hadValue ? oldValue.c_str() : nullptr); }
    KrScopedEnvironment(const KrScopedEnvironment&) = delete;
    KrScopedEnvironment& operator=(const KrScopedEnvironment&) = delete;

private:
    void Put(const char* value)
    {
        if (value != nullptr)
            KrSetEnvironmentVariable(name.c_str(), value);
        else
            KrSetEnvironmentVariable(name.c_str(), nullptr);
    }

    std::string name;
    bool hadValue = false;
    std::string oldValue;
};
