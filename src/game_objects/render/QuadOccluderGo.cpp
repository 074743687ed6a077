/*
 * Keeps one occluder record in step with a placed quad and moves that record in and out of the
 * scene's occlusion context. Size, reverse and culling edits, moves and loading all change the
 * members first and then call UpdateOccluder, which rebuilds the record from them and the matrix.
 * Linking is separate: with m_bActiveInEdition set it lasts from scene entry to scene exit,
 * otherwise from game start to game stop. The linked record lives inside this object, so it has to
 * leave its list before the object is destroyed.
 */
#include "game_objects/render/QuadOccluderGo.h"

#include "game_framework/GameScene.h"
#include "game_framework/OcclusionSceneContext.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/Units.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

Q_META_CLASS_REGISTER(qCQuadOccluderGo, qCMatrixGo, MetaClassOption_NoCopy, &qCQuadOccluderGo::_RegisterMembers)

void qCQuadOccluderGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Quad occluder"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
    SetClassCategory(meta, MetaCategoryRender());
    using C = qCQuadOccluderGo;
    // The properties go through accessors instead of the fields, so that an edit also refreshes
    // the occluder record.
    Q_META_PROPERTY(meta, C, _UiGetActiveInEdition, _UiSetActiveInEdition, 0x0BE77020u);
    Q_META_PROPERTY(meta, C, _UiGetReverse, _UiSetReverse, 0x1369737Bu);
    if (auto* size = Q_META_PROPERTY(meta, C, _UiGetSize, _UiSetSize, 0x141D1286u))
        size->SetUnit(qUnits::Meters);
    Q_META_PROPERTY(meta, C, _UiGetCameraCulling, _UiSetCameraCulling, 0x141D1343u);
    Q_META_PROPERTY(meta, C, _UiGetShadowCulling, _UiSetShadowCulling, 0x141D1344u);
}

qCQuadOccluderGo::qCQuadOccluderGo()
{
    UpdateOccluder();
}

qCQuadOccluderGo::~qCQuadOccluderGo()
{
    Unlink();
}

