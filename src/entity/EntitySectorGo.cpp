/*
 * Switches the spawners of one region of a scene on and off together, at once or spread over
 * several calls. SetEnabled chooses the direction, fires the matching signal and registers a pass
 * with the scene context; RunPass then advances that pass within a budget until _EndPass settles
 * the state. The spawner list is kept by descending spawn order: enabling walks it from the front,
 * disabling from the back, and m_iPassIndex counts the steps taken from that end. The region is a
 * polygon in scene space or a box relative to the object, so moving or turning the sector must
 * also change the polygon.
 */
#include "entity/EntitySectorGo.h"

#include "maths/DebugDrawFlags.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameScene.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

#include <cstdio>

namespace
{
// Script method ids of the class (stored in level data).
constexpr u32 kIsEnabledMethodId = 0x0F77D2A0u;
constexpr u32 kIsDisabledMethodId = 0x0F77D2A1u;
constexpr u32 kSetEnabledMethodId = 0x0F77D2A2u;
constexpr u32 kSetDisabledMethodId = 0x0F77D2A3u;

// A choice stored as an i32 and accepted only below count; the error names the sector.
bool SerializeEnum(qISerializer& s, u32& value, u32 count, const qCGameObject& object, const char* what)
{
    // A longer sector name is cut to fit the buffer; this affects the error text, not the value.
    char subject[192];
    std::snprintf(subject, sizeof subject, "Entity sector '%s': %s", object.GetName().GetData(), what);
    // The bound is inclusive, hence count - 1: with a count of 2 the values 0 and 1 pass.
    return SerializeBoundedWord(s, value, count - 1, true, subject);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntitySectorGo, qCPosRotGo, MetaClassOption_NoCopy, &qCEntitySectorGo::_RegisterMembers)

void qCEntitySectorGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCEntitySectorGo;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity sector"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    AddCategory(meta, MetaCategoryGameEntity());
    RegisterMetaAttribute<C, &C::m_oTargetIn>(meta, 0x0F77D2A4u, "m_oTargetIn"_qs, "Target is in"_qs);
    RegisterMetaAttribute<C, &C::m_oTargetOut>(meta, 0x0F77D2A5u, "m_oTargetOut"_qs, "Target is out"_qs);
    RegisterMetaMethod<C>(meta, kIsEnabledMethodId, "Sc_IsEnabled"_qs, &C::Sc_IsEnabled);
    RegisterMetaMethod<C>(meta, kIsDisabledMethodId, "Sc_IsDisabled"_qs, &C::Sc_IsDisabled);
    RegisterMetaMethod<C>(meta, kSetEnabledMethodId, "Sc_SetEnabled"_qs, &C::Sc_SetEnabled);
    RegisterMetaMethod<C>(meta, kSetDisabledMethodId, "Sc_SetDisabled"_qs, &C::Sc_SetDisabled);
}

qCEntitySectorGo::qCEntitySectorGo()
{
    // The default region is a closed 10 x 10 square at height 2, centred on the origin. Length and
    // bounds are derived from the points, so both are updated after the last corner is added.
    m_oPolygon.m_bClosed = true;
    for (const qCVec3& corner : {qCVec3(-5.0f, 2.0f, -5.0f), qCVec3(-5.0f, 2.0f, 5.0f), qCVec3(5.0f, 2.0f, 5.0f),
                                 qCVec3(5.0f, 2.0f, -5.0f)})
        m_oPolygon.AddPoint(corner);
    m_oPolygon.UpdateLength();
    _UpdatePolygonBounds();
}

qCEntitySectorGo::~qCEntitySectorGo()
{
    // Destroyed without leaving its scene: the context must not keep it in its pass lists.
    if (m_pContext)
        m_pContext->RemoveSector(this);
    if (m_lSpawners.IsEmpty())
        return;
    qCTString<qChar> text;
    FormatText(text, "{} spawners left in sector when destroying.", m_lSpawners.GetCount());
    qLogWarn("Entity sector '%s': %s", GetName().GetData(), text.GetData());
    // PopFirst unlinks a spawner before telling it, so the loop ends whatever OnSectorDestroyed
    // does with the sector pointer.
    while (qCEntitySpawnerGo* spawner = m_lSpawners.PopFirst())
        spawner->OnSectorDestroyed(this);
}

