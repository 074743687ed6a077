// The collision-mesh reader: an object text file (or the object binary form) holding one
// qCCollisionMesh of any class version, with boxes, spheres, cylinders and triangle meshes and the
// cook record. A mesh that loads is handed to the physics module (whose triangle-mesh hierarchy
// reads every index), keeps its shapes by the request flags, and saves in both formats and reads
// back the same.
#include "FuzzSupport.h"

#include "physics/CollisionMesh.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    qCCollisionMesh mesh;
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(
            &mesh, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, &mesh);
    }
    if (!loaded)
    {
        mesh.MarkMissing();
        Q_FUZZ_CHECK(mesh.GetShapes().GetCount() == 1);
        return 0;
    }
    qCCollisionMesh fromText;
    qCCollisionMesh fromBinary;
    FuzzCheckSavesAreStable(mesh, fromText, fromBinary);
    const u32 shapes = mesh.GetShapes().GetCount();
    qCBox3 box;
    mesh.GetBoundingBox(box);
    qCCylinder cylinder;
    mesh.GetBoundingCylinder(cylinder);
    mesh.m_uLoadFlags = CollisionMesh_KeepSources | CollisionMesh_KeepMeshData;
    Q_FUZZ_CHECK(mesh.CreateApiObject());
    Q_FUZZ_CHECK(mesh.GetShapes().GetCount() == shapes);
    Q_FUZZ_CHECK(mesh.ReleaseApiObject());
    return 0;
}
