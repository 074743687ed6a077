// The play-animation state that every character's machines carry: another part of the game asks it
// to play one animation of the character animator's table with its options (speed, loop, loop
// count, longest time); the machine switches to it, the animator hands over the component that
// plays it, and the state ends when the play is done, telling the requesters.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "game/core/TkSmallClasses.h"
#include "kernel/containers/Delegate.h"

class qCEntity;
class qIEntityCpntAnimNode;

class qCTkEntityCpntEnhancedStatePlayAnimSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStatePlayAnimSettings, 0x141E0780u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntEnhancedStatePlayAnim : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStatePlayAnim, 0x141E0781u)

public:
    using FinishedListeners = qCDelegateList<void(qCTkEntityCpntEnhancedStatePlayAnim*)>;

    qCTkEntityCpntEnhancedStatePlayAnim() = default;
    // The copy holds no request, no component and no listeners.
    qCTkEntityCpntEnhancedStatePlayAnim(const qCTkEntityCpntEnhancedStatePlayAnim& other)
        : qCEntityCpntEnhancedState(other)
    {
    }
    ~qCTkEntityCpntEnhancedStatePlayAnim() override;

    void BindPersistentData() override;
    void OnActivate() override;
    // A completed or interrupted play consumes its request; a restarted one keeps it.
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition and a request.
    bool CanEnter() const override;

    // Asks for animation index of the animator's table; while current the play restarts.
    virtual void Play(i32 animation, const qCTkAnimationOptions& options);
    // The animator's component playing the request; it is forgotten when its entity goes.
    virtual void SetPlayedAnimation(qIEntityCpntAnimNode* animation);
    void ReleaseAnimation();
    void Stop();
    // Whether the play held now is done: no component, its length played, or its loops or time
    // used up.
    bool IsPlayFinished() const;

    i32 GetRequestedAnimation() const { return m_iRequestedAnimation; }
    const qCTkAnimationOptions& GetOptions() const { return m_oOptions; }
    qIEntityCpntAnimNode* GetPlayedAnimation() const { return m_pPlayedAnimation; }
    f32 GetElapsed() const { return m_fElapsed; }
    bool IsRestartPending() const { return m_bRestartPending; }
    FinishedListeners& GetFinishedListeners() { return m_oFinishedListeners; }

private:
    void _OnAnimationEntityLeft(qCEntity* entity);

    bool m_bRestartPending = false;
    f32 m_fElapsed = 0.0f;
    f32 m_fSecondElapsed = 0.0f;
    qIEntityCpntAnimNode* m_pPlayedAnimation = nullptr;
    qCEntity* m_pPlayedEntity = nullptr;
    i32 m_iRequestedAnimation = -1;
    qCTkAnimationOptions m_oOptions;
    FinishedListeners m_oFinishedListeners;
};
