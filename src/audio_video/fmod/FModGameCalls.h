// Game calls of the event system, and the data check of an event reference.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "audio_video/fmod/ReverbPreset.h"
#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"
#include "kernel/containers/NodeList.h"

class qCCheckReport;
class qIBase;

// Carries a reverb preset; executing it changes nothing.
class qCFModEventGlobalReverbCall : public qIGameCall
{
    Q_META_CLASS(qCFModEventGlobalReverbCall, 0x1F4Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCFModEventGlobalReverbCall() = default;
    qCFModEventGlobalReverbCall(const qCFModEventGlobalReverbCall& other) : qIGameCall(other), m_oPreset(other.m_oPreset) {}
    qCFModEventGlobalReverbCall& operator=(const qCFModEventGlobalReverbCall&) = delete;

    // The call part, then the preset.
    bool Serialize(qISerializer& s) override;
    void Call() override {}
    static void _RegisterMembers(qIMetaClass* meta);

    qCFModEventReverbPreset m_oPreset;
};

// Plays a data-driven event when its signal fires: one 2D and one 3D instance that each firing
// replaces, or (without "stop previous instance") a new independent instance per firing, placed
// at the play-position object or at the signal's position.
class qCFModEventCall : public qIGameCall
{
    Q_META_CLASS(qCFModEventCall, 0x2025u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // One independent instance: a node of the call's list while it plays.
    class _qCInstance : public qCFModEventXdInstance, public qCTNodeListNode<_qCInstance>
    {
    };

    qCFModEventCall() = default;
    qCFModEventCall(const qCFModEventCall&) = delete;
    qCFModEventCall& operator=(const qCFModEventCall&) = delete;
    // The independent instances go with the call, without a report reaching it.
    ~qCFModEventCall() override;

    // The call part, the event, then (1.1) the play position and the 3D flag, (1.2) the
    // stop-previous flag.
    bool Serialize(qISerializer& s) override;
    void Call() override;
    // Loads the event and resolves the play position.
    void OnEnterScene() override;
    // Every instance stops at once and is released; the event unloads; the pointer lets go.
    void OnExitScene() override;
    void OnSceneChanged() override { m_pPlayPosGoPtr._Reresolve(); }
    // Warns in the data pass when the event does not resolve.
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;

    // The play-position object's world position, else the running signal's position.
    qCVec3 GetPlayPosition();
    void _OnInstanceReleased(qCFModEventInstance* holder);

    u32 GetIndependentCount() const { return m_lInstances.GetCount(); }
    const qCTNodeList<_qCInstance>& GetIndependentInstances() const { return m_lInstances; }
    const qCFModEvent2dInstance& Get2dInstance() const { return m_o2dInstance; }
    const qCFModEvent3dInstance& Get3dInstance() const { return m_o3dInstance; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModDataDrivenEvent m_oEvent;
    bool m_bStopPreviousInstance = true;
    bool m_b3d = true;
    qCTGoPtrImpl<qCGameObject> m_pPlayPosGoPtr{this, 3};

private:
    static void OnReleased(void* object, qCFModEventInstance* holder, u32 reason);
    void StopIndependent();

    qCFModEvent2dInstance m_o2dInstance;
    qCFModEvent3dInstance m_o3dInstance;
    qCTNodeList<_qCInstance> m_lInstances;
};

// In the data pass, for an event naming a bank set: a warning about subject, carrying data, when
// the set does not load or does not hold the event.
void CheckFModEventReference(u32 pass, qCCheckReport& report, qCFModDataDrivenEvent& event, const qIBase* subject,
                             void* data = nullptr);
