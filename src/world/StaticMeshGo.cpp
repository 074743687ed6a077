/*
 * Ties a game object's position, rotation and scale to the one geometry component that draws it.
 * The object holds two places: the stored one, which Serialize writes, and the world one, which
 * PushToNode copies to the geometry's node; entering the scene resets the second from the first.
 * Scale lives in the geometry instead, and a listener set in the constructor passes changes made
 * directly on the component through the same ConstrainScale and ApplyScale that SetScale uses.
 * SaveState and LoadState carry the run-time changes in a separate state object.
 */
#include "world/StaticMeshGo.h"

#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoStateStaticMesh.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaItem.h"
#include "meta/MetaMethod.h"
#include "meta/maths/MathsReflection.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "world/StaticMeshAnimation.h"

#include <cfloat>
#include <cmath>

namespace
{
void FillStaticMesh(qIMetaClass* meta)
{
    // Serialize gets the stored minor number back through GetClassVersion when it loads, so a
    // change to the layout needs a new number here and a branch there.
    static_cast<qCMetaClass*>(meta)->SetVersion(qCStaticMeshGO::kVersionMajor, qCStaticMeshGO::kVersionMinor);
    meta->SetLabel("Static mesh"_qs);
    // It exposes script methods.
    meta->SetFlags(MetaItem_Trait2, true);
    using C = qCStaticMeshGO;
    Q_META_ATTRIBUTE(meta, C, m_bSaveRuntimePosition, 0x082E18A6u);
    Q_META_ATTRIBUTE(meta, C, m_bSaveRuntimeOrientation, 0x082E18ACu);
    // Shared by the three plays, so the order has to follow their parameters: fileName, blendTime,
    // speed.
    const std::initializer_list<qCTStringRef<qChar>> play = {"Anim file name"_qs, "Blend time"_qs, "Speed"_qs};
    // The older name of the looping play.
    RegisterMetaMethod<C>(meta, 0x03AA2F05u, "Sc_PlayAnim"_qs, &C::Sc_PlayAnimLoop, play);
    RegisterMetaMethod<C>(meta, 0x03AA2F06u, "Sc_PlayAnimLoop"_qs, &C::Sc_PlayAnimLoop, play);
    RegisterMetaMethod<C>(meta, 0x03AA2F07u, "Sc_PlayAnimOnce"_qs, &C::Sc_PlayAnimOnce, play);
    RegisterMetaMethod<C>(meta, 0x066A2B55u, "Sc_IsMeshVisible"_qs, &C::Sc_IsMeshVisible);
    RegisterMetaMethod<C>(meta, 0x066A2B56u, "Sc_SetMeshVisible"_qs, &C::Sc_SetMeshVisible, {"Visible"_qs});
    RegisterMetaMethod<C>(meta, 0x066A2B59u, "Sc_ToggleVisibility"_qs, &qCGameObject::Sc_ToggleVisibility);
    RegisterMetaMethod<C>(meta, 0x066A2B58u, "Sc_ShowMesh"_qs, &C::Sc_ShowMesh);
    RegisterMetaMethod<C>(meta, 0x066A2B57u, "Sc_HideMesh"_qs, &C::Sc_HideMesh);
    RegisterMetaMethod<C>(meta, 0x066A2B5Au, "Sc_ActivateSelfIllum"_qs, &C::Sc_ActivateSelfIllum);
    RegisterMetaMethod<C>(meta, 0x066A2B5Bu, "Sc_DeactivateSelfIllum"_qs, &C::Sc_DeactivateSelfIllum);
    RegisterMetaMethod<C>(meta, 0x066A2B5Cu, "Sc_ToggleSelfIllum"_qs, &C::Sc_ToggleSelfIllum);
    RegisterMetaMethod<C>(meta, 0x066A2B5Du, "Sc_SetScaleUniform"_qs, &C::Sc_SetScaleUniform, {"Scale"_qs});
    RegisterMetaMethod<C>(meta, 0x066A2B5Eu, "Sc_SetScaleX"_qs, &C::Sc_SetScaleX, {"Scale"_qs});
    RegisterMetaMethod<C>(meta, 0x066A2B5Fu, "Sc_SetScaleY"_qs, &C::Sc_SetScaleY, {"Scale"_qs});
    RegisterMetaMethod<C>(meta, 0x066A2B60u, "Sc_SetScaleZ"_qs, &C::Sc_SetScaleZ, {"Scale"_qs});
    // The group is set around this one attribute and cleared again, so that its name does not
    // carry over to members registered afterwards.
    MetaMemberGroup().Assign("Cooking"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bIgnoredByMerge, 0x0EA4C9B3u);
    MetaMemberGroup().Clear();
}

// Taken once per object, in the constructor: a later change leaves existing objects as they are.
bool s_bUniformScaleDefault = true;

// Loads or saves as the serializer's direction says. It stops at the first failure, when a load
// has already replaced the values before it.
bool SerializeMeshFloats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCStaticMeshGO, qCGameObject, MetaClassOption_NoCopy, &FillStaticMesh)

