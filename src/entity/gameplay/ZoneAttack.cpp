/*
 * Damages the entities found in a set of navigation zones, on activation and then on each step
 * while the component stays in the step phase. The settings own the zones and convert several
 * older file layouts into the zone list; ResolveLinks turns each zone into component pointers.
 * _Attack traverses the zones and passes their nodes to _DamageNodes, which finds the owning
 * entities and sends the hits. The hit list is shared by these steps and decides who may be hit
 * again: once per activation, after a delay, or after leaving the zones.
 */
#include "entity/gameplay/ZoneAttack.h"

#include "entity/Entity.h"
#include "entity/Entity3dLocator.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/GpnQueries.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/DebugDrawFlags.h"

#include <algorithm>

namespace
{
void FillGpnAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Attack"_qs);
    metaClass->SetVersion(qCEntityGpnAttackSettings::kVersionMajor, qCEntityGpnAttackSettings::kVersionMinor);
}

void FillZoneAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Zone Attack"_qs);
    metaClass->SetVersion(qCEntityCpntZoneAttackSettings::kVersionMajor, qCEntityCpntZoneAttackSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}

// Copies the two ids alone; owner and required class stay as SetUpPickers left them on the
// receiving picker.
void CopyPickerName(qCEntityCpntPicker& to, const qCEntityCpntPicker& from)
{
    to.m_oMainId = from.m_oMainId;
    to.m_oAlternativeId = from.m_oAlternativeId;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityGpnAttackSettings, qISerializable, MetaClassOption_NoCopy, &FillGpnAttackSettings)
