// Multi-state stores and apply objects. A store keeps one progress index for a piece of the world
// (is the bridge repaired?); apply objects register with it, each holding target objects and
// prepared states (one object state per target), and setting the store's index makes every
// registered apply object put its targets into the prepared state of that index. The "Progress
// modify" call sets a store's index from level data.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_framework/StateStores.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtrMetaClass.h"

class qCMultiStateApplyGo;

class qCMultiStateStoreGo : public qIImmaterialGo, public qIMultiStateStore
{
    Q_META_CLASS(qCMultiStateStoreGo, 0x06AD6C2Bu)

public:
    using ApplyList = qCTNodeList<qCMultiStateApplyGo>;
    static constexpr u32 kStateName0AttributeId = 0x06ADF2CAu;
    static constexpr u32 kStateName1AttributeId = 0x06ADF2CBu;

    qCMultiStateStoreGo() = default;
    // Every registered apply object is let go (its registered store cleared).
    ~qCMultiStateStoreGo() override;

    // The object part, then the two state names.
    bool Serialize(qISerializer& s) override;
    // Links the store at the head of the scene's multi-state store list.
    void OnEnterScene() override;
    void OnExitScene() override;

    // qIMultiStateStore
    qCGameObject* GetStoreObject() override { return this; }
    const qCTString<qChar>& GetStoreName() const override { return GetName(); }
    u32 GetState() const override { return m_uState; }
    void SetState(u32 index, bool apply) override;

    // Every registered apply object, from the head of the list, applies index.
    void ApplyState(u32 index);
    const qCTString<qChar>& GetStateName(bool second) const { return second ? m_sStateName1 : m_sStateName0; }

    void _LinkApplyGo(qCMultiStateApplyGo* apply);
    void _UnlinkApplyGo(qCMultiStateApplyGo* apply);
    const ApplyList& GetApplyList() const { return m_lApply; }

    qCTString<qChar> m_sStateName0{"Off"};
    qCTString<qChar> m_sStateName1{"On"};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    ApplyList m_lApply;
    u32 m_uState = 0;
};

// One target of an apply object: its pointer resolves like the apply object's own.
class qCStateApplyTarget : public qISerializable, public qIGoPtrOwner, public qCOwnedOnce
{
    Q_META_CLASS(qCStateApplyTarget, 0x06AD75A5u)

public:
    static constexpr u32 kObjectPropertyId = 0x06AD75D6u;

    qCStateApplyTarget() = default;
    qCStateApplyTarget(const qCStateApplyTarget&) = delete;
    qCStateApplyTarget& operator=(const qCStateApplyTarget&) = delete;

    bool Serialize(qISerializer& s) override;
    // The path.
    void GetClassLabel(qCTString<qChar>& out) const override;
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    // The object the path finds now, or null.
    qCGameObject* GetObject() const { return m_pObject.PeekTarget(); }
    const qCTGoPtrImpl<qCGameObject>& UiGetObject() const { return m_pObject; }
    void UiSetObject(const qCTGoPtrImpl<qCGameObject>& pointer) { m_pObject.Assign(pointer); }

    qCMultiStateApplyGo* m_pApply = nullptr; // not owned
    qCTGoPtrImpl<qCGameObject> m_pObject{this, 3};

    static void _RegisterMembers(qIMetaClass* meta);
};

// One prepared state of an apply object: position i of its buffer belongs to target i.
class qCStateApplyState : public qISerializable, public qCOwnedOnce
{
    Q_META_CLASS(qCStateApplyState, 0x06AD707Fu)

public:
    static constexpr u32 kStateAttributeId = 0x06AD7137u;

    qCStateApplyState() = default;
    qCStateApplyState(const qCStateApplyState&) = delete;
    qCStateApplyState& operator=(const qCStateApplyState&) = delete;

    bool Serialize(qISerializer& s) override;

    qCGoStateBuffer m_oState;
    qCMultiStateApplyGo* m_pApply = nullptr; // not owned

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCMultiStateApplyGo : public qIImmaterialGo, public qCTNodeListNode<qCMultiStateApplyGo>
{
    Q_META_CLASS(qCMultiStateApplyGo, 0x06AD6C99u)

public:
    qCMultiStateApplyGo() = default;
    ~qCMultiStateApplyGo() override;

    // The object part, the store pointer, the targets, the states.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad& postLoad) override;
    bool NeedsPostLoad() const override { return true; }
    // The name; without one the store's path.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnExitScene() override;
    // Registers with the store and shows its current index.
    void OnGameStart() override;

    // Puts every found target into the prepared state index (nothing for an index without state).
    void ApplyState(u32 index);
    // One element per target: the object its path finds, or null.
    void GetTargets(qCTVector<qCGameObject*>& out) const;
    // Editing: exactly two states, each prepared for the current targets.
    void CaptureStates();

    // A new target with path, owned by this object.
    qCStateApplyTarget* AddTarget(const qCTStringRef<qChar>& path);
    // A new empty state, owned by this object.
    qCStateApplyState* AddState();

    void _Register();
    void _Unregister();
    qCMultiStateStoreGo* GetRegisteredStore() const { return m_pRegisteredStore; }
    const qCTVector<qCStateApplyTarget*>& GetTargetList() const { return m_vpTargets; }
    const qCTVector<qCStateApplyState*>& GetStates() const { return m_vpStates; }

    qCTGoPtr<qCMultiStateStoreGo> m_pStore{this, 3};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    friend class qCMultiStateStoreGo;
    void DeleteContents();

    qCMultiStateStoreGo* m_pRegisteredStore = nullptr; // not owned
    qCTVector<qCStateApplyTarget*> m_vpTargets;
    qCTVector<qCStateApplyState*> m_vpStates;
};

// "Progress modify": sets a store's index and, when asked, applies it at once.
class qCMultiStateCall : public qIGameCall
{
    Q_META_CLASS(qCMultiStateCall, 0x06AECD41u)

public:
    qCMultiStateCall() = default;
    qCMultiStateCall(const qCMultiStateCall&) = delete;
    qCMultiStateCall& operator=(const qCMultiStateCall&) = delete;

    // The call part, the store pointer, the index (u32), the apply flag.
    bool Serialize(qISerializer& s) override;
    // Nothing when the path finds no store.
    void Call() override;

    qCTGoPtr<qCMultiStateStoreGo> m_pStore{this, 3};
    u32 m_uState = 0;
    bool m_bApply = false;
};
