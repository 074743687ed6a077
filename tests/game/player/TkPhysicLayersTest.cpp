// The game's collision vocabulary as the start hook leaves it in the engine's physic flag registry.
#include "game/player/TkPhysicLayers.h"
#include "app/Flags.h"
#include "game_framework/physics/PhysicFlags.h"

#include <gtest/gtest.h>

namespace
{
// Runs the definition hook on a registry that has just been reset, so that what the tests read
// comes from the hook alone. The registry is a single shared instance, hence the second reset in
// TearDown: without it the game's flags would stay behind for later tests in the same process.
class TkPhysicLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qSPhysicFlags::GetInstance().Reset();
        qSTkPhysicLayers::DefineGamePhysicLayersAndFlags();
    }
    void TearDown() override { qSPhysicFlags::GetInstance().Reset(); }

    static const qSPhysicFilterPreset& Preset(const char* name)
    {
        // The function returns a reference, so the fallback must outlive the call. An unknown name
        // is a non-fatal failure: the test goes on with this default preset, and further
        // mismatches may follow from it.
        static const qSPhysicFilterPreset s_oNone;
        for (const qSPhysicFilterPreset& preset : qSPhysicFlags::GetInstance().GetPresets())
            if (preset.m_sName == qCTStringRef<qChar>(name))
                return preset;
        ADD_FAILURE() << "no flag " << name;
        return s_oNone;
    }
};
} // namespace

TEST_F(TkPhysicLayersTest, LayersCarryTheirNamesColoursAndUse)
{
    const qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    struct SCase
    {
        u32 m_uLayer;
        const char* m_pName;
        qCColor m_oColour;
        bool m_bUsed;
    };
    // A sample of the layers, with both sides of the border between used and unused: 26 is the
    // last used one here and 27 is not used. Colour does not tell them apart, as layers 8 and 26
    // are used and have the same black as 27 and 63.
    const SCase cases[] = {
        {0, "Ground", {0, 0.5f, 0, 1}, true},
        {1, "Wall", {1, 0.6f, 0, 1}, true},
        {4, "Misc collision", {0, 0, 1, 1}, true},
        {6, "Attack receiver", {1, 0.5f, 0.5f, 1}, true},
        {8, "Path-finding Create", {0, 0, 0, 1}, true},
        {18, "Moving Solid Object", {1, 0, 1, 1}, true},
        {20, "Vegetation", {0, 1, 0, 1}, true},
        {24, "Character Detector", {0, 0, 1, 1}, true},
        {26, "Projectile Detector", {0, 0, 0, 1}, true},
        {27, "Unused 27", {0, 0, 0, 1}, false},
        {63, "Unused 63", {0, 0, 0, 1}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uLayer);
        EXPECT_EQ(flags.GetFlagName(c.m_uLayer), qCTStringRef<qChar>(c.m_pName));
        EXPECT_EQ(flags.GetFlagColour(c.m_uLayer), c.m_oColour);
        EXPECT_EQ(flags.IsFlagUsed(c.m_uLayer), c.m_bUsed);
    }
    EXPECT_STREQ(qSTkPhysicLayers::GetGroundFlagName(2), "No Pastille");
    EXPECT_STREQ(qSTkPhysicLayers::GetGroundFlagName(15), "Unused 15");
    // An index past the last name, 15, must give an empty string and not null, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(qSTkPhysicLayers::GetGroundFlagName(16), "");
    // Fatal on null, because the next checks dereference the manager.
    ASSERT_NE(qCPhysicUserFlagsMgr::GetCurrent(), nullptr);
    EXPECT_EQ(qCPhysicUserFlagsMgr::GetCurrent()->m_aFlagDefs[1].m_sName, "Force Slide"_qs);
    EXPECT_EQ(qCPhysicUserFlagsMgr::GetCurrent()->m_aFlagDefs[15].m_sName, "Unused 15"_qs);
}

TEST_F(TkPhysicLayersTest, FlagsAreRegisteredInOrderWithTheirMasks)
{
    const auto& presets = qSPhysicFlags::GetInstance().GetPresets();
    // Fatal on a wrong count, because the checks below index the first and the last entry.
    ASSERT_EQ(presets.GetCount(), qSTkPhysicLayers::kFlagCount);
    EXPECT_EQ(presets[0].m_sName, "Ground"_qs);
    EXPECT_EQ(presets[0].m_iId, 0x0D1510EF);
    EXPECT_EQ(presets[0].m_sIcon, "Editor\\Icon\\icon_colmesh.png"_qs);
    EXPECT_EQ(presets[qSTkPhysicLayers::kFlagCount - 1].m_sName, "Projectible Detector"_qs);
    EXPECT_EQ(presets[qSTkPhysicLayers::kFlagCount - 1].m_iId, 0x15F4E2A5);

    const qSPhysicFilterPreset& debug = Preset("Interact with Debug-Tp-Under-Mouse");
    // All 64 group bits are set, including those of unused layers, and the mask is bit 21 alone.
    EXPECT_EQ(debug.m_uGroup, ~u64(0));
    EXPECT_EQ(debug.m_uMask, u64(1) << 21);
    const qSPhysicFilterPreset& hole = Preset("Pathfinding hole");
    EXPECT_EQ(hole.m_uGroup, u64(1) << 9);
    EXPECT_EQ(hole.m_uMask, u64(1) << 63);
    const qSPhysicFilterPreset& opaque = Preset("Opaque");
    EXPECT_EQ(opaque.m_uGroup, u64(1) << 17);
    EXPECT_EQ(opaque.m_uMask, u64(1) << 17);
    EXPECT_EQ(Preset("UI Raycast to camera").m_uMask, u64(1) << 17);
    // The hero walks on ground and is stopped by walls, not by camera-only geometry.
    const qSPhysicFilterPreset& hero = Preset("Hero Physic collision");
    // Both presets' groups and masks go into the check, so a change to either side of a pair can
    // turn the result.
    EXPECT_TRUE(qCPhysicFilter::Collides(hero.m_uGroup, hero.m_uMask, Preset("Ground").m_uGroup, Preset("Ground").m_uMask));
    EXPECT_FALSE(qCPhysicFilter::Collides(hero.m_uGroup, hero.m_uMask, Preset("Camera collision").m_uGroup,
                                          Preset("Camera collision").m_uMask));

    // Only the two entries above refer to layers that are not in use.
    for (const qSPhysicFilterPreset& preset : presets)
    {
        if (preset.m_iId == 0x14F4E8EE || preset.m_iId == 0x1598732E)
            continue;
        // Keeps the bits from kUsedLayerCount upwards: with a count of 27, the shift less one sets
        // bits 0 to 26 and the complement leaves 27 to 63. A preset with bit 63 in its mask would
        // fail here unless skipped by its id.
        const u64 unused = ~((u64(1) << qSTkPhysicLayers::kUsedLayerCount) - 1);
        EXPECT_EQ((preset.m_uGroup | preset.m_uMask) & unused, 0u) << preset.m_sName.CStr();
    }
    // Ids are the flags' identity in data: no two share one.
    for (u32 i = 0; i < presets.GetCount(); ++i)
        for (u32 j = i + 1; j < presets.GetCount(); ++j)
            EXPECT_NE(presets[i].m_iId, presets[j].m_iId) << i << " " << j;
}
