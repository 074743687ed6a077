#include "serialisation/SerializableText.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "meta/Serializable.h"

bool SaveObjectToTextStream(qISerializable* object, qIWriteTextStream& stream)
{
    if (!object)
        return false;
    qCTextSaver saver;
    saver.SetVersionRecording(false);
    return saver.Open(stream) && saver.SerializeRoot(object, "Object");
}

bool LoadObjectFromTextStream(qISerializable* object, qIReadTextStream& stream)
{
    if (!object)
        return false;
    qCTextLoader loader;
    if (!loader.Open(stream))
        return false;
    if (loader.SerializeRoot(object, "Object"))
        return true;
    loader._ClearObjectTable();
    return false;
}

bool SaveObjectToTextString(qISerializable* object, qCTString<qChar>& out)
{
    qCMemoryTextStream stream;
    if (!SaveObjectToTextStream(object, stream))
        return false;
    out = std::move(stream.m_sText);
    return true;
}

bool LoadObjectFromTextString(const qCTString<qChar>& text, qISerializable* object)
{
    qCMemoryTextStream stream;
    stream.m_sText.Assign(text);
    stream.m_iReadPos = 0;
    return LoadObjectFromTextStream(object, stream);
}
