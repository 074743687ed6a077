/*
 * Publishes the distance between two locators to the listeners of its distance value. The settings
 * describe the locators; ResolveLinks binds the component's own pair to the entity from them, and
 * UnresolveLinks releases it. While active, the component recomputes in the post-update phase, and
 * nothing is published unless both locators are bound and somebody listens.
 */
#include "entity/EntityCpntLocatorOperation.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillLocatorOperationSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Locator Operation"_qs);
    metaClass->SetVersion(qCEntityCpntLocatorOperationSettings::kVersionMajor,
                          qCEntityCpntLocatorOperationSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryMove());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntLocatorOperationSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillLocatorOperationSettings)
Q_META_CLASS_REGISTER(qCEntityCpntLocatorOperation, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntLocatorOperationSettings::qCEntityCpntLocatorOperationSettings()
{
    // Both locators belong to these settings from the start, before Serialize reads into them.
    m_oFirst.SetOwner(this);
    m_oSecond.SetOwner(this);
}

bool qCEntityCpntLocatorOperationSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oFirst, ""))
        return false;
    // Data below minor 2 ends after the first locator; the second then keeps the state it had.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 2)
        return s.SerializeObject(m_oSecond, "");
    return true;
}

const qIMetaClass* qCEntityCpntLocatorOperationSettings::GetCpntMetaClass() const
{
    return qCEntityCpntLocatorOperation::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntLocatorOperation::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntLocatorOperationSettings*>(m_pSettings);
    // Without settings both locators stay unbound, which ComputeAndPublish takes as a reason to do
    // nothing.
    if (!settings)
        return;
    m_oFirst.Bind(m_pEntity, settings->m_oFirst);
    m_oSecond.Bind(m_pEntity, settings->m_oSecond);
}

void qCEntityCpntLocatorOperation::UnresolveLinks()
{
    qIEntityCpnt::UnresolveLinks();
    m_oFirst.Unbind();
    m_oSecond.Unbind();
}

void qCEntityCpntLocatorOperation::PostUpdate(const qSTime&)
{
    ComputeAndPublish();
}

qCEntityValueListeners* qCEntityCpntLocatorOperation::GetValueListeners(u32 valueId)
{
    // Only the distance id is answered here; other ids go to the base class.
    return valueId == kDistanceId ? &m_vDistanceListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntLocatorOperation::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    // Publishes at once, so that present listeners need not wait for the first post-update.
    ComputeAndPublish();
}

void qCEntityCpntLocatorOperation::OnDeactivate()
{
    // The check keeps a deactivation without a registration from unregistering; the priority is
    // the one given in OnActivate.
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntLocatorOperation::ComputeAndPublish()
{
    // With no listener the positions are not even computed, so a listener that joins later gets
    // its first value at the next computation.
    if (m_vDistanceListeners.IsEmpty() || !m_oFirst.IsBound() || !m_oSecond.IsBound())
        return;
    qCVec3 p, q;
    m_oFirst.ComputePosition(p);
    m_oSecond.ComputePosition(q);
    const qCVec3 d = q - p;
    // For p = (1, 2, 3) and q = (4, 6, 3), d is (3, 4, 0), its dot product with itself is 25 and
    // the published value is 5. Swapping the locators gives the same result.
    PublishEntityValue(m_vDistanceListeners, qCEntityValueUnionArg::FromFloat(std::sqrt(d.Dot(d))));
}
