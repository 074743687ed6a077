/*
 * Plays up to three animation nodes in sequence through a state machine whose states are the
 * methods StateIntro, StateLoop and StateOutro. Activation registers for post-update and enters
 * the intro; each post-update then runs the current state, which decides whether to move on. A
 * state entered without its node passes control to the next one, so any of the three may be left
 * out. The settings hold pickers, which ResolveLinks turns into component pointers and bound
 * values, and those must be in place before activation. The sequence ends in Finish, which starts
 * the follow-up and deactivates the clip.
 */
#include "animation/EntityAnimClip.h"

#include "animation/EntityAnimNode.h"
#include "animation/EntityAnimatic.h"
#include "entity/gameplay/SteeringAngle.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillClipSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Anim clip"_qs);
    metaClass->SetVersion(qCEntityCpntAnimClipSettings::kVersionMajor, qCEntityCpntAnimClipSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Animation"));
}

// Reads a value picker that older files hold and this class no longer keeps, so that the stream
// stands at the next field. False means the read failed.
bool DropPicker(qISerializer& s)
{
    qCEntityCpntValuePicker dropped;
    return s.SerializeObject(dropped, "");
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntAnimClipSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillClipSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimClip, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntAnimClipSettings::qCEntityCpntAnimClipSettings()
    : m_oFollowUp(this)
    , m_oIntro(this)
    , m_oLoop(this)
    , m_oOutro(this)
    , m_oLoopByCount(this, qCEntityValueUnion(false), true)
    , m_oLoopCount(this, qCEntityValueUnion(1.0f), true)
    , m_oLoopDuration(this, qCEntityValueUnion(0.0f), true)
    , m_oStopLoop(this, qCEntityValueUnion(false), true)
{
    // Intro, loop and outro must be animation nodes. The follow-up gets no such limit, which is
    // why it is later held as a plain component pointer.
    for (qCEntityCpntPicker* picker : {&m_oIntro, &m_oLoop, &m_oOutro})
        picker->m_pRequiredClass = qIEntityCpntAnimNodeSettings::s_pMetaClass;
}

const qIMetaClass* qCEntityCpntAnimClipSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAnimClip::s_pMetaClass;
}

bool qCEntityCpntAnimClipSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The rename is tried first; the base class sees the record only if the rename did not apply.
    return RenameLoadedClass(record, "qCEntityCpntBasicAttackSettings"_qs, "qCEntityCpntAnimClipSettings"_qs) ||
           qIEntityCpntSettings::UpgradeClassInfo(record);
}

bool qCEntityCpntAnimClipSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving writes the newest layout, so the branches for old versions test for loading. The
    // fields have no tags, and the order of the steps below is the format: a record of minor
    // version 1 holds two dropped pickers, the three nodes, the duration, a bool, the steering
    // settings and one more picker.
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || v >= 5) && !s.SerializeObject(m_oFollowUp, ""))
        return false;
    if (!saving && v < 2 && (!DropPicker(s) || !DropPicker(s)))
        return false;
    // Minor version 3 alone has this extra picker and float.
    if (!saving && v == 3)
    {
        qCEntityCpntPicker picker;
        f32 dropped = 0.0f;
        if (!s.SerializeObject(picker, "") || !s.SerializeFloat(dropped, ""))
            return false;
    }
    if (!s.SerializeObject(m_oIntro, "") || !s.SerializeObject(m_oLoop, "") || !s.SerializeObject(m_oOutro, ""))
        return false;
    if (!saving && v <= 6)
    {
        f32 duration = 0.0f;
        if (!s.SerializeFloat(duration, ""))
            return false;
        // Up to minor version 6 the duration was a bare number. It becomes the default of the
        // picker that replaced it, so a stored 2.5 still gives a loop of 2.5 seconds.
        m_oLoopDuration.m_oDefault = qCEntityValueUnion(duration);
    }
    if ((saving || v >= 7) && (!s.SerializeObject(m_oLoopDuration, "") || !s.SerializeObject(m_oStopLoop, "")))
        return false;
    if (!saving && v < 2)
    {
        bool dropped = false;
        qCSteeringAngleSettings steering;
        if (!s.SerializeBool(dropped, "") || !s.SerializeObject(steering, ""))
            return false;
        if (v == 1 && !DropPicker(s))
            return false;
    }
    // Records before minor version 6 end here and keep the constructor's defaults: not by count,
    // one cycle. Their loop is therefore timed by duration.
    return !(saving || v >= 6) || (s.SerializeObject(m_oLoopByCount, "") && s.SerializeObject(m_oLoopCount, ""));
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntAnimClip::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = dynamic_cast<const qCEntityCpntAnimClipSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // Picked without a class, unlike the three nodes, whose static_casts rely on the class handed
    // to PickOfType.
    m_pFollowUp = settings->m_oFollowUp.Pick(m_pEntity);
    const qIMetaClass* nodeClass = qIEntityCpntAnimNode::s_pMetaClass;
    m_pIntro = static_cast<qIEntityCpntAnimNode*>(settings->m_oIntro.PickOfType(m_pEntity, nodeClass));
    m_pLoop = static_cast<qIEntityCpntAnimNode*>(settings->m_oLoop.PickOfType(m_pEntity, nodeClass));
    m_pOutro = static_cast<qIEntityCpntAnimNode*>(settings->m_oOutro.PickOfType(m_pEntity, nodeClass));
    m_oLoopByCount.Bind(m_pEntity, settings->m_oLoopByCount);
    m_oLoopCount.Bind(m_pEntity, settings->m_oLoopCount);
    m_oLoopDuration.Bind(m_pEntity, settings->m_oLoopDuration);
    m_oStopLoop.Bind(m_pEntity, settings->m_oStopLoop);
}

