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

void qCDependencyParser::AddClassChain(const qIMetaClass* meta)
{
    _AddClassChainTo(m_rClassTable, meta);
}

bool qCDependencyParser::SerializeRoot(qISerializable* root, const char*)
{
    m_pRoot = root;
    if (!root)
        return false;
    m_oListed.clear();
    m_oListed.insert(m_rObjectTable.begin(), m_rObjectTable.end());
    AddClassChain(root->GetMetaClass());
    (void)root->Serialize(*this); // the writing pass reports failures
    while (!m_vPending.IsEmpty())
    {
        qISerializable* next = *m_vPending.Last();
        m_vPending.RemoveAt(m_vPending.GetCount() - 1);
        if (!next->Serialize(*this))
            return false;
    }
    return true;
}

bool qCDependencyParser::SerializeObject(qISerializable& object, const char*)
{
    AddClassChain(object.GetMetaClass());
    return object.Serialize(*this);
}

bool qCDependencyParser::SerializeReference(qISerializable** object, const char*)
{
    if (!object || !*object)
        return true;
    qISerializable* target = *object;
    AddClassChain(target->GetMetaClass());
    if (target == m_pRoot || !m_oListed.insert(target).second)
        return true;
    m_rObjectTable.Append(target);
    m_vPending.Append(target);
    return true;
}
