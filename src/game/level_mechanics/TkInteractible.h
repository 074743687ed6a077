// The interactibles: the passive side of the interaction context. An interactible sits in the
// interaction space of its type (a sphere at its locator, or its collision volume), accepts an
// interactor at most once per delay and activates its components on what it accepts. The player
// interactible also keeps a component active while the player interactor targets it.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game/player/TkInteractionSceneContext.h"

class qCEntityCpntCollisionVolume;

class qCTkEntityCpntInteractibleSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntInteractibleSettings, 0x13B37212u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCTkEntityCpntInteractibleSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oOnInteractionCpnt;
    f32 m_fRadius = 0.5f;
    f32 m_fDelay = 1.0f;
    u32 m_eInteractionType = 0;
    qCEntity3dLocatorSettings m_oLocator;
    bool m_bStatic = false;
    qCEntityCpntPicker m_oCollisionVolumeCpnt;
    u32 m_eInteractionMethod = 0;
    bool m_bNotifyInteractor = false;
    qCEntityCpntPicker m_oOnNewContactCpnt;
    qCEntityCpntPicker m_oWhileInteractingCpnt;
};

class qCTkEntityCpntInteractible : public qIEntityCpnt, public qITkInteractible
{
    Q_META_CLASS(qCTkEntityCpntInteractible, 0x13B37213u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntInteractible() = default;
    qCTkEntityCpntInteractible(const qCTkEntityCpntInteractible& other) : qIEntityCpnt(other), qITkInteractible(other)
    {
        m_pInteractionAgent = nullptr;
    }
    ~qCTkEntityCpntInteractible() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    // A sphere of the interaction radius at the interaction position, light green while active,
    // grey otherwise, when the settings or the view ask for debug drawing.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnDeactivate() override;

    // What the context and the interactors read.
    u32 GetInteractionType() const override;
    u32 GetInteractionMethod() const override;
    f32 GetInteractionRadius() const override;
    qCVec3 GetInteractionPosition() const override;
    const void* GetInteractionPhysicObject() const override;
    // The delay test; accepted ones activate the on-interaction (and after a quiet spell the
    // on-new-contact) component.
    bool OnInteract(qITkInteractor& interactor) override;
    bool IsReady() const override;
    qCEntity* GetInteractibleEntity() const override { return m_pEntity; }
    const qIEntityCpnt* GetInteractibleCpnt() const override { return this; }
    bool AllowsInteractorNotify() const override;

    f32 GetLastAcceptedTime() const { return m_fLastAccepted; }
    f32 GetLastRefusedTime() const { return m_fLastRefused; }

protected:
    const qCTkEntityCpntInteractibleSettings* GetInteractibleSettings() const
    {
        return static_cast<const qCTkEntityCpntInteractibleSettings*>(m_pSettings);
    }
    f32 SceneTime() const;

private:
    qCEntity3dLocator m_oLocator;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qIEntityCpnt* m_pOnInteraction = nullptr;
    qIEntityCpnt* m_pOnNewContact = nullptr;
    qIEntityCpnt* m_pWhileInteracting = nullptr;
    qCEntityCpntCollisionVolume* m_pVolume = nullptr;
    qCTkInteractionSceneContext* m_pContext = nullptr;
    f32 m_fLastAccepted = 0.0f;
    f32 m_fLastRefused = 0.0f;
    bool m_bInteracted = false;
    bool m_bWhileState = false;
    bool m_bPostUpdate = false;
};

class qCTkEntityCpntPlayerInteractibleSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntPlayerInteractibleSettings, 0x13B37214u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntPlayerInteractibleSettings() { m_oTargetedCpnt.m_pOwner = this; }
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oTargetedCpnt;
};

class qCTkEntityCpntPlayerInteractible : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntPlayerInteractible, 0x13B37215u)

public:
    qCTkEntityCpntPlayerInteractible() = default;
    qCTkEntityCpntPlayerInteractible(const qCTkEntityCpntPlayerInteractible&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnDeactivate() override;
    void SetTargeted(bool targeted) override;

private:
    qIEntityCpnt* m_pTargeted = nullptr;
};
