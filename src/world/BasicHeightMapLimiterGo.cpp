/*
 * Keeps a limiter's region in two forms, a box that turns with the object and a closed line of
 * already placed points, and tests tile boxes against the one the mode selects. IsLimited reads a
 * cached matrix and local box, so loading, scene entry and the setters derive them again. Moving
 * or turning the object must also carry the line's points along, since no transform is applied to
 * them when they are tested or drawn.
 */
#include "world/BasicHeightMapLimiterGo.h"

#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCBasicHeightMapLimiterGo, qCDynPosRotGo, MetaClassOption_NoCopy,
                      &qCBasicHeightMapLimiterGo::_RegisterMembers)

void qCBasicHeightMapLimiterGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic HeightMap Limiter"_qs);
}

// The starting outline is a 10 by 10 square around the origin, the same X-Z footprint as the
// default box size.
qCBasicHeightMapLimiterGo::qCBasicHeightMapLimiterGo()
{
    m_oLine.m_bClosed = true;
    for (const qCVec3& p : {qCVec3(-5.0f, 2.0f, -5.0f), qCVec3(-5.0f, 2.0f, 5.0f), qCVec3(5.0f, 2.0f, 5.0f),
                            qCVec3(5.0f, 2.0f, -5.0f)})
        m_oLine.AddPoint(p);
    m_oLine.UpdateLength();
    UpdateLineBounds();
    UpdateBoxMatrix();
}

bool qCBasicHeightMapLimiterGo::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor =
        saving ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qCDynPosRotGo::Serialize(s) || !s.SerializeFloat(m_v3BoxSize.m_fX, nullptr) ||
        !s.SerializeFloat(m_v3BoxSize.m_fY, nullptr) || !s.SerializeFloat(m_v3BoxSize.m_fZ, nullptr))
        return false;
    // Older data has neither mode nor line, so the object keeps the ones it already had.
    if (minor >= 2)
    {
        // The stored form holds the mode twice, before and after the line.
        for (int pass = 0; pass < 2; ++pass)
        {
            if (!s.SerializeUInt(m_uMode, nullptr))
                return false;
            if (m_uMode >= Mode_Count)
            {
                // The read fails, yet the object is left with a mode that the other methods can
                // handle.
                m_uMode = Mode_Box;
                return false;
            }
            if (pass == 0 && !m_oLine.Serialize(s))
                return false;
        }
    }
    if (minor >= 3 && !s.SerializeFloat(m_fBandHalfHeight, nullptr))
        return false;
    if (!saving)
    {
        // Matrix and bounds are not stored, so they follow from what was just read.
        UpdateBoxMatrix();
        UpdateLineBounds();
    }
    return true;
}

void qCBasicHeightMapLimiterGo::OnEnterScene()
{
    qCDynPosRotGo::OnEnterScene();
    UpdateLineBounds();
    UpdateBoxMatrix();
}

void qCBasicHeightMapLimiterGo::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
}

void qCBasicHeightMapLimiterGo::OnExitScene()
{
    qCDynPosRotGo::OnExitScene();
}

void qCBasicHeightMapLimiterGo::OnGameStart()
{
    qCDynPosRotGo::OnGameStart();
}

void qCBasicHeightMapLimiterGo::OnGameStop()
{
    qCDynPosRotGo::OnGameStop();
}

void qCBasicHeightMapLimiterGo::SetPosition(const qCVec3& position)
{
    // Taken before the base call overwrites it, because the line moves by the difference: from (0,
    // 0, 0) to (3, 0, 0), the corner (-5, 2, -5) goes to (-2, 2, -5).
    const qCVec3 previous = GetPosition();
    qCDynPosRotGo::SetPosition(position);
    m_oLine.Translate(position - previous);
    UpdateLineBounds();
    UpdateBoxMatrix();
}

void qCBasicHeightMapLimiterGo::SetRotation(const qCQuaternion& rotation)
{
    const qCQuaternion previous = GetRotation();
    qCDynPosRotGo::SetRotation(rotation);
    // The points already carry the previous rotation, so they get just the turn from it to the new
    // one, around the object's position.
    qCQuaternion turn;
    turn.SetConjugateProduct(rotation, previous);
    m_oLine.Rotate(GetPosition(), turn);
    UpdateLineBounds();
    UpdateBoxMatrix();
}

