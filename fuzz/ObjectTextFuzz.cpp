// The object text loader over a memory text stream, reading into the fuzz object graph (any other
// registered class can come from the file's object table).
#include "FuzzObjects.h"
#include "FuzzSupport.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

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
    DeleteReferencedObjects(root);
    return 0;
}
