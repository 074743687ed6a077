/*
 * Turns a zone test made at activation into a list of tracked attackers, each tied to the
 * component by two subscriptions: one on the attacker's leave signal, one on its entity's
 * left-scene listeners. ResolveLinks has to find the scene's aggro context before OnActivate runs,
 * since without it nobody is tracked. While the component lives, an attacker is dropped through
 * _Untrack, which removes both subscriptions and the list entry and deactivates the component once
 * the list is empty.
 */
#include "game/core/TkAggroZoneListener.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkAggro.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"

namespace
{
void FillZoneListenerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Aggro Zone Listener"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntAggroZoneListenerSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntAggroZoneListenerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillZoneListenerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroZoneListener, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntAggroZoneListenerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Data stored with a minor version below 1 holds no zone: reading ends after the base, and
    // m_oZone keeps the box (1, 1, 1) set by the constructor.
    return StoredMinor(s, *s_pMetaClass) < 1 || m_oZone.Serialize(s);
}

const qIMetaClass* qCTkEntityCpntAggroZoneListenerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAggroZoneListener::s_pMetaClass;
}

qCTkEntityCpntAggroZoneListener::~qCTkEntityCpntAggroZoneListener()
{
    // No delegate of ours may outlive us on an attacker's signals.
    while (!m_vpTracked.IsEmpty())
    {
        // The subscriptions are removed by hand here because _Untrack would call Deactivate on an
        // object already being destroyed.
        qCTkEntityCpntAggroAttacker* attacker = m_vpTracked[0];
        attacker->m_oLeaveSignal.RemoveMember<&qCTkEntityCpntAggroZoneListener::_OnAttackerLeft>(this);
        if (qCEntity* entity = attacker->GetEntity())
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntAggroZoneListener::_OnAttackerEntityLeft>(this);
        m_vpTracked.RemoveAt(0);
    }
}

void qCTkEntityCpntAggroZoneListener::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    m_pContext = m_pEntity ? FindSceneContextOfSameType<qCTkAggroSceneContext>(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntAggroZoneListener::UnresolveLinks()
{
    m_pContext = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntAggroZoneListener::ComputeFrame(qCMatrix4& frame) const
{
    // Set first, so that a component without an entity still hands back a valid matrix.
    frame = qCMatrix4::Identity;
    if (!m_pEntity)
        return;
    frame.SetRotationScale(m_pEntity->GetRotation(), m_pEntity->GetScale());
    frame.SetTranslation(m_pEntity->GetPosition());
}

bool qCTkEntityCpntAggroZoneListener::_IsInZone(const qCVec3& point) const
{
    const qCTkEntityCpntAggroZoneListenerSettings* settings = GetZoneSettings();
    if (!settings)
        return false;
    qCMatrix4 frame;
    ComputeFrame(frame);
    // The zone is stored in the entity's frame, so the world position is brought into that frame
    // first; the zone thus follows the entity when it moves, turns or is scaled.
    return settings->m_oZone.Contains(frame.WorldToLocalScaled(point));
}

void qCTkEntityCpntAggroZoneListener::OnActivate()
{
    _TrackAttackersInZone();
}

void qCTkEntityCpntAggroZoneListener::OnDeactivate()
{
    while (!m_vpTracked.IsEmpty())
        _Untrack(*m_vpTracked[0]);
}

// Takes a single snapshot: _Track is called from here only, and this runs only from OnActivate. An
// attacker that walks in later is not added, and one that walks out stays tracked until a signal
// drops it. The Contains test keeps an attacker from being subscribed to twice.
void qCTkEntityCpntAggroZoneListener::_TrackAttackersInZone()
{
    if (!m_pContext)
        return;
    for (qCTkEntityCpntAggroAttacker* attacker : m_pContext->GetAttackers())
        if (attacker && attacker->GetEntity() && !m_vpTracked.Contains(attacker) &&
            _IsInZone(attacker->GetEntity()->GetPosition()))
            _Track(*attacker);
}

void qCTkEntityCpntAggroZoneListener::_Track(qCTkEntityCpntAggroAttacker& attacker)
{
    m_vpTracked.Append(&attacker);
    attacker.m_oLeaveSignal.ConnectMember<&qCTkEntityCpntAggroZoneListener::_OnAttackerLeft>(this);
    if (qCEntity* entity = attacker.GetEntity())
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntAggroZoneListener::_OnAttackerEntityLeft>(this);
}

void qCTkEntityCpntAggroZoneListener::_Untrack(qCTkEntityCpntAggroAttacker& attacker)
{
    attacker.m_oLeaveSignal.RemoveMember<&qCTkEntityCpntAggroZoneListener::_OnAttackerLeft>(this);
    if (qCEntity* entity = attacker.GetEntity())
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntAggroZoneListener::_OnAttackerEntityLeft>(this);
    m_vpTracked.Remove(&attacker);
    // Tested after the removal, or the last attacker would still be counted.
    if (m_vpTracked.IsEmpty())
        Deactivate();
}

void qCTkEntityCpntAggroZoneListener::_OnAttackerLeft(qCTkEntityCpntAggroAttacker* attacker)
{
    if (attacker && m_vpTracked.Contains(attacker))
        _Untrack(*attacker);
}

void qCTkEntityCpntAggroZoneListener::_OnAttackerEntityLeft(qCEntity* entity)
{
    for (qCTkEntityCpntAggroAttacker* attacker : m_vpTracked)
        if (attacker->GetEntity() == entity)
        {
            // _Untrack removes an element from the vector being walked, so the loop has to end
            // here rather than go on with a stale iterator.
            _Untrack(*attacker);
            return;
        }
}

void qCTkEntityCpntAggroZoneListener::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer || !m_pEntity)
        return;
    const qCVec3 at = m_pEntity->GetPosition();
    // Green marks an active listener, red an inactive one. The triangle lies flat at the entity's
    // position and ignores its rotation and scale.
    const qSImDrawParams colour(IsActive() ? qCColor(0.0f, 0.5f, 0.0f, 1.0f) : qCColor(0.5f, 0.0f, 0.0f, 1.0f));
    renderer->DrawTriangle(at + qCVec3(-0.5f, 0.0f, 0.5f), at + qCVec3(0.5f, 0.0f, 0.5f), at + qCVec3(0.0f, 0.0f, -0.5f),
                           colour);
    const qCTkEntityCpntAggroZoneListenerSettings* settings = GetZoneSettings();
    if (settings && ((params && params->IsRequested()) || settings->m_bDebugDraw))
    {
        qCMatrix4 frame;
        ComputeFrame(frame);
        // The zone takes the view's own colour; the triangle tells the state.
        qSImDrawParams view;
        if (params)
            view.m_oColor = params->m_cColor;
        settings->m_oZone.Draw(*renderer, frame, view);
    }
}
