/*
 * Runs the animation of a 3d graphic object either once per frame or, when a bound value asks for
 * it, in slices of a fixed maximum length. On activation the component replaces the base class's
 * animation steps with its own step in the post-update phase, at the same priority. Each slice
 * updates the pose, then the moving collision volumes, then the character's extracted motion.
 * After the last slice the physic sweeps the character's whole displacement once. The settings
 * supply the switch and the slice length, and still load from their older layouts.
 */
#include "game/player/TkGraphicObject.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "physics/CollisionVolume.h"

#include <algorithm>

namespace
{
// Passed to the settings' registration below. The version set here comes from the same constants
// that Serialize uses, so raising the minor version updates both.
void FillTkGraphicSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins 3d graphic object"_qs);
    metaClass->SetVersion(qCTkEntityCpnt3dGraphicObjectSettings::kVersionMajor,
                          qCTkEntityCpnt3dGraphicObjectSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
    metaClass->SetFlags(0x20001u, true);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpnt3dGraphicObjectSettings, qCEntityCpnt3dGraphicObjectSettings,
                      MetaClassOption_NoCopy, &FillTkGraphicSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpnt3dGraphicObject, qCEntityCpnt3dGraphicObject, MetaClassOption_NoCopy, nullptr)

qCTkEntityCpnt3dGraphicObjectSettings::qCTkEntityCpnt3dGraphicObjectSettings()
    : m_oFixedStepPicker(this, TkBoolValue(false), true)
{
}

// Fields are read in stored order, so a retired field must still be consumed or all that follows
// would be misread. Minor 0 holds one dropped bool; minor 1 holds the picker and a dropped
// integer; from minor 2 on it is the picker and the step length, which is also what saving writes.
// Fields absent from old data keep their defaults.
bool qCTkEntityCpnt3dGraphicObjectSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpnt3dGraphicObjectSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor == 0)
    {
        bool discarded = false;
        if (!s.SerializeBool(discarded, ""))
            return false;
    }
    if ((saving || minor >= 1) && !s.SerializeObject(m_oFixedStepPicker, ""))
        return false;
    if (!saving && minor == 1)
    {
        u32 discarded = 0;
        if (!s.SerializeUInt(discarded, ""))
            return false;
    }
    if ((saving || minor >= 2) && !s.SerializeFloat(m_fAnimStep, ""))
        return false;
    return true;
}

const qIMetaClass* qCTkEntityCpnt3dGraphicObjectSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpnt3dGraphicObject::s_pMetaClass;
}

void qCTkEntityCpnt3dGraphicObject::ResolveLinks()
{
    qCEntityCpnt3dGraphicObject::ResolveLinks();
    if (const qCTkEntityCpnt3dGraphicObjectSettings* settings = GetTkSettings(); settings && m_pEntity)
        m_oFixedStep.Bind(m_pEntity, settings->m_oFixedStepPicker);
}

void qCTkEntityCpnt3dGraphicObject::UnresolveLinks()
{
    // Unbound before the base class releases its links, the reverse of the order in ResolveLinks.
    m_oFixedStep.Unbind();
    qCEntityCpnt3dGraphicObject::UnresolveLinks();
}

void qCTkEntityCpnt3dGraphicObject::OnActivate()
{
    qCEntityCpnt3dGraphicObject::OnActivate();
    // The exchange happens only if the base class did register its steps. Leaving them in place
    // beside this one would animate the object twice per frame.
    if (AreAnimStepsRegistered())
    {
        _UnregisterAnimSteps(kAnimStepsPriority);
        RegisterTkStep();
    }
}

void qCTkEntityCpnt3dGraphicObject::OnDeactivate()
{
    UnregisterTkStep();
    qCEntityCpnt3dGraphicObject::OnDeactivate();
}

void qCTkEntityCpnt3dGraphicObject::Uninit()
{
    // Covers a component torn down without being deactivated; after a deactivation that removed
    // the step, the flag makes this call do nothing.
    UnregisterTkStep();
    qCEntityCpnt3dGraphicObject::Uninit();
}

void qCTkEntityCpnt3dGraphicObject::RegisterTkStep()
{
    qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate);
    // The flag prevents a second entry in the scheduler, which would run the update twice.
    if (!scheduler || m_bTkStepRegistered)
        return;
    using Step = qCTArrayScheduleStep<qCTkEntityCpnt3dGraphicObject, &qCTkEntityCpnt3dGraphicObject::_TkAnimUpdate>;
    scheduler->AddToArrayStep<Step>(this, {kAnimStepsPriority, kTypeId, false, 1});
    m_bTkStepRegistered = true;
}

