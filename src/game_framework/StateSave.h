// The state save: what a save file keeps of a scene's objects besides the levels. It holds one
// entry per state store of the scene: a multi-state entry keeps a store's progress index, a
// mono-state entry one item per object the store lists, each item owning that object's save state.
// Filled from a running scene (AttachScene, UpdateEntries, StoreStates, DetachScene) or read from
// a file, and applied back to a scene once its levels are loaded (AttachScene, ApplyStates,
// DetachScene).
//
// Every pointer inside a state save resolves through it: entries and items relay their look-ups
// here, and the state save answers "scene" with the scene's objects and any other context with the
// loaded level of that name.
#pragma once

#include "game_framework/StateSaveOwnership.h"
#include "game_framework/StateStores.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

class qCCheckReport;
class qCGameScene;
class qCStateSave;

class qCMonoStateSaveEntry;

// One object of a mono-state store and its save state.
class qCMonoStateSaveEntryItem : public qISerializable, public qCGoPtrOwnerRelay, public qCOwnedOnce
{
    Q_META_CLASS(qCMonoStateSaveEntryItem, 0x06B4678Fu)

public:
    qCMonoStateSaveEntryItem();
    qCMonoStateSaveEntryItem(const qCMonoStateSaveEntryItem&) = delete;
    qCMonoStateSaveEntryItem& operator=(const qCMonoStateSaveEntryItem&) = delete;
    ~qCMonoStateSaveEntryItem() override;

    // The object pointer, then the save state (an object of a kind of object state, or null).
    bool Serialize(qISerializer& s) override;
    // The object path.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Captures the state of the resolved object (nothing for an object without a save class).
    void StoreState();
    // Applies the state when it fits the resolved object's save class.
    void ApplyState();

    void SetOwningEntry(qCMonoStateSaveEntry* entry);
    qCMonoStateSaveEntry* GetOwningEntry() const { return m_pEntry; }
    qISerializable* GetState() const { return m_pState; }

    qIGoPtr m_oObject;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qISerializable* m_pState = nullptr;
    qCMonoStateSaveEntry* m_pEntry = nullptr; // not owned
};

// The progress index of one multi-state store.
class qCMultiStateSaveEntry : public qISerializable, public qCGoPtrOwnerRelay, public qCOwnedOnce
{
    Q_META_CLASS(qCMultiStateSaveEntry, 0x06ADD675u)

public:
    qCMultiStateSaveEntry();
    qCMultiStateSaveEntry(const qCMultiStateSaveEntry&) = delete;
    qCMultiStateSaveEntry& operator=(const qCMultiStateSaveEntry&) = delete;

    // The store pointer, then the index (u32).
    bool Serialize(qISerializer& s) override;
    // The store path.
    void GetClassLabel(qCTString<qChar>& out) const override;

    void SetOwningStateSave(qCStateSave* stateSave);
    qCStateSave* GetOwningStateSave() const { return m_pStateSave; }

    qIGoPtr m_oStore;
    u32 m_uState = 0;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCStateSave* m_pStateSave = nullptr; // not owned
};

// The objects of one mono-state store, one item each.
class qCMonoStateSaveEntry : public qISerializable, public qCGoPtrOwnerRelay, public qCOwnedOnce
{
    Q_META_CLASS(qCMonoStateSaveEntry, 0x06B45F88u)

public:
    static constexpr u32 kItemsAttributeId = 0x06B46D81u;

    qCMonoStateSaveEntry();
    qCMonoStateSaveEntry(const qCMonoStateSaveEntry&) = delete;
    qCMonoStateSaveEntry& operator=(const qCMonoStateSaveEntry&) = delete;
    ~qCMonoStateSaveEntry() override;

    // The store pointer, then the items.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad& postLoad) override;
    bool NeedsPostLoad() const override { return true; }
    // "<store path>: <items with a state>/<items> entries saved".
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Captures the states of the store's objects that lie in the context filter (all for an empty
    // one) into the items, adding items for objects met for the first time.
    void StoreStates(const qCTStringRef<qChar>& filter);
    // Restores the states of the items whose paths lie in the filter.
    void ApplyStates(const qCTStringRef<qChar>& filter);
    // Scene references (error), objects of the store without an item (info).
    void Check(qCCheckReport& report);
    // Whether an item's path starts with "scene:".
    bool HasSceneReferences() const;

    void SetOwningStateSave(qCStateSave* stateSave);
    qCStateSave* GetOwningStateSave() const { return m_pStateSave; }
    const qCTVector<qCMonoStateSaveEntryItem*>& GetItems() const { return m_vpItems; }

    qIGoPtr m_oStore;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCMonoStateSaveEntryItem* AddItem(const qCTStringRef<qChar>& path);

    qCTVector<qCMonoStateSaveEntryItem*> m_vpItems;
    qCStateSave* m_pStateSave = nullptr; // not owned
};

class qCStateSave : public qISerializable, public qIGoPtrOwner
{
    Q_META_CLASS(qCStateSave, 0x06ADCA68u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr u32 kMultiEntriesAttributeId = 0x06ADE8F6u;
    static constexpr u32 kMonoEntriesAttributeId = 0x06B45A71u;

    qCStateSave() = default;
    qCStateSave(const qCStateSave&) = delete;
    qCStateSave& operator=(const qCStateSave&) = delete;
    // Deletes every entry; a scene still attached is let go.
    ~qCStateSave() override;

    // The multi entries, then the mono entries; files before 1.2 keep only the last mono entry of
    // each store path.
    bool Serialize(qISerializer& s) override;
    // Every entry is bound to this state save.
    void PostLoad(qISerializerPostLoad& postLoad) override;
    bool NeedsPostLoad() const override { return true; }

    // "scene": the scene's objects; any other context: the loaded level of that name.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    // The name of every named level of the scene, in the scene's order.
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    // Listens to the scene's master-level requests (they mark the scene changed).
    void AttachScene(qCGameScene* scene);
    void DetachScene();
    qCGameScene* GetScene() const { return m_pScene; }
    bool IsSceneChanged() const { return m_bSceneChanged; }

    // Refreshes the entries' store pointers and adds an entry for every named store of the scene
    // that has none. Needs an attached scene.
    void UpdateEntries();
    void StoreStates(const qCTStringRef<qChar>& filter);
    void ApplyStates(const qCTStringRef<qChar>& filter);
    // Deletes every entry.
    void Clear();
    void Check(qCCheckReport& report);
    bool HasSceneReferences() const;

    const qCTVector<qCMultiStateSaveEntry*>& GetMultiEntries() const { return m_vpMultiEntries; }
    const qCTVector<qCMonoStateSaveEntry*>& GetMonoEntries() const { return m_vpMonoEntries; }

    void _OnMasterLevelRequested(const qSResourcePath* path);

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void BindEntries();

    qCTVector<qCMultiStateSaveEntry*> m_vpMultiEntries;
    qCTVector<qCMonoStateSaveEntry*> m_vpMonoEntries;
    qCGameScene* m_pScene = nullptr; // not owned
    bool m_bSceneChanged = false;
};

// The state saving debug line, narrow or wide: "'<name>',M<m>/S<s>/D<d>".
void FormatStateSaveDebugText(qCTString<qChar>& out, const qCTStringRef<qCharW>& name, u32 m, u32 s, u32 d);
void FormatStateSaveDebugText(qCTString<qCharW>& out, const qCTStringRef<qCharW>& name, u32 m, u32 s, u32 d);
