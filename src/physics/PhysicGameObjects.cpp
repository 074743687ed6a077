/*
 * Gives placed game objects a body in their scene's physics world: a static box, a static shape
 * picked by an extent, and a dynamic box. Entering the scene creates the body and hands it the
 * object's matrix, game start applies the stored start activation, and leaving the scene or
 * destruction removes it. Position and rotation setters run the base class first, then push the
 * resulting matrix to the body. The dynamic box also reads the other way, taking its world
 * position and rotation from the body. The two static classes keep their activation in a save
 * state and still load older file layouts.
 */
#include "physics/PhysicGameObjects.h"

#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/maths/MathsReflection.h"
#include "physics/PhysicOwner.h"

#include <cmath>

namespace
{
// Member ids: the class's type id with the member's index in the low four bits.
constexpr u32 MemberId(u32 typeId, u32 index) { return (typeId << 4) | index; }

// Takes member indices 2 to 6 of C, so a class using it must keep its own members off those: the
// callers here use 0 and 1 before it and 7 and 8 after it. An index has to stay below 16, since
// MemberId ORs it into four bits; type id 0x123 with index 7 gives 0x1237, while index 16 would
// alter the type id part.
template <class C>
void RegisterCollisionMethods(qIMetaClass* meta)
{
    RegisterMetaMethod<C>(meta, MemberId(C::kTypeId, 2), "Sc_SetCollisionActive"_qs, &C::Sc_SetCollisionActive,
                          {"Active"_qs});
    RegisterMetaMethod<C>(meta, MemberId(C::kTypeId, 3), "Sc_IsCollisionActive"_qs, &C::Sc_IsCollisionActive);
    RegisterMetaMethod<C>(meta, MemberId(C::kTypeId, 4), "Sc_ActivateCollision"_qs, &C::Sc_ActivateCollision);
    RegisterMetaMethod<C>(meta, MemberId(C::kTypeId, 5), "Sc_DeactivateCollision"_qs, &C::Sc_DeactivateCollision);
    RegisterMetaMethod<C>(meta, MemberId(C::kTypeId, 6), "Sc_ToggleCollisionActivation"_qs,
                          &C::Sc_ToggleCollisionActivation);
}

// C must supply kVersionMajor and kVersionMinor. The minor number set here is also what Serialize
// passes to StoredMinor, so a change of file layout needs a new minor and a matching branch in
// Serialize.
template <class C>
void FillPhysicsObject(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    SetClassCategory(meta, GetPhysicsCategory());
}

// A state class has a single registered member, so it takes index 0, and unlike FillPhysicsObject
// this sets neither a version nor a category.
template <class S>
void FillState(qIMetaClass* meta, const char* label)
{
    meta->SetLabel(qCTStringRef<qChar>(label));
    RegisterMetaAttribute<S, &S::m_bActive>(meta, MemberId(S::kTypeId, 0), "m_bActive"_qs);
}

// The filter of a physics object file: two raw words in old files, a filter record in new ones.
bool SerializeFilter(qISerializer& s, qCPhysicFilter& filter, bool rawWords)
{
    // The group comes before the mask, and a failed group read skips the mask. Only these two
    // words are touched, so whatever else the filter holds keeps its present value.
    if (rawWords)
        return s.SerializeUInt64(filter.m_uGroup, nullptr) && s.SerializeUInt64(filter.m_uMask, nullptr);
    return filter.Serialize(s);
}

// Stops at the first component that fails, so after a false return the vector may be partly
// overwritten.
bool SerializeHalfExtent(qISerializer& s, qCVec3& half)
{
    return s.SerializeFloat(half.m_fX, nullptr) && s.SerializeFloat(half.m_fY, nullptr) &&
           s.SerializeFloat(half.m_fZ, nullptr);
}

// The stored minor version of typeId, or the current one when writing.
u32 StoredMinor(qISerializer& s, u32 typeId, u32 current)
{
    // Saving yields the current minor, so a Serialize method writes through the same branches that
    // later read a file of that version.
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}

// Static objects sit where their placement puts them, never simulated.
qSPhysicPlacement StaticPlacement()
{
    qSPhysicPlacement placement;
    placement.m_bKinematic = false;
    placement.m_bAwake = true;
    return placement;
}

// The rotation of a matrix whose axis rows are orthonormal.
qCQuaternion RotationOf(const qCMatrix4& m)
{
    // Each branch takes one component from a square root and divides the others by it, so that
    // component must not be near zero. With a positive trace, w is above 0.5. Otherwise the
    // largest diagonal entry marks the largest of x, y and z, which is then at least 0.5.
    const f32 m00 = m.m_af[0][0], m01 = m.m_af[0][1], m02 = m.m_af[0][2];
    const f32 m10 = m.m_af[1][0], m11 = m.m_af[1][1], m12 = m.m_af[1][2];
    const f32 m20 = m.m_af[2][0], m21 = m.m_af[2][1], m22 = m.m_af[2][2];
    const f32 trace = m00 + m11 + m22;
    if (trace > 0.0f)
    {
        // The trace equals 4w² - 1. A quarter turn about z with rows (0,1,0), (-1,0,0), (0,0,1)
        // has trace 1, so w = 0.707, k = 0.354 and z = (1 - (-1)) * k = 0.707.
        const f32 w = std::sqrt(1.0f + trace) * 0.5f;
        const f32 k = 0.25f / w;
        return qCQuaternion((m12 - m21) * k, (m20 - m02) * k, (m01 - m10) * k, w);
    }
    // Half turns end up here or below because their trace is -1. A half turn about x has the
    // diagonal 1, -1, -1, so x = sqrt(4) * 0.5 = 1 and the result is (1, 0, 0, 0).
    if (m00 >= m11 && m00 >= m22)
    {
        const f32 x = std::sqrt(1.0f + m00 - m11 - m22) * 0.5f;
        const f32 k = 0.25f / x;
        return qCQuaternion(x, (m01 + m10) * k, (m02 + m20) * k, (m12 - m21) * k);
    }
    if (m11 >= m22)
    {
        const f32 y = std::sqrt(1.0f + m11 - m00 - m22) * 0.5f;
        const f32 k = 0.25f / y;
        return qCQuaternion((m01 + m10) * k, y, (m12 + m21) * k, (m20 - m02) * k);
    }
    // Reached only when m22 is the largest diagonal entry, as in a half turn about z with the
    // diagonal -1, -1, 1.
    const f32 z = std::sqrt(1.0f + m22 - m00 - m11) * 0.5f;
    const f32 k = 0.25f / z;
    return qCQuaternion((m02 + m20) * k, (m12 + m21) * k, z, (m01 - m10) * k);
}

// The two parameter sets of static collision drawing, from the draw context's: filled at a quarter
// of the group colour's alpha, then wire at full alpha.
void MakeStaticDrawParams(const qCPhysicFilter& filter, const qSImDrawParams& base, qSImDrawParams& filled,
                          qSImDrawParams& wire)
{
    // The colour follows the filter's group, not its mask. A group colour with alpha 0.8 fills at
    // 0.2, while the wire ignores that alpha and uses 1.
    const qCColor colour = qSPhysicFlags::GetInstance().GetMaskColour(filter.m_uGroup);
    filled = base;
    filled.m_bWireframe = 0;
    filled.m_oColor = colour;
    filled.m_oColor.m_fA = colour.m_fA * 0.25f;
    wire = base;
    wire.m_bWireframe = 1;
    wire.m_oColor = colour;
    wire.m_oColor.m_fA = 1.0f;
}

// Either the global flag or one of the first two requests is enough. Request 2 is not looked at
// here; the dynamic box tests it by itself.
bool StaticCollisionShown(const qSGoDebugDrawParams& params)
{
    return qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId) || params.m_abRequests[0] || params.m_abRequests[1];
}

