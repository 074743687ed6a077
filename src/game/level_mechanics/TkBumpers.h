// The bumpers and what they throw. A bumper (an interactor) meets the player's bumpable (an
// interactible of the same interaction type); the bumpable accepts when the player is at or below
// the bumper's bump plane and publishes the launch (gravity, bump point, target or height, the
// horizontal speed) for the player's bump state, which flies the arc. The spin bumper only reports
// the point it was met at, for the spin-bump state. The auto bumpable, while switched on, reports
// where any interactor of its type is, for the auto-bump state.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "game/level_mechanics/TkInteractible.h"
#include "game/player/TkInteractors.h"

class qCTkEntityCpntBumperSettings : public qCTkEntityCpntInteractorSettings
{
    Q_META_CLASS(qCTkEntityCpntBumperSettings, 0x13BB74E1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 10;

    qCTkEntityCpntBumperSettings();
    bool Serialize(qISerializer& s) override;
    // The first layouts derived straight from the component settings: their recorded parent
    // becomes the interactor settings (1.0), with the component settings above it.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCVec3 m_v3TargetOffset{0.0f, 1.0f, 0.0f};
    f32 m_fPlaneOffset = 0.0f;
    f32 m_fFlightTime = 1.0f;
    qCEntityCpntValuePicker m_oGravityValue;
    bool m_bTargetMode = false;
    f32 m_fHeight = 2.0f;
    f32 m_fHorizontalFactorX = 1.0f;
    f32 m_fHorizontalFactorZ = 1.0f;
    qCEntityCpntValuePicker m_oDebugDrawValue;
    f32 m_fBoostedHeight = 3.0f;
    bool m_bBumpFlag = false;
};

class qCTkEntityCpntBumper : public qCTkEntityCpntInteractor
{
    Q_META_CLASS(qCTkEntityCpntBumper, 0x13BB74E2u)

public:
    static constexpr u32 kTargetModeValueId = 0x14A320AFu;
    static constexpr u32 kBoostedValueId = 0x14A320B0u;

    qCTkEntityCpntBumper() = default;
    qCTkEntityCpntBumper(const qCTkEntityCpntBumper& other) : qCTkEntityCpntInteractor(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The interactor's drawing, then the bump plane's disc, the target circle and the arc.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Asks the bumpable; on acceptance publishes whether the bump was boosted and activates the
    // on-interaction component. No contact list: bumpables get no end call from a bumper. In target
    // mode a flight time of 0 or less has no arc: the bump is refused and logged once.
    void Interact(qITkInteractible& interactible) override;

    const qCTkEntityCpntBumperSettings* GetBumperSettings() const
    {
        return static_cast<const qCTkEntityCpntBumperSettings*>(m_pSettings);
    }
    // The current gravity value (the picker's default while unbound).
    f32 GetGravity() const;
    // The bumper's up axis in the world.
    qCVec3 GetUpAxis() const;
    // The interaction position raised by the plane offset along the up axis.
    qCVec3 GetBumpPoint() const;
    // (factor x * up.x, 0, factor z * up.z).
    qCVec3 GetHorizontalVelocity() const;

    // The launch the bump state makes from these settings: the start velocity in target mode, and
    // the vertical speed that tops out at height above the bump point from a start dy above it.
    static f32 LaunchGravity(f32 gravity);
    static qCVec3 TargetModeVelocity(const qCVec3& offset, f32 flightTime, f32 gravity);
    static f32 HeightModeSpeed(f32 height, f32 dy, f32 gravity);

private:
    qCEntityCpntValuePickerRt m_oGravity;
    qCEntityCpntValuePickerRt m_oDebugDraw;
    qCEntityValueListeners m_oTargetModeListeners;
    qCEntityValueListeners m_oBoostedListeners;
    bool m_bBadFlightLogged = false;
};

class qCTkEntityCpntBumpableSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntBumpableSettings, 0x13BB74E3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCTkEntityCpntBumpableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oOnBumpedCpnt;
    qCEntityCpntPicker m_oAutoBumpStateCpnt;
    qCEntityCpntValuePicker m_oBoostValue;
};

class qCTkEntityCpntBumpable : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntBumpable, 0x13BB74E4u)

