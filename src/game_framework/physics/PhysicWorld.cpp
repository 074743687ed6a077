/*
 * Reduces the world's unsorted hit callbacks to one closest hit, and keeps the bookkeeping for
 * objects entering and leaving a world. A closest query passes an empty record as the user pointer
 * to the virtual ray or sweep query, a recorder keeps the smallest fraction in it, and the result
 * is then copied to the outputs that are not null. The excluding forms also share one list
 * pointer, because the user pointer is already taken by the record; it is set only while their
 * query runs.
 */
#include "game_framework/physics/PhysicWorld.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

const char* qSPhysicObjectKind::GetDisplayName(i32 kind)
{
    // Indexed by the enum value, so the order must follow EType: 0 gives "Static box", 10
    // "Character", 16 "Ghost shapeList". Other is 17, equal to the entry count, and gets null from
    // the range check.
    static const char* const s_Names[] = {
        "Static box",     "Static capsule", "Static cylinder", "Static sphere", "Static shape list", "Static triangle mesh",
        "Dynamic box",    "Dynamic capsule", "Dynamic cylinder", "Dynamic sphere", "Character",       "Terrain",
        "Ghost box",      "Ghost capsule",  "Ghost cylinder",  "Ghost sphere",  "Ghost shapeList",
    };
    if (kind < 0 || kind >= i32(sizeof(s_Names) / sizeof(s_Names[0])))
        return nullptr;
    return s_Names[kind];
}

// ---------------------------------------------------------------------------------------------
// Closest hits

namespace
{
// The exclusion list of the running excluding query; null between queries.
const qCTVector<qIPhysicObject*>* g_pExcluded = nullptr;

// Compares addresses along the list for each reported hit, so the cost grows with hits times list
// length. With no list installed nothing is excluded.
bool IsExcluded(const qIPhysicObject* object)
{
    if (!g_pExcluded)
        return false;
    for (const qIPhysicObject* excluded : *g_pExcluded)
        if (excluded == object)
            return true;
    return false;
}

// Installs the list for one query; a query started while another runs is refused.
class qCExclusionScope
{
public:
    // Keeps the address of the list, not a copy: the vector must stay alive and unchanged until
    // the scope ends.
    explicit qCExclusionScope(const qCTVector<qIPhysicObject*>& list)
    {
        if (g_pExcluded)
        {
            qLogError("Physic world: an excluding ray query was started from inside another one; refused");
            return;
        }
        g_pExcluded = &list;
        m_bInstalled = true;
    }
    ~qCExclusionScope()
    {
        // A refused scope must not clear the pointer, which still belongs to the outer query.
        if (m_bInstalled)
            g_pExcluded = nullptr;
    }
    bool IsInstalled() const { return m_bInstalled; }

private:
    bool m_bInstalled = false;
};

bool WriteRayHit(const qSClosestRayHit& hit, const qCVec3& from, const qCVec3& to, qCVec3* point, qCVec3* normal,
                 qIPhysicObject** object)
{
    // The record's initial value doubles as the "no hit" mark. Exact comparison works because a
    // recorder stores only strictly smaller fractions.
    if (hit.m_fFraction == 3.4028235e38f)
        return false;
    // The fraction is relative to from and to, so they must be the end points the ray was cast
    // with. From x = 2 to x = 10, a fraction of 0.25 gives 2 * 0.75 + 10 * 0.25 = 4.
    const f32 f = hit.m_fFraction;
    if (point)
        *point = qCVec3(from.m_fX * (1.0f - f) + to.m_fX * f, from.m_fY * (1.0f - f) + to.m_fY * f,
                         from.m_fZ * (1.0f - f) + to.m_fZ * f);
    if (normal)
        *normal = hit.m_v3Normal;
    if (object)
        *object = hit.m_pObject;
    return true;
}
} // namespace

void RecordClosestRayHit(qIPhysicObject* object, const qCVec3& normal, f32 fraction, void* record)
{
    // The cast is unchecked: this recorder must be paired with a qSClosestRayHit, and the sweep
    // recorder with a qSClosestSweepHit, whose layout differs.
    auto* hit = static_cast<qSClosestRayHit*>(record);
    if (fraction < hit->m_fFraction)
    {
        hit->m_fFraction = fraction;
        hit->m_v3Normal = normal;
        hit->m_pObject = object;
    }
}

void RecordClosestRayHitExcluding(qIPhysicObject* object, const qCVec3& normal, f32 fraction, void* record)
{
    // Excluded objects are dropped before the comparison, so a near one cannot hide an accepted
    // object farther along the ray.
    if (!IsExcluded(object))
        RecordClosestRayHit(object, normal, fraction, record);
}

void RecordClosestSweepHit(qIPhysicObject* object, const qCVec3& normal, f32 fraction, const qCVec3& point,
                           void* record)
{
    auto* hit = static_cast<qSClosestSweepHit*>(record);
    if (fraction < hit->m_fFraction)
    {
        hit->m_fFraction = fraction;
        hit->m_v3Normal = normal;
        hit->m_v3Point = point;
        hit->m_pObject = object;
    }
}

bool qIPhysicWorld::RayCastClosest(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qCVec3* point,
                                   qCVec3* normal, qIPhysicObject** object, bool skipBackFaces)
{
    qSClosestRayHit hit;
    RayCast(filter, from, to, &RecordClosestRayHit, &hit, skipBackFaces);
    return WriteRayHit(hit, from, to, point, normal, object);
}

