#include "physics/CollisionVolumeDetector.h"

#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "entity/Entity.h"
#include "physics/CollisionVolume.h"
#include "physics/PhysicVolume.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
void FillDetectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision volume detector"_qs);
    metaClass->SetVersion(qCEntityCpntCollisionVolumeDetectorSettings::kVersionMajor,
                          qCEntityCpntCollisionVolumeDetectorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}
void FillExtractionSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision Volume Extraction"_qs);
    metaClass->SetVersion(qCEntityCpntCollisionVolumeExtractionSettings::kVersionMajor,
                          qCEntityCpntCollisionVolumeExtractionSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}
void FillLinkerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision Volume Movement Linker"_qs);
    metaClass->SetDescription("When Activated, the entity follow entity rotation & movement it stand on."_qs);
    metaClass->SetVersion(qCEntityCpntCollisionVolumeFollowLinkerSettings::kVersionMajor,
                          qCEntityCpntCollisionVolumeFollowLinkerSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}

} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeFollowLinkerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillLinkerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeFollowLinker, qIEntityCpnt, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          meta->SetLabel("Collision Volume Movement Linker"_qs);
                          AddCategory(meta, MetaCategoryPhysic());
                      })
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeExtractionSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillExtractionSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeExtraction, qIEntityCpnt, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          meta->SetLabel("Collision Volume Extraction"_qs);
                          AddCategory(meta, MetaCategoryPhysic());
                      })
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeDetectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDetectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionVolumeDetector, qIEntityCpnt, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          meta->SetLabel("Collision volume detector"_qs);
                          AddCategory(meta, MetaCategoryPhysic());
                      })

qCEntityCpntCollisionVolumeDetectorSettings::qCEntityCpntCollisionVolumeDetectorSettings()
{
    m_oCollisionVolume.m_pRequiredClass = qCEntityCpntCollisionVolume::s_pMetaClass;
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

// ---------------------------------------------------------------------------------------------
// Extraction

namespace
{
// The volume's contacts whose touching object's group shares a bit with any of the masks.
std::vector<qSGhostContact> ContactsInGroups(const qCEntityCpntCollisionVolume& volume, const std::vector<u64>& masks)
{
    u64 any = 0;
    for (u64 mask : masks)
        any |= mask;
    qCTVector<qSGhostContact> found;
    volume.GetContactsInGroups(any, found);
    return std::vector<qSGhostContact>(found.begin(), found.end());
}
} // namespace

qCEntityCpntCollisionVolumeExtractionSettings::qCEntityCpntCollisionVolumeExtractionSettings()
{
    m_oCollisionVolume.m_pRequiredClass = qCEntityCpntCollisionVolume::s_pMetaClass;
}

const qIMetaClass* qCEntityCpntCollisionVolumeExtractionSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionVolumeExtraction::s_pMetaClass;
}

bool qCEntityCpntCollisionVolumeExtractionSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qIEntityCpntSettings::UpgradeClassInfo(record))
        return true;
    if (qCTStringRef<qChar>(record.m_sFileName) != "qCEntityCpntCollisionExtractionSettings"_qs)
        return false;
    record.m_sFileName.Assign("qCEntityCpntCollisionVolumeExtractionSettings"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

bool qCEntityCpntCollisionVolumeExtractionSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oCollisionVolume, "") || !s.SerializeInt(m_iIterations, "") ||
        !s.SerializeFloat(m_fFactor, ""))
        return false;
    if (v >= 5 && !s.SerializeBool(m_bIgnoreVertical, ""))
        return false;
    f32 oldFloat = 0.0f;
    bool oldFlag = false;
    if (v >= 1 && v <= 5 && !s.SerializeFloat(oldFloat, ""))
        return false;
    if (v >= 2 && v <= 5 && !s.SerializeBool(oldFlag, ""))
        return false;
    if (v == 3 && !s.SerializeBool(oldFlag, ""))
        return false;
    if (v >= 8 && (!s.SerializeBool(m_bUseMass, "") || !s.SerializeFloat(m_fReferenceMass, "")))
        return false;
    return true;
}

