// The Ocumaw: a creature whose eye is an entity of its own that the hero can vacuum, catch and
// throw. The eye manager on the creature spawns the eye, publishes where it is, bends a chain of
// the creature's bones towards it and, while the hero's vacuum holds it, tethers the hero within
// a radius and turns the creature to face them; a hurt or death of the holder breaks the hold.
// The eye follows a point above the creature unless it is vacuumed, caught or thrown.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"

class qCEntityCpnt3dGraphicObject;
class qCEntityCpntAnimatedBoneController;
class qCEntityCpntEntitySpawner;
class qCTkEntityCpntAspirable;
class qCTkEntityCpntOcumawEye;
class qCTkEntityCpntVacuum;
struct qSAnimWorldPose;

class qCTkEntityCpntOcumawEyeManagerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntOcumawEyeManagerSettings, 0x14308750u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCTkEntityCpntOcumawEyeManagerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oEyeSpawnerPicker;
    qCTEntityCpntValuePicker<bool> m_bEyeEnabledValuePicker{this, true};
    qCTEntityCpntValuePicker<f32> m_fEyeHeightValuePicker{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_fTetherRadiusValuePicker{this, 10.0f};
    qCEntityCpntPicker m_oOnHolderHitCpntPicker;
    qCEntity3dNodeCpntLocatorSettings m_oEyeBoneLocator;
    qCTEntityCpntValuePicker<bool> m_bVacuumLockValuePicker{this, false};
};

class qCTkEntityCpntOcumawEyeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntOcumawEyeSettings, 0x1430874Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntOcumawEyeSettings() = default;
    // Stored order: aspired, eye lerp, distance snap (1.1), thrown (1.1), caught (1.2).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<bool> m_bIsAspiredValuePicker{this, false};
    qCTEntityCpntValuePicker<bool> m_bIsCaughtValuePicker{this, false};
    qCTEntityCpntValuePicker<bool> m_bIsThrownValuePicker{this, false};
    qCTEntityCpntValuePicker<f32> m_fEyeLerp{this, 0.3f};
    qCTEntityCpntValuePicker<f32> m_fDistanceSnap{this, 0.05f};
};

class qCTkEntityCpntOcumawEyeManager : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntOcumawEyeManager, 0x14308751u)

public:
    static constexpr u32 kHeldValueId = 0x0FD28685u;
    static constexpr u32 kMidpointValueId = 0x14321C30u;
    static constexpr u32 kDirectionValueId = 0x14321C31u;
    static constexpr u32 kDistanceValueId = 0x14321C32u;
    static constexpr u32 kTensionValueId = 0x14321C33u;
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntOcumawEyeManager() = default;
    qCTkEntityCpntOcumawEyeManager(const qCTkEntityCpntOcumawEyeManager& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntOcumawEyeManager() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qCTkEntityCpntOcumawEye* GetEye() const { return m_pEye; }
    qCTkEntityCpntAspirable* GetEyeAspirable() const { return m_pEyeAspirable; }
    qCTkEntityCpntVacuum* GetHolder() const { return m_pHolder; }
    qCEntityCpntAnimatedBoneController* GetBoneController() const { return m_pBoneController; }
    bool IsHeld() const { return m_bHeld; }
    f32 GetEyeHeight() const { return m_oEyeHeight.GetFloat(); }

    void _SpawnEye();
    void _ReleaseEye();
    void _SetHeld(bool held);
    void _AttachToHolder(qCTkEntityCpntVacuum* vacuum);
    void _DetachFromHolder(qCTkEntityCpntVacuum* vacuum);
    void _OnEyeEnabledChanged(const qCEntityValueUnion& value);
    void _DropEye();
    void _BendBonesToEye(qSAnimWorldPose& pose);
    static bool _VacuumPermission(void* manager);
    static bool _AimFilter(void* manager, qCTkEntityCpntVacuum& vacuum);

private:
    qCEntityCpnt3dGraphicObject* FindGraphic() const;
    void OnEyeLeft(qCEntity* entity);
    void OnHolderLeft(qCEntity* entity);
    void OnHolderHit(qIEntityCpnt* state);
    void LetEyeGo();

    qCEntityCpntEntitySpawner* m_pEyeSpawner = nullptr;
    qCTkEntityCpntOcumawEye* m_pEye = nullptr;
    qCTkEntityCpntAspirable* m_pEyeAspirable = nullptr;
    qCTkEntityCpntVacuum* m_pHolder = nullptr;
    qIEntityCpnt* m_pOnHolderHitCpnt = nullptr;
    qCEntityCpntAnimatedBoneController* m_pBoneController = nullptr;
    // The graphic object whose pose hooks hold the bend, while connected.
    qCEntityCpnt3dGraphicObject* m_pBentGraphic = nullptr;
    // The hurt and death states of the holder whose activation signals carry OnHolderHit.
    qIEntityCpnt* m_apHolderStates[2] = {};
    bool m_bHeld = false;
    // Held, midpoint, direction, distance, tension.
    qCEntityValueListeners m_avListeners[5];
    qCEntityCpntValuePickerRt m_oEyeEnabled;
    qCEntityCpntValuePickerRt m_oEyeHeight;
    qCEntityCpntValuePickerRt m_oTetherRadius;
    qCEntityCpntValuePickerRt m_oVacuumLock;
};

class qCTkEntityCpntOcumawEye : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntOcumawEye, 0x1430874Fu)

public:
    static constexpr u32 kEnabledValueId = 0x0FD28685u;
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntOcumawEye() = default;
    qCTkEntityCpntOcumawEye(const qCTkEntityCpntOcumawEye& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    qCTkEntityCpntOcumawEyeManager* GetManager() const { return m_pManager; }
    void SetManager(qCTkEntityCpntOcumawEyeManager* manager) { m_pManager = manager; }

    void _Follow(f32 elapsed);
    void _OnHoldStateChanged(const qCEntityValueUnion& value);

private:
    bool AnyHoldState() const;

    qCTkEntityCpntOcumawEyeManager* m_pManager = nullptr;
    bool m_bEnabled = true;
    qCEntityValueListeners m_vEnabledListeners;
    qCEntityCpntValuePickerRt m_oAspired;
    qCEntityCpntValuePickerRt m_oCaught;
    qCEntityCpntValuePickerRt m_oThrown;
    qCEntityCpntValuePickerRt m_oEyeLerp;
    qCEntityCpntValuePickerRt m_oDistanceSnap;
};

// The bend on its own: the bone, its parent and grandparent (a great-grandparent must exist) move
// towards the eye in the graphic object's frame given by world; the bone's descendants follow it.
// False, pose untouched, when the chain is incomplete.
bool TkBendBoneChain(qCTVector<qCMatrix4>& pose, const qCTVector<u32>& parents, i32 bone, const qCMatrix4& world,
                     const qCVec3& eye);