void qCTkEntityCpnt3dGraphicObject::UnregisterTkStep()
{
    qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate);
    if (!scheduler || !m_bTkStepRegistered)
        return;
    // Priority and type id must match those given in RegisterTkStep, since they identify the step
    // to remove from.
    scheduler->RemoveFromArrayStep(this, {kAnimStepsPriority, kTypeId});
    m_bTkStepRegistered = false;
}

// Looks on this entity first, then at the controller its animator is bound to, which may belong to
// another entity. Returns null when neither is a character controller.
qCTkEntityCpntCharacterController* qCTkEntityCpnt3dGraphicObject::FindCharacterController() const
{
    if (!m_pEntity)
        return nullptr;
    if (qIEntityCpnt* own = m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass))
        return static_cast<qCTkEntityCpntCharacterController*>(own);
    auto* animator = static_cast<qCTkEntityCpntCharacterAnimator*>(
        m_pEntity->FindCpnt(qCTkEntityCpntCharacterAnimator::s_pMetaClass));
    qCTkEntityCpntBaseController* bound = animator ? animator->GetController() : nullptr;
    // The animator hands out the base controller type, so the kind is checked before the static
    // cast.
    if (bound && bound->GetMetaClass()->IsKindOf(qCTkEntityCpntCharacterController::s_pMetaClass))
        return static_cast<qCTkEntityCpntCharacterController*>(bound);
    return nullptr;
}

// The output is emptied first, so it never keeps volumes from an earlier call, even without an
// entity.
void qCTkEntityCpnt3dGraphicObject::CollectCollisionVolumes(qCTVector<qCEntityCpntCollisionVolume*>& out) const
{
    out.Clear();
    if (!m_pEntity)
        return;
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (cpnt && cpnt->GetMetaClass()->IsKindOf(qCEntityCpntCollisionVolume::s_pMetaClass))
            out.Append(static_cast<qCEntityCpntCollisionVolume*>(cpnt));
}

// Decided by the filter preset in the volume's settings; a volume without settings does not count.
bool qCTkEntityCpnt3dGraphicObject::IsMovingSolid(const qCEntityCpntCollisionVolume& volume)
{
    const qCEntityCpntCollisionVolumeSettings* settings = volume.GetVolumeSettings();
    return settings && settings->m_oFilter.m_iPresetId == i32(kMovingSolidFlagId);
}

void qCTkEntityCpnt3dGraphicObject::_TkAnimUpdate(const qSTime& time)
{
    const qCTkEntityCpnt3dGraphicObjectSettings* settings = GetTkSettings();
    if (!settings || !m_oFixedStep.GetValue().GetBool())
    {
        m_uLastSubSteps = 0;
        _AnimUpdateFull(this, time);
        return;
    }
    qCTkEntityCpntCharacterController* controller = FindCharacterController();
    qCEntity* character = controller ? controller->GetEntity() : nullptr;
    // Taken before any slice moves the character, as the start of the final sweep.
    const qCVec3 start = character ? character->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    qCTVector<qCEntityCpntCollisionVolume*> volumes;
    CollectCollisionVolumes(volumes);
    // A step of 0 or less would never end: one full step then.
    const f32 step = settings->m_fAnimStep > 0.0f ? settings->m_fAnimStep : time.m_fElapsed;
    f32 dt = time.m_fElapsed;
    qSTime slice = time;
    m_uLastSubSteps = 0;
    // The last slice takes what is left: 0.625 seconds with a step of 0.25 gives 0.25, 0.25 and
    // 0.125, so three sub-steps. With no elapsed time the loop does not run and the pose is left
    // alone.
    while (dt > 0.0f)
    {
        const f32 s = std::min(step, dt);
        slice.m_fElapsed = s;
        _AnimUpdateFull(this, slice);
        // Solids carried by the pose (a swinging arm, a shield) are where the pose put them
        // before anything moves against them in the next slice.
        for (qCEntityCpntCollisionVolume* volume : volumes)
            if (IsMovingSolid(*volume))
                volume->_UpdateGhostTransform();
        // The extracted motion is applied per slice with the slice's time, so it matches the pose
        // just computed.
        if (controller)
            controller->_ForwardExtractionPostUpdate(slice);
        ++m_uLastSubSteps;
        dt -= s;
        slice.m_fTotal += s;
    }
    // A character exists only if a controller was found, so the controller needs no test of its
    // own. The sweep covers the straight line from the start to the final position, not the path
    // of each slice.
    if (character && controller->GetPhysic())
        controller->GetPhysic()->SweepMove(start, character->GetPosition());
}
