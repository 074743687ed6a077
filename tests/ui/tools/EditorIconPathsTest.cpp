/*
 * Runs four functions that turn a number into an icon path through one table of expected pairs.
 * Each table entry holds a function pointer with its own list of pairs, so a single nested loop
 * covers all four functions. Numbers beyond the last distinct picture are listed too, which pins
 * down what each function returns for input out of range.
 */
#include "ui/tools/EditorIconPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(EditorIconPathsTest, EachValueNamesItsPicture)
{
    using Fn = const char* (*)(u32);
    struct Case
    {
        Fn m_pFn;
        std::vector<std::pair<u32, const char*>> m_vCases;
    };
    // Out-of-range input ends in two ways. The store, target and severity functions repeat their
    // last picture, so target 100 still gives the one for 8, while platform 12 gives an empty
    // path.
    const Case cases[] = {
        {&GetStoreIconPath,
         {{0, "Editor\\Icon\\icon_steam_32.png"},
          {1, "Editor\\Icon\\gear.png"},
          {2, "Editor\\Icon\\icon_Dovel_32.png"},
          {3, "Editor\\Icon\\icon_Eos_32.png"},
          {0xFFFFFFFFu, "Editor\\Icon\\icon_Eos_32.png"}}},
        {&GetTargetIconPath,
         {{0, "Editor\\Icon\\win64-32.png"},
          {3, "Editor\\Icon\\win64-32.png"},
          {4, "Editor\\Icon\\ps4-32.png"},
          {5, "Editor\\Icon\\ps4-32.png"},
          {6, "Editor\\Icon\\xOne-32.png"},
          {7, "Editor\\Icon\\xOne-32.png"},
          {8, "Editor\\Icon\\nSwitch-32.png"},
          {100, "Editor\\Icon\\nSwitch-32.png"}}},
        {&GetPlatformIconPath,
         {{0, "Editor\\Icon\\win32-32.png"},
          {1, "Editor\\Icon\\win64-32.png"},
          {2, "Editor\\Icon\\macOs-32.png"},
          {3, "Editor\\Icon\\linux-32.png"},
          {4, "Editor\\Icon\\ps4-32.png"},
          {5, "Editor\\Icon\\xOne-32.png"},
          {6, "Editor\\Icon\\nSwitch-32.png"},
          {7, "Editor\\Icon\\android-32.png"},
          {8, "Editor\\Icon\\iPhone-32.png"},
          {9, "Editor\\Icon\\ps5-32.png"},
          {10, "Editor\\Icon\\xseries-32.png"},
          {11, "Editor\\Icon\\icon_winstore_32.png"},
          {12, ""}}},
        {&GetSeverityIconPath,
         {{0, "Editor\\Icon\\icon_info_32.png"},
          {2, "Editor\\Icon\\icon_info_32.png"},
          {3, "Editor\\Icon\\icon_warn_32.png"},
          {4, "Editor\\Icon\\icon_error_32.png"},
          {0xFFFFFFFFu, "Editor\\Icon\\icon_error_32.png"}}},
    };
    // The result is wrapped in std::string so that EXPECT_EQ compares characters; two plain char
    // pointers would be compared by address.
    for (const Case& c : cases)
        for (const auto& [value, path] : c.m_vCases)
            EXPECT_EQ(std::string(c.m_pFn(value)), path) << value;
}
