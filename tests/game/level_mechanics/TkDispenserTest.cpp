// The dispenser in a running scene: one spawn per delay up to the maximum, a lost entity replaced
// after the delay or at once, a maximum of 0, no spawner component, keeping its entities over an
// unbinding, and the stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "game/level_mechanics/TkDispenser.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds a level with a coin to spawn and an entity that carries both the dispenser and
// a spawner component, then drives it one frame at a time. The dispenser is reached through the
// spawner's current entity, so the lookups work only after AddDispenser has started the scene.
class TkDispenserTest : public SpawnerScene
{
protected:
    qCTkEntityCpntDispenserSettings* AddDispenser(f32 delay, i32 max, bool withSpawner = true, bool keep = false)
    {
        auto* coin = new qCEntitySettingsGo;
        coin->SetName("Coin"_qs);
        coin->m_uPoolSize = 2;
        coin->GetSettings().AddCpntSettings(new CJournalCpntSettings("coin"));
        Add(coin);
        m_pSpawner = new qCEntitySpawnerGo;
        m_pSpawner->SetName("Dispenser"_qs);
        m_pSettings = new qCTkEntityCpntDispenserSettings;
        TkName(*m_pSettings, "dispenser");
        m_pSettings->m_oDelay.m_oDefault.SetFloat(delay);
        m_pSettings->m_oMaxCount.m_oDefault.SetInt(max);
        m_pSettings->m_oKeepOnUnbind.m_oDefault.SetBool(keep);
        // Without the pick, the spawner component is still added to the entity below; only the
        // dispenser's reference to it is missing. That is the case where activation is refused.
        if (withSpawner)
            TkPick(m_pSettings->m_oSpawnerCpnt, "spawner");
        m_pSpawner->GetSettings().AddCpntSettings(m_pSettings);
        auto* spawner = new qCEntityCpntEntitySpawnerSettings;
        TkName(*spawner, "spawner");
        spawner->m_bAutoDeactivate = true;
        // The path must match the name given to the coin above.
        spawner->m_oEntitySettingsGo.SetPath("level:Coin"_qs);
        m_pSpawner->GetSettings().AddCpntSettings(spawner);
        Add(m_pSpawner);
        // Starting comes last, because the entity is built from these settings and everything must
        // be in place by then.
        Start();
        return m_pSettings;
    }
    qCTkEntityCpntDispenser* Dispenser() const
    {
        return static_cast<qCTkEntityCpntDispenser*>(
            m_pSpawner->GetEntity()->FindCpnt(qCTkEntityCpntDispenser::GetStaticMetaClass()));
    }
    // Counts the entities the dispenser still follows, so a lost entity leaves the count even
    // though it was once spawned.
    u32 Count() const { return u32(Dispenser()->GetDispensed().size()); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    qCEntitySpawnerGo* m_pSpawner = nullptr;
    qCTkEntityCpntDispenserSettings* m_pSettings = nullptr;
};
} // namespace

TEST_F(TkDispenserTest, ItSpawnsOncePerDelayUpToTheMaximumAndReplacesLosses)
{
    AddDispenser(0.1f, 3);
    Dispenser()->Activate();
    EXPECT_EQ(Count(), 0u);
    Frame();
    EXPECT_EQ(Count(), 1u) << "a fresh dispenser spawns on its first post-update";
    // Frames are 0.02 s long, so four make 0.08 s. The next two bring it to 0.12 s, past the delay
    // of 0.1.
    Frames(4);
    EXPECT_EQ(Count(), 1u) << "0.08 s of 0.1";
    Frames(2);
    EXPECT_EQ(Count(), 2u);
    Frames(6);
    EXPECT_EQ(Count(), 3u);
    EXPECT_FALSE(Dispenser()->IsRegistered()) << "at the maximum it stops";
    Frames(10);
    EXPECT_EQ(Count(), 3u);
    // One goes: the delay starts again.
    Dispenser()->GetDispensed()[0]->QueueDeferredNotify();
    // A single frame is enough for the loss to be noticed and the dispenser to register again, but
    // not for the new delay to pass.
    Frame();
    EXPECT_EQ(Count(), 2u);
    EXPECT_TRUE(Dispenser()->IsRegistered());
    // Six frames are 0.12 s, again just over the delay.
    Frames(6);
    EXPECT_EQ(Count(), 3u);
}