bool qCQuadOccluderGo::Serialize(qISerializer& s)
{
    if (!qCMatrixGo::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // The version decides which fields are read, and a higher major counts as having all the
    // current ones. A 1.1 file gives the half sizes and m_bActiveInEdition and leaves the other
    // flags at their present values; a 1.2 file adds m_bReverse.
    const qSClassInfo version = saving ? qSClassInfo{kVersionMajor, kVersionMinor} : s.GetClassVersion(kTypeId);
    const auto atLeast = [&](u32 minor) {
        return version.m_uMajor > kVersionMajor || (version.m_uMajor == kVersionMajor && version.m_uMinor >= minor);
    };
    if (!s.SerializeFloat(m_v2Size.m_fX, "m_fHalfWidth") || !s.SerializeFloat(m_v2Size.m_fY, "m_fHalfHeight"))
        return false;
    if (!saving && !atLeast(3))
    {
        // Read into a local, so that a failed read leaves the member as it was.
        bool activeInEdition = m_bActiveInEdition;
        if (!s.SerializeBool(activeInEdition, "m_bActiveInEdition"))
            return false;
        m_bActiveInEdition = activeInEdition;
    }
    if ((saving || atLeast(2)) && !s.SerializeBool(m_bReverse, "m_bReverse"))
        return false;
    if (saving || atLeast(3))
    {
        if (!s.SerializeBool(m_bCameraCulling, "m_bCameraCulling") ||
            !s.SerializeBool(m_bShadowCulling, "m_bShadowCulling"))
            return false;
    }
    // The record is derived and not stored, so it has to be rebuilt from the loaded values.
    if (!saving)
        UpdateOccluder();
    return true;
}

void qCQuadOccluderGo::UpdateOccluder()
{
    // The size holds halves: the default 4 by 2 spans x from -4 to 4 and y from -2 to 2, a quad 8
    // wide and 4 high. The 0.01 on either side in z keeps the box from being completely flat.
    const qCVec2 half = m_v2Size;
    m_oWorldBox.SetTransformed(m_mMatrix, qCVec3(-half.m_fX, -half.m_fY, -0.01f), qCVec3(half.m_fX, half.m_fY, 0.01f));
    m_oOccluder.m_oWorldBox = m_oWorldBox;
    m_oOccluder.m_fQuadHalfWidth = half.m_fX;
    m_oOccluder.m_fQuadTop = half.m_fY;
    m_oOccluder.m_fQuadBottom = -half.m_fY;
    m_oOccluder.m_mTransform = m_mMatrix;
    m_oOccluder.m_bOccludesCamera = m_bCameraCulling;
    m_oOccluder.m_bOccludesShadows = m_bShadowCulling;
    // Shape 3 builds no volume: a reversed quad is drawn and stored but hides nothing.
    m_oOccluder.m_eShape = m_bReverse ? RenderOccluderShape_PlaneWithWindow : RenderOccluderShape_Quad;
}

// Without a scene or an occlusion context the quad simply stays unlinked.
void qCQuadOccluderGo::Link()
{
    qCGameScene* scene = GetScene();
    qCOcclusionSceneContext* context = scene ? scene->GetOcclusionSceneContext() : nullptr;
    if (!context)
        return;
    context->Link(m_oOccluder);
    m_pContext = context;
}

// Does nothing for a record that is in no list, so game stop, scene exit and the destructor can
// follow one another without tracking who unlinked first.
void qCQuadOccluderGo::Unlink()
{
    // The record knows its list even when the context went first (its list unlinked everything).
    if (m_oOccluder.m_pList)
        m_oOccluder.m_pList->Unlink(m_oOccluder);
    m_pContext = nullptr;
}

void qCQuadOccluderGo::OnEnterScene()
{
    qCMatrixGo::OnEnterScene();
    // Refreshed before linking, so the record enters the list with the current placement.
    UpdateOccluder();
    if (m_bActiveInEdition)
        Link();
}

void qCQuadOccluderGo::OnExitScene()
{
    Unlink();
    qCMatrixGo::OnExitScene();
}

void qCQuadOccluderGo::OnGameStart()
{
    qCMatrixGo::OnGameStart();
    if (!m_bActiveInEdition)
        Link();
}

void qCQuadOccluderGo::OnGameStop()
{
    if (!m_bActiveInEdition)
        Unlink();
    qCMatrixGo::OnGameStop();
}

void qCQuadOccluderGo::SetPosition(const qCVec3& position)
{
    // The base class goes first because UpdateOccluder copies m_mMatrix; the other way round the
    // record would keep the old placement.
    qCMatrixGo::SetPosition(position);
    UpdateOccluder();
}

void qCQuadOccluderGo::SetRotation(const qCQuaternion& rotation)
{
    qCMatrixGo::SetRotation(rotation);
    UpdateOccluder();
}

void qCQuadOccluderGo::_UiSetActiveInEdition(bool on)
{
    UpdateOccluder();
    if (on == m_bActiveInEdition)
        return;
    m_bActiveInEdition = on;
    if (on)
        Link();
    else
        Unlink();
}

void qCQuadOccluderGo::_UiSetReverse(bool on)
{
    m_bReverse = on;
    UpdateOccluder();
}

void qCQuadOccluderGo::_UiSetSize(qCVec2 size)
{
    m_v2Size = size;
    UpdateOccluder();
}

void qCQuadOccluderGo::_UiSetCameraCulling(bool on)
{
    m_bCameraCulling = on;
    UpdateOccluder();
}

void qCQuadOccluderGo::_UiSetShadowCulling(bool on)
{
    m_bShadowCulling = on;
    UpdateOccluder();
}

void qCQuadOccluderGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (renderer)
        DrawRenderOccluder(*renderer, m_oOccluder, params.GetColor(), params.m_abRequests[0] || params.m_abRequests[1]);
}

// The box stays in local space beside its matrix. It is 1.02 deep in z, against 0.02 for the world
// box used by the occluder.
void qCQuadOccluderGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_mMatrix;
    out.m_b3Box.m_v3Min = qCVec3(-m_v2Size.m_fX, -m_v2Size.m_fY, -0.51f);
    out.m_b3Box.m_v3Max = qCVec3(m_v2Size.m_fX, m_v2Size.m_fY, 0.51f);
}
