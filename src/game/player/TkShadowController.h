// The shadow controller: finds the ground under its entity with a downward ray each frame and
// publishes where the blob shadow lies, the ground's slope, its opacity (fading with height and in
// and out over time), whether the character is airborne, its height, water dead zones and whether
// a shadow shows.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/physics/PhysicFlags.h"

class qCTkEntityCpntShadowControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntShadowControllerSettings, 0x143B02B0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCPhysicFilter m_oGroundFilter;
    f32 m_fRayLength = 5.0f;
    f32 m_fFadeInHeight = 0.5f;
    f32 m_fAirborneHeight = 0.1f;
    f32 m_fMinGroundNormalY = 0.65f;
    f32 m_fFadeTime = 0.1f;
};

class qCTkEntityCpntShadowController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntShadowController, 0x143B02AFu)

public:
    static constexpr u32 kValueIds[7] = {0x124751E0u, 0x124751E1u, 0x124751E2u, 0x159CBF12u,
                                         0x15BDAD26u, 0x15F3B2C9u, 0x161366C5u};
    enum EValue : u32
    {
        Value_Position,
        Value_Opacity,
        Value_Slope,
        Value_Airborne,
        Value_Height,
        Value_WaterDeadZone,
        Value_Visible,
    };
    static constexpr i32 kPostUpdatePriority = 1000;
    // The ground flag that keeps shadows off.
    static constexpr u32 kNoPastilleFlag = 2;

    void OnActivate() override;
    void OnDeactivate() override { UnregisterPostUpdate(kPostUpdatePriority); }
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    f32 SmoothRatio(const qCTkEntityCpntShadowControllerSettings& settings, f32 target, const qSTime& time);
    f32 GetRatio() const { return m_fRatio; }
    // The last ground height found (the scene's ground height).
    f32 GetGroundHeight() const { return m_fGroundHeight; }

private:
    void Reset();

    qCEntityValueListeners m_avListeners[7];
    f32 m_fRatio = 0.0f;
    f32 m_fGroundHeight = 0.0f;
};