// The box from -half to +half placed by transform.
void DrawLocalBox(qCImRenderer& renderer, const qCVec3& half, const qCMatrix4& transform, qSImDrawParams params)
{
    // params is a by-value copy, so setting the transform leaves the caller's set unchanged.
    params.m_m4Transform = transform;
    qSImBoxDesc box;
    box.m_v3Min = qCVec3(-half.m_fX, -half.m_fY, -half.m_fZ);
    box.m_v3Max = half;
    renderer.DrawBox(box, params);
}

// May return null, which the create methods take as a reason to do nothing.
qIPhysicWorld* WorldOf(const qCGameObject& object)
{
    return FindPhysicWorld(object.GetScene());
}
} // namespace

// The category is built on the first call, so it is ready however early a class registration asks
// for it, and callers share the one instance.
const qCMetaClassCategory& GetPhysicsCategory()
{
    static const qCMetaClassCategory s_Category("Physics"_qs, "Editor\\Icon\\icon_colmesh.png"_qs);
    return s_Category;
}

// ---------------------------------------------------------------------------------------------
// States

bool qCPhysicStaticBoxGoState::Serialize(qISerializer& s)
{
    return qIGoState::Serialize(s) && s.SerializeBool(m_bActive, "m_bActive");
}

bool qCPhysicStaticExtentGoState::Serialize(qISerializer& s)
{
    return qIGoState::Serialize(s) && s.SerializeBool(m_bActive, "m_bActive");
}

