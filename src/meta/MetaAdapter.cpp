/*
 * Stores a member's own adapters as user data entries whose id is the type id of the access
 * interface, so an interface without a type id cannot be attached. Attaching hands the adapter to
 * its entry and gives it the default aspect of the member's value type. The lookups start from the
 * same entry search, then narrow the result by aspect down to the access object.
 */
#include "meta/MetaAdapter.h"

namespace
{
using qCAdapterUserData = qCTMetaItemUserData<qIMetaAdapter*>;

// Id 0 stands for an unknown interface and matches nothing. An entry under the id that holds
// another kind of value counts as absent.
qCAdapterUserData* FindAdapterUserData(const qIMetaItem* item, u32 accessTypeId)
{
    if (!item || accessTypeId == 0)
        return nullptr;
    return dynamic_cast<qCAdapterUserData*>(item->FindUserData(accessTypeId));
}
} // namespace

u32 GetAdapterAccessTypeId(const qIMetaAdapter* adapter)
{
    const qIMetaClass* accessClass = adapter ? adapter->GetAccessMetaClass() : nullptr;
    return accessClass ? accessClass->GetTypeId() : 0;
}

bool AttachItemAdapter(qIMetaMember* member, qIMetaAdapter* adapter)
{
    if (!adapter)
        return false;
    const u32 accessTypeId = GetAdapterAccessTypeId(adapter);
    if (!member || accessTypeId == 0)
    {
        MetaMessage("The adapter of an unknown access interface cannot be attached to '%s'",
                    member ? member->GetName().GetData() : "(no member)");
        delete adapter;
        return false;
    }
    // One entry per interface, found or made: a second attach replaces the first adapter (the
    // lookups would never reach a second entry), and the entry owns it, so it is deleted.
    qCAdapterUserData* entry = FindAdapterUserData(member, accessTypeId);
    // Attaching the adapter that the entry already holds must not delete it, hence the comparison.
    if (!entry)
        entry = member->AddOwnPointerUserData<qIMetaAdapter>(accessTypeId);
    else if (entry->GetValue() != adapter)
        delete entry->GetValue(); // the entry owns what it held
    entry->SetValue(adapter);
    // Without a value type the aspect becomes null: FindItemDefaultAdapter then skips the adapter,
    // while FindItemAdapter finds it under a null aspect.
    const qIMetaType* valueType = member->GetValueType();
    adapter->SetAspect(valueType ? valueType->GetDefaultAspect() : nullptr);
    return true;
}

qIMetaAdapter* FindItemAdapterEntry(const qIMetaItem* item, u32 accessTypeId)
{
    qCAdapterUserData* entry = FindAdapterUserData(item, accessTypeId);
    return entry ? entry->GetValue() : nullptr;
}

qIMetaAdapter* FindItemAdapter(const qIMetaItem* item, u32 accessTypeId, const qIMetaAspect* aspect)
{
    qIMetaAdapter* adapter = FindItemAdapterEntry(item, accessTypeId);
    return adapter && adapter->GetAspect() == aspect ? adapter : nullptr;
}

qIMetaAdapter* FindItemDefaultAdapter(const qIMetaItem* item, u32 accessTypeId)
{
    qIMetaAdapter* adapter = FindItemAdapterEntry(item, accessTypeId);
    return adapter && adapter->GetAspect() && adapter->GetAspect()->IsDefaultAspect() ? adapter : nullptr;
}

void* FindItemDefaultAccess(const qIMetaItem* item, u32 accessTypeId)
{
    qIMetaAdapter* adapter = FindItemDefaultAdapter(item, accessTypeId);
    return adapter ? adapter->GetAccess() : nullptr;
}
