// What the point-network attacks ask of the point-network components of their entity: the
// traverser component (its queries' nodes, the frame they run in, its debug drawing) and the
// target computer (its target list). The navigation code implements them.
#pragma once

#include "entity/EntityEventTarget.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"

class qCEntity;
class qCGpn;
class qCImRenderer;

class qIEntityGpnTraverserCpnt : public qIEntityTraversalSource
{
public:
    // The nodes of the component's queries, in their order, appended to out.
    virtual void TraverseGpn(qCTVector<qCGpn*>& out) = 0;
    // Whether the queries run in the frame of the component's own 3D locator.
    virtual bool IsFramedByLocator() const = 0;
    // That locator's world matrix, offset applied.
    virtual qCMatrix4 GetLocatorMatrix() const = 0;
    // The debug-draw flag id its settings name; 0 for none.
    virtual u32 GetDebugDrawFlagId() const = 0;
    virtual void DebugDrawTraversals(qCImRenderer* renderer, const qCColor& color) = 0;

    // The owners of the found nodes.
    void Traverse(qCTVector<qSEntityTraversalItem>& out) final;
};

// One target of a target computer: its entity and the node it was found by.
struct qSGpnTarget
{
    qCEntity* m_pEntity = nullptr;
    const qCGpn* m_pNode = nullptr;
};

struct qSGpnTargetEntry
{
    // Selected; the selected entries head the list, and a target whose node went has no entity.
    bool m_bValid = false;
    const qSGpnTarget* m_pTarget = nullptr;
};

class qIEntityGpnTargetComputer
{
public:
    static constexpr u32 kCpntTypeId = 0x125A2B02u;
    static constexpr u32 kSettingsTypeId = 0x125A2B05u;

    virtual ~qIEntityGpnTargetComputer() = default;
    // Best first.
    virtual const qCTVector<qSGpnTargetEntry>& GetTargets() const = 0;
};

// The entity of the component owning node; null when the owner is no entity component.
qCEntity* FindGpnOwnerEntity(const qCGpn& node);
// The node's cylinder (centre, radius) seen from a point: the nearest point of its rim at the
// centre's height and the normal there, facing the point.
void ComputeGpnContact(const qCVec3& centre, f32 radius, const qCVec3& from, qCVec3& point, qCVec3& normal);
// The first component of entity offering the interface whose settings the picker names; with
// none named, the first such component when the picker takes the first found. Null otherwise.
qIEntityGpnTraverserCpnt* PickGpnTraverser(const qCEntity* entity, const qCEntityCpntPicker& picker);
qIEntityGpnTargetComputer* PickGpnTargetComputer(const qCEntity* entity, const qCEntityCpntPicker& picker);
