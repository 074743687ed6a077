// The destructible: which moves let a contact through (splash-jump levels, sprint, the companion
// without state machines), the destruction kept in the persistent data and published again on
// binding, and the stored layouts (level 3 following level 2 in older data).
#include "game/level_mechanics/TkDestructible.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityTestSupport.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/player/states/TkSplashJumpState.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The crate is built in the base fixture's scene, and a second entity touches it by calling
// OnInteract directly. Every settings object is a fixture member and is passed to the entities by
// address, so a value must be changed before the entity that uses it is built.
class TkDestructibleTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. A delay of 0 leaves the contact filter as the only
        // thing that can refuse a touch; a test about the delay sets its own value before Build.
        TkPlayerEntityTest::SetUp();
        TkName(m_oSettings, "crate");
        m_oSettings.m_fDelay = 0.0f;
        Add(m_oSettings);
        TkName(m_oMachine, "machine");
        TkName(m_oSplash, "splash");
    }
    void TearDown() override
    {
        // The base tear-down runs before the records are deleted, because the crate's data
        // provider points into this list.
        TkPlayerEntityTest::TearDown();
        for (qCEntityCpntPersistentData* data : m_vpData)
            delete data;
        // Emptying the list lets TearDown run twice. One test calls it inside its loop and the
        // framework calls it again at the end, so pointers left here would be deleted a second
        // time.
        m_vpData = {};
    }
    // The crate's entity with a record of its own, as a spawned entity gets one.
    void Build()
    {
        // The record is created, filled and put in the list before the entity exists, so the
        // provider already has it when the crate is built.
        qCEntityCpntPersistentData* data = m_oSettings.CreatePersistentData();
        m_oSettings.FillPersistentData(*data);
        m_vpData.Append(data);
        m_pEntity = std::make_unique<qCEntity>(m_pBuildScene);
        m_pEntity->SetSceneHost(&m_oHost);
        // The provider holds the address of m_vpData, so the list must outlive the entity. It is
        // installed before Build and EnterScene, where the components come to life.
        m_pEntity->m_oSpawnData.m_oPersistentDataProvider = MakePersistentDataProvider(&m_vpData);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    qCTkEntityCpntDestructible* Crate() const { return Get<qCTkEntityCpntDestructible>("crate"); }
    // A toucher in a splash jump of the given level (or, with companion, a ladybug without states).
    std::unique_ptr<qCEntity> Toucher(u32 level, bool companion)
    {
        qCTVector<qIEntityCpntSettings*> list;
        if (companion)
            list.Append(&m_oBug);
        else
        {
            // The level goes into the shared splash settings, so it has to be written before
            // MakeEntity builds the state from them.
            m_oSplash.m_uVariant = level;
            list.Append(&m_oMachine);
            list.Append(&m_oSplash);
        }
        // Both kinds of toucher get the interactor, since InteractorOf dereferences the lookup
        // without a null check.
        list.Append(&m_oInteractor);
        std::unique_ptr<qCEntity> entity = MakeEntity(list);
        if (!companion)
        {
            // The names hashed here must match those given in SetUp, because both lookups are used
            // without a check.
            const u32 machineId = qCHashId(qCTStringRef<qChar>("machine")).GetId();
            const u32 stateId = qCHashId(qCTStringRef<qChar>("splash")).GetId();
            auto* machine = static_cast<qCEntityCpntEnhancedStateMachine*>(entity->FindCpntByName(&machineId));
            machine->SetState(static_cast<qCEntityCpntEnhancedState*>(entity->FindCpntByName(&stateId)), true);
        }
        return entity;
    }
    qITkInteractor& InteractorOf(qCEntity& entity)
    {
        return *static_cast<qCTkEntityCpntInteractor*>(entity.FindCpnt(qCTkEntityCpntInteractor::s_pMetaClass));
    }

    qCTkEntityCpntDestructibleSettings m_oSettings;
    qCEntityCpntEnhancedStateMachineSettings m_oMachine;
    qCTkEntityCpntEnhancedStateSplashJumpSettings m_oSplash;
    qCTkEntityCpntLadybugControllerSettings m_oBug;
    qCTkEntityCpntInteractorSettings m_oInteractor;
    qCEntityPersistentDataList m_vpData;
};
} // namespace