void qCEntityCpntCollisionVolumeExtraction::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntCollisionVolumeExtractionSettings*>(m_pSettings);
    if (settings)
        m_pVolume = static_cast<qCEntityCpntCollisionVolume*>(
            settings->m_oCollisionVolume.PickOfType(m_pEntity, qCEntityCpntCollisionVolume::s_pMetaClass));
}

void qCEntityCpntCollisionVolumeExtraction::UnresolveLinks()
{
    m_pVolume = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntCollisionVolumeExtraction::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostPriority);
}

void qCEntityCpntCollisionVolumeExtraction::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostPriority);
}

f32 qCEntityCpntCollisionVolumeExtraction::GetContactWeight(const qSGhostContact& contact) const
{
    const auto* ownerClass = static_cast<const qIMetaClass*>(contact.m_apOtherUser[1]);
    void* owner = contact.m_apOtherUser[0];
    if (!owner || !ownerClass)
        return 1.0f;
    if (ownerClass->IsKindOf(qCEntityCpntCollisionVolume::s_pMetaClass))
    {
        const auto* other = static_cast<const qCEntityCpntCollisionVolume*>(static_cast<qIEntityCpnt*>(owner));
        if (other->GetEntity() == m_pEntity)
            return 0.0f;
        const qCEntityCpntCollisionVolumeSettings* mine = m_pVolume ? m_pVolume->GetVolumeSettings() : nullptr;
        const qCEntityCpntCollisionVolumeSettings* theirs = other->GetVolumeSettings();
        const bool p = mine && mine->m_bExtractionPriorityEnabled;
        const bool q = theirs && theirs->m_bExtractionPriorityEnabled;
        if (p && q)
            return other->GetExtractionPriority() < m_pVolume->GetExtractionPriority() ? 0.0f : 1.0f;
        return q && !p ? 0.0f : 1.0f;
    }
    const auto* settings = static_cast<const qCEntityCpntCollisionVolumeExtractionSettings*>(m_pSettings);
    if (settings && settings->m_bUseMass && ownerClass->IsKindOf(qCEntityCpntPhysicVolume::s_pMetaClass))
    {
        if (!(settings->m_fReferenceMass > 0.0f))
            return 1.0f;
        const qIDynamicBody* body = static_cast<const qCEntityCpntPhysicVolume*>(static_cast<qIEntityCpnt*>(owner))->GetBody();
        const f32 w = body ? body->GetMass() / settings->m_fReferenceMass : 1.0f;
        return w <= 0.0f ? 0.0f : std::min(w, 1.0f);
    }
    return 1.0f;
}

qCVec3 qCEntityCpntCollisionVolumeExtraction::ComputeExtractionVector(const std::vector<u64>& masks) const
{
    std::vector<qSGhostContact> left = ContactsInGroups(*m_pVolume, masks);
    qCVec3 c(0.0f, 0.0f, 0.0f);
    while (!left.empty())
    {
        size_t pick = 0;
        f32 best = -1.0f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const f32 score = left[i].m_v3Offset.Dot(left[i].m_v3Offset) * GetContactWeight(left[i]);
            if (score > best)
            {
                best = score;
                pick = i;
            }
        }
        const qSGhostContact& contact = left[pick];
        const f32 w = GetContactWeight(contact);
        const qCVec3& n = contact.m_v3Normal;
        const qCVec3& o = contact.m_v3Offset;
        f32 v = n.Dot(o - c) * w;
        if (v < 0.0f)
        {
            v = std::max(v, -o.GetNorm() * w);
            c = c + n * v;
        }
        left.erase(left.begin() + std::ptrdiff_t(pick));
    }
    return c;
}

