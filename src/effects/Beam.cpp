/*
 * Computes the bounds of beams and manages the beam list of a beam effect's graphic object. Each
 * beam's box is built from its points, then all boxes are united into the object's local box,
 * which is written only when it changed. An update is bracketed by BeginUpdate, which clears the
 * offsets that effectors add to, and EndUpdate, which refreshes the boxes from the final points.
 * Rendering hands the whole object to each active renderer.
 */
#include "effects/Beam.h"

#include "effects/beams/BeamRenderers.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cfloat>

Q_META_CLASS_REGISTER(qCBeamPoint, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCBeamGraphic3dObject, qI3dObject, MetaClassOption_NoCopy, nullptr)

namespace
{
constexpr f32 kBig = FLT_MAX;

// The neutral start for a union: any real coordinate is below the minimum and above the maximum,
// so the first box replaces it entirely.
qCBox3 InvertedBox()
{
    return qCBox3(kBig, kBig, kBig, -kBig, -kBig, -kBig);
}
} // namespace

void UpdateBeamBounds(qSBeam& beam)
{
    qCVec3 min(kBig, kBig, kBig);
    qCVec3 max(-kBig, -kBig, -kBig);
    f32 largest = 0.0f;
    for (const qCBeamPoint& point : beam.m_vPoints)
    {
        if (point.m_fSize > largest)
            largest = point.m_fSize;
        const qCVec3& p = point.m_v3Position;
        min.Set(std::min(min.m_fX, p.m_fX), std::min(min.m_fY, p.m_fY), std::min(min.m_fZ, p.m_fZ));
        max.Set(std::max(max.m_fX, p.m_fX), std::max(max.m_fY, p.m_fY), std::max(max.m_fZ, p.m_fZ));
    }
    // Points at x 0 and 10 with sizes 1 and 4 give a half of 2 and an x range of -2 to 12. The
    // largest size pads the whole box, even where the points are smaller.
    const f32 half = largest * 0.5f;
    beam.m_oBox.Set(min.m_fX - half, min.m_fY - half, min.m_fZ - half, max.m_fX + half, max.m_fY + half,
                    max.m_fZ + half);
}

bool UpdateBeamObjectBounds(qSBeam* beams, u32 count, qCBox3& box)
{
    qCBox3 united = InvertedBox();
    for (u32 i = 0; i < count; ++i)
    {
        UpdateBeamBounds(beams[i]);
        const qCBox3& b = beams[i].m_oBox;
        united.m_v3Min.Set(std::min(united.m_v3Min.m_fX, b.m_v3Min.m_fX), std::min(united.m_v3Min.m_fY, b.m_v3Min.m_fY),
                           std::min(united.m_v3Min.m_fZ, b.m_v3Min.m_fZ));
        united.m_v3Max.Set(std::max(united.m_v3Max.m_fX, b.m_v3Max.m_fX), std::max(united.m_v3Max.m_fY, b.m_v3Max.m_fY),
                           std::max(united.m_v3Max.m_fZ, b.m_v3Max.m_fZ));
    }
    // Exact comparison, so even the smallest movement counts as a change.
    if (united.m_v3Min == box.m_v3Min && united.m_v3Max == box.m_v3Max)
        return false;
    box = united;
    return true;
}

void qCBeamGraphic3dObject::UpdateBounds()
{
    // Seeded with the current box, which serves as the value to compare against and not as part of
    // the union.
    qCBox3 united = GetLocalBox();
    if (UpdateBeamObjectBounds(m_vSegments.GetData(), m_vSegments.GetCount(), united))
        SetLocalBox(united);
}

void qCBeamGraphic3dObject::ResetSegmentBoxes()
{
    for (qSBeam& segment : m_vSegments)
        segment.m_oBox.Set(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

u32 qCBeamGraphic3dObject::AddBeam()
{
    // The old union does not cover the new beam, so it is dropped until UpdateBounds runs.
    SetLocalBox(qCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    if (m_vSegments.GetCapacity() == 0)
        m_vSegments.Reserve(8);
    m_vSegments.AppendDefault();
    return m_vSegments.GetCount() - 1;
}

void qCBeamGraphic3dObject::ClearBeams()
{
    m_vSegments.Clear();
    ClearLocalBox();
}

void qCBeamGraphic3dObject::BeginUpdate()
{
    for (qSBeam& beam : m_vSegments)
    {
        // Effectors add to these with +=, so leftovers from the previous update would pile up and
        // the beam would drift.
        beam.m_v3StartOffset.Set(0.0f, 0.0f, 0.0f);
        beam.m_v3EndOffset.Set(0.0f, 0.0f, 0.0f);
    }
}

void qCBeamGraphic3dObject::Render(qIRenderCollector& collector)
{
    if (!m_pRenderers)
        return;
    for (u32 i = 0; i < m_pRenderers->GetCount(); ++i)
        if (qI3dBeamRenderer* renderer = m_pRenderers->Get(i); renderer->IsActive())
            renderer->Draw(collector, *this);
}
