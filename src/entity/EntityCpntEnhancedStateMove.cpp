/*
 * Follows the speed of an entity's simple move component and turns it into a movement phase. The
 * settings pick that component and a move input; ResolveLinks makes runtime links of both, which
 * CanEnter and UpdateState then read. Activation resets the phase and brake time, after which
 * UpdateState moves the phase on and reports when the state is finished. CanEnter serves twice: as
 * the entry test and, inside UpdateState, as a reason to stay in the state.
 */
#include "entity/EntityCpntEnhancedStateMove.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/SimpleMove.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillMoveStateSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntEnhancedStateMoveSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Enhanced State - Move"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
    SetPendingMemberGroup("0 - State Parameters"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oSimpleMoveCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oMoveInput, NextMemberId());
    SetPendingMemberGroup("1 - Animations Parameters"_qs);
    MetaMemberSubGroup().Assign(qCTStringRef<qChar>(C::kSpeedForRunHelp));
    Q_META_ATTRIBUTE(meta, C, m_fSpeedForRun, NextMemberId());
    MetaMemberSubGroup().Assign(qCTStringRef<qChar>(C::kAnimChangeOffsetHelp));
    Q_META_ATTRIBUTE(meta, C, m_fAnimChangeOffset, NextMemberId());
    // Cleared so that the help text set for the offset does not carry over to the brake fields.
    MetaMemberSubGroup().Clear();
    Q_META_ATTRIBUTE(meta, C, m_fBrakeDuration, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_bBrakeEnabled, NextMemberId());
    SetPendingMemberGroup(qCTStringRef<qChar>());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntEnhancedStateMoveSettings, qCEntityCpntEnhancedStateSettings, MetaClassOption_NoCopy,
                      &FillMoveStateSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEnhancedStateMove, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCEntityCpntEnhancedStateMoveSettings::qCEntityCpntEnhancedStateMoveSettings()
    : m_oSimpleMoveCpnt(this), m_oMoveInput(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
{
    m_oSimpleMoveCpnt.m_pRequiredClass = qCEntityCpntSimpleMoveSettings::s_pMetaClass;
}

bool qCEntityCpntEnhancedStateMoveSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s) || !s.SerializeObject(m_oSimpleMoveCpnt, "") ||
        !s.SerializeObject(m_oMoveInput, "") || !s.SerializeFloat(m_fSpeedForRun, "") ||
        !s.SerializeFloat(m_fAnimChangeOffset, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The retired pickers sit behind the offset and must be read to get past them. Data of 1.0
    // then ends and leaves both brake fields as they were; data of 1.1 brings the duration only,
    // data of 1.2 both.
    if (!saving && minor == 0)
    {
        qCEntityCpntPicker retired[2];
        if (!s.SerializeObject(retired[0], "") || !s.SerializeObject(retired[1], ""))
            return false;
    }
    if ((saving || minor >= 1) && !s.SerializeFloat(m_fBrakeDuration, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeBool(m_bBrakeEnabled, ""))
        return false;
    return true;
}

const qIMetaClass* qCEntityCpntEnhancedStateMoveSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEnhancedStateMove::s_pMetaClass;
}

void qCEntityCpntEnhancedStateMoveSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oSimpleMoveCpnt.m_pOwner = this;
    m_oSimpleMoveCpnt.m_pRequiredClass = qCEntityCpntSimpleMoveSettings::s_pMetaClass;
}

void qCEntityCpntEnhancedStateMove::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCEntityCpntEnhancedStateMoveSettings* settings = GetMoveSettings();
    if (!settings)
        return;
    // The class asked for is the one the cast names. Without such a component UpdateState leaves
    // the phase alone and returns 0.
    m_pSimpleMove = static_cast<qCEntityCpntSimpleMove*>(
        settings->m_oSimpleMoveCpnt.PickOfType(m_pEntity, qCEntityCpntSimpleMove::s_pMetaClass));
    m_oMoveInput.Bind(m_pEntity, settings->m_oMoveInput);
}

void qCEntityCpntEnhancedStateMove::UnresolveLinks()
{
    m_pSimpleMove = nullptr;
    m_oMoveInput.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCEntityCpntEnhancedStateMove::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    m_iPhase = Phase_Move;
    m_fBrakeTime = 0.0f;
}

void qCEntityCpntEnhancedStateMove::OnDeactivate()
{
    qCEntityCpntEnhancedState::OnDeactivate();
}

bool qCEntityCpntEnhancedStateMove::CanEnter() const
{
    if (!qCEntityCpntEnhancedState::CanEnter())
        return false;
    // One arm is a temporary, so the reference holds a copy that lives to the end of the function.
    // An input without settings counts as zero and refuses entry.
    const qCVec3& input = m_oMoveInput.GetSettings() ? m_oMoveInput.GetValue().GetVec3() : qCVec3(0.0f, 0.0f, 0.0f);
    // Written as "not all equal" so that a NaN component counts as an input.
    return !(input.m_fX == 0.0f && input.m_fY == 0.0f && input.m_fZ == 0.0f);
}

// The offset opens a gap around both thresholds. With run speed 5, offset 0.5 and slow threshold
// 2.5, move becomes run above 5.5 and run falls back below 4.5; move becomes slow below 2 and
// returns above 3. At 5.2 a running or moving character keeps its phase.
i32 qCEntityCpntEnhancedStateMove::UpdateState(const qSTime& time)
{
    const qCEntityCpntEnhancedStateMoveSettings* settings = GetMoveSettings();
    if (!m_pSimpleMove || !settings)
        return 0;
    const f32 offset = settings->m_fAnimChangeOffset;
    const f32 slow = qCEntityCpntEnhancedStateMoveSettings::kSlowThreshold;
    // Handled before the speed tests, so an input given again while braking at speed 6 goes from
    // brake to move and on to run in one call. Braking starts from the run phase only.
    if (settings->m_bBrakeEnabled)
    {
        const qCVec3& input = m_pSimpleMove->GetLastInput();
        const bool noInput = input.m_fX == 0.0f && input.m_fY == 0.0f && input.m_fZ == 0.0f;
        if (noInput && m_iPhase == Phase_Run)
            m_iPhase = Phase_Brake;
        else if (!noInput && m_iPhase == Phase_Brake)
            m_iPhase = Phase_Move;
    }
    const f32 speed = m_pSimpleMove->GetSpeed();
    // Every comparison is strict, and false with a NaN.
    if (m_iPhase == Phase_Move)
    {
        if (speed > settings->m_fSpeedForRun + offset)
            m_iPhase = Phase_Run;
        else if (slow - offset > speed)
            m_iPhase = Phase_Slow;
    }
    // These two tests come after the move block, so a drop from speed 6 to 1 takes two calls: run
    // to move, then move to slow.
    if (m_iPhase == Phase_Run && settings->m_fSpeedForRun - offset > speed)
        m_iPhase = Phase_Move;
    if (m_iPhase == Phase_Slow && speed > slow + offset)
        m_iPhase = Phase_Move;
    // The step that starts the brake counts too. From zero, with a duration of 0.3 and steps of
    // 0.2, the first step still brakes (0.2) and the second no longer does (0.4).
    if (m_iPhase == Phase_Brake)
        m_fBrakeTime += time.m_fElapsed;
    const bool braking = m_iPhase == Phase_Brake && settings->m_fBrakeDuration > m_fBrakeTime;
    // The speed must be exactly 0. Braking only delays the finish; a character still rolling after
    // the brake duration stays in the state.
    return (speed == 0.0f && !CanEnter() && !braking) ? 1 : 0;
}