Q_META_CLASS_REGISTER(qCPhysicStaticBoxGoState, qIGoState, MetaClassOption_None,
                      [](qIMetaClass* meta) { FillState<qCPhysicStaticBoxGoState>(meta, "Static collision box state"); })
Q_META_CLASS_REGISTER(qCPhysicStaticExtentGoState, qIGoState, MetaClassOption_None, [](qIMetaClass* meta) {
    FillState<qCPhysicStaticExtentGoState>(meta, "Static collision extent state");
})

// ---------------------------------------------------------------------------------------------
// qCPhysicStaticBoxGo

Q_META_CLASS_REGISTER(qCPhysicStaticBoxGo, qCMatrixGo, MetaClassOption_None, &qCPhysicStaticBoxGo::_RegisterMembers)

void qCPhysicStaticBoxGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPhysicStaticBoxGo;
    FillPhysicsObject<C>(meta, "Static collision box");
    RegisterMetaAttribute<C, &C::m_bActiveOnStart>(meta, MemberId(kTypeId, 0), "m_bActiveOnStart"_qs);
    RegisterMetaAttribute<C, &C::m_oFilter>(meta, MemberId(kTypeId, 1), "m_oFilter"_qs);
    RegisterCollisionMethods<C>(meta);
    // Index 7 is the first one free after the collision methods' 2 to 6.
    RegisterMetaAttribute<C, &C::m_v3HalfExtent>(meta, MemberId(kTypeId, 7), "m_v3HalfExtent"_qs);
}

// Covers an object destroyed without leaving its scene; after OnExitScene the pointer is already
// null and the call does nothing.
qCPhysicStaticBoxGo::~qCPhysicStaticBoxGo()
{
    DestroyObject();
}

// The order is base data, half extent, filter, start flag, and it must not change. Minor versions
// below 2 have raw filter words and no flag, minor 2 has raw words and the flag, and later ones
// have a filter record and the flag.
bool qCPhysicStaticBoxGo::Serialize(qISerializer& s)
{
    if (!qCMatrixGo::Serialize(s) || !SerializeHalfExtent(s, m_v3HalfExtent))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, kVersionMinor);
    if (!SerializeFilter(s, m_oFilter, minor <= 2))
        return false;
    // Files without the flag leave m_bActiveOnStart as it was and still count as a success.
    return minor < 2 || s.SerializeBool(m_bActiveOnStart, nullptr);
}

