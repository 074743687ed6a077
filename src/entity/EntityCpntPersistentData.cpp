/*
 * Keeps a component's name and active flag in an entry that outlives the binding to the component
 * itself. The script operations go through SetAndNotify, which stores the flag and then calls the
 * bound callback, while SetActive changes the flag silently.
 */
#include "entity/EntityCpntPersistentData.h"

#include <cstring>

#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"

namespace
{
void FillPersistentData(qIMetaClass* meta)
{
    using C = qCEntityCpntPersistentData;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity cpnt persistent data"_qs);
    metaClass->SetVersion(0, 0);
    RegisterMetaMethod<C>(meta, 0x0D51C9BAu, "Sc_Activate"_qs, &C::Sc_Activate);
    RegisterMetaMethod<C>(meta, 0x0D51C9BBu, "Sc_Deactivate"_qs, &C::Sc_Deactivate);
    RegisterMetaMethod<C>(meta, 0x0D51C9BCu, "Sc_ToggleActivation"_qs, &C::Sc_ToggleActivation);
    RegisterMetaMethod<C>(meta, 0x0D51C9BDu, "Sc_IsActivated"_qs, &C::Sc_IsActivated);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPersistentData, qISerializable, MetaClassOption_None, &FillPersistentData)

qCEntityCpntPersistentData::qCEntityCpntPersistentData(const qCEntityCpntPersistentData& other)
    : qISerializable(other), qCGoPtrOwnerRelay(other), m_pOwner(other.m_pOwner), m_oName(other.m_oName),
      m_bActive(other.m_bActive)
{
}

bool qCEntityCpntPersistentData::Serialize(qISerializer& s)
{
    // Owner and binding are not stored; they have to be set again after a load.
    return qISerializable::Serialize(s) && s.SerializeHashId(m_oName) && s.SerializeBool(m_bActive, "");
}

void qCEntityCpntPersistentData::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_oName.GetId() != 0)
        out = m_oName.GetNameString();
    else
        qISerializable::GetClassLabel(out);
}

void qCEntityCpntPersistentData::SetOwner(qCGameObject* owner)
{
    m_pOwner = owner;
    SetRelayTarget(owner);
}

void qCEntityCpntPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    // out is a reference to an array, so sizeof gives the full 16 bytes and not the size of a
    // pointer.
    std::memset(out, 0, sizeof(out));
}

// Owner and binding of this entry stay as they were.
void qCEntityCpntPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    m_oName = other.m_oName;
    m_bActive = other.m_bActive;
}

void qCEntityCpntPersistentData::SetAndNotify(bool active)
{
    // The flag is stored before the call, so a callback that reads IsActive sees the new value.
    // The call is made even when the flag does not change, and an unbound entry just keeps the
    // flag for later.
    m_bActive = active;
    if (m_pBoundCpnt && m_pfnActivation)
        m_pfnActivation(m_pBoundCpnt, active);
}

void qCEntityCpntPersistentData::Sc_Activate()
{
    SetAndNotify(true);
}

void qCEntityCpntPersistentData::Sc_Deactivate()
{
    SetAndNotify(false);
}

void qCEntityCpntPersistentData::Sc_ToggleActivation()
{
    SetAndNotify(!m_bActive);
}
