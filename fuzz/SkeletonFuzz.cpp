// The skeleton reader: an object text file (or the object binary form) holding one qCSkeleton of
// class version 1.0 or 1.1 with its bones. A skeleton that loads has a sound hierarchy: every bone
// once in the order, parents first; its bind pose turns into a world pose of one matrix per bone,
// and it saves in both formats and reads back the same.
#include "FuzzSupport.h"

#include "animation/Pose.h"
#include "render/Skeleton.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    qCSkeleton skeleton;
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(
            &skeleton, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, &skeleton);
    }
    if (!loaded)
        return 0;
    const u32 n = skeleton.GetBoneCount();
    Q_FUZZ_CHECK(skeleton.m_vHierarchyOrder.GetCount() == n);
    qCTVector<u8> seen;
    seen.Resize(n);
    for (u32 i = 0; i < n; ++i)
        seen[i] = 0;
    for (u32 b : skeleton.m_vHierarchyOrder)
    {
        Q_FUZZ_CHECK(b < n && !seen[b]);
        const u32 p = skeleton.m_vBones[b].m_uParent;
        Q_FUZZ_CHECK(p == qCBone::kNoParent || (p < n && seen[p]));
        seen[b] = 1;
    }
    qSLocalPose local;
    local.Resize(n);
    for (u32 i = 0; i < n; ++i)
        local.m_vTransforms[i] = skeleton.m_vBones[i].m_oLocalBindTransform;
    qSWorldPose world;
    ComputeBoneWorldMatrices(local, world, skeleton);
    Q_FUZZ_CHECK(world.m_vMatrices.GetCount() == n);
    for (const qCBone& bone : skeleton.m_vBones)
        Q_FUZZ_CHECK(skeleton.FindBoneIndex(bone.m_sName) <= i32(&bone - skeleton.m_vBones.GetData()));
    qCSkeleton fromText;
    qCSkeleton fromBinary;
    FuzzCheckSavesAreStable(skeleton, fromText, fromBinary);
    return 0;
}
