/*
 * Serializes the vacuum's settings and runs the tool each frame from PostUpdate, which works on
 * the input that Use last stored. A frame refreshes the muzzle, aims or stops aiming, holds the
 * newest item at the muzzle when no more fits, then either shoots one item or hands negative input
 * to Suck. Adding, removing and losing items end in PublishInventory, so the counter label, the
 * listeners and the scene's global count follow the list. The inventory, the locked target and the
 * anchor are raw entity links, each backed by a left-scene listener that must be removed whenever
 * the link is dropped. Links and bound values come from ResolveLinks, while the post-update
 * registration follows the persistent data binding.
 */
#include "game/player/TkVacuum.h"

#include "entity/Entity.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/GpnQueries.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkToolTargets.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
void FillVacuumSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Vacuum"_qs);
    metaClass->SetVersion(qCTkEntityCpntVacuumSettings::kVersionMajor, qCTkEntityCpntVacuumSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Returns the fallback when the squared length is 3e-6 or less, that is a length under about
// 0.0017, so a near-zero vector never reaches the division. Callers choose a fallback that suits
// them: Aim passes the former direction, HoldLastAtMuzzle passes the unit axes.
qCVec3 Normalised(const qCVec3& v, const qCVec3& fallback)
{
    const f32 squared = v.Dot(v);
    return squared > 3e-6f ? v * (1.0f / std::sqrt(squared)) : fallback;
}

// One entry of a traversal: the node's point and its owner entity.
struct STraversalEntry
{
    qCVec3 m_v3Point;
    qCEntity* m_pEntity = nullptr;
};

// Appends to out without clearing it, and a null traverser adds nothing, so a picker that resolved
// to no traverser just gives an empty result. An entry's entity may be null; both Suck and Aim
// test for that.
void RunTraversal(qIEntityGpnTraverserCpnt* traverser, qCTVector<STraversalEntry>& out)
{
    if (!traverser)
        return;
    qCTVector<qCGpn*> nodes;
    traverser->TraverseGpn(nodes);
    for (qCGpn* node : nodes)
        if (node)
            out.Append(STraversalEntry{node->m_v3Position, FindGpnOwnerEntity(*node)});
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntVacuumSettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy,
                      &FillVacuumSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntVacuum, qITkEntityCpntAbility, MetaClassOption_None, nullptr)

qCTkEntityCpntVacuumSettings::qCTkEntityCpntVacuumSettings()
    : m_oCapacityValuePicker(this, TkIntValue(8), true), m_oFactorValuePicker(this, TkFloatValue(1.0f), true)
{
    m_oCurve.ResetToLinear();
}

// The order of the calls is the stored layout, so a new field needs a higher minor version and its
// own test on v. A field missing from an older layout keeps its constructed value: a version 11
// layout leaves the capacity picker at its default of 8.
bool qCTkEntityCpntVacuumSettings::Serialize(qISerializer& s)
{
    if (!qITkEntityCpntAbilitySettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Fields older layouts kept and nothing reads any more go through scratch values.
    u32 scratchU32 = 0;
    f32 scratch = 0.0f;
    bool scratchBool = false;
    if (v <= 11 && !s.SerializeUInt(scratchU32, ""))
        return false;
    if (!s.SerializeObject(m_oSuctionTraverserPicker, "") || !s.SerializeFloat(m_fDistance, "") ||
        !m_oCurve.Serialize(s) || !s.SerializeFloat(m_fSuctionRange, ""))
        return false;
    // These retired fields must still be consumed, or the reads after them would start at the
    // wrong place. Version 2 has three floats here, version 3 has one, versions 4 and 5 have a
    // float and a bool, and version 6 onwards has none.
    if (((v <= 2 && !s.SerializeFloat(scratch, "")) || (v <= 5 && !s.SerializeFloat(scratch, "")) ||
                    (v <= 2 && !s.SerializeFloat(scratch, "")) ||
                    ((v == 4 || v == 5) && !s.SerializeBool(scratchBool, ""))))
        return false;
    if (v >= 5 && !s.SerializeFloat(m_fShootDelay, ""))
        return false;
    if (v >= 7 && (!s.SerializeObject(m_oLoadedCpntPicker, "") || !s.SerializeObject(m_oCatchCpntPicker, "") ||
                   !s.SerializeObject(m_oShootCpntPicker, "")))
        return false;
    // Only versions 7 and 8 carry these two floats, and they sit between the shoot picker and the
    // target traverser picker.
    if ((v == 7 || v == 8) && (!s.SerializeFloat(scratch, "") || !s.SerializeFloat(scratch, "")))
        return false;
    return (v < 8 || s.SerializeObject(m_oTargetTraverserPicker, "")) &&
           (v < 10 || s.SerializeObject(m_oAimCpntPicker, "")) && (v < 11 || s.SerializeObject(m_oGameUiPicker, "")) &&
           (v < 12 || s.SerializeObject(m_oCapacityValuePicker, "")) &&
           (v < 13 || s.SerializeObject(m_oFactorValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntVacuumSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntVacuum::s_pMetaClass;
}

void qCTkEntityCpntVacuumSettings::LoadResources(qCEntitySettings* owner)
{
    qITkEntityCpntAbilitySettings::LoadResources(owner);
    // The seven component pickers only need their owner set; the two value pickers hold resources
    // of their own and are acquired separately below.
    for (qCEntityCpntPicker* picker : {&m_oSuctionTraverserPicker, &m_oLoadedCpntPicker, &m_oCatchCpntPicker,
                                       &m_oShootCpntPicker, &m_oTargetTraverserPicker, &m_oAimCpntPicker,
                                       &m_oGameUiPicker})
        picker->m_pOwner = this;
    m_oCapacityValuePicker.AcquireValueResources();
    m_oFactorValuePicker.AcquireValueResources();
}

// Mirrors LoadResources backwards, with the base class last. Each value picker acquired there has
// its release here, so a new one must be added to both.
void qCTkEntityCpntVacuumSettings::UnloadResources()
{
    m_oFactorValuePicker.ReleaseValueResources();
    m_oCapacityValuePicker.ReleaseValueResources();
    qITkEntityCpntAbilitySettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntVacuum::~qCTkEntityCpntVacuum()
{
    // The listeners hold a pointer to this vacuum, so each one must go before the object does, or
    // an entity leaving later would call into freed memory.
    for (qCTkEntityCpntAspirable* aspirable : m_vpInventory)
        if (aspirable && aspirable->GetEntity())
            aspirable->GetEntity()->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnStoredEntityLeft>(this);
    if (m_pLockedTarget)
        m_pLockedTarget->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnLockedTargetLeft>(this);
    ClearAnchor();
}

void qCTkEntityCpntVacuum::ResolveLinks()
{
    qITkEntityCpntAbility::ResolveLinks();
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    // Without settings or an entity the links stay as they are, null after construction or
    // UnresolveLinks, and the code that uses them tests for null.
    if (!settings || !m_pEntity)
        return;
    m_pSuctionTraverser = PickGpnTraverser(m_pEntity, settings->m_oSuctionTraverserPicker);
    m_pTargetTraverser = PickGpnTraverser(m_pEntity, settings->m_oTargetTraverserPicker);
    m_pLoadedCpnt = settings->m_oLoadedCpntPicker.Pick(m_pEntity);
    m_pCatchCpnt = settings->m_oCatchCpntPicker.Pick(m_pEntity);
    m_pShootCpnt = settings->m_oShootCpntPicker.Pick(m_pEntity);
    m_pAimCpnt = settings->m_oAimCpntPicker.Pick(m_pEntity);
    // The static cast relies on PickOfType being asked for the game UI class.
    m_pGameUi = static_cast<qCEntityCpntGameUi*>(
        settings->m_oGameUiPicker.PickOfType(m_pEntity, qCEntityCpntGameUi::GetStaticMetaClass()));
    m_oCapacity.Bind(m_pEntity, settings->m_oCapacityValuePicker);
    m_oFactor.Bind(m_pEntity, settings->m_oFactorValuePicker);
}

void qCTkEntityCpntVacuum::UnresolveLinks()
{
    m_pSuctionTraverser = m_pTargetTraverser = nullptr;
    m_pLoadedCpnt = m_pCatchCpnt = m_pShootCpnt = m_pAimCpnt = nullptr;
    m_pGameUi = nullptr;
    m_oCapacity.Unbind();
    m_oFactor.Unbind();
    qITkEntityCpntAbility::UnresolveLinks();
}

void qCTkEntityCpntVacuum::BindPersistentData()
{
    qITkEntityCpntAbility::BindPersistentData();
    RegisterPostUpdate(kPostUpdatePriority);
    m_bInPostUpdate = true;
}

void qCTkEntityCpntVacuum::UnbindPersistentData()
{
    ReleaseAll();
    // The flag pairs the registration with its removal, so unbinding without an earlier bind does
    // not unregister anything. Items are released first, while the base class is still bound.
    if (m_bInPostUpdate)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bInPostUpdate = false;
    qITkEntityCpntAbility::UnbindPersistentData();
}

void qCTkEntityCpntVacuum::OnActivate()
{
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    const f32 now = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    // The gate lies one delay after activation, and PostUpdate asks for more than a further delay
    // beyond it. Activated at 10.0 with a delay of 0.1, the gate is 10.1 and a shot needs a time
    // past 10.2.
    m_fShootGateTime = now + (settings ? settings->m_fShootDelay : 0.1f);
    m_bCaughtLatch = false;
}

qCEntityValueListeners* qCTkEntityCpntVacuum::GetValueListeners(u32 valueId)
{
    // The position of an id here is its index in m_avListeners, and the publishing code uses those
    // indices as bare numbers. Reordering this table alone would send values to the wrong
    // listeners: Aim, for example, publishes the aiming state to index 7.
    static constexpr u32 kIds[9] = {kCountValueId,        kFullValueId,      kBlockingValueId,
                                    kShotTargetValueId,   kAimTargetValueId, kAimDirectionValueId,
                                    kAimValidValueId,     kAimingValueId,    kLockedValueId};
    for (u32 i = 0; i < 9; ++i)
        if (kIds[i] == valueId)
            return &m_avListeners[i];
    return qITkEntityCpntAbility::GetValueListeners(valueId);
}

u32 qCTkEntityCpntVacuum::GetCount() const
{
    // A negative capacity counts as 0, as the cast to unsigned would otherwise turn -1 into a huge
    // limit. Ten listed items with a capacity of 8 give 8.
    const i32 capacity = std::max(GetCapacity(), 0);
    return std::min(m_vpInventory.GetCount(), static_cast<u32>(capacity));
}

bool qCTkEntityCpntVacuum::IsFull() const
{
    // Compared in 64 bits so that a negative capacity stays negative. With a capacity of 0 or less
    // the vacuum is full even while empty, so it catches nothing.
    return static_cast<i64>(GetCount()) >= GetCapacity();
}

// One heavy item has the same effect as a full inventory: PostUpdate stops the suction and Suck
// catches nothing more, however many places are left.
bool qCTkEntityCpntVacuum::HasBlockingItem() const
{
    for (const qCTkEntityCpntAspirable* aspirable : m_vpInventory)
        if (aspirable && aspirable->IsHeavy())
            return true;
    return false;
}

// Must run after each change to the list, since the listeners and the global value are not
// refreshed anywhere else.
void qCTkEntityCpntVacuum::PublishInventory()
{
    UpdateCounterUi();
    const qCEntityValueUnion count = TkIntValue(static_cast<i32>(GetCount()));
    TkPublish(m_avListeners[0], count);
    TkPublish(m_avListeners[1], TkBoolValue(IsFull()));
    TkPublish(m_avListeners[2], TkBoolValue(HasBlockingItem()));
    if (m_pEntity)
        if (auto* globals = GetGlobalValueContext(m_pEntity->GetScene()))
            globals->SetValue(kGlobalCountValueId, count);
}

void qCTkEntityCpntVacuum::UpdateCounterUi()
{
    // The text and the full flag are set before the UI is looked up, so GetCounterText and
    // IsCounterFull are right even without a label or HUD. A u32 has at most ten digits, which
    // fits the 16 characters.
    std::snprintf(m_acCounterText, sizeof(m_acCounterText), "%u", GetCount());
    m_bCounterFull = IsFull() || HasBlockingItem();
    // The counter is the "VACUUM_COUNTER" label of the vacuum's own game UI, written while the
    // scene has its HUD (whose settings give the colours).
    qCUIWindow* root = m_pGameUi ? m_pGameUi->GetRootWindow() : nullptr;
    qCUIWindow* label = root ? root->FindDescendantOfKind(qCTString<>(kCounterLabelName), qCUILabel::GetStaticMetaClass())
                             : nullptr;
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (!label || !scene || !scene->GetHud().IsInitialised())
        return;
    scene->SetInventoryEmpty(GetCount() == 0);
    // An emptied tool shows its gauge again.
    if (GetCount() == 0)
        scene->GetHud().RestartAmmoShowTimer();
    label->SetText(qCTString<>(m_acCounterText));
    label->SetTextColor(scene->GetHud().GetStyleTextColour(m_bCounterFull));
    qLogInfo("Vacuum: %s shows \"%s\"%s", kCounterLabelName, m_acCounterText, m_bCounterFull ? " (full)" : "");
}

bool qCTkEntityCpntVacuum::AddToInventory(qCTkEntityCpntAspirable* aspirable)
{
    // The inventory may hold more than the capacity (the published count is clamped), but one
    // object listed twice would be thrown twice and stay listed while it flies.
    if (!aspirable || m_vpInventory.Contains(aspirable))
        return false;
    m_vpInventory.Append(aspirable);
    // The inventory holds plain pointers, so this listener is what takes an item off the list when
    // its entity leaves the scene some other way.
    if (qCEntity* entity = aspirable->GetEntity())
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntVacuum::OnStoredEntityLeft>(this);
    PublishInventory();
    return true;
}

void qCTkEntityCpntVacuum::RemoveFromInventory(qCTkEntityCpntAspirable* aspirable)
{
    if (!aspirable)
        return;
    m_vpInventory.Remove(aspirable);
    if (qCEntity* entity = aspirable->GetEntity())
    {
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnStoredEntityLeft>(this);
        // Puts the entity 0.1 in front of the muzzle: from (0, 1, 0) aiming along (0, 0, 1) it
        // lands at (0, 1, 0.1). This happens whether or not the aspirable was listed, which is why
        // LetGo checks Holds first.
        entity->SetPosition(m_v3Muzzle + m_v3AimDirection * 0.1f, "Vacuum");
    }
    PublishInventory();
}

void qCTkEntityCpntVacuum::ShootItem(qCTkEntityCpntAspirable* aspirable)
{
    if (!aspirable)
        return;
    // Removal comes before the throw so that the item starts from just in front of the muzzle and
    // is no longer listed while it flies.
    RemoveFromInventory(aspirable);
    aspirable->Throw(this);
    TkPublish(m_avListeners[3], qCEntityValueUnion(m_v3AimTarget));
    if (m_pShootCpnt)
        m_pShootCpnt->Activate();
    // Clearing this lets HoldLastAtMuzzle activate the loaded component again for the next item it
    // holds.
    m_bLoaded = false;
}

void qCTkEntityCpntVacuum::ReleaseAll()
{
    while (!m_vpInventory.IsEmpty())
    {
        qCTkEntityCpntAspirable* aspirable = m_vpInventory[m_vpInventory.GetCount() - 1];
        // The entity is read before the removal and notified after it, when the item is already
        // off the list and placed at the muzzle.
        qCEntity* entity = aspirable ? aspirable->GetEntity() : nullptr;
        RemoveFromInventory(aspirable);
        // A null entry cannot be removed by value: drop it by place so the loop ends.
        if (!m_vpInventory.IsEmpty() && m_vpInventory[m_vpInventory.GetCount() - 1] == aspirable)
            m_vpInventory.RemoveAt(m_vpInventory.GetCount() - 1);
        if (entity)
            entity->QueueDeferredNotify();
    }
    m_bLoaded = false;
    // Published once more because a null entry is dropped by place, without going through the
    // publishing in RemoveFromInventory.
    PublishInventory();
}

void qCTkEntityCpntVacuum::EjectFlaggedItems()
{
    // Walks backwards because ShootItem shrinks the list, and tests the index again because a shot
    // also activates a component and throws the item. With A, B and C listed and A and C flagged,
    // C is shot, then A, and B stays.
    for (u32 i = m_vpInventory.GetCount(); i-- > 0;)
        if (i < m_vpInventory.GetCount() && m_vpInventory[i] && m_vpInventory[i]->IsReleasedOnStop())
            ShootItem(m_vpInventory[i]);
}

void qCTkEntityCpntVacuum::OnStoredEntityLeft(qCEntity* entity)
{
    if (!entity)
        return;
    entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnStoredEntityLeft>(this);
    // Removes the entries directly instead of through RemoveFromInventory, which would move the
    // leaving entity to the muzzle. Going backwards keeps RemoveAt from skipping an entry.
    for (u32 i = m_vpInventory.GetCount(); i-- > 0;)
        if (m_vpInventory[i] && m_vpInventory[i]->GetEntity() == entity)
            m_vpInventory.RemoveAt(i);
    if (m_vpInventory.IsEmpty())
        m_bLoaded = false;
    PublishInventory();
}

void qCTkEntityCpntVacuum::SetLockedTarget(qCEntity* entity)
{
    // The old listener goes before the new one is added, so locking the same entity again still
    // leaves a single connection.
    if (m_pLockedTarget)
        m_pLockedTarget->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnLockedTargetLeft>(this);
    m_pLockedTarget = entity;
    if (entity)
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntVacuum::OnLockedTargetLeft>(this);
    TkPublish(m_avListeners[8], TkBoolValue(entity != nullptr));
}

void qCTkEntityCpntVacuum::ClearLockedTarget()
{
    // The test keeps a clear without a lock from publishing an unlocked value again.
    if (m_pLockedTarget)
        SetLockedTarget(nullptr);
}

bool qCTkEntityCpntVacuum::Holds(const qCTkEntityCpntAspirable* aspirable) const
{
    // The cast only matches the list's element type; the aspirable is looked up, not changed.
    return aspirable && m_vpInventory.Contains(const_cast<qCTkEntityCpntAspirable*>(aspirable));
}

void qCTkEntityCpntVacuum::LetGo(qCTkEntityCpntAspirable* aspirable)
{
    if (!Holds(aspirable))
        return;
    RemoveFromInventory(aspirable);
    aspirable->Drop();
    // The loaded state survives while other items remain, unlike in ShootItem, which resets it for
    // each shot.
    if (IsEmpty())
        m_bLoaded = false;
}

void qCTkEntityCpntVacuum::SetAnchor(qCEntity* entity)
{
    if (entity == m_pAnchor)
        return;
    ClearAnchor();
    m_pAnchor = entity;
    if (m_pAnchor)
        m_pAnchor->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntVacuum::OnAnchorLeft>(this);
}

void qCTkEntityCpntVacuum::ClearAnchor()
{
    if (m_pAnchor)
        m_pAnchor->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnAnchorLeft>(this);
    m_pAnchor = nullptr;
}

void qCTkEntityCpntVacuum::OnAnchorLeft(qCEntity* entity)
{
    // Only the current anchor is dropped, so a notice about any other entity leaves the link
    // alone.
    if (entity == m_pAnchor)
        ClearAnchor();
}

void qCTkEntityCpntVacuum::OnLockedTargetLeft(qCEntity* entity)
{
    if (entity == m_pLockedTarget)
        ClearLockedTarget();
}

// Must be called with at least one item listed, as PostUpdate does, because the first entry is
// read without a test. A locked target takes precedence, and the traverser is not run while there
// is one.
void qCTkEntityCpntVacuum::Aim()
{
    qCEntity* target = nullptr;
    qCVec3 point(0.0f, 0.0f, 0.0f);
    bool hasPoint = false;
    if (m_pLockedTarget)
    {
        target = m_pLockedTarget;
        // A locked target is aimed at through its point-network node when it has one.
        if (const auto* node = static_cast<const qCEntityCpntGpn*>(target->FindCpnt(qCEntityCpntGpn::s_pMetaClass)))
        {
            point = node->GetGpn().m_v3Position;
            hasPoint = true;
        }
    }
    else
    {
        qCTVector<STraversalEntry> found;
        RunTraversal(m_pTargetTraverser, found);
        if (!found.IsEmpty())
        {
            if (m_uTargetIndex >= found.GetCount())
                m_uTargetIndex = 0;
            target = found[m_uTargetIndex].m_pEntity;
            point = found[m_uTargetIndex].m_v3Point;
            hasPoint = true;
        }
    }
    // Also reached when the chosen entry has a point but no owner entity. The direction then falls
    // back to the entity's own forward axis, so items still leave the muzzle in a sensible
    // direction.
    if (!target)
    {
        m_v3AimDirection = m_pEntity ? m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)) : m_v3AimDirection;
        qIEntityCpnt::DeactivateCpnt(this, m_pAimCpnt);
        TkPublish(m_avListeners[7], TkBoolValue(false));
        return;
    }
    auto* targetable = static_cast<qCTkEntityCpntTargetable*>(target->FindCpnt(qCTkEntityCpntTargetable::s_pMetaClass));
    if (!targetable)
        return;
    // A restricted target is accepted only when the oldest item, not the newest one that would be
    // shot, is a key object.
    const qCTkEntityCpntAspirable* first = m_vpInventory[0];
    if (targetable->IsRestricted() && !(first && first->IsKeyObject()))
        return;
    targetable->SetTargeted();
    m_v3AimTarget = hasPoint ? point : target->GetPosition();
    // A target right at the muzzle gives no direction, so the former one is kept.
    m_v3AimDirection = Normalised(m_v3AimTarget - m_v3Muzzle, m_v3AimDirection);
    // The filter is asked after the target and direction are set, so it can read this frame's aim
    // from the vacuum. Its answer is only published: the aim component is activated and the aim
    // values go out even when it says no.
    const bool valid = !m_pAimFilter || m_pAimFilter(m_pAimFilterContext, *this);
    TkPublish(m_avListeners[6], TkBoolValue(valid));
    if (m_pAimCpnt)
        m_pAimCpnt->Activate();
    TkPublish(m_avListeners[4], qCEntityValueUnion(m_v3AimTarget));
    TkPublish(m_avListeners[5], qCEntityValueUnion(m_v3AimDirection));
    TkPublish(m_avListeners[7], TkBoolValue(true));
}

void qCTkEntityCpntVacuum::HoldLastAtMuzzle()
{
    qCTkEntityCpntAspirable* last = m_vpInventory.IsEmpty() ? nullptr : m_vpInventory[m_vpInventory.GetCount() - 1];
    if (!last || !last->GetEntity() || last->GetState() != qCTkEntityCpntAspirable::State_InInventory)
        return;
    // Runs once per loading, because m_bLoaded is set at the end of this method and stays set
    // until an item is shot or the list empties.
    if (!m_bLoaded && m_pLoadedCpnt)
        m_pLoadedCpnt->Activate();
    qCMatrix4 locator;
    GetBarrelMatrix(locator);
    qCQuaternion locatorRotation;
    // Each row is normalised so that a scaled locator still gives a pure rotation, and a collapsed
    // row falls back to its own axis.
    locatorRotation.SetFromRotationRows(Normalised(locator.GetRow(0), qCVec3(1.0f, 0.0f, 0.0f)),
                                        Normalised(locator.GetRow(1), qCVec3(0.0f, 1.0f, 0.0f)),
                                        Normalised(locator.GetRow(2), qCVec3(0.0f, 0.0f, 1.0f)));
    qCQuaternion hold;
    qCVec3 holdOffset;
    last->GetHoldTransform(hold, holdOffset);
    qCQuaternion rotation;
    rotation.SetProduct(hold, locatorRotation);
    last->GetEntity()->SetRotation(rotation);
    // The hold offset is turned by the barrel's rotation, so it is given in the barrel's space and
    // follows the tool as it turns.
    last->GetEntity()->SetPosition(m_v3Muzzle + locatorRotation.Rotate(holdOffset), "Vacuum");
    m_bLoaded = true;
}

void qCTkEntityCpntVacuum::Suck(f32 input, f32 dt)
{
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    const f32 range = settings ? settings->m_fSuctionRange : 3.0f;
    qCTVector<STraversalEntry> found;
    RunTraversal(m_pSuctionTraverser, found);
    for (const STraversalEntry& entry : found)
    {
        if (!entry.m_pEntity)
            continue;
        auto* aspirable = static_cast<qCTkEntityCpntAspirable*>(
            entry.m_pEntity->FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass));
        if (!aspirable)
            continue;
        const qCVec3 offset = entry.m_pEntity->GetPosition() - m_v3Muzzle;
        const f32 squared = offset.Dot(offset);
        const f32 radius = aspirable->GetCatchRadius();
        bool caught = false;
        // Tested again for each entry, because a catch earlier in this loop may have filled the
        // inventory or added a heavy item.
        if (!IsFull() && !HasBlockingItem())
        {
            // An anchored object that is held while aspirated is caught once it has been aspirated
            // enough; others are caught when they come nearer than their catch radius.
            const bool timed = aspirable->IsAnchored() && aspirable->IsHeldWhileAspirated();
            caught = timed ? aspirable->IsAspiratedEnough() : squared < radius * radius;
        }
        if (!caught)
        {
            if (aspirable->IsAnchored() && aspirable->IsHeldWhileAspirated())
                aspirable->Aspirate(dt, squared);
            else
            {
                const f32 distance = std::sqrt(squared);
                // The pull fades linearly with distance: with a range of 3 and an input of -1, an
                // object at 1.5 gets -0.5, and one at 3 or beyond gets no pull. A range of 0 gives
                // a share of 1, so no pull and no division by zero.
                const f32 share = range > 0.0f ? std::clamp(distance / range, 0.0f, 1.0f) : 1.0f;
                aspirable->Pull(this, (1.0f - share) * input);
            }
            continue;
        }
        // A held item can still be found by the traverser near the muzzle, and must not be caught
        // a second time.
        if (m_vpInventory.Contains(aspirable))
            continue;
        const u32 slots = aspirable->GetInventorySlots();
        const i64 room = static_cast<i64>(GetCapacity()) - static_cast<i64>(GetCount());
        // With a capacity of 8 and a count of 6 there is room for 2, so an item of 3 slots is
        // passed over. An empty vacuum takes it whatever its size, or an item larger than the
        // capacity could never be caught.
        if (static_cast<i64>(slots) > room && !IsEmpty())
            continue;
        // An item of zero slots is caught without being listed, so it does not count and cannot be
        // shot later.
        if (slots != 0 && !AddToInventory(aspirable))
            continue;
        // The fullness is worked out after the item was added, so the item that fills the vacuum,
        // or a heavy one, is itself caught with true.
        aspirable->Catch(this, IsFull() || HasBlockingItem());
        m_bCaughtLatch = true;
        if (m_pCatchCpnt)
            m_pCatchCpnt->Activate();
    }
}

void qCTkEntityCpntVacuum::PostUpdate(const qSTime& time)
{
    if (!m_pEntity || !m_oLocator.IsBound())
        return;
    qCMatrix4 locator;
    GetBarrelMatrix(locator);
    // Comes first because Aim, HoldLastAtMuzzle, Suck and the removal of items all measure from
    // this point.
    m_v3Muzzle = locator.GetTranslation();
    f32 input = m_fInput;
    // An input of exactly -1, full suction, turns aiming off, as does an empty inventory.
    if (!m_vpInventory.IsEmpty() && input != -1.0f)
        Aim();
    else
    {
        qIEntityCpnt::DeactivateCpnt(this, m_pAimCpnt);
        TkPublish(m_avListeners[7], TkBoolValue(false));
    }
    if (IsFull() || HasBlockingItem())
    {
        HoldLastAtMuzzle();
        // Suction is cut while nothing more fits: -1 becomes 0 and the frame ends below, while a
        // shot at +1 still passes.
        input = std::max(input, 0.0f);
    }
    for (qCTkEntityCpntAspirable* aspirable : m_vpInventory)
    {
        if (!aspirable)
            continue;
        // A shot waits while any listed item is still in the caught state. Only the local input is
        // cleared, so a shot still asked for through Use is tried again next frame.
        if (input > 0.0f && aspirable->GetState() == qCTkEntityCpntAspirable::State_Caught)
            input = 0.0f;
        else if (aspirable->GetState() == qCTkEntityCpntAspirable::State_AtBarrel)
            aspirable->MarkStored();
    }
    if (input == 0.0f)
        return;
    if (input > 0.0f)
    {
        const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
        const f32 delay = settings ? settings->m_fShootDelay : 0.1f;
        if (!m_vpInventory.IsEmpty() && time.m_fTotal - m_fShootGateTime > delay)
            ShootItem(m_vpInventory[m_vpInventory.GetCount() - 1]);
        return;
    }
    // Only negative input gets here, which is what makes the force passed to Pull negative.
    Suck(input, time.m_fElapsed);
}

void qCTkEntityCpntVacuum::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qITkEntityCpntAbility::DebugDraw(renderer, params);
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    char text[32];
    // Shows the raw list size, not the clamped count, so a list beyond its capacity appears as,
    // say, 10/8.
    std::snprintf(text, sizeof(text), "%u/%d", m_vpInventory.GetCount(), GetCapacity());
    renderer->DrawText3d(qCTString<>(text), m_pEntity->GetPosition(), 1.0f, qSImDrawParams());
}