qCStaticMeshGO::qCStaticMeshGO()
{
    AddComponent(&m_oGeometry, "Geometry"_qs);
    // The listener is a plain function with this passed beside it, so it must be taken off before
    // the object goes; the destructor does that.
    m_oGeometry.SetScaleListener([](void* self, qCGoCptGeometry&) { static_cast<qCStaticMeshGO*>(self)->OnScaleChanged(); },
                                 this);
    // The listener is already in place, so a scale change made here can reach OnScaleChanged.
    // Virtual calls in a constructor stop at this class: a derived GetMinScale or ApplyScale does
    // not take part yet.
    m_oGeometry.m_bFlagU = s_bUniformScaleDefault;
    if (m_oGeometry.m_bFlagU)
        m_oGeometry.SetUniformScale(m_oGeometry.GetScaleX());
}

bool qCStaticMeshGO::GetUniformScaleDefault()
{
    return s_bUniformScaleDefault;
}

void qCStaticMeshGO::SetUniformScaleDefault(bool uniform)
{
    s_bUniformScaleDefault = uniform;
}

qCVec3 qCStaticMeshGO::GetScale()
{
    // Refreshed on each call; the geometry's value is the one that counts.
    m_v3ScaleCache = m_oGeometry.m_v3Scale;
    return m_v3ScaleCache;
}