qCVec3 qCEntityCpntCollisionVolumeExtraction::ComputeExtraction(const std::vector<u64>& masks, i32 iterations,
                                                                 f32 factor)
{
    qCVec3 total(0.0f, 0.0f, 0.0f);
    qIRigidObject* object = m_pVolume ? m_pVolume->GetPhysicObject() : nullptr;
    if (iterations <= 0 || !object)
        return total;
    qCMatrix4 remembered;
    object->GetTransform(remembered);
    const qCVec3 start = remembered.GetTranslation();
    // The broad phase must see each trial place for the contacts to follow it.
    auto placeAt = [object](const qCVec3& p) {
        object->SetPosition(p);
        if (object->IsActive())
            object->RefreshAabb();
    };
    for (i32 i = 1; i <= iterations; ++i)
    {
        placeAt(start + total);
        m_pVolume->GatherContacts();
        if (m_pVolume->GetContacts().IsEmpty())
            break;
        const qCVec3 r = ComputeExtractionVector(masks);
        total = total + r * factor;
        if (i == iterations && !m_vBlockedListeners.empty() && !m_vBlockingMasks.empty())
        {
            const std::vector<qSGhostContact> blocking = ContactsInGroups(*m_pVolume, m_vBlockingMasks);
            if (blocking.size() > 1)
            {
                const qCVec3 b = ComputeExtractionVector(m_vBlockingMasks);
                for (const qSGhostContact& contact : blocking)
                    if (contact.m_v3Normal.Dot(b) > 0.1f)
                    {
                        const std::vector<BlockedListener> listeners = m_vBlockedListeners;
                        for (const BlockedListener& listener : listeners)
                            listener(this);
                        break;
                    }
            }
        }
    }
    placeAt(start);
    return total;
}

void qCEntityCpntCollisionVolumeExtraction::PostUpdate(const qSTime&)
{
    const auto* settings = static_cast<const qCEntityCpntCollisionVolumeExtractionSettings*>(m_pSettings);
    if (!settings || !m_pVolume || !m_pVolume->IsVolumeActive() || !m_pEntity)
        return;
    const std::vector<u64> masks{m_pVolume->GetPhysicObject()->GetFilter().m_uMask};
    qCVec3 t = ComputeExtraction(masks, settings->m_iIterations, settings->m_fFactor);
    if (settings->m_bIgnoreVertical)
        t.m_fY = 0.0f;
    if (t != qCVec3(0.0f, 0.0f, 0.0f))
        m_pEntity->SetPosition(m_pEntity->GetPosition() + t, "CpntCollisionVolumeExtraction::PostUpdate");
    const f32 squared = t.m_fX * t.m_fX + t.m_fY * t.m_fY + t.m_fZ * t.m_fZ;
    if (squared > kNotifiedSquaredLength)
        m_pEntity->NotifyExtraction(m_pEntity->GetPosition(), t * (1.0f / std::sqrt(squared)));
}

// ---------------------------------------------------------------------------------------------
// Follow linker

qCEntityCpntCollisionVolumeFollowLinkerSettings::qCEntityCpntCollisionVolumeFollowLinkerSettings()
{
    m_oDetector.m_pRequiredClass = qCEntityCpntCollisionVolumeDetector::s_pMetaClass;
}

const qIMetaClass* qCEntityCpntCollisionVolumeFollowLinkerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionVolumeFollowLinker::s_pMetaClass;
}

bool qCEntityCpntCollisionVolumeFollowLinkerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oDetector, ""))
        return false;
    return StoredMinor(s, *s_pMetaClass) < 1 || s.SerializeFloat(m_fSupportThreshold, "");
}

qCEntityCpntCollisionVolumeFollowLinker::~qCEntityCpntCollisionVolumeFollowLinker()
{
    if (m_pFollowed)
        Unlink();
}

void qCEntityCpntCollisionVolumeFollowLinker::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntCollisionVolumeFollowLinkerSettings*>(m_pSettings);
    if (settings)
        m_pDetector = static_cast<qCEntityCpntCollisionVolumeDetector*>(
            settings->m_oDetector.PickOfType(m_pEntity, qCEntityCpntCollisionVolumeDetector::s_pMetaClass));
}

void qCEntityCpntCollisionVolumeFollowLinker::UnresolveLinks()
{
    m_pDetector = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntCollisionVolumeFollowLinker::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kSpeedValueId:
        return &m_vSpeedListeners;
    case kMoveValueId:
        return &m_vMoveListeners;
    case kLinkedValueId:
        return &m_vLinkedListeners;
    default:
        return nullptr;
    }
}

