#include "navigation/los/LosOccluder.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCategories.h"
#include "entity/LosSceneContext.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "partitioning/Partitioning.h"

#include <cfloat>
#include <cmath>

namespace
{
void FillOccluderSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Line of sight Occluder"_qs);
    metaClass->SetVersion(qCEntityCpntLosOccluderSettings::kVersionMajor,
                          qCEntityCpntLosOccluderSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryLineOfSight());
}

void FillOccluderShape(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSLosOccluderShape::Circle, "Circle", nullptr},
        {qSLosOccluderShape::Rectangle, "Rectangle", nullptr},
        {qSLosOccluderShape::FreeShape, "FreeShape", nullptr},
    };
    FillEnumMetaClass(meta, "qSLosOccluderShape", nullptr, kValues, 3);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntLosOccluderSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillOccluderSettings)
Q_META_CLASS_REGISTER(qCEntityCpntLosOccluder, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_ENUM_REGISTER(qSLosOccluderShape::EType, &FillOccluderShape)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntLosOccluderSettings::qCEntityCpntLosOccluderSettings()
{
    m_oLocator.SetOwner(this);
    BuildShape();
}

bool qCEntityCpntLosOccluderSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    i32 shape = i32(m_eShape);
    if ((minor >= 1 && !s.SerializeBool(m_bDynamic, "")) || !s.SerializeInt(shape, "") ||
        !s.SerializeFloat(m_fCircleRadius, "") || !s.SerializeUInt(m_uCircleSegments, "") ||
        !s.SerializeFloat(m_v2RectangleSize.m_fX, "") || !s.SerializeFloat(m_v2RectangleSize.m_fY, "") ||
        (minor >= 4 && !s.SerializeBool(m_bClosed, "")))
        return false;
    m_eShape = qSLosOccluderShape::EType(shape);
    if (minor >= 3)
    {
        const bool points = SerializeVectorWith(s, m_vPoints, [](qISerializer& io, qCVec2& point, const char*) {
            return io.SerializeFloat(point.m_fX, "") && io.SerializeFloat(point.m_fY, "");
        });
        if (!points)
            return false;
    }
    if (minor < 2)
    {
        qCEntity3dNodeCpntLocatorSettings node;
        node.SetOwner(this);
        if (!s.SerializeObject(node, ""))
            return false;
        if (reading)
            m_oLocator.SetFromNodeLocatorSettings(node);
        return true;
    }
    return s.SerializeObject(m_oLocator, "");
}

const qIMetaClass* qCEntityCpntLosOccluderSettings::GetCpntMetaClass() const
{
    return qCEntityCpntLosOccluder::s_pMetaClass;
}

void qCEntityCpntLosOccluderSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
    BuildShape();
}

