/*
 * Feeds the depth fog with the sun's direction while a sun entity is active. Activation registers
 * a post-update; each post-update looks up the main view's pipeline and, if it is the game's own
 * type, hands it the entity's rotated z axis. Deactivation undoes the registration with the same
 * priority, guarded by a flag.
 */
#include "game/core/TkEntityCpntSunIdentifier.h"

#include "entity/EntityCategories.h"
#include "entity/Entity.h"
#include "game/core/TkRenderPipeline.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillSunSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Sun Identifier"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntSunIdentifierSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillSunSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSunIdentifier, qIEntityCpnt, MetaClassOption_None, nullptr)

const qIMetaClass* qCTkEntityCpntSunIdentifierSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSunIdentifier::s_pMetaClass;
}

// This is the third column of a unit quaternion's rotation matrix, normalised afterwards to absorb
// drift. A quarter turn about x (x = w = 0.7071) gives (0, -1, 0).
qCVec3 qCTkEntityCpntSunIdentifier::GetSunDirection(const qCQuaternion& q)
{
    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    qCVec3 direction(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
    const f32 length = std::sqrt(direction.m_fX * direction.m_fX + direction.m_fY * direction.m_fY +
                                 direction.m_fZ * direction.m_fZ);
    // A degenerate rotation gives no direction rather than infinities.
    return length > 0.0f ? direction * (1.0f / length) : qCVec3(0.0f, 0.0f, 1.0f);
}

void qCTkEntityCpntSunIdentifier::OnActivate()
{
    m_bSunActive = true;
    RegisterPostUpdate(kPostUpdatePriority);
    m_pPipeline = dynamic_cast<qCTkRenderPipeline*>(GetMainViewPipeline());
}

void qCTkEntityCpntSunIdentifier::OnDeactivate()
{
    // Without an earlier activation there is no registration to undo, and a second call does
    // nothing.
    if (!m_bSunActive)
        return;
    m_bSunActive = false;
    UnregisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntSunIdentifier::PostUpdate(const qSTime&)
{
    // Looked up again each time: the main view's pipeline goes when play stops.
    m_pPipeline = dynamic_cast<qCTkRenderPipeline*>(GetMainViewPipeline());
    if (m_pPipeline && m_pEntity)
        m_pPipeline->SetFogSunDirection(GetSunDirection(m_pEntity->GetRotation()));
}
