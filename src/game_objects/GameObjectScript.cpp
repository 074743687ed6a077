// Script methods of game objects (the family of game_objects/GameObject.h).
#include "game_objects/GameObject.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>

namespace
{
// Below this squared length a direction is too short to look along or move by.
constexpr f32 kMinDirectionSquared = 3e-6f;
// At or below this squared distance the target is reached.
constexpr f32 kReachedSquared = 1e-24f;

// The position a target stands for: a qCVec3 itself, or a game object's world position.
bool ResolveTarget(const qCTypedPtr& target, qCVec3& out)
{
    // Callers rely on false meaning no target; out is written only on the paths that return true,
    // so it must not be read after a failure.
    if (!target.m_pObject || !target.m_pMetaClass)
        return false;
    // The object is an untyped address, so its class name decides how it may be cast. Only an
    // exact "qCVec3" takes this path; everything else has to prove that it is a game object below.
    if (target.m_pMetaClass->GetName() == "qCVec3"_qs)
    {
        out = *static_cast<const qCVec3*>(target.m_pObject);
        return true;
    }
    const qIMetaClass* gameObject = qCGameObject::GetStaticMetaClass();
    if (!IsMetaClassReady(gameObject) || !target.m_pMetaClass->IsKindOf(gameObject))
        return false;
    // Reflected objects begin with their reflected base.
    const auto* object = dynamic_cast<const qCGameObject*>(static_cast<const qIBase*>(target.m_pObject));
    if (!object)
        return false;
    (void)object->GetWorldRotation();
    out = object->GetWorldPosition();
    return true;
}

f32 FrameTime(const qCGameObject& object)
{
    // An object outside a scene gets a frame time of zero, so speed-based moves computed from it
    // have no length.
    const qCGameScene* scene = object.GetScene();
    return scene ? scene->GetSceneTime().m_fElapsed : 0.0f;
}

void LookAlong(qCGameObject& object, const qCVec3& direction)
{
    // The limit is on the squared length: a direction 0.001 long gives 1e-6 and is ignored, one
    // 0.002 long gives 4e-6 and is used. Written as a negated comparison so that a NaN length is
    // rejected too. The rotation then stays as it was.
    if (!(direction.GetSquaredNorm() > kMinDirectionSquared))
        return;
    qCQuaternion rotation;
    rotation.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    object.SetWorldRotation(rotation);
}
} // namespace

void qCGameObject::_RegisterScriptMethods(qIMetaClass* meta)
{
    using C = qCGameObject;
    // Every target argument takes an object or a position.
    const auto target = [](qIMetaMethod* method) {
        // A null method is passed through unlabelled, which lets the proximity registration below
        // test the result once before it touches a further argument.
        if (method)
            method->GetArgument(0)->SetLabel("Can be a qCGameObject or a qCVec3"_qs);
        return method;
    };
    if (auto* method = RegisterMetaMethod<C>(meta, 0x0013701Eu, "Sc_GetGoName"_qs, &C::Sc_GetGoName))
        method->SetLabel("Get object name"_qs);
    if (auto* method = RegisterMetaMethod<C>(meta, 0x028966B0u, "GetPos"_qs, &C::GetPos))
        method->SetLabel("Get object position"_qs);
    target(RegisterMetaMethod<C>(meta, 0x015671AEu, "Sc_GetDistanceTo"_qs, &C::Sc_GetDistanceTo, {"Target"_qs}));
    // Argument 1 is the distance. With the default of 0 the check succeeds only when both
    // positions coincide: every axis offset must be 0, and then 0 >= 0 holds.
    if (auto* method = target(RegisterMetaMethod<C>(meta, 0x015671ADu, "Sc_GetProximity"_qs, &C::Sc_GetProximity,
                                                    {"Target"_qs, "Distance"_qs})))
        SetMetaArgumentDefaultText(*method->GetArgument(1), "0");
    target(RegisterMetaMethod<C>(meta, 0x02997808u, "Sc_LookTowards"_qs, &C::Sc_LookTowards, {"Target"_qs}));
    target(RegisterMetaMethod<C>(meta, 0x02997809u, "Sc_MoveTowards"_qs, &C::Sc_MoveTowards, {"Target"_qs, "Speed"_qs}));
    target(RegisterMetaMethod<C>(meta, 0x031BF6D7u, "Sc_ForcePosition"_qs, &C::Sc_ForcePosition, {"Target"_qs}));
    // This argument keeps its own label because the value is used as a direction. A game object
    // given here still resolves, and its world position is then taken as the vector.
    if (auto* method = RegisterMetaMethod<C>(meta, 0x02997B1Cu, "Sc_TranslatePosition"_qs, &C::Sc_TranslatePosition,
                                             {"Direction"_qs, "Speed"_qs}))
        method->GetArgument(0)->SetLabel("Movement direction, not a position"_qs);
    RegisterMetaMethod<C>(meta, 0x02997D98u, "Sc_SetOrientation"_qs, &C::Sc_SetOrientation, {"Direction vector"_qs});
    if (auto* method = RegisterMetaMethod<C>(meta, 0x0299B035u, "Sc_GetLevel"_qs, &C::Sc_GetLevel))
        method->GetReturnArgument().SetLabel("An instance of qCGameLevel"_qs);
}

