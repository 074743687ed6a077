#include "game/player/TkVacuum.h"

#include "entity/Entity.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkToolTargets.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"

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
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntVacuumSettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy,
                      &FillVacuumSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntVacuum, qITkEntityCpntAbility, MetaClassOption_None, nullptr)

qCTkEntityCpntVacuumSettings::qCTkEntityCpntVacuumSettings()
    : m_oCapacity(this, TkIntValue(8), true)
    , m_oThrowMultiplier(this, TkFloatValue(1.0f), true)
    , m_oHoldingCpnt(this)
    , m_oCatchCpnt(this)
    , m_oThrowCpnt(this)
    , m_oTargetFoundCpnt(this)
{
}

bool qCTkEntityCpntVacuumSettings::Serialize(qISerializer& s)
{
    return qITkEntityCpntAbilitySettings::Serialize(s) && s.SerializeObject(m_oCapacity, "") &&
           s.SerializeObject(m_oThrowMultiplier, "") && s.SerializeFloat(m_fRange, "") &&
           s.SerializeFloat(m_fThrowDelay, "") && s.SerializeObject(m_oHoldingCpnt, "") &&
           s.SerializeObject(m_oCatchCpnt, "") && s.SerializeObject(m_oThrowCpnt, "") &&
           s.SerializeObject(m_oTargetFoundCpnt, "");
}

const qIMetaClass* qCTkEntityCpntVacuumSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntVacuum::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntVacuum::~qCTkEntityCpntVacuum()
{
    for (qCTkEntityCpntAspirable* aspirable : m_vpInventory)
        if (aspirable && aspirable->GetEntity())
            aspirable->GetEntity()->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnStoredEntityRemoved>(this);
    if (m_pBoundEntity)
        m_pBoundEntity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::_OnBoundEntityRemoved>(this);
}

void qCTkEntityCpntVacuum::ResolveLinks()
{
    qITkEntityCpntAbility::ResolveLinks();
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    if (!settings || !m_pEntity)
        return;
    m_pHoldingCpnt = settings->m_oHoldingCpnt.Pick(m_pEntity);
    m_pCatchCpnt = settings->m_oCatchCpnt.Pick(m_pEntity);
    m_pThrowCpnt = settings->m_oThrowCpnt.Pick(m_pEntity);
    m_pTargetFoundCpnt = settings->m_oTargetFoundCpnt.Pick(m_pEntity);
    m_oCapacity.Bind(m_pEntity, settings->m_oCapacity);
    m_oThrowMultiplier.Bind(m_pEntity, settings->m_oThrowMultiplier);
}

void qCTkEntityCpntVacuum::UnresolveLinks()
{
    m_pHoldingCpnt = m_pCatchCpnt = m_pThrowCpnt = m_pTargetFoundCpnt = nullptr;
    m_oCapacity.Unbind();
    m_oThrowMultiplier.Unbind();
    qITkEntityCpntAbility::UnresolveLinks();
}

