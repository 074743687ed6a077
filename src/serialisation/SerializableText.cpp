#include "serialisation/SerializableText.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/Serializable.h"
#include "serialisation/GameObjectVectorSerializable.h"

#include <set>

namespace
{
const char kObjectVectorRoot[] = "Object Vector";

bool SaveRoot(qISerializable* object, qIWriteTextStream& stream, const char* rootName)
{
    qCTextSaver saver;
    if (!object)
    {
        saver.ReportError("no object to save");
        return false;
    }
    return saver.Open(stream) && saver.SerializeRoot(object, rootName);
}

bool LoadRoot(qISerializable* object, qIReadTextStream& stream, const char* rootName)
{
    qCTextLoader loader;
    if (!object)
    {
        loader.ReportError("no object to load into");
        return false;
    }
    return loader.Open(stream) && loader.SerializeRoot(object, rootName);
}

bool SaveRootToString(qISerializable* object, qCTString<qChar>& out, const char* rootName)
{
    qCMemoryTextStream stream;
    if (!SaveRoot(object, stream, rootName))
        return false;
    out = std::move(stream.m_sText);
    return true;
}

// Frees each listed object once; the list is emptied.
void DeleteListed(qCTVector<qISerializable*>& objects)
{
    std::set<qISerializable*> deleted;
    for (qISerializable* object : objects)
        if (object && deleted.insert(object).second)
            object->GetMetaClass()->DeleteInstance(object);
    objects.Clear();
}
} // namespace

bool SaveObjectToTextStream(qISerializable* object, qIWriteTextStream& stream)
{
    return SaveRoot(object, stream, "Object");
}

bool LoadObjectFromTextStream(qISerializable* object, qIReadTextStream& stream)
{
    return LoadRoot(object, stream, "Object");
}

bool SaveObjectToTextString(qISerializable* object, qCTString<qChar>& out)
{
    return SaveRootToString(object, out, "Object");
}

bool LoadObjectFromTextString(qISerializable* object, const qCTString<qChar>& text)
{
    qCMemoryTextStream stream;
    stream.m_sText.Assign(text);
    stream.m_iReadPos = 0;
    return LoadObjectFromTextStream(object, stream);
}

bool SaveObjectToTextFile(qISerializable* object, const char* path)
{
    qCTextSaver saver;
    if (!object)
    {
        saver.ReportError("%s: no object to save", path ? path : "<no path>");
        return false;
    }
    if (!saver.Open(path))
        return false;
    // Closing flushes: a file whose last lines could not be written is a failed save.
    const bool saved = saver.SerializeRoot(object, "Object");
    return saver.Close() && saved;
}

bool LoadObjectFromTextFile(qISerializable* object, const char* path)
{
    qCTextLoader loader;
    if (!object)
    {
        loader.ReportError("%s: no object to load into", path ? path : "<no path>");
        return false;
    }
    return loader.Open(path) && loader.SerializeRoot(object, "Object");
}

bool SaveObjectVectorToTextString(const qCTVector<qISerializable*>& objects, qCTString<qChar>& out)
{
    if (objects.IsEmpty())
    {
        qLogError("an empty list of objects is not saved as an \"Object Vector\" text");
        return false;
    }
    qCGameObjectVectorSerializable root;
    root.m_vObjects = objects;
    return SaveRootToString(&root, out, kObjectVectorRoot);
}

bool SaveSingleObjectToTextString(qISerializable* object, qCTString<qChar>& out)
{
    qCTVector<qISerializable*> one;
    one.Append(object);
    return SaveObjectVectorToTextString(one, out);
}

bool LoadObjectVectorFromTextString(const qCTString<qChar>& text, qCTVector<qISerializable*>& out)
{
    qCMemoryTextStream stream;
    stream.m_sText.Assign(text);
    stream.m_iReadPos = 0;
    qCGameObjectVectorSerializable root;
    if (!LoadRoot(&root, stream, kObjectVectorRoot))
    {
        // The listed objects a failed load made are left to the list, which does not own them.
        DeleteListed(root.m_vObjects);
        return false;
    }
    out = std::move(root.m_vObjects);
    return true;
}

bool LoadSingleObjectFromTextString(const qCTString<qChar>& text, qISerializable*& out)
{
    qCTVector<qISerializable*> objects;
    if (!LoadObjectVectorFromTextString(text, objects))
        return false;
    if (objects.GetCount() != 1 || !objects[0])
    {
        u32 listed = 0;
        for (qISerializable* object : objects)
            listed += object ? 1 : 0;
        qLogError("an \"Object Vector\" text lists %u objects where one was expected", listed);
        DeleteListed(objects);
        return false;
    }
    out = objects[0];
    return true;
}
