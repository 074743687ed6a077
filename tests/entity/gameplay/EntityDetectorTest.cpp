// The simple entity detector over entity spawner objects: it follows their entities through
// despawns and spawns, and a despawn is no exit.
#include "entity/SpawnerSceneTestSupport.h"

#include "entity/gameplay/Detectors.h"
#include "game_objects/DummyGo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Runs one simple entity detector against two spawner objects and checks which enter and exit
// events it raises. The detector sits on a hand-built entity in a test host, so each step phase
// runs when the test asks for it. Two journal components, named as the detector's enter and exit
// targets, write down their activations, while a listener collects the published counts. The scene
// must start before the detector entity is built, because the targets' entities have to exist
// first.
struct CCounts
{
    void On(const qCEntityValueUnionArg& value) { m_vi.push_back(value.GetValue().GetInt()); }
    std::vector<i32> m_vi;
};

class EntityDetectorTest : public SpawnerScene
{
protected:
    void TearDown() override
    {
        // The entity goes first: it was built from the settings below it and points at the scene
        // that the base class tears down.
        m_pEntity.reset();
        m_oDetector.UnloadResources();
        SpawnerScene::TearDown();
    }
    std::string Step()
    {
        // Clearing first means the result holds this step's entries alone; anything journaled
        // between two steps is dropped.
        CJournalCpnt::s_sJournal.clear();
        m_oHost.RunPhase(EntityPhase_Step, 0.1f);
        return CJournalCpnt::s_sJournal;
    }

    CTestEntityHost m_oHost;
    qCEntityCpntSimpleEntityDetectorSettings m_oDetector;
    CJournalCpntSettings m_oEnter{"enter"};
    CJournalCpntSettings m_oExit{"exit"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    CCounts m_oCounts;
};
} // namespace

TEST_F(EntityDetectorTest, DespawnedEntitiesVanishWithoutAnExit)
{
    qCEntitySpawnerGo* inside = AddSpawner("In");
    qCEntitySpawnerGo* outside = AddSpawner("Out");
    outside->SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    auto* holder = new qCDummyGo;
    holder->SetName("Holder"_qs);
    Add(holder);
    Start();
    ASSERT_NE(inside->GetEntity(), nullptr);
    ASSERT_NE(outside->GetEntity(), nullptr);

    m_oDetector.SetRelayGo(holder);
    m_oDetector.m_oTargets.Append("level:In"_qs);
    m_oDetector.m_oTargets.Append("level:Out"_qs);
    m_oDetector.m_oActivateOnOneEnterCpnt.m_oMainId.SetNameString("enter"_qs);
    m_oDetector.m_oActivateOnOneExitCpnt.m_oMainId.SetNameString("exit"_qs);
    m_oEnter.m_bAutoDeactivate = true;
    m_oExit.m_bAutoDeactivate = true;
    m_oDetector.LoadResources(nullptr);
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oDetector, &m_oEnter, &m_oExit})
        m_vpSettings.Append(s);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    m_pEntity->Build(m_vpSettings);
    m_pEntity->EnterScene();
    // Index 0 is the detector because its settings were appended first.
    qIEntityCpnt* detector = m_pEntity->GetCpnts()[0];
    detector->GetValueListeners(qCEntityCpntSimpleDetectorBase::kCountValueId)
        ->Append(qCEntityValueListener::FromMember<&CCounts::On>(&m_oCounts));

    detector->Activate();
    EXPECT_EQ(Step(), "enter+ enter- ");
    inside->Despawn();
    EXPECT_EQ(Step(), "") << "a despawn is no exit";
    inside->Spawn();
    ASSERT_NE(inside->GetEntity(), nullptr);
    EXPECT_EQ(Step(), "enter+ enter- ") << "the new entity is followed and enters";
    inside->GetEntity()->SetPositionRaw(qCVec3(0.0f, 0.0f, 4.0f), "");
    EXPECT_EQ(Step(), "exit+ exit- ");
    // Enter 1, despawn 0, respawn 1, move away 0: the despawn lowers the count although it
    // activates no exit.
    EXPECT_EQ(m_oCounts.m_vi, (std::vector<i32>{1, 0, 1, 0}));

    // Deactivated, the detector leaves no listener behind in the spawners or their entities.
    detector->Deactivate();
    inside->Despawn();
    inside->Spawn();
    EXPECT_EQ(Step(), "");
}
