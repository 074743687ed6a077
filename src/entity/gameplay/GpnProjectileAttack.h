// The point-network projectile attack: every step a moving projectile entity sweeps the segment
// from its previous position to its current one, finds the point-network nodes within the attack
// width, hits their entities nearest first (each once per activation) and stops at a node that
// passes the collision filter, or at a physics obstacle that one ray along the segment finds.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "entity/GpnIdPicker.h"
#include "game_framework/navigation/Gpn.h"
#include "game_framework/physics/PhysicFlags.h"

#include <vector>

class qCBasicDamage;
class qCEntityCpntBasicDamage;

class qCEntityCpntGpnProjectileAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnProjectileAttackSettings, 0x12241FF6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntGpnProjectileAttackSettings();

    // Positional: detection flag from minor 5, an old locator at minor 0, the physics filter from
    // minor 3, the collision filter and its picker from 2, the last two pickers from 4. Older data
    // whose hit filter names network 0 loads with detection off.
    bool Serialize(qISerializer& s) override;
    // Files of the ray attack read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<f32> m_oAttackWidth{this, 0.0f};
    bool m_bIgnoreGpnRadius = false;
    bool m_bActivateGpnDetection = true;
    qCEntityCpntPicker m_oDamageSettingsCpnt{this};
    qCGpnFilter m_oGpnFilter;
    qCEntityCpntPicker m_oActivateOnHitCpnt{this};
    qCEntityCpntPicker m_oCollisionDamageSettingsCpnt{this};
    qCGpnFilter m_oGpnCollisionFilter;
    qCEntityCpntPicker m_oActivateOnGpnCollisionCpnt{this};
    qCPhysicFilter m_oPhysicCollisionFilter;
    qCEntityCpntPicker m_oActivateOnPhysicCollisionCpnt{this};
};

class qCEntityCpntGpnProjectileAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGpnProjectileAttack, 0x12241FFAu)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kHitPositionValueId = 0x0FF0DBECu;
    static constexpr u32 kHitNormalValueId = 0x0FF0DBE9u;

    qCEntityCpntGpnProjectileAttack() = default;
    // The copy holds no network and no hit entities.
    qCEntityCpntGpnProjectileAttack(const qCEntityCpntGpnProjectileAttack& other);

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // With the settings' debug switch: the last swept segment in red, a line without width, else
    // the strip's outline.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // One sweep from from to to over the nodes found along it.
    void _DamageAllHittableGpnInLine(const qCVec3& from, const qCVec3& to, qCTVector<qCGpn*>& nodes);

    const std::vector<qCEntity*>& GetHitEntities() const { return m_vHitEntities; }
    const qCGpnInLineTraverser& GetTraverser() const { return m_oTraverser; }

private:
    const qCEntityCpntGpnProjectileAttackSettings* GetAttackSettings() const
    {
        return static_cast<const qCEntityCpntGpnProjectileAttackSettings*>(m_pSettings);
    }
    // Every node the line finds is a candidate: the flag tester has selected them.
    static bool AcceptEveryNode(void* context, const qCGpn* node);
    void Hit(qCEntity* target, qCEntityCpntBasicDamage* damageCpnt, qCBasicDamage* damage, const qCVec3& point,
             const qCVec3& normal, const qCMatrix4& transform);

    qCEntityCpntValuePickerRt m_oAttackWidth;
    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qCEntityCpntBasicDamage* m_pCollisionDamageCpnt = nullptr;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
    qIEntityCpnt* m_pOnGpnCollisionCpnt = nullptr;
    qIEntityCpnt* m_pOnPhysicCollisionCpnt = nullptr;
    qCGpnInLineTraverser m_oTraverser;
    qCGpnFlagTester m_oCollisionTester;
    qCEntityValueListeners m_vHitPositionListeners;
    qCEntityValueListeners m_vHitNormalListeners;
    std::vector<qCEntity*> m_vHitEntities;
};
