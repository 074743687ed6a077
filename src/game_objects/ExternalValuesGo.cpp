/*
 * Keeps a set of member values in step with a target and a list of parents, and writes them into
 * the target on request. Target and parents are stored as paths and resolved while the object is
 * in a scene; the value set holds plain pointers to the sets inside the parent objects. Setting
 * the parents resolves them first and then rebuilds those pointers, and applying checks each
 * pointer against the parents still held before the set is used. Loading and scene changes touch
 * only the paths and their resolution, not the inherited sets.
 */
#include "game_objects/ExternalValuesGo.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/NativeMetaClasses.h"

Q_META_GOPTR_INSTANCE(qCExternalValuesGo)
Q_META_COLLECTION_INSTANCE(qCTGoPtrImpl<qCExternalValuesGo>)
Q_META_CLASS_REGISTER(qCExternalValuesGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCExternalValuesGo::_RegisterMembers)

namespace
{
// A string as a C string ("" for an empty one).
const qChar* CText(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? "" : text.CStr();
}

// A missing object answers the null class, so callers can read a name or a type id without a test
// of their own.
const qIMetaClass* ClassOf(const qCGameObject* object)
{
    return object ? object->GetMetaClass() : qCNullClass::GetStaticMetaClass();
}
} // namespace

void qCExternalValuesGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCExternalValuesGo;
    // Serialize compares the version a file recorded with 1.1 to tell whether a parent list
    // follows.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("External values"_qs);
    RegisterMetaProperty<C>(meta, 0x08658A8Eu, "GetTargetPtr/_Ui_SetTargetPtr"_qs, &C::GetTargetPtr, &C::_Ui_SetTargetPtr);
    // Registered with a getter alone, as is the label: both are derived from the held target and
    // cannot be set.
    RegisterMetaProperty<C>(meta, 0x08658A8Fu, "GetTargetClassName"_qs, &C::GetTargetClassName);
    RegisterMetaProperty<C>(meta, 0x08658A90u, "GetTargetClassLabel"_qs, &C::GetTargetClassLabel);
    RegisterMetaAttribute<C, &C::m_oValueSet>(meta, 0x08658A91u, "m_oValueSet"_qs);
    RegisterMetaProperty<C>(meta, 0x08658A93u, "_Ui_GetParents/_Ui_SetParents"_qs, &C::_Ui_GetParents, &C::_Ui_SetParents);
    meta->SetFlags(MetaItem_Trait2, true);
    // A tool command.
    if (auto* method = RegisterMetaMethod<C>(meta, 0x08658A92u, "_Ui_Apply"_qs, &C::_Ui_Apply, {}))
        method->SetFlags(MetaItem_Trait1, true);
}

bool qCExternalValuesGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !s.SerializeObject(m_oValueSet, nullptr) || !m_oTargetPtr.Serialize(s))
        return false;
    // Saving writes the count and then the parents. Releasing walks the same parents but has no
    // count to write.
    if (s.IsSaving() || s.IsReleasing())
    {
        u32 count = m_vParents.GetCount();
        if (s.IsSaving() && !s.SerializeUInt(count, "Vector.Length"))
            return false;
        for (ParentPtr& parent : m_vParents)
            if (!parent.Serialize(s))
                return false;
        return true;
    }
    // Cleared before the version test, so an object loaded from a 1.0 file ends with no parents
    // instead of keeping those it had.
    m_vParents.Clear();
    if (s.GetClassVersion(kTypeId) < qSClassInfo{1, 1})
        return true;
    u32 count = 0;
    bool tagged = false;
    // Counts above the serializer's limit are refused there.
    if (!SerializerDetail::VectorCount(s, count, tagged))
        return false;
    m_vParents.Reserve(SerializerDetail::VectorReserve(s, count));
    for (u32 i = 0; i < count; ++i)
    {
        ParentPtr* parent = m_vParents.AppendDefault();
        // The owner is set before the path is read, because Bind reinitialises the pointer.
        Bind(*parent);
        if (!parent->Serialize(s))
            return false;
    }
    SerializerDetail::VectorClose(s, tagged);
    return true;
}

void qCExternalValuesGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // The result is not used: the call is made for the lookup, so that GetTarget finds the object
    // later.
    m_oTargetPtr.Get(GoPtrReason_Other);
    for (ParentPtr& parent : m_vParents)
        parent.Get(GoPtrReason_Other);
}

void qCExternalValuesGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    m_oTargetPtr._Reresolve();
    for (ParentPtr& parent : m_vParents)
        parent._Reresolve();
}

void qCExternalValuesGo::OnExitScene()
{
    qIImmaterialGo::OnExitScene();
    m_oTargetPtr.Unresolve();
    for (ParentPtr& parent : m_vParents)
        parent.Unresolve();
}

