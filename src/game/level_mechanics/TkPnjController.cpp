/*
 * Keeps a villager's body type, the values its movement follows, and the decision whether gravity
 * acts on it. Setters push values to the listener lists that GetValueListeners hands out;
 * activation publishes the first ones and a teleport republishes the targets. PostUpdate measures
 * the turning speed and watches for ground. Loss of ground and ChangeHold feed one counter, and
 * UpdateGravity switches gravity on only while that counter is zero, so every hold must be matched
 * by exactly one release.
 */
#include "game/level_mechanics/TkPnjController.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillPnjControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Pnj controller"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntPnjControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
    // Stored by Serialize, not by member id: the ids are drawn.
    using C = qCTkEntityCpntPnjControllerSettings;
    SetPendingMemberGroup("0 - Settings"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oMainStateMachine, 0);
    Q_META_ATTRIBUTE(meta, C, m_oTopBodyStateMachine, 0);
    SetPendingMemberGroup(""_qs);
}

qCTkGameScene* PnjScene(const qCEntity* entity)
{
    // Null for a missing entity and also for a scene of another class, so callers test the result.
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPnjControllerSettings, qCTkEntityCpntBaseControllerSettings,
                      MetaClassOption_NoCopy, &FillPnjControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPnjController, qCTkEntityCpntBaseController, MetaClassOption_None, nullptr)

qCTkEntityCpntPnjControllerSettings::qCTkEntityCpntPnjControllerSettings()
{
    m_oMainStateMachine.m_pRequiredClass = qCEntityCpntEnhancedStateMachineSettings::GetStaticMetaClass();
    m_oMainStateMachine.m_bAcceptAny = true;
    m_oTopBodyStateMachine.m_pRequiredClass = qCEntityCpntEnhancedStateMachineSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntPnjControllerSettings::Serialize(qISerializer& s)
{
    return qCTkEntityCpntBaseControllerSettings::Serialize(s) && s.SerializeObject(m_oMainStateMachine, "") &&
           s.SerializeObject(m_oTopBodyStateMachine, "");
}

const qIMetaClass* qCTkEntityCpntPnjControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPnjController::s_pMetaClass;
}

qCTkEntityCpntPnjController::~qCTkEntityCpntPnjController()
{
    // The teleport listener outlives deactivation, so it has to be taken off here; otherwise the
    // entity would keep a delegate to a destroyed controller. The scene list is left only if
    // m_bListed says it was joined.
    LeaveTeleports();
    if (m_bListed)
        if (qCTkGameScene* scene = PnjScene(m_pEntity))
            scene->GetPnjControllers().Remove(this);
}

qCVec3 qCTkEntityCpntPnjController::Facing(const qCQuaternion& q)
{
    // Third column of the rotation matrix, valid for a unit quaternion. The identity gives (0, 0,
    // 1); a quarter turn about y, (0, 0.7071, 0, 0.7071), gives (1, 0, 0).
    return qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW), 2.0f * (q.m_fY * q.m_fZ - q.m_fX * q.m_fW),
                  1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
}

void qCTkEntityCpntPnjController::ResolveLinks()
{
    qCTkEntityCpntBaseController::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntPnjControllerSettings*>(m_pSettings);
    if (settings && m_pEntity)
    {
        m_pMainStateMachine = static_cast<qCEntityCpntEnhancedStateMachine*>(
            settings->m_oMainStateMachine.PickOfType(m_pEntity, qCEntityCpntEnhancedStateMachine::s_pMetaClass));
        m_pTopBodyStateMachine = static_cast<qCEntityCpntEnhancedStateMachine*>(
            settings->m_oTopBodyStateMachine.PickOfType(m_pEntity, qCEntityCpntEnhancedStateMachine::s_pMetaClass));
    }
    // Cleared first so that resolving again cannot keep a stale pointer. The entity's first
    // component of this class or a derived one is taken; with none, the ground check and the
    // gravity switch are skipped.
    m_pCharacterPhysic = nullptr;
    if (m_pEntity)
        for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
            if (cpnt->GetMetaClass()->IsKindOf(qCTkEntityCpntCharacterPhysic::s_pMetaClass))
            {
                m_pCharacterPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(cpnt);
                break;
            }
}

void qCTkEntityCpntPnjController::UnresolveLinks()
{
    m_pMainStateMachine = nullptr;
    m_pTopBodyStateMachine = nullptr;
    m_pCharacterPhysic = nullptr;
    qCTkEntityCpntBaseController::UnresolveLinks();
}

void qCTkEntityCpntPnjController::BindPersistentData()
{
    qCTkEntityCpntBaseController::BindPersistentData();
    m_v3LastPosition = qCVec3(0.0f, 0.0f, 0.0f);
    // Binding puts the type back to the one in the settings, dropping whatever SetCharacterType
    // stored before.
    if (const qCTkEntityCpntBaseControllerSettings* settings = GetBaseSettings())
        m_eCurrentCharacterType = settings->m_eCharacterType;
}

