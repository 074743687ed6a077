/*
 * Computes the area an entity can see on the X/Z plane, as a polygon around its viewing point.
 * UpdateVisibleArea collects the occluders in the radius, has CastCorner send rays towards their
 * corners and four diagonals, sorts the points found by angle and hands them to the mesh.
 * OnActivate picks what triggers it: every last update, or changes of radius, teleports and nearby
 * occluder changes. Polygon points are relative to the viewing point, which the scene node
 * carries. Rays and queries need the scene's context, attached in Init or, if the scene comes
 * later, in OnActivate.
 */
#include "navigation/los/LineOfSight.h"

#include "entity/Entity.h"
#include "entity/LosSceneContext.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeTests.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr f32 kCrossingTolerance = 1e-6f;
// Centre to corner of a square with half side 1: rays of r * kSqrt2 reach the corners of the
// square around the radius.
constexpr f32 kSqrt2 = std::numbers::sqrt2_v<f32>;

void FillLineOfSightSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Line of sight"_qs);
    metaClass->SetVersion(qCEntityCpntLineOfSightSettings::kVersionMajor,
                          qCEntityCpntLineOfSightSettings::kVersionMinor);
    static const qCMetaClassCategory s_Category("Line of sight"_qs, "Editor\\Icon\\16-eye-opened.png"_qs);
    AddCategory(meta, s_Category);
}

// The point of box nearest to c lies within r of c.
bool BoxWithin(const qCBox2& box, const qCVec2& c, f32 r)
{
    // With the box spanning 2..4 by 0..1, c at (0, 3) and r = 3, the nearest point is (2, 1): dx =
    // 2, dz = -2 and 8 <= 9, so it is within. A centre inside the box has distance 0.
    const f32 px = std::clamp(c.m_fX, box.m_v2Min.m_fX, box.m_v2Max.m_fX);
    const f32 pz = std::clamp(c.m_fY, box.m_v2Min.m_fY, box.m_v2Max.m_fY);
    const f32 dx = px - c.m_fX, dz = pz - c.m_fY;
    // The two fabs tests also turn down a negative r, which squaring alone would let through.
    return std::fabs(dx) <= r && std::fabs(dz) <= r && dx * dx + dz * dz <= r * r;
}

// The vector is relative to from. The flat points are lifted to y = 0, their second coordinate
// becoming z, so that the 3D box test can serve.
bool SegmentMeetsBox(const qCVec2& from, const qCVec2& vector, const qCBox2& box)
{
    const qCVec2 to = from + vector;
    return SegmentIntersectsBox(qCVec3(from.m_fX, 0.0f, from.m_fY), qCVec3(to.m_fX, 0.0f, to.m_fY),
                                qCVec3(box.m_v2Min.m_fX, 0.0f, box.m_v2Min.m_fY),
                                qCVec3(box.m_v2Max.m_fX, 0.0f, box.m_v2Max.m_fY), nullptr);
}

// Takes the nearest hit so far and can only lower it, so CastCorner passes one running value
// through all occluders. An occluder without segments returns it unchanged.
f32 LowestHit(const qC2dEdgeMeshInstance& occluder, const qCVec2& from, const qCVec2& vector, f32 fraction)
{
    for (const qS2dSegment& seg : occluder.m_vSegments)
        fraction = std::min(fraction, SegmentCrossing2d(from, vector, seg.m_v2Origin, seg.m_v2Direction,
                                                        kCrossingTolerance));
    return fraction;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntLineOfSightSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillLineOfSightSettings)
Q_META_CLASS_REGISTER(qCEntityCpntLineOfSight, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntLineOfSightSettings::qCEntityCpntLineOfSightSettings()
{
    m_oLocator.SetOwner(this);
}

bool qCEntityCpntLineOfSightSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Writing an older registered layout (old-file seeds) writes its retired fields too.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // The conditions below follow the stored field order, and each && skips a field the minor
    // lacks, leaving its member as it was. Minor 6, for example, holds the ray flag, side angle,
    // every-frame flag, material, radius and node, but no locator.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if ((v >= 3 && !s.SerializeBool(m_bQuadTreeRays, "")) || (v >= 8 && !s.SerializeBool(m_bBoxPreTest, "")) ||
        (v >= 8 && !s.SerializeBool(m_bMergeCorners, "")))
        return false;
    if (v <= 4)
    {
        // Minors 0 to 4 have a float at this place; it must be consumed to keep the following
        // fields aligned.
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    if ((v >= 1 && !s.SerializeFloat(m_fSideRayAngle, "")) || (v >= 4 && !s.SerializeBool(m_bUpdateEveryFrame, "")) ||
        (v >= 2 && !m_rMaterial.Serialize(s)) || (v >= 5 && !s.SerializeObject(m_oRadius, "")))
        return false;
    if (v <= 6)
    {
        qCEntity3dNodeCpntLocatorSettings node;
        node.SetOwner(this);
        if (v == 6 && !s.SerializeObject(node, ""))
            return false;
        // Below minor 6 nothing was read into node, so the locator is set from a default one. The
        // guard keeps writing an older layout from overwriting the live locator.
        if (reading)
            m_oLocator.SetFromNodeLocatorSettings(node);
    }
    return v < 7 || s.SerializeObject(m_oLocator, "");
}

