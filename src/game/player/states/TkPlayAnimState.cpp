/*
 * Runs one requested animation as a state. Play stores the request and its options, CanEnter lets
 * the machine in while a request is held, and UpdateState adds up time until IsPlayFinished says
 * the play is over. The component that plays it arrives through SetPlayedAnimation, which also
 * listens for its entity leaving the scene. A request of -1 means none, and a return of 1 from
 * UpdateState ends the state.
 */
#include "game/player/states/TkPlayAnimState.h"

#include "animation/EntityAnimNode.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillPlayAnimSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("TiklinsEnhanced State - PlayAnim"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStatePlayAnimSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStatePlayAnimSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStatePlayAnimSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillPlayAnimSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStatePlayAnim, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

const qIMetaClass* qCTkEntityCpntEnhancedStatePlayAnimSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStatePlayAnim::s_pMetaClass;
}

qCTkEntityCpntEnhancedStatePlayAnim::~qCTkEntityCpntEnhancedStatePlayAnim()
{
    // The entity's listener list would otherwise keep a call into a destroyed state.
    ReleaseAnimation();
}

void qCTkEntityCpntEnhancedStatePlayAnim::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    m_bRestartPending = false;
    m_fElapsed = 0.0f;
    m_iRequestedAnimation = -1;
}

void qCTkEntityCpntEnhancedStatePlayAnim::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    m_fElapsed = m_fSecondElapsed = 0.0f;
    m_bRestartPending = false;
}

void qCTkEntityCpntEnhancedStatePlayAnim::OnDeactivate()
{
    // A pending restart needs its request to survive, or CanEnter would refuse the way back in.
    if (!m_bRestartPending)
        m_iRequestedAnimation = -1;
    qCEntityCpntEnhancedState::OnDeactivate();
}

bool qCTkEntityCpntEnhancedStatePlayAnim::CanEnter() const
{
    return qCEntityCpntEnhancedState::CanEnter() && m_iRequestedAnimation != -1;
}

void qCTkEntityCpntEnhancedStatePlayAnim::Play(i32 animation, const qCTkAnimationOptions& options)
{
    m_iRequestedAnimation = animation;
    m_oOptions.m_fSpeed = options.m_fSpeed;
    m_oOptions.m_bLoop = options.m_bLoop;
    m_oOptions.m_uLoopCount = options.m_uLoopCount;
    m_oOptions.m_fMaxDuration = options.m_fMaxDuration;
    // An active state does not restart in place: the flag makes UpdateState end it and
    // OnDeactivate keep the new request, and the next OnActivate clears the flag and the time.
    if (IsActive())
        m_bRestartPending = true;
}

void qCTkEntityCpntEnhancedStatePlayAnim::SetPlayedAnimation(qIEntityCpntAnimNode* animation)
{
    if (animation == m_pPlayedAnimation)
        return;
    // Must come before the fields change, since it disconnects from the old m_pPlayedEntity.
    ReleaseAnimation();
    m_pPlayedAnimation = animation;
    m_pPlayedEntity = animation ? animation->GetEntity() : nullptr;
    // Leaving the scene follows a despawn and comes with a destruction too.
    if (m_pPlayedEntity)
        m_pPlayedEntity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntEnhancedStatePlayAnim::_OnAnimationEntityLeft>(this);
}

void qCTkEntityCpntEnhancedStatePlayAnim::ReleaseAnimation()
{
    if (m_pPlayedEntity)
        m_pPlayedEntity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntEnhancedStatePlayAnim::_OnAnimationEntityLeft>(this);
    m_pPlayedEntity = nullptr;
    m_pPlayedAnimation = nullptr;
}

void qCTkEntityCpntEnhancedStatePlayAnim::_OnAnimationEntityLeft(qCEntity* entity)
{
    // With the component gone IsPlayFinished is true, so the next update ends the play.
    if (entity == m_pPlayedEntity)
        ReleaseAnimation();
}

void qCTkEntityCpntEnhancedStatePlayAnim::Stop()
{
    ReleaseAnimation();
    m_iRequestedAnimation = -1;
}

bool qCTkEntityCpntEnhancedStatePlayAnim::IsPlayFinished() const
{
    // The component must therefore be set before the first UpdateState, or the request ends at
    // once.
    if (!m_pPlayedAnimation)
        return true;
    const f32 length = m_pPlayedAnimation->GetDuration();
    // A 2 s animation at speed 2 is done after 1 s. The time limit and loop count below apply to
    // looping plays only, and 0 in either sets no end.
    if (!m_oOptions.m_bLoop)
        return m_fElapsed >= length / m_oOptions.m_fSpeed;
    if (m_oOptions.m_fMaxDuration != 0.0f && m_fElapsed > m_oOptions.m_fMaxDuration)
        return true;
    if (m_oOptions.m_uLoopCount == 0)
        return false;
    // A length of 0 would divide by zero: such an animation has played all its loops at once.
    return length <= 0.0f || m_fElapsed * m_oOptions.m_fSpeed / length > static_cast<f32>(m_oOptions.m_uLoopCount);
}

i32 qCTkEntityCpntEnhancedStatePlayAnim::UpdateState(const qSTime& time)
{
    if (m_bRestartPending)
        return 1;
    if (m_iRequestedAnimation != -1 && !IsPlayFinished())
    {
        m_fElapsed += time.m_fElapsed;
        return 0;
    }
    // Request and options are cleared before the listeners run, so a listener may call Play: its
    // new request and options are not overwritten here.
    m_iRequestedAnimation = -1;
    m_oOptions.m_fSpeed = 1.0f;
    m_oOptions.m_bLoop = false;
    m_oOptions.m_uLoopCount = 0;
    m_oOptions.m_fMaxDuration = 0.0f;
    m_oFinishedListeners.Invoke(this);
    return 1;
}
