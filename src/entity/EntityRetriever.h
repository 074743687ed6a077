// Entity retrievers: stored objects through which data names an entity that does not exist while
// the level is edited (it is spawned later) and, once bound to a scene, answers it or null. The
// selector is the stored holder of one retriever that settings embed.
#pragma once

#include "game_framework/StateSaveOwnership.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"

class qCCheckReport;
class qCEntity;
class qCEntitySpawnerGo;
class qIBase;
class qIGameScene;

// Owned once: loading hands a retriever to one selector only, whatever the input names.
class qIEntityRetriever : public qISerializable, public qCGoPtrOwnerRelay, public qCOwnedOnce
{
    Q_META_CLASS(qIEntityRetriever, 0x12BF9BE0u)

public:
    // The designated entity, or null.
    virtual qCEntity* Retrieve() = 0;
    // Stores the scene; derived retrievers resolve what they point at.
    virtual bool Bind(qIGameScene* scene);
    virtual bool IsResolved() const { return false; }
    // After the holder's resources are loaded: derived retrievers refresh what they resolved.
    virtual void PostLoadResources() {}
    virtual void Unbind() {}
    virtual void Check(u32 pass, qCCheckReport& report, const qIBase* object)
    {
        (void)pass;
        (void)report;
        (void)object;
    }

    qIGameScene* GetContext() const { return m_pContext; }

protected:
    qIGameScene* m_pContext = nullptr;
};

class qCEntityRetrieverSelector : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCEntityRetrieverSelector, 0x12BFB881u)

public:
    // The retriever made for a selector that holds none: the one of the entity a spawner game
    // object spawned.
    static constexpr u32 kDefaultRetrieverTypeId = 0x12BF9D1Fu;

    qCEntityRetrieverSelector() = default;
    // The relay target and a duplicate of the retriever, the copy's own (unbound).
    qCEntityRetrieverSelector(const qCEntityRetrieverSelector& other);
    qCEntityRetrieverSelector& operator=(const qCEntityRetrieverSelector&) = delete;
    // Deletes the held retriever.
    ~qCEntityRetrieverSelector() override;

    // The retriever as an owned object reference.
    bool Serialize(qISerializer& s) override;
    // The retriever's label; the class label without one.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The retriever's answer; null without a retriever.
    virtual qCEntity* Retrieve();

    // Without a retriever, makes the default one (when its class is registered); then points the
    // retriever's relay at the selector's owner and binds it to scene. False without a retriever.
    bool BindSelector(qIGameScene* scene);
    // Forwarded to the retriever.
    void PostLoadSelector();
    // Unbinds the retriever, then detaches its relay from the selector's owner.
    void UnbindSelector();
    bool IsSelectorResolved() const;
    virtual void CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object);

    qIEntityRetriever* GetRetriever() const { return m_pRetriever; }
    // Takes ownership; the retriever held before is deleted.
    void SetRetriever(qIEntityRetriever* retriever);

private:
    qIEntityRetriever* m_pRetriever = nullptr;
};

// The entity a spawner game object has spawned: null before it spawns, after it despawns, and while
// the pointer names nothing or an object that is not a spawner.
class qCSpawnerGoEntityRetriever : public qIEntityRetriever
{
    Q_META_CLASS(qCSpawnerGoEntityRetriever, 0x12BF9D1Fu)

public:
    qCSpawnerGoEntityRetriever();
    qCSpawnerGoEntityRetriever(const qCSpawnerGoEntityRetriever&) = delete;
    qCSpawnerGoEntityRetriever& operator=(const qCSpawnerGoEntityRetriever&) = delete;
    ~qCSpawnerGoEntityRetriever() override;

    // The pointer.
    bool Serialize(qISerializer& s) override;
    // The spawner's name once resolved; out is left unchanged otherwise.
    void GetClassLabel(qCTString<qChar>& out) const override;
    qCEntity* Retrieve() override;
    // Stores the scene and resolves the pointer; whether it names a spawner.
    bool Bind(qIGameScene* scene) override;
    bool IsResolved() const override;
    // Resolves the pointer again: its target may have joined the scene since Bind.
    void PostLoadResources() override;
    // Drops the target (the owner is told) and clears the pointer's active mark.
    void Unbind() override;
    // Pass 0: the pointer, as "EntityRetriever SpawnerGo".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;

    // The spawner target, or null while unresolved or when the target is of another class.
    qCEntitySpawnerGo* GetSpawner() const;

    qCTGoPtrImpl<qCEntitySpawnerGo> m_pSpawner;
};
