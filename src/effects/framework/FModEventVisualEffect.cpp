/*
 * The setting owns the FMod event description, loaded for as long as the setting lives, and the
 * runtime effect owns one playing instance prepared from it. Start prepares, positions and starts
 * the instance, SetTransform moves it along with the scene node, and Stop or Detach ends it.
 * Instances flagged as 2D are neither positioned nor drawn.
 */
#include "effects/framework/FModEventVisualEffect.h"

#include "audio_video/fmod/FModGameCalls.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/scenegraph/SceneGraph.h"

#include <cfloat>

void qCFModEventVisualEffectSetting::_RegisterMembers(qIMetaClass* meta)
{
    // Serialize compares against this minor version to decide whether m_bUpdate3d is part of the
    // data.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("FMod event VFX"_qs);
    Q_META_ATTRIBUTE(meta, qCFModEventVisualEffectSetting, m_oEvent, 0x0D1AC5E5u);
    Q_META_ATTRIBUTE(meta, qCFModEventVisualEffectSetting, m_bUpdate3d, 0x15DA82EEu);
}

void qCFModEventVisualEffect::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Visual effect sound"_qs);
}

Q_META_CLASS_REGISTER(qCFModEventVisualEffectSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCFModEventVisualEffectSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventVisualEffect, qIVisualEffect, MetaClassOption_NoCopy,
                      &qCFModEventVisualEffect::_RegisterMembers)

qCFModEventVisualEffectSetting::qCFModEventVisualEffectSetting()
{
    m_sName = "FModEvent"_qs;
    m_oEvent.Load();
}

// Balances the Load made in the constructor or repeated after a read.
qCFModEventVisualEffectSetting::~qCFModEventVisualEffectSetting()
{
    if (m_oEvent.IsLoaded())
        m_oEvent.Unload();
}

bool qCFModEventVisualEffectSetting::Serialize(qISerializer& s)
{
    if (!qIVisualEffectSetting::Serialize(s))
        return false;
    // Only a real read replaces the event's data; saving and releasing passes leave the loaded
    // event alone.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const bool reload = reading && m_oEvent.IsLoaded();
    if (reload)
        m_oEvent.Unload();
    const bool read = s.SerializeObject(m_oEvent, "m_oEvent");
    // Loading comes before the result is checked, so a failed read doesn't leave an event unloaded
    // that was loaded before.
    if (reload)
        m_oEvent.Load();
    if (!read)
        return false;
    // Data with minor version 0 ends before m_bUpdate3d, which then keeps the value it had.
    return GetEffectClassMinor(s, GetMetaClass()) < 1 || s.SerializeBool(m_bUpdate3d, "m_bUpdate3d");
}

qIMetaClass* qCFModEventVisualEffectSetting::GetRuntimeMetaClass() const
{
    return qCFModEventVisualEffect::GetStaticMetaClass();
}

void qCFModEventVisualEffectSetting::DebugDraw(const qCMatrix4& transform, qCImRenderer& renderer,
                                               const qSGoDebugDrawParams& params)
{
    if (m_oEvent.IsLoaded())
        m_oEvent.DebugDrawDistances(transform.GetTranslation(), renderer, params.GetColor());
}

void qCFModEventVisualEffectSetting::ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const
{
    out.m_m4Transform = transform;
    // The box is a cube around the sphere of the event's maximum distance: a distance of 20 gives
    // half sizes of 20, so 40 along each side.
    const f32 r = const_cast<qCFModDataDrivenEvent&>(m_oEvent).GetMaxDistance();
    out.m_b3Box.SetHalfSizeKeepCentre(qCVec3(r, r, r));
}

void qCFModEventVisualEffectSetting::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    CheckFModEventReference(pass, report, m_oEvent, object);
}

qCVec3 qCFModEventVisualEffect::NodePosition() const
{
    // Without a node, as after Detach, the sound is placed at the world origin.
    return m_pNode ? m_pNode->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCFModEventVisualEffect::Detach()
{
    // The node is forgotten first, so no later position update can reach it, and the sound is cut
    // at once rather than left to fade.
    m_pNode = nullptr;
    m_oInstance.Stop(true);
}

void qCFModEventVisualEffect::Start(const qSTime&)
{
    auto* settings = static_cast<qCFModEventVisualEffectSetting*>(GetSettings());
    if (!settings)
        return;
    if (settings->m_oEvent.PrepareXd(m_oInstance, 0))
    {
        // The position is set before the instance starts, so that the sound doesn't begin at a
        // place it had earlier.
        if (!m_oInstance.m_bIs2d)
            m_oInstance.SetPosition(NodePosition());
        m_oInstance.Start();
    }
    // Copied at start, so changing the setting during playback takes effect at the next Start.
    // When false, the sound stays where it began.
    m_bUpdate3d = settings->m_bUpdate3d;
}

void qCFModEventVisualEffect::Stop(bool immediate)
{
    m_oInstance.Stop(immediate);
}

void qCFModEventVisualEffect::SetTransform(const qCMatrix4&)
{
    // The position comes from the node, not from the matrix passed in, so the node must already
    // have moved when this is called.
    if (m_bUpdate3d && m_oInstance.HasInstance() && !m_oInstance.m_bIs2d)
        m_oInstance.SetPosition(NodePosition());
}

void qCFModEventVisualEffect::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& drawParams)
{
    if (!m_oInstance.HasInstance() || m_oInstance.m_bIs2d)
        return;
    qCVec3 position, velocity;
    // Read back from the instance rather than the node, so the spheres show where the sound sits
    // even when it doesn't follow the node.
    GetInstanceAttributes(m_oInstance.GetInstance(), position, velocity);
    float minimum = -FLT_MAX, maximum = -FLT_MAX;
    if (qStudio::StudioSystem* studio = m_oInstance.GetStudio())
    {
        const qStudio::EventDescriptionHandle description = GetInstanceDescription(m_oInstance.GetInstance());
        studio->DescriptionGetMinimumDistance(description, &minimum);
        studio->DescriptionGetMaximumDistance(description, &maximum);
    }
    // One sphere for the minimum and one for the maximum distance; the sphere record carries its
    // squared radius separately, so both must be set.
    for (f32 radius : {minimum, maximum})
    {
        qSImSphere sphere;
        sphere.m_v3Centre = position;
        sphere.m_fRadius = radius;
        sphere.m_fRadiusSq = radius * radius;
        renderer.DrawSphere(sphere, drawParams.m_oDrawParams);
    }
}
