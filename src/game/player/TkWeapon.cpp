#include "game/player/TkWeapon.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game/player/TkBullet.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillWeaponSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Weapon"_qs);
    metaClass->SetVersion(qCTkEntityCpntWeaponSettings::kVersionMajor, qCTkEntityCpntWeaponSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

constexpr f32 kTwoPi = 6.2831853f;

qCVec3 Normalised(const qCVec3& v)
{
    const f32 length = std::sqrt(v.Dot(v));
    return length > 0.0f ? v * (1.0f / length) : v;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntWeaponSettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy,
                      &FillWeaponSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntWeapon, qITkEntityCpntAbility, MetaClassOption_None, nullptr)

qCTkEntityCpntWeaponSettings::qCTkEntityCpntWeaponSettings()
    : m_oLockCpnt(this), m_oSpread(this, TkFloatValue(0.3926991f), true)
{
}

bool qCTkEntityCpntWeaponSettings::Serialize(qISerializer& s)
{
    return qITkEntityCpntAbilitySettings::Serialize(s) && s.SerializeFloat(m_fFireRate, "") &&
           s.SerializeBool(m_bInheritVelocity, "") && s.SerializeBool(m_bStartOnActivation, "") &&
           m_oNormalBullet.Serialize(s) && m_oUpgradedBullet.Serialize(s) &&
           s.SerializeFloat(m_fMaxAssistanceAngle, "") && s.SerializeFloat(m_v3RotationOffset.m_fX, "") &&
           s.SerializeFloat(m_v3RotationOffset.m_fY, "") && s.SerializeFloat(m_v3RotationOffset.m_fZ, "") &&
           s.SerializeObject(m_oLockCpnt, "") && s.SerializeObject(m_oSpread, "");
}

const qIMetaClass* qCTkEntityCpntWeaponSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntWeapon::s_pMetaClass;
}

void qCTkEntityCpntWeapon::ResolveLinks()
{
    qITkEntityCpntAbility::ResolveLinks();
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings || !m_pEntity)
        return;
    m_oSpawner.SetScene(m_pEntity->GetScene());
    m_pLockCpnt = settings->m_oLockCpnt.Pick(m_pEntity);
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_oSpread.Bind(m_pEntity, settings->m_oSpread);
}

void qCTkEntityCpntWeapon::UnresolveLinks()
{
    m_oSpawner.DespawnAll();
    m_oSpawner.SetScene(nullptr);
    m_pLockCpnt = nullptr;
    m_pPhysic = nullptr;
    m_oSpread.Unbind();
    qITkEntityCpntAbility::UnresolveLinks();
}

void qCTkEntityCpntWeapon::BindPersistentData()
{
    qITkEntityCpntAbility::BindPersistentData();
    m_fNextShotTime = 0.0f;
}

void qCTkEntityCpntWeapon::UnbindPersistentData()
{
    m_oSpawner.DespawnAll();
    qITkEntityCpntAbility::UnbindPersistentData();
}

qCEntityValueListeners* qCTkEntityCpntWeapon::GetValueListeners(u32 valueId)
{
    if (valueId == kAimDirectionValueId)
        return &m_vAimDirectionListeners;
    if (valueId == kTargetPositionValueId)
        return &m_vTargetPositionListeners;
    return qITkEntityCpntAbility::GetValueListeners(valueId);
}

void qCTkEntityCpntWeapon::Use(f32 input, const qSTime& time)
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings || input == 0.0f || !(settings->m_fFireRate > 0.0f))
    {
        m_bFiring = false;
        return;
    }
    const f32 now = time.m_fTotal;
    const f32 interval = 1.0f / (std::fabs(input) * settings->m_fFireRate);
    if (!m_bFiring)
        m_fNextShotTime = now - interval;
    else
        m_fNextShotTime = std::max(m_fNextShotTime, now - 10.0f * interval);
    while (m_fNextShotTime < now)
    {
        Fire();
        m_fNextShotTime += interval;
    }
    m_bFiring = true;
}