// Fields are stored in the order in which versions added them, so a new one goes at the end with a
// higher minor version. Saving writes every field; loading skips those the data is too old for,
// which keep their current values. Data of minor version 3, for example, holds extent, polygon,
// shape and height, but no value, signals or importance.
bool qCEntitySectorGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !::Serialize(s, m_oExtent))
        return false;
    const bool saving = s.IsSaving();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || version >= 1) && !m_oPolygon.Serialize(s))
        return false;
    if ((saving || version >= 2) && !SerializeEnum(s, m_eShape, 2, *this, "shape"))
        return false;
    if ((saving || version >= 3) && !s.SerializeFloat(m_fHeight, ""))
        return false;
    if ((saving || version >= 4) && !s.SerializeFloat(m_fValue, ""))
        return false;
    if ((saving || version >= 5) && !(SerializeGameCallSignal(s, m_oTargetIn) && SerializeGameCallSignal(s, m_oTargetOut)))
        return false;
    if ((saving || version >= 6) && !SerializeEnum(s, m_eImportance, kImportanceCount, *this, "importance"))
        return false;
    if (!saving)
    {
        // A polygon read from a file is closed.
        m_oPolygon.m_bClosed = true;
        // Has to wait until both polygon and height are read, since the bounds combine them.
        _UpdatePolygonBounds();
    }
    return true;
}

// Must run after every change of the polygon or of m_fHeight. The height extends both ways from
// the polygon: points at y 2 with a height of 3 give bounds from y -1 to 5.
void qCEntitySectorGo::_UpdatePolygonBounds()
{
    m_oPolygon.GetBounds(&m_oPolygonBounds);
    m_oPolygonBounds.m_v3Min.m_fY -= m_fHeight;
    m_oPolygonBounds.m_v3Max.m_fY += m_fHeight;
}

void qCEntitySectorGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    _UpdatePolygonBounds();
    StartSignals(GetScene(), {&m_oTargetIn, &m_oTargetOut});
    // Stays null when the scene has no context; the other methods test it before use, so the
    // sector then works without pass registration.
    m_pContext = GetEntitySceneContext(GetScene());
    if (m_pContext)
        m_pContext->AddSector(this);
    else
        qLogError("Entity sector '%s': the scene has no entity scene context", GetName().GetData());
    m_oStep.Join<Step>(this);
}

void qCEntitySectorGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    SignalsSceneChanged({&m_oTargetIn, &m_oTargetOut});
}

void qCEntitySectorGo::OnExitScene()
{
    m_oStep.Leave<Step>(this);
    // Ends the pass while m_pContext is still set, because _EndPass uses it to take the sector out
    // of the context's pass lists.
    if (IsPassRunning())
        _EndPass();
    if (m_pContext)
        m_pContext->RemoveSector(this);
    m_pContext = nullptr;
    StopSignals({&m_oTargetIn, &m_oTargetOut});
    qCPosRotGo::OnExitScene();
}

void qCEntitySectorGo::OnGameStop()
{
    if (m_bEnabled)
        SetEnabled(false, false);
    qCPosRotGo::OnGameStop();
}

void qCEntitySectorGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    CheckSignals(pass, report, this, {&m_oTargetIn, &m_oTargetOut});
}

// Does nothing: the sector's passes advance through RunPass, not through its own step.
void qCEntitySectorGo::GameUpdate(const qSTime&)
{
}

void qCEntitySectorGo::SetPosition(const qCVec3& position)
{
    // Read before the base class overwrites it. The polygon is in scene space and needs the
    // difference: a move from x 0 to x 3 takes a corner at x -5 to x -2. m_oExtent is relative to
    // the object and needs no change.
    const qCVec3 previous = GetPosition();
    qCPosRotGo::SetPosition(position);
    m_oPolygon.Translate(position - previous);
    _UpdatePolygonBounds();
}

void qCEntitySectorGo::SetRotation(const qCQuaternion& rotation)
{
    const qCQuaternion previous = GetRotation();
    // The change leads from the previous rotation to the new one: new x conjugate(previous).
    qCQuaternion change;
    // The conjugate equals the inverse only for a unit quaternion, so rotations must be
    // normalized. Turning from 30 to 90 degrees about one axis rotates the polygon by the missing
    // 60 degrees, around the sector's position.
    change.SetProduct(qCQuaternion(-previous.m_fX, -previous.m_fY, -previous.m_fZ, previous.m_fW), rotation);
    qCPosRotGo::SetRotation(rotation);
    m_oPolygon.Rotate(GetPosition(), change);
    _UpdatePolygonBounds();
}

void qCEntitySectorGo::GetDebugBox(qCOBox3& out) const
{
    qCBox3 box = m_eShape == Shape_Line ? m_oPolygonBounds : m_oExtent;
    // Written as a negation so that a box that is flat on one axis, inverted or holding NaN counts
    // as empty and is replaced by a cube of side 1.
    const bool empty = !(box.m_v3Min.m_fX < box.m_v3Max.m_fX && box.m_v3Min.m_fY < box.m_v3Max.m_fY &&
                         box.m_v3Min.m_fZ < box.m_v3Max.m_fZ);
    if (empty)
        box = qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    qCMatrix4 transform;
    // Polygon bounds are already in scene space, so a line shape gets no rotation or translation;
    // applying them would move it twice.
    if (m_eShape != Shape_Line)
    {
        transform.SetRotationFromQuaternion(IsPlaying() ? GetWorldRotation() : GetRotation());
        transform.SetTranslation(IsPlaying() ? GetWorldPosition() : GetPosition());
    }
    out = qCOBox3(transform, box);
}

void qCEntitySectorGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !qIDebugDrawFlags::IsOn(kDebugDrawFlagId))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = m_bEnabled ? params.GetColor() : qCColor(0.5f, 0.5f, 0.5f, 1.0f);
    draw.m_v3CullPosition = GetPosition();
    if (m_bDrawSpawners)
        for (qCEntitySpawnerGo* spawner : m_lSpawners)
        {
            const qCVec3 half(0.25f, 0.25f, 0.25f);
            qSImBoxDesc box;
            box.m_v3Min = spawner->GetPosition() - half;
            box.m_v3Max = spawner->GetPosition() + half;
            renderer->DrawBox(box, draw);
        }
    if (m_eShape == Shape_Line)
    {
        const u32 n = m_oPolygon.GetPointCount();
        // Also protects the i % n below, which would divide by zero for a polygon without points.
        if (n == 0)
            return;
        const qCVec3* points = m_oPolygon.m_v3Points.GetData();
        // The polygon is closed: each copy ends on its first corner again.
        qCTVector<qCVec3> copy;
        copy.Reserve(n + 1);
        // Three outlines are drawn: the top, the bottom and one 0.5 above the polygon itself. With
        // 4 corners, i runs from 0 to 4 and 4 % 4 returns to corner 0.
        const f32 raises[3] = {m_fHeight, -m_fHeight, 0.5f};
        for (f32 raise : raises)
        {
            copy.Clear();
            for (u32 i = 0; i <= n; ++i)
                copy.Append(points[i % n] + qCVec3(0.0f, raise, 0.0f));
            renderer->DrawLineStrip(qSImPointView{copy.GetCount(), copy.GetData()}, draw);
        }
        for (u32 i = 0; i < n; ++i)
        {
            const qCVec3 edge[2] = {points[i] + qCVec3(0.0f, m_fHeight, 0.0f), points[i] - qCVec3(0.0f, m_fHeight, 0.0f)};
            renderer->DrawLineStrip(qSImPointView{2, edge}, draw);
        }
        return;
    }
    qCOBox3 box;
    GetDebugBox(box);
    // Set after the spawner cubes are drawn, because their corners are already positions and must
    // not be transformed by the sector.
    draw.m_m4Transform = box.m_m4Transform;
    qSImBoxDesc desc;
    desc.m_v3Min = box.m_b3Box.m_v3Min;
    desc.m_v3Max = box.m_b3Box.m_v3Max;
    renderer->DrawBox(desc, draw);
}

// ---------------------------------------------------------------------------------------------
// Enabling

void qCEntitySectorGo::SetEnabled(bool enabled, bool progressive)
{
    const bool same = enabled == m_bEnabled;
    if (same && (m_eState == State_Deactivated || m_eState == State_Activated))
        return;
    m_bEnabled = enabled;
    // A pass of the same direction is running already.
    if (same)
        return;
    if (m_pContext)
    {
        // A pass still running here goes the opposite way. m_eState still holds the old direction,
        // which tells the context which list to take the sector from, so it must not be changed
        // earlier.
        if (IsPassRunning())
            m_pContext->EndSectorPass(this, m_eState == State_Activating);
        m_pContext->BeginSectorPass(this, enabled);
    }
    // Fires once per change of m_bEnabled, before this call touches a spawner and even when
    // sectorization is inactive.
    FireSignal(enabled ? m_oTargetIn : m_oTargetOut, this);
    // While sectorization is suspended the spawners keep running: no pass is left waiting in the
    // context (it would disable them at its next step), and resuming sectorization disables them.
    if (!enabled && m_pContext && !m_pContext->IsSectorizationActive())
    {
        m_pContext->EndSectorPass(this, false);
        m_eState = State_Deactivated;
        m_iPassIndex = 0;
        return;
    }
    m_iPassIndex = 0;
    m_eState = enabled ? State_Activating : State_Deactivating;
    if (progressive)
        return;
    if (enabled)
    {
        for (qCEntitySpawnerGo* spawner = m_lSpawners.GetFirst(); spawner != m_lSpawners.GetEnd();)
        {
            // Fetched before the call, so the walk can go on if the spawner leaves the list while
            // being enabled.
            qCEntitySpawnerGo* next = SpawnerList::Next(spawner);
            spawner->SetEnabled(true);
            spawner = next;
        }
    }
    else
    {
        for (qCEntitySpawnerGo* spawner = m_lSpawners.GetLast(); spawner;)
        {
            qCEntitySpawnerGo* previous = SpawnerList::Previous(spawner);
            spawner->SetEnabled(false);
            // The predecessor of the first spawner is the list's end marker, which is turned into
            // null to stop the loop.
            spawner = previous == SpawnerList::GetEnd() ? nullptr : previous;
        }
    }
    // An immediate change is a whole pass too: this balances the BeginSectorPass above.
    _EndPass();
}

