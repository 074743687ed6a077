/*
 * Collects the classes and referenced objects of a graph by acting as a saving serializer whose
 * data calls do nothing. Embedded objects are walked at once by recursion, while referenced ones
 * are appended to the object table and to a pending stack that SerializeRoot empties. The set of
 * listed objects mirrors the object table and keeps each from being queued twice.
 */
#include "serialisation/DependencyParser.h"

#include "meta/Serializable.h"

qCDependencyParser::qCDependencyParser(qCTVector<qSClassTableEntry>& classTable,
                                       qCTVector<qISerializable*>& objectTable, qISerializable* root, bool cooked)
    : m_rClassTable(classTable), m_rObjectTable(objectTable)
{
    m_pRoot = root;
    m_bRecordVersions = false;
    m_bCooked = cooked;
    m_oListed.insert(objectTable.begin(), objectTable.end());
}

bool qCDependencyParser::AddClassChain(const qISerializable& object)
{
    const qIMetaClass* meta = object.GetMetaClass();
    if (!IsMetaClassReady(meta))
    {
        // Before the reflection starts a class pointer is still a marker, not a class.
        m_bUnregistered = true;
        ReportError("an object of type id 0x%08X has no registered class (the reflection has not started)",
                    object.GetTypeId());
        return false;
    }
    _AddClassChainTo(m_rClassTable, meta);
    return true;
}

bool qCDependencyParser::SerializeRoot(qISerializable* root, const char*)
{
    m_pRoot = root;
    if (!root)
        return false;
    m_bUnregistered = false;
    m_oListed.clear();
    m_oListed.insert(m_rObjectTable.begin(), m_rObjectTable.end());
    if (!AddClassChain(*root))
        return false;
    (void)root->Serialize(*this); // the writing pass reports failures
    // Serializing one object may push more, so the loop runs until no new reference turns up.
    while (!m_vPending.IsEmpty())
    {
        qISerializable* next = *m_vPending.Last();
        m_vPending.RemoveAt(m_vPending.GetCount() - 1);
        if (!next->Serialize(*this))
            return false;
    }
    // The root's own result was dropped above, so this flag is what still reports an unregistered
    // class met inside it.
    return !m_bUnregistered;
}

bool qCDependencyParser::SerializeObject(qISerializable& object, const char*)
{
    return AddClassChain(object) && object.Serialize(*this);
}

bool qCDependencyParser::SerializeReference(qISerializable** object, const char*)
{
    if (!object || !*object)
        return true;
    qISerializable* target = *object;
    if (!AddClassChain(*target))
        return false;
    // The root is not put in the object table. A failed insert means the target is already listed,
    // which is also what ends reference cycles.
    if (target == m_pRoot || !m_oListed.insert(target).second)
        return true;
    m_rObjectTable.Append(target);
    m_vPending.Append(target);
    return true;
}