qCVec3 qCStaticMeshGO::GetMinScale() const
{
    // The lowest finite float lets every finite scale through, zero and negative ones included. A
    // derived class overrides this to set a real minimum.
    return qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// Changes nothing itself. With a minimum of 0.5 per axis and (1, 2, 3) last applied, an input of
// (NaN, 0.1, 4) becomes (1, 0.5, 4), and (1, 1, 1) under the uniform flag.
qCVec3 qCStaticMeshGO::ConstrainScale(const qCVec3& scale) const
{
    const qCVec3 low = GetMinScale();
    const qCVec3& kept = m_v3AppliedScale;
    // A scale that is not a number never compares equal: the node would take it and every later
    // write would differ from it.
    const auto raise = [](f32 v, f32 minimum, f32 last) { return !std::isfinite(v) ? last : (v < minimum ? minimum : v); };
    qCVec3 out(raise(scale.m_fX, low.m_fX, kept.m_fX), raise(scale.m_fY, low.m_fY, kept.m_fY),
               raise(scale.m_fZ, low.m_fZ, kept.m_fZ));
    // Comes after the clamp, so that X is already finite and raised when it is copied to the other
    // axes.
    if (m_oGeometry.m_bFlagU)
        out.m_fY = out.m_fZ = out.m_fX;
    return out;
}

void qCStaticMeshGO::SetScale(const qCVec3& scale)
{
    // The comparison is with the geometry's own scale, and an equal one returns before the
    // listener can be involved.
    if (scale == m_oGeometry.m_v3Scale)
        return;
    ApplyScale(ConstrainScale(scale));
}

void qCStaticMeshGO::ApplyScale(const qCVec3& scale)
{
    // The listener may run inside this call and apply a constrained scale of its own. Reading the
    // geometry back afterwards records what it really holds, not the argument.
    m_oGeometry.SetScale(scale);
    m_v3AppliedScale = m_oGeometry.m_v3Scale;
}

void qCStaticMeshGO::OnScaleChanged()
{
    // The geometry calls again for the scale applied here.
    if (m_bInScaleChange)
        return;
    // ApplyScale sets the geometry's scale and so brings the listener back here; without the flag
    // the two would call each other again. Under the uniform flag, a script's X of 2 on (1, 1, 1)
    // arrives as (2, 1, 1), is applied as (2, 2, 2), and the nested call returns at once.
    m_bInScaleChange = true;
    ApplyScale(ConstrainScale(m_oGeometry.m_v3Scale));
    // Called for its side effect, the refreshed scale cache; the result is not needed.
    GetScale();
    m_bInScaleChange = false;
}

void qCStaticMeshGO::Sc_SetScaleUniform(f32 scale)
{
    m_oGeometry.SetScale(qCVec3(scale, scale, scale));
}

void qCStaticMeshGO::Sc_SetScaleX(f32 scale)
{
    // Starting from the present scale keeps the other two axes.
    qCVec3 v = m_oGeometry.m_v3Scale;
    v.m_fX = scale;
    m_oGeometry.SetScale(v);
}

void qCStaticMeshGO::Sc_SetScaleY(f32 scale)
{
    // Under the uniform flag the listener spreads X over the other axes, so a new Y or Z alone
    // does not last: (1, 3, 1) goes back to (1, 1, 1).
    qCVec3 v = m_oGeometry.m_v3Scale;
    v.m_fY = scale;
    m_oGeometry.SetScale(v);
}

void qCStaticMeshGO::Sc_SetScaleZ(f32 scale)
{
    qCVec3 v = m_oGeometry.m_v3Scale;
    v.m_fZ = scale;
    m_oGeometry.SetScale(v);
}

void qCStaticMeshGO::PlayAnimFile(const char* fileName, f32 blendTime, f32 speed, bool loop)
{
    const qSAnimPlayRequest request(loop, qSRootMotion::None, 0.0f, speed, -FLT_MAX);
    // A null name is turned into an empty one, so the string reference is not built from a null
    // pointer.
    PlayAnimationByName(m_oGeometry.GetGraphicObject(), qCTStringRef<>(fileName ? fileName : ""), request, blendTime);
}

void qCStaticMeshGO::SetActive(bool active)
{
    // LoadState and the script's show, hide and set calls come through here, which keeps the
    // object's flag and the geometry in step.
    qCGameObject::SetActive(active);
    m_oGeometry.SetEnabled(active);
}

qIMetaClass* qCStaticMeshGO::GetSaveStateClass() const
{
    // Must stay the class that SaveState and LoadState cast to, otherwise both return without
    // doing anything.
    return qCGoStateStaticMesh::GetStaticMetaClass();
}

void qCStaticMeshGO::SaveState(qIGoState* state)
{
    // The cast gives null for a null state as well as for one of another class.
    auto* mine = dynamic_cast<qCGoStateStaticMesh*>(state);
    if (!mine)
        return;
    mine->m_bVisible = IsActive();
    mine->m_bSelfIllumActivated = qCTriBool::FromBool(m_oGeometry.m_bNodeFlag40);
    // The flags travel with the state, so that LoadState knows which of the two values were really
    // filled in.
    mine->m_bSaveRuntimePosition = m_bSaveRuntimePosition;
    if (m_bSaveRuntimePosition)
        mine->m_v3RuntimePosition = m_v3WorldPosition;
    mine->m_bSaveRuntimeOrientation = m_bSaveRuntimeOrientation;
    if (m_bSaveRuntimeOrientation)
        mine->m_qRuntimeOrientation = m_qWorldRotation;
}

void qCStaticMeshGO::LoadState(qIGoState* state)
{
    const auto* mine = dynamic_cast<const qCGoStateStaticMesh*>(state);
    if (!mine)
        return;
    SetActive(mine->m_bVisible);
    if (mine->m_bSelfIllumActivated.m_uState != qCTriBool::Default)
        m_oGeometry.SetNodeFlag40(mine->m_bSelfIllumActivated.m_uState == qCTriBool::True);
    // Decided by the saved flag, not the object's present one. Only the world place moves, and
    // OnEnterScene resets that, so the state has to be loaded after the object has entered the
    // scene for its position and rotation to hold.
    if (mine->m_bSaveRuntimePosition)
        SetWorldPosition(mine->m_v3RuntimePosition);
    if (mine->m_bSaveRuntimeOrientation)
        SetWorldRotation(mine->m_qRuntimeOrientation);
}

qCStaticMeshGO::~qCStaticMeshGO()
{
    // Cleared first, so that no scale change during the teardown calls into an object being
    // destroyed.
    m_oGeometry.SetScaleListener(nullptr, nullptr);
    // The component is a member and dies before the base destructor runs, so it has to be removed
    // while it still exists.
    RemoveComponent(&m_oGeometry);
}

// Without a node nothing is lost: the members keep the place and OnEnterScene pushes it.
void qCStaticMeshGO::PushToNode()
{
    if (qCBasic3dGraphNode* node = m_oGeometry.GetNode())
    {
        node->SetTranslation(m_v3WorldPosition);
        node->SetRotation(m_qWorldRotation);
    }
}

void qCStaticMeshGO::OnEnterScene()
{
    // Set before the base call, so that whatever it starts already finds the right world place.
    // The push follows it, for a node that exists only by then.
    m_v3WorldPosition = m_v3Position;
    m_qWorldRotation = m_qRotation;
    qCGameObject::OnEnterScene();
    PushToNode();
}

void qCStaticMeshGO::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    SetWorldPosition(position);
}

