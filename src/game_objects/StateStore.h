// The mono-state store: a logic object that level designers place to have objects saved. It lists
// game objects by path ("<level name>:<object name>"); the state save captures and restores the
// save state of every listed object, one state per object. The store does nothing while the game
// runs: it registers with its scene so that the state save finds it, and its save check reports
// entries that do not belong to the level it is meant for.
#pragma once

#include "game_framework/StateSaveOwnership.h"
#include "game_framework/StateStores.h"
#include "game_objects/GameObject.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtrMetaClass.h"

class qCMonoStateStoreGo;

class qCMonoStateStoreGoEntry : public qISerializable, public qCGoPtrOwnerRelay, public qCOwnedOnce
{
    Q_META_CLASS(qCMonoStateStoreGoEntry, 0x06B438EAu)

public:
    static constexpr u32 kTargetAttributeId = 0x06B44968u;

    qCMonoStateStoreGoEntry() = default;
    qCMonoStateStoreGoEntry(const qCMonoStateStoreGoEntry&) = delete;
    qCMonoStateStoreGoEntry& operator=(const qCMonoStateStoreGoEntry&) = delete;

    bool Serialize(qISerializer& s) override;
    // The path.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // The path becomes "<level name>:<object name>" when the object is in a named level of the
    // scene; false (path unchanged) otherwise.
    bool SetTarget(qCGameObject* object);
    // A "scene:" path naming an object becomes the level path of that object.
    void ConvertToLevelPath();
    // "<context>:" (":" for an empty one): a path that names no object yet.
    void SetContextOnly(const qCTStringRef<qChar>& context);

    void SetOwningStore(qCMonoStateStoreGo* store);
    qCMonoStateStoreGo* GetOwningStore() const { return m_pStore; }

    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 1};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCMonoStateStoreGo* m_pStore = nullptr; // not owned
};

class qCMonoStateStoreGo : public qIImmaterialGo, public qIMonoStateStore
{
    Q_META_CLASS(qCMonoStateStoreGo, 0x06B44A3Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCMonoStateStoreGo() = default;
    ~qCMonoStateStoreGo() override;

    // The object part, the entries, then the context filter (files before 1.1 hold none).
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad& postLoad) override;
    bool NeedsPostLoad() const override { return true; }
    // Links the store at the head of the scene's mono-state store list.
    void OnEnterScene() override;
    void OnExitScene() override;
    // Pass 2 with a filter: every entry outside the filter is an error.
    void Check(u32 pass, qCCheckReport& report) override;

    // Adds an entry for the object; false when it is in no named level of the scene, or its level
    // is not the one the filter names.
    bool AddObject(qCGameObject* object);
    // Adds an entry with a path as is ("<level short id>:<object name>"), for tools that write
    // levels outside any scene.
    void AddEntryPath(const qCTStringRef<qChar>& path);
    // Deletes the first entry whose path finds the object.
    void RemoveObject(qCGameObject* object);
    // Whether an entry names the object and finds that very object.
    bool Contains(qCGameObject* object) override;

    // qIMonoStateStore
    qCGameObject* GetStoreObject() override { return this; }
    const qCTString<qChar>& GetStoreName() const override { return GetName(); }
    const qCTString<qChar>& GetContextFilter() const override { return m_sContextFilter; }
    u32 GetEntryCount() const override { return m_vpEntries.GetCount(); }
    const qCTString<qChar>& GetEntryPath(u32 index) const override;
    qCGameObject* FindEntryObject(u32 index) override;

    void SetContextFilter(const qCTStringRef<qChar>& filter) { m_sContextFilter = filter; }
    const qCTVector<qCMonoStateStoreGoEntry*>& GetEntries() const { return m_vpEntries; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void DeleteEntries();

    qCTVector<qCMonoStateStoreGoEntry*> m_vpEntries;
    qCTString<qChar> m_sContextFilter;
};
