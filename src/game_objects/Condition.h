// The condition: a logic object that evaluates its game test when asked (Sc_TriggerIn) and fires
// its true or its false signal by the outcome. It keeps nothing between requests.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/GameProbe.h"
#include "game_objects/LogicSignals.h"

class qCConditionGo : public qISignalLogicGo
{
    Q_META_CLASS(qCConditionGo, 0x00002030u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The game-object part, the true signal, the false signal (absent from 1.0 data), the probe.
    bool Serialize(qISerializer& s) override;
    // The base part, the probe started (its test given the probe as owner when it has none),
    // then the signals.
    void OnEnterScene() override;
    // The base part, the test, then the signals.
    void OnSceneChanged() override;
    // The base part, the signals stopped, then the probe.
    void OnExitScene() override;
    // The base part, the signals, then the test with this object as subject.
    void Check(u32 pass, qCCheckReport& report) override;

    // Without a test, or when the test cannot be evaluated, nothing fires.
    void Sc_TriggerIn();

    qCGameProbe m_oProbe{this};
    qCGameCallSignal m_oCallTrue{this};
    qCGameCallSignal m_oCallFalse{this};

    static void _RegisterMembers(qIMetaClass* meta);

protected:
    void VisitSignals(const qFnSignalVisit& visit) override;
};
