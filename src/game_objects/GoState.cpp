/*
 * Saves and restores game objects through state objects whose class each object chooses. The
 * buffer pairs states with objects purely by position: Prepare sizes it and makes the states,
 * StoreFrom fills them, and ApplyTo loads them back, so all three need the objects in the same
 * order. An access object installed at start-up offers the same protocol to the state save.
 */
#include "game_objects/GoState.h"

#include "game_framework/StateStores.h"
#include "game_objects/GameObject.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qIGoState, qISerializable, MetaClassOption_Abstract, &qIGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoStateBuffer, qISerializable, MetaClassOption_NoCopy, &qCGoStateBuffer::_RegisterMembers)

namespace
{
// The save-state protocol of game objects, as the state save reaches it.
class qCGoStateAccess final : public qIGoStateAccess
{
public:
    const qIMetaClass* GetSaveStateClass(qCGameObject& object) override { return object.GetSaveStateClass(); }
    void FillSaveState(qCGameObject& object, qISerializable& state) override
    {
        // A state that is not a qIGoState is ignored, and the object is not called.
        if (auto* typed = dynamic_cast<qIGoState*>(&state))
            object.SaveState(typed);
    }
    void ApplySaveState(qCGameObject& object, qISerializable& state) override
    {
        if (auto* typed = dynamic_cast<qIGoState*>(&state))
            object.LoadState(typed);
    }
};

qCGoStateAccess g_GoStateAccess;
// The comma expression exists for its side effect: initialising this constant installs the access
// object, which is defined just above and so is initialised first.
const bool g_bGoStateAccessInstalled = (SetGoStateAccess(&g_GoStateAccess), true);
} // namespace

void qIGoState::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("GameObject State"_qs);
}

void qCGoStateBuffer::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("GameObject States"_qs);
    Q_META_ATTRIBUTE(meta, qCGoStateBuffer, m_vpGoStates, 0x06AD717Cu);
}

bool qCGoStateBuffer::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && SerializeOwnedVector(s, m_vpGoStates, this);
}

// The buffer owns its states, so they are deleted before the pointers are cleared. Empty slots are
// null, which delete accepts.
void qCGoStateBuffer::Clear()
{
    for (qIGoState* state : m_vpGoStates)
        delete state;
    m_vpGoStates.Clear();
}

namespace
{
// Keeps a state of the object's save class, else makes a fresh one through that class; false when
// the object saves nothing (or its class cannot be made).
bool MakeObjectState(qCGameObject& object, qIGoState*& state)
{
    const qIMetaClass* cls = object.GetSaveStateClass();
    if (!cls || cls == GetVoidMetaClass() || cls->GetTypeId() == 2)
        return false;
    // Type ids must match exactly, so a state of a base or derived class is replaced too. The
    // pointer is nulled at once, so a failed creation below leaves null and not a deleted state.
    if (state && state->GetTypeId() != cls->GetTypeId())
    {
        delete state;
        state = nullptr;
    }
    if (!state)
    {
        void* made = cls->IsAbstract() ? nullptr : cls->CreateInstance();
        if (!made)
            return false;
        // CreateInstance returns an untyped address that is taken as the qIBase part, so the cast
        // goes through qIBase before reaching the state type.
        state = static_cast<qIGoState*>(static_cast<qIBase*>(made));
    }
    return true;
}
} // namespace

bool FillObjectState(qCGameObject& object, qIGoState*& state)
{
    // On false the caller may still hold its earlier state, since an object that saves nothing
    // leaves the pointer untouched.
    if (!MakeObjectState(object, state))
        return false;
    object.SaveState(state);
    return true;
}

void qCGoStateBuffer::Prepare(const qCTVector<qCGameObject*>& objects)
{
    // States beyond the objects go; each position gets a state of its object's class. A kept
    // state keeps its values: filling from the objects is StoreFrom's.
    while (m_vpGoStates.GetCount() > objects.GetCount())
    {
        // Surplus states go from the end, so kept ones stay at their index: with 5 states and 3
        // objects, indices 4 and 3 are deleted.
        delete m_vpGoStates[m_vpGoStates.GetCount() - 1];
        m_vpGoStates.RemoveAt(m_vpGoStates.GetCount() - 1);
    }
    while (m_vpGoStates.GetCount() < objects.GetCount())
        m_vpGoStates.Append(nullptr);
    for (u32 i = 0; i < objects.GetCount(); ++i)
        if (!objects[i] || !MakeObjectState(*objects[i], m_vpGoStates[i]))
        {
            // The slot stays as null instead of being removed, so later states still line up with
            // their objects. MakeObjectState may have left an old state here, hence the delete.
            delete m_vpGoStates[i];
            m_vpGoStates[i] = nullptr;
        }
}

void qCGoStateBuffer::StoreFrom(const qCTVector<qCGameObject*>& objects)
{
    for (u32 i = 0; i < objects.GetCount() && i < m_vpGoStates.GetCount(); ++i)
        if (objects[i] && m_vpGoStates[i])
            objects[i]->SaveState(m_vpGoStates[i]);
}

void qCGoStateBuffer::ApplyTo(const qCTVector<qCGameObject*>& objects) const
{
    // The loop stops at the shorter of the two lists; objects beyond the stored states, and those
    // with a null slot, keep their current values.
    for (u32 i = 0; i < objects.GetCount() && i < m_vpGoStates.GetCount(); ++i)
        if (objects[i] && m_vpGoStates[i])
            objects[i]->LoadState(m_vpGoStates[i]);
}
