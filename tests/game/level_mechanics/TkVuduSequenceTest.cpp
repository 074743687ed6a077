// The Vudu sequence in a running game scene: the index and the HUD's counter panel through a
// sequence of three, stepping back, the gauge from the current timer, two controllers sharing the
// panel, despawned controllables, and the stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntTimer.h"
#include "game/core/TkGameScene.h"
#include "game/hud/TkHud.h"
#include "game/level_mechanics/TkActivators.h"
#include "game/level_mechanics/TkVudu.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Drives Vudu controllers through their sequence by switching the activators of the units, and
// reads the result from the controller and from the HUD's counter panel. Build creates the units,
// then the controllers that follow them, and starts the scene, so a test calls it first. The
// controller's index says how many steps are done and thereby which controllable is current, while
// the HUD remembers which controller owns the panel. The last test leaves the scene out and checks
// the stored layouts and a duration of zero.
class TkVuduSequenceTest : public SpawnerSceneOf<qCTkGameScene>
{
protected:
    // Entities "v1".."vN", each with an activator "act", a timer "timer" and a controllable of
    // duration 4; controllers named by the list, each following all of them.
    void Build(u32 count, std::initializer_list<const char*> controllers = {"ctl"})
    {
        for (u32 i = 1; i <= count; ++i)
        {
            auto* spawner = new qCEntitySpawnerGo;
            spawner->SetName(qCTString<qChar>(("v" + std::to_string(i)).c_str()));
            auto* activator = new qCTkEntityCpntActivatorSettings;
            TkName(*activator, "act");
            auto* timer = new qCEntityCpntTimerSettings;
            TkName(*timer, "timer");
            // Far longer than the controllable's duration of 4, so the timer doesn't run out
            // during a test and the gauge has to be measured against the controllable's value.
            timer->m_oDuration.m_oDefault.SetFloat(100.0f);
            auto* controllable = new qCTkEntityCpntVuduControllableSettings;
            TkName(*controllable, "vudu");
            controllable->m_bInitiallyActive = true;
            // The picks are by component name, so they must match the names given to the activator
            // and the timer above.
            TkPick(controllable->m_oActivator, "act");
            TkPick(controllable->m_oTimer, "timer");
            controllable->m_oDuration.m_oDefault.SetFloat(4.0f);
            // The casts give the list one element type, without which the three different pointers
            // couldn't share it.
            for (qIEntityCpntSettings* settings : {static_cast<qIEntityCpntSettings*>(activator),
                                                   static_cast<qIEntityCpntSettings*>(timer),
                                                   static_cast<qIEntityCpntSettings*>(controllable)})
                spawner->GetSettings().AddCpntSettings(settings);
            Add(spawner);
            m_vpUnits.push_back(spawner);
        }
        for (const char* name : controllers)
        {
            auto* spawner = new qCEntitySpawnerGo;
            spawner->SetName(qCTString<qChar>(name));
            auto* controller = new qCTkEntityCpntVuduControllerSettings;
            TkName(*controller, "controller");
            controller->m_bInitiallyActive = true;
            // The order of these paths is the order of the sequence: "level:v1" comes first.
            for (u32 i = 1; i <= count; ++i)
                controller->m_oSpawners.Append(qCTString<qChar>(("level:v" + std::to_string(i)).c_str()));
            spawner->GetSettings().AddCpntSettings(controller);
            Add(spawner);
            m_vpControllers.push_back(spawner);
        }
        Start();
    }
    static qIEntityCpnt* Cpnt(qCEntitySpawnerGo* spawner, const char* name)
    {
        // Components are looked up by the hash of their name, on the live entity, so the spawner
        // must have spawned.
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return spawner->GetEntity()->FindCpntByName(&id);
    }
    // Counts from 1 to match the names "v1" to "vN", whereas Controller counts from 0.
    qIEntityCpnt* Act(u32 i) const { return Cpnt(m_vpUnits[i - 1], "act"); }
    qCTkEntityCpntVuduController* Controller(u32 i = 0) const
    {
        return static_cast<qCTkEntityCpntVuduController*>(Cpnt(m_vpControllers[i], "controller"));
    }
    qCTkHud& Hud() { return m_oScene.GetHud(); }
    // Joins visibility, value and total, as in "shown 1/3", so one comparison covers all three.
    std::string Panel()
    {
        return std::string(Hud().IsCounterPanelShown() ? "shown " : "hidden ") +
               std::to_string(Hud().GetCounterValue()) + "/" + std::to_string(Hud().GetCounterTotal());
    }

    std::vector<qCEntitySpawnerGo*> m_vpUnits;
    std::vector<qCEntitySpawnerGo*> m_vpControllers;
};
} // namespace