void qCTkEntityCpntVacuum::BindPersistentData()
{
    qITkEntityCpntAbility::BindPersistentData();
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntVacuum::UnbindPersistentData()
{
    EmptyInventory();
    UnregisterPostUpdate(kPostUpdatePriority);
    qITkEntityCpntAbility::UnbindPersistentData();
}

void qCTkEntityCpntVacuum::OnActivate()
{
    m_iCaught = 0;
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    const f32 now = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    m_fThrowReferenceTime = now + (settings ? settings->m_fThrowDelay : 0.1f);
}

qCEntityValueListeners* qCTkEntityCpntVacuum::GetValueListeners(u32 valueId)
{
    const u32 ids[9] = {kCountValueId,         kTargetPointValueId,   kTargetingValueIds[0],
                        kTargetingValueIds[1], kTargetingValueIds[2], kBoundValueId,
                        kFullValueId,          kTargetingValueIds[3], kHeavyValueId};
    for (u32 i = 0; i < 9; ++i)
        if (ids[i] == valueId)
            return &m_avListeners[i];
    return qITkEntityCpntAbility::GetValueListeners(valueId);
}

u32 qCTkEntityCpntVacuum::GetInventoryCount() const
{
    const i32 capacity = std::max(m_oCapacity.GetValue().GetInt(), 0);
    return std::min(m_vpInventory.GetCount(), static_cast<u32>(capacity));
}

bool qCTkEntityCpntVacuum::IsInventoryFull() const
{
    return static_cast<i32>(GetInventoryCount()) >= m_oCapacity.GetValue().GetInt();
}

bool qCTkEntityCpntVacuum::HoldsHeavyObject() const
{
    for (const qCTkEntityCpntAspirable* aspirable : m_vpInventory)
        if (aspirable && aspirable->IsHeavy())
            return true;
    return false;
}

void qCTkEntityCpntVacuum::PublishInventory()
{
    UpdateInventoryCounter();
    const qCEntityValueUnion count = TkIntValue(static_cast<i32>(GetInventoryCount()));
    TkPublish(m_avListeners[0], count);
    if (m_pEntity)
        if (auto* globals = FindSceneContextOfKind<qCGlobalEntityValueSceneContext>(m_pEntity->GetScene()))
            globals->SetValue(kGlobalCountValueId, count);
    TkPublish(m_avListeners[6], TkBoolValue(IsInventoryFull()));
    TkPublish(m_avListeners[8], TkBoolValue(HoldsHeavyObject()));
}

void qCTkEntityCpntVacuum::UpdateInventoryCounter()
{
    // The HUD's "VACUUM_COUNTER" label shows this text in this colour.
    std::snprintf(m_acCounterText, sizeof(m_acCounterText), "%u", GetInventoryCount());
    m_bCounterAlert = IsInventoryFull() || HoldsHeavyObject();
}

bool qCTkEntityCpntVacuum::AddToInventory(qCTkEntityCpntAspirable* aspirable)
{
    if (!aspirable || static_cast<i32>(m_vpInventory.GetCount()) >= m_oCapacity.GetValue().GetInt())
        return false;
    m_vpInventory.Append(aspirable);
    if (qCEntity* entity = aspirable->GetEntity())
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntVacuum::OnStoredEntityRemoved>(this);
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
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnStoredEntityRemoved>(this);
        entity->SetPosition(m_v3BarrelPosition + m_v3BarrelDirection * 0.1f, "Vacuum");
    }
    PublishInventory();
}

void qCTkEntityCpntVacuum::ThrowObject(qCTkEntityCpntAspirable* aspirable)
{
    if (!aspirable)
        return;
    RemoveFromInventory(aspirable);
    aspirable->Throw(this);
    TkPublish(m_avListeners[1], qCEntityValueUnion(m_v3TargetPoint));
    if (m_pThrowCpnt)
        m_pThrowCpnt->Activate();
    m_bHolding = false;
}

void qCTkEntityCpntVacuum::EmptyInventory()
{
    while (!m_vpInventory.IsEmpty())
    {
        qCTkEntityCpntAspirable* aspirable = m_vpInventory[m_vpInventory.GetCount() - 1];
        RemoveFromInventory(aspirable);
        if (aspirable && aspirable->GetEntity())
            aspirable->GetEntity()->QueueDeferredNotify();
        if (!m_vpInventory.IsEmpty() && m_vpInventory[m_vpInventory.GetCount() - 1] == aspirable)
            m_vpInventory.RemoveAt(m_vpInventory.GetCount() - 1);
    }
    PublishInventory();
}

void qCTkEntityCpntVacuum::ReleaseOnStop()
{
    for (u32 i = m_vpInventory.GetCount(); i-- > 0;)
        if (i < m_vpInventory.GetCount() && m_vpInventory[i] && m_vpInventory[i]->IsReleasedOnStop())
            ThrowObject(m_vpInventory[i]);
}

void qCTkEntityCpntVacuum::OnStoredEntityRemoved(qCEntity* entity)
{
    if (!entity)
        return;
    entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::OnStoredEntityRemoved>(this);
    if (qIEntityCpnt* cpnt = entity->FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass))
        m_vpInventory.Remove(static_cast<qCTkEntityCpntAspirable*>(cpnt));
    PublishInventory();
}

void qCTkEntityCpntVacuum::BindEntity(qCEntity* entity)
{
    UnbindEntity();
    if (!entity)
        return;
    m_pBoundEntity = entity;
    entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntVacuum::_OnBoundEntityRemoved>(this);
    TkPublish(m_avListeners[5], TkBoolValue(true));
}

void qCTkEntityCpntVacuum::UnbindEntity()
{
    if (!m_pBoundEntity)
        return;
    m_pBoundEntity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntVacuum::_OnBoundEntityRemoved>(this);
    m_pBoundEntity = nullptr;
    TkPublish(m_avListeners[5], TkBoolValue(false));
}

void qCTkEntityCpntVacuum::SetBarrel(const qCVec3& position, const qCVec3& direction)
{
    m_v3BarrelPosition = position;
    m_v3BarrelDirection = direction;
    m_bBarrelSet = true;
}

