// The combat settings that add no check of their own answer with the base's: a disabled one is
// reported.
#include "game/combat/TkBeast.h"
#include "game/combat/TkMortar.h"
#include "game/combat/TkMorvask.h"
#include "game/combat/TkMovementBehaviours.h"
#include "game/combat/TkPatrolPath.h"
#include "game/combat/TkProjectileAttack.h"
#include "game_framework/CheckReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace TkCombatSettingsCheckTests
{
// Makes one settings object of each listed type, names and disables it, and expects its check to
// report exactly one entry with the base's wording.
TEST(TkCombatSettingsCheck, EachGivesTheBaseReport)
{
    // A new settings type without a check of its own gets a line here; the loop needs nothing
    // else.
    const std::function<qIEntityCpntSettings*()> makers[] = {
        [] { return new qCTkEntityCpntProjectileAttackSettings(); },
        [] { return new qCTkEntityCpntMortarAttackSettings(); },
        [] { return new qCTkEntityCpntMortarProjectileSettings(); },
        [] { return new qCTkEntityCpntBeastControllerSettings(); },
        [] { return new qCTkEntityCpntBeastPatrolPathSettings(); },
        [] { return new qCTkEntityCpntMorvaskControllerSettings(); },
        [] { return new qCTkEntityCpntMorvaskPatrolPathSettings(); },
        [] { return new qCTkEntityCpntPatrolPathSettings(); },
        [] { return new qCTkEntityCpntRotationSimplePatternSettings(); },
        [] { return new qCTkEntityCpntSpecificBehaviorJumpSettings(); },
        [] { return new qCTkEntityCpntRandomPositionAroundEntitySettings(); },
    };
    // Names the failing type by its place in the list: 0 is the projectile attack, 3 the beast
    // controller.
    u32 index = 0;
    for (const auto& make : makers)
    {
        std::unique_ptr<qIEntityCpntSettings> settings(make());
        settings->m_oName.Assign("Attack"_qs, 0);
        settings->m_bEnabled = false;
        qCCheckReport report;
        settings->Check(0, report, nullptr);
        // Stops the test here if the count is wrong, because entry 0 is read next. A count of 1
        // also shows that no other complaint was added.
        ASSERT_EQ(report.GetEntryCount(), 1u) << index;
        // Being disabled is reported as information, not as an error.
        EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Info) << index;
        EXPECT_EQ(std::string(qCTString<>(report.GetEntry(0)->m_sMessage).CStr()), "Attack is disabled") << index;
        ++index;
    }
}
} // namespace TkCombatSettingsCheckTests