void qCBasicHeightMapLimiterGo::SetBoxSize(const qCVec3& size)
{
    m_v3BoxSize = size;
    UpdateBoxMatrix();
}

void qCBasicHeightMapLimiterGo::UpdateLineBounds()
{
    m_oLine.GetBounds(&m_b3LineBounds);
}

// The size stays out of the matrix and goes into the local box: (10, 3, 10) gives -5, -1.5, -5 to
// 5, 1.5, 5.
void qCBasicHeightMapLimiterGo::UpdateBoxMatrix()
{
    m_m4Box = qCMatrix4::Identity;
    m_m4Box.SetRotationFromQuaternion(GetWorldRotation());
    m_m4Box.SetTranslation(GetWorldPosition());
    const qCVec3 half = m_v3BoxSize * 0.5f;
    m_b3Box = qCBox3(-half.m_fX, -half.m_fY, -half.m_fZ, half.m_fX, half.m_fY, half.m_fZ);
}

// An X size of 10 with factor 0.05 gives 0.5 and is raised to 1. The line is not scaled.
void qCBasicHeightMapLimiterGo::Scale(const qCVec3& factor)
{
    m_v3BoxSize.m_fX = std::max(m_v3BoxSize.m_fX * factor.m_fX, 1.0f);
    m_v3BoxSize.m_fY = std::max(m_v3BoxSize.m_fY * factor.m_fY, 1.0f);
    m_v3BoxSize.m_fZ = std::max(m_v3BoxSize.m_fZ * factor.m_fZ, 1.0f);
    UpdateBoxMatrix();
}

bool qCBasicHeightMapLimiterGo::IsLimited(const qCBox3& box) const
{
    const qCVec3& lo = box.m_v3Min;
    const qCVec3& hi = box.m_v3Max;
    if (m_uMode == Mode_Box)
    {
        // The test uses the axis-aligned world bounds of the turned box: 10 by 10 at 45 degrees
        // around Y counts as about 14.1 by 14.1. The limiter's own height plays no part.
        qCBox3 world;
        world.SetTransformed(m_m4Box, m_b3Box);
        return lo.m_fX >= world.m_v3Min.m_fX && lo.m_fY >= -kBandLimit && lo.m_fZ >= world.m_v3Min.m_fZ &&
               world.m_v3Max.m_fX >= hi.m_fX && hi.m_fY <= kBandLimit && world.m_v3Max.m_fZ >= hi.m_fZ;
    }
    return m_oLine.IsInsideXZ({hi.m_fX, lo.m_fY, hi.m_fZ}) && m_oLine.IsInsideXZ({lo.m_fX, lo.m_fY, hi.m_fZ}) &&
           m_oLine.IsInsideXZ({hi.m_fX, lo.m_fY, lo.m_fZ}) && m_oLine.IsInsideXZ({lo.m_fX, lo.m_fY, lo.m_fZ});
}

void qCBasicHeightMapLimiterGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_m4Box;
    out.m_b3Box = m_b3Box;
}

void qCBasicHeightMapLimiterGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCGameObject::DebugDraw(renderer, params);
    if (!renderer || !qIDebugDrawFlags::IsOn(kDebugFlag))
        return;
    qSImDrawParams draw(params.GetColor());
    if (m_uMode == Mode_Box)
    {
        renderer->DrawBox(m_b3Box, m_m4Box, draw);
        return;
    }
    const u32 n = m_oLine.GetPointCount();
    if (n == 0)
        return;
    // The outline is closed: the strip comes back to its first point.
    qCTVector<qCVec3> shifted;
    shifted.Resize(n + 1);
    for (f32 dy : {m_fBandHalfHeight, -m_fBandHalfHeight, 0.0f})
    {
        // With 4 points, index 4 wraps to point 0. The return above keeps n from being zero in the
        // modulo.
        for (u32 i = 0; i <= n; ++i)
            shifted[i] = m_oLine.m_v3Points[i % n] + qCVec3(0.0f, dy, 0.0f);
        renderer->DrawLineStrip(qSImPointView{n + 1, shifted.GetData()}, draw);
    }
    for (const qCVec3& p : m_oLine.m_v3Points)
        renderer->DrawLine(p + qCVec3(0.0f, m_fBandHalfHeight, 0.0f), p - qCVec3(0.0f, m_fBandHalfHeight, 0.0f),
                           draw);
}
