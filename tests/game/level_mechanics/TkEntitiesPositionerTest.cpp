// The entities positioner in a running game scene: each activation moves the entities present
// onto their targets, only the player's character sets the cutscene teleport flag, and the
// settings' stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkEntitiesPositioner.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_objects/PosRotGo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Build lays out a level with three spawners, two target spots and a stage whose entity carries
// the positioner. The tests then activate the positioner by hand and compare positions directly
// afterwards, without running a frame, so the moves must happen within the activation itself.
class TkEntitiesPositionerTest : public SpawnerSceneOf<qCTkGameScene>
{
protected:
    // Spawners "npc" and "hero" (the hero with the player's controller), targets "spotA" and
    // "spotB", and the positioner on "stage" moving npc to A, hero to B, and "ghost" (no entity).
    void Build(bool heroListed)
    {
        // The order of the first three objects matters: npc, hero and ghost take places 0, 1 and 2
        // in m_vpObjects, and a test reaches the ghost by its index.
        AddSpawner("npc");
        // Its settings complete before it joins the level, which builds its entity.
        auto* hero = new qCEntitySpawnerGo;
        hero->SetName("hero"_qs);
        auto* controller = new qCTkEntityCpntCharacterControllerSettings;
        TkName(*controller, "controller");
        hero->GetSettings().AddCpntSettings(controller);
        Add(hero);
        // The ghost's spawner is in the level but has no entity until a test calls Spawn.
        AddSpawner("ghost")->m_bSpawnAtStart = false;
        for (const char* name : {"spotA", "spotB"})
        {
            auto* spot = new qCPosRotGo;
            spot->SetName(qCTString<qChar>(name));
            // The fifth character tells the spots apart: 'A' gives index 0 and 'B' index 1 in
            // m_apSpots. Other names would break both this choice and the index below.
            spot->SetPosition(name[4] == 'A' ? qCVec3(3.0f, 0.0f, 1.0f) : qCVec3(-2.0f, 5.0f, 0.0f));
            Add(spot);
            m_apSpots[name[4] - 'A'] = spot;
        }
        auto* stage = new qCEntitySpawnerGo;
        stage->SetName("stage"_qs);
        m_pSettings = new qCTkEntityCpntEntitiesPositionerSettings;
        TkName(*m_pSettings, "positioner");
        // The entry without an entity is put first, so the test also shows that it does not keep
        // the later ones from being carried out.
        m_pSettings->AddEntry("level:ghost"_qs, "level:spotA"_qs);
        m_pSettings->AddEntry("level:npc"_qs, "level:spotA"_qs);
        if (heroListed)
            m_pSettings->AddEntry("level:hero"_qs, "level:spotB"_qs);
        stage->GetSettings().AddCpntSettings(m_pSettings);
        Add(stage);
        m_pStage = stage;
        Start();
    }
    qCEntity* EntityOf(const char* name) const
    {
        // Gives null both for an unknown name and for a spawner with no entity. The cast is
        // unchecked, so only spawner names may be passed, never those of the spots.
        for (qCGameObject* object : m_vpObjects)
            if (std::string(object->GetName().CStr()) == name)
                return static_cast<qCEntitySpawnerGo*>(object)->GetEntity();
        return nullptr;
    }
    qIEntityCpnt* Positioner() const
    {
        return m_pStage->GetEntity()->FindCpnt(qCTkEntityCpntEntitiesPositioner::GetStaticMetaClass());
    }
    bool Flag() const
    {
        // Reads the flag from the scene's context without a null check, which is why the first
        // test asserts the context before calling this.
        return m_oScene.GetWorldStateSceneContext()->GetFlag(qCTkWorldStateSceneContext::kCutsceneTeleportFlag);
    }

    qCPosRotGo* m_apSpots[2] = {};
    qCEntitySpawnerGo* m_pStage = nullptr;
    qCTkEntityCpntEntitiesPositionerSettings* m_pSettings = nullptr;
};
} // namespace

TEST_F(TkEntitiesPositionerTest, EachActivationMovesThePresentEntitiesAndThePlayerSetsTheFlag)
{
    Build(true);
    ASSERT_NE(m_oScene.GetWorldStateSceneContext(), nullptr);
    EXPECT_FALSE(Flag());
    Positioner()->Activate();
    EXPECT_EQ(EntityOf("npc")->GetPosition(), qCVec3(3.0f, 0.0f, 1.0f));
    EXPECT_EQ(EntityOf("hero")->GetPosition(), qCVec3(-2.0f, 5.0f, 0.0f));
    EXPECT_TRUE(Flag());
    // Again, to where the target is now; the ghost, spawned late, is not caught up with.
    Positioner()->Deactivate();
    // The target moves and the npc is put back at the origin, so standing at z = 9 afterwards
    // proves a new move to the target's present position, not a remembered one.
    m_apSpots[0]->SetPosition(qCVec3(0.0f, 0.0f, 9.0f));
    EntityOf("npc")->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    // Place 2 is the ghost's spawner, as ordered in Build.
    static_cast<qCEntitySpawnerGo*>(m_vpObjects[2])->Spawn();
    Positioner()->Activate();
    EXPECT_EQ(EntityOf("npc")->GetPosition(), qCVec3(0.0f, 0.0f, 9.0f));
    EXPECT_EQ(EntityOf("ghost")->GetPosition(), qCVec3(0.0f, 0.0f, 9.0f)) << "present now, so moved now";
}

TEST_F(TkEntitiesPositionerTest, MovingOthersLeavesTheFlagAlone)
{
    // The hero is in the scene but not in the positioner's list, so the flag must depend on who is
    // moved and not on who is present.
    Build(false);
    Positioner()->Activate();
    EXPECT_EQ(EntityOf("npc")->GetPosition(), qCVec3(3.0f, 0.0f, 1.0f));
    EXPECT_EQ(EntityOf("ghost"), nullptr);
    EXPECT_FALSE(Flag());
}

TEST(TkEntitiesPositionerSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntEntitiesPositionerSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntEntitiesPositionerSettings written;
        written.AddEntry("level:npc"_qs, "level:spot"_qs);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntEntitiesPositionerSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntEntitiesPositionerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        // An assert and not an expect, because element 0 is read just below. Minor 0 holds no
        // entries, so the list comes back empty there.
        ASSERT_EQ(read.m_vpPositioners.GetCount(), minor >= 1 ? 1u : 0u) << minor;
        if (minor >= 1)
        {
            EXPECT_EQ(read.m_vpPositioners[0]->m_oSpawnerGo.GetPath(), "level:npc"_qs);
            EXPECT_EQ(read.m_vpPositioners[0]->m_oTarget.GetPath(), "level:spot"_qs);
        }
    }
}