// Settles the bookkeeping in the context and the sector; spawners the pass has not reached are
// left as they are. The direction is read first because it selects both the context's list and the
// final state.
void qCEntitySectorGo::_EndPass()
{
    const bool activating = m_eState == State_Activating;
    if (m_pContext)
        m_pContext->EndSectorPass(this, activating);
    m_eState = activating ? State_Activated : State_Deactivated;
    m_iPassIndex = 0;
}

namespace
{
// The spawner at index positions from the front (activating) or from the back; null past the end.
qCEntitySpawnerGo* SpawnerAt(const qCEntitySectorGo::SpawnerList& list, i32 index, bool fromFront)
{
    if (index < 0 || static_cast<u32>(index) >= list.GetCount())
        return nullptr;
    qCEntitySpawnerGo* spawner = fromFront ? list.GetFirst() : list.GetLast();
    for (i32 i = 0; i < index; ++i)
        spawner = fromFront ? qCEntitySectorGo::SpawnerList::Next(spawner) : qCEntitySectorGo::SpawnerList::Previous(spawner);
    return spawner;
}
} // namespace

// Gives 0 when no spawner is left, which is also a possible order, so 0 does not prove the pass is
// over.
i32 qCEntitySectorGo::NextSpawnOrder() const
{
    const qCEntitySpawnerGo* spawner = SpawnerAt(m_lSpawners, m_iPassIndex, m_eState == State_Activating);
    return spawner ? spawner->GetSpawnOrder() : 0;
}

// Handles spawners of a single spawn order per call, even if budget remains. With orders 5, 5, 3,
// enabling takes at most the two 5s now and the 3 in a later call. Returns the value m_iProcessed
// reached.
u32 qCEntitySectorGo::RunPass(u32 budget)
{
    m_iProcessed = 0;
    const bool activating = m_eState == State_Activating;
    if (!IsPassRunning())
    {
        // Nothing to run: a listed sector without a pass would be picked again and again.
        if (m_pContext)
        {
            m_pContext->EndSectorPass(this, true);
            m_pContext->EndSectorPass(this, false);
        }
        return 0;
    }
    const i32 order = NextSpawnOrder();
    // The loop does not raise m_iProcessed itself; it can only change during spawner->SetEnabled.
    // The budget is tested before each spawner, so the last one may exceed it: with a budget of 10
    // and two spawners adding 6 each, the count goes 0, 6, 12 and 12 is returned.
    while (static_cast<u32>(m_iProcessed) < budget)
    {
        qCEntitySpawnerGo* spawner = SpawnerAt(m_lSpawners, m_iPassIndex, activating);
        if (!spawner || spawner->GetSpawnOrder() != order)
            break;
        ++m_iPassIndex;
        spawner->SetEnabled(activating);
    }
    // Tested even when the loop did nothing, so a sector without spawners finishes on its first
    // run, whatever the budget.
    if (static_cast<u32>(m_iPassIndex) >= m_lSpawners.GetCount())
        _EndPass();
    return static_cast<u32>(m_iProcessed);
}

// ---------------------------------------------------------------------------------------------
// Spawners

void qCEntitySectorGo::AddSpawnerToSector(qCEntitySpawnerGo* spawner)
{
    if (!spawner || spawner->qCTNodeListNode<qCEntitySpawnerGo>::IsLinked())
        return;
    qCEntitySpawnerGo* before = m_lSpawners.GetFirst();
    // Stops at the first order that is not higher, so a new spawner goes ahead of its equals:
    // adding a 3 to 5, 3, 1 puts it right after the 5.
    while (before != m_lSpawners.GetEnd() && before->GetSpawnOrder() > spawner->GetSpawnOrder())
        before = SpawnerList::Next(before);
    m_lSpawners.InsertBefore(spawner, before);
}

void qCEntitySectorGo::RemoveSpawnerFromSector(qCEntitySpawnerGo* spawner)
{
    if (spawner && spawner->qCTNodeListNode<qCEntitySpawnerGo>::IsLinked())
        SpawnerList::Unlink(spawner);
}
