// The crowd sample's driver: when the game starts it puts three walkers into the crowd of the
// scene's single navigation mesh, each with a target across the mesh, and logs once when all three
// have arrived.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Vector.h"
#include "navigation/navmesh/DetourCrowd.h"

class qCCrowdSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCCrowdSampleGo, 0x42A70005u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kWalkers = 3;
    // Within this of its target a walker has arrived.
    static constexpr f32 kArrivalDistance = 0.5f;

    qCCrowdSampleGo();

    // Game-object data, the delay, then each walker's start and target.
    bool Serialize(qISerializer& s) override;

    // The walkers join on the first update after the game start, not before: the crowd is made
    // when the mesh object enters the scene, whatever the objects' order.
    void OnGameStart() override;
    void GameUpdate(const qSTime& time) override;

    // Where the walkers start and go, in the level's frame.
    qCVec3 m_av3Start[kWalkers];
    qCVec3 m_av3Target[kWalkers];
    // Scene time from the game start before they set off.
    f32 m_fStartDelay = 0.0f;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qSDetourCrowdAgentHandle m_aoWalkers[kWalkers];
    f32 m_fTime = 0.0f;
    bool m_bStarted = false;
    bool m_bArrived = false;
};