TEST_F(TkDestructibleTest, OnlyTheMovesItLetsThroughDestroyIt)
{
    // Each row gives the crate's setting, the toucher's level, whether it is the companion, and
    // the expected result. For example, {false, 1, false, false} opens only level 0, so a level 1
    // jump must be refused.
    const struct
    {
        bool m_bLevel2Only;
        u32 m_uLevel;
        bool m_bCompanion;
        bool m_bDestroys;
    } cases[] = {
        {true, 2, false, true}, {true, 1, false, false}, {true, 0, true, false},
        {false, 0, true, true}, // the companion rule: level 0 set, no state machines
        {false, 1, false, false},
    };
    for (const auto& c : cases)
    {
        // Exactly one of the two flags is set in each row, so a pass can only come from the level
        // that the row opens. Both are rewritten each time because the settings object is shared
        // by all rows.
        m_oSettings.m_bSplashJump2 = c.m_bLevel2Only;
        m_oSettings.m_bSplashJump0 = !c.m_bLevel2Only;
        Build();
        Crate()->Activate();
        Listen(Crate(), qCTkEntityCpntDestructible::kDestroyedValueId, m_aoLogs[0]);
        std::unique_ptr<qCEntity> toucher = Toucher(c.m_uLevel, c.m_bCompanion);
        // At scene time 5 with a delay of 0 the time gate is open, so a refusal in this test comes
        // from the filter.
        m_oHost.m_fSceneTime = 5.0f;
        EXPECT_EQ(Crate()->OnInteract(InteractorOf(*toucher)), c.m_bDestroys) << c.m_uLevel << c.m_bCompanion;
        EXPECT_EQ(Crate()->IsDestroyed(), c.m_bDestroys);
        EXPECT_EQ(m_aoLogs[0].Joined(), c.m_bDestroys ? "1" : "");
        EXPECT_FLOAT_EQ(Crate()->GetLastRefusedTime(), 0.0f) << "a failing filter records no refusal";
        // The log is a fixture member, so it is emptied here; otherwise the "1" of one row would
        // still be there for the next.
        m_aoLogs[0].m_vValues.clear();
        toucher.reset();
        // Deletes this row's record and empties the list, so the next Build starts with a crate
        // that is not destroyed.
        TearDown();
    }
}

TEST_F(TkDestructibleTest, TheDestructionIsKeptAndPublishedAgainOnBinding)
{
    m_oSettings.m_bSplashJump3 = true;
    // The contact comes at scene time 1, which is less than 10, so it falls inside the delay.
    m_oSettings.m_fDelay = 10.0f;
    Build();
    Crate()->Activate();
    Listen(Crate(), qCTkEntityCpntDestructible::kDestroyedValueId, m_aoLogs[0]);
    std::unique_ptr<qCEntity> toucher = Toucher(3, false);
    m_oHost.m_fSceneTime = 1.0f;
    EXPECT_FALSE(Crate()->OnInteract(InteractorOf(*toucher))) << "inside the delay: refused...";
    EXPECT_TRUE(Crate()->IsDestroyed()) << "...but destroyed all the same";
    auto* data = static_cast<qCTkEntityCpntDestructiblePersistentData*>(Crate()->GetPersistentData());
    ASSERT_NE(data, nullptr);
    // The flag is followed along two separate paths: a direct copy between records, and a round
    // trip through the stored text.
    qCTkEntityCpntDestructiblePersistentData copy;
    copy.CopyFrom(*data);
    EXPECT_TRUE(copy.m_bDestroyed);
    qCTkEntityCpntDestructiblePersistentData read;
    ASSERT_TRUE(LoadFromText(SaveToText(*data), read));
    EXPECT_TRUE(read.m_bDestroyed);
    // Emptied after the first destruction, so the "1" expected below can only have been published
    // by the rebinding.
    m_aoLogs[0].m_vValues.clear();
    Crate()->UnbindPersistentData();
    Crate()->BindPersistentData();
    EXPECT_EQ(m_aoLogs[0].Joined(), "1");
}

TEST(TkDestructibleSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntDestructibleSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntDestructibleSettings written;
        written.m_bSplashJump2 = true;
        written.m_bSprint = true;
        written.m_bSplashJump0 = true;
        // Level 2 is on and level 3 off, so the two sources give different results: minors 0 and 1
        // must read level 3 as true, taken from level 2, while minor 2 and later return the stored
        // false.
        written.m_bSplashJump3 = false;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntDestructibleSettings::GetStaticMetaClass()};
            // The older layout is in force only inside this block, so the text is written as the
            // given minor but read back under the current version.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntDestructibleSettings read;
        // Cleared first, so the true expected after loading must come from the load and not from
        // the constructor.
        read.m_bKeepsPersistentData = false;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_TRUE(read.m_bKeepsPersistentData);
        EXPECT_TRUE(read.m_bSplashJump2 && read.m_bSprint);
        // Written as true, but minor 0 has no place for it, so it reads back false there.
        EXPECT_EQ(read.m_bSplashJump0, minor >= 1) << minor;
        EXPECT_EQ(read.m_bSplashJump3, minor < 2) << minor << ": older data follows level 2";
    }
}
