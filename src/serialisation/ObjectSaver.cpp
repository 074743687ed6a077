/*
 * Holds the steps that do not depend on the output format: collecting the graph, looking up class
 * and object indexes, and running an object's Serialize with a report for failures that gave none.
 */
#include "serialisation/ObjectSaver.h"

#include "meta/MetaClass.h"
#include "meta/Serializable.h"

const char* qCObjectSaver::ClassName(const qISerializable& object)
{
    const qIMetaClass* meta = object.GetMetaClass();
    return meta ? meta->GetName().CStr() : "?";
}

bool qCObjectSaver::CollectRoot(bool hasStream, qISerializable* root, const char* rootName)
{
    if (!root || !hasStream)
    {
        ReportError(root ? "nothing to write to: the saver is not open" : "no object to save");
        return false;
    }
    // The qualified name is needed: a virtual call would reach the format's own SerializeRoot,
    // which leads back here.
    if (!qISerializer::SerializeRoot(root, rootName))
    {
        ReportError("the objects to save could not be collected");
        return false;
    }
    return true;
}

bool qCObjectSaver::FindClassIndex(const qISerializable& object, u32& index)
{
    if (FindClassEntry(object.GetTypeId(), index))
        return true;
    ReportError("class %s is missing from the class table", ClassName(object));
    return false;
}

bool qCObjectSaver::SerializeBody(qISerializable& object)
{
    const u32 reports = GetReportCount();
    if (object.Serialize(*this))
        return true;
    if (GetReportCount() == reports)
        ReportError("an object of class %s could not be saved", ClassName(object));
    return false;
}

bool qCObjectSaver::FindObjectIndex(const qISerializable* target, u32& index)
{
    // Sorting is put off until a reference needs it, then reused while the table keeps its size.
    if (m_oObjectIndex.GetCount() != m_vObjects.GetCount())
        m_oObjectIndex.Build(m_vObjects);
    return m_oObjectIndex.Find(target, index);
}
