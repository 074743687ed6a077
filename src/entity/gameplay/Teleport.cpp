/*
 * Moves an entity to the place a stored locator describes, once per activation. The settings read
 * the locator and hold its resources; ResolveLinks binds the component's own locator to them, and
 * OnActivate computes the matrix from that binding. Activation therefore has an effect only
 * between ResolveLinks and UnresolveLinks.
 */
#include "entity/gameplay/Teleport.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

namespace
{
void FillTeleportSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Teleport"_qs);
    metaClass->SetVersion(qCEntityCpntTeleportSettings::kVersionMajor, qCEntityCpntTeleportSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntTeleportSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillTeleportSettings)
Q_META_CLASS_REGISTER(qCEntityCpntTeleport, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

bool qCEntityCpntTeleportSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oDestination, ""))
        return false;
    // Data of minor 0 ends after the locator; the flag then keeps its value, true on fresh
    // settings.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    return minor < 1 || s.SerializeBool(m_bNotifyAll, "");
}

const qIMetaClass* qCEntityCpntTeleportSettings::GetCpntMetaClass() const
{
    return qCEntityCpntTeleport::s_pMetaClass;
}

void qCEntityCpntTeleportSettings::LoadResources(qCEntitySettings* owner)
{
    // Paired with the release in UnloadResources; both come before the base call.
    m_oDestination.AcquireValueResources();
    qIEntityCpntSettings::LoadResources(owner);
}

void qCEntityCpntTeleportSettings::UnloadResources()
{
    m_oDestination.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntTeleport::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Without settings the locator stays unbound, and OnActivate gives up at its IsBound check.
    if (const auto* settings = static_cast<const qCEntityCpntTeleportSettings*>(m_pSettings))
        m_oDestination.Bind(m_pEntity, settings->m_oDestination);
}

void qCEntityCpntTeleport::UnresolveLinks()
{
    m_oDestination.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntTeleport::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntTeleportSettings*>(m_pSettings);
    if (!m_pEntity || !settings || !m_oDestination.IsBound())
        return;
    qCMatrix4 m;
    m_oDestination.ComputeMatrix(m, true);
    qCQuaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // A degenerate axis: move without turning.
    if (m.NormalizeAxes2())
        rotation.SetFromRotationRows(m.GetRow(0), m.GetRow(1), m.GetRow(2));
    m_pEntity->Teleport(m.GetTranslation(), rotation);
    if (settings->m_bNotifyAll)
        m_pEntity->NotifyRepositioned();
}
