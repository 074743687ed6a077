#include "physics/CollisionVolumeDetector.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "physics/CollisionVolume.h"

#include <vector>

namespace
{
void FillDetectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision volume detector"_qs);
    metaClass->SetVersion(qCEntityCpntCollisionVolumeDetectorSettings::kVersionMajor,
                          qCEntityCpntCollisionVolumeDetectorSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeDetectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDetectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeDetector, qIEntityCpnt, MetaClassOption_None,
                      [](qIMetaClass* meta) { meta->SetLabel("Collision volume detector"_qs); })

qCEntityCpntCollisionVolumeDetectorSettings::qCEntityCpntCollisionVolumeDetectorSettings()
{
    m_oCollisionVolume.m_pRequiredClass = qCEntityCpntCollisionVolume::s_pMetaClass;
    m_oTarget.m_bAcceptAny = true;
}

const qIMetaClass* qCEntityCpntCollisionVolumeDetectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionVolumeDetector::s_pMetaClass;
}

bool qCEntityCpntCollisionVolumeDetectorSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oCollisionVolume, "") &&
           s.SerializeObject(m_oTarget, "");
}

void qCEntityCpntCollisionVolumeDetector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntCollisionVolumeDetectorSettings*>(m_pSettings);
    if (!settings)
        return;
    m_pVolume = static_cast<qCEntityCpntCollisionVolume*>(
        settings->m_oCollisionVolume.PickOfType(m_pEntity, qCEntityCpntCollisionVolume::s_pMetaClass));
    m_pTarget = settings->m_oTarget.Pick(m_pEntity);
}

void qCEntityCpntCollisionVolumeDetector::UnresolveLinks()
{
    m_pVolume = nullptr;
    m_pTarget = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntCollisionVolumeDetector::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
    if (!m_pVolume)
        Deactivate();
}

void qCEntityCpntCollisionVolumeDetector::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntCollisionVolumeDetector::RemoveGroupListener(const GroupListener& listener)
{
    for (auto it = m_vListeners.begin(); it != m_vListeners.end(); ++it)
        if (*it == listener)
        {
            m_vListeners.erase(it);
            return;
        }
}

void qCEntityCpntCollisionVolumeDetector::StepUpdate(const qSTime&)
{
    if (!m_pVolume)
        return;
    m_pVolume->GatherContacts();
    const qCTVector<qSGhostContact>& contacts = m_pVolume->GetContacts();
    if (m_pTarget)
        qIEntityCpnt::SetActivated(this, m_pTarget, !contacts.IsEmpty());
    if (m_vListeners.empty() || contacts.IsEmpty())
        return;
    // Grouped by touching object, in order of first appearance.
    std::vector<qSCollisionVolumeContactGroup> groups;
    for (const qSGhostContact& contact : contacts)
    {
        qSCollisionVolumeContactGroup* group = nullptr;
        for (qSCollisionVolumeContactGroup& g : groups)
            if (g.m_vContacts[0].m_pOther == contact.m_pOther)
            {
                group = &g;
                break;
            }
        if (!group)
        {
            group = &groups.emplace_back();
            group->m_apOtherUser[0] = contact.m_apOtherUser[0];
            group->m_apOtherUser[1] = contact.m_apOtherUser[1];
        }
        group->m_vContacts.Append(contact);
    }
    // A copy: a listener may leave during the call.
    const std::vector<GroupListener> listeners = m_vListeners;
    for (const GroupListener& listener : listeners)
        for (const qSCollisionVolumeContactGroup& group : groups)
            listener(group);
}
