// The anim clip component: activates an intro node component once, a loop node held for a time, a
// number of cycles or until a stop value, then an outro once; their common player cross-fades from
// one to the next. At the end it activates its follow-up and deactivates itself.
#pragma once

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"

class qIEntityCpntAnimNode;

class qCEntityCpntAnimClipSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntAnimClipSettings, 0x0FCED4B9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    qCEntityCpntAnimClipSettings();

    bool Serialize(qISerializer& s) override;
    // The class of older files reads as this one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oFollowUp;
    qCEntityCpntPicker m_oIntro;
    qCEntityCpntPicker m_oLoop;
    qCEntityCpntPicker m_oOutro;
    qCEntityCpntValuePicker m_oLoopByCount;
    qCEntityCpntValuePicker m_oLoopCount;
    qCEntityCpntValuePicker m_oLoopDuration;
    qCEntityCpntValuePicker m_oStopLoop;
};

class qCEntityCpntAnimClip : public qIEntityCpnt, public qCTStateObject<qCEntityCpntAnimClip, const qSTime&>
{
    Q_META_CLASS(qCEntityCpntAnimClip, 0x0C8D9A5Au)

public:
    static constexpr i32 kPostUpdatePriority = 900;
    using StateMachine = qCTStateObject<qCEntityCpntAnimClip, const qSTime&>;

    enum EState
    {
        State_None,
        State_Intro,
        State_Loop,
        State_Outro,
    };

    qCEntityCpntAnimClip() = default;
    // A copy takes the links, the pickers (listening to nothing) and the state.
    qCEntityCpntAnimClip(const qCEntityCpntAnimClip&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    // Joins the post-update phase and enters the intro.
    void OnActivate() override;
    // Leaves the state and the phase; the follow-up is not activated.
    void OnDeactivate() override;

    // Which of the state methods is current.
    EState GetState() const;
    f32 GetLoopTime() const { return m_fLoopTime; }

    void StateIntro(qEStatePhase phase, const qSTime& time);
    void StateLoop(qEStatePhase phase, const qSTime& time);
    void StateOutro(qEStatePhase phase, const qSTime& time);

private:
    void ChangeState(State state, const qSTime& time) { StateMachine::Set(this, state, time); }
    // The loop's end time: cycles times the loop's duration over its speed, or the loop duration;
    // 0 or less never ends by time.
    f32 LoopEndTime() const;
    void Finish();

    qIEntityCpnt* m_pFollowUp = nullptr;
    qIEntityCpntAnimNode* m_pIntro = nullptr;
    qIEntityCpntAnimNode* m_pLoop = nullptr;
    qIEntityCpntAnimNode* m_pOutro = nullptr;
    qCEntityCpntValuePickerRt m_oLoopByCount;
    qCEntityCpntValuePickerRt m_oLoopCount;
    qCEntityCpntValuePickerRt m_oLoopDuration;
    qCEntityCpntValuePickerRt m_oStopLoop;
    f32 m_fLoopTime = 0.0f;
};

