// A creator of new files beside a target for KrPlatformSetFileCreator: the file is made, but no
// byte can be written to it, as on a full disk. And the check of the write error that names the
// file and the cause.
#pragma once

#include "KrCore/KrError.h"
#include "KrPlatform/KrPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

inline std::FILE* KrCreateUnwritableFile(const std::string& target, std::string& created)
{
    KrPlatformSetFileCreator(nullptr);
    std::FILE* real = KrPlatformCreateFileBeside(target, created);
    KrPlatformSetFileCreator(KrCreateUnwritableFile);
    if (real == nullptr)
        return nullptr;
    std::fclose(real);
    return KrPlatformOpenFile(created, "rb");
}

// Whether action raises the failed write (code 17) named "FileWriteFailed (errno=N): PATH" with
// the error number error (0: any but 0) and exactly this path.
inline ::testing::AssertionResult KrRaisesWriteFailed(const std::function<void()>& action, const std::string& path,
                                                      int error = 0)
{
    try
    {
        action();
    }
    catch (const KrError& raised)
    {
        const std::string name = raised.Name() != nullptr ? raised.Name() : "(null)";
        const std::string prefix = "FileWriteFailed (errno=";
        const std::string suffix = "): " + path;
        const bool framed = name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        const std::string number = framed ? name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()) : "";
        const bool numberFits = framed && number.find_first_not_of("0123456789") == std::string::npos &&
                                (error != 0 ? number == std::to_string(error) : number != "0");
        if (raised.Code() == 17 && numberFits)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised " << raised.Code() << " " << name;
    }
    return ::testing::AssertionFailure() << "nothing raised";
}
