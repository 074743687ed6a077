// An invisible state that keeps the game's input context waiting for a second player's pad while
// it lies on the stack: it starts the request at Enter and closes itself once the number of open
// pads reaches the expected count, or when an engagement screen pushed above it goes away (a
// backed-out engagement with two pads expected also ends the request). Made by class name.
#pragma once

#include "game_framework/GameState.h"

class qCTkInputSceneContext;

class qCTkRequestPadGs : public qIGameState
{
    Q_META_CLASS(qCTkRequestPadGs, 0x15EA827Du)

public:
    qCTkRequestPadGs() = default;

    void Enter(const qSTime& time) override;
    void OnUncovering(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // Nothing in the game sets it above 0; a creator that waits for pads sets it before the push.
    i32 m_iExpectedPadCount = 0;

private:
    qCTkInputSceneContext* m_pInput = nullptr;
};