void qCStaticMeshGO::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    SetWorldRotation(rotation);
}

// Moves the run-time place only. GetPosition and Serialize keep the stored one, which SetPosition
// changes together with this.
void qCStaticMeshGO::SetWorldPosition(const qCVec3& position)
{
    m_v3WorldPosition = position;
    PushToNode();
}

void qCStaticMeshGO::SetWorldRotation(const qCQuaternion& rotation)
{
    m_qWorldRotation = rotation;
    PushToNode();
}

void qCStaticMeshGO::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCGameObject::DebugDraw(renderer, params);
    if (!renderer || !(params.m_abRequests[0] || params.m_abRequests[1]))
        return;
    qCOBox3 box;
    GetDebugBox(box);
    qSImDrawParams draw(qSImDrawParams::GetDefault(), params.GetColor());
    // The corners stay in the box's own space and the transform places them, so a rotated mesh
    // gets a rotated box.
    draw.m_m4Transform = box.m_m4Transform;
    qSImBoxDesc corners;
    corners.m_v3Min = box.m_b3Box.m_v3Min;
    corners.m_v3Max = box.m_b3Box.m_v3Max;
    renderer->DrawBox(corners, draw);
}

void qCStaticMeshGO::GetDebugBox(qCOBox3& out) const
{
    // Without a world box, one is built from the geometry's own box and the stored place, so an
    // object outside a scene can still be outlined.
    if (!m_oGeometry.GetWorldBox(out))
    {
        out.m_b3Box = m_oGeometry.GetGeometryBox();
        out.m_m4Transform = qCMatrix4::Identity;
        out.m_m4Transform.SetRotationScale(GetRotation(), m_oGeometry.m_v3Scale);
        out.m_m4Transform.SetTranslation(GetPosition());
    }
    // A mesh without bounds keeps a small box to be seen and picked by: an empty one would be
    // drawn with corners at the float range's ends.
    if (qI3dObject::IsEmptyBox(out.m_b3Box))
        out.m_b3Box = qCBox3(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f);
}

