// The default entity retriever: the entity that a spawner game object has spawned and not yet
// despawned, found through a game-object pointer to the spawner.
#pragma once

#include "entity/EntityRetriever.h"
#include "meta/GoPtr.h"

class qCEntitySpawnerGo;

class qCSpawnerGoEntityRetriever : public qIEntityRetriever
{
    Q_META_CLASS(qCSpawnerGoEntityRetriever, 0x12BF9D1Fu)

public:
    qCSpawnerGoEntityRetriever() = default;
    qCSpawnerGoEntityRetriever(const qCSpawnerGoEntityRetriever&) = delete;
    qCSpawnerGoEntityRetriever& operator=(const qCSpawnerGoEntityRetriever&) = delete;

    // The pointer.
    bool Serialize(qISerializer& s) override;
    // The spawner's name once resolved; the class label before.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The spawner's entity; null before the pointer resolved or while nothing is spawned.
    qCEntity* Retrieve() override;
    // Stores the scene and resolves the pointer; whether a spawner was found.
    bool Bind(qIGameScene* scene) override;
    bool IsResolved() const override { return m_pSpawner.GetTarget() != nullptr; }
    void PostLoadResources() override;
    // Drops the spawner, telling the owner.
    void Unbind() override;
    // Pass 0: the pointer's path and target.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;

    qCTGoPtrImpl<qCEntitySpawnerGo> m_pSpawner{this, 3};
};
