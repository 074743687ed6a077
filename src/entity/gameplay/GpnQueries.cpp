/*
 * Shared helpers that lead from network nodes to their entities, compute where an attack touches a
 * node and pick components by the interface they offer. The two Pick functions differ only in the
 * interface they ask PickCpntOffering for.
 */
#include "entity/gameplay/GpnQueries.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
template <class T>
T* PickCpntOffering(const qCEntity* entity, const qCEntityCpntPicker& picker)
{
    if (!entity)
        return nullptr;
    const u32 id = picker.GetEffectiveId();
    if (id == 0 && !picker.m_bAcceptAny)
        return nullptr;
    // The first match in component order wins. Id 0 takes whatever offers the interface; any other
    // id also needs settings whose name has that id, so a component without settings is then
    // passed over.
    for (qIEntityCpnt* cpnt : entity->GetCpnts())
        if (auto* offered = dynamic_cast<T*>(cpnt))
            if (id == 0 || (cpnt->GetSettings() && cpnt->GetSettings()->m_oName.GetId() == id))
                return offered;
    return nullptr;
}
} // namespace

void qIEntityGpnTraverserCpnt::Traverse(qCTVector<qSEntityTraversalItem>& out)
{
    qCTVector<qCGpn*> nodes;
    TraverseGpn(nodes);
    for (const qCGpn* node : nodes)
    {
        qSEntityTraversalItem item;
        item.m_pObject = node->m_pOwner;
        item.m_pMetaClass = node->m_pOwnerMetaClass;
        out.Append(item);
    }
}

qCEntity* FindGpnOwnerEntity(const qCGpn& node)
{
    // The meta class is tested first because the cast checks nothing; nodes owned by something
    // else give null.
    if (!node.m_pOwner || !node.m_pOwnerMetaClass || !node.m_pOwnerMetaClass->IsKindOf(qIEntityCpnt::s_pMetaClass))
        return nullptr;
    return static_cast<qIEntityCpnt*>(node.m_pOwner)->GetEntity();
}

void ComputeGpnContact(const qCVec3& centre, f32 radius, const qCVec3& from, qCVec3& point, qCVec3& normal)
{
    const f32 dx = centre.m_fX - from.m_fX, dz = centre.m_fZ - from.m_fZ;
    const f32 squared = dx * dx + dz * dz;
    qCVec3 u(0.0f, 0.0f, 1.0f);
    // Centre x = 5, radius 1 and from x = 2 give the point x = 4 and a normal along -x. If both
    // places coincide on the ground, +z stands in, which avoids a division by zero.
    if (squared > 3e-6f)
    {
        const f32 length = std::sqrt(squared);
        u = qCVec3(dx / length, 0.0f, dz / length);
    }
    point = centre - u * radius;
    normal = -u;
}

qIEntityGpnTraverserCpnt* PickGpnTraverser(const qCEntity* entity, const qCEntityCpntPicker& picker)
{
    return PickCpntOffering<qIEntityGpnTraverserCpnt>(entity, picker);
}

qIEntityGpnTargetComputer* PickGpnTargetComputer(const qCEntity* entity, const qCEntityCpntPicker& picker)
{
    return PickCpntOffering<qIEntityGpnTargetComputer>(entity, picker);
}
