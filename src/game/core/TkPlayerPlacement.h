// A level entered from several others places the player, at game start, at the spawn point its
// designer gave to the level the player came from; the Sprint point wins once Sprint is acquired.
// When the player's character registers only after the game start, a one-shot listener places it.
#pragma once

#include "game/core/TkEnums.h"
#include "game_objects/DummyGo.h"
#include "game_objects/GameObject.h"

class qCTkEntityCpntCharacterController;
class qCTkGameScene;

class qCTkTpPlayerOnStartDependingOnPreviousLevel : public qCGameObject
{
    Q_META_CLASS(qCTkTpPlayerOnStartDependingOnPreviousLevel, 0x14FE5B30u)

public:
    static constexpr u32 kLevelCount = qSTkLevel::Count;
    static constexpr u32 kSprintAbility = qSTkAbilities::Sprint;

    qCTkTpPlayerOnStartDependingOnPreviousLevel();
    ~qCTkTpPlayerOnStartDependingOnPreviousLevel() override;
    qCTkTpPlayerOnStartDependingOnPreviousLevel(const qCTkTpPlayerOnStartDependingOnPreviousLevel&) = delete;
    qCTkTpPlayerOnStartDependingOnPreviousLevel& operator=(const qCTkTpPlayerOnStartDependingOnPreviousLevel&) =
        delete;

    // The game-object part, the 22 per-level points as a fixed array (any stored count accepted),
    // then (from 1.1) the Sprint point.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // The bound point for that previous level (the Sprint point first when it applies), or null.
    qCDummyGo* ChooseSpawnPoint(u32 previousLevel) const;
    bool IsWaitingForPlayer() const { return m_bWaiting; }

    bool m_bDebugDraw = true;
    // Plain pointers that the constructor points at this object: their target class stays the
    // game-object class.
    qCTGoPtr<qCDummyGo> m_aSpawnPoints[kLevelCount];
    qCTGoPtrImpl<qCDummyGo> m_oSprintSpawnPoint{this, 3};

private:
    qCTkGameScene* GetTkScene() const;
    // Places the player at the chosen point; false when no point is bound.
    bool PlacePlayer(qCTkGameScene& scene);
    void _OnPlayerRegistered(qCTkEntityCpntCharacterController* player);
    void StopWaiting();

    qCTkGameScene* m_pWaitingScene = nullptr;
    bool m_bWaiting = false;
};