bool qCStaticMeshGO::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving counts as the current minor version: sections marked "saving or from version n" are
    // written, those marked "not saving" are read from old data only.
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Stands first in the data of every version, so it has to be read even where its value is not
    // used.
    qCGeometryRef legacyGeometry;
    if (!legacyGeometry.Serialize(s))
        return false;
    if (!s.IsFullObjects())
        return true;
    f32 rotation[4] = {m_qRotation.m_fX, m_qRotation.m_fY, m_qRotation.m_fZ, m_qRotation.m_fW};
    if (!SerializeMeshFloats(s, &m_v3Position.m_fX, 1) || !SerializeMeshFloats(s, &m_v3Position.m_fY, 1) ||
        !SerializeMeshFloats(s, &m_v3Position.m_fZ, 1) || !SerializeMeshFloats(s, rotation, 4))
        return false;
    m_qRotation = qCQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    // These defaults stand for fields that older data lacks: a 1.0 file reads none of them and
    // gets scale 1, no slide and a lit mesh.
    f32 legacyScale[3] = {1.0f, 1.0f, 1.0f};
    f32 legacyFloats[2] = {0.0f, 0.0f};
    qCTString<qChar> legacyText;
    bool legacyLit = true;
    if (!saving && v <= 10)
    {
        bool dropped = false;
        qCResourceRef texture;
        // The order of the terms is the order in the data, and the first failure ends the chain.
        // Minor 4 reads the scale, the bool and two textures. Minors 9 and 10 read all the fields
        // too, only to get past them, since their values come with the geometry object.
        if ((v >= 1 && !SerializeMeshFloats(s, legacyScale, 3)) || (v >= 2 && !s.SerializeBool(dropped, nullptr)) ||
            (v >= 3 && !texture.Serialize(s)) || (v >= 4 && !texture.Serialize(s)) ||
            (v >= 5 && !SerializeMeshFloats(s, legacyFloats, 2)) || (v >= 6 && !s.SerializeString(legacyText, nullptr)) ||
            (v >= 7 && !s.SerializeBool(legacyLit, nullptr)))
            return false;
    }
    bool acceptsDecals = false;
    if (!saving && v >= 8 && v <= 12 && !s.SerializeBool(acceptsDecals, nullptr))
        return false;
    if ((saving || v >= 9) && !s.SerializeObject(m_oGeometry, "m_oGeometry"))
        return false;
    // The flag stands before the geometry in the data but is set after it, so that reading the
    // geometry cannot replace it.
    if (!saving && v >= 8 && v <= 12)
        m_oGeometry.SetGraphicFlag(acceptsDecals);
    if (!saving && v <= 8)
    {
        m_oGeometry.m_sLabel = legacyText;
        m_oGeometry.SetScale(qCVec3(legacyScale[0], legacyScale[1], legacyScale[2]));
        m_oGeometry.m_oGeometry = legacyGeometry;
        // The old per-object pair of floats is the geometry's texture slide.
        m_oGeometry.m_v2UvSlideSpeed = qCVec2(legacyFloats[0], legacyFloats[1]);
        if (!legacyLit)
        {
            m_oGeometry.SetNodeFlag40(true);
            m_oGeometry.ClearNodeFlag10();
            m_oGeometry.ClearNodeFlag20();
        }
    }
    // Older data leaves these members at the values they already have.
    if ((saving || v >= 10) && (!s.SerializeBool(m_bSaveRuntimePosition, "m_bSaveRuntimePosition") ||
                                !s.SerializeBool(m_bSaveRuntimeOrientation, "m_bSaveRuntimeOrientation")))
        return false;
    if ((saving || v >= 12) && !s.SerializeUInt(m_bIgnoredByMerge.m_uState, "m_bIgnoredByMerge"))
        return false;
    // Loading can set the scale without passing ApplyScale. Without this line a later axis that is
    // not finite would fall back to the scale from before the load.
    if (!saving)
        m_v3AppliedScale = m_oGeometry.m_v3Scale;
    return true;
}
