/*
 * Measures how far the character has dropped and, once the physic reports ground, runs a timed
 * landing or ends at once. The settings hold thresholds, durations and pickers and can be read
 * from several stored versions; the state turns the pickers into pointers in ResolveLinks and
 * tests those pointers before use. OnActivate has to run before UpdateState, because the drop is
 * measured from the height stored there. The landing timer doubles as the phase: zero means that
 * no landing has begun. CanTransitionTo reads the same timer and the hard landing flag.
 */
#include "game/player/states/TkFallState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkFormerName.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillFallSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Enhanced State - Fall"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateFallSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateFallSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}

// Exact comparison with zero, with no dead zone: an input of 0.001 on one axis already counts as
// movement.
bool AnyNonZero(const qCVec3& v)
{
    return v.m_fX != 0.0f || v.m_fY != 0.0f || v.m_fZ != 0.0f;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateFallSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillFallSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateFall, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateFallSettings::qCTkEntityCpntEnhancedStateFallSettings()
    : m_oMoveInputValuePicker(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
{
    m_oCharacterPhysicPicker.m_pOwner = this;
    // The picker is restricted by the settings class, while ResolveLinks asks for the matching
    // runtime class. The three landing pickers carry no such restriction.
    m_oCharacterPhysicPicker.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
    m_oHardLandingCpntPicker.m_pOwner = this;
    m_oLandingCpntPicker.m_pOwner = this;
    m_oBigLandingCpntPicker.m_pOwner = this;
}

bool qCTkEntityCpntEnhancedStateFallSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    // The fields are read in stored order, so each version test must stay at its place: one field
    // too many or too few shifts everything after it.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oCharacterPhysicPicker, "") || !s.SerializeObject(m_oHardLandingCpntPicker, "") ||
        !s.SerializeBool(m_bHardLanding, "") || !s.SerializeFloat(m_fHardLandingDuration, "") ||
        !s.SerializeFloat(m_fHardLandingMinInterruptTime, "") || !s.SerializeFloat(m_fHardLandingHeight, ""))
        return false;
    // Versions 1 to 5 kept the least landing height here.
    if (v >= 1 && v <= 5 && !s.SerializeFloat(m_fLandingHeight, ""))
        return false;
    if (v >= 1 && !s.SerializeObject(m_oLandingCpntPicker, ""))
        return false;
    if (v == 2 && !s.SerializeObject(m_oEntryCondition, ""))
        return false;
    // The landing height returns here, at the end, from version 7. Version 6 data has it in
    // neither place, so the member keeps the value it had, 1.0 by default.
    return (v < 4 || s.SerializeFloat(m_fLandingDuration, "")) &&
           (v < 5 || s.SerializeObject(m_oMoveInputValuePicker, "")) &&
           (v < 6 || (s.SerializeFloat(m_fBigLandingHeight, "") && s.SerializeObject(m_oBigLandingCpntPicker, ""))) &&
           (v < 7 || s.SerializeFloat(m_fLandingHeight, ""));
}

bool qCTkEntityCpntEnhancedStateFallSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base upgrade runs only when the former name did not apply.
    return TkTakeFormerName(record, kTypeId, "qCEntityCpntEnhancedStateFallSettings"_qs, "qCTkEntityCpntEnhancedStateFallSettings"_qs) ||
           qCEntityCpntEnhancedStateSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntEnhancedStateFallSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateFall::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateFallSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker :
         {&m_oCharacterPhysicPicker, &m_oHardLandingCpntPicker, &m_oLandingCpntPicker, &m_oBigLandingCpntPicker})
        picker->m_pOwner = this;
    // Acquired after the base has loaded and released in UnloadResources before the base unloads,
    // so the two methods mirror each other.
    m_oMoveInputValuePicker.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateFallSettings::UnloadResources()
{
    m_oMoveInputValuePicker.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateFall::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateFallSettings* settings = GetFallSettings();
    if (!settings || !m_pEntity)
        return;
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pHardLandingCpnt = settings->m_oHardLandingCpntPicker.Pick(m_pEntity);
    m_pLandingCpnt = settings->m_oLandingCpntPicker.Pick(m_pEntity);
    m_pBigLandingCpnt = settings->m_oBigLandingCpntPicker.Pick(m_pEntity);
    m_oMoveInput.Bind(m_pEntity, settings->m_oMoveInputValuePicker);
}