bool qIPhysicWorld::RayCastClosestBackedOff(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to,
                                            qCVec3* point, qCVec3* normal, qIPhysicObject** object)
{
    // Normalized so that the back-off below is a distance in world units, whatever the ray's
    // length.
    qCVec3 direction = to - from;
    if (!direction.Normalize())
        return false;
    // A ray started on a surface does not see it; a hit behind from may be a surface the moved
    // start had passed, so the start comes closer in until any hit counts.
    for (f32 backOff : {0.1f, 0.05f, 0.0f})
    {
        const qCVec3 start = from - direction * backOff;
        // Locals take each attempt's result, so the caller's outputs stay untouched when a hit is
        // rejected and a later attempt misses.
        qCVec3 p, n;
        qIPhysicObject* o = nullptr;
        if (!RayCastClosest(filter, start, to, &p, &n, &o))
            return false;
        // Example along x with from at 0: the first start is -0.1, and a hit at -0.02 is 0.08
        // away, under 0.1, so it is rejected. From -0.05 it is 0.03 away and rejected too. The
        // last pass starts at 0 and takes any hit.
        if (backOff > 0.0f && (p - start).GetSquaredNorm() < backOff * backOff)
            continue;
        if (point)
            *point = p;
        if (normal)
            *normal = n;
        if (object)
            *object = o;
        return true;
    }
    return false;
}

bool qIPhysicWorld::RayCastClosestMasked(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to,
                                         qCVec3* point, qCVec3* normal, qIPhysicObject** object, bool skipBackFaces)
{
    qSClosestRayHit hit;
    RayCastMasked(masks, from, to, &RecordClosestRayHit, &hit, skipBackFaces);
    return WriteRayHit(hit, from, to, point, normal, object);
}

bool qIPhysicWorld::RayCastClosestExcluding(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to,
                                            const qCTVector<qIPhysicObject*>& excluded, qCVec3* point, qCVec3* normal,
                                            qIPhysicObject** object, bool skipBackFaces)
{
    qSClosestRayHit hit;
    {
        // The inner block limits the list to the query itself. A refused scope returns before any
        // ray is cast, so to the caller it looks like a miss.
        qCExclusionScope scope(excluded);
        if (!scope.IsInstalled())
            return false;
        RayCastMasked(masks, from, to, &RecordClosestRayHitExcluding, &hit, skipBackFaces);
    }
    return WriteRayHit(hit, from, to, point, normal, object);
}

bool qIPhysicWorld::RayCastClosestExcludingAll(const qCVec3& from, const qCVec3& to,
                                               const qCTVector<qIPhysicObject*>& excluded, qCVec3* point)
{
    qSClosestRayHit hit;
    {
        qCExclusionScope scope(excluded);
        if (!scope.IsInstalled())
            return false;
        // The user pointer carries the record, and the exclusion list reaches the recorder through
        // the scope.
        RayCast(kPhysicFilterAll, from, to, &RecordClosestRayHitExcluding, &hit, false);
    }
    return WriteRayHit(hit, from, to, point, nullptr, nullptr);
}

bool qIPhysicWorld::SweepObjectClosest(const qCPhysicFilter& filter, qIRigidObject* convex, const qCMatrix4& from,
                                       const qCMatrix4& to, f32* fraction, qCVec3* normal, qIPhysicObject** object,
                                       qCVec3* point)
{
    qSClosestSweepHit hit;
    // The hit point comes from the callback and is not interpolated as for rays, since from and to
    // are whole transforms of the swept shape.
    SweepObject(filter, convex, from, to, &RecordClosestSweepHit, &hit);
    if (hit.m_fFraction == 3.4028235e38f)
        return false;
    if (fraction)
        *fraction = hit.m_fFraction;
    if (normal)
        *normal = hit.m_v3Normal;
    if (object)
        *object = hit.m_pObject;
    if (point)
        *point = hit.m_v3Point;
    return true;
}

bool qIPhysicWorld::AttachObject(qIPhysicObject* object, qIPhysicWorld* world, const qCPhysicFilter& filter)
{
    // World, kind and filter are written before AttachToWorld so that an override can already read
    // them. The filter fields are set directly, without going through the virtual SetFilter. A
    // false result does not undo these writes.
    object->m_pWorld = world;
    object->m_eKind = object->GetKind();
    object->m_oFilter.m_iPresetId = filter.m_iPresetId;
    object->m_oFilter.m_uGroup = filter.m_uGroup;
    object->m_oFilter.m_uMask = filter.m_uMask;
    return object->AttachToWorld(world);
}

void qIPhysicWorld::DetachObject(qIPhysicObject* object)
{
    // The object leaves while its world pointer is still set, as an override may need it; the
    // cached kind and filter remain afterwards.
    object->DetachFromWorld();
    object->m_pWorld = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reflection

namespace
{
void FillWorldClass(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>("Physic world"));
}
} // namespace

// The second argument names the parent class. Template layers such as qITPhysicBoxShape are
// skipped: qIStaticBox is entered directly under qIRigidObject, and qIDynamicBox under
// qIDynamicBody.
Q_META_CLASS_REGISTER(qIPhysicWorld, qCNullClass, MetaClassOption_Abstract, &FillWorldClass)
Q_META_CLASS_REGISTER(qIPhysicObject, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIRigidObject, qIPhysicObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIPhysicCharacter, qIPhysicObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qISoftRope, qIPhysicObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticSphere, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticBox, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticConvex, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticShapeList, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticSharedShapeList, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticTriangleMesh, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticCylinder, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIStaticCapsule, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIPhysicTerrain, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDynamicBody, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDynamicBox, qIDynamicBody, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDynamicSphere, qIDynamicBody, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDynamicCapsule, qIDynamicBody, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDynamicCylinder, qIDynamicBody, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDynamicConvex, qIDynamicBody, MetaClassOption_Abstract, nullptr)
