/*
 * Keeps a look-at point on the permitted side of polylines drawn on the ground plane. A line joins
 * the list of a qCTkGameScene on entering it and leaves on exit, and TkConstrainByCameraLines
 * passes one point through that list, so a later line tests the point as the earlier ones left it.
 * The polyline's points are in world space, so moves and turns of the object reach them as
 * differences. Constrain first reads the cached bounds, so whoever changes points or margins
 * directly must call UpdateBounds.
 */
#include "game/cameras/TkCameraLimit.h"

#include "cameras/CameraInterface.h"
#include "game/core/TkGameScene.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"

namespace
{
void FillCameraLimit(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Camera limit"_qs);
    metaClass->SetVersion(qCTkCameraLimitGo::kVersionMajor, qCTkCameraLimitGo::kVersionMinor);
}

qCTVector<qCTkCameraLimitGo*>* SceneLines(qCGameScene* scene)
{
    auto* tk = dynamic_cast<qCTkGameScene*>(scene);
    return tk ? &tk->GetCameraLines() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCameraLimitGo, qCPosRotGo, MetaClassOption_None, &FillCameraLimit)

qCTkCameraLimitGo::qCTkCameraLimitGo()
{
    m_oLine.AddPoint(qCVec3(-1.0f, 0.0f, 0.0f));
    m_oLine.AddPoint(qCVec3(1.0f, 0.0f, 0.0f));
    UpdateBounds();
}

bool qCTkCameraLimitGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !m_oLine.Serialize(s) || !m_oBounds.Serialize(s) ||
        !s.SerializeFloat(m_fMarginPosX, "") || !s.SerializeFloat(m_fMarginNegX, "") ||
        !s.SerializeFloat(m_fMarginPosZ, "") || !s.SerializeFloat(m_fMarginNegZ, ""))
        return false;
    return true;
}

void qCTkCameraLimitGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // Entering again while still listed must not give the line two places.
    if (qCTVector<qCTkCameraLimitGo*>* lines = SceneLines(GetScene()); lines && !lines->Contains(this))
        *lines->InsertAt(0) = this;
}

void qCTkCameraLimitGo::OnExitScene()
{
    if (qCTVector<qCTkCameraLimitGo*>* lines = SceneLines(GetScene()))
        lines->Remove(this);
    qCPosRotGo::OnExitScene();
}

void qCTkCameraLimitGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    if (pass == 0 && m_oLine.GetPointCount() < 2)
        report.AddWarning("Points number on Camera Line is 1 or less. Line will be ignored."_qs, this);
}

void qCTkCameraLimitGo::SetShowDebug(bool show)
{
    qCPosRotGo::SetShowDebug(show);
    m_oLine.SetShown(show);
}

void qCTkCameraLimitGo::SetPosition(const qCVec3& position)
{
    const qCVec3 old = GetPosition();
    qCPosRotGo::SetPosition(position);
    // The points already stand at the old position, so they take the difference: from x = 1 to x =
    // 4 they shift by 3.
    m_oLine.Translate(position - old);
    UpdateBounds();
}

void qCTkCameraLimitGo::SetRotation(const qCQuaternion& rotation)
{
    const qCQuaternion old = GetRotation();
    qCPosRotGo::SetRotation(rotation);
    qCQuaternion turn;
    turn.SetConjugateProduct(rotation, old);
    m_oLine.Rotate(GetPosition(), turn);
    UpdateBounds();
}

void qCTkCameraLimitGo::UpdateBounds()
{
    m_oLine.GetBounds(&m_oBounds);
    // The height range stays as it is, since Constrain tests x and z alone.
    m_oBounds.m_v3Max.m_fX += m_fMarginPosX;
    m_oBounds.m_v3Max.m_fZ += m_fMarginPosZ;
    m_oBounds.m_v3Min.m_fX -= m_fMarginNegX;
    m_oBounds.m_v3Min.m_fZ -= m_fMarginNegZ;
}

void qCTkCameraLimitGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    const bool picked = params.m_abRequests[0] || params.m_abRequests[1];
    if (!renderer || (!picked && !qIDebugDrawFlags::IsOn(kCameraDebugDrawFlagId)))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = picked ? params.GetColor() : qCColor(1.0f, 0.5f, 0.0f, 1.0f);
    for (u32 i = 0; i + 1 < m_oLine.GetPointCount(); ++i)
    {
        qCVec3 normal;
        if (!GetSegmentNormal(i, normal))
            continue;
        const qCVec3 middle = (m_oLine.m_v3Points[i] + m_oLine.m_v3Points[i + 1]) * 0.5f;
        renderer->DrawArrow(middle, middle + normal, 0.2f, draw);
    }
    renderer->DrawBox(m_oBounds, qCMatrix4(), draw);
}

bool qCTkCameraLimitGo::GetSegmentNormal(u32 i, qCVec3& out) const
{
    if (i + 1 >= m_oLine.GetPointCount())
        return false;
    const qCVec3 d = m_oLine.m_v3Points[i + 1] - m_oLine.m_v3Points[i];
    // The default line from x = -1 to x = 1 gives (0, 0, -1), so it allows the -z side.
    out = qCVec3(d.m_fZ, 0.0f, -d.m_fX);
    return out.Normalize();
}

bool qCTkCameraLimitGo::Constrain(qCVec3& p) const
{
    const u32 count = m_oLine.GetPointCount();
    if (count < 2 || p.m_fX < m_oBounds.m_v3Min.m_fX || p.m_fX > m_oBounds.m_v3Max.m_fX ||
        p.m_fZ < m_oBounds.m_v3Min.m_fZ || p.m_fZ > m_oBounds.m_v3Max.m_fZ)
        return false;
    qCVec3 c;
    u32 i = 0;
    f32 t = 0.0f;
    m_oLine.GetClosestPointXZ(p, &c, &i, &t);
    const qCTVector<qCVec3>& points = m_oLine.m_v3Points;
    const u32 segments = count - 1;
    u32 tested[2];
    u32 n = 0;
    qCVec3 d(0.0f, 0.0f, 0.0f);
    if (t == 0.0f)
    {
        // Beyond an open end of the polyline there is no second segment to judge the side, so the
        // point stays.
        if (i == 0)
            return false;
        tested[n++] = i;
        tested[n++] = i - 1;
        // Runs from the corner along the first tested segment; its dot product with the other
        // segment's normal tells which way the corner turns.
        d = points[i + 1] - points[i];
    }
    else if (t == 1.0f)
    {
        if (i + 1 >= segments)
            return false;
        tested[n++] = i;
        tested[n++] = i + 1;
        d = points[i] - points[i + 1];
    }
    else
        tested[n++] = i;
    u32 outside = 0;
    qCVec3 second(0.0f, 0.0f, 0.0f);
    for (u32 k = 0; k < n; ++k)
    {
        qCVec3 normal;
        const bool valid = GetSegmentNormal(tested[k], normal);
        if (k == 1)
            second = normal;
        if (valid && normal.Dot(p - points[tested[k]]) <= 0.0f)
            ++outside;
    }
    // A corner turning towards its forbidden side allows the larger region: both must refuse.
    const bool replace = n == 1 ? outside == 1 : (second.Dot(d) < 0.0f ? outside == 2 : outside >= 1);
    // With points (0, 0), (1, 0), (1, -1) in x and z, the point (2, 1) is nearest the corner (1,
    // 0). The dot product is 1, so one refusal is enough, and segment 0 refuses: the point moves
    // to (1, 0).
    if (!replace)
        return false;
    // The height of the point is left alone.
    p.m_fX = c.m_fX;
    p.m_fZ = c.m_fZ;
    return true;
}

bool TkConstrainByCameraLines(const qCTVector<qCTkCameraLimitGo*>& lines, qCVec3& p)
{
    bool moved = false;
    // Constrain stands before the || so that it still runs for lines after one has moved the
    // point.
    for (const qCTkCameraLimitGo* line : lines)
        if (line)
            moved = line->Constrain(p) || moved;
    return moved;
}
