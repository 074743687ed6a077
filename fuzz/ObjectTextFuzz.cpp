// The object text loader over a memory text stream, reading into the fuzz object graph (any other
// registered class can come from the file's object table), then the same bytes as an "Object
// Vector" text. With Q_OBJECT_TEXT_TO_BINARY naming a file, a graph the loader accepts is also
// written there in the binary format (how the binary target's seeds are made from text ones).
#include "FuzzObjects.h"
#include "FuzzSupport.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"

#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data), u32(size)));
    qCFuzzRoot root;
    bool loaded = false;
    {
        qCTextLoader loader;
        loaded = loader.Open(stream) && loader.SerializeRoot(&root, "Object");
    }
    if (loaded)
        CheckSavedGraphIsStable(root);
    if (const char* binaryPath = std::getenv("Q_OBJECT_TEXT_TO_BINARY"); loaded && binaryPath)
    {
        qCTVector<u8> image;
        if (SaveObjectToBinaryBuffer(&root, image))
            std::ofstream(binaryPath, std::ios::binary).write(reinterpret_cast<const char*>(image.GetData()),
                                                              std::streamsize(image.GetCount()));
    }
    DeleteReferencedObjects(root);

    // The listed objects are the caller's; a holder of them frees each once.
    qCTVector<qISerializable*> listed;
    if (LoadObjectVectorFromTextString(stream.m_sText, listed))
    {
        qCFuzzRoot holder;
        holder.m_vRefs = std::move(listed);
        DeleteReferencedObjects(holder);
    }
    return 0;
}
