// The triangle mesh set reader: the input (after one selector byte) is an object file, binary or
// text, whose root holds one set. Whatever loads names only its own meshes, each consistent, and
// can be flattened.
#include "FuzzSupport.h"

#include "maths/Box.h"
#include "partitioning/TriangleMeshTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

Q_TEST_MESH_SET_HOLDER_REGISTER()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size == 0)
        return 0;
    qCTestMeshSetHolder holder;
    bool loaded = false;
    if ((data[0] & 1) == 0)
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size - 1));
        if (size > 1)
            std::memcpy(buffer.GetData(), data + 1, size - 1);
        loaded = LoadObjectFromBinaryBuffer(&holder, buffer);
    }
    else
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data + 1), u32(size - 1)));
        qCTextLoader loader;
        loaded = loader.Open(stream) && loader.SerializeRoot(&holder, "Object");
    }
    if (!loaded)
        return 0;
    qSTriangleMeshSet& set = holder.m_oSet;
    for (const qSTriangleMeshSetInstance& instance : set.m_vInstances)
    {
        bool listed = false;
        for (const qSTriangleMesh* mesh : set.m_vMeshes)
            listed = listed || mesh == instance.m_pMesh;
        Q_FUZZ_CHECK(listed);
    }
    for (const qSTriangleMesh* mesh : set.m_vMeshes)
        Q_FUZZ_CHECK(mesh->IsConsistent());
    qCBox3 box;
    set.ComputeBox(box);
    set.GetMemorySize();
    if (set.GetVertexCount() < 100000)
    {
        set.Flatten();
        for (const qSTriangleMesh* mesh : set.m_vMeshes)
            Q_FUZZ_CHECK(mesh->IsConsistent());
    }
    return 0;
}
