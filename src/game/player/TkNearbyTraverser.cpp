/*
 * Finds entities that carry one chosen kind of component within a range and a horizontal angle,
 * and hands them out as navigation nodes, nearest first. TraverseGpn stores the kind, origin and
 * forward direction in members, then runs Consider over the scene's entities, which filters them
 * with IsWithin. The nodes belong to this component and callers get raw pointers, valid until the
 * next traversal or unbinding. The debug drawing shows the last result without searching again.
 */
#include "game/player/TkNearbyTraverser.h"

#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkToolTargets.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillNearbyTraverserSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Nearby Traverser"_qs);
    metaClass->SetVersion(qCTkEntityCpntNearbyTraverserSettings::kVersionMajor,
                          qCTkEntityCpntNearbyTraverserSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntNearbyTraverserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillNearbyTraverserSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntNearbyTraverser, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntNearbyTraverserSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    if (!s.SerializeUInt(m_eKind, "") || !s.SerializeFloat(m_fRange, "") || !s.SerializeFloat(m_fHalfAngle, "") ||
        !s.SerializeFloat(m_fHeight, ""))
        return false;
    // Limits apply only on loading, after the fields have been overwritten, so a failed load
    // leaves the refused values in place.
    if (s.IsSaving())
        return true;
    // The comparisons refuse a NaN too.
    return m_eKind < Kind_Count && m_fRange >= 0.0f && m_fHalfAngle >= 0.0f && m_fHalfAngle <= 3.1415927f &&
           std::isfinite(m_fHeight);
}

const qIMetaClass* qCTkEntityCpntNearbyTraverserSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntNearbyTraverser::s_pMetaClass;
}

qCTkEntityCpntNearbyTraverser::qCTkEntityCpntNearbyTraverser() = default;
// The nodes have a single owner and cannot be copied, so a copy starts with none until its own
// first traversal.
qCTkEntityCpntNearbyTraverser::qCTkEntityCpntNearbyTraverser(const qCTkEntityCpntNearbyTraverser& other)
    : qIEntityCpnt(other), qIEntityGpnTraverserCpnt(other)
{
}
qCTkEntityCpntNearbyTraverser::~qCTkEntityCpntNearbyTraverser() = default;

bool qCTkEntityCpntNearbyTraverser::IsWithin(const qCVec3& origin, const qCVec3& forward, const qCVec3& point,
                                             f32 range, f32 halfAngle)
{
    const qCVec3 offset = point - origin;
    const f32 squared = offset.Dot(offset);
    // Squaring avoids a root but needs a non-negative range. The limit is inclusive: offset (3, 0,
    // 4) with range 5 gives 25 > 25, so it passes.
    if (squared > range * range)
        return false;
    // The angle is a yaw: the tools turn about the vertical axis, so height never refuses a find.
    const f32 across = offset.m_fX * offset.m_fX + offset.m_fZ * offset.m_fZ;
    // A tilted forward is shorter on the ground, so its length must be divided out: (0, 0.6, 0.8)
    // gives 0.64 here.
    const f32 ahead = forward.m_fX * forward.m_fX + forward.m_fZ * forward.m_fZ;
    // Straight above or below there is no direction to test.
    if (across < 1e-8f || ahead < 1e-8f)
        return true;
    // Rounding can push the quotient just past 1, where acos returns NaN and a target dead ahead
    // would be refused.
    const f32 cosine =
        std::clamp((offset.m_fX * forward.m_fX + offset.m_fZ * forward.m_fZ) / std::sqrt(across * ahead), -1.0f, 1.0f);
    return std::acos(cosine) <= halfAngle;
}

qCMatrix4 qCTkEntityCpntNearbyTraverser::GetLocatorMatrix() const
{
    qCMatrix4 matrix = qCMatrix4::Identity;
    if (m_pEntity)
        matrix.SetTranslation(m_pEntity->GetPosition());
    return matrix;
}

void qCTkEntityCpntNearbyTraverser::Consider(qCEntity* entity)
{
    // Without the self test, this entity could list itself as a find.
    if (!entity || entity == m_pEntity)
        return;
    qIEntityCpnt* found = entity->FindCpnt(m_pKind);
    // Not tested for null because TraverseGpn returns before calling this when there are no
    // settings.
    const qCTkEntityCpntNearbyTraverserSettings* settings = GetTraverserSettings();
    if (!found || !IsWithin(m_v3Origin, m_v3Forward, entity->GetPosition(), settings->m_fRange, settings->m_fHalfAngle))
        return;
    auto node = std::make_unique<qCGpn>();
    node->m_pOwner = found;
    node->m_pOwnerMetaClass = found->GetMetaClass();
    // A snapshot: the node does not follow the entity if it moves later.
    node->SetPosition(entity->GetPosition());
    m_vNodes.push_back(std::move(node));
}

void qCTkEntityCpntNearbyTraverser::TraverseGpn(qCTVector<qCGpn*>& out)
{
    // Clearing before the early return means a failed traversal leaves no old nodes, but it also
    // ends pointers handed out earlier.
    m_vNodes.clear();
    const qCTkEntityCpntNearbyTraverserSettings* settings = GetTraverserSettings();
    auto* scene = m_pEntity ? dynamic_cast<qCGameScene*>(m_pEntity->GetScene()) : nullptr;
    if (!settings || !scene)
        return;
    m_pKind = settings->m_eKind == qCTkEntityCpntNearbyTraverserSettings::Kind_Aspirable
                                  ? qCTkEntityCpntAspirable::s_pMetaClass
                                  : qCTkEntityCpntTargetable::s_pMetaClass;
    // The height is added along world y, whatever the entity's tilt.
    m_v3Origin = m_pEntity->GetPosition() + qCVec3(0.0f, settings->m_fHeight, 0.0f);
    m_v3Forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    for (qIGameSceneObject* object : scene->GetGameObjects())
        if (auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(object))
            Consider(spawner->GetEntity());
    if (qCEntitySceneContext* context = GetEntitySceneContext(scene))
        context->ForEachContextEntity(
            qCEntitySceneContext::EntityVisitor::FromMember<&qCTkEntityCpntNearbyTraverser::Consider>(this));
    // Distances start at the raised origin. From (0, 1, 0), a node at (0, 0, 2) scores 5 and
    // precedes one at (3, 0, 0) with 10; ties keep the order found.
    std::stable_sort(m_vNodes.begin(), m_vNodes.end(), [this](const auto& a, const auto& b) {
        const qCVec3 da = a->m_v3Position - m_v3Origin, db = b->m_v3Position - m_v3Origin;
        return da.Dot(da) < db.Dot(db);
    });
    // Appends, so anything already in out stays ahead of these nodes.
    for (auto& node : m_vNodes)
        out.Append(node.get());
}

void qCTkEntityCpntNearbyTraverser::DebugDrawTraversals(qCImRenderer* renderer, const qCColor& color)
{
    if (!renderer || !m_pEntity)
        return;
    qSImDrawParams draw;
    draw.m_oColor = color;
    for (const auto& node : m_vNodes)
        renderer->DrawLine(m_pEntity->GetPosition(), node->m_v3Position, draw);
}

void qCTkEntityCpntNearbyTraverser::UnbindPersistentData()
{
    // Nodes point at other entities' components, so they are dropped before the base unbinds.
    m_vNodes.clear();
    qIEntityCpnt::UnbindPersistentData();
}
