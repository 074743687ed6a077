/*
 * Runs the input, timing and signals of the sequence lock. Elements enter through AddElement,
 * which may start the sequence, appends to m_sInput and calls CheckInput; the outcome is a match
 * or AbortSequence. GameUpdateSignal counts m_fTimeLeft down once the object has joined the
 * scene's scaled steps at game start. A positive m_fTimeLeft is the only mark of a started
 * sequence, so a match and an abort both stop it by setting zero. The object owns its elements and
 * must leave the step before it is destroyed.
 */
#include "game_objects/Sequence.h"

#include "game_framework/GameScene.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

Q_META_CLASS_REGISTER(qCBasicSequenceElement, qISerializable, MetaClassOption_NoCopy,
                      &qCBasicSequenceElement::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicSequenceGo, qIImmaterialGo, MetaClassOption_None, &qCBasicSequenceGo::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// qCBasicSequenceElement

void qCBasicSequenceElement::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicSequenceElement;
    meta->SetLabel("Sequence Element"_qs);
    RegisterMetaAttribute<C, &C::m_sSequence>(meta, 0x027C532Fu, "m_sSequence"_qs);
    RegisterMetaAttribute<C, &C::m_oSequenceValid>(meta, 0x027C62D0u, "m_oSequenceValid"_qs);
}

bool qCBasicSequenceElement::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeString(m_sSequence, "m_sSequence") &&
           SerializeGameCallSignal(s, m_oSequenceValid);
}

// ---------------------------------------------------------------------------------------------
// qCBasicSequenceGo

void qCBasicSequenceGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicSequenceGo;
    meta->SetLabel("Basic sequence"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    RegisterMetaMethod<C>(meta, 0x028BA451u, "Sc_AddElement1"_qs, &C::Sc_AddElement1);
    RegisterMetaMethod<C>(meta, 0x028BA452u, "Sc_AddElement2"_qs, &C::Sc_AddElement2);
    RegisterMetaMethod<C>(meta, 0x028BA453u, "Sc_AddElement3"_qs, &C::Sc_AddElement3);
    RegisterMetaMethod<C>(meta, 0x028BA454u, "Sc_AddElement4"_qs, &C::Sc_AddElement4);
    RegisterMetaMethod<C>(meta, 0x028BA455u, "Sc_StartSequence"_qs, &C::Sc_StartSequence);
    RegisterMetaMethod<C>(meta, 0x028BA456u, "Sc_AbortSequence"_qs, &C::Sc_AbortSequence);
    RegisterMetaMethod<C>(meta, 0x028BA457u, "Sc_IsSequenceStarted"_qs, &C::Sc_IsSequenceStarted);
}

qCBasicSequenceGo::~qCBasicSequenceGo()
{
    // Comes first so that the scheduler no longer holds this object when its parts go. It does
    // nothing if the step was never joined or has been left already.
    LeaveStep();
    ClearElements();
}

void qCBasicSequenceGo::ClearElements()
{
    for (qCBasicSequenceElement* element : m_vpElements)
        delete element;
    m_vpElements.Clear();
}

void qCBasicSequenceGo::AppendElement(qCBasicSequenceElement* element)
{
    if (!element)
        return;
    // Without this the element's signal could not resolve its pointers through this object.
    element->SetRelayTarget(this);
    m_vpElements.Append(element);
}

bool qCBasicSequenceGo::Serialize(qISerializer& s)
{
    if (!qISignalLogicGo::Serialize(s))
        return false;
    // The order of this list is the stored order. Changing it would load existing data into the
    // wrong signals; VisitSignals uses a slightly different order, which does not affect the data.
    for (qCGameCallSignal* signal : {&m_oCallStart, &m_oCallValid, &m_oCallElement1, &m_oCallElement2, &m_oCallElement3,
                                     &m_oCallElement4, &m_oCallFail})
        if (!SerializeGameCallSignal(s, *signal))
            return false;
    if (!s.SerializeBool(m_bStartOnElement, "m_bStartOnElement") ||
        !s.SerializeBool(m_bCheckEachElement, "m_bCheckEachElement") ||
        !s.SerializeBool(m_bRestartTimeOnElement, "m_bRestartTimeOnElement") ||
        !s.SerializeFloat(m_fDuration, "m_fDuration") || !s.SerializeUInt(m_uCheckLength, "m_uCheckLength"))
        return false;
    const bool ok = SerializeOwnedVector(s, m_vpElements);
    // Runs even when reading the vector failed, so that elements already in the list are linked
    // too. Empty slots are skipped.
    if (!s.IsSaving())
        for (qCBasicSequenceElement* element : m_vpElements)
            if (element)
                element->SetRelayTarget(this);
    return ok;
}