qCQuaternion qCTkEntityCpntWeapon::ComputeShotRotation(const qCQuaternion& base, const qCVec3& spawnPosition,
                                                       const qCVec3* target, f32 maxAngle, f32 spread, u32 r1, u32 r2,
                                                       const qCVec3& up)
{
    qCQuaternion assisted = base;
    if (target)
    {
        const qCVec3 f = base.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        const qCVec3 t = *target - spawnPosition;
        const f32 lengths = std::sqrt(f.Dot(f) * t.Dot(t));
        const f32 angle = lengths > 1e-7f ? std::acos(std::clamp(f.Dot(t) / lengths, -1.0f, 1.0f)) : 0.0f;
        const qCVec3 axis = f.Cross(t);
        if (angle > 0.0f && axis.Dot(axis) > 0.0f)
        {
            qCQuaternion turn;
            turn.SetFromAxisAngle(std::min(angle, maxAngle), Normalised(axis));
            assisted.SetProduct(base, turn);
        }
    }
    const f32 a = static_cast<f32>(r1 % 1000u) * 0.001f * kTwoPi + 1e-7f;
    const f32 p = static_cast<f32>(r2 % 1000u) * 0.001f * (spread - 1e-7f) + 1e-7f;
    const f32 h = std::atan(p);
    const qCVec3 direction = Normalised(assisted.Rotate(qCVec3(std::cos(a), std::sin(a), 1.0f / h)));
    qCQuaternion shot;
    shot.SetLookRotation(direction, up);
    return shot;
}

void qCTkEntityCpntWeapon::Fire()
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings || !m_pEntity)
        return;
    qCMatrix4 barrel;
    GetBarrelMatrix(barrel);
    qCEntitySpawnData data;
    data.m_v3Position = barrel.GetTranslation();
    qCQuaternion offset;
    offset.SetFromEuler(settings->m_v3RotationOffset);
    qCQuaternion base;
    base.SetProduct(offset, m_pEntity->GetRotation());
    const qCVec3 targetPosition = m_pTarget ? m_pTarget->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    const u32 r1 = qRand();
    const u32 r2 = qRand();
    // The barrel's up axis: its forward would leave the look rotation undefined.
    qCVec3 up = barrel.GetRow(1);
    if (up.Dot(up) <= 0.0f)
        up = qCVec3(0.0f, 1.0f, 0.0f);
    data.m_qRotation = ComputeShotRotation(base, data.m_v3Position, m_pTarget ? &targetPosition : nullptr,
                                           settings->m_fMaxAssistanceAngle, m_oSpread.GetValue().GetFloat(), r1, r2,
                                           Normalised(up));
    m_qLastShot = data.m_qRotation;
    ++m_uShots;
    if (m_pTarget)
    {
        TkPublish(m_vTargetPositionListeners, qCEntityValueUnion(targetPosition));
        TkPublish(m_vAimDirectionListeners, qCEntityValueUnion(data.m_qRotation.Rotate(qCVec3(0.0f, 0.0f, 1.0f))));
    }
    else
        qIEntityCpnt::DeactivateCpnt(nullptr, m_pLockCpnt);
    auto* bullet = static_cast<qCEntitySettingsGo*>(
        const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oNormalBullet).Get(GoPtrReason_Other));
    if (!bullet)
        return;
    auto* entity = dynamic_cast<qCEntity*>(m_oSpawner.Spawn(bullet->GetSettings(), data));
    if (!entity || !settings->m_bInheritVelocity || !m_pPhysic)
        return;
    if (qIEntityCpnt* cpnt = entity->FindCpnt(qCTkEntityCpntBullet::s_pMetaClass))
        static_cast<qCTkEntityCpntBullet*>(cpnt)->AddVelocity(m_pPhysic->GetAverageVelocity());
}
