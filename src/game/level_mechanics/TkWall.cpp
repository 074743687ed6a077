/*
 * Builds a wall of bricks from a grid and a seed, and reacts when enough of them are gone.
 * Activation resets the broken count and builds: each cell's offset and direction go out through
 * two listener lists before one of three spawners is activated. The finished bricks are then
 * hooked so that their despawning raises the count, and deactivation unhooks them before
 * despawning them. One random state, reseeded at each build, drives both jitter and spawner
 * choice, so the order of the draws is part of the result.
 */
#include "game/level_mechanics/TkWall.h"

#include "app/PerformanceProfileValue.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/system/Log.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "meta/GoPtr.h"
#include "meta/MetaClass.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace
{
void FillWallSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Wall"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntWallSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

bool SerializeTriple(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntWallSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillWallSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntWall, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntWallSettings::qCTkEntityCpntWallSettings()
{
    // Array elements cannot take the {this} initialiser that m_oBrokenTarget uses in the class, so
    // the owner is set here, along with the class a brick spawner must have.
    for (qCEntityCpntPicker& picker : m_aoBrickSpawners)
    {
        picker.m_pOwner = this;
        picker.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::GetStaticMetaClass();
    }
}

bool qCTkEntityCpntWallSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Legacy fields are dropped when read; they are written only when an older layout is asked
    // for (old-file seeds), empty.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Contents by minor version: 0 holds only the legacy object pointer; 1 adds counts and
    // spacing; 2 replaces the pointer with a legacy picker after the spacing; 3 adds threshold and
    // target; 4 drops that picker and adds the spawners; 5 adds seed and jitter. The tests run in
    // storage order and must not be rearranged.
    if (v <= 1)
    {
        qCTGoPtr<qCGameObject> legacy;
        if (!legacy.Serialize(s))
            return false;
    }
    if (v >= 1 && !(SerializeTriple(s, m_v3Counts) && SerializeTriple(s, m_v3Spacing)))
        return false;
    if (v == 2 || v == 3)
    {
        qCEntityCpntPicker legacy;
        if (!s.SerializeObject(legacy, ""))
            return false;
    }
    if (v >= 3 && !(s.SerializeUInt(m_uBreakThreshold, "") && s.SerializeObject(m_oBrokenTarget, "")))
        return false;
    if (v >= 4 && !SerializeProfileArray(
                      s, m_aoBrickSpawners, "<array>[%d]",
                      [](qISerializer& ser, qCEntityCpntPicker& picker, const char* label) {
                          return ser.SerializeObject(picker, label);
                      },
                      [](qCEntityCpntPicker& picker) { picker.m_oMainId = picker.m_oAlternativeId = qCHashId(); }))
        return false;
    // Data older than version 5 leaves seed and jitter untouched, which on newly constructed
    // settings means seed 0 and a jitter from 0 to 0.2.
    return v < 5 || (s.SerializeUInt(m_uSeed, "") && s.SerializeFloat(m_fJitterMin, "") &&
                     s.SerializeFloat(m_fJitterMax, ""));
}

const qIMetaClass* qCTkEntityCpntWallSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntWall::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntWall::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntWallSettings* settings = GetWallSettings();
    if (!settings || !m_pEntity)
        return;
    // The target is picked without a required type because only Activate is called on it; the
    // spawners need their exact class for the casts.
    m_pBrokenTarget = settings->m_oBrokenTarget.Pick(m_pEntity);
    for (u32 i = 0; i < qCTkEntityCpntWallSettings::kSpawnerCount; ++i)
        m_apSpawners[i] = static_cast<qCEntityCpntEntitySpawner*>(
            settings->m_aoBrickSpawners[i].PickOfType(m_pEntity, qCEntityCpntEntitySpawner::GetStaticMetaClass()));
}

