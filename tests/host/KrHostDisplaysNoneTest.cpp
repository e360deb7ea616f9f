// A KrHost built without X and libddcutil finds no displays and no DDC/CI monitors, and says why.
#include "KrHostDisplays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(KrHostDisplaysNone, ListsNothingAndSaysWhy)
{
    EXPECT_FALSE(KrHostReadsDisplays());
    std::string problem;
    EXPECT_TRUE(KrListDisplays(&problem).empty());
    EXPECT_NE(problem.find("built without X"), std::string::npos) << problem;

    KrHostDisplay display;
    display.output = "screen";
    KrHostTables tables{};
    problem.clear();
    EXPECT_FALSE(KrReadDisplayRamp(display, &tables, &problem));
    EXPECT_NE(problem.find("built without X"), std::string::npos) << problem;

    std::vector<std::vector<unsigned char>> edids = {std::vector<unsigned char>(128, 1)};
    problem.clear();
    EXPECT_FALSE(KrListDdcEdids(&edids, &problem));
    EXPECT_TRUE(edids.empty());
    EXPECT_EQ(problem, "this KrHost was built without libddcutil");
}
}
