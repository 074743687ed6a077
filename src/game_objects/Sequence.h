// The basic sequence: a combination lock for level scripts. Elements '1' to '4' arrive through
// Sc_AddElement1 to 4; while the sequence is started they are appended to the input, which is
// compared with the expected sequences when it reaches the check length (or after every element
// on request). A match fires the match signal and the element's own; a full input without a
// match, an abort or a time-out fires the failure signal. While the game runs the object is in
// its class's per-frame step, which counts the time down.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/GameCall.h"
#include "game_objects/LogicSignals.h"

class qCBasicSequenceGo;

// One expected sequence with its signal; its pointer look-ups go to its sequence object.
class qCBasicSequenceElement : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCBasicSequenceElement, 0x1B19B1A7u)

public:
    qCBasicSequenceElement() = default;
    qCBasicSequenceElement(const qCBasicSequenceElement&) = delete;
    qCBasicSequenceElement& operator=(const qCBasicSequenceElement&) = delete;

    // The sequence text, then the signal.
    bool Serialize(qISerializer& s) override;
    // The sequence text.
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sSequence; }

    qCTString<qChar> m_sSequence;
    qCGameCallSignal m_oSequenceValid{this};

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCBasicSequenceGo : public qISignalLogicGo
{
    Q_META_CLASS(qCBasicSequenceGo, 0x1B19B1A6u)

public:
    static constexpr i32 kStepPriority = 0;

    qCBasicSequenceGo() = default;
    // Leaves its step and deletes its elements.
    ~qCBasicSequenceGo() override;

    // The game-object part, the seven signals, the three switches, duration, check length, then
    // the elements (each pointed at this object after reading).
    bool Serialize(qISerializer& s) override;
    // Leaves the step, stops the signals, then the base part.
    void OnExitScene() override;
    // Not started; joins the step.
    void OnGameStart() override;
    // Input cleared; leaves the step. The time left stays.
    void OnGameStop() override;

    // Counts the time down; at its end without check-each-element, the input is checked and a
    // miss aborts.
    void GameUpdateSignal(const qSTime& time);

    void StartSequence();
    void AbortSequence();
    // The first element equal to the input fires; the input is then cleared and the sequence
    // stopped. False (nothing changed) without a match.
    bool CheckInput();
    void AddElement(qChar element);

    void Sc_AddElement1() { AddElement('1'); }
    void Sc_AddElement2() { AddElement('2'); }
    void Sc_AddElement3() { AddElement('3'); }
    void Sc_AddElement4() { AddElement('4'); }
    void Sc_StartSequence() { StartSequence(); }
    void Sc_AbortSequence() { AbortSequence(); }
    bool Sc_IsSequenceStarted() const { return m_fTimeLeft > 0.0f; }

    // Takes element (owned from now on) at the end of the list.
    void AppendElement(qCBasicSequenceElement* element);
    const qCTString<qChar>& GetInput() const { return m_sInput; }
    f32 GetTimeLeft() const { return m_fTimeLeft; }
    bool IsInStep() const { return m_pSteps != nullptr; }

    using Step = qCTGameAtomArrayScheduleStep<qCBasicSequenceGo, &qCBasicSequenceGo::GameUpdateSignal, kStepPriority,
                                              kTypeId>;

    bool m_bStartOnElement = true;
    bool m_bCheckEachElement = false;
    bool m_bRestartTimeOnElement = true;
    qCTVector<qCBasicSequenceElement*> m_vpElements;
    f32 m_fDuration = 1.0f;
    u32 m_uCheckLength = 4;
    qCGameCallSignal m_oCallValid{this};
    qCGameCallSignal m_oCallStart{this};
    qCGameCallSignal m_oCallElement1{this};
    qCGameCallSignal m_oCallElement2{this};
    qCGameCallSignal m_oCallElement3{this};
    qCGameCallSignal m_oCallElement4{this};
    qCGameCallSignal m_oCallFail{this};

    static void _RegisterMembers(qIMetaClass* meta);

protected:
    // The elements' signals, then the object's own.
    void VisitSignals(const qFnSignalVisit& visit) override;

private:
    void JoinStep();
    void LeaveStep();
    void ClearElements();

    qCTString<qChar> m_sInput;
    f32 m_fTimeLeft = 0.0f;
    // The step list joined; null when not a member.
    qCScheduler* m_pSteps = nullptr;
};
