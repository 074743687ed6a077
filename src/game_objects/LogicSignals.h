// What logic objects do with their game-call signals as they enter, change and leave their scene,
// and how they fire them: with the object as sender (its game, scene and world position).
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"
#include "kernel/text/Format.h"

#include <functional>
#include <initializer_list>

class qCCheckReport;

using qSignalList = std::initializer_list<qCGameCallSignal*>;

// Each signal, in the order given, bound to the scene, marked active and its calls started.
void StartSignals(qCGameScene* scene, qSignalList signals);
// Each signal's calls told that the scene's levels changed.
void SignalsSceneChanged(qSignalList signals);
// Each signal stopped: its pending delayed calls withdrawn, its calls stopped.
void StopSignals(qSignalList signals);
// Every call of each signal checked with the pass and report, the object as subject.
void CheckSignals(u32 pass, qCCheckReport& report, qCGameObject* subject, qSignalList signals);
// Fires with the standard argument block of sender.
void FireSignal(qCGameCallSignal& signal, qCGameObject* sender);

// "<object>: <text>" as a warning, the text built with the brace formatter.
void LogObjectWarning(const qCGameObject& object, const qCTString<qChar>& text);
template <class... TArgs>
void LogObjectWarning(const qCGameObject& object, const qChar* format, const TArgs&... args)
{
    qCTString<qChar> text;
    FormatText(text, format, args...);
    LogObjectWarning(object, text);
}

// An immaterial logic object whose signals follow it: bound to its scene when it enters, told of
// its scene's changes, stopped when it leaves and checked with it. Not reflected: the objects
// name qIImmaterialGo as their base.
class qISignalLogicGo : public qIImmaterialGo
{
public:
    // The base part first, then every signal in VisitSignals' order.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;

protected:
    using qFnSignalVisit = std::function<void(qCGameCallSignal&)>;

    // Every signal of the object, in the order the scene hears of them.
    virtual void VisitSignals(const qFnSignalVisit& visit) = 0;

    // The signal halves of the operations above, for objects that put more around them.
    void StartOwnSignals();
    void OwnSignalsSceneChanged();
    void StopOwnSignals();
    void CheckOwnSignals(u32 pass, qCCheckReport& report);
};
