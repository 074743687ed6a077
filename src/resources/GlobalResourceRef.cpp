/*
 * Walks the process-wide list of global references and applies one step to each, or to those of
 * one group. The list pointer is null until a reference exists, so each walk tests it first.
 */
#include "resources/GlobalResourceRef.h"

qTGlobalResourceRefList* GetGlobalReferenceList()
{
    return qIGlobalResourceRef::GetGlobalList();
}

void BindAllGlobalReferences()
{
    if (qTGlobalResourceRefList* list = GetGlobalReferenceList())
        for (qIGlobalResourceRef* ref : *list)
            ref->BindClass();
}

void ReleaseAllGlobalReferences()
{
    if (qTGlobalResourceRefList* list = GetGlobalReferenceList())
        for (qIGlobalResourceRef* ref : *list)
            ref->Unload();
}

void LoadGlobalReferences(u32 group, const u32* flags)
{
    // When a reference has no flags and the argument is null too, Resolve uses the library's
    // defaults.
    if (qTGlobalResourceRefList* list = GetGlobalReferenceList())
        for (qIGlobalResourceRef* ref : *list)
            if (ref->m_uGroup == group && !ref->IsEmpty())
                ref->Load(ref->m_pFlags ? ref->m_pFlags : flags);
}

void UnloadGlobalReferences(u32 group)
{
    if (qTGlobalResourceRefList* list = GetGlobalReferenceList())
        for (qIGlobalResourceRef* ref : *list)
            if (ref->m_uGroup == group)
                ref->Release();
}
