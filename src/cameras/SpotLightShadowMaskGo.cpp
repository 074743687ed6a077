/*
 * Hands a light a cone that encloses this object's box, and takes it back when the mask no longer
 * applies. Two paths lead to Apply and Unapply: the camera listener, which compares the new camera
 * with the linked one, and the activation state set by scripts or at game start. m_bMaskActive
 * records only the second path, while m_bApplied tells whether the light holds a record keyed by
 * this object. That record has to be removed while the light pointer still resolves, which is why
 * leaving the scene unapplies first.
 */
#include "cameras/SpotLightShadowMaskGo.h"

#include "cameras/CameraGameObject.h"
#include "cameras/CameraSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCSpotLightShadowMaskGo, qCMatrixGo, MetaClassOption_NoCopy,
                      &qCSpotLightShadowMaskGo::_RegisterMembers)
Q_META_GOPTR_INSTANCE(qCSpotLightShadowMaskGo)

namespace
{
// The camera manager's listener for one mask: found again by its mask when the mask leaves.
struct SMaskCameraListener
{
    // Not owned: OnExitScene erases the listener, so that the camera manager does not call into a
    // mask that has left.
    qCSpotLightShadowMaskGo* m_pMask;
    void operator()(qICameraInterfaceGo* camera) const { m_pMask->OnCameraChanged(camera); }
};

qCVec3 MaskNormalise(const qCVec3& v)
{
    const f32 length = std::sqrt(v.m_fX * v.m_fX + v.m_fY * v.m_fY + v.m_fZ * v.m_fZ);
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0.0f ? v * (1.0f / length) : v;
}

f32 MaskDot(const qCVec3& a, const qCVec3& b)
{
    return a.m_fX * b.m_fX + a.m_fY * b.m_fY + a.m_fZ * b.m_fZ;
}
} // namespace

void qCSpotLightShadowMaskGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Spot shadow mask"_qs);
    SetClassCategory(meta, MetaCategoryRender());
    using C = qCSpotLightShadowMaskGo;
    RegisterMetaMethod<C>(meta, 0x066A79D1u, "Sc_Activate"_qs, &C::Sc_Activate);
    RegisterMetaMethod<C>(meta, 0x066A79D2u, "Sc_Deactivate"_qs, &C::Sc_Deactivate);
}

qCSpotLightShadowMaskGo::qCSpotLightShadowMaskGo() : m_oLight(this, 1), m_oCamera(this, 1)
{
}

qCSpotLightShadowMaskGo::~qCSpotLightShadowMaskGo()
{
    // Covers a mask destroyed while the light still holds its record, which is keyed by this
    // object's address.
    if (m_bApplied)
        if (qCBaseLightGo* light = GetLight())
            light->RemoveShadowMask(this);
}

qCBaseLightGo* qCSpotLightShadowMaskGo::GetLight() const
{
    return static_cast<qCBaseLightGo*>(m_oLight.GetTarget());
}

bool qCSpotLightShadowMaskGo::Serialize(qISerializer& s)
{
    if (!qCMatrixGo::Serialize(s))
        return false;
    return m_oLight.Serialize(s) && s.SerializeBool(m_bActivateAtStart, "m_bActivateAtStart") &&
           m_oCamera.Serialize(s) && s.SerializeFloat(m_v3HalfSize.m_fX, "m_fHalfSizeX") &&
           s.SerializeFloat(m_v3HalfSize.m_fY, "m_fHalfSizeY") && s.SerializeFloat(m_v3HalfSize.m_fZ, "m_fHalfSizeZ");
}

