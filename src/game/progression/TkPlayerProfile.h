// The machine-wide player profile "PlayerProfile": the save slot the player chose last (the title
// menu's Continue plays it) and a profile word kept as read. The achievements do not live in it
// yet, so it is written in the older form without the achievement block, and a file that holds one
// is refused (and kept on disk) rather than read without its achievements.
#pragma once

#include "meta/Serializable.h"

class qCTkPlayerProfile : public qISerializable
{
    Q_META_CLASS(qCTkPlayerProfile, 0x7A3C5E23u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // The first minor version that stores the achievements.
    static constexpr u16 kAchievementsMinor = 3;

    // The changed flag is cleared after a write as after a read.
    bool Serialize(qISerializer& s) override;
    // A slot chosen (even the same one again) marks the profile to be written with the next slot
    // save: a profile never written yet has no file to continue from.
    void SetLastSlot(u32 slot)
    {
        m_uLastSlot = slot;
        m_bChanged = true;
    }

    u32 m_uProfileWord = 0;
    u32 m_uLastSlot = 0;
    bool m_bChanged = false;
};