public:
    static constexpr u32 kGravityValueId = 0x13BB74F0u;
    static constexpr u32 kBumpPointValueId = 0x13BC63C3u;
    static constexpr u32 kTargetModeValueId = 0x13C59D8Cu;
    static constexpr u32 kTargetOffsetValueId = 0x13BCA6A3u;
    static constexpr u32 kFlightTimeValueId = 0x13C05BE3u;
    static constexpr u32 kBumpFlagValueId = 0x14C5B0E4u;
    static constexpr u32 kHeightValueId = 0x13C4C97Eu;
    static constexpr u32 kHorizontalVelocityValueId = 0x13C4C990u;
    // Above the bump plane, a chained jump is still bumped within this height.
    static constexpr f32 kChainedJumpTolerance = 0.75f;

    qCTkEntityCpntBumpable() = default;
    qCTkEntityCpntBumpable(const qCTkEntityCpntBumpable& other) : qCTkEntityCpntInteractible(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Only bumpers, only at or below their bump plane (within the tolerance); then the launch
    // values and the on-bumped call.
    bool OnInteract(qITkInteractor& interactor) override;
    // The on-bumped component, and the end of a splash jump in progress.
    virtual void OnBumped();
    // Boosted by the boost value, or while the auto-bump state is active.
    bool IsBoosted() const;

private:
    const qCTkEntityCpntBumpableSettings* GetBumpableSettings() const
    {
        return static_cast<const qCTkEntityCpntBumpableSettings*>(m_pSettings);
    }

    qIEntityCpnt* m_pOnBumped = nullptr;
    qIEntityCpnt* m_pAutoBumpState = nullptr;
    qCEntityCpntValuePickerRt m_oBoost;
    qCEntityValueListeners m_aoListeners[8];
};

class qCTkEntityCpntSpinBumperSettings : public qCTkEntityCpntInteractorSettings
{
    Q_META_CLASS(qCTkEntityCpntSpinBumperSettings, 0x13BC7951u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntSpinBumperSettings() { m_oOnSpinBumpCpnt.m_pOwner = this; }
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oOnSpinBumpCpnt;
    f32 m_fPlaneOffset = 0.0f;
};

class qCTkEntityCpntSpinBumper : public qCTkEntityCpntInteractor
{
    Q_META_CLASS(qCTkEntityCpntSpinBumper, 0x13BC7952u)

public:
    qCTkEntityCpntSpinBumper() = default;
    qCTkEntityCpntSpinBumper(const qCTkEntityCpntSpinBumper& other) : qCTkEntityCpntInteractor(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // The interactor's interaction, then the candidate asked once more (its answer ignored).
    void Interact(qITkInteractible& interactible) override;

    // The interaction position raised by the plane offset along the world vertical.
    qCVec3 GetBumpPoint() const;
    qCVec3 GetUpAxis() const;
    qIEntityCpnt* GetOnSpinBumpCpnt() const { return m_pOnSpinBump; }

private:
    qIEntityCpnt* m_pOnSpinBump = nullptr;
};

class qCTkEntityCpntSpinBumpableSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntSpinBumpableSettings, 0x13BC7953u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntSpinBumpableSettings() { m_oOnSpinBumpedCpnt.m_pOwner = this; }
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oOnSpinBumpedCpnt;
};

class qCTkEntityCpntSpinBumpable : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntSpinBumpable, 0x13BC7954u)

public:
    static constexpr u32 kBumpPointValueId = 0x13BC7962u;

    qCTkEntityCpntSpinBumpable() = default;
    qCTkEntityCpntSpinBumpable(const qCTkEntityCpntSpinBumpable& other) : qCTkEntityCpntInteractible(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    bool OnInteract(qITkInteractor& interactor) override;
    virtual void OnSpinBumped();

private:
    qIEntityCpnt* m_pOnSpinBumped = nullptr;
    qCEntityValueListeners m_oBumpPointListeners;
};

class qCTkEntityCpntAutoBumpableSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntAutoBumpableSettings, 0x141DFA31u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntAutoBumpableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oEnabledValue;
};

class qCTkEntityCpntAutoBumpable : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntAutoBumpable, 0x141DFA32u)

public:
    static constexpr u32 kTargetValueId = 0x141DFA3Fu;

    qCTkEntityCpntAutoBumpable() = default;
    qCTkEntityCpntAutoBumpable(const qCTkEntityCpntAutoBumpable& other) : qCTkEntityCpntInteractible(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Any interactor while enabled: its position is published before the delay test.
    bool OnInteract(qITkInteractor& interactor) override;

private:
    qCEntityCpntValuePickerRt m_oEnabled;
    qCEntityValueListeners m_oTargetListeners;
};
