// The avoidance scene as a player sees it: the agents' objects stay where they were placed (their
// debug circles with them), so this sample object draws each agent of the level's RVO test scene
// where the avoidance moves it, a ball in a ring of the agent's radius, each agent in a colour of its
// own (the first orange), with the rest of the debug drawing. Its first drawing logs where the
// first agent's target falls on screen, for pictures.
#pragma once

#include "game_objects/GameObject.h"

class qCRvoCrossingSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCRvoCrossingSampleGo, 0x42A7001Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The ball's radius: inside the ring whatever the agents' radius.
    static constexpr f32 kBallRadius = 0.5f;
    // The agents' colours in their order, again from the first after the last: bright on the dark
    // sky and the checker floor, apart from the blue of the placed circles and from each other.
    static constexpr u32 kColourCount = 8;
    static constexpr u8 kColours[kColourCount][3] = {{255, 140, 0},  {255, 210, 0},  {140, 255, 0}, {0, 255, 170},
                                                     {0, 170, 255},  {170, 90, 255}, {255, 80, 200}, {255, 40, 40}};

    qCRvoCrossingSampleGo() = default;

    void OnGameStart() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

private:
    bool m_bTargetLogged = false;
};
