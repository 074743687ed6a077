#include "navigation/los/LosFilters.h"

#include "entity/Entity.h"
#include "entity/LosSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "partitioning/Partitioning.h"

namespace
{
void DrawViewingPoint(qCImRenderer* renderer, const qCEntity3dLocator& locator)
{
    qCVec3 at;
    locator.ComputePosition(at);
    renderer->DrawIcon("Editor\\Icon\\rss-target.png"_qs, at, qSImDrawParams());
}

void FillLosFilterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Detector Los Filter"_qs);
    metaClass->SetVersion(qCEntityGpnLosFilterSettings::kVersionMajor, qCEntityGpnLosFilterSettings::kVersionMinor);
}

void FillPhysicLosFilterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Detector Physic Los Filter"_qs);
    metaClass->SetVersion(qCEntityGpnPhysicLosFilterSettings::kVersionMajor,
                          qCEntityGpnPhysicLosFilterSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityGpnLosFilterSettings, qIEntityGpnFilterSettings, MetaClassOption_NoCopy,
                      &FillLosFilterSettings)
Q_META_CLASS_REGISTER(qCEntityGpnPhysicLosFilterSettings, qIEntityGpnFilterSettings, MetaClassOption_NoCopy,
                      &FillPhysicLosFilterSettings)

bool qCEntityGpnLosFilterSettings::Serialize(qISerializer& s)
{
    return qIEntityGpnFilterSettings::Serialize(s) && s.SerializeObject(m_oLocator, "");
}

bool qCEntityGpnLosFilterSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameOldBaseRecord(record) ||
           RenameLoadedClass(record, qCTString<qChar>("qCGpnDetectorLosFilterSettings"_qs),
                             qCTString<qChar>(_GetClassName())) ||
           qIEntityGpnFilterSettings::UpgradeClassInfo(record);
}

void qCEntityGpnLosFilterSettings::SetOwner(qIEntityCpntSettings* owner)
{
    qIEntityGpnFilterSettings::SetOwner(owner);
    m_oLocator.SetOwner(owner);
}

void qCEntityGpnLosFilterSettings::LoadResources()
{
    qIEntityGpnFilterSettings::LoadResources();
    m_oLocator.AcquireValueResources();
}

void qCEntityGpnLosFilterSettings::UnloadResources()
{
    m_oLocator.ReleaseValueResources();
    qIEntityGpnFilterSettings::UnloadResources();
}

qIEntityGpnFilter* qCEntityGpnLosFilterSettings::CreateFilter(qCEntity* entity) const
{
    auto* filter = new qCEntityGpnLosFilter();
    filter->Bind(entity, this);
    return filter;
}

qCEntityGpnLosFilter::~qCEntityGpnLosFilter()
{
    Detach();
}

void qCEntityGpnLosFilter::Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings)
{
    qIEntityGpnFilter::Bind(entity, settings);
    m_oLocator.Bind(entity, static_cast<const qCEntityGpnLosFilterSettings*>(settings)->m_oLocator);
    Detach();
    Attach();
}

void qCEntityGpnLosFilter::Reset()
{
    // A spawned entity may meet its scene only after its components were linked.
    Attach();
}

void qCEntityGpnLosFilter::Attach()
{
    if (m_oRay.m_pTraverser)
        return;
    if (qCLosSceneContext* context = m_pEntity ? FindLosSceneContext(m_pEntity->GetScene()) : nullptr)
    {
        m_oRay.m_pPartition = &context->GetPartitioning();
        m_oRay.m_pTraverser = m_oRay.m_pPartition->CreateTraverser();
    }
}

void qCEntityGpnLosFilter::Detach()
{
    if (m_oRay.m_pPartition && m_oRay.m_pTraverser)
        m_oRay.m_pPartition->DestroyTraverser(m_oRay.m_pTraverser);
    m_oRay.m_pPartition = nullptr;
    m_oRay.m_pTraverser = nullptr;
}

void qCEntityGpnLosFilter::Unbind()
{
    Detach();
    m_oLocator.Unbind();
    qIEntityGpnFilter::Unbind();
}

bool qCEntityGpnLosFilter::Accept(const qCEntityCpntGpn& gpn)
{
    if (!m_oRay.m_pTraverser)
        return true;
    const qCVec3& g = gpn.GetGpn().m_v3Position;
    qCVec3 v;
    m_oLocator.ComputePosition(v);
    qCVec2 hit;
    return m_oRay.Cast(&hit, qCVec2(g.m_fX, g.m_fZ), qCVec2(v.m_fX - g.m_fX, v.m_fZ - g.m_fZ), 0.0f) == 0;
}

bool qCEntityGpnPhysicLosFilterSettings::Serialize(qISerializer& s)
{
    return qIEntityGpnFilterSettings::Serialize(s) && s.SerializeObject(m_oLocator, "") && m_oPhysicFilter.Serialize(s);
}

void qCEntityGpnPhysicLosFilterSettings::SetOwner(qIEntityCpntSettings* owner)
{
    qIEntityGpnFilterSettings::SetOwner(owner);
    m_oLocator.SetOwner(owner);
}

void qCEntityGpnPhysicLosFilterSettings::LoadResources()
{
    qIEntityGpnFilterSettings::LoadResources();
    m_oLocator.AcquireValueResources();
}

void qCEntityGpnPhysicLosFilterSettings::UnloadResources()
{
    m_oLocator.ReleaseValueResources();
    qIEntityGpnFilterSettings::UnloadResources();
}

qIEntityGpnFilter* qCEntityGpnPhysicLosFilterSettings::CreateFilter(qCEntity* entity) const
{
    auto* filter = new qCEntityGpnPhysicLosFilter();
    filter->Bind(entity, this);
    return filter;
}

void qCEntityGpnPhysicLosFilter::Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings)
{
    qIEntityGpnFilter::Bind(entity, settings);
    const auto* own = static_cast<const qCEntityGpnPhysicLosFilterSettings*>(settings);
    m_oLocator.Bind(entity, own->m_oLocator);
    m_oFilter = own->m_oPhysicFilter;
}

void qCEntityGpnPhysicLosFilter::Unbind()
{
    m_oLocator.Unbind();
    qIEntityGpnFilter::Unbind();
}

bool qCEntityGpnPhysicLosFilter::Accept(const qCEntityCpntGpn& gpn)
{
    qIGameScene* scene = m_pEntity ? m_pEntity->GetScene() : nullptr;
    qIPhysicWorld* world = scene ? scene->GetPhysicWorld() : nullptr;
    if (!world)
        return true;
    qCVec3 from;
    m_oLocator.ComputePosition(from);
    qSClosestRayHit closest;
    world->RayCast(m_oFilter, from, gpn.GetGpn().m_v3Position, &RecordClosestRayHit, &closest, false);
    return closest.m_fFraction == qSClosestRayHit().m_fFraction;
}

void qCEntityGpnLosFilter::DebugDraw(qCImRenderer* renderer, const qCColor&, const qCVec3&)
{
    DrawViewingPoint(renderer, m_oLocator);
}

void qCEntityGpnPhysicLosFilter::DebugDraw(qCImRenderer* renderer, const qCColor&, const qCVec3&)
{
    DrawViewingPoint(renderer, m_oLocator);
}
