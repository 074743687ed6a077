// A 3D shape read from the input: the first byte picks the kind (sphere, cylinder, box, mesh), the
// rest is an object text file (starting with "//") or an object binary file of it. A shape that
// loads, whatever its floats (NaN and infinities included) and its mesh's indices, grows a box and
// upright bounds, draws through the batching renderer with culling on, and writes back a form that
// reads again with the same transform.
#include "FuzzSupport.h"

#include "partitioning/ShapeList.h"
#include "render/ImRenderer.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<qI3dShape> MakeShape(u8 kind)
{
    switch (kind & 3)
    {
    case 0: return std::make_unique<qCSphere3dShape>();
    case 1: return std::make_unique<qCCylinder3dShape>();
    case 2: return std::make_unique<qCBox3dShape>();
    default: return std::make_unique<qCMesh3dShape>();
    }
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 1 || size > 0xFFFFFFu)
        return 0;
    std::unique_ptr<qI3dShape> shape = MakeShape(data[0]);
    if (!FuzzLoadRoot(*shape, data + 1, size - 1))
        return 0;

    qCBox3 box = qCBox3::Empty;
    shape->ExpandBox(box);
    qCCylinder upright;
    shape->ExpandUprightCylinder(upright);
    qIRenderImRenderer renderer;
    qCVec4 plane(1.0f, 0.0f, 0.0f, 0.0f);
    renderer.m_oCullPlanes = qSPlaneList{&plane, 1};
    for (u8 wire : {u8(1), u8(0)})
    {
        qSImDrawParams params;
        params.m_bWireframe = wire;
        shape->Draw(qCMatrix4(), &renderer, params);
    }
    // What the batches hold indexes only their own vertices.
    for (const qSImBatch* batch : renderer.GetSharedBatches())
        for (const qSTriangle& t : batch->m_oTriangles.m_vTriangles)
            for (u32 index : t.m_auIndex)
                Q_FUZZ_CHECK(index < batch->m_oTriangles.GetNbVertices());
    renderer.FlushBatches();

    qCMemoryBinaryStream written;
    {
        qCBinarySaver saver;
        Q_FUZZ_CHECK(saver.Open(written) && saver.SerializeRoot(shape.get(), "Object"));
    }
    written.Rewind();
    std::unique_ptr<qI3dShape> again = MakeShape(data[0]);
    {
        qCBinaryLoader loader;
        Q_FUZZ_CHECK(loader.Open(written) && loader.SerializeRoot(again.get(), "Object"));
    }
    Q_FUZZ_CHECK(std::memcmp(&again->m_m4Transform, &shape->m_m4Transform, sizeof(qCMatrix4)) == 0);
    Q_FUZZ_CHECK(again->m_sName == shape->m_sName);
    return 0;
}
