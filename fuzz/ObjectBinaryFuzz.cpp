// The object binary loader over a memory buffer, reading into the fuzz object graph (any other
// registered class can come from the file's object table).
#include "FuzzObjects.h"
#include "FuzzSupport.h"

#include "serialisation/ObjectBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    qCFuzzRoot root;
    if (LoadObjectFromBinaryBuffer(buffer, &root))
        CheckSavedGraphIsStable(root);
    DeleteReferencedObjects(root);
    return 0;
}
