/*
 * Switches a sector on and off as the player crosses an outline on the ground, and shows or hides
 * height map tiles to match. SectorStep, run by the scene's scaled steps between entering and
 * leaving the scene, tests the player's position and calls SetEnabled when the answer differs from
 * the current state. SetEnabled drives the tiles before the base sector; a tile request that was
 * refused is tried again on later steps. The outline is kept in world space, so moves and turns
 * are applied to it as well as to the base.
 */
#include "game/level_mechanics/TkEntitySector.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "maths/DebugDrawFlags.h"
#include "maths/OBox.h"
#include "game_framework/GameLevel.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "world/BasicHeightMapGo.h"

#include <algorithm>
#include <limits>

namespace
{
void FillSector(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins entity sector"_qs);
    metaClass->SetVersion(1, qCTkEntitySectorGo::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntitySectorGo, qCEntitySectorGo, MetaClassOption_NoCopy, &FillSector)

qCTkEntitySectorGo::qCTkEntitySectorGo()
{
    m_oActivationOutline.m_bClosed = true;
    m_oSectorStep.BindMember<&qCTkEntitySectorGo::SectorStep>(this);
}

bool qCTkEntitySectorGo::Serialize(qISerializer& s)
{
    if (!qCEntitySectorGo::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!m_oActivationOutline.Serialize(s) || !s.SerializeFloat(m_fActivationHeight, "") ||
        (v >= 4 && !s.SerializeFloat(m_fExitMargin, "")) || (v >= 5 && !s.SerializeBool(m_bDriveHeightMap, "")))
        return false;
    // The bounds are not stored, so they are rebuilt from the outline and height just read.
    if (!s.IsSaving())
        RecomputeBounds();
    return true;
}

// Must follow every change of the outline or the height, since TestInside rejects by these bounds
// first. An outline at height 10 with an activation height of 5 spans 5 to 15.
void qCTkEntitySectorGo::RecomputeBounds()
{
    m_oActivationOutline.GetBounds(&m_oBounds);
    m_oBounds.m_v3Min.m_fY -= m_fActivationHeight;
    m_oBounds.m_v3Max.m_fY += m_fActivationHeight;
}

void qCTkEntitySectorGo::OnEnterScene()
{
    qCEntitySectorGo::OnEnterScene();
    RecomputeBounds();
    // The step is added once, and only if the scene offers scaled steps; the pointer is kept so
    // OnExitScene unlinks from the same list.
    if (!m_pSectorSteps && (m_pSectorSteps = GetSceneScaledSteps(this)) != nullptr)
        m_pSectorSteps->AddStep(&m_oSectorStep);
}

void qCTkEntitySectorGo::OnExitScene()
{
    if (m_pSectorSteps)
        m_pSectorSteps->UnlinkStep(&m_oSectorStep);
    m_pSectorSteps = nullptr;
    qCEntitySectorGo::OnExitScene();
}

void qCTkEntitySectorGo::OnGameStart()
{
    qCEntitySectorGo::OnGameStart();
    // Looked up before the sector is disabled, because that call may already have tiles to hide.
    FindHeightMap();
    SetEnabled(false, true);
}

void qCTkEntitySectorGo::SetPosition(const qCVec3& position)
{
    // Read before the base overwrites it; the outline moves by the difference alone.
    const qCVec3 previous = GetPosition();
    qCEntitySectorGo::SetPosition(position);
    m_oActivationOutline.Translate(position - previous);
    RecomputeBounds();
}

void qCTkEntitySectorGo::SetRotation(const qCQuaternion& rotation)
{
    const qCQuaternion previous = GetRotation();
    qCQuaternion change;
    // The conjugate of a unit quaternion undoes it, so the product is the change from the old
    // rotation to the new one. The outline already carries the old one and must not be turned by
    // it twice.
    change.SetProduct(qCQuaternion(-previous.m_fX, -previous.m_fY, -previous.m_fZ, previous.m_fW), rotation);
    qCEntitySectorGo::SetRotation(rotation);
    m_oActivationOutline.Rotate(GetPosition(), change);
    RecomputeBounds();
}

void qCTkEntitySectorGo::GetDebugBox(qCOBox3& out) const
{
    qCEntitySectorGo::GetDebugBox(out);
    if (m_oActivationOutline.GetPointCount() == 0)
        return;
    // The world box of both: the engine sector's box corners and the outline's bounds.
    qCBox3 box;
    out.GetWorldBounds(&box);
    box.AddBox(m_oBounds);
    out = qCOBox3(qCMatrix4::Identity, box);
}

void qCTkEntitySectorGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !qIDebugDrawFlags::IsOn(kDebugDrawFlagId))
        return;
    qCEntitySectorGo::DebugDraw(renderer, params);
    const u32 n = m_oActivationOutline.GetPointCount();
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = params.GetColor();
    for (u32 i = 0; i < n; ++i)
        renderer->DrawLine(m_oActivationOutline.m_v3Points[i], m_oActivationOutline.m_v3Points[(i + 1) % n], draw);
}