void qCTkEntityCpntVacuum::PlaceBarrel()
{
    if (m_bBarrelSet || !m_pEntity)
        return;
    qCMatrix4 barrel;
    GetBarrelMatrix(barrel);
    m_v3BarrelPosition = barrel.GetTranslation();
    qCVec3 forward = barrel.GetRow(2);
    const f32 length = std::sqrt(forward.Dot(forward));
    m_v3BarrelDirection = length > 0.0f ? forward * (1.0f / length) : qCVec3(0.0f, 0.0f, 1.0f);
}

void qCTkEntityCpntVacuum::Suck(f32 dt)
{
    const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
    const f32 range = settings ? settings->m_fRange : 3.0f;
    for (qCTkEntityCpntAspirable* aspirable : m_vpCandidates)
    {
        if (!aspirable || !aspirable->GetEntity() || !aspirable->IsActive())
            continue;
        const qCTkEntityCpntAspirable::EState state = aspirable->GetState();
        if (state != qCTkEntityCpntAspirable::State_Idle && state != qCTkEntityCpntAspirable::State_Thrown)
            continue;
        const qCVec3 offset = aspirable->GetEntity()->GetPosition() - m_v3BarrelPosition;
        const f32 squared = offset.Dot(offset);
        const f32 distance = std::sqrt(squared);
        const bool full = IsInventoryFull() || HoldsHeavyObject();
        const bool inside = distance <= aspirable->GetCatchRadius();
        bool catchable = !full && inside;
        if (aspirable->IsAnchored())
            catchable = !full && (aspirable->IsHeldWhileAspirated() ? aspirable->IsAspiratedEnough() : inside);
        if (catchable)
        {
            const bool takesSlots = aspirable->GetInventorySlots() > 0;
            if (takesSlots && !AddToInventory(aspirable))
                continue;
            aspirable->Catch(this, IsInventoryFull() || aspirable->IsHeavy());
            m_iCaught = 1;
            if (m_pCatchCpnt)
                m_pCatchCpnt->Activate();
        }
        else if (aspirable->IsAnchored() && aspirable->IsHeldWhileAspirated())
            aspirable->Aspirate(dt, squared);
        else if (distance <= range)
            aspirable->Pull(this, (1.0f - std::clamp(distance / range, 0.0f, 1.0f)) * m_fSuction);
    }
}

void qCTkEntityCpntVacuum::PostUpdate(const qSTime& time)
{
    PlaceBarrel();
    // Throws aim at the target; a restricted one only while a key object comes first.
    if (!m_vpInventory.IsEmpty() && m_fSuction != -1.0f && m_pTargetCandidate && m_pTargetCandidate->GetEntity())
    {
        const qCTkEntityCpntAspirable* first = m_vpInventory[0];
        if (!m_pTargetCandidate->IsRestricted() || (first && first->IsKeyObject()))
        {
            m_pTargetCandidate->SetTargeted();
            m_v3TargetPoint = m_pTargetCandidate->GetEntity()->GetPosition();
        }
    }
    if (!m_vpInventory.IsEmpty())
    {
        qCTkEntityCpntAspirable* newest = m_vpInventory[m_vpInventory.GetCount() - 1];
        if (newest && !m_bHolding && newest->GetState() == qCTkEntityCpntAspirable::State_AtBarrel)
        {
            m_bHolding = true;
            if (m_pHoldingCpnt)
                m_pHoldingCpnt->Activate();
        }
        for (qCTkEntityCpntAspirable* aspirable : m_vpInventory)
            if (aspirable && aspirable != newest)
                aspirable->MarkStored();
    }
    const f32 now = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    if (m_fSuction > 0.0f && !m_vpInventory.IsEmpty() && now >= m_fThrowReferenceTime)
    {
        bool catching = false;
        for (const qCTkEntityCpntAspirable* aspirable : m_vpInventory)
            catching = catching || (aspirable && (aspirable->GetState() == qCTkEntityCpntAspirable::State_Caught ||
                                                  aspirable->GetState() == qCTkEntityCpntAspirable::State_LastCaught));
        if (!catching)
        {
            ThrowObject(m_vpInventory[m_vpInventory.GetCount() - 1]);
            const qCTkEntityCpntVacuumSettings* settings = GetVacuumSettings();
            m_fThrowReferenceTime = now + (settings ? settings->m_fThrowDelay : 0.1f);
        }
    }
    else if (m_fSuction < 0.0f)
        Suck(time.m_fElapsed);
}
