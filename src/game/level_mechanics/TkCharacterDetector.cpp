/*
 * Turns the player's position into an inside state, target activations and a direction value.
 * ResolveLinks must have picked the targets and bound the locator before OnActivate registers the
 * step update; StepUpdate then finds the player and hands the position to Detect. m_bInside
 * carries the last answer from one test to the next, so the targets react to a change and not to a
 * state. DebugDraw uses the same locator matrix as Detect, so the drawn shape matches the tested
 * one.
 */
#include "game/level_mechanics/TkCharacterDetector.h"

#include "entity/Entity.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillDetectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Character Detector"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntCharacterDetectorSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterDetectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDetectorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterDetector, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntCharacterDetectorSettings::qCTkEntityCpntCharacterDetectorSettings()
{
    m_oLocator.SetOwner(this);
}

bool qCTkEntityCpntCharacterDetectorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Fields added after minor 0 are read only if the stored version has them, and in this fixed
    // order. Data of minor 1, for example, ends after the locator, so both bools keep the values
    // they had.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oEnterTarget, "") || !m_oShape.Serialize(s) || !s.SerializeObject(m_oFollowTarget, ""))
        return false;
    if (v >= 1 && !s.SerializeObject(m_oLocator, ""))
        return false;
    // Repeats what the constructor did, so the locator points at these settings whatever the read
    // left in it.
    if (!s.IsSaving() && v >= 1)
        m_oLocator.SetOwner(this);
    return (v < 2 || s.SerializeBool(m_bDebugDraw, "")) && (v < 3 || s.SerializeBool(m_bDetectorFlag, ""));
}

const qIMetaClass* qCTkEntityCpntCharacterDetectorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCharacterDetector::s_pMetaClass;
}

void qCTkEntityCpntCharacterDetectorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
}

void qCTkEntityCpntCharacterDetectorSettings::UnloadResources()
{
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntCharacterDetector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntCharacterDetectorSettings* settings = GetDetectorSettings();
    if (!settings || !m_pEntity)
        return;
    m_pFollowTarget = settings->m_oFollowTarget.Pick(m_pEntity);
    m_pEnterTarget = settings->m_oEnterTarget.Pick(m_pEntity);
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCTkEntityCpntCharacterDetector::UnresolveLinks()
{
    m_pFollowTarget = m_pEnterTarget = nullptr;
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCharacterDetector::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Starts outside without publishing; OnActivate sends the value. A player already in the shape
    // therefore counts as entering on the first test.
    m_bInside = false;
}

qCEntityValueListeners* qCTkEntityCpntCharacterDetector::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kInsideValueId: return &m_oInsideListeners;
    case kDirectionValueId: return &m_oDirectionListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntCharacterDetector::PublishInside()
{
    PublishEntityValue(m_oInsideListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_bInside)));
}

void qCTkEntityCpntCharacterDetector::OnActivate()
{
    RegisterStepUpdate(kStepPriority);
    // Gives listeners a value before the first step, since Detect publishes this one on a change
    // only.
    PublishInside();
}

void qCTkEntityCpntCharacterDetector::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    // With a checkpoint on the entity the state is forgotten, so a player still inside enters
    // again after reactivation. Without one, m_bInside survives and the enter target is not
    // activated a second time.
    if (m_pEntity && m_pEntity->FindCpnt(qCEntityCpntCheckpoint::GetStaticMetaClass()))
    {
        m_bInside = false;
        PublishInside();
    }
}

void qCTkEntityCpntCharacterDetector::StepUpdate(const qSTime& time)
{
    (void)time;
    // With no game scene or no player there is no test, and the last state stays.
    const auto* scene = m_pEntity ? dynamic_cast<const qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr)
        Detect(player->GetPosition());
}

void qCTkEntityCpntCharacterDetector::Detect(const qCVec3& p)
{
    const qCTkEntityCpntCharacterDetectorSettings* settings = GetDetectorSettings();
    if (!settings || !m_pEntity)
        return;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    // The matrix is computed anew for each test and the point is taken into the shape's own space,
    // so the shape follows its locator.
    const bool now = settings->m_oShape.Contains(m.WorldToLocalScaled(p));
    if (now != m_bInside)
    {
        // Stored before the calls below, so a target that asks IsInside already gets the new
        // answer.
        m_bInside = now;
        SetActivated(nullptr, m_pFollowTarget, now);
        if (now && m_pEnterTarget)
            m_pEnterTarget->Activate();
        PublishInside();
    }
    // Measured from the entity's position, not the locator's, to a point 0.5 above the player's.
    // Entity at (0, 0, 0) and player at (3, 3.5, 0) give d = (3, 4, 0), length 5 and direction
    // (0.6, 0.8, 0).
    const qCVec3 d = p - m_pEntity->GetPosition() + qCVec3(0.0f, 0.5f, 0.0f);
    const f32 length = std::sqrt(d.GetSquaredNorm());
    // At the reference point itself there is no direction: (0, 0, 0).
    const qCVec3 direction = length > 0.0f ? d * (1.0f / length) : qCVec3(0.0f, 0.0f, 0.0f);
    PublishEntityValue(m_oDirectionListeners, qCEntityValueUnionArg(qCEntityValueUnion(direction)));
}

void qCTkEntityCpntCharacterDetector::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    const qCTkEntityCpntCharacterDetectorSettings* settings = GetDetectorSettings();
    if (!renderer || !settings || !(settings->m_bDebugDraw || (params && params->IsRequested())))
        return;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    // Grey while inactive, green with the player inside, red otherwise.
    const qCColor colour = !IsActive() ? qCColor(0.5f, 0.5f, 0.5f, 1.0f)
                           : m_bInside ? qCColor(0.0f, 1.0f, 0.0f, 1.0f)
                                       : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    settings->m_oShape.Draw(*renderer, m, qSImDrawParams(colour));
}
