#include "app/Application.h"

#include <gtest/gtest.h>

TEST(EngineEntry, RunsAndExitsCleanly)
{
    char name[] = "qTiklinsGameDovel";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunEngineEntry(1, argv), 0);
}
