// Small game classes whose definition is their data: the game's statistics sample (the level, the
// player's position and two names beside the engine's figures) and the animation options.
#pragma once

#include "game_framework/Statistics.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

class qCTkStatisticsSample : public qCStatisticsSample
{
    Q_META_CLASS(qCTkStatisticsSample, 0x155A5345u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base part, the level (kept only when at most 21), x, y, z, then the two names.
    bool Serialize(qISerializer& s) override;
    // From the game's root state on the stack: its level, the player's position and the two
    // checkpoint names; then the base figures. Nothing without a root state.
    void Capture(bool withResources) override;

    u32 m_uLevel = 22;
    qCVec3 m_v3PlayerPosition{0.0f, 0.0f, 0.0f};
    // The scene's checkpoint and soft checkpoint.
    qCTString<qChar> m_sFirstName;
    qCTString<qChar> m_sSecondName;
};

class qCTkAnimationOptions : public qISerializable
{
    Q_META_CLASS(qCTkAnimationOptions, 0x141E077Fu)

public:
    // The loop flag, the loop count and the maximum duration; then the speed, which files of
    // class version 1.0 do not hold.
    bool Serialize(qISerializer& s) override;

    // The playing time is the animation's length divided by this.
    f32 m_fSpeed = 1.0f;
    bool m_bLoop = false;
    // While looping: the loops after which the play ends (0: no end).
    u32 m_uLoopCount = 0;
    // While looping: the time after which the play ends (0: no limit).
    f32 m_fMaxDuration = 0.0f;
};