// The corner farthest off the axis has the smallest cosine, so one acos at the end is enough. For
// an unrotated box of half size 1 whose centre is 10 units along Z from the light, the worst
// corner is (1, 1, 9): its cosine is 9 / sqrt(83) = 0.988 and the angle about 0.156.
f32 qCSpotLightShadowMaskGo::ComputeAngle() const
{
    const qCBaseLightGo* light = GetLight();
    if (!light)
        return 0.7853982f;
    const qCVec3 origin = light->GetWorldPosition();
    const qCVec3 centre = m_mMatrix.GetTranslation();
    const qCVec3 axis = MaskNormalise(centre - origin);
    const qCVec3 x = m_mMatrix.GetRow(0) * m_v3HalfSize.m_fX;
    const qCVec3 y = m_mMatrix.GetRow(1) * m_v3HalfSize.m_fY;
    const qCVec3 z = m_mMatrix.GetRow(2) * m_v3HalfSize.m_fZ;
    // Starting at 1 also keeps rounding from passing acos a value above its domain.
    f32 minimum = 1.0f;
    for (u32 corner = 0; corner < 8; ++corner)
    {
        // Each bit of the corner number picks the sign of one axis: 5 is binary 101 and gives +x,
        // -y, +z.
        const qCVec3 k = centre + ((corner & 1) ? x : x * -1.0f) + ((corner & 2) ? y : y * -1.0f) +
                         ((corner & 4) ? z : z * -1.0f);
        minimum = std::min(minimum, MaskDot(axis, MaskNormalise(k - origin)));
    }
    // A box around the light would ask for more than a half space.
    return std::min(std::acos(std::max(minimum, -1.0f)), 1.5607964f);
}

bool qCSpotLightShadowMaskGo::IsAtLight(const qCVec3& light) const
{
    const qCVec3 d = light - GetWorldPosition();
    // The last test makes the region a sphere rather than a cube: an offset of (0.09, 0.09, 0)
    // passes on each axis, but its squared length of 0.0162 is over the limit.
    return std::fabs(d.m_fX) <= kSamePlace && std::fabs(d.m_fY) <= kSamePlace && std::fabs(d.m_fZ) <= kSamePlace &&
           MaskDot(d, d) <= 0.010000001f;
}

void qCSpotLightShadowMaskGo::Apply()
{
    qCBaseLightGo* light = GetLight();
    if (!light)
        return;
    const qCVec3 origin = light->GetWorldPosition();
    if (IsAtLight(origin))
        return;
    // A mask has at most one record on the light, so the old one goes before a new one is added.
    if (m_bApplied)
        light->RemoveShadowMask(this);
    qC3dLightBase::qSShadowMask mask;
    mask.m_bActive = false;
    mask.m_v3Direction = MaskNormalise(m_mMatrix.GetTranslation() - origin);
    mask.m_v3Origin = origin;
    mask.m_fExtent = ComputeAngle();
    light->AddShadowMask(mask, this);
    m_bApplied = true;
}

void qCSpotLightShadowMaskGo::Unapply()
{
    qCBaseLightGo* light = GetLight();
    // With the light out of reach the applied flag stays set, since the record has not been taken
    // back.
    if (!light || !m_bApplied)
        return;
    m_bApplied = false;
    light->RemoveShadowMask(this);
}

void qCSpotLightShadowMaskGo::Sc_Activate()
{
    if (m_bMaskActive)
        return;
    m_bMaskActive = true;
    Apply();
}

void qCSpotLightShadowMaskGo::Sc_Deactivate()
{
    if (!m_bMaskActive)
        return;
    m_bMaskActive = false;
    Unapply();
}

void qCSpotLightShadowMaskGo::SetPosition(const qCVec3& position)
{
    qCMatrixGo::SetPosition(position);
    if (!GetLight())
        return;
    Unapply();
    Apply();
}

// Without a linked camera the event is ignored, which leaves a mask driven by scripts alone. With
// one, a null camera counts as a different camera and unapplies the mask.
void qCSpotLightShadowMaskGo::OnCameraChanged(qICameraInterfaceGo* camera)
{
    if (!m_oCamera.GetTarget() || !GetLight())
        return;
    if (camera && static_cast<qCGameObject*>(camera) == m_oCamera.GetTarget())
        Apply();
    else
        Unapply();
}

