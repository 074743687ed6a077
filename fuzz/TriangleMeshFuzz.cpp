// The triangle mesh reader: the input (after one selector byte) is an object file, binary or text,
// whose root holds one mesh. Whatever loads must be a consistent mesh that saves and loads again
// (to the same bytes in the Plain forms), and that the editing operations can work on.
#include "FuzzSupport.h"

#include "partitioning/TriangleMeshTestSupport.h"
#include "partitioning/VertexLayer.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

Q_TEST_MESH_HOLDER_REGISTER()

namespace
{
bool Load(qCTestMeshHolder& holder, const uint8_t* data, size_t size, bool binary)
{
    if (binary)
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        return LoadObjectFromBinaryBuffer(&holder, buffer);
    }
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data), u32(size)));
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&holder, "Object");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) == 0;
    qCTestMeshHolder holder;
    if (!Load(holder, data + 1, size - 1, binary))
        return 0;
    qSTriangleMesh& mesh = holder.m_oMesh;
    Q_FUZZ_CHECK(mesh.IsConsistent());

    // Saved again, the mesh loads back; in the Plain forms to the same bytes (the quantised forms
    // may move a value by a rounding step each time).
    const bool plain = mesh.GetVertexStorageForm() == qEVertexStorage_Plain;
    qCTVector<u8> first;
    if (SaveObjectToBinaryBuffer(&holder, first))
    {
        qCTestMeshHolder again;
        Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(&again, first));
        qCTVector<u8> second;
        Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&again, second));
        Q_FUZZ_CHECK(first.GetCount() == second.GetCount());
        Q_FUZZ_CHECK(!plain || std::memcmp(first.GetData(), second.GetData(), first.GetCount()) == 0);
    }

    // Consumers index through the triangles without checks.
    qSTriangleMesh copy(mesh);
    Q_FUZZ_CHECK(copy.IsConsistent());
    copy.RemoveUnusedVertices();
    Q_FUZZ_CHECK(copy.IsConsistent());
    if (copy.GetNbTriangles() < 4096)
    {
        copy.Unweld();
        Q_FUZZ_CHECK(copy.IsConsistent());
        copy.HasUnsharedVertices();
    }
    return 0;
}
