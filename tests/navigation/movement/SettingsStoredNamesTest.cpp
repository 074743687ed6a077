// The steering and locomotion settings write their own fields without names: in the text format
// each of their lines carries "(null)" in the name's place, as every unnamed field does.
#include "entity/gameplay/SteeringAngle.h"
#include "meta/MetaTestSupport.h"
#include "navigation/movement/BasicPadController.h"
#include "navigation/movement/CharacterLocomotion.h"
#include "navigation/movement/GoToSteering.h"
#include "navigation/movement/GroupSteering.h"
#include "navigation/movement/NavmeshDistanceComputer.h"
#include "navigation/movement/PadSteering.h"
#include "navigation/movement/PathfindingToDirection.h"
#include "navigation/movement/RootMotion.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// The value lines and embedded-object openings directly inside the saved root's braces, in order.
std::vector<std::string> RootEntries(const std::string& text)
{
    // A small line scanner: it skips to the root object, follows the brace depth and keeps what
    // stands at depth 1.
    std::vector<std::string> entries;
    std::istringstream in(text);
    std::string line;
    bool inRoot = false;
    int depth = 0;
    while (std::getline(in, line))
    {
        // A carriage return left by getline would make the comparisons with "{" and "}" fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inRoot)
        {
            // rfind with position 0 only matches at the start of the line, so it works as a
            // "starts with" test.
            inRoot = line.rfind("Object=C", 0) == 0;
            continue;
        }
        // An embedded object's opening line is kept at depth 1. Its own "{" then raises the depth
        // to 2, so its fields are passed over until the matching "}".
        if (line == "{")
            ++depth;
        else if (line == "}")
        {
            // The brace that closes the root ends the scan, so whatever follows in the text is not
            // counted.
            if (--depth == 0)
                break;
        }
        else if (depth == 1)
            entries.push_back(line);
    }
    return entries;
}
} // namespace

TEST(SteeringSettingsStoredForm, OwnFieldsAreWrittenWithoutNames)
{
    // The reflection data has to be up before the settings are created and saved.
    EnsureMetaStarted();
    qCEntityCpntBasicPadControllerSettings pad;
    qCEntityCpntRootMotionSettings rootMotion;
    qCEntityCpntPathfindingToDirectionSettings toDirection;
    qCEntityCpntCharacterLocomotionSettings locomotion;
    qCEntityCpntGroupSteeringSettings group;
    qCEntityCpntGoToSteeringSettings goTo;
    qCEntityCpntPadSteeringSettings padSteering;
    qCEntityCpntNavmeshDistanceComputerSettings distance;
    qCSteeringAngleSettings angle;
    qCSteeringDef def;
    // The number of fields each class writes after its base at its current version.
    const struct
    {
        const char* what;
        qISerializable* settings;
        size_t own;
    } cases[] = {
        {"basic pad controller", &pad, 4},
        {"root motion", &rootMotion, 4},
        {"pathfinding to direction", &toDirection, 5},
        {"character locomotion", &locomotion, 17},
        {"group steering", &group, 6},
        {"go-to steering", &goTo, 7},
        {"pad steering", &padSteering, 6},
        {"navmesh distance computer", &distance, 3},
        {"steering angle settings", &angle, 5},
        {"steering definition", &def, 5},
    };
    for (const auto& c : cases)
    {
        const std::string text = SaveAsText(*c.settings);
        const std::vector<std::string> entries = RootEntries(text);
        // This must stop the test when there are too few entries: the subtraction below is
        // unsigned and would wrap round.
        ASSERT_GE(entries.size(), c.own) << c.what << "\n" << text;
        // The base class writes its fields first, so the class's own ones are the last c.own
        // entries. With 10 entries and 4 own fields, 6 to 9 are checked.
        for (size_t i = entries.size() - c.own; i < entries.size(); ++i)
        {
            const std::string& entry = entries[i];
            // An embedded object starts with the name itself, while a plain value has one type
            // character and a '|' before it. The length is tested first, because compare throws
            // when its position lies beyond the end.
            const bool unnamed = entry.rfind("(null)=C", 0) == 0 ||
                                 (entry.size() > 2 && entry[1] == '|' && entry.compare(2, 7, "(null)=") == 0);
            EXPECT_TRUE(unnamed) << c.what << ": " << entry;
        }
    }
}