const qIMetaClass* qCEntityCpntLineOfSightSettings::GetCpntMetaClass() const
{
    return qCEntityCpntLineOfSight::s_pMetaClass;
}

void qCEntityCpntLineOfSightSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oRadius.AcquireValueResources();
    m_oLocator.SetOwner(this);
    m_oLocator.AcquireValueResources();
    if (!m_rMaterial.IsEmpty())
        m_rMaterial.Resolve();
}

// Undoes LoadResources in reverse order, the base last.
void qCEntityCpntLineOfSightSettings::UnloadResources()
{
    m_rMaterial.Release();
    m_oLocator.ReleaseValueResources();
    m_oRadius.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntLineOfSight::~qCEntityCpntLineOfSight()
{
    // Repeats the teardown of Uninit for a component destroyed without it. After Uninit the
    // context pointers are null and the node has no parent, so those steps find nothing to do.
    DetachContext();
    m_oMesh.Release();
    if (m_oNode.GetParent())
        m_oNode.RemoveFromParent();
}

void qCEntityCpntLineOfSight::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // The node hangs below the graph's root, not below the entity, so it doesn't follow by itself:
    // UpdateVisibleArea copies the position over.
    if (qCSceneGraph* graph = m_pEntity ? FindSceneGraph(m_pEntity->GetScene()) : nullptr)
        if (!m_oNode.GetParent())
            graph->GetRoot().AddChild(&m_oNode);
    const qCEntityCpntLineOfSightSettings* settings = GetLosSettings();
    m_oMesh.Create(&m_oNode, settings ? settings->m_rMaterial : qCMaterialRef());
    if (m_pEntity)
        m_oNode.SetPosition(m_pEntity->GetPosition());
    AttachContext();
}

