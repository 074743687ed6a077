/*
 * Lets stored data name an entity that is spawned later. A selector owns at most one retriever and
 * forwards to it: BindSelector makes a default one if needed, connects its relay and binds it,
 * Retrieve asks it for the entity, and UnbindSelector undoes the binding. The spawner retriever
 * answers through a game object pointer, so its result follows what that spawner currently holds
 * and should be asked for again rather than kept.
 */
#include "entity/EntityRetriever.h"

#include "entity/EntitySpawnerGo.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillRetriever(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Retriever"_qs);
    metaClass->SetVersion(1, 0);
}

void FillSelector(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Retriever Selector"_qs);
    metaClass->SetVersion(1, 0);
}

void FillSpawnerGoRetriever(qIMetaClass* meta)
{
    meta->SetLabel("SpawnerGo Entity Retriever"_qs);
    Q_META_ATTRIBUTE(meta, qCSpawnerGoEntityRetriever, m_pSpawner, NextMemberId());
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityRetriever, qISerializable, MetaClassOption_Abstract, &FillRetriever)
Q_META_CLASS_REGISTER(qCEntityRetrieverSelector, qISerializable, MetaClassOption_NoCopy, &FillSelector)
Q_META_GOPTR_INSTANCE(qCEntitySpawnerGo)
Q_META_CLASS_REGISTER(qCSpawnerGoEntityRetriever, qIEntityRetriever, MetaClassOption_NoCopy, &FillSpawnerGoRetriever)

bool qIEntityRetriever::Bind(qIGameScene* scene)
{
    m_pContext = scene;
    return true;
}

qCEntityRetrieverSelector::qCEntityRetrieverSelector(const qCEntityRetrieverSelector& other)
    : qISerializable(other), qCGoPtrOwnerRelay(other)
{
    // Stays null when there is nothing to duplicate or duplication fails, and the new selector
    // then simply holds no retriever.
    qISerializable* copy = nullptr;
    if (other.m_pRetriever && other.m_pRetriever->DuplicateOne(copy))
    {
        // The duplicate arrives as a plain serializable. If it is not a retriever nobody else
        // would own it, so it is deleted here.
        m_pRetriever = dynamic_cast<qIEntityRetriever*>(copy);
        if (!m_pRetriever)
            delete copy;
    }
}

qCEntityRetrieverSelector::~qCEntityRetrieverSelector()
{
    delete m_pRetriever;
}

void qCEntityRetrieverSelector::SetRetriever(qIEntityRetriever* retriever)
{
    // Setting the held retriever again must do nothing: going on would delete it and then store
    // the dangling pointer.
    if (retriever == m_pRetriever)
        return;
    delete m_pRetriever;
    m_pRetriever = retriever;
}

bool qCEntityRetrieverSelector::Serialize(qISerializer& s)
{
    if (s.IsSaving() || s.IsReleasing())
    {
        // A released reference is the object table's to destroy: dropped here, never deleted.
        qIEntityRetriever* retriever = m_pRetriever;
        const bool ok = SerializeTypedReference(s, retriever, "");
        m_pRetriever = retriever;
        return ok;
    }
    // Input naming one retriever under two selectors gives it to the first only (no double free).
    qISerializable* read = m_pRetriever;
    // The member is cleared before loading, so while the load runs the selector does not point at
    // a retriever whose ownership is being decided.
    m_pRetriever = nullptr;
    const bool ok = SerializeOwnedObject(s, read, qIEntityRetriever::GetStaticMetaClass(), this, "");
    // An object of another class leaves the selector empty, even when ok is true.
    m_pRetriever = read ? dynamic_cast<qIEntityRetriever*>(read) : nullptr;
    return ok;
}

void qCEntityRetrieverSelector::GetClassLabel(qCTString<qChar>& out) const
{
    // The class label is used only when there is no retriever. A spawner retriever that is
    // unresolved writes nothing, so the caller's text then survives unchanged.
    if (m_pRetriever)
        m_pRetriever->GetClassLabel(out);
    else
        qISerializable::GetClassLabel(out);
}

