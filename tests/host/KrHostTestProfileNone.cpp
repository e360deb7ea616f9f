// A build without Little CMS makes no profiles; the tests that need them are skipped there.
#include "KrHostTestProfile.h"

#include <gtest/gtest.h>

void WriteTestProfile(const std::string& path, bool)
{
    ADD_FAILURE() << "cannot make " << path << ": no Little CMS in this build, the test should have been skipped";
}

void WriteTestProfileWithGreenRange(const std::string& path, double, double)
{
    ADD_FAILURE() << "cannot make " << path << ": no Little CMS in this build, the test should have been skipped";
}