void qCExternalValuesGo::_Ui_SetTargetPtr(const qCTGoPtr<qCGameObject>& target)
{
    // The path is taken even when nothing is found under it. In that case the value set keeps its
    // earlier class, so an unresolved target does not change what the values are for.
    m_oTargetPtr.Assign(target);
    if (const qCGameObject* held = m_oTargetPtr.GetTarget())
        m_oValueSet.SetClassId(ClassOf(held)->GetTypeId());
}

qCTString<qChar> qCExternalValuesGo::GetTargetClassName() const
{
    return qCTString<qChar>(ClassOf(m_oTargetPtr.GetTarget())->GetName());
}

qCTString<qChar> qCExternalValuesGo::GetTargetClassLabel() const
{
    return qCTString<qChar>(ClassOf(m_oTargetPtr.GetTarget())->GetDisplayName());
}

void qCExternalValuesGo::Bind(ParentPtr& parent)
{
    // Copied out before Reinit, which sets the pointer up anew for this owner, and put back
    // afterwards.
    const qCTString<qChar> path = parent.GetPath();
    parent.Reinit(this);
    parent.SetPath(path);
}

// The list is taken by value, so it can be thinned here without changing the caller's, even when
// that is this object's own m_vParents.
void qCExternalValuesGo::_Ui_SetParents(Parents parents)
{
    m_oValueSet.ClearIncludedSets();
    // Runs from the end, so a removal shifts only entries already checked, and stops at index 1,
    // since the first has nothing before it. Paths A, B, A: index 2 matches index 0 and goes,
    // leaving A, B. An empty list skips the loop.
    for (u32 i = parents.GetCount(); i-- > 1;)
        for (u32 j = 0; j < i; ++j)
            if (parents[j].GetPath() == parents[i].GetPath())
            {
                parents.RemoveAt(i);
                break;
            }
    // Parents that are resolved again when the object is in a scene: what the rebuild reads.
    m_vParents.Clear();
    m_vParents.Reserve(parents.GetCount());
    for (const ParentPtr& given : parents)
    {
        ParentPtr* parent = m_vParents.AppendDefault();
        parent->SetPath(given.GetPath());
        Bind(*parent);
        // The lookup has to come before the rebuild below, which reads GetTarget and passes over
        // parents that hold nothing.
        if (IsInScene())
            parent->Get(GoPtrReason_Other);
    }
    _RebuildParentSets();
}

void qCExternalValuesGo::AddParent()
{
    // Bound at once like loaded parents. The inherited sets stay as they are, since an empty path
    // names no object yet.
    Bind(*m_vParents.AppendDefault());
}

void qCExternalValuesGo::_RebuildParentSets()
{
    // Cleared before the early returns, so values without a known class end up with no inherited
    // sets.
    m_oValueSet.ClearIncludedSets();
    const u32 classId = m_oValueSet.GetClassId();
    if (!classId)
        return;
    const qIMetaClass* valuesClass = FindMetaClassById(classId, false);
    if (!valuesClass)
        return;
    for (ParentPtr& parent : m_vParents)
    {
        // The cast also turns away a held object of another kind, which is then logged like an
        // unresolved parent.
        auto* held = dynamic_cast<qCExternalValuesGo*>(parent.GetTarget());
        if (!held)
        {
            // A developer's diagnostic, not shown at the default log level.
            qLog(qSLogLevel::Debug, "Could not resolve parent '%s'", CText(parent.GetPath()));
            continue;
        }
        const u32 parentClassId = held->m_oValueSet.GetClassId();
        const qIMetaClass* parentClass = parentClassId ? FindMetaClassById(parentClassId, false) : nullptr;
        // Values for a base class fit the target; values for a derived or unrelated class do not.
        if (parentClass && valuesClass->IsKindOf(parentClass))
            m_oValueSet.AddIncludedSet(&held->m_oValueSet);
    }
}

void qCExternalValuesGo::_Ui_Apply()
{
    qCGameObject* target = m_oTargetPtr.GetTarget();
    if (!target)
    {
        // The path alone, not the pointer's "path(Class)" label.
        qLog(qSLogLevel::Debug, "Target is not resolved : %s", CText(m_oTargetPtr.GetPath()));
        return;
    }
    // Only sets of parents still held are kept: a parent that went away leaves no set behind.
    const qCTVector<qCExternalValueSet*> included = m_oValueSet.GetIncludedSets();
    // The list was copied above because this call empties it. The copy's order is kept when sets
    // are added back.
    m_oValueSet.ClearIncludedSets();
    for (qCExternalValueSet* set : included)
        for (ParentPtr& parent : m_vParents)
        {
            auto* held = dynamic_cast<qCExternalValuesGo*>(parent.GetTarget());
            // The old set pointer is only compared by address, not followed, because its parent
            // may already be destroyed. The break adds a set once even if two parents hold the
            // same object.
            if (held && &held->m_oValueSet == set)
            {
                m_oValueSet.AddIncludedSet(set);
                break;
            }
        }
    // The class comes from the target itself, not from the class id stored with the values.
    m_oValueSet.Apply(static_cast<qIBase*>(target), target->GetMetaClass());
}
