/*
 * Registers, stores, checks and draws a detection shape with its own matrix and a pointer to one
 * game object; nothing here tests whether that object is inside the shape. The pointer is resolved
 * between OnGameStart and OnGameStop. The matrix is not among the registered attributes and is
 * filled by Serialize, so Check looks at the values that data brought in.
 */
#include "game_objects/GoCptDetect.h"

#include "game_framework/CheckReport.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/DebugDrawColor.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCGoCptDetect, qCGoComponent, MetaClassOption_NoCopy, &qCGoCptDetect::_RegisterMembers)

void qCGoCptDetect::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detect component"_qs);
    RegisterMetaAttribute<qCGoCptDetect, &qCGoCptDetect::m_oExtent>(meta, 0x4791u, "m_oExtent"_qs, "Extent"_qs);
    RegisterMetaAttribute<qCGoCptDetect, &qCGoCptDetect::m_pTarget>(meta, 0x4792u, "m_pTarget"_qs,
                                                                    "Detected target"_qs);
}

qCGoCptDetect::qCGoCptDetect()
{
    m_pTarget.Reinit(this);
}

bool qCGoCptDetect::Serialize(qISerializer& s)
{
    // The order of these calls and of the floats below is the data layout, so moving one breaks
    // saved data.
    if (!qCGoComponent::Serialize(s) || !m_pTarget.Serialize(s) || !m_oExtent.Serialize(s))
        return false;
    // Values are read straight into the member, so a failure at the sixth float leaves the first
    // five replaced.
    f32* values = m_mTransform.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return true;
}

void qCGoCptDetect::OnGameStart()
{
    qCGoComponent::OnGameStart();
    m_pTarget.Get(GoPtrReason_Other);
}

void qCGoCptDetect::OnGameStop()
{
    // The reverse of OnGameStart: the target goes before the base class stops.
    m_pTarget.Unresolve();
    qCGoComponent::OnGameStop();
}

void qCGoCptDetect::Check(u32 pass, qCCheckReport& report)
{
    if (pass != 0)
        return;
    const qIBase* subject = GetOwnerGo();
    CheckGoPtrNoSceneContext(report, pass, m_pTarget, subject);
    CheckGoPtr(report, "Detector has unknown target", m_pTarget, subject);
    if (!IsTransformOrthonormal())
        report.AddWarning("Transform is not orthonormal"_qs, subject);
}

bool qCGoCptDetect::IsTransformOrthonormal() const
{
    const qCVec3 rows[3] = {m_mTransform.GetRow(0), m_mTransform.GetRow(1), m_mTransform.GetRow(2)};
    // The test is written as a negated "within" so that a NaN row fails too. A row of (1.001, 0,
    // 0) has a squared length of 1.002001 and is refused.
    for (const qCVec3& row : rows)
        if (!(std::fabs(row.Dot(row) - 1.0f) <= 0.001f))
            return false;
    return std::fabs(rows[0].Dot(rows[1])) < 0.001f && std::fabs(rows[0].Dot(rows[2])) < 0.001f &&
           std::fabs(rows[1].Dot(rows[2])) < 0.001f;
}

void qCGoCptDetect::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = GetDebugDrawColor(params);
    draw.m_v3CullPosition = m_mTransform.GetTranslation();
    m_oExtent.Draw(*renderer, m_mTransform, draw);
}
