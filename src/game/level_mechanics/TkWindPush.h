// The wind push: a wind source (an interactor whose entity's up axis is the wind) and the pushed
// side on the character (an interactible). While the wind touches it, the pushed side drives the
// character's force-based movement with the wind's force and its own gravity, treats jumping and
// sprinting specially, and on release hands the vertical speed back to the character physics and
// lets the horizontal speed fade. Without a movement it slides its entity along the wind.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "game/level_mechanics/TkInteractible.h"
#include "game/player/TkInteractors.h"

class qCTkEntityCpntCharacterPhysic;
class qCTkEntityCpntForceBasedMovement;
class qCTkEntityCpntEnhancedStateFly;

// The twelve push parameters both sides carry, in their table order.
struct qSTkWindPushParams
{
    enum : u32
    {
        GroundPushAgainst,
        GroundPush,
        AirPushAgainst,
        AirPush,
        ReleaseDeceleration,
        PushedGravity,
        MinVelocityX,
        MinVelocityY,
        MinVelocityZ,
        MaxVelocityX,
        MaxVelocityY,
        MaxVelocityZ,
        Count
    };
    f32 m_afValues[Count] = {10.0f, 10.0f, 10.0f, 10.0f, 0.5f, -28.0f, -30.0f, -10.0f, -30.0f, 30.0f, 30.0f, 30.0f};

    qCVec3 GetMinVelocity() const { return {m_afValues[MinVelocityX], m_afValues[MinVelocityY], m_afValues[MinVelocityZ]}; }
    qCVec3 GetMaxVelocity() const { return {m_afValues[MaxVelocityX], m_afValues[MaxVelocityY], m_afValues[MaxVelocityZ]}; }
};

class qCTkEntityCpntMistralPerdantSettings : public qCTkEntityCpntInteractorSettings
{
    Q_META_CLASS(qCTkEntityCpntMistralPerdantSettings, 0x14C5F101u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    bool m_bOverrideParams = false;
    qSTkWindPushParams m_oParams;
};

class qCTkEntityCpntMistralPerdant : public qCTkEntityCpntInteractor
{
    Q_META_CLASS(qCTkEntityCpntMistralPerdant, 0x14C5F102u)

public:
    qCTkEntityCpntMistralPerdant() = default;
    qCTkEntityCpntMistralPerdant(const qCTkEntityCpntMistralPerdant& other) : qCTkEntityCpntInteractor(other) {}
};

class qCTkEntityCpntMistralPerdableSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntMistralPerdableSettings, 0x14C5F103u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    qCTkEntityCpntMistralPerdableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCharacterPhysicCpnt;
    qCEntityCpntValuePicker m_oReferenceDirValue;
    qCEntityCpntPicker m_oStartOnReleaseCpnt;
    qCEntityCpntPicker m_oStopOnReleaseCpnt;
    qCEntityCpntPicker m_oFlyStateCpnt;
    f32 m_fFlyRateFactor = 1.0f;
    qCEntityCpntPicker m_oMovementCpnt;
    bool m_bAcceptOverride = false;
    qCEntityCpntPicker m_oJumpStateCpnt;
    qCEntityCpntPicker m_oSprintStateCpnt;
    qCEntityCpntValuePicker m_oNoTakeOverValue;
    qSTkWindPushParams m_oParams;
};

class qCTkEntityCpntMistralPerdable : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntMistralPerdable, 0x14C5F104u)

public:
    qCTkEntityCpntMistralPerdable() = default;
    qCTkEntityCpntMistralPerdable(const qCTkEntityCpntMistralPerdable& other) : qCTkEntityCpntInteractible(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    // The push: this frame's force, the clamps and who handles gravity.
    bool OnInteract(qITkInteractor& interactor) override;
    // The release: vertical speed back to the character physics, the horizontal speed fading.
    void OnInteractionEnd(qITkInteractor& interactor) override;

    bool IsPushed() const { return m_bPushed; }
    bool IsMovementMode() const { return m_bMovementMode; }
    const qSTkWindPushParams& GetParams() const { return m_oParams; }

private:
    const qCTkEntityCpntMistralPerdableSettings* GetPerdableSettings() const
    {
        return static_cast<const qCTkEntityCpntMistralPerdableSettings*>(m_pSettings);
    }
    bool ReadBool(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker) const;
    static bool IsOn(const qIEntityCpnt* cpnt) { return cpnt && cpnt->IsActive(); }

    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCTkEntityCpntForceBasedMovement* m_pMovement = nullptr;
    qCTkEntityCpntEnhancedStateFly* m_pFly = nullptr;
    qIEntityCpnt* m_pJump = nullptr;
    qIEntityCpnt* m_pSprint = nullptr;
    qIEntityCpnt* m_pStartOnRelease = nullptr;
    qIEntityCpnt* m_pStopOnRelease = nullptr;
    qCEntityCpntValuePickerRt m_oReferenceDir;
    qCEntityCpntValuePickerRt m_oNoTakeOver;
    qSTkWindPushParams m_oParams;
    qCVec3 m_v3SimpleVelocity{0.0f, 0.0f, 0.0f};
    // The fly state's drain rate scaled by the settings' factor, taken at the first push of a
    // contact and written into the fly state at every push.
    f32 m_fKeptFlyRate = 0.0f;
    bool m_bFresh = true;
    bool m_bPushed = false;
    bool m_bMovementMode = false;
};
