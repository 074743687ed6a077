#include "serialisation/SerializableText.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "meta/Serializable.h"

bool SaveObjectToTextStream(qISerializable* object, qIWriteTextStream& stream)
{
    qCTextSaver saver;
    if (!object)
    {
        saver.ReportError("no object to save");
        return false;
    }
    return saver.Open(stream) && saver.SerializeRoot(object, "Object");
}

bool LoadObjectFromTextStream(qISerializable* object, qIReadTextStream& stream)
{
    qCTextLoader loader;
    if (!object)
    {
        loader.ReportError("no object to load into");
        return false;
    }
    return loader.Open(stream) && loader.SerializeRoot(object, "Object");
}

bool SaveObjectToTextString(qISerializable* object, qCTString<qChar>& out)
{
    qCMemoryTextStream stream;
    if (!SaveObjectToTextStream(object, stream))
        return false;
    out = std::move(stream.m_sText);
    return true;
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
