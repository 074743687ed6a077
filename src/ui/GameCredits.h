// The least form of the game credits list that the root settings object embeds: it stores nothing
// yet; its lines, their resources and their display come with the game's credits screen.
#pragma once

#include "meta/Serializable.h"

class qCGameCredits : public qISerializable
{
    Q_META_CLASS(qCGameCredits, 0x0FEFD10Du)

public:
    bool Serialize(qISerializer&) override { return true; }
    void AcquireResources() {}
    void ReleaseResources() {}
    void OnSceneChanged() {}
};
