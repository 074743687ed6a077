/*
 * Saves and loads whole object graphs as text by pairing a text saver or loader with a file, a
 * caller's stream or a string held in memory. Plain objects go under the root "Object" and are
 * loaded into an object the caller made. Lists go under "Object Vector": a temporary root carries
 * the pointers through the saver or loader, and a special loader makes sure that a refused list
 * hands nothing to the caller.
 */
#include "serialisation/SerializableText.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "kernel/system/Log.h"
#include "meta/Serializable.h"
#include "serialisation/GameObjectVectorSerializable.h"

namespace
{
const char kObjectVectorRoot[] = "Object Vector";

bool SaveRoot(qISerializable* object, qIWriteTextStream& stream, const char* rootName)
{
    qCTextSaver saver;
    // The saver exists before the test so that the failure can be reported through it.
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

// The loader of "Object Vector" texts. Their root is a list made for the load and dropped after
// it: a reference to it (MAIN), from the list or from a listed object, would outlive it, so such a
// text is refused. A list the load refuses holds nothing: every object made is then the loader's
// to free, with whatever those objects reference.
class qCObjectVectorLoader : public qCTextLoader
{
public:
    explicit qCObjectVectorLoader(bool single) : m_bSingle(single) {}

    bool SerializeReference(qISerializable** object, const char* label) override
    {
        // The base class resolves the reference first; only then can it be compared with the root.
        // Null references pass, and so does a releasing walk, which takes references back rather
        // than making them.
        if (!qCTextLoader::SerializeReference(object, label))
            return false;
        if (IsReleasing() || !*object || *object != m_pRoot)
            return true;
        // The claim is found by the pointer, so it is dropped before the pointer is cleared.
        _ReleaseReference(*object);
        *object = nullptr;
        ReportError("a reference to the object vector itself");
        return false;
    }

    bool SerializeObject(qISerializable& object, const char* label) override
    {
        bool ok = qCTextLoader::SerializeObject(object, label);
        // Nested objects come through here too; only the root list is examined, once its entries
        // have been read.
        auto* list = &object == m_pRoot ? dynamic_cast<qCGameObjectVectorSerializable*>(&object) : nullptr;
        if (!list)
            return ok;
        // For a single load, a text with two objects is refused with listed = 2, and one whose
        // only entry is null with listed = 0.
        if (ok && m_bSingle && (list->m_vObjects.GetCount() != 1 || !list->m_vObjects[0]))
        {
            u32 listed = 0;
            for (qISerializable* listedObject : list->m_vObjects)
                listed += listedObject ? 1 : 0;
            ReportError("the text lists %u objects where one was expected", listed);
            ok = false;
        }
        if (!ok)
        {
            // Objects still claimed by the root would count as reached and be left alive by the
            // loader's clean-up, with no list left to find them.
            for (qISerializable*& listedObject : list->m_vObjects)
                if (listedObject)
                    _ReleaseReference(listedObject);
            list->m_vObjects.Clear();
        }
        return ok;
    }

private:
    bool m_bSingle;
};

bool LoadObjectVector(const qCTString<qChar>& text, qCTVector<qISerializable*>& out, bool single)
{
    qCMemoryTextStream stream;
    stream.m_sText.Assign(text);
    stream.m_iReadPos = 0;
    // The root is declared before the loader and so outlives it; the loader keeps a pointer to it.
    qCGameObjectVectorSerializable root;
    qCObjectVectorLoader loader(single);
    if (!loader.Open(stream) || !loader.SerializeRoot(&root, kObjectVectorRoot))
        return false;
    out = std::move(root.m_vObjects);
    return true;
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
    return SaveObjectToFileWith<qCTextSaver>(object, path);
}

bool LoadObjectFromTextFile(qISerializable* object, const char* path)
{
    // Does not go through LoadRoot, because the loader opens the path itself and the report for a
    // null object names that path.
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
    return LoadObjectVector(text, out, false);
}

bool LoadSingleObjectFromTextString(const qCTString<qChar>& text, qISerializable*& out)
{
    qCTVector<qISerializable*> objects;
    if (!LoadObjectVector(text, objects, true))
        return false;
    // The single loader has already made sure of exactly one entry that is not null.
    out = objects[0];
    return true;
}