TEST_F(TkVuduSequenceTest, ASequenceOfThreeCountsOnThePanelAndHidesItAtTheEnd)
{
    Build(3);
    ASSERT_EQ(Controller()->GetControllables().size(), 3u);
    Act(1)->Activate();
    EXPECT_EQ(Panel(), "shown 1/3");
    // One step done makes the second controllable, at position 1, the current one.
    EXPECT_EQ(Controller()->GetCurrent(), Controller()->GetControllables()[1]);
    Act(2)->Activate();
    EXPECT_EQ(Panel(), "shown 2/3");
    Act(3)->Activate();
    // The last step hides the panel but leaves its numbers at 3/3. With the index at the end there
    // is no current controllable, and the panel is given up by its owner.
    EXPECT_EQ(Panel(), "hidden 3/3");
    EXPECT_EQ(Controller()->GetCurrent(), nullptr);
    EXPECT_EQ(Hud().GetCounterOwner(), nullptr);
}

TEST_F(TkVuduSequenceTest, SteppingBackToZeroHidesThePanel)
{
    Build(3);
    Act(1)->Activate();
    Act(1)->Deactivate();
    EXPECT_EQ(Controller()->GetIndex(), 0u);
    EXPECT_FALSE(Hud().IsCounterPanelShown());
    // Index 0 has no current controllable either, although three are there: the sequence counts as
    // not begun.
    EXPECT_EQ(Controller()->GetCurrent(), nullptr);
}

TEST_F(TkVuduSequenceTest, TheGaugeShowsWhatIsLeftOfTheCurrentDuration)
{
    Build(3);
    Act(1)->Activate();
    // With the first step done, "v2" is current, so its timer is the one that moves the gauge.
    Cpnt(m_vpUnits[1], "timer")->Activate();
    for (int i = 0; i < 50; ++i)
        Frame();
    // Fifty frames add up to 1 s, or 0.02 s a frame. Of the 4 s, 3 are left, which gives 0.75; the
    // tolerance of 0.006 is a little more than the 0.005 that one frame is worth.
    EXPECT_NEAR(Controller()->GetCurrent()->GetElapsed(), 1.0f, 1e-4f);
    EXPECT_NEAR(Hud().GetCounterGauge(), 0.75f, 0.006f);
}

TEST_F(TkVuduSequenceTest, ThePanelFollowsTheControllerThatAdvancedLast)
{
    Build(3, {"first", "second"});
    // With the second controller off, the first activation advances "first" alone.
    Controller(1)->Deactivate();
    Act(1)->Activate();
    EXPECT_EQ(Hud().GetCounterOwner(), Controller(0));
    Controller(0)->Deactivate();
    Controller(1)->Activate();
    Act(2)->Activate();
    EXPECT_EQ(Hud().GetCounterOwner(), Controller(1));
    // The second controller missed the activation of "v1", so "v2" is its first step and the panel
    // reads 1, not 2.
    EXPECT_EQ(Panel(), "shown 1/3");
    // Switching the first controller on again isn't an advance. Both are active during the next
    // frame, and the gauge must still come from the second one, whose current unit is "v2".
    Controller(0)->Activate();
    Cpnt(m_vpUnits[1], "timer")->Activate();
    Frame();
    EXPECT_EQ(Hud().GetCounterGauge(), Controller(1)->GetCurrent()->GetRemainingFraction());
}

TEST_F(TkVuduSequenceTest, ADespawnedControllableLeavesTheTotalAndTheIndexStaysInside)
{
    Build(3);
    Act(1)->Activate();
    Act(2)->Activate();
    // The index is 2 and the third unit goes, so the total drops to 2 and the index now stands at
    // the end.
    m_vpUnits[2]->Despawn();
    EXPECT_EQ(Controller()->GetControllables().size(), 2u);
    EXPECT_EQ(Controller()->GetIndex(), 2u);
    EXPECT_EQ(Controller()->GetCurrent(), nullptr);
    EXPECT_FALSE(Hud().IsCounterPanelShown()) << "the sequence is complete now";
    // Taking away a unit that was already counted would leave the index at 2 with one controllable
    // remaining, so it is pulled back to 1.
    m_vpUnits[1]->Despawn();
    EXPECT_EQ(Controller()->GetIndex(), 1u);
}

TEST(TkVuduControllableSettings, EveryStoredMinorReadsBackAndNoDurationIsAFullGauge)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntVuduControllableSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntVuduControllableSettings written;
        TkPick(written.m_oActivator, "act");
        written.m_oDuration.m_oDefault.SetFloat(4.0f);
        TkPick(written.m_oTimer, "timer");
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntVuduControllableSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntVuduControllableSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_NE(read.m_oActivator.m_oMainId.GetId(), 0u);
        // The activator is in every layout, the duration joins at minor 1 and the timer at minor
        // 2. A minor 0 text therefore reads the default duration of 1.
        EXPECT_EQ(read.m_oDuration.m_oDefault.GetFloat(), minor >= 1 ? 4.0f : 1.0f) << minor;
        EXPECT_EQ(read.m_oTimer.m_oMainId.GetId() != 0, minor >= 2) << minor;
    }
    qCTkEntityCpntVuduControllableSettings none;
    none.m_oDuration.m_oDefault.SetFloat(0.0f);
    qCTkEntityCpntVuduControllable controllable;
    controllable.SetSettings(&none);
    // With a duration of zero there is nothing to divide by, and the fraction is a full 1. The
    // controllable needs only its settings for this, no entity and no scene.
    EXPECT_EQ(controllable.GetRemainingFraction(), 1.0f);
}
