/*
 * Drives prepared object states from a store's index. An apply object links itself into its
 * store's list at game start and applies the index the store holds then; later the call's SetState
 * stores a new index and, if asked, walks that list so that each linked object applies it. The
 * list node and m_pRegisteredStore must change together, which the link, unlink and destructor
 * code of both classes sees to. Targets and states are paired by position, so missing targets stay
 * in the lists as null.
 */
#include "game_objects/MultiState.h"

#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCMultiStateStoreGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCMultiStateStoreGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCStateApplyTarget, qISerializable, MetaClassOption_NoCopy, &qCStateApplyTarget::_RegisterMembers)
Q_META_CLASS_REGISTER(qCStateApplyState, qISerializable, MetaClassOption_NoCopy, &qCStateApplyState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCMultiStateApplyGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCMultiStateApplyGo::_RegisterMembers)

namespace
{
// Sets a label and registers no members: the call's store pointer, index and flag are not made
// meta attributes here.
void FillMultiStateCall(qIMetaClass* meta)
{
    meta->SetLabel("Progress modify"_qs);
}

// The store a pointer's path finds now, or null (also for an object of another class).
qCMultiStateStoreGo* PeekStore(const qIGoPtr& pointer)
{
    // A dynamic_cast of null gives null, so callers need one check for both a path that finds
    // nothing and an object of another class.
    return dynamic_cast<qCMultiStateStoreGo*>(pointer.PeekTarget());
}

// Loaded parts learn their apply object.
void BindParts(qCMultiStateApplyGo* apply, const qCTVector<qCStateApplyTarget*>& targets,
               const qCTVector<qCStateApplyState*>& states)
{
    // Null elements are skipped here, as a vector may hold them; the other loops over these
    // vectors allow for them too.
    for (qCStateApplyTarget* target : targets)
        if (target)
            target->m_pApply = apply;
    for (qCStateApplyState* state : states)
        if (state)
            state->m_pApply = apply;
}
} // namespace

// Stands below the unnamed namespace because it takes the address of FillMultiStateCall, which
// must be declared first.
Q_META_CLASS_REGISTER(qCMultiStateCall, qIGameCall, MetaClassOption_NoCopy, &FillMultiStateCall)

// ---------------------------------------------------------------------------------------------
// The store

void qCMultiStateStoreGo::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Multi State Store"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    Q_META_ATTRIBUTE(meta, qCMultiStateStoreGo, m_sStateName0, kStateName0AttributeId);
    Q_META_ATTRIBUTE(meta, qCMultiStateStoreGo, m_sStateName1, kStateName1AttributeId);
}

qCMultiStateStoreGo::~qCMultiStateStoreGo()
{
    // Each pass removes the head, so the loop ends when the list is empty. Clearing
    // m_pRegisteredStore matters as much as unlinking: the apply object's own destructor calls
    // _Unregister, which would otherwise call into this destroyed store.
    while (!m_lApply.IsEmpty())
    {
        qCMultiStateApplyGo* apply = m_lApply.GetFirst();
        ApplyList::Unlink(apply);
        apply->m_pRegisteredStore = nullptr;
    }
}

bool qCMultiStateStoreGo::Serialize(qISerializer& s)
{
    // The && chain stops at the first part that fails. The current index is not streamed here.
    return qIImmaterialGo::Serialize(s) && s.SerializeString(m_sStateName0, nullptr) &&
           s.SerializeString(m_sStateName1, nullptr);
}

void qCMultiStateStoreGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // The link test keeps a store that is already listed from being inserted a second time.
    if (qCGameScene* scene = GetScene(); scene && !qIMultiStateStore::IsLinked())
        scene->GetMultiStateStores().Prepend(this);
}

void qCMultiStateStoreGo::OnExitScene()
{
    qIImmaterialGo::OnExitScene();
    if (qIMultiStateStore::IsLinked())
        qCMultiStateStoreList::Unlink(this);
}

void qCMultiStateStoreGo::SetState(u32 index, bool apply)
{
    // The index is stored before anything is applied, so an apply object that asks GetState while
    // it reacts sees the new value. With apply false the targets stay as they are, and an object
    // that starts later still picks the index up in OnGameStart.
    m_uState = index;
    if (apply)
        ApplyState(index);
}

