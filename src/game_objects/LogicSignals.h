// What logic objects do with their game-call signals as they enter, change and leave their scene,
// and how they fire them: with the object as sender (its game, scene and world position).
#pragma once

#include "game_framework/GameCall.h"

#include <initializer_list>

class qCCheckReport;
class qCGameObject;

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