qIPhysicWorld* qCPhysicStaticBoxGo::GetPhysicWorld() const
{
    return WorldOf(*this);
}

// Does nothing without a world or when an object already exists, so repeated calls cannot create a
// second one. The object's matrix is not applied here: callers must follow up with
// UpdatePhysicTransform.
void qCPhysicStaticBoxGo::CreateObject()
{
    qIPhysicWorld* world = GetPhysicWorld();
    if (!world || m_pObject)
        return;
    m_pObject = world->CreateStaticBox(m_oFilter, m_v3HalfExtent, StaticPlacement());
    if (!m_pObject)
        return;
    SetPhysicOwner(*m_pObject, static_cast<qCGameObject*>(this), GetMetaClass());
    // A new object is made active whatever m_bActiveOnStart says; that setting is applied in
    // OnGameStart.
    if (!m_pObject->IsActive())
        m_pObject->SetActive(true);
}

// Asks the object for its world rather than going through the scene, because OnExitScene calls
// this after the base class has already handled the exit. Clearing the pointer makes a second call
// harmless and lets CreateObject run again.
void qCPhysicStaticBoxGo::DestroyObject()
{
    if (!m_pObject)
        return;
    if (qIPhysicWorld* world = m_pObject->GetWorld())
        world->DestroyStaticBox(m_pObject);
    m_pObject = nullptr;
}

// The transform goes last because UpdatePhysicTransform has no effect until the object exists.
void qCPhysicStaticBoxGo::OnEnterScene()
{
    qCMatrixGo::OnEnterScene();
    CreateObject();
    UpdatePhysicTransform();
}

void qCPhysicStaticBoxGo::OnExitScene()
{
    qCMatrixGo::OnExitScene();
    DestroyObject();
}

void qCPhysicStaticBoxGo::OnGameStart()
{
    qCMatrixGo::OnGameStart();
    SetCollisionActive(m_bActiveOnStart);
}

void qCPhysicStaticBoxGo::UpdatePhysicTransform()
{
    if (m_pObject)
        m_pObject->SetTransform(m_mMatrix);
}

// Draws at the transform held by the physics object instead of m_mMatrix, so the picture shows
// where the collision really is.
void qCPhysicStaticBoxGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !m_pObject || !StaticCollisionShown(params))
        return;
    qSImDrawParams filled, wire;
    MakeStaticDrawParams(m_oFilter, params.m_oDrawParams, filled, wire);
    qCMatrix4 transform;
    m_pObject->GetTransform(transform);
    DrawLocalBox(*renderer, m_v3HalfExtent, transform, filled);
    DrawLocalBox(*renderer, m_v3HalfExtent, transform, wire);
}

// Uses only the game object's own data, so it works without a physics object too.
void qCPhysicStaticBoxGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    out.m_b3Box = qCBox3(-m_v3HalfExtent.m_fX, -m_v3HalfExtent.m_fY, -m_v3HalfExtent.m_fZ, m_v3HalfExtent.m_fX,
                         m_v3HalfExtent.m_fY, m_v3HalfExtent.m_fZ);
}

// Adds the delta to the physics object's own translation rather than copying m_mMatrix, which
// leaves its rotation as it is. An object at (1, 0, 0) moved by (0, 2, 0) lands at (1, 2, 0).
void qCPhysicStaticBoxGo::MoveBy(const qCVec3& delta, bool flag)
{
    qCMatrixGo::MoveBy(delta, flag);
    if (!m_pObject)
        return;
    qCMatrix4 transform;
    m_pObject->GetTransform(transform);
    transform.SetTranslation(transform.GetTranslation() + delta);
    m_pObject->SetTransform(transform);
}