void qCSpotLightShadowMaskGo::OnEnterScene()
{
    qCMatrixGo::OnEnterScene();
    qCGameScene* scene = GetScene();
    m_pCameraManager = scene ? scene->GetCameraContext() : nullptr;
    if (m_pCameraManager)
        m_pCameraManager->GetCameraChangedListeners().push_back(SMaskCameraListener{this});
    // The results are not needed here; GetLight and OnCameraChanged later read the targets of
    // these pointers.
    m_oLight.Get();
    m_oCamera.Get();
}

void qCSpotLightShadowMaskGo::OnSceneChanged()
{
    qCMatrixGo::OnSceneChanged();
    m_oLight._Reresolve();
    m_oCamera._Reresolve();
}

void qCSpotLightShadowMaskGo::OnExitScene()
{
    // Once the pointers are dropped the mask can no longer reach the light to take its record
    // back, and the light would keep a narrowed shadow owned by an object that may be gone.
    Unapply();
    m_oLight.Unresolve();
    m_oCamera.Unresolve();
    if (m_pCameraManager)
    {
        auto& listeners = m_pCameraManager->GetCameraChangedListeners();
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
        {
            // The list is shared with other listeners: target returns null for a callable of
            // another type, and the mask comparison tells this object's entry from those of other
            // masks.
            const auto* listener = it->target<SMaskCameraListener>();
            if (listener && listener->m_pMask == this)
            {
                // Erasing invalidates the iterator, so the loop has to end here.
                listeners.erase(it);
                break;
            }
        }
        m_pCameraManager = nullptr;
    }
    qCMatrixGo::OnExitScene();
}

void qCSpotLightShadowMaskGo::OnGameStart()
{
    qCMatrixGo::OnGameStart();
    if (!m_bActivateAtStart)
        return;
    // Set even if Apply finds no usable light; Sc_Activate then does nothing until the mask has
    // been deactivated.
    m_bMaskActive = true;
    Apply();
}

void qCSpotLightShadowMaskGo::OnGameStop()
{
    // Only the scripted activation is withdrawn; a mask applied by a camera change alone keeps its
    // record here.
    if (m_bMaskActive)
    {
        m_bMaskActive = false;
        Unapply();
    }
    qCMatrixGo::OnGameStop();
}

void qCSpotLightShadowMaskGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    out.m_b3Box.m_v3Min = m_v3HalfSize * -1.0f;
    out.m_b3Box.m_v3Max = m_v3HalfSize;
}

void qCSpotLightShadowMaskGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    // The first request is the selection, the second asks for the objects this one links.
    const qSImDrawParams draw(params.GetColor());
    qCBaseLightGo* light = GetLight();
    const bool apart = light && !IsAtLight(light->GetWorldPosition());
    if (params.m_abRequests[0])
    {
        if (apart)
            renderer->DrawLine(light->GetWorldPosition(), GetWorldPosition(), draw);
        return;
    }
    renderer->DrawBoxMinMax(m_v3HalfSize * -1.0f, m_v3HalfSize, m_mMatrix, draw);
    if (!params.m_abRequests[1] || !apart)
        return;
    light->DebugDraw(renderer, params);
    const qCVec3 origin = light->GetWorldPosition();
    const qCVec3 centre = m_mMatrix.GetTranslation();
    renderer->DrawLine(origin, centre, draw);
    qCVec3 axis = centre - origin;
    // The length is kept because it serves both to normalise the axis and as the distance given to
    // the cone.
    const f32 distance = axis.GetNorm();
    if (distance > 0.0f)
        axis = axis * (1.0f / distance);
    renderer->DrawCone(qCCone(origin, axis, distance, ComputeAngle()), draw, false);
    if (auto* camera = static_cast<qCCameraGameObject*>(m_oCamera.GetTarget()))
        camera->DebugDraw(renderer, params);
}
