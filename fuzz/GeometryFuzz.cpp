// The geometry reader: an object binary file holding one qCGeometry (a cooked ".ogeo" file) of any
// class version, with its meshes, mesh buffers in both set forms, vertex layers, skeleton and
// locators. A geometry that loads holds only what the back end can index, and saves stably.
#include "FuzzSupport.h"

#include "render/Geometry.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
u32 CountVertices(const qCGeometry& geometry)
{
    u32 total = 0;
    for (const qCMeshPtr& mesh : geometry.m_vMeshes)
        total += mesh->m_pMeshBuffer->GetVertexCount();
    return total;
}

void Check(qCTVector<u8>& buffer)
{
    qCGeometryPtr geometry;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, geometry);
    if (!geometry || !LoadObjectFromBinaryBuffer(buffer, geometry.Get()))
        return;
    qCTString<> reason;
    Q_FUZZ_CHECK(geometry->Validate(reason));
    for (const qCMeshPtr& mesh : geometry->m_vMeshes)
    {
        Q_FUZZ_CHECK(mesh && mesh->m_pMeshBuffer && mesh->m_pMaterial);
        // What the GPU build does first: one mesh, every instance placed.
        mesh->m_pMeshBuffer->m_oMeshSet.Flatten();
        Q_FUZZ_CHECK(mesh->m_pMeshBuffer->CheckMeshes(qCMeshBuffer::kMaxBones, nullptr));
    }
    geometry->UpdateBounds();
    qCTString<> info;
    geometry->GetInfo(info);
    u64 ram = 0;
    u64 vram = 0;
    geometry->GetMemoryUsage(ram, vram);
    qCTVector<qCResourceRef> references;
    geometry->CollectReferences(references);

    qCTVector<u8> saved;
    Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(geometry.Get(), saved));
    qCGeometryPtr again;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, again);
    Q_FUZZ_CHECK(again && LoadObjectFromBinaryBuffer(saved, again.Get()));
    Q_FUZZ_CHECK(again->GetMeshCount() == geometry->GetMeshCount());
    Q_FUZZ_CHECK(again->GetBoneCount() == geometry->GetBoneCount());
    Q_FUZZ_CHECK(again->m_vLocators.GetCount() == geometry->m_vLocators.GetCount());
    Q_FUZZ_CHECK(CountVertices(*again) == CountVertices(*geometry));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    // The registry lets the purge below delete what each input made.
    static const bool s_bLibraries = (RegisterLibraries(), true);
    (void)s_bLibraries;
    qCTVector<u8> buffer;
    buffer.Resize(u32(size));
    if (size)
        std::memcpy(buffer.GetData(), data, size);
    Check(buffer);
    PurgeUnusedResources();
    return 0;
}