qIMetaClass* qCPhysicStaticBoxGo::GetSaveStateClass() const
{
    return qCPhysicStaticBoxGoState::GetStaticMetaClass();
}

// The cast relies on the state being of the class GetSaveStateClass returns. Without a physics
// object, the state's flag is left untouched.
void qCPhysicStaticBoxGo::SaveState(qIGoState* state)
{
    if (state && m_pObject)
        static_cast<qCPhysicStaticBoxGoState*>(state)->m_bActive = m_pObject->IsActive();
}

void qCPhysicStaticBoxGo::LoadState(qIGoState* state)
{
    if (state)
        SetCollisionActive(static_cast<const qCPhysicStaticBoxGoState*>(state)->m_bActive);
}

// The base call has to come first, since it is m_mMatrix that gets pushed to the physics object.
void qCPhysicStaticBoxGo::SetPosition(const qCVec3& position)
{
    qCMatrixGo::SetPosition(position);
    UpdatePhysicTransform();
}

void qCPhysicStaticBoxGo::SetRotation(const qCQuaternion& rotation)
{
    qCMatrixGo::SetRotation(rotation);
    UpdatePhysicTransform();
}

// The size is given to the world at creation, so a live object is replaced. Outside a scene the
// value is just stored for the next OnEnterScene.
void qCPhysicStaticBoxGo::SetHalfExtent(const qCVec3& halfExtent)
{
    m_v3HalfExtent = halfExtent;
    if (!m_pObject)
        return;
    // Read before the destroy because CreateObject activates the new object: without restoring
    // this, resizing an inactive box would switch its collision on.
    const bool active = m_pObject->IsActive();
    DestroyObject();
    CreateObject();
    // The new object has the default static placement until this call moves it to the owner's
    // matrix.
    UpdatePhysicTransform();
    SetCollisionActive(active);
}

// ---------------------------------------------------------------------------------------------
// qCPhysicStaticExtentGo

Q_META_CLASS_REGISTER(qCPhysicStaticExtentGo, qCDynMatrixGo, MetaClassOption_None,
                      &qCPhysicStaticExtentGo::_RegisterMembers)

void qCPhysicStaticExtentGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPhysicStaticExtentGo;
    FillPhysicsObject<C>(meta, "Static collision extent");
    RegisterMetaAttribute<C, &C::m_bCollisionActiveOnStart>(meta, MemberId(kTypeId, 0), "m_bCollisionActiveOnStart"_qs);
    RegisterMetaAttribute<C, &C::m_oFilter>(meta, MemberId(kTypeId, 1), "m_oFilter"_qs);
    RegisterCollisionMethods<C>(meta);
}

qCPhysicStaticExtentGo::~qCPhysicStaticExtentGo()
{
    DestroyObject();
}

// The version steps lie one lower than in the static box: minor 0 has raw filter words and no
// start flag, minor 1 has raw words and the flag, and later ones have a filter record and the
// flag.
bool qCPhysicStaticExtentGo::Serialize(qISerializer& s)
{
    if (!qCDynMatrixGo::Serialize(s) || !m_oExtent.Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, kVersionMinor);
    if (!SerializeFilter(s, m_oFilter, minor <= 1))
        return false;
    return minor < 1 || s.SerializeBool(m_bCollisionActiveOnStart, nullptr);
}

// Files that name qCMatrixGo as the base class are accepted where qCDynMatrixGo is expected. The
// name and the id are replaced together so that the record stays consistent; other records go to
// the base class.
bool qCPhysicStaticExtentGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (record.m_sFileName == "qCMatrixGo"_qs && record.m_sExpectedName == "qCDynMatrixGo"_qs)
    {
        record.m_sFileName.Assign("qCDynMatrixGo"_qs);
        record.m_uFileId = qCDynMatrixGo::kTypeId;
        return true;
    }
    return qCDynMatrixGo::UpgradeClassInfo(record);
}