void qCEntityCpntCollisionVolumeFollowLinker::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostPriority);
    if (!m_pDetector)
    {
        Deactivate();
        return;
    }
    PublishEntityValue(m_vMoveListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
    PublishEntityValue(m_vSpeedListeners, qCEntityValueUnionArg(0.0f));
    PublishEntityValue(m_vLinkedListeners, qCEntityValueUnionArg(false));
    m_pDetector->AddGroupListener(
        qCEntityCpntCollisionVolumeDetector::GroupListener::FromMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnContactGroup>(this));
    m_bJoined = true;
}

void qCEntityCpntCollisionVolumeFollowLinker::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostPriority);
    if (m_bJoined && m_pDetector)
        m_pDetector->RemoveGroupListener(qCEntityCpntCollisionVolumeDetector::GroupListener::FromMember<
                                         &qCEntityCpntCollisionVolumeFollowLinker::_OnContactGroup>(this));
    m_bJoined = false;
    if (m_pFollowed)
        Unlink();
}

void qCEntityCpntCollisionVolumeFollowLinker::StepUpdate(const qSTime&)
{
    if (!m_bLinkedThisStep && m_pFollowed)
        Unlink();
    m_bLinkedThisStep = false;
}

void qCEntityCpntCollisionVolumeFollowLinker::PostUpdate(const qSTime& time)
{
    if (m_bMovedThisStep && time.m_fElapsed > 0.0f)
        PublishEntityValue(m_vSpeedListeners, qCEntityValueUnionArg(m_v3Accumulated.GetNorm() / time.m_fElapsed));
    else
    {
        PublishEntityValue(m_vMoveListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
        PublishEntityValue(m_vSpeedListeners, qCEntityValueUnionArg(0.0f));
    }
    m_bMovedThisStep = false;
    m_v3Accumulated = qCVec3(0.0f, 0.0f, 0.0f);
}

void qCEntityCpntCollisionVolumeFollowLinker::_OnContactGroup(const qSCollisionVolumeContactGroup& group)
{
    const auto* settings = static_cast<const qCEntityCpntCollisionVolumeFollowLinkerSettings*>(m_pSettings);
    if (!settings || m_bLinkedThisStep)
        return;
    bool under = false;
    for (const qSGhostContact& contact : group.m_vContacts)
        if (contact.m_v3Normal.m_fY < -settings->m_fSupportThreshold)
        {
            under = true;
            break;
        }
    const auto* ownerClass = static_cast<const qIMetaClass*>(group.m_apOtherUser[1]);
    if (!under || !group.m_apOtherUser[0] || !ownerClass || !ownerClass->IsKindOf(qCEntityCpntCollisionVolume::s_pMetaClass))
        return;
    qCEntity* support = static_cast<qIEntityCpnt*>(group.m_apOtherUser[0])->GetEntity();
    if (!support || support == m_pEntity)
        return;
    if (support != m_pFollowed)
    {
        if (m_pFollowed)
            Unlink();
        Link(support);
    }
    m_bLinkedThisStep = true;
}

void qCEntityCpntCollisionVolumeFollowLinker::Link(qCEntity* support)
{
    m_pFollowed = support;
    support->m_oMovedListeners.ConnectMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnSupportMoved>(this);
    support->m_vRotationListeners.Append(
        qCEntity::RotationListener::FromMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnSupportRotated>(this));
    support->m_oDespawnListeners.ConnectMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnSupportRemoved>(this);
    m_qFollowedRotation = support->GetRotation();
    PublishEntityValue(m_vLinkedListeners, qCEntityValueUnionArg(true));
}

void qCEntityCpntCollisionVolumeFollowLinker::Unlink()
{
    if (m_pFollowed)
    {
        m_pFollowed->m_oMovedListeners.RemoveMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnSupportMoved>(this);
        RemoveFirstDelegate(m_pFollowed->m_vRotationListeners,
                       qCEntity::RotationListener::FromMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnSupportRotated>(this));
        m_pFollowed->m_oDespawnListeners.RemoveMember<&qCEntityCpntCollisionVolumeFollowLinker::_OnSupportRemoved>(this);
    }
    PublishEntityValue(m_vLinkedListeners, qCEntityValueUnionArg(false));
    m_pFollowed = nullptr;
}

void qCEntityCpntCollisionVolumeFollowLinker::MoveOwn(const qCVec3& d)
{
    if (d != qCVec3(0.0f, 0.0f, 0.0f) && m_pEntity)
        m_pEntity->SetPosition(m_pEntity->GetPosition() + d, "CpntCollisionVolumeFollowLinker");
    PublishEntityValue(m_vMoveListeners, qCEntityValueUnionArg(d));
    m_bMovedThisStep = true;
    m_v3Accumulated = m_v3Accumulated + d;
}

void qCEntityCpntCollisionVolumeFollowLinker::_OnSupportMoved(const qCVec3& previous, const qCVec3& next)
{
    const qCVec3 d = next - previous;
    if (d == qCVec3(0.0f, 0.0f, 0.0f))
        return;
    MoveOwn(d);
}

void qCEntityCpntCollisionVolumeFollowLinker::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* view)
{
    const bool asked = (m_pSettings && m_pSettings->m_bDebugDraw) || (view && view->IsRequested());
    if (!renderer || !asked || !m_pFollowed || !m_pEntity)
        return;
    const qCVec3 at = m_pEntity->GetPosition();
    const qCVec3 axes[3] = {qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f)};
    const qCColor colours[3] = {qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor(0.0f, 1.0f, 0.0f, 1.0f),
                                qCColor(0.0f, 0.0f, 1.0f, 1.0f)};
    qSImDrawParams params = qSImDrawParams::GetDefault();
    for (u32 i = 0; i < 3; ++i)
    {
        params.m_oColor = colours[i];
        renderer->DrawLine(at, at + m_qFollowedRotation.Rotate(axes[i]), params);
    }
}

