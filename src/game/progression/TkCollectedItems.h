// One unique item the player picked up: its identifier and the level it was taken in. The
// collectible context keeps them per kind and the save slot's record stores them.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

#include <type_traits>

class qCTkCollectedCollectibleInfo : public qISerializable
{
    Q_META_CLASS(qCTkCollectedCollectibleInfo, 0x7A3C5E25u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkCollectedCollectibleInfo() = default;
    qCTkCollectedCollectibleInfo(i32 id, u32 level) : m_iId(id), m_eLevel(level) {}
    qCTkCollectedCollectibleInfo(const qCTkCollectedCollectibleInfo&) = default;
    qCTkCollectedCollectibleInfo& operator=(const qCTkCollectedCollectibleInfo&) = default;

    // The id, then the level (a level above 21 fails the read).
    bool Serialize(qISerializer& s) override;

    i32 m_iId = 0;
    u32 m_eLevel = 0;
};

// A vtable pointer and two words: lists move it as bytes.
template <>
struct qSIsRelocatable<qCTkCollectedCollectibleInfo> : std::true_type
{
};