qIPhysicWorld* qCPhysicStaticExtentGo::GetPhysicWorld() const
{
    return WorldOf(*this);
}

// Follows the rules of the static box's CreateObject: one object at most, active when new, and the
// matrix left to the caller.
void qCPhysicStaticExtentGo::CreateObject()
{
    qIPhysicWorld* world = GetPhysicWorld();
    if (!world || m_pObject)
        return;
    const qSPhysicPlacement placement = StaticPlacement();
    // The call chosen here decides the object's kind, and DestroyObject needs a matching case for
    // it.
    switch (m_oExtent.m_uKind)
    {
    case qEExtentKind_Box:
        m_pObject = world->CreateStaticBox(m_oFilter, m_oExtent.m_v3BoxHalfSize, placement);
        break;
    case qEExtentKind_Sphere:
        m_pObject = world->CreateStaticSphere(m_oFilter, m_oExtent.m_fSphereRadius, placement);
        break;
    case qEExtentKind_Cylinder:
        m_pObject = world->CreateStaticCylinder(m_oFilter, m_oExtent.m_fCylinderRadius, m_oExtent.m_fCylinderHalfHeight,
                                                placement);
        break;
    default:
        // Cones and capsules collide as the world's primitive of the extent (a capsule).
        m_pObject = world->CreateStaticPrimitive(m_oFilter, m_oExtent, placement);
        break;
    }
    if (!m_pObject)
        return;
    SetPhysicOwner(*m_pObject, static_cast<qCGameObject*>(this), GetMetaClass());
    if (!m_pObject->IsActive())
        m_pObject->SetActive(true);
}

void qCPhysicStaticExtentGo::DestroyObject()
{
    if (!m_pObject)
        return;
    qIPhysicWorld* world = m_pObject->GetWorld();
    if (world)
    {
        // Goes by the kind of the existing object, not by m_oExtent, so the destroy call fits the
        // object even if the extent has changed since it was created. The kind is also what makes
        // the downcasts valid.
        switch (m_pObject->GetKind())
        {
        case qSPhysicObjectKind::StaticBox: world->DestroyStaticBox(static_cast<qIStaticBox*>(m_pObject)); break;
        case qSPhysicObjectKind::StaticSphere: world->DestroyStaticSphere(static_cast<qIStaticSphere*>(m_pObject)); break;
        case qSPhysicObjectKind::StaticCylinder:
            world->DestroyStaticCylinder(static_cast<qIStaticCylinder*>(m_pObject));
            break;
        default: world->DestroyStaticPrimitive(m_pObject); break;
        }
    }
    m_pObject = nullptr;
}

void qCPhysicStaticExtentGo::OnEnterScene()
{
    qCDynMatrixGo::OnEnterScene();
    CreateObject();
    UpdatePhysicTransform();
}

void qCPhysicStaticExtentGo::OnExitScene()
{
    qCDynMatrixGo::OnExitScene();
    DestroyObject();
}

// The matrix is pushed once more after the base class has handled the start, so that a current
// matrix changed there reaches the physics object.
void qCPhysicStaticExtentGo::OnGameStart()
{
    qCDynMatrixGo::OnGameStart();
    SetCollisionActive(m_bCollisionActiveOnStart);
    UpdatePhysicTransform();
}

// Sends m_mCurrentMatrix, where the static box sends m_mMatrix.
void qCPhysicStaticExtentGo::UpdatePhysicTransform()
{
    if (m_pObject)
        m_pObject->SetTransform(m_mCurrentMatrix);
}

// Draws the extent itself at the current matrix, so no physics object is needed.
// StaticCollisionShown decides only about the fill.
void qCPhysicStaticExtentGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qSImDrawParams filled, wire;
    MakeStaticDrawParams(m_oFilter, params.m_oDrawParams, filled, wire);
    if (StaticCollisionShown(params))
        m_oExtent.Draw(*renderer, m_mCurrentMatrix, filled);
    m_oExtent.Draw(*renderer, m_mCurrentMatrix, wire);
}

void qCPhysicStaticExtentGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    m_oExtent.GetLocalBounds(&out.m_b3Box);
}

qIMetaClass* qCPhysicStaticExtentGo::GetSaveStateClass() const
{
    return qCPhysicStaticExtentGoState::GetStaticMetaClass();
}

void qCPhysicStaticExtentGo::SaveState(qIGoState* state)
{
    if (state && m_pObject)
        static_cast<qCPhysicStaticExtentGoState*>(state)->m_bActive = m_pObject->IsActive();
}

void qCPhysicStaticExtentGo::LoadState(qIGoState* state)
{
    if (state)
        SetCollisionActive(static_cast<const qCPhysicStaticExtentGoState*>(state)->m_bActive);
}

// This and the three setters below work alike: the base class updates its matrices, then the
// current one goes to the physics object.
void qCPhysicStaticExtentGo::SetPosition(const qCVec3& position)
{
    qCDynMatrixGo::SetPosition(position);
    UpdatePhysicTransform();
}

void qCPhysicStaticExtentGo::SetRotation(const qCQuaternion& rotation)
{
    qCDynMatrixGo::SetRotation(rotation);
    UpdatePhysicTransform();
}

void qCPhysicStaticExtentGo::SetWorldPosition(const qCVec3& position)
{
    qCDynMatrixGo::SetWorldPosition(position);
    UpdatePhysicTransform();
}

void qCPhysicStaticExtentGo::SetWorldRotation(const qCQuaternion& rotation)
{
    qCDynMatrixGo::SetWorldRotation(rotation);
    UpdatePhysicTransform();
}

// ---------------------------------------------------------------------------------------------
// qCPhysicDynamicBoxGo

Q_META_CLASS_REGISTER(qCPhysicDynamicBoxGo, qCMatrixGo, MetaClassOption_None, &qCPhysicDynamicBoxGo::_RegisterMembers)

void qCPhysicDynamicBoxGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPhysicDynamicBoxGo;
    FillPhysicsObject<C>(meta, "Dynamic box");
    RegisterMetaAttribute<C, &C::m_bActiveOnStart>(meta, MemberId(kTypeId, 0), "m_bActiveOnStart"_qs);
    RegisterCollisionMethods<C>(meta);
    // Indices 7 and 8 follow the collision methods; index 1, which holds the filter in the static
    // classes, stays unused because the filter here is the constant kFilter.
    RegisterMetaAttribute<C, &C::m_v3HalfExtent>(meta, MemberId(kTypeId, 7), "m_v3HalfExtent"_qs);
    RegisterMetaAttribute<C, &C::m_fWeight>(meta, MemberId(kTypeId, 8), "m_fWeight"_qs);
}

qCPhysicDynamicBoxGo::~qCPhysicDynamicBoxGo()
{
    DestroyBody();
}

// The layout has no version branches, so the order of half extent, start flag and weight is fixed
// for all files.
bool qCPhysicDynamicBoxGo::Serialize(qISerializer& s)
{
    return qCMatrixGo::Serialize(s) && SerializeHalfExtent(s, m_v3HalfExtent) &&
           s.SerializeBool(m_bActiveOnStart, nullptr) && s.SerializeFloat(m_fWeight, nullptr);
}

qIPhysicWorld* qCPhysicDynamicBoxGo::GetPhysicWorld() const
{
    return WorldOf(*this);
}

// Unlike the static CreateObject methods, this one applies the matrix itself, so OnEnterScene and
// SetHalfExtent need no separate transform call. Weight and size are handed over at creation.
void qCPhysicDynamicBoxGo::CreateBody()
{
    qIPhysicWorld* world = GetPhysicWorld();
    if (!world || m_pObject)
        return;
    m_pObject = world->CreateDynamicBox(kFilter, m_fWeight, m_v3HalfExtent);
    if (!m_pObject)
        return;
    if (!m_pObject->IsActive())
        m_pObject->SetActive(true);
    UpdatePhysicTransform();
}