void qCMultiStateStoreGo::ApplyState(u32 index)
{
    // An apply object may leave the list while it applies (a target reacting): the next one is
    // taken first.
    for (qCMultiStateApplyGo* apply = m_lApply.GetFirst(); apply != ApplyList::GetEnd();)
    {
        qCMultiStateApplyGo* next = ApplyList::Next(apply);
        apply->ApplyState(index);
        apply = next;
    }
}

void qCMultiStateStoreGo::_LinkApplyGo(qCMultiStateApplyGo* apply)
{
    // Does not set m_pRegisteredStore; _Register has done that before it calls. Prepending means
    // that the object registered last is the first to apply.
    if (apply && !apply->qCTNodeListNode<qCMultiStateApplyGo>::IsLinked())
        m_lApply.Prepend(apply);
}

void qCMultiStateStoreGo::_UnlinkApplyGo(qCMultiStateApplyGo* apply)
{
    // An object registered with another store is left alone, since its node would be in that
    // store's list.
    if (!apply || apply->m_pRegisteredStore != this)
        return;
    if (apply->qCTNodeListNode<qCMultiStateApplyGo>::IsLinked())
        ApplyList::Unlink(apply);
    apply->m_pRegisteredStore = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Targets and states

void qCStateApplyTarget::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Multi State Apply Target"_qs);
    // Registered as a property with getter and setter, so an edit goes through UiSetObject and its
    // Assign rather than straight into the pointer.
    Q_META_PROPERTY(meta, qCStateApplyTarget, UiGetObject, UiSetObject, kObjectPropertyId);
}

bool qCStateApplyTarget::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && m_pObject.Serialize(s);
}

void qCStateApplyTarget::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_pObject.GetPath();
}

qSGoPtrContext qCStateApplyTarget::GetContext(const qCTStringRef<qChar>& context)
{
    // The target has no context of its own and asks the apply object. Until m_pApply is set, this
    // gives an empty context and FindGo gives null.
    return m_pApply ? m_pApply->GetContext(context) : qSGoPtrContext{};
}

qCGameObject* qCStateApplyTarget::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    return m_pApply ? m_pApply->FindGo(name, context) : nullptr;
}

void qCStateApplyTarget::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (m_pApply)
        m_pApply->EnumerateContexts(lister);
}

void qCStateApplyState::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("State"_qs);
    Q_META_ATTRIBUTE(meta, qCStateApplyState, m_oState, kStateAttributeId);
}

bool qCStateApplyState::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oState, "m_oState");
}

// ---------------------------------------------------------------------------------------------
// The apply object

void qCMultiStateApplyGo::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Multi State Apply"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCMultiStateApplyGo::~qCMultiStateApplyGo()
{
    // Leaves the store's list first, so the store can no longer reach this object while its
    // targets and states are deleted.
    _Unregister();
    DeleteContents();
}

void qCMultiStateApplyGo::DeleteContents()
{
    DeleteOwned(m_vpTargets);
    DeleteOwned(m_vpStates);
}

bool qCMultiStateApplyGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !m_pStore.Serialize(s))
        return false;
    // The targets come before the states in the stream; if the targets fail, the states are not
    // touched.
    const bool ok = SerializeOwnedVector(s, m_vpTargets, this) && SerializeOwnedVector(s, m_vpStates, this);
    // Back pointers are not streamed, so they are set after reading. This happens even when ok is
    // false, so parts read before the failure are bound too.
    if (!s.IsSaving() && !s.IsReleasing())
        BindParts(this, m_vpTargets, m_vpStates);
    return ok;
}

void qCMultiStateApplyGo::PostLoad(qISerializerPostLoad& postLoad)
{
    qIImmaterialGo::PostLoad(postLoad);
    BindParts(this, m_vpTargets, m_vpStates);
}

void qCMultiStateApplyGo::GetClassLabel(qCTString<qChar>& out) const
{
    if (GetName().IsEmpty())
        out = m_pStore.GetPath();
    else
        out = GetName();
}

