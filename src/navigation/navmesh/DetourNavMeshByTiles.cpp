#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourMeshTile.h"

namespace
{
void FillDetourNavMeshByTiles(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tile mesh"_qs);
    metaClass->SetVersion(qCDetourNavMeshByTiles::kVersionMajor, qCDetourNavMeshByTiles::kVersionMinor);
}

bool Dropped(qISerializer& s, bool condition, bool& ok)
{
    bool value = false;
    return ok = ok && (!condition || s.SerializeBool(value, nullptr));
}

bool Floats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}

bool Ints(qISerializer& s, i32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeInt(values[i], nullptr))
            return false;
    return true;
}

bool Box(qISerializer& s, qCBox3& box, bool raw)
{
    if (!raw)
        return Serialize(s, box);
    f32 v[6] = {box.m_v3Min[0], box.m_v3Min[1], box.m_v3Min[2], box.m_v3Max[0], box.m_v3Max[1], box.m_v3Max[2]};
    if (!Floats(s, v, 6))
        return false;
    box = qCBox3(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourNavMeshByTiles, qISerializable, MetaClassOption_NoCopy, &FillDetourNavMeshByTiles)

qCDetourNavMeshByTiles::qCDetourNavMeshByTiles() = default;

qCDetourNavMeshByTiles::~qCDetourNavMeshByTiles()
{
    dtFreeNavMesh(m_pDetourMesh);
}

bool qCDetourNavMeshByTiles::SerializeOlderLists(qISerializer& s, u32 minor)
{
    if (minor <= 3)
    {
        // An old off-mesh connection list, all dropped; a count the input cannot hold fails at its end.
        i32 count = 0;
        if (!s.SerializeInt(count, nullptr))
            return false;
        for (i32 i = 0; i < count; ++i)
        {
            f32 radius = 0.0f;
            u8 a = 0, b = 0;
            u32 c = 0, d = 0;
            if (!s.SerializeFloat(radius, nullptr) || !s.SerializeUChar(a, nullptr) || !s.SerializeUInt(c, nullptr) ||
                !s.SerializeUChar(b, nullptr) || !s.SerializeUInt(d, nullptr))
                return false;
        }
        for (i64 i = 0; i < i64(count) * 6; ++i)
        {
            f32 value = 0.0f;
            if (!s.SerializeFloat(value, nullptr))
                return false;
        }
        i32 last = 0;
        if (!s.SerializeInt(last, nullptr))
            return false;
    }
    if (minor <= 8 && !SerializeVector(s, m_vTileGrid))
        return false;
    if (minor <= 13)
    {
        qCTVector<qISerializable*> dropped;
        if (!SerializeVector(s, dropped))
            return false;
    }
    return true;
}

bool qCDetourNavMeshByTiles::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 10)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, nullptr))
            return false;
    }
    if (minor <= 9 && !s.SerializeInt(m_iMaxTiles, nullptr))
        return false;
    bool drawFlags = m_u8NavMeshDrawFlags != 0;
    if (!s.SerializeInt(m_iBuiltTileCount, nullptr) || !s.SerializeInt(m_iMaxPolysPerTile, nullptr) ||
        !s.SerializeBool(m_bStoredFlagC, nullptr) || !s.SerializeBool(m_bGridReady, nullptr) ||
        !s.SerializeFloat(m_fDebugLift, nullptr) || !s.SerializeBool(drawFlags, nullptr) ||
        !s.SerializeBool(m_bInitialisedOnce, nullptr))
        return false;
    if (!s.IsSaving())
        m_u8NavMeshDrawFlags = drawFlags ? 1 : 0;
    bool ok = true;
    if (!Dropped(s, minor <= 12, ok) || !Box(s, m_oLocalBounds, minor <= 4) || !s.SerializeBool(m_bStoredFlagB, nullptr) ||
        !Dropped(s, minor <= 11, ok))
        return false;
    if (!s.SerializeBool(m_bStoredFlagE, nullptr) || !s.SerializeBool(m_bStoredFlagF, nullptr) ||
        !s.SerializeBool(m_bStoredFlagG, nullptr) || !s.SerializeBool(m_bStoredFlagH, nullptr) ||
        !s.SerializeFloat(m_fStoredValueD, nullptr) || !s.SerializeBool(m_bDrawTiles, nullptr) ||
        !::Serialize(s, m_oWorldBounds) || !SerializeOlderLists(s, minor))
        return false;
    // The old parameter block: only its last value, the tile size, is kept.
    i32 oldTileSize = m_oConfig.m_oRecast.tileSize;
    if (minor <= 10)
    {
        f32 floats[7] = {};
        i32 ints[7] = {};
        if (!Floats(s, floats, 6) || !Ints(s, ints, 3) || !Floats(s, floats + 6, 1) || !Ints(s, ints + 3, 3) ||
            !s.SerializeInt(oldTileSize, nullptr))
            return false;
    }
    if (!s.SerializeObject(m_oConfig, nullptr))
        return false;
    if (minor <= 10 && !s.IsSaving())
        m_oConfig.m_oRecast.tileSize = oldTileSize;
    if (!s.SerializeBool(m_bGatherAllCollision, nullptr) || !s.SerializeInt(m_iBuildGeneration, nullptr) ||
        !s.SerializeInt(m_iMaxTiles, nullptr) || !s.SerializeInt(m_iTilesX, nullptr) ||
        !s.SerializeInt(m_iTilesZ, nullptr) || !Dropped(s, minor <= 11, ok))
        return false;
    if (minor >= 4 && !s.SerializeUInt(m_uNextOffMeshLinkId, nullptr))
        return false;
    if (!Dropped(s, minor >= 6 && minor <= 10, ok))
        return false;
    if (minor >= 7 && !s.SerializeBool(m_bBuildEnabled, nullptr))
        return false;
    if (minor >= 8)
        return s.SerializeBool(m_bActiveAtStart, nullptr);
    if (!s.IsSaving())
        m_bActiveAtStart = true;
    return true;
}