const char* qCGameObject::Sc_GetGoName() const
{
    return GetName().IsEmpty() ? "" : GetName().CStr();
}

f32 qCGameObject::Sc_GetDistanceTo(qCTypedPtr target) const
{
    qCVec3 position;
    // A real distance is never negative, so a script can tell an unresolved target from one at
    // distance 0.
    if (!ResolveTarget(target, position))
        return -1.0f;
    return (position - GetWorldPosition()).GetNorm();
}

bool qCGameObject::Sc_GetProximity(qCTypedPtr target, f32 distance) const
{
    qCVec3 position;
    if (!ResolveTarget(target, position))
        return false;
    const qCVec3 offset = position - GetWorldPosition();
    // One axis farther than the distance already puts the target outside the sphere. This test
    // also turns away a negative distance, which the squared comparison below would accept: -2
    // squared is 4. With an offset of (3, 4, 0), a distance of 5 passes both tests (25 >= 25),
    // while 4.5 passes this one and fails the next (20.25 < 25).
    if (std::fabs(offset.m_fX) > distance || std::fabs(offset.m_fY) > distance || std::fabs(offset.m_fZ) > distance)
        return false;
    return distance * distance >= offset.GetSquaredNorm();
}

void qCGameObject::Sc_LookTowards(qCTypedPtr target)
{
    qCVec3 position;
    // The direction runs from this object to the target, so a target at the object's own position
    // yields a zero vector and LookAlong changes nothing.
    if (ResolveTarget(target, position))
        LookAlong(*this, position - GetWorldPosition());
}

void qCGameObject::Sc_SetOrientation(const qCVec3& direction)
{
    LookAlong(*this, direction);
}

void qCGameObject::Sc_MoveTowards(qCTypedPtr target, f32 speed)
{
    qCVec3 position;
    if (!ResolveTarget(target, position))
        return;
    const qCVec3 from = GetWorldPosition();
    const qCVec3 offset = position - from;
    const f32 step = speed * FrameTime(*this);
    const f32 squared = offset.GetSquaredNorm();
    // When the step covers the remaining distance, position keeps the target itself, so the object
    // lands on it without overshooting. Otherwise the offset is scaled to the step's length: speed
    // 2 over 0.5 s is a step of 1, and with the target 4 away the object moves by a quarter of the
    // offset. The second test keeps a vanishing distance out of the division.
    if (!(step * step >= squared) && !(squared <= kReachedSquared))
        position = from + offset * (step / std::sqrt(squared));
    SetWorldPosition(position);
}

void qCGameObject::Sc_ForcePosition(qCTypedPtr target)
{
    qCVec3 position;
    if (ResolveTarget(target, position))
        SetWorldPosition(position);
}

void qCGameObject::Sc_TranslatePosition(qCTypedPtr direction, f32 speed)
{
    qCVec3 vector;
    if (!ResolveTarget(direction, vector))
        return;
    const f32 squared = vector.GetSquaredNorm();
    // Zero speed or too short a vector returns before any position is set.
    if (!(squared > kMinDirectionSquared) || speed == 0.0f)
        return;
    // Dividing by the length makes the speed independent of how long the direction is. For (3, 0,
    // 4) at speed 10 over 0.1 s the factor is 1 / 5, which moves the object by (0.6, 0, 0.8), a
    // length of 1.
    SetWorldPosition(GetWorldPosition() + vector * (speed * FrameTime(*this) / std::sqrt(squared)));
}

qCTypedPtr qCGameObject::Sc_GetLevel() const
{
    qCGameLevel* level = GetLevel();
    if (!level)
        return qCTypedPtr();
    // The typed pointer drops the static type, and readers such as ResolveTarget cast the address
    // back to qIBase. It must therefore be the address of the qIBase part, which can differ from
    // that of the level.
    return qCTypedPtr(static_cast<qIBase*>(level), level->GetMetaClass());
}
