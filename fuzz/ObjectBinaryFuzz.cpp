// The object binary loader over a memory buffer, reading into the fuzz object graph (any other
// registered class can come from the file's object table), then into the root of synchronised
// objects, call signals, external values and game-object pointers.
#include "FuzzObjects.h"
#include "FuzzSupport.h"
#include "FuzzSyncObjects.h"

#include "serialisation/ObjectBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    {
        qCFuzzRoot root;
        if (LoadObjectFromBinaryBuffer(buffer, &root))
            CheckSavedGraphIsStable(root);
        DeleteReferencedObjects(root);
    }
    qCFuzzSyncRoot syncRoot;
    if (LoadObjectFromBinaryBuffer(buffer, &syncRoot))
    {
        CheckSyncRootIsStable(syncRoot);
        ExerciseSyncRoot(syncRoot);
    }
    return 0;
}
