// The ".cmap" reader: six face paths of a cube map, each got through the texture library (which
// refuses paths that leave the resource folders). Whatever loads must describe and save.
#include "FuzzSupport.h"

#include "render/CubeMap.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    qCCubeMapTexture cubeMap;
    if (LoadObjectFromBinaryBuffer(buffer, &cubeMap))
    {
        qCTString<> description;
        AppendCubeMapDescription(&cubeMap, description);
        Q_FUZZ_CHECK(description.IndexOf("CubeMap["_qs) == 0);
        qCTVector<u8> saved;
        Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&cubeMap, saved));
    }
    cubeMap.Reset();
    return 0;
}
