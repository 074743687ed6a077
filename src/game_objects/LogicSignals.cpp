#include "game_objects/LogicSignals.h"

#include "game_objects/GameObject.h"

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