void qCTkEntityCpntEnhancedStateFall::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_pHardLandingCpnt = m_pLandingCpnt = m_pBigLandingCpnt = nullptr;
    m_oMoveInput.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

bool qCTkEntityCpntEnhancedStateFall::CanEnter() const
{
    // Being airborne is judged by the physic's ground result alone, so without a physic the state
    // can't be entered.
    return qCEntityCpntEnhancedState::CanEnter() && m_pPhysic && !m_pPhysic->GetGround().m_bFound;
}

void qCTkEntityCpntEnhancedStateFall::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    m_fLandingTimer = 0.0f;
    // The drop counts from the height at entry or any higher point reached later, not from a
    // height reached in an earlier state.
    m_fHighestHeight = m_pEntity ? m_pEntity->GetPosition().m_fY : 0.0f;
    m_bHardLandingStarted = m_bLandingStarted = m_bHardLandingInProgress = false;
}

// Returns 0 while the fall or its landing goes on and 1 when the state is done.
i32 qCTkEntityCpntEnhancedStateFall::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateFallSettings* settings = GetFallSettings();
    if (!settings || !m_pEntity)
        return 1;
    const f32 dt = time.m_fElapsed;
    const f32 height = m_pEntity->GetPosition().m_fY;
    m_fHighestHeight = std::max(m_fHighestHeight, height);
    // Without ground, a timer still at zero means the fall continues. A running timer means that a
    // landing had begun and the ground was lost again, which ends the state.
    if (!m_pPhysic || !m_pPhysic->GetGround().m_bFound)
        return m_fLandingTimer > 0.0f ? 1 : 0;
    const f32 fall = m_fHighestHeight - height;
    const bool first = m_fLandingTimer == 0.0f;
    // The kind of landing is chosen on the first grounded update only. With a highest point of 10
    // and ground at 6 the drop is 4, which reaches the default 3.5, so the landing is hard if
    // m_bHardLanding is set. Otherwise the ordinary branch below handles it.
    if (m_bHardLandingInProgress || (first && settings->m_bHardLanding && fall >= settings->m_fHardLandingHeight))
    {
        if (first)
        {
            m_bHardLandingInProgress = m_bHardLandingStarted = true;
            if (m_pHardLandingCpnt)
                m_pHardLandingCpnt->Activate();
        }
        // The end is noticed on the update after the time is used up. With 0.5 s and steps of 0.25
        // the timer reaches 0.25, then 0.5, and the third update returns 1. Movement input is not
        // looked at here.
        if (m_fLandingTimer < settings->m_fHardLandingDuration)
        {
            m_fLandingTimer += dt;
            return 0;
        }
        m_bHardLandingInProgress = false;
        return 1;
    }
    if (first)
    {
        // A short drop ends before either landing flag is set or a component is activated.
        if (fall < settings->m_fLandingHeight)
            return 1;
        if (m_pLandingCpnt)
            m_pLandingCpnt->Activate();
        m_bLandingStarted = true;
        // The big landing component comes on top of the ordinary one, not in its place.
        if (fall >= settings->m_fBigLandingHeight && m_pBigLandingCpnt)
            m_pBigLandingCpnt->Activate();
    }
    else if (m_fLandingTimer >= settings->m_fLandingDuration)
        return 1;
    m_fLandingTimer += dt;
    // Checked on the first update too, so a player already steering leaves at once, though the
    // landing component and flag have been set by then.
    return AnyNonZero(m_oMoveInput.GetValue().GetVec3()) ? 1 : 0;
}

bool qCTkEntityCpntEnhancedStateFall::CanTransitionTo(const qCEntityCpntEnhancedState* other) const
{
    if (!qCEntityCpntEnhancedState::CanTransitionTo(other))
        return false;
    if (!m_bHardLandingInProgress)
        return true;
    const qCTkEntityCpntEnhancedStateFallSettings* settings = GetFallSettings();
    // With the default 0.2 s, a timer of 0.1 refuses all states and one of 0.25 lets through those
    // whose flag index is not 0.
    return settings && m_fLandingTimer >= settings->m_fHardLandingMinInterruptTime && other->GetFlagIndex() != 0;
}
