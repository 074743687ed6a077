// Shadow controllers: entity components that give their entity's directional light cascaded
// shadows. The settings name the light and give, per performance profile, how many cascades to
// use (0 to 4) and where each ends and how often it is drawn again.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/graphics/PerformanceCascadeInfo.h"
#include "render/pipeline/shadows/CascadedShadowManager.h"

class qC3dLightBase;
class qCEntityRenderSceneContext;

class qIEntityCpntShadowControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qIEntityCpntShadowControllerSettings, 0x14BDE00Du)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

// A component that gives the light components of its entity a shadow manager of their own.
class qIEntityCpntShadowController : public qIEntityCpnt
{
    Q_META_CLASS(qIEntityCpntShadowController, 0x14BDE00Eu)

public:
    // What the linked light components hand to their light; null here.
    virtual qIShadowManager* GetShadowManager() { return nullptr; }
    // A second slot that stays empty in every controller and that nothing calls: refreshing the
    // shadows is the render context's own work on the cascades (RefreshAllShadows).
    virtual void UnusedOperation() {}
};

class qCEntityCpntCascadedShadowControllerSettings : public qIEntityCpntShadowControllerSettings
{
    Q_META_CLASS(qCEntityCpntCascadedShadowControllerSettings, 0x14BDED0Eu)

public:
    static constexpr u32 kCascades = 4;

    qCEntityCpntCascadedShadowControllerSettings();

    // The base, the light picker, the size multiplier, the cascade count, then the four cascades.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Data pass: an update interval below 1 in any profile is used as 1, and said so.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    // The running profile's count, held to 0..4.
    i32 GetActiveCascadeCount() const;

    qCEntityCpntPicker m_oLight;
    qCIntPerformanceProfileValue m_oCascadeCount;
    qCPerformanceCascadeInfo m_aCascades[kCascades];
    u32 m_uShadowMapMultiplier = 1;
};

// Owns the cascaded shadow manager of its entity's directional light: sets it up with the
// running profile's cascade count when bound, enables it while active and hands it each
// cascade's far distance and update period every frame.
class qCEntityCpntCascadedShadowController : public qIEntityCpntShadowController
{
    Q_META_CLASS(qCEntityCpntCascadedShadowController, 0x14BDED0Fu)

public:
    static constexpr i32 kPostUpdatePriority = 950;

    qCEntityCpntCascadedShadowController() = default;
    ~qCEntityCpntCascadedShadowController() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // The game's current camera and the running profile's cascade values into the manager.
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    qIShadowManager* GetShadowManager() override { return &m_oManager; }

    qCCascadedShadowManager& GetManager() { return m_oManager; }
    u32 GetCascadeCount() const { return m_uCascadeCount; }
    qC3dLightBase* GetLight() const { return m_pLight; }
    qCEntityRenderSceneContext* GetRenderContext() const { return m_pRenderContext; }

private:
    const qCEntityCpntCascadedShadowControllerSettings* GetCascadedSettings() const;

    bool m_bStepRegistered = false;
    qCCascadedShadowManager m_oManager;
    u32 m_uCascadeCount = 0;
    qC3dLightBase* m_pLight = nullptr;
    qCEntityRenderSceneContext* m_pRenderContext = nullptr;
};
