/*
 * Steers a spawned entity along a list of points by publishing a direction and a speed. The patrol
 * path watches a spawner, and OnDrivenChanged looks up the controller on the entity it drives.
 * PostUpdate then compares that entity's position with the stored target, fires the reached
 * point's action, moves the index on and sends new values through the controller. The controller
 * passes them to its value listeners and keeps no copy. The path needs a driven entity, its
 * controller and at least one point; otherwise a step does nothing.
 */
#include "game/combat/TkMorvask.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkPathCommon.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

namespace
{
void FillMorvaskControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins MorvaskController"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillMvkPathPoint(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Path Point"_qs);
    // Serialize compares the stored minor version with the fields it expects, so the version
    // registered here must rise whenever a field is appended.
    metaClass->SetVersion(qCTkMvkPathPoint::kVersionMajor, qCTkMvkPathPoint::kVersionMinor);
}
void FillMorvaskPatrolPathSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Morvask Patrol Path"_qs);
    metaClass->SetVersion(qCTkEntityCpntMorvaskPatrolPathSettings::kVersionMajor,
                          qCTkEntityCpntMorvaskPatrolPathSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntMorvaskControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillMorvaskControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntMorvaskController, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkMvkPathPoint, qISerializable, MetaClassOption_None, &FillMvkPathPoint)
Q_META_CLASS_REGISTER(qCTkEntityCpntMorvaskPatrolPathSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillMorvaskPatrolPathSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntMorvaskPatrolPath, qIEntityCpnt, MetaClassOption_None, nullptr)

// The controller

bool qCTkEntityCpntMorvaskControllerSettings::Serialize(qISerializer& s)
{
    // Both pickers have the same type and no name, so swapping these calls would not fail on
    // existing data; it would silently exchange the two actions.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oSecondActionCpnt, "") &&
           s.SerializeObject(m_oFirstActionCpnt, "");
}

const qIMetaClass* qCTkEntityCpntMorvaskControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntMorvaskController::s_pMetaClass;
}

void qCTkEntityCpntMorvaskControllerSettings::LoadResources(qCEntitySettings* owner)
{
    m_oFirstActionCpnt.m_pOwner = this;
    m_oSecondActionCpnt.m_pOwner = this;
    qIEntityCpntSettings::LoadResources(owner);
}

void qCTkEntityCpntMorvaskController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntMorvaskControllerSettings*>(m_pSettings);
    // Either action may stay null, with or without settings; the Activate methods test for it.
    m_pFirstAction = settings ? settings->m_oFirstActionCpnt.Pick(m_pEntity) : nullptr;
    m_pSecondAction = settings ? settings->m_oSecondActionCpnt.Pick(m_pEntity) : nullptr;
}

void qCTkEntityCpntMorvaskController::UnresolveLinks()
{
    m_pFirstAction = nullptr;
    m_pSecondAction = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntMorvaskController::OnActivate()
{
    // Goes through the setters so that listeners are told to stop, rather than keeping the last
    // direction and speed they received.
    SetMoveDirection(qCVec3(0.0f, 0.0f, 0.0f));
    SetMoveSpeed(0.0f);
}

qCEntityValueListeners* qCTkEntityCpntMorvaskController::GetValueListeners(u32 valueId)
{
    // Each id must lead to the list its setter publishes to; other ids are left to the base class.
    switch (valueId)
    {
    case kDirectionValueId: return &m_vDirectionListeners;
    case kSpeedValueId: return &m_vSpeedListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntMorvaskController::SetMoveDirection(const qCVec3& direction)
{
    TkPublish(m_vDirectionListeners, qCEntityValueUnion(direction));
}

void qCTkEntityCpntMorvaskController::SetMoveSpeed(f32 speed)
{
    TkPublish(m_vSpeedListeners, TkFloatValue(speed));
}

void qCTkEntityCpntMorvaskController::ActivateFirstAction()
{
    if (m_pFirstAction)
        m_pFirstAction->Activate();
}

void qCTkEntityCpntMorvaskController::ActivateSecondAction()
{
    if (m_pSecondAction)
        m_pSecondAction->Activate();
}

// The path

bool qCTkMvkPathPoint::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !TkSerializePose(s, m_qRotation, m_v3Position))
        return false;
    // Data stored with minor 0 ends after the pose, so reading goes no further and both flags keep
    // their default of false.
    return StoredMinor(s, *s_pMetaClass) < 1 ||
           (s.SerializeBool(m_bFirstAction, "") && s.SerializeBool(m_bSecondAction, ""));
}

bool qCTkEntityCpntMorvaskPatrolPathSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Later fields are appended and guarded by the minor version: 0 holds points, speed and loop,
    // 1 adds the spawner, 2 adds the start point. Data of minor 1 therefore reads the spawner and
    // leaves m_uStartPoint at 0.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!TkSerializeOwnedPoints(s, m_vpPoints, "a Morvask patrol path's points") ||
        !s.SerializeFloat(m_fSpeed, "") || !s.SerializeBool(m_bLoop, ""))
        return false;
    if (minor >= 1 && !m_oSpawner.Serialize(s))
        return false;
    return minor < 2 || s.SerializeUInt(m_uStartPoint, "");
}

