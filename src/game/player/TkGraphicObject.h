// The game's 3D graphic component for animated characters: one array step that, when its picked
// Bool says so, runs the whole animation in fixed sub-steps, places the collision volumes the pose
// carries after each of them, and afterwards sweeps the player character's physic body along the
// move the animation gave it.
#pragma once

#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"

class qCEntityCpntCollisionVolume;
class qCTkEntityCpntCharacterController;

class qCTkEntityCpnt3dGraphicObjectSettings : public qCEntityCpnt3dGraphicObjectSettings
{
    Q_META_CLASS(qCTkEntityCpnt3dGraphicObjectSettings, 0x149F7C67u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpnt3dGraphicObjectSettings();

    // The base; data of 0 holds a discarded bool, 1 and later the fixed-step picker, data of 1 a
    // discarded u32, 2 and later the step.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntValuePicker m_oFixedStepPicker;
    f32 m_fAnimStep = 1.0f / 60.0f;
};

class qCTkEntityCpnt3dGraphicObject : public qCEntityCpnt3dGraphicObject
{
    Q_META_CLASS(qCTkEntityCpnt3dGraphicObject, 0x149F7C68u)

public:
    qCTkEntityCpnt3dGraphicObject() = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The engine component's activation, with its animation steps traded for this one.
    void OnActivate() override;
    void OnDeactivate() override;
    void Uninit() override;

    // The array step's member: the whole animation, in sub-steps when the picked Bool is true.
    void _TkAnimUpdate(const qSTime& time);
    bool IsTkStepRegistered() const { return m_bTkStepRegistered; }
    // Sub-steps the last update ran (0 for a plain full update).
    u32 GetLastSubSteps() const { return m_uLastSubSteps; }
    // The player's controller whose character this component shows: its own entity's, or the one
    // its character animator is bound to.
    qCTkEntityCpntCharacterController* FindCharacterController() const;
    // The physics flag of volumes that the animated pose carries: they are placed after every
    // animation sub-step.
    static constexpr u32 kMovingSolidFlagId = 0x1431E147u;
    static bool IsMovingSolid(const qCEntityCpntCollisionVolume& volume);
    // The entity's collision volumes, in component order.
    void CollectCollisionVolumes(qCTVector<qCEntityCpntCollisionVolume*>& out) const;

private:
    const qCTkEntityCpnt3dGraphicObjectSettings* GetTkSettings() const
    {
        return static_cast<const qCTkEntityCpnt3dGraphicObjectSettings*>(GetGraphicSettings());
    }
    void RegisterTkStep();
    void UnregisterTkStep();

    qCEntityCpntValuePickerRt m_oFixedStep;
    bool m_bTkStepRegistered = false;
    u32 m_uLastSubSteps = 0;
};
