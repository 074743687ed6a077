// The entity effect component spawns one instance per ready setup, keeps it placed, ends it when
// deactivated (an instance with an "end" bloc is told instead), and switches itself off once none
// runs; its settings read back and older setup layouts are refused.
#include "effects/EntityCpntFx.h"

#include "entity/EntityTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelManager.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EntityFxTest
{
class CFakeInstance : public qIVFxInstance
{
public:
    void SetPlacement(const qCVec3& position, const qCQuaternion&, const qCVec3&) override { m_v3Position = position; }
    void SetSubEffectsMatrix(const qCMatrix4&) override { ++m_uSubMatrices; }
    bool IsEnding() const override { return m_bEnding; }
    bool HasStickBloc() const override { return m_bEndBloc; }
    bool HasStickBloc(const qCTStringRef<qChar>& name) const override { return m_bEndBloc && name == "end"_qs; }
    void SendEndingEvent(const qCTStringRef<qChar>& name) override { m_sEvent.assign(name.GetData(), name.GetLength()); }
    void End(bool immediate) override
    {
        m_bEnded = true;
        m_bImmediate = immediate;
        NotifyEnded();
    }
    void Finish() { NotifyEnded(); }

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    u32 m_uSubMatrices = 0;
    bool m_bEnding = false;
    bool m_bEndBloc = false;
    bool m_bEnded = false;
    bool m_bImmediate = false;
    std::string m_sEvent;
};

class CFakeEffect : public qCVFxSettingsGo
{
public:
    bool IsReady() const override { return true; }
    qIVFxInstance* Spawn(const qSVFxSpawnDesc& desc) override
    {
        m_vInstances.push_back(std::make_unique<CFakeInstance>());
        m_vInstances.back()->m_v3Position = desc.m_v3Position;
        m_vInstances.back()->m_bEndBloc = m_bEndBloc;
        return m_vInstances.back().get();
    }
    bool m_bEndBloc = false;
    std::vector<std::unique_ptr<CFakeInstance>> m_vInstances;
};

class EntityFx : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oSettings.m_oName.SetNameString(qCTString<qChar>("Sparks"));
        // The effect lives in a level; the settings find it through it.
        m_pEffect = new CFakeEffect;
        m_pEffect->SetName("Effect"_qs);
        m_oScene.GetLevelManager().CreateEmptyLevel()->m_oLevel.AddGameObject(m_pEffect);
        m_oSettings.SetRelayGo(m_pEffect);
    }
    qCEntityCpntFx* Spawn()
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return static_cast<qCEntityCpntFx*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    CFakeEffect* m_pEffect = nullptr;
    qCEntityCpntFxSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(EntityFx, SetupsThatSpawnNothingSwitchOffOnTheFirstLastUpdate)
{
    m_oSettings.AddSetup(); // no effect named
    qCEntityCpntFx* fx = Spawn();
    ASSERT_NE(fx, nullptr);
    fx->Activate();
    ASSERT_TRUE(fx->IsActive());
    EXPECT_TRUE(fx->IsPhaseRegistered(EntityPhase_Last));
    fx->LastUpdate(qSTime());
    EXPECT_FALSE(fx->IsActive());
    EXPECT_FALSE(fx->IsPhaseRegistered(EntityPhase_Last));
}

TEST_F(EntityFx, InstancesArePlacedAndEndedOrToldToEnd)
{
    for (bool endBloc : {false, true})
    {
        SCOPED_TRACE(endBloc);
        CFakeEffect& effect = *m_pEffect;
        effect.m_bEndBloc = endBloc;
        effect.m_vInstances.clear();
        m_oSettings.m_vSetups.Clear();
        qCEntityCpntFxSetup* setup = m_oSettings.AddSetup();
        setup->m_oEffect.SetPath("level:Effect"_qs);
        qCEntityCpntFx* fx = Spawn();
        fx->Activate();
        ASSERT_EQ(effect.m_vInstances.size(), 1u);
        CFakeInstance& instance = *effect.m_vInstances[0];
        // Spawned and kept at the entity's place.
        EXPECT_EQ(instance.m_v3Position, qCVec3(1.0f, 2.0f, 3.0f));
        fx->LastUpdate(qSTime());
        EXPECT_TRUE(fx->IsActive());
        EXPECT_EQ(instance.m_uSubMatrices, 1u);

        fx->Deactivate();
        EXPECT_EQ(instance.m_bEnded, !endBloc);
        EXPECT_EQ(instance.m_sEvent, endBloc ? "end" : "");
        EXPECT_EQ(fx->GetRuntimes()[0]->GetInstances().size(), endBloc ? 1u : 0u);
        // An instance that finishes on its own leaves its runtime's list.
        instance.Finish();
        EXPECT_TRUE(fx->GetRuntimes()[0]->GetInstances().empty());
        m_pEntity.reset();
        for (qCEntityCpntFxSetup* s : m_oSettings.m_vSetups)
            delete s;
        m_oSettings.m_vSetups.Clear();
    }
}

TEST_F(EntityFx, SettingsReadBackAndOlderSetupsAreRefused)
{
    m_oSettings.m_bEndImmediately = true;
    m_oSettings.m_bEndOnUnbind = true;
    qCEntityCpntFxSetup* setup = m_oSettings.AddSetup();
    setup->m_bStayInPlace = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oSettings, "Root"));
    {
        qCEntityCpntFxSettings read;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_TRUE(read.m_bEndImmediately);
        EXPECT_TRUE(read.m_bEndOnUnbind);
        ASSERT_EQ(read.m_vSetups.GetCount(), 1u);
        EXPECT_TRUE(read.m_vSetups[0]->m_bStayInPlace);
        qCTString<qChar> label;
        read.m_vSetups[0]->GetClassLabel(label);
        EXPECT_EQ(label, qCTString<qChar>("(Empty FX)"));
        EXPECT_EQ(read.GetOrderPriority(), -100);
    }
    CRecordingLoader older(records);
    older.m_FileVersions[qCEntityCpntFxSetup::kTypeId] = {1, 4};
    qCEntityCpntFxSettings refused;
    EXPECT_FALSE(older.SerializeRoot(&refused, "Root"));
}
} // namespace EntityFxTest
