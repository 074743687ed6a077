// Player component test helpers: a scene host with the entity phases, a fixture that builds one
// entity from component settings in a game scene, and a log of published values.
#pragma once

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySceneHost.h"
#include "entity/gameplay/GpnQueries.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

class qCCameraSceneContext;
class qCGameLevel;
class qCPosRotGo;
class qCTkCameraTpsGo;

#include <memory>
#include <string>
#include <vector>

// A plain component that only switches on and off.
class CTkMarkCpnt : public qIEntityCpnt
{
    Q_META_CLASS(CTkMarkCpnt, 0x7E6D0201u)
};

class CTkMarkCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTkMarkCpntSettings, 0x7E6D0202u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkMarkCpnt::s_pMetaClass; }
};

// A point-network traverser whose finds the test lists: one node per listed component, at the
// component's entity position when listed (or at the given point).
class CTkTraverserCpnt : public qIEntityCpnt, public qIEntityGpnTraverserCpnt
{
    Q_META_CLASS(CTkTraverserCpnt, 0x7E6D0203u)

public:
    void TraverseGpn(qCTVector<qCGpn*>& out) override
    {
        for (auto& node : m_vNodes)
            out.Append(node.get());
    }
    bool IsFramedByLocator() const override { return false; }
    qCMatrix4 GetLocatorMatrix() const override { return qCMatrix4::Identity; }
    u32 GetDebugDrawFlagId() const override { return 0; }
    void DebugDrawTraversals(qCImRenderer*, const qCColor&) override {}

    void Find(qIEntityCpnt* owner, const qCVec3* point = nullptr)
    {
        auto node = std::make_unique<qCGpn>();
        node->m_pOwner = owner;
        node->m_pOwnerMetaClass = owner->GetMetaClass();
        node->SetPosition(point ? *point : owner->GetEntity()->GetPosition());
        m_vNodes.push_back(std::move(node));
    }
    void Clear() { m_vNodes.clear(); }

    std::vector<std::unique_ptr<qCGpn>> m_vNodes;
};

class CTkTraverserSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTkTraverserSettings, 0x7E6D0204u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkTraverserCpnt::s_pMetaClass; }
};

// Pads the input context sees as open (slots 0, 1, ...): their count is what the tests set.
class CTkOpenPads : public qITkPadPort
{
public:
    explicit CTkOpenPads(u32 open = 0) : m_uOpen(open) {}
    u32 m_uOpen;
    u32 GetOpenCount() const override { return m_uOpen; }
    i32 GetOpenSlot(u32 index) const override { return index < m_uOpen ? i32(index) : -1; }
    bool HasActivity(u32) const override { return false; }
    u32 GetWantedCount() const override { return m_uOpen; }
    void SetWantedCount(u32) override {}
    void Refresh() override {}
    void Close(u32) override {}
    f32 GetMotor(i32, u32) const override { return 0.0f; }
    void SetMotor(i32, u32, f32) override {}
    void Listen(qCTkInputSceneContext*, bool) override {}
};

class CTkPlayerHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return m_fSceneTime; }
    void QueueDeferredCall(const DeferredCall& call) override { m_vCalls.push_back(call); }
    void RemoveDeferredCalls(const void* object) override
    {
        std::erase_if(m_vCalls, [object](const DeferredCall& call) { return call.m_pObject == object; });
    }
    void OnEntitySpawnStateChanged(qCEntity*, bool) override {}
    void RunPhase(EEntityPhase phase, f32 elapsed)
    {
        qSTime time;
        time.Advance(elapsed);
        m_aoSchedulers[phase].Update(time);
    }

    qCScheduler m_aoSchedulers[EntityPhase_Count];
    std::vector<DeferredCall> m_vCalls;
    f32 m_fSceneTime = 0.0f;
};

// Every value it is called with: floats, bools and three-vectors as numbers.
struct CTkValueLog
{
    void OnArg(const qCEntityValueUnionArg& arg)
    {
        const qCEntityValueUnion& value = arg.GetValue();
        if (value.GetType() == qCEntityValueUnion::Type_Int)
            m_vValues.push_back(std::to_string(value.GetInt()));
        else if (value.GetType() == qCEntityValueUnion::Type_Bool)
            m_vValues.push_back(value.GetBool() ? "1" : "0");
        else if (value.GetType() == qCEntityValueUnion::Type_Vec3)
        {
            const qCVec3 v = value.GetVec3();
            char text[64];
            snprintf(text, sizeof(text), "(%g %g %g)", double(v.m_fX), double(v.m_fY), double(v.m_fZ));
            m_vValues.push_back(text);
        }
        else
        {
            char text[32];
            snprintf(text, sizeof(text), "%g", double(value.GetFloat()));
            m_vValues.push_back(text);
        }
    }
    std::string Joined() const
    {
        std::string out;
        for (const std::string& value : m_vValues)
            out += (out.empty() ? "" : " ") + value;
        return out;
    }
    std::vector<std::string> m_vValues;
};

inline void TkName(qIEntityCpntSettings& settings, const char* name)
{
    settings.m_oName.SetNameString(qCTString<qChar>(name));
}

inline void TkPick(qCEntityCpntPicker& picker, const char* name)
{
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
}

// A third-person camera of level, following target, made the one the cameras use.
qCTkCameraTpsGo* TkUseThirdPersonCamera(qCCameraSceneContext& cameras, qCGameLevel& level, qCPosRotGo& target);

class TkPlayerEntityTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
    void TearDown() override { m_pEntity.reset(); }

    void Add(qIEntityCpntSettings& settings) { m_vpSettings.Append(&settings); }
    void Build()
    {
        m_pEntity = std::make_unique<qCEntity>(m_pBuildScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    // A further entity of the same scene from its own settings, in the scene.
    std::unique_ptr<qCEntity> MakeEntity(const qCTVector<qIEntityCpntSettings*>& settings)
    {
        auto entity = std::make_unique<qCEntity>(&m_oScene);
        entity->SetSceneHost(&m_oHost);
        entity->Build(settings);
        entity->EnterScene();
        return entity;
    }
    template <class T>
    T* Get(const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return static_cast<T*>(m_pEntity->FindCpntByName(&id));
    }
    void Listen(qIEntityCpnt* cpnt, u32 valueId, CTkValueLog& log)
    {
        qCEntityValueListeners* listeners = cpnt->GetValueListeners(valueId);
        ASSERT_NE(listeners, nullptr);
        listeners->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&log));
    }

    qCGameScene m_oScene;
    // The scene Build puts the entity in (a game's own scene where a test needs its services).
    qCGameScene* m_pBuildScene = &m_oScene;
    CTkPlayerHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    // Logs that outlive the entity, whose teardown may still publish.
    CTkValueLog m_aoLogs[4];
    std::unique_ptr<qCEntity> m_pEntity;
};
