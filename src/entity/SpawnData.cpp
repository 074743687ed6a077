/*
 * Reads and writes the placement of a spawned entity as a plain run of floats. Saving uses the
 * newest layout, while loading picks its path by the stored minor version and must consume exactly
 * the floats that version wrote, or whatever follows is read out of place.
 */
#include "entity/SpawnData.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSpawnData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Spawn Data"_qs);
    metaClass->SetVersion(1, 0);
}

void FillEntitySpawnData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Spawn Data"_qs);
    metaClass->SetVersion(qCEntitySpawnData::kVersionMajor, qCEntitySpawnData::kVersionMinor);
}

bool SerializeFloats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], ""))
            return false;
    return true;
}

bool SkipFloats(qISerializer& s, u32 count)
{
    // Room for three floats, so count must not exceed 3. Used on loading only: when saving, it
    // would write zeros into the stream.
    f32 dropped[3] = {};
    return SerializeFloats(s, dropped, count);
}
} // namespace

Q_META_CLASS_REGISTER(qCSpawnData, qISerializable, MetaClassOption_None, &FillSpawnData)
Q_META_CLASS_REGISTER(qCEntitySpawnData, qCSpawnData, MetaClassOption_None, &FillEntitySpawnData)

bool qCEntitySpawnData::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    f32 position[3] = {m_v3Position.m_fX, m_v3Position.m_fY, m_v3Position.m_fZ};
    if (!SerializeFloats(s, position, 3))
        return false;
    // Floats by minor version: 0 has 12 (position and nine skipped), 1 has 9 (six skipped), 2 has
    // 10 (position, rotation, three skipped), 3 has 7, and 4 has 10 with the scale. Rotation or
    // scale missing from a layout keeps its current value.
    if (saving || version >= 2)
    {
        f32 rotation[4] = {m_qRotation.m_fX, m_qRotation.m_fY, m_qRotation.m_fZ, m_qRotation.m_fW};
        if (!SerializeFloats(s, rotation, 4))
            return false;
        m_qRotation = qCQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    }
    else if (!SkipFloats(s, 3))
        return false;
    // Values of the first layouts that nothing reads any more.
    if (!saving && version == 0 && !SkipFloats(s, 3))
        return false;
    if (!saving && version <= 2 && !SkipFloats(s, 3))
        return false;
    if (saving || version >= 4)
    {
        f32 scale[3] = {m_v3Scale.m_fX, m_v3Scale.m_fY, m_v3Scale.m_fZ};
        if (!SerializeFloats(s, scale, 3))
            return false;
        m_v3Scale = qCVec3(scale[0], scale[1], scale[2]);
    }
    // Assigned last, so a failed read leaves the position unchanged, though the rotation may
    // already be replaced.
    m_v3Position = qCVec3(position[0], position[1], position[2]);
    return true;
}