void qCEntityCpntLineOfSight::Uninit()
{
    DetachContext();
    m_oMesh.Release();
    if (m_oNode.GetParent())
        m_oNode.RemoveFromParent();
    // The occluders are borrowed pointers, so none may be kept past this point.
    m_vOccluders.Clear();
    m_vCorners.Clear();
    m_vPolygon.Clear();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntLineOfSight::AttachContext()
{
    // Makes repeated calls harmless: Init and OnActivate both come here, and a second pass would
    // create the traversers again and lose the first pair.
    if (m_pContext || !m_pEntity)
        return;
    m_pContext = FindLosSceneContext(m_pEntity->GetScene());
    if (!m_pContext)
        return;
    qIPartitioning& partitioning = m_pContext->GetPartitioning();
    m_oCircleQuery.m_pPartition = m_oRayQuery.m_pPartition = &partitioning;
    m_oCircleQuery.m_pTraverser = partitioning.CreateTraverser();
    m_oRayQuery.m_pTraverser = partitioning.CreateTraverser();
}

void qCEntityCpntLineOfSight::DetachContext()
{
    // Must come before m_pContext is cleared, or the context would keep calling a component that
    // has left it.
    if (m_pContext && m_bListening)
        m_pContext->RemoveOccluderListener(this, &OnOccluderChangedCall);
    m_bListening = false;
    for (qIPartitioningTraverser** traverser : {&m_oCircleQuery.m_pTraverser, &m_oRayQuery.m_pTraverser})
    {
        // Both queries share one partition, so the circle query's pointer serves for both
        // traversers; it is cleared only after the loop.
        if (*traverser && m_oCircleQuery.m_pPartition)
            m_oCircleQuery.m_pPartition->DestroyTraverser(*traverser);
        *traverser = nullptr;
    }
    m_oCircleQuery.m_pPartition = m_oRayQuery.m_pPartition = nullptr;
    m_pContext = nullptr;
}

void qCEntityCpntLineOfSight::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntLineOfSightSettings* settings = GetLosSettings();
    if (!settings || !m_pEntity)
        return;
    m_oRadius.Bind(m_pEntity, settings->m_oRadius);
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntLineOfSight::UnresolveLinks()
{
    m_oLocator.Unbind();
    m_oRadius.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntLineOfSight::LastUpdate(const qSTime&)
{
    UpdateVisibleArea();
}

void qCEntityCpntLineOfSight::OnActivate()
{
    // A spawned entity may meet its scene only after Init.
    AttachContext();
    m_oMesh.Show();
    UpdateVisibleArea();
    const qCEntityCpntLineOfSightSettings* settings = GetLosSettings();
    if (settings && settings->m_bUpdateEveryFrame)
    {
        RegisterLastUpdate(kLastUpdatePriority);
        // Remembers which mode was set up, so OnDeactivate undoes that one even if the setting has
        // changed since.
        m_bEveryFrame = true;
        return;
    }
    m_oRadius.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntLineOfSight::OnRadiusChanged>(this));
    if (m_pEntity)
        m_pEntity->m_vTeleportListeners.Append(
            qCEntity::EntityListener::FromMember<&qCEntityCpntLineOfSight::OnTeleported>(this));
    if (m_pContext && !m_bListening)
    {
        m_pContext->AddOccluderListener(this, &OnOccluderChangedCall);
        m_bListening = true;
    }
}

void qCEntityCpntLineOfSight::OnDeactivate()
{
    if (m_bEveryFrame)
    {
        m_bEveryFrame = false;
        UnregisterLastUpdate(kLastUpdatePriority);
    }
    else
    {
        m_oRadius.SetChangeCallback({});
        // An equal delegate is built anew to find the entry; removing one matches the single
        // Append per activation.
        if (m_pEntity)
            RemoveFirstDelegate(m_pEntity->m_vTeleportListeners,
                                qCEntity::EntityListener::FromMember<&qCEntityCpntLineOfSight::OnTeleported>(this));
        if (m_pContext && m_bListening)
            m_pContext->RemoveOccluderListener(this, &OnOccluderChangedCall);
        m_bListening = false;
    }
    m_oMesh.Hide();
}

void qCEntityCpntLineOfSight::OnRadiusChanged(const qCEntityValueUnion&)
{
    UpdateVisibleArea();
}

void qCEntityCpntLineOfSight::OnTeleported(qCEntity*)
{
    UpdateVisibleArea();
}

void qCEntityCpntLineOfSight::OnOccluderChangedCall(void* self, qC2dEdgeMeshInstance* occluder)
{
    static_cast<qCEntityCpntLineOfSight*>(self)->OnOccluderChanged(occluder);
}

void qCEntityCpntLineOfSight::OnOccluderChanged(qC2dEdgeMeshInstance* occluder)
{
    if (!occluder)
        return;
    // Measured from the node, which stands where the last update put it, so changes out of reach
    // cost no rebuild.
    const qCVec3 at = m_oNode.GetWorldPosition();
    if (BoxWithin(occluder->m_b2Bounds, qCVec2(at.m_fX, at.m_fZ), m_oRadius.GetFloat()))
        UpdateVisibleArea();
}

void qCEntityCpntLineOfSight::UpdateVisibleArea()
{
    ++m_uUpdates;
    const qCEntityCpntLineOfSightSettings* settings = GetLosSettings();
    qCVec3 v = m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    if (m_oLocator.IsBound())
        m_oLocator.ComputePosition(v);
    const qCVec3& at = m_oNode.GetPosition();
    // The exact comparison leaves the node clean while the viewing point stands still.
    if (v.m_fX != at.m_fX || v.m_fY != at.m_fY || v.m_fZ != at.m_fZ)
    {
        m_oNode.SetPosition(v);
        m_oNode._MarkDirty();
    }
    const qCVec2 c(v.m_fX, v.m_fZ);
    const f32 r = m_oRadius.GetFloat();
    m_vPolygon.Clear();
    m_vCorners.Clear();
    if (m_pContext)
    {
        m_vOccluders.Clear();
        m_oCircleQuery.Collect(&m_vOccluders, c, r);
    }
    const bool merge = !settings || settings->m_bMergeCorners;
    for (qC2dEdgeMeshInstance* occluder : m_vOccluders)
        for (const qCVec2& vertex : occluder->m_v2WorldVertices)
        {
            // Segments that meet share a vertex, and without merging the same rays would be cast
            // again. Only exactly equal coordinates merge, and the search is linear in the corners
            // kept so far.
            if (merge && std::any_of(m_vCorners.begin(), m_vCorners.end(), [&](const qCVec2& k) {
                    return k.m_fX == vertex.m_fX && k.m_fY == vertex.m_fY;
                }))
                continue;
            m_vCorners.Append(vertex);
        }
    for (const qCVec2& k : m_vCorners)
        CastCorner(c, k - c, r);
    // Diagonals at 45, 135, 225 and 315 degrees close the outline where no corner lies. With r =
    // 10 they are about 14.14 long and end near (±10, ±10), so an open scene gives a square.
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 theta = f32(i) * std::numbers::pi_v<f32> * 0.5f + std::numbers::pi_v<f32> * 0.25f;
        CastCorner(c, qCVec2(std::cos(theta), std::sin(theta)) * (r * kSqrt2), r);
    }
    // Corners were cast in occluder order; the outline needs them around the centre, here by
    // falling angle from pi to -pi.
    std::sort(m_vPolygon.begin(), m_vPolygon.end(), [](const qCVec2& a, const qCVec2& b) {
        return std::atan2(a.m_fY, a.m_fX) > std::atan2(b.m_fY, b.m_fX);
    });
    m_oMesh.BuildPolygon(m_vPolygon, r);
}