void qCBasicSequenceGo::VisitSignals(const qFnSignalVisit& visit)
{
    for (qCBasicSequenceElement* element : m_vpElements)
        if (element)
            visit(element->m_oSequenceValid);
    for (qCGameCallSignal* signal : {&m_oCallValid, &m_oCallStart, &m_oCallElement1, &m_oCallElement2,
                                     &m_oCallElement3, &m_oCallElement4, &m_oCallFail})
        visit(*signal);
}

void qCBasicSequenceGo::OnExitScene()
{
    // The game stops before objects leave; an object taken out of a running scene leaves its
    // step here all the same, so that the step never keeps an object gone from its scene.
    LeaveStep();
    // The base call below goes to qIImmaterialGo directly and passes over qISignalLogicGo, so the
    // signals are stopped explicitly.
    StopOwnSignals();
    qIImmaterialGo::OnExitScene();
}

void qCBasicSequenceGo::JoinStep()
{
    // A set m_pSteps means already joined, which keeps the object from entering the list twice.
    // Without a scene there is nothing to join.
    if (m_pSteps || !GetScene())
        return;
    m_pSteps = &GetScene()->GetScaledSteps();
    Step::Join(*m_pSteps, this);
}

void qCBasicSequenceGo::LeaveStep()
{
    if (!m_pSteps)
        return;
    // The scheduler was remembered at joining, so leaving does not depend on GetScene. The member
    // is cleared before the call, so a nested LeaveStep returns at once.
    qCScheduler* steps = m_pSteps;
    m_pSteps = nullptr;
    Step::Leave(*steps, this);
}

void qCBasicSequenceGo::OnGameStart()
{
    qISignalLogicGo::OnGameStart();
    // Stopping the game keeps the time left, so it is reset here; otherwise a new game could begin
    // with a started sequence.
    m_fTimeLeft = 0.0f;
    JoinStep();
}

void qCBasicSequenceGo::OnGameStop()
{
    qISignalLogicGo::OnGameStop();
    m_sInput.Clear();
    LeaveStep();
}

void qCBasicSequenceGo::GameUpdateSignal(const qSTime& time)
{
    if (!(m_fTimeLeft > 0.0f))
        return;
    m_fTimeLeft -= time.m_fElapsed;
    // With a duration of 1.0 and frames of 0.4 the time goes to 0.6, 0.2 and about -0.2, and the
    // third frame ends the sequence. The last check lets an input shorter than the check length
    // still match. With m_bCheckEachElement the time runs out without a signal.
    if (!(m_fTimeLeft > 0.0f) && !m_bCheckEachElement && !CheckInput())
        AbortSequence();
}

void qCBasicSequenceGo::StartSequence()
{
    FireSignal(m_oCallStart, this);
    // Starting a running sequence fires the signal again and refills the time. A duration of zero
    // or less leaves the sequence not started.
    m_fTimeLeft = m_fDuration;
}

void qCBasicSequenceGo::AbortSequence()
{
    // Fires whether or not the sequence was started.
    FireSignal(m_oCallFail, this);
    m_sInput.Clear();
    m_fTimeLeft = 0.0f;
}

bool qCBasicSequenceGo::CheckInput()
{
    for (qCBasicSequenceElement* element : m_vpElements)
    {
        // The whole text must be equal, a prefix is not enough. The first match in list order
        // wins, so a later element with the same text is never reached.
        if (!element || !(element->m_sSequence == m_sInput))
            continue;
        FireSignal(m_oCallValid, this);
        FireSignal(element->m_oSequenceValid, this);
        m_sInput.Clear();
        m_fTimeLeft = 0.0f;
        return true;
    }
    return false;
}

void qCBasicSequenceGo::AddElement(qChar element)
{
    if (m_bStartOnElement && !(m_fTimeLeft > 0.0f))
        StartSequence();
    qCGameCallSignal* byElement[] = {&m_oCallElement1, &m_oCallElement2, &m_oCallElement3, &m_oCallElement4};
    // '3' gives index 2, the third signal. This happens before the test for a started sequence, so
    // an element that is then ignored has still fired its signal.
    if (element >= '1' && element <= '4')
        FireSignal(*byElement[element - '1'], this);
    const qCTStringRef<qChar> text(&element, 1);
    if (!(m_fTimeLeft > 0.0f))
    {
        LogObjectWarning(*this, "Adding element {0} to a sequence not started. Ignoring.", text);
        return;
    }
    m_sInput.Append(text);
    if (m_bRestartTimeOnElement)
        m_fTimeLeft = m_fDuration;
    // At the default length of 4, the inputs '1', '2', '3' only collect and the fourth element
    // forces a decision. A length of 0 is never met, since the input holds at least one character
    // here.
    if (m_sInput.GetLength() == m_uCheckLength && !CheckInput())
    {
        AbortSequence();
        return;
    }
    // Lets a sequence shorter than the check length match early: "12" fires on its second element.
    // A miss here does not abort.
    if (m_bCheckEachElement)
        CheckInput();
}