qCEntity* qCEntityRetrieverSelector::Retrieve()
{
    return m_pRetriever ? m_pRetriever->Retrieve() : nullptr;
}

bool qCEntityRetrieverSelector::BindSelector(qIGameScene* scene)
{
    if (!m_pRetriever)
    {
        const qIMetaClass* meta = FindMetaClassById(kDefaultRetrieverTypeId, false);
        // The kind is checked before the instance is made, because the cast that follows is
        // unchecked.
        if (meta && meta->IsKindOf(qIEntityRetriever::s_pMetaClass))
            SetRetriever(static_cast<qIEntityRetriever*>(meta->CreateInstance()));
    }
    if (!m_pRetriever)
        return false;
    // The relay is connected before Bind because Bind resolves pointers, and their owner is
    // reached through the relay.
    m_pRetriever->SetRelayTarget(GetRelayTarget());
    return m_pRetriever->Bind(scene);
}

void qCEntityRetrieverSelector::PostLoadSelector()
{
    if (m_pRetriever)
        m_pRetriever->PostLoadResources();
}

void qCEntityRetrieverSelector::UnbindSelector()
{
    if (!m_pRetriever)
        return;
    // Unbinding comes first: dropping the target tells the owner, which needs the relay still
    // connected.
    m_pRetriever->Unbind();
    m_pRetriever->SetRelayTarget(nullptr);
}

bool qCEntityRetrieverSelector::IsSelectorResolved() const
{
    return m_pRetriever && m_pRetriever->IsResolved();
}

void qCEntityRetrieverSelector::CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (m_pRetriever)
        m_pRetriever->Check(pass, report, object);
}

// ---------------------------------------------------------------------------------------------
// qCSpawnerGoEntityRetriever

qCSpawnerGoEntityRetriever::qCSpawnerGoEntityRetriever() : m_pSpawner(this, 3) {}

qCSpawnerGoEntityRetriever::~qCSpawnerGoEntityRetriever() = default;

bool qCSpawnerGoEntityRetriever::Serialize(qISerializer& s)
{
    return qIEntityRetriever::Serialize(s) && m_pSpawner.Serialize(s);
}

void qCSpawnerGoEntityRetriever::GetClassLabel(qCTString<qChar>& out) const
{
    // Unresolved, the caller's text is left as it is.
    if (const qCGameObject* target = m_pSpawner.GetTarget())
        out.Assign(target->GetName());
}

qCEntitySpawnerGo* qCSpawnerGoEntityRetriever::GetSpawner() const
{
    // A pointer finds its target by name, whatever its class: another kind of object is not used.
    return dynamic_cast<qCEntitySpawnerGo*>(m_pSpawner.GetTarget());
}

qCEntity* qCSpawnerGoEntityRetriever::Retrieve()
{
    qCEntitySpawnerGo* spawner = GetSpawner();
    return spawner ? spawner->GetEntity() : nullptr;
}

bool qCSpawnerGoEntityRetriever::Bind(qIGameScene* scene)
{
    // The base result is ignored, since it is true for any scene; success here depends on the
    // spawner being found.
    qIEntityRetriever::Bind(scene);
    // The returned target is not used directly. GetSpawner reads it back with a class check, so a
    // name that belongs to another kind of object makes Bind return false.
    m_pSpawner.Get(GoPtrReason_Other);
    return GetSpawner() != nullptr;
}

bool qCSpawnerGoEntityRetriever::IsResolved() const
{
    // Looks at the target without its class. For a target that is not a spawner this is true while
    // Bind returned false and Retrieve gives null.
    return m_pSpawner.GetTarget() != nullptr;
}

void qCSpawnerGoEntityRetriever::PostLoadResources()
{
    m_pSpawner.Get(GoPtrReason_Other);
}

void qCSpawnerGoEntityRetriever::Unbind()
{
    m_pSpawner.Unresolve();
}

void qCSpawnerGoEntityRetriever::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    // Calls with later passes add nothing, so the pointer is checked once however many passes are
    // made.
    if (pass == 0)
        CheckGoPtr(report, "EntityRetriever SpawnerGo", m_pSpawner, object);
}