void qCEntityCpntLineOfSight::CastCorner(const qCVec2& c, const qCVec2& d, f32 r)
{
    // A corner at the viewing point gives no direction.
    if (d.m_fX * d.m_fX + d.m_fY * d.m_fY < 4e-12f)
        return;
    const qCEntityCpntLineOfSightSettings* settings = GetLosSettings();
    const f32 alpha = settings ? settings->m_fSideRayAngle : 0.0001f;
    const f32 length = d.GetLength();
    const qCVec2 u = length > 1e-4f ? d * (1.0f / length) : qCVec2(0.0f, 0.0f);
    // The ray runs on past the corner to find what is visible behind it; a corner farther than r *
    // kSqrt2 keeps its own length.
    const f32 rayLength = std::max(length, r * kSqrt2);
    const qCVec2 w = u * rayLength;
    // The corner's place along the ray, comparable with the hit fractions. With r = 10 and a
    // corner at (3, 4), length is 5, rayLength 14.14 and g about 0.354.
    const f32 g = length / rayLength;
    qCVec2 plus = w, minus = w;
    if (alpha > 0.0f)
    {
        const f32 phi = std::atan2(w.m_fY, w.m_fX);
        const f32 size = w.GetLength();
        // Turned by alpha radians to either side, the rays pass just beside the corner instead of
        // striking it. With alpha at 0 both stay equal to w.
        plus.Set(std::cos(phi + alpha) * size, std::sin(phi + alpha) * size);
        minus.Set(std::cos(phi - alpha) * size, std::sin(phi - alpha) * size);
    }
    f32 fPlus = 1.0f, fMinus = 1.0f;
    if (settings && settings->m_bQuadTreeRays)
    {
        qCVec2 hit;
        // One cast covers the middle and both side rays; its results are read from the query's
        // members.
        m_oRayQuery.Cast(&hit, c, w, alpha > 0.0f ? alpha : 0.0f);
        if (alpha > 0.0f)
        {
            fPlus = m_oRayQuery.m_fPlusFraction;
            fMinus = m_oRayQuery.m_fMinusFraction;
        }
        else
            fPlus = fMinus = m_oRayQuery.m_fFraction;
    }
    else
    {
        const bool preTest = !settings || settings->m_bBoxPreTest;
        for (const qC2dEdgeMeshInstance* occluder : m_vOccluders)
        {
            // An occluder is skipped only when both side rays miss its bounds, since either one
            // may hit it.
            if (preTest && !SegmentMeetsBox(c, plus, occluder->m_b2Bounds) &&
                !SegmentMeetsBox(c, minus, occluder->m_b2Bounds))
                continue;
            fPlus = LowestHit(*occluder, c, plus, fPlus);
            fMinus = LowestHit(*occluder, c, minus, fMinus);
        }
    }
    // A fraction of 1 means nothing was hit, so the larger one belongs to the ray that gets
    // farther.
    const f32 f = std::max(fPlus, fMinus);
    // A side ray passing the corner means the corner is a visible edge: it goes in, along with the
    // farther ray's end. With g = 0.354, fPlus = 0.354 and fMinus = 0.9, that adds d at 5 and a
    // point at about 12.73. Otherwise both rays stop at or before the corner and one point on the
    // middle ray is enough.
    if (g < f)
    {
        m_vPolygon.Append(d);
        m_vPolygon.Append(fMinus <= fPlus ? plus * fPlus : minus * fMinus);
    }
    else
        m_vPolygon.Append(w * f);
}

void qCEntityCpntLineOfSight::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer)
        return;
    const bool forced = params && params->IsRequested();
    const bool own = m_pSettings && m_pSettings->m_bDebugDraw;
    // The component's own switch or a request draws it even while inactive; the global flag shows
    // active components only.
    if (!own && !forced && !(qIDebugDrawFlags::IsOn(qCLosSceneContext::kDebugDrawFlagId) && IsActive()))
        return;
    qCVec3 v = m_oNode.GetPosition();
    if (m_oLocator.IsBound())
        m_oLocator.ComputePosition(v);
    qSImDrawParams draw;
    draw.m_oColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
    renderer->DrawCircleAxes(v, m_oRadius.GetFloat(), qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), draw);
    draw.m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Polygon points are offsets from the viewing point, so v is added to each.
    for (const qCVec2& p : m_vPolygon)
        renderer->DrawLine(v, v + qCVec3(p.m_fX, 0.0f, p.m_fY), draw);
}
