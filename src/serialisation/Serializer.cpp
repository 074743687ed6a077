#include "serialisation/Serializer.h"

#include "serialisation/Serializable.h"

qISerializer::~qISerializer()
{
    _DeleteOwnedObjects();
}

void qISerializer::AddOwnedObject(qISerializable* object)
{
    if (object)
        m_vOwned.Append(object);
}

void qISerializer::RemovePostLoadObject(qISerializable* object)
{
    for (u32 i = 0; i < m_vPostLoad.GetCount(); ++i)
        if (m_vPostLoad[i] == object)
        {
            m_vPostLoad.RemoveAt(i);
            return;
        }
}

void qISerializer::GetStreamName(qCTString<qChar>& out)
{
    out.Assign("<Unknown>"_qs);
}

void qISerializer::_DeleteOwnedObjects()
{
    // Take the list first: a destructor may hand the serializer more objects.
    while (m_vOwned.GetCount())
    {
        qCTVector<qISerializable*> owned(std::move(m_vOwned));
        for (qISerializable* object : owned)
            delete object;
    }
}

bool qISerializer::SerializeHashId(qCHashId& id)
{
    if (IsSaving())
        return SerializeString(id.m_sName, nullptr);
    qCTString<qChar> name;
    if (!SerializeString(name, nullptr))
        return false;
    id.SetNameString(name);
    return true;
}
