#include "game_objects/ExtentGo.h"

#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"

Q_META_CLASS_REGISTER(qCExtentGo, qCMatrixGo, MetaClassOption_Abstract, &qCExtentGo::_RegisterMembers)

void qCExtentGo::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Extent"_qs);
    if (auto* extent = Q_META_ATTRIBUTE(meta, qCExtentGo, m_oExtent, 0x0053C012u))
        extent->SetUnit(qUnits::Meters);
}

bool qCExtentGo::Serialize(qISerializer& s)
{
    return qCMatrixGo::Serialize(s) && m_oExtent.Serialize(s);
}

void qCExtentGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = params.GetColor();
    m_oExtent.Draw(*renderer, m_mMatrix, draw);
}

void qCExtentGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    m_oExtent.GetLocalBounds(&out.m_b3Box);
}

bool qCExtentGo::ContainsWorldPoint(const qCVec3& point) const
{
    return m_oExtent.Contains(m_mMatrix.WorldToLocalScaled(point));
}