Q_META_CLASS_REGISTER(qCEntityCpntZoneAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillZoneAttackSettings)
Q_META_CLASS_REGISTER(qCEntityCpntZoneAttack, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// One zone

qCEntityGpnAttackSettings::qCEntityGpnAttackSettings()
{
    // There is no owner yet when a zone is created; AddAttack supplies it later.
    SetUpPickers(nullptr);
}

bool qCEntityGpnAttackSettings::Serialize(qISerializer& s)
{
    if (!s.SerializeObject(m_oDamageCpntPicker, "") || !s.SerializeObject(m_oTraverserCpntPicker, ""))
        return false;
    // Zones of minor 0 end after the two pickers above.
    return StoredMinor(s, *s_pMetaClass) < 1 || s.SerializeObject(m_oOnHitCpntPicker, "");
}

// Can be run repeatedly, since it just assigns: the constructor, AddAttack, LoadResources and
// UnloadResources all use it.
void qCEntityGpnAttackSettings::SetUpPickers(qIEntityCpntSettings* owner)
{
    m_oDamageCpntPicker.m_pOwner = owner;
    m_oDamageCpntPicker.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
    m_oDamageCpntPicker.m_bAcceptAny = true;
    m_oTraverserCpntPicker.m_pOwner = owner;
    // The traverser's settings class belongs to navigation, above this layer: found by its id.
    m_oTraverserCpntPicker.m_pRequiredClass = FindMetaClassById(qIEntityTraversalSource::kTraverserSettingsTypeId);
    m_oTraverserCpntPicker.m_bAcceptAny = true;
    // Gets an owner but no required class, unlike the two pickers above.
    m_oOnHitCpntPicker.m_pOwner = owner;
}

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntZoneAttackSettings::~qCEntityCpntZoneAttackSettings()
{
    ClearAttacks();
}

// Takes ownership: ClearAttacks deletes what is added here. Null is ignored, but duplicates are
// not looked for, so a zone must be passed once.
void qCEntityCpntZoneAttackSettings::AddAttack(qCEntityGpnAttackSettings* zone)
{
    if (!zone)
        return;
    zone->SetUpPickers(this);
    m_vAttacks.Append(zone);
}

void qCEntityCpntZoneAttackSettings::AdoptReadAttacks()
{
    // A file may hold null entries or name a zone twice, here or in other settings: each zone is
    // kept once, by its first reader, so that every zone is freed once.
    qCTVector<qCEntityGpnAttackSettings*> read;
    for (qCEntityGpnAttackSettings* zone : m_vAttacks)
    {
        // The order of first appearance is kept: a list of A, null, A, B becomes A, B.
        if (!zone || read.Contains(zone))
            continue;
        // The zone is left out without being deleted, because the settings that read it first will
        // free it.
        if (zone->m_pReadBy && zone->m_pReadBy != this)
        {
            qLogError("Gpn Zone Attack: a zone already belongs to other zone attack settings; not taken twice");
            continue;
        }
        read.Append(zone);
    }
    // Drops the pointers without freeing them. ClearAttacks would delete the zones that are about
    // to be added back.
    m_vAttacks.Clear();
    for (qCEntityGpnAttackSettings* zone : read)
    {
        zone->m_pReadBy = this;
        AddAttack(zone);
    }
}

void qCEntityCpntZoneAttackSettings::ClearAttacks()
{
    for (qCEntityGpnAttackSettings* zone : m_vAttacks)
        delete zone;
    m_vAttacks.Clear();
}

// Reads or writes the layout of the stored minor version. Fields are positional, so each condition
// has to match what that version held, and fields no longer kept must still be passed over. A step
// that fails ends the whole call with false.
bool qCEntityCpntZoneAttackSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Minor 3 alone stores the flag at this place.
    if (minor == 3 && !s.SerializeBool(m_bAutoDeactivate, ""))
        return false;
    if (!s.SerializeObject(m_oOnHitCpntPicker, ""))
        return false;
    if (minor >= 5 && !s.SerializeObject(m_oOnMissCpntPicker, ""))
        return false;
    if (minor >= 7 && !s.SerializeBool(m_bHitOncePerActivation, ""))
        return false;
    if (minor >= 8 && !s.SerializeObject(m_oRehitDelayPicker, ""))
        return false;
    if (minor <= 1)
    {
        // An old list of objects that nothing reads any more.
        qCTVector<qISerializable*> old;
        // When saving, the list is empty and an empty list is written. When reading, the objects
        // are freed before the result is checked, so a failed read does not leak those already in
        // the list.
        const bool read = SerializeVector(s, old);
        for (qISerializable* object : old)
            delete object;
        if (!read)
            return false;
    }
    if (minor <= 5)
    {
        // The single zone of older data: written from the first zone.
        qCEntityGpnAttackSettings* zone = new qCEntityGpnAttackSettings();
        if (saving && !m_vAttacks.IsEmpty())
        {
            CopyPickerName(zone->m_oDamageCpntPicker, m_vAttacks[0]->m_oDamageCpntPicker);
            CopyPickerName(zone->m_oTraverserCpntPicker, m_vAttacks[0]->m_oTraverserCpntPicker);
        }
        f32 dropped = 0.0f;
        // Minor 0 has the damage picker and a float that is dropped, minor 1 the damage picker
        // alone, and minors 2 to 5 the damage and traverser pickers.
        const bool ok = s.SerializeObject(zone->m_oDamageCpntPicker, "") &&
                        (minor != 0 || s.SerializeFloat(dropped, "")) &&
                        (minor < 2 || s.SerializeObject(zone->m_oTraverserCpntPicker, ""));
        // The current zones are replaced only after a complete read; on failure, or when saving,
        // the temporary zone is deleted instead.
        if (!saving && ok)
        {
            ClearAttacks();
            AddAttack(zone);
        }
        else
            delete zone;
        if (!ok)
            return false;
    }
    if (minor >= 6)
    {
        // While a failed load takes its objects back, the zones are its to free: the walk nulls them.
        if (!saving && !s.IsReleasing())
            ClearAttacks();
        const bool ok = SerializeVector(s, m_vAttacks);
        // Runs before the result is checked, so that after a failed read too the list holds no
        // nulls or repeats when the destructor frees it.
        if (!saving)
            AdoptReadAttacks();
        if (!ok)
            return false;
    }
    // The tail of the oldest layouts is read into locals and dropped. Saving such a layout writes
    // their initial values: false, zeros and default objects.
    if (minor <= 1)
    {
        bool flag = false;
        qCEntityCpntValuePicker picker;
        f32 values[4] = {};
        qCEntity3dNodeCpntLocatorSettings first, second;
        if (!s.SerializeBool(flag, "") || !s.SerializeObject(picker, ""))
            return false;
        for (f32& value : values)
            if (!s.SerializeFloat(value, ""))
                return false;
        if (!s.SerializeObject(first, "") || !s.SerializeObject(second, ""))
            return false;
    }
    return true;
}

bool qCEntityCpntZoneAttackSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Data stored under the former class name is taken over by this class; other records go to the
    // base.
    if (RenameLoadedClass(record, "qCEntityCpntSwipeAttackSettings"_qs, "qCEntityCpntZoneAttackSettings"_qs))
        return true;
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpntZoneAttackSettings::GetCpntMetaClass() const
{
    return qCEntityCpntZoneAttack::s_pMetaClass;
}

void qCEntityCpntZoneAttackSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oRehitDelayPicker.AcquireValueResources();
    // Sets this object as owner again and repeats the lookup of the traverser class by its id.
    for (qCEntityGpnAttackSettings* zone : m_vAttacks)
        zone->SetUpPickers(this);
}

void qCEntityCpntZoneAttackSettings::UnloadResources()
{
    m_oRehitDelayPicker.ReleaseValueResources();
    for (qCEntityGpnAttackSettings* zone : m_vAttacks)
        zone->SetUpPickers(this);
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

void qCEntityCpntZoneAttack::Uninit()
{
    _ClearHits();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntZoneAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntZoneAttackSettings* settings = GetAttackSettings();
    if (!settings)
        return;
    m_pOnHitCpnt = settings->m_oOnHitCpntPicker.Pick(m_pEntity);
    m_pOnMissCpnt = settings->m_oOnMissCpntPicker.Pick(m_pEntity);
    m_oRehitDelay.Bind(m_pEntity, settings->m_oRehitDelayPicker);
    // Entry i here belongs to zone i of the settings. Starting from fresh entries discards the
    // pointers of an earlier resolve.
    m_vAttacks.assign(settings->m_vAttacks.GetCount(), qCEntityGpnAttack());
    for (u32 i = 0; i < settings->m_vAttacks.GetCount(); ++i)
    {
        const qCEntityGpnAttackSettings* zone = settings->m_vAttacks[i];
        qCEntityGpnAttack& attack = m_vAttacks[i];
        // The cast relies on the class passed to PickOfType. A zone left without a damage or
        // traverser component is skipped later by _Attack.
        attack.m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
            zone->m_oDamageCpntPicker.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
        attack.m_pTraverserCpnt = PickGpnTraverser(m_pEntity, zone->m_oTraverserCpntPicker);
        attack.m_pOnHitCpnt = zone->m_oOnHitCpntPicker.Pick(m_pEntity);
    }
}

void qCEntityCpntZoneAttack::UnresolveLinks()
{
    m_vAttacks.clear();
    m_vAttacks.shrink_to_fit();
    m_oRehitDelay.Unbind();
    m_pOnHitCpnt = m_pOnMissCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntZoneAttack::GetValueListeners(u32 valueId)
{
    // The base is asked first, so an id it knows takes precedence over the two below.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    if (valueId == kHitPositionValueId)
        return &m_vHitPositionListeners;
    if (valueId == kHitNormalValueId)
        return &m_vHitNormalListeners;
    return nullptr;
}

void qCEntityCpntZoneAttack::OnActivate()
{
    // Emptied before the first attack, so entities hit during an earlier activation can be hit
    // again.
    _ClearHits();
    _Attack(true);
    // With auto-deactivate set, the attack above is the only one. The registration check avoids
    // joining twice when activated again without a deactivation.
    if (!(m_pSettings && m_pSettings->m_bAutoDeactivate) && !IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntZoneAttack::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntZoneAttack::StepUpdate(const qSTime& time)
{
    const qCEntityCpntZoneAttackSettings* settings = GetAttackSettings();
    if (!settings)
        return;
    const f32 delay = m_oRehitDelay.GetFloat();
    // Ageing applies to a positive delay alone. A delay of 0 is handled at the end of _Attack, and
    // with one hit per activation the entries simply stay.
    if (!settings->m_bHitOncePerActivation && delay > 0.0f)
    {
        for (qCZoneAttackUniqHittable& hit : m_oHitList)
            hit.m_fTime += time.m_fElapsed;
        // Expired entries go before the attack below, so an entity can be hit again in this same
        // step. With a delay of 0.5 and steps of 0.25, an entity that stays is hit on every second
        // step.
        std::erase_if(m_oHitList, [delay](const qCZoneAttackUniqHittable& hit) { return hit.m_fTime >= delay; });
    }
    _Attack(false);
}

void qCEntityCpntZoneAttack::_Attack(bool onActivation)
{
    const qCEntityCpntZoneAttackSettings* settings = GetAttackSettings();
    if (!settings || !m_pEntity)
        return;
    std::vector<qCEntity*> newHits;
    bool found = false;
    // A copy: a receiver of the hits may unresolve this component's links.
    const std::vector<qCEntityGpnAttack> attacks = m_vAttacks;
    for (const qCEntityGpnAttack& attack : attacks)
    {
        if (!attack.m_pTraverserCpnt || !attack.m_pDamageCpnt)
            continue;
        qCTVector<qCGpn*> nodes;
        attack.m_pTraverserCpnt->TraverseGpn(nodes);
        // A traversal without nodes is a miss for this zone. One that returns nodes counts as
        // found and activates the zone's on-hit component, even if no node has an owner or the
        // owners were hit before.
        if (nodes.IsEmpty())
            continue;
        qCMatrix4 frame = qCMatrix4::Identity;
        // The frame gives the origin from which contacts are computed: the locator's matrix if
        // there is one, else the transform of the traverser's entity, else identity.
        if (attack.m_pTraverserCpnt->IsFramedByLocator())
            frame = attack.m_pTraverserCpnt->GetLocatorMatrix();
        else if (auto* cpnt = dynamic_cast<qIEntityCpnt*>(attack.m_pTraverserCpnt); cpnt && cpnt->GetEntity())
        {
            frame.SetRotationFromQuaternion(cpnt->GetEntity()->GetRotation());
            frame.SetTranslation(cpnt->GetEntity()->GetPosition());
        }
        // One list collects the entities of all zones in this pass. It is needed just for the
        // rebuild below, hence null when hits are once per activation.
        _DamageNodes(frame, nodes, attack.m_pDamageCpnt, settings->m_bHitOncePerActivation ? nullptr : &newHits);
        if (attack.m_pOnHitCpnt)
            attack.m_pOnHitCpnt->Activate();
        found = true;
    }
    // An entity that stays inside remains listed and is not hit again. Once it is absent for a
    // pass it drops out, and its return counts as a new hit.
    if (!settings->m_bHitOncePerActivation && m_oRehitDelay.GetFloat() == 0.0f)
    {
        // The list holds exactly the entities standing in some zone now.
        _ClearHits();
        for (qCEntity* entity : newHits)
            _AddHit(entity);
    }
    // Later steps that find nothing do not count as a miss.
    if (onActivation && !found && m_pOnMissCpnt)
        m_pOnMissCpnt->Activate();
}

void qCEntityCpntZoneAttack::_DamageNodes(const qCMatrix4& frame, const qCTVector<qCGpn*>& nodes,
                                          qCEntityCpntBasicDamage* damageCpnt, std::vector<qCEntity*>* newHits)
{
    // One damage object serves the whole call, while feedback is made anew for each target. Both
    // are deleted here, so a receiver must not keep the pointers from the event.
    qCBasicDamage* damage = damageCpnt->CreateDamage();
    const qCVec3 origin = frame.GetTranslation();
    for (const qCGpn* node : nodes)
    {
        qCEntity* target = node ? FindGpnOwnerEntity(*node) : nullptr;
        if (!target)
            continue;
        // Noted before the hit check, because entities hit earlier still count as present.
        // Otherwise one standing in a zone with delay 0 would be missing from the rebuilt list and
        // be hit again on the step after.
        if (newHits && std::find(newHits->begin(), newHits->end(), target) == newHits->end())
            newHits->push_back(target);
        // This also stops a second hit when several nodes belong to the same entity.
        if (_FindHit(target))
            continue;
        _AddHit(target);
        qCVec3 point, normal;
        ComputeGpnContact(node->m_v3Position, node->m_fRadius, origin, point, normal);
        // Both values are published before the on-hit component is activated, so listeners already
        // have this hit's contact when it starts.
        PublishEntityValue(m_vHitPositionListeners, qCEntityValueUnionArg(point));
        PublishEntityValue(m_vHitNormalListeners, qCEntityValueUnionArg(normal));
        if (m_pOnHitCpnt)
            m_pOnHitCpnt->Activate();
        qCBasicDamageFeedback* feedback = damageCpnt->CreateFeedback();
        qSEntityHitEvent event;
        event.m_pDamage = damage;
        event.m_pFeedback = feedback;
        event.m_pSource = this;
        event.m_v3Position = point;
        event.m_v3AttackDirection = normal;
        event.m_oAttackTransform = frame;
        SendEntityHit(*target, event);
        // The feedback is applied after the target has received the event and before it is
        // deleted.
        damageCpnt->ApplyFeedback(target, event);
        damageCpnt->DeleteFeedback(feedback);
    }
    damageCpnt->DeleteDamage(damage);
}

// Does not look for an existing entry; the callers do, through _FindHit or the duplicate check on
// the new hits. The time starts at 0 for the delay in StepUpdate.
void qCEntityCpntZoneAttack::_AddHit(qCEntity* entity)
{
    m_oHitList.insert(m_oHitList.begin(), qCZoneAttackUniqHittable{entity, 0.0f});
}

qCZoneAttackUniqHittable* qCEntityCpntZoneAttack::_FindHit(const qCEntity* entity)
{
    for (qCZoneAttackUniqHittable& hit : m_oHitList)
        if (hit.m_pEntity == entity)
            return &hit;
    return nullptr;
}

void qCEntityCpntZoneAttack::_RemoveHit(const qCEntity* entity)
{
    // An entity taken out here can be hit by the next attack without waiting for the delay.
    std::erase_if(m_oHitList, [entity](const qCZoneAttackUniqHittable& hit) { return hit.m_pEntity == entity; });
}

void qCEntityCpntZoneAttack::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer || !m_pSettings)
        return;
    const bool asked = m_pSettings->m_bDebugDraw || (params && params->IsRequested());
    const qCDebugDrawFlagsMgr* flags = qCDebugDrawFlagsMgr::GetInstance();
    for (const qCEntityGpnAttack& attack : m_vAttacks)
    {
        if (!attack.m_pTraverserCpnt)
            continue;
        const u32 flag = attack.m_pTraverserCpnt->GetDebugDrawFlagId();
        // A request draws the zones even while the component is inactive; the traverser's own flag
        // works only while it is active, and an id of 0 means there is no flag to test.
        if (asked || (IsActive() && flag != 0 && flags && flags->IsFlagActive(flag)))
            attack.m_pTraverserCpnt->DebugDrawTraversals(renderer, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    }
}