qCEntityValueListeners* qCTkEntityCpntPnjController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kSpeedValueId: return &m_vSpeedListeners;
    case kTargetPositionValueId: return &m_vTargetPositionListeners;
    case kTargetDirectionValueId: return &m_vTargetDirectionListeners;
    default: return qCTkEntityCpntBaseController::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntPnjController::OnActivate()
{
    qCTkEntityCpntBaseController::OnActivate();
    // m_bListed keeps a repeated activation from entering the controller twice in the scene's
    // list.
    if (qCTkGameScene* scene = PnjScene(m_pEntity); scene && !m_bListed)
    {
        scene->GetPnjControllers().Append(this);
        m_bListed = true;
    }
    TkPublish(m_vSpeedListeners, TkFloatValue(5.0f));
    if (!m_pEntity)
        return;
    // Starting with its own position and facing as targets, the villager has nowhere to go until
    // someone sets others.
    SetTargetPosition(m_pEntity->GetPosition());
    SetTargetDirection(Facing(m_pEntity->GetRotation()));
    if (!m_bTeleportJoined)
    {
        m_pEntity->m_vTeleportListeners.Append(
            qCEntity::EntityListener::FromMember<&qCTkEntityCpntPnjController::OnPnjTeleported>(this));
        m_bTeleportJoined = true;
    }
}

void qCTkEntityCpntPnjController::OnDeactivate()
{
    if (m_bListed)
        if (qCTkGameScene* scene = PnjScene(m_pEntity))
            scene->GetPnjControllers().Remove(this);
    // Cleared even when no scene was found, so that the next activation joins the list again.
    m_bListed = false;
    // The teleport listener stays (joined once): an inactive villager's targets follow it too.
    qCTkEntityCpntBaseController::OnDeactivate();
}

void qCTkEntityCpntPnjController::LeaveTeleports()
{
    // An equal delegate, built anew from the same method and object, identifies the entry to
    // remove.
    if (m_bTeleportJoined && m_pEntity)
        RemoveFirstDelegate(m_pEntity->m_vTeleportListeners,
                            qCEntity::EntityListener::FromMember<&qCTkEntityCpntPnjController::OnPnjTeleported>(this));
    m_bTeleportJoined = false;
}

bool qCTkEntityCpntPnjController::IsTurning() const
{
    return std::fabs(m_fAngularSpeed) > kTurningSpeed;
}

void qCTkEntityCpntPnjController::PostUpdate(const qSTime& time)
{
    qCTkEntityCpntBaseController::PostUpdate(time);
    if (!m_pEntity)
        return;
    const f32 dt = time.m_fElapsed;
    // A step of zero length would divide by zero below; the last measured speed then stands.
    if (dt != 0.0f)
    {
        m_v3LastPosition = m_pEntity->GetPosition();
        const qCQuaternion q = m_pEntity->GetRotation();
        const f32 dot = q.m_fX * m_qLastRotation.m_fX + q.m_fY * m_qLastRotation.m_fY +
                        q.m_fZ * m_qLastRotation.m_fZ + q.m_fW * m_qLastRotation.m_fW;
        // The dot product of two unit quaternions is the cosine of half the angle between them,
        // hence the factor 2. A turn of 0.01 rad within 1/60 s gives 0.6 rad/s, above
        // kTurningSpeed. Without the clamp, a dot rounded just above 1 would make acos return NaN.
        m_fAngularSpeed = 2.0f * std::acos(std::clamp(dot, -1.0f, 1.0f)) / dt;
        m_qLastRotation = q;
    }
    if (!m_pCharacterPhysic)
        return;
    const bool found = m_pCharacterPhysic->m_fGroundDistance != qCTkEntityCpntCharacterPhysic::kNoDistance;
    // Only a change of ground state may touch the counter; counting on each update would make it
    // drift.
    if (found == m_bGrounded)
        return;
    m_bGrounded = found;
    // Ground loss is one more reason to hold. Traced: ground lost 0 to 1, placed on a spot 1 to 2,
    // ground found 2 to 1, released 1 to 0, and only then does gravity return.
    m_iHoldCount += found ? -1 : 1;
    UpdateGravity();
}

void qCTkEntityCpntPnjController::UpdateGravity()
{
    // Without a character physic the count is still kept, but no switch is set.
    if (m_pCharacterPhysic)
        m_pCharacterPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, m_iHoldCount == 0);
}

void qCTkEntityCpntPnjController::ChangeHold(bool release)
{
    m_iHoldCount += release ? -1 : 1;
    UpdateGravity();
}

void qCTkEntityCpntPnjController::SetCharacterType(u32 type)
{
    if (type == m_eCurrentCharacterType)
        return;
    // Stored before the respawn, so GetCharacterType already answers with the new type while the
    // body is being replaced.
    m_eCurrentCharacterType = type;
    RespawnVisual();
}

void qCTkEntityCpntPnjController::OnPnjTeleported(qCEntity* entity)
{
    if (!entity)
        return;
    // Without new targets, the movement components would lead the villager back to where it was
    // headed before the teleport.
    SetTargetPosition(entity->GetPosition());
    SetTargetDirection(Facing(entity->GetRotation()));
}

void qCTkEntityCpntPnjController::SetSpeed(f32 speed)
{
    m_fSpeed = speed;
    TkPublish(m_vSpeedListeners, TkFloatValue(speed));
}

void qCTkEntityCpntPnjController::SetTargetPosition(const qCVec3& position)
{
    TkPublish(m_vTargetPositionListeners, qCEntityValueUnion(position));
}

void qCTkEntityCpntPnjController::SetTargetDirection(const qCVec3& direction)
{
    // Only the height is removed, the length is not restored: (0.6, 0.5, 0.8) becomes (0.6, 0,
    // 0.8), and a vertical direction becomes zero.
    m_v3TargetDirection = qCVec3(direction.m_fX, 0.0f, direction.m_fZ);
    TkPublish(m_vTargetDirectionListeners, qCEntityValueUnion(m_v3TargetDirection));
}