void qCMultiStateApplyGo::OnExitScene()
{
    qIImmaterialGo::OnExitScene();
    _Unregister();
}

void qCMultiStateApplyGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Registration must come first, as it finds the store whose index is shown next. Without a
    // store the targets keep their present state.
    _Register();
    if (m_pRegisteredStore)
        ApplyState(m_pRegisteredStore->GetState());
}

void qCMultiStateApplyGo::_Register()
{
    // A node sits in one list at a time. Without this release, _LinkApplyGo would find the node
    // linked and leave it in the old store's list.
    if (m_pRegisteredStore)
        _Unregister();
    if (m_pStore.IsUnset())
        return;
    m_pRegisteredStore = PeekStore(m_pStore);
    if (m_pRegisteredStore)
        m_pRegisteredStore->_LinkApplyGo(this);
}

void qCMultiStateApplyGo::_Unregister()
{
    // The store compares m_pRegisteredStore with itself, so the pointer may be cleared only after
    // this call.
    if (m_pRegisteredStore)
        m_pRegisteredStore->_UnlinkApplyGo(this);
    m_pRegisteredStore = nullptr;
}

void qCMultiStateApplyGo::GetTargets(qCTVector<qCGameObject*>& out) const
{
    out.Clear();
    // Null is appended rather than skipped to keep positions. If target 0 is not found and target
    // 1 is, the result is {null, object 1}, and object 1 still meets position 1 of the state.
    for (qCStateApplyTarget* target : m_vpTargets)
        out.Append(target ? target->GetObject() : nullptr);
}

void qCMultiStateApplyGo::ApplyState(u32 index)
{
    // With two states, index 2 returns here and the targets keep the state they had.
    if (index >= m_vpStates.GetCount() || !m_vpStates[index])
        return;
    qCTVector<qCGameObject*> objects;
    GetTargets(objects);
    // Whatever state sits at a target's position is applied: no class test here.
    m_vpStates[index]->m_oState.ApplyTo(objects);
}

void qCMultiStateApplyGo::CaptureStates()
{
    // Surplus states go from the end, so states 0 and 1 survive: four states lose index 3, then
    // index 2. An empty list gets two new ones below.
    while (m_vpStates.GetCount() > 2)
    {
        delete m_vpStates[m_vpStates.GetCount() - 1];
        m_vpStates.RemoveAt(m_vpStates.GetCount() - 1);
    }
    while (m_vpStates.GetCount() < 2)
        AddState();
    qCTVector<qCGameObject*> objects;
    GetTargets(objects);
    // The loop variable is a reference to the pointer, so a state made for a null slot is stored
    // in the vector itself.
    for (qCStateApplyState*& state : m_vpStates)
    {
        if (!state)
        {
            state = new qCStateApplyState();
            state->m_pApply = this;
        }
        state->m_oState.Prepare(objects);
    }
}

qCStateApplyTarget* qCMultiStateApplyGo::AddTarget(const qCTStringRef<qChar>& path)
{
    auto* target = new qCStateApplyTarget();
    // The owner is set before the path, so that any lookup the pointer makes can go through the
    // apply object.
    target->m_pApply = this;
    target->m_pObject.SetPath(path);
    m_vpTargets.Append(target);
    return target;
}

qCStateApplyState* qCMultiStateApplyGo::AddState()
{
    auto* state = new qCStateApplyState();
    state->m_pApply = this;
    m_vpStates.Append(state);
    return state;
}

// ---------------------------------------------------------------------------------------------
// The call

bool qCMultiStateCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && m_pStore.Serialize(s) && s.SerializeUInt(m_uState, nullptr) &&
           s.SerializeBool(m_bApply, nullptr);
}

void qCMultiStateCall::Call()
{
    // The store is looked up on each call and not kept. With m_uState 1 and m_bApply true, every
    // registered apply object applies its m_vpStates[1]; with m_bApply false only the index
    // changes.
    if (qCMultiStateStoreGo* store = PeekStore(m_pStore))
        store->SetState(m_uState, m_bApply);
}
