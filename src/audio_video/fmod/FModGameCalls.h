// Game calls of the event system, and the data check of an event reference.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "audio_video/fmod/ReverbPreset.h"
#include "game_framework/GameCall.h"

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

// In the data pass, for an event naming a bank set: a warning when the set does not load or does
// not hold the event.
void CheckFModEventReference(u32 pass, qCCheckReport& report, qCFModDataDrivenEvent& event, const qIBase* subject);