void qCPhysicDynamicBoxGo::DestroyBody()
{
    if (!m_pObject)
        return;
    if (qIPhysicWorld* world = m_pObject->GetWorld())
        world->DestroyDynamicBox(m_pObject);
    m_pObject = nullptr;
}

void qCPhysicDynamicBoxGo::OnEnterScene()
{
    qCMatrixGo::OnEnterScene();
    CreateBody();
}

void qCPhysicDynamicBoxGo::OnExitScene()
{
    qCMatrixGo::OnExitScene();
    DestroyBody();
}

// The body has been active since CreateBody; from here on the stored start setting applies.
void qCPhysicDynamicBoxGo::OnGameStart()
{
    qCMatrixGo::OnGameStart();
    SetCollisionActive(m_bActiveOnStart);
}

// Sends the whole matrix, so SetPosition also sends the rotation held in m_mMatrix, and
// SetRotation the position.
void qCPhysicDynamicBoxGo::UpdatePhysicTransform()
{
    if (m_pObject)
        m_pObject->SetTransform(m_mMatrix);
}

void qCPhysicDynamicBoxGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    qSImDrawParams draw = params.m_oDrawParams;
    qCMatrix4 transform = m_mMatrix;
    // With request 2 and a live body, the box is drawn where the body is, white when active and
    // mid grey when not. Otherwise it is drawn in blue at the object's own matrix.
    if (params.m_abRequests[2] && m_pObject)
    {
        m_pObject->GetTransform(transform);
        const f32 grey = m_pObject->IsActive() ? 1.0f : 0.5f;
        draw.m_oColor = qCColor(grey, grey, grey, 1.0f);
    }
    else
        draw.m_oColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
    DrawLocalBox(*renderer, m_v3HalfExtent, transform, draw);
}

void qCPhysicDynamicBoxGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    out.m_b3Box = qCBox3(-m_v3HalfExtent.m_fX, -m_v3HalfExtent.m_fY, -m_v3HalfExtent.m_fZ, m_v3HalfExtent.m_fX,
                         m_v3HalfExtent.m_fY, m_v3HalfExtent.m_fZ);
}

void qCPhysicDynamicBoxGo::SetPosition(const qCVec3& position)
{
    qCMatrixGo::SetPosition(position);
    UpdatePhysicTransform();
}

void qCPhysicDynamicBoxGo::SetRotation(const qCQuaternion& rotation)
{
    qCMatrixGo::SetRotation(rotation);
    UpdatePhysicTransform();
}

// Refreshes the stored position from the body on each call, so this const method does write to the
// object. Once the body is gone, it returns the last stored value.
qCVec3 qCPhysicDynamicBoxGo::GetWorldPosition() const
{
    if (m_pObject)
        m_v3WorldPosition = m_pObject->GetPosition();
    return m_v3WorldPosition;
}

// Caches in the same way as GetWorldPosition. RotationOf expects orthonormal axis rows, so the
// body's transform must carry no scale.
qCQuaternion qCPhysicDynamicBoxGo::GetWorldRotation() const
{
    if (m_pObject)
    {
        qCMatrix4 transform;
        m_pObject->GetTransform(transform);
        m_qWorldRotation = RotationOf(transform);
    }
    return m_qWorldRotation;
}

// Replaces the body as the static box does, keeping its activation. CreateBody places the new body
// at m_mMatrix, not at the transform the old one had reached.
void qCPhysicDynamicBoxGo::SetHalfExtent(const qCVec3& halfExtent)
{
    m_v3HalfExtent = halfExtent;
    if (!m_pObject)
        return;
    const bool active = m_pObject->IsActive();
    DestroyBody();
    CreateBody();
    SetCollisionActive(active);
}