void qCEntityCpntLosOccluderSettings::UnloadResources()
{
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntLosOccluderSettings::BuildShape()
{
    qC2dEdgeMesh& mesh = m_oOutline;
    mesh.m_v2Vertices.Clear();
    mesh.m_vEdges.Clear();
    auto addEdge = [&mesh](u32 a, u32 b) { mesh.m_vEdges.AppendDefault()->Set(a, b); };
    switch (m_eShape)
    {
    case qSLosOccluderShape::Circle:
    {
        const u32 n = m_uCircleSegments;
        for (u32 j = 0; j < n; ++j)
        {
            const f32 a = f32(j) * 6.2831855f / f32(n);
            mesh.m_v2Vertices.Append(qCVec2(m_fCircleRadius * std::cos(a), m_fCircleRadius * std::sin(a)));
            addEdge(j, j + 1 < n ? j + 1 : 0);
        }
        break;
    }
    case qSLosOccluderShape::Rectangle:
    {
        const f32 w = m_v2RectangleSize.m_fX * 0.5f, d = m_v2RectangleSize.m_fY * 0.5f;
        for (const qCVec2& corner : {qCVec2(-w, -d), qCVec2(w, -d), qCVec2(w, d), qCVec2(-w, d)})
            mesh.m_v2Vertices.Append(corner);
        for (u32 j = 0; j < 4; ++j)
            addEdge(j, (j + 1) % 4);
        break;
    }
    case qSLosOccluderShape::FreeShape:
    {
        const u32 n = m_vPoints.GetCount();
        if (n < 2)
            break;
        for (const qCVec2& point : m_vPoints)
            mesh.m_v2Vertices.Append(point);
        for (u32 i = 0; i + 1 < n; ++i)
            addEdge(i, i + 1);
        if (n > 2 && m_bClosed)
            addEdge(n - 1, 0);
        break;
    }
    default:
        break;
    }
    mesh.m_b2Bounds = qCBox2(qCVec2(FLT_MAX, FLT_MAX), qCVec2(-FLT_MAX, -FLT_MAX));
    for (const qCVec2& v : mesh.m_v2Vertices)
    {
        mesh.m_b2Bounds.m_v2Min = qCVec2(std::fmin(mesh.m_b2Bounds.m_v2Min.m_fX, v.m_fX), std::fmin(mesh.m_b2Bounds.m_v2Min.m_fY, v.m_fY));
        mesh.m_b2Bounds.m_v2Max = qCVec2(std::fmax(mesh.m_b2Bounds.m_v2Max.m_fX, v.m_fX), std::fmax(mesh.m_b2Bounds.m_v2Max.m_fY, v.m_fY));
    }
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntLosOccluder::~qCEntityCpntLosOccluder()
{
    ReleaseAgent();
}

void qCEntityCpntLosOccluder::ReleaseAgent()
{
    if (m_pContext && m_oOutline.m_pAgent)
        m_pContext->GetPartitioning().DestroyAgent(m_oOutline.m_pAgent);
    m_oOutline.m_pAgent = nullptr;
    m_bInserted = false;
}

void qCEntityCpntLosOccluder::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    const qCEntityCpntLosOccluderSettings* settings = GetOccluderSettings();
    m_oOutline.m_pMesh = settings ? &settings->GetOutline() : nullptr;
    JoinContext();
}

void qCEntityCpntLosOccluder::JoinContext()
{
    if (m_pContext || !m_pEntity)
        return;
    m_pContext = FindLosSceneContext(m_pEntity->GetScene());
    if (!m_pContext)
        return;
    m_oOutline.m_pAgent = m_pContext->GetPartitioning().CreateAgent();
    m_oOutline.m_pAgent->m_pUser = &m_oOutline;
}

void qCEntityCpntLosOccluder::Uninit()
{
    ReleaseAgent();
    m_pContext = nullptr;
    qIEntityCpnt::Uninit();
}

void qCEntityCpntLosOccluder::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const qCEntityCpntLosOccluderSettings* settings = GetOccluderSettings())
        m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntLosOccluder::UnresolveLinks()
{
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntLosOccluder::StepUpdate(const qSTime&)
{
    UpdateTransform();
}

void qCEntityCpntLosOccluder::Listen(bool on)
{
    if (!m_pEntity || on == m_bListening)
        return;
    m_bListening = on;
    const auto moved = qCEntity::Vec3Listener::FromMember<&qCEntityCpntLosOccluder::_OnEntityMoved>(this);
    const auto rotated = qCEntity::RotationListener::FromMember<&qCEntityCpntLosOccluder::_OnEntityRotated>(this);
    if (on)
    {
        m_pEntity->m_vPositionListeners.Append(moved);
        m_pEntity->m_vRotationListeners.Append(rotated);
        return;
    }
    RemoveFirstDelegate(m_pEntity->m_vPositionListeners, moved);
    RemoveFirstDelegate(m_pEntity->m_vRotationListeners, rotated);
}

void qCEntityCpntLosOccluder::OnActivate()
{
    // A spawned entity may meet its scene only after its components were made.
    JoinContext();
    UpdateTransform();
    if (m_pContext && m_oOutline.m_pAgent && !m_bInserted)
    {
        m_pContext->GetPartitioning().AddAgent(m_oOutline.m_pAgent);
        m_bInserted = true;
        m_pContext->NotifyOccluderChanged(&m_oOutline);
    }
    const qCEntityCpntLosOccluderSettings* settings = GetOccluderSettings();
    if (settings && settings->m_bDynamic)
    {
        if (!m_bStepping)
            RegisterStepUpdate(kStepPriority);
        m_bStepping = true;
    }
    else
        Listen(true);
}

void qCEntityCpntLosOccluder::OnDeactivate()
{
    if (m_bStepping)
        UnregisterStepUpdate(kStepPriority);
    m_bStepping = false;
    Listen(false);
    if (!m_bInserted)
        return;
    m_bInserted = false;
    if (m_pContext && m_oOutline.m_pAgent)
    {
        m_pContext->GetPartitioning().RemoveAgent(m_oOutline.m_pAgent);
        m_pContext->NotifyOccluderChanged(&m_oOutline);
    }
}

void qCEntityCpntLosOccluder::UpdateTransform()
{
    if (!m_oLocator.IsBound())
        return;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    const qCVec3 forward = m.GetRow(2), t = m.GetTranslation();
    f32 heading;
    if (std::fabs(forward.m_fZ) < 1e-6f)
        heading = forward.m_fX >= 0.0f ? 1.5707964f : -1.5707964f;
    else
        heading = std::atan2(forward.m_fX, forward.m_fZ);
    const f32 c = std::cos(heading), s = std::sin(heading);
    // (x, z) to (x cos + z sin + tx, -x sin + z cos + tz).
    m_oOutline.m_oTransform = qC2dTransform(c, -s, s, c, t.m_fX, t.m_fZ);
    m_oOutline.Update();
}

void qCEntityCpntLosOccluder::_OnEntityMoved(const qCVec3&)
{
    UpdateTransform();
}

void qCEntityCpntLosOccluder::_OnEntityRotated(const qCQuaternion&)
{
    UpdateTransform();
}
