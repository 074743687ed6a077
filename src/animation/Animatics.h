// The animatics set and player, registered with the entity core; their members and behaviour come
// with the animation code. Neither can be copied.
#pragma once

#include "meta/Serializable.h"

class qCAnimaticsSet : public qISerializable
{
    Q_META_CLASS(qCAnimaticsSet, 0x0681AF8Du)

public:
    qCAnimaticsSet() = default;
    qCAnimaticsSet(const qCAnimaticsSet&) = delete;
    qCAnimaticsSet& operator=(const qCAnimaticsSet&) = delete;
};

class qCAnimaticsPlayer : public qISerializable
{
    Q_META_CLASS(qCAnimaticsPlayer, 0x072509CAu)

public:
    qCAnimaticsPlayer() = default;
    qCAnimaticsPlayer(const qCAnimaticsPlayer&) = delete;
    qCAnimaticsPlayer& operator=(const qCAnimaticsPlayer&) = delete;
};