void qCEntityCpntAnimClip::UnresolveLinks()
{
    m_pFollowUp = nullptr;
    m_pIntro = m_pLoop = m_pOutro = nullptr;
    m_oLoopByCount.Unbind();
    m_oLoopCount.Unbind();
    m_oLoopDuration.Unbind();
    m_oStopLoop.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntAnimClip::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    // Reset here and not on entering the loop, so the time counts from the activation of the clip.
    m_fLoopTime = 0.0f;
    ChangeState(&qCEntityCpntAnimClip::StateIntro, qSTime());
}

void qCEntityCpntAnimClip::OnDeactivate()
{
    StateMachine::Clear(this, qSTime());
    // The registration is checked first, so a clip that has already left the phase does not leave
    // it twice.
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

qCEntityCpntAnimClip::EState qCEntityCpntAnimClip::GetState() const
{
    if (Is(&qCEntityCpntAnimClip::StateIntro))
        return State_Intro;
    if (Is(&qCEntityCpntAnimClip::StateLoop))
        return State_Loop;
    if (Is(&qCEntityCpntAnimClip::StateOutro))
        return State_Outro;
    return State_None;
}

void qCEntityCpntAnimClip::StateIntro(qEStatePhase phase, const qSTime& time)
{
    if (phase == StatePhase_Enter)
    {
        if (m_pIntro)
            m_pIntro->Activate();
        else
            ChangeState(&qCEntityCpntAnimClip::StateLoop, time);
    }
    else if (phase == StatePhase_Update && m_pIntro && m_pIntro->IsFinished(time.m_fElapsed))
    {
        // With no loop node the outro is entered directly, and with neither the clip ends here.
        if (m_pLoop)
            ChangeState(&qCEntityCpntAnimClip::StateLoop, time);
        else if (m_pOutro)
            ChangeState(&qCEntityCpntAnimClip::StateOutro, time);
        else
            Finish();
    }
}

void qCEntityCpntAnimClip::StateLoop(qEStatePhase phase, const qSTime& time)
{
    if (phase == StatePhase_Enter)
    {
        if (m_pLoop)
            m_pLoop->Activate();
        else
            ChangeState(&qCEntityCpntAnimClip::StateOutro, time);
        // Entering only starts the node; its time begins to count with the next update.
        return;
    }
    if (phase != StatePhase_Update)
        return;
    // Worked out anew on each update, so a change of the bound values takes effect while the loop
    // is running.
    const f32 end = LoopEndTime();
    bool ended = false;
    if (end > 0.0f)
    {
        m_fLoopTime += time.m_fElapsed;
        // The end is inclusive: with an end of 1.5 and updates of 0.5 the loop ends on the third.
        ended = end <= m_fLoopTime;
    }
    // The stop value is looked at during updates only. If it is already true the loop node is
    // still activated, and the first update then leaves it.
    if (m_oStopLoop.GetValue().GetBool() || ended)
    {
        if (m_pOutro)
            ChangeState(&qCEntityCpntAnimClip::StateOutro, time);
        else
            Finish();
    }
}

void qCEntityCpntAnimClip::StateOutro(qEStatePhase phase, const qSTime& time)
{
    if (phase == StatePhase_Enter)
    {
        if (m_pOutro)
            m_pOutro->Activate();
        else
            Finish();
    }
    else if (phase == StatePhase_Update && m_pOutro && m_pOutro->IsFinished(time.m_fElapsed))
        Finish();
}

f32 qCEntityCpntAnimClip::LoopEndTime() const
{
    // The default duration of 0 gives a loop that runs until the stop value turns true.
    if (!m_oLoopByCount.GetValue().GetBool())
        return m_oLoopDuration.GetFloat();
    f32 speed = 1.0f;
    // Only an animatic has a play speed; other nodes count as running at 1.
    if (const auto* animatic = dynamic_cast<const qCEntityCpntAnimatic*>(m_pLoop))
        speed = animatic->GetPlaySpeed();
    // Guards the division below. A loop standing still or running backwards gets 0, which
    // StateLoop takes as no end by time.
    if (speed <= 1e-7f)
        return 0.0f;
    // A loop of 2 seconds at speed 0.5 with a count of 3 ends after 2 / 0.5 * 3 = 12 seconds. The
    // loop node is not tested for null: StateLoop calls this on update, and without a node it has
    // already moved on at entry.
    return m_pLoop->GetDuration() / speed * m_oLoopCount.GetFloat();
}

void qCEntityCpntAnimClip::PostUpdate(const qSTime& time)
{
    StateMachine::Update(this, time);
}

void qCEntityCpntAnimClip::Finish()
{
    // The states call this as their last step, because deactivating clears the state machine.
    if (m_pFollowUp)
        m_pFollowUp->Activate();
    Deactivate();
}