TEST_F(TkDispenserTest, WithoutADelayALossIsReplacedAtOnce)
{
    AddDispenser(0.0f, 2);
    Dispenser()->Activate();
    Frames(3);
    ASSERT_EQ(Count(), 2u);
    qCEntity* first = Dispenser()->GetDispensed()[0];
    first->QueueDeferredNotify();
    // The loss and its replacement fall within the same frame, so the count reads 2 before and
    // after. That it is no longer registered shows it has reached the maximum again and stopped.
    Frame();
    EXPECT_EQ(Count(), 2u);
    EXPECT_FALSE(Dispenser()->IsRegistered());
}

TEST_F(TkDispenserTest, AMaximumOfZeroOrNoSpawnerDispensesNothing)
{
    AddDispenser(0.1f, 0);
    Dispenser()->Activate();
    EXPECT_FALSE(Dispenser()->IsRegistered());
    Frames(10);
    EXPECT_EQ(Count(), 0u);
    // Takes down the first scene so that a second one can be built in the same test. The object
    // list is cleared by hand between the two calls, so the new scene does not start with the
    // first scene's pointers.
    TearDown();
    m_vpObjects.clear();
    SetUp();
    AddDispenser(0.1f, 3, false);
    Dispenser()->Activate();
    EXPECT_FALSE(Dispenser()->IsActive()) << "refused without a spawner component";
    Frames(3);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(TkDispenserTest, KeepOnUnbindDecidesWhetherTheEntitiesStayFollowed)
{
    for (const bool keep : {true, false})
    {
        // The framework has already prepared the first pass; only the second needs a fresh scene.
        if (!keep)
        {
            TearDown();
            m_vpObjects.clear();
            SetUp();
        }
        AddDispenser(0.0f, 2, true, keep);
        Dispenser()->Activate();
        Frames(2);
        ASSERT_EQ(Count(), 2u);
        Dispenser()->Deactivate();
        // Deactivated before the unbinding, so the count below shows what the unbinding does and
        // not what a running dispenser spawns.
        Dispenser()->UnbindPersistentData();
        EXPECT_EQ(Count(), keep ? 2u : 0u) << keep;
        Dispenser()->BindPersistentData();
    }
}

TEST(TkDispenserSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntDispenserSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntDispenserSettings written;
        written.m_oSpawnerGo.SetPath("level:Other"_qs);
        TkPick(written.m_oSpawnerCpnt, "spawner");
        written.m_oDelay.m_oDefault.SetFloat(2.0f);
        written.m_oMaxCount.m_oDefault.SetInt(3);
        written.m_oKeepOnUnbind.m_oDefault.SetBool(true);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntDispenserSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntDispenserSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_EQ(read.m_oSpawnerGo.GetPath(), "level:Other"_qs);
        EXPECT_NE(read.m_oSpawnerCpnt.m_oMainId.GetId(), 0u);
        // Minors add one value each, and a value the layout lacks keeps its default. Text written
        // as minor 1, for example, gives the stored delay 2.0 but a maximum of 1 and no keeping.
        // The written values all differ from these defaults, so a lost value shows.
        EXPECT_EQ(read.m_oDelay.m_oDefault.GetFloat(), minor >= 1 ? 2.0f : 1.0f) << minor;
        EXPECT_EQ(read.m_oMaxCount.m_oDefault.GetInt(), minor >= 2 ? 3 : 1) << minor;
        EXPECT_EQ(read.m_oKeepOnUnbind.m_oDefault.GetBool(), minor >= 3) << minor;
    }
}