void qCEntityCpntCollisionVolumeFollowLinker::_OnSupportRotated(const qCQuaternion& rotation)
{
    if (!m_pFollowed || !m_pEntity)
        return;
    const qCVec3 up = rotation.Rotate(qCVec3(0.0f, 1.0f, 0.0f));
    if (!(up.GetSquaredNorm() > 3e-6f))
        return;
    const qCVec3 offset = m_pEntity->GetPosition() - m_pFollowed->GetPosition();
    qCVec3 local;
    m_qFollowedRotation.InverseRotateOffset(local, m_pEntity->GetPosition(), m_pFollowed->GetPosition());
    const qCVec3 d = rotation.Rotate(local) - offset;
    // Taken the short way round: a support turning across the seam of its yaw (170 to -170
    // degrees) turns by 20 degrees, and its rider with it, never by 340.
    f32 yaw = rotation.GetYaw() - m_qFollowedRotation.GetYaw();
    while (yaw > 3.14159265f)
        yaw -= 6.28318531f;
    while (yaw < -3.14159265f)
        yaw += 6.28318531f;
    if (std::fabs(yaw) <= kMaxFollowedYaw)
    {
        qCQuaternion turn;
        turn.SetFromAxisAngle(yaw, qCVec3(0.0f, 1.0f, 0.0f));
        turn.Normalize();
        qCQuaternion turned;
        turned.SetProduct(m_pEntity->GetRotation(), turn);
        m_pEntity->SetRotation(turned);
    }
    m_qFollowedRotation = rotation;
    if (d != qCVec3(0.0f, 0.0f, 0.0f))
        m_pEntity->SetPosition(m_pEntity->GetPosition() + d, "CpntCollisionVolumeFollowLinker");
    PublishEntityValue(m_vMoveListeners, qCEntityValueUnionArg(d));
    m_bMovedThisStep = true;
    m_v3Accumulated = m_v3Accumulated + d;
}

void qCEntityCpntCollisionVolumeFollowLinker::_OnSupportRemoved(qCEntity*)
{
    // Forgotten without notices: the support's lists go with it.
    m_pFollowed = nullptr;
}