const qIMetaClass* qCTkEntityCpntMorvaskPatrolPathSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntMorvaskPatrolPath::s_pMetaClass;
}

void qCTkEntityCpntMorvaskPatrolPath::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCTkEntityCpntMorvaskPatrolPathSettings* settings = GetPathSettings();
    // The cast is unchecked, so the picked target has to be a spawner object. Missing settings
    // pass null to Watch.
    Watch(settings ? static_cast<qCEntitySpawnerGo*>(settings->m_oSpawner.GetTarget()) : nullptr);
}

void qCTkEntityCpntMorvaskPatrolPath::OnDrivenChanged()
{
    // Looked up when the driven entity changes, which spares PostUpdate a search at each step.
    // With no driven entity it becomes null, so a former entity's controller is not kept.
    m_pController = m_pDriven ? static_cast<qCTkEntityCpntMorvaskController*>(
                                    m_pDriven->FindCpnt(qCTkEntityCpntMorvaskController::s_pMetaClass))
                              : nullptr;
}

void qCTkEntityCpntMorvaskPatrolPath::OnActivate()
{
    const qCTkEntityCpntMorvaskPatrolPathSettings* settings = GetPathSettings();
    const u32 m = settings ? settings->m_vpPoints.GetCount() : 0u;
    // The modulo keeps any stored start inside the list: start 7 with 5 points begins at index 2.
    // The test on m avoids a division by zero when the path is empty.
    m_uCurrentIndex = m ? settings->m_uStartPoint % m : 0u;
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntMorvaskPatrolPath::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntMorvaskPatrolPath::PostUpdate(const qSTime& time)
{
    (void)time;
    const qCTkEntityCpntMorvaskPatrolPathSettings* settings = GetPathSettings();
    const u32 m = settings ? settings->m_vpPoints.GetCount() : 0u;
    // Checked at each step, since the driven entity can change while the path is active.
    if (!m_pController || !m_pDriven || m == 0)
        return;
    const qCVec3 p = m_pDriven->GetPosition();
    // The distance is squared, so a point counts as reached within 1 unit horizontally. The target
    // compared is the one stored at the end of the previous step.
    if (TkHorizontalSquaredDistance(m_v3Target, p) < 1.0f)
    {
        // Read before the index advances, so the flags belong to the point being left, not to the
        // next one.
        const qCTkMvkPathPoint& point = *settings->m_vpPoints[m_uCurrentIndex];
        if (point.m_bFirstAction && point.m_bSecondAction)
        {
            // A point marked for both actions fires just one, picked at random; a draw of exactly
            // 0.5 goes to the first.
            if (qRandFraction1000() > 0.5f)
                m_pController->ActivateSecondAction();
            else
                m_pController->ActivateFirstAction();
        }
        else if (point.m_bSecondAction)
            m_pController->ActivateSecondAction();
        else if (point.m_bFirstAction)
            m_pController->ActivateFirstAction();
        // Takes the point count and the loop flag to choose the next index, with m_bForward
        // carrying the travel direction between calls.
        TkAdvancePathIndex(m_uCurrentIndex, m_bForward, m, settings->m_bLoop);
    }
    // Refreshed even when no point was reached, so the direction is worked out again from the
    // entity's current position and corrects any drift.
    m_v3Target = settings->m_vpPoints[m_uCurrentIndex]->m_v3Position;
    qCVec3 d = m_v3Target - p;
    // Reduces the offset to a direction, leaving the pace to the speed published separately. The
    // offset includes height, unlike the reach test.
    d.Normalize();
    m_pController->SetMoveDirection(d);
    m_pController->SetMoveSpeed(settings->m_fSpeed);
}