void qCTkEntityCpntWall::UnresolveLinks()
{
    m_pBrokenTarget = nullptr;
    for (qCEntityCpntEntitySpawner*& spawner : m_apSpawners)
        spawner = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntWall::GetValueListeners(u32 valueId)
{
    // Components that want a brick's placement subscribe through these two ids; other ids are left
    // to the base class.
    switch (valueId)
    {
    case kBrickOffsetValueId: return &m_oOffsetListeners;
    case kBrickDirectionValueId: return &m_oDirectionListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

bool qCTkEntityCpntWall::HasAllSpawners() const
{
    // BuildWall indexes and dereferences the spawners without further tests, relying on this
    // check. The three indices here and the remainder by 3 there both have to follow
    // kSpawnerCount.
    return m_apSpawners[0] && m_apSpawners[1] && m_apSpawners[2];
}

i32 qCTkEntityCpntWall::CellCount(f32 count)
{
    // Also keeps the truncation inside the integer range.
    if (!(count > 0.0f))
        return 0;
    // The fraction is cut off, so 2.9 gives 2 and 0.5 gives 0. Capping at kMaxBricks also bounds
    // the product in BuildWall: three capped counts multiply to 10^15, which fits in 64 bits.
    return count >= f32(kMaxBricks) ? i32(kMaxBricks) : i32(count);
}

void qCTkEntityCpntWall::OnActivate()
{
    m_uBrokenCount = 0;
    BuildWall();
}

void qCTkEntityCpntWall::OnDeactivate()
{
    ClearBricks();
}

void qCTkEntityCpntWall::BuildWall()
{
    const qCTkEntityCpntWallSettings* settings = GetWallSettings();
    if (!settings || !m_pEntity || !HasAllSpawners())
        return;
    // Reseeding at each build makes the same settings give the same wall every time the component
    // is activated. The arithmetic is unsigned and may wrap.
    m_uRandomState = settings->m_uSeed * kRandomMultiplier + kRandomIncrement;
    const i32 nx = CellCount(settings->m_v3Counts.m_fX);
    const i32 ny = CellCount(settings->m_v3Counts.m_fY);
    const i32 nz = CellCount(settings->m_v3Counts.m_fZ);
    // The product is formed in 64 bits because 32 could overflow and slip under the limit. 50 x 50
    // x 50 is 125000 and is refused, 100 x 100 x 10 is exactly 100000 and is built, and a zero in
    // one direction gives an empty wall without an error.
    if (u64(nx) * u64(ny) * u64(nz) > kMaxBricks)
    {
        qLogError("qCTkEntityCpntWall '%s': %d x %d x %d bricks is more than %u; nothing is built",
                  settings->GetName().GetNameString().CStr(), nx, ny, nz, kMaxBricks);
        return;
    }
    const f32 range = settings->m_fJitterMax - settings->m_fJitterMin;
    const qCVec3& spacing = settings->m_v3Spacing;
    for (i32 l = 0; l < nx; ++l)
        for (i32 m = 0; m < ny; ++m)
            for (i32 n = 0; n < nz; ++n)
            {
                const qCQuaternion& q = m_pEntity->GetRotation();
                const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
                // The three vectors are the entity's x, y and z axes after its rotation, assuming
                // a unit quaternion; the identity gives (1,0,0), (0,1,0) and (0,0,1).
                const qCVec3 rowX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
                const qCVec3 rowY(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
                const qCVec3 rowZ(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
                // Draw order is z jitter, y jitter, then the spawner choice below. Swapping or
                // adding a draw changes the walls that existing seeds produce.
                const f32 jz = RandomUnit(m_uRandomState) * range + settings->m_fJitterMin;
                const f32 jy = RandomUnit(m_uRandomState) * range + settings->m_fJitterMin;
                const f32 lx = f32(l) * spacing.m_fX;
                // Only y and z are jittered. Row 2 with a spacing of 0.5 and a jitter of 0.1 lands
                // at 1.1.
                const f32 ly = f32(m) * spacing.m_fY + jy;
                const f32 lz = f32(n) * spacing.m_fZ + jz;
                const qCVec3 offset = rowX * lx + rowY * ly + rowZ * lz;
                // Both values have to be out before the spawner is activated, or the brick would
                // be placed with those of the previous cell. The offset does not include the
                // entity's position.
                PublishEntityValue(m_oOffsetListeners, qCEntityValueUnionArg(qCEntityValueUnion(offset)));
                PublishEntityValue(m_oDirectionListeners, qCEntityValueUnionArg(qCEntityValueUnion(rowZ)));
                const u32 k = RandomStep(m_uRandomState) % 3u;
                m_apSpawners[k]->Activate();
            }
    // Hooking waits until the grid is done so that each brick is connected once; inside the loops,
    // earlier bricks would be connected again for each new cell.
    for (qCEntityCpntEntitySpawner* spawner : m_apSpawners)
        for (qCEntity* brick : spawner->m_vpSpawnedEntities)
            brick->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntWall::OnBrickDestroyed>(this);
}

void qCTkEntityCpntWall::ClearBricks()
{
    for (qCEntityCpntEntitySpawner* spawner : m_apSpawners)
    {
        // Deactivation also runs for a wall that was never built because a spawner is missing.
        if (!spawner)
            continue;
        // The listeners go first, so that taking the wall away does not count as breaking it and
        // cannot trigger the target.
        for (qCEntity* brick : spawner->m_vpSpawnedEntities)
            brick->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntWall::OnBrickDestroyed>(this);
        spawner->DespawnAllDeferred();
    }
}

void qCTkEntityCpntWall::OnBrickDestroyed(qCEntity* entity)
{
    (void)entity;
    ++m_uBrokenCount;
    const qCTkEntityCpntWallSettings* settings = GetWallSettings();
    // With the default threshold of 5, the fifth broken brick and each later one activate the
    // target. A threshold of 0 acts like 1, because the count is raised before the test.
    if (settings && m_uBrokenCount >= settings->m_uBreakThreshold && m_pBrokenTarget)
        m_pBrokenTarget->Activate();
}

void qCTkEntityCpntWall::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    (void)params;
    if (!renderer || !m_pEntity)
        return;
    const qSImDrawParams style;
    // The sum below dereferences all three spawners, so an incomplete set has to return here.
    if (!HasAllSpawners())
    {
        renderer->DrawText3d(qCTString<>("Missing brick spawners\nsettings in component"),
                             m_pEntity->GetPosition() + qCVec3(0.0f, 2.0f, 2.0f), 1.0f, style);
        return;
    }
    u32 bricks = 0;
    for (qCEntityCpntEntitySpawner* spawner : m_apSpawners)
        bricks += spawner->m_vpSpawnedEntities.GetCount();
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRIu32 " bricks", bricks);
    renderer->DrawText3d(qCTString<>(text), m_pEntity->GetPosition() + qCVec3(2.0f, 1.0f, 2.0f), 1.0f, style);
}