// Works on X and Z only; height plays no part. Entering needs the outline itself, while leaving
// needs more than the exit margin, so a player on the edge does not toggle the sector. With a
// margin of 2, a player 1.5 outside does not enable it but keeps it enabled, as 2.25 <= 4.
bool qCTkEntitySectorGo::TestInside(const qCVec3& p) const
{
    const qCVec3& lo = m_oBounds.m_v3Min;
    const qCVec3& hi = m_oBounds.m_v3Max;
    if (!IsEnabled())
        return p.m_fX >= lo.m_fX && p.m_fX <= hi.m_fX && p.m_fZ >= lo.m_fZ && p.m_fZ <= hi.m_fZ &&
               m_oActivationOutline.IsInsideXZ(p);
    const f32 m = m_fExitMargin;
    // A cheap rejection before the outline is walked. Being a negated "inside" test, it also
    // rejects a position that is not a number.
    if (!(p.m_fX >= lo.m_fX - m && p.m_fX <= hi.m_fX + m && p.m_fZ >= lo.m_fZ - m && p.m_fZ <= hi.m_fZ + m))
        return false;
    return m_oActivationOutline.IsInsideXZ(p) || m_oActivationOutline.GetSquaredDistanceXZ(p) <= m * m;
}

bool qCTkEntitySectorGo::PlayerPosition(qCVec3& out) const
{
    const auto* scene = dynamic_cast<const qCTkGameScene*>(GetScene());
    const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
    if (!player)
        return false;
    out = player->GetPosition();
    return true;
}

bool qCTkEntitySectorGo::HasPendingChange() const
{
    qCVec3 p;
    return PlayerPosition(p) && TestInside(p) != IsEnabled();
}

void qCTkEntitySectorGo::SectorStep(const qSTime& time)
{
    (void)time;
    qCVec3 p;
    // Without a player the sector keeps its state.
    if (!PlayerPosition(p))
        return;
    const bool inside = TestInside(p);
    if (inside != IsEnabled())
        SetEnabled(inside, true);
    else if (IsEnabled() != m_bTilesShown && m_bDriveHeightMap)
        DriveTiles(IsEnabled());
}

void qCTkEntitySectorGo::SetEnabled(bool enabled, bool progressive)
{
    if (enabled != m_bTilesShown)
        DriveTiles(enabled);
    qCEntitySectorGo::SetEnabled(enabled, progressive);
}

void qCTkEntitySectorGo::DriveTiles(bool show)
{
    m_bLastRequest = false;
    if (!m_pHeightMap || m_eShape != Shape_Line)
        return;
    m_bLastRequest = show ? m_pHeightMap->RevealTilesInside(m_oPolygon) : m_pHeightMap->HideTilesInside(m_oPolygon);
    // m_bTilesShown follows accepted requests only; a refused one leaves it different from the
    // enabled state, which is what makes SectorStep ask again.
    if (m_bLastRequest)
        m_bTilesShown = show;
}

// "Zone_Base" becomes "Zone_HM". A name without "_Base" stays as it is, so the path then names the
// sector's own level.
qCTString<> qCTkEntitySectorGo::HeightMapLevelName(const qCTStringRef<>& name)
{
    qCTString<> out(name);
    out.ReplaceAll("_Base"_qs, "_HM"_qs);
    return out;
}

void qCTkEntitySectorGo::FindHeightMap()
{
    // Cleared first, so each early return leaves no height map and DriveTiles does nothing.
    m_pHeightMap = nullptr;
    qCGameScene* scene = GetScene();
    if (!m_bDriveHeightMap || !scene || !GetLevel())
        return;
    qCSceneLevelSet& levels = scene->GetLevelSet();
    const qCLevelRecord* own = levels.FindRecordOfLevel(GetLevel());
    if (!own)
        return;
    qSResourcePath path;
    path.Set(own->m_oPath.GetFolder(), HeightMapLevelName(own->m_oPath.GetName()));
    const qCLevelRecord* record = levels.FindRecord(path);
    if (!record)
        return;
    m_pHeightMap = static_cast<qCBasicHeightMapGo*>(record->m_oLevel.FindGoOfClass(qCBasicHeightMapGo::kTypeId));
}
