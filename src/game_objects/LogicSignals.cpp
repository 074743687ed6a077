/*
 * Passes the scene events of logic objects on to their game-call signals, and fires signals and
 * logs warnings for them. The free functions take an explicit list of signals, whose pointers must
 * not be null; qISignalLogicGo does the same work through VisitSignals, which a derived class
 * implements to name its signals. Each scene override runs the base part before the signals.
 */
#include "game_objects/LogicSignals.h"

#include "game_objects/GameObject.h"
#include "kernel/system/Log.h"

void StartSignals(qCGameScene* scene, qSignalList signals)
{
    for (qCGameCallSignal* signal : signals)
        signal->Start(scene);
}

void SignalsSceneChanged(qSignalList signals)
{
    for (qCGameCallSignal* signal : signals)
        signal->OnSceneChanged();
}

void StopSignals(qSignalList signals)
{
    for (qCGameCallSignal* signal : signals)
        signal->Stop();
}

void CheckSignals(u32 pass, qCCheckReport& report, qCGameObject* subject, qSignalList signals)
{
    for (qCGameCallSignal* signal : signals)
        signal->Check(pass, report, subject);
}

void FireSignal(qCGameCallSignal& signal, qCGameObject* sender)
{
    signal.Fire(qSGameCallArgs(sender));
}

void LogObjectWarning(const qCGameObject& object, const qCTString<qChar>& text)
{
    qCTString<qChar> name;
    object.GetDebugName(name);
    // Empty text is replaced by a literal, so %s gets a valid string whatever CStr returns for an
    // empty one.
    qLogWarn("%s: %s", name.CStr(), text.IsEmpty() ? "" : text.CStr());
}

// ---------------------------------------------------------------------------------------------
// qISignalLogicGo

void qISignalLogicGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    StartOwnSignals();
}

void qISignalLogicGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    OwnSignalsSceneChanged();
}

void qISignalLogicGo::OnExitScene()
{
    qIImmaterialGo::OnExitScene();
    StopOwnSignals();
}

void qISignalLogicGo::Check(u32 pass, qCCheckReport& report)
{
    qIImmaterialGo::Check(pass, report);
    CheckOwnSignals(pass, report);
}

void qISignalLogicGo::StartOwnSignals()
{
    // In OnEnterScene this runs after the base part, so the scene is read once the base has
    // entered it.
    qCGameScene* scene = GetScene();
    VisitSignals([scene](qCGameCallSignal& signal) { signal.Start(scene); });
}

void qISignalLogicGo::OwnSignalsSceneChanged()
{
    VisitSignals([](qCGameCallSignal& signal) { signal.OnSceneChanged(); });
}

void qISignalLogicGo::StopOwnSignals()
{
    VisitSignals([](qCGameCallSignal& signal) { signal.Stop(); });
}

void qISignalLogicGo::CheckOwnSignals(u32 pass, qCCheckReport& report)
{
    VisitSignals([&](qCGameCallSignal& signal) { signal.Check(pass, report, this); });
}
