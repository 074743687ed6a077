/*
 * Drives an animated mesh from a cinematic for the length of a block. OnStart resolves the target,
 * may move it to a start transform and takes control of it; OnUpdate poses it by time; OnStop
 * gives control back and may restore the old place. m_pMesh is the mesh under control, null when
 * there is none, and changes only through TakeControl and ReleaseControl. OnSceneChanged passes
 * control on when the target now resolves to another object.
 */
#include "world/AnimatedMeshControllerCineBloc.h"

#include "app/Scheduler.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "game_framework/GoDebugDrawParams.h"
#include "kernel/serialize/Serializer.h"
#include "maths/BoneTransform.h"
#include "maths/ImRenderer.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "resources/ResourceDatabase.h"

#include <algorithm>
#include <cmath>
#include <vector>

Q_META_CLASS_REGISTER(qCAnimatedMeshGoControllerCineBloc, qIDurationCineBloc, MetaClassOption_NoCopy,
                      &qCAnimatedMeshGoControllerCineBloc::_RegisterMembers)
Q_META_GOPTR_INSTANCE(qCAnimatedMeshGo)

void qCAnimatedMeshGoControllerCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAnimatedMeshGoControllerCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Animated mesh controller"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pTarget, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_pStartTransform, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_bApplyStartRotation, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_bRestoreTransform, NextMemberId());
    // Registered as a property with accessors, so that an edit goes through UiSetAnimRef and the
    // new animation is resolved at once.
    if (auto* property = RegisterMetaProperty<C>(meta, NextMemberId(), "UiGetAnimRef/UiSetAnimRef"_qs, &C::UiGetAnimRef,
                                                 &C::UiSetAnimRef))
        property->SetLabel("Animation"_qs);
    if (auto* speed = Q_META_ATTRIBUTE(meta, C, m_fAnimSpeed, NextMemberId()))
        speed->SetUnit(qUnits::RatioUnit);
    if (auto* start = Q_META_ATTRIBUTE(meta, C, m_fStartTime, NextMemberId()))
        start->SetUnit(qUnits::Seconds);
    Q_META_ATTRIBUTE(meta, C, m_bLoop, NextMemberId());
}

qCAnimatedMeshGoControllerCineBloc::~qCAnimatedMeshGoControllerCineBloc()
{
    // The mesh must not be left with a controller that no longer exists.
    ReleaseControl();
}

bool qCAnimatedMeshGoControllerCineBloc::Serialize(qISerializer& s)
{
    // The first five items are in every version; the rest follow in the order of the minor version
    // that added them. Data of minor version 2 has the start time and the start transform, while
    // both flags keep their present values. The order of the reads is the stored format and must
    // not change.
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    auto from = [&](u32 n) { return v >= n; };
    if (!qIDurationCineBloc::Serialize(s) || !m_pTarget.Serialize(s) || !m_oAnimation.Serialize(s) ||
        !s.SerializeFloat(m_fAnimSpeed, "m_fAnimSpeed") || !s.SerializeBool(m_bLoop, "m_bLoop"))
        return false;
    if ((from(1) && !s.SerializeFloat(m_fStartTime, "m_fStartTime")) || (from(2) && !m_pStartTransform.Serialize(s)))
        return false;
    if (from(3) && !s.SerializeBool(m_bApplyStartRotation, "m_bApplyStartRotation"))
        return false;
    return !from(4) || s.SerializeBool(m_bRestoreTransform, "m_bRestoreTransform");
}

void qCAnimatedMeshGoControllerCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    out.Append(m_pTarget.GetPath());
    out.Append(" : "_qs);
    qCTStringRef<> name;
    m_oAnimation.GetFileName(name);
    // Falls back to the name in the reference when there is no file name, giving "target path :
    // animation".
    out.Append(name.IsEmpty() ? qCTStringRef<>(m_oAnimation.GetName()) : name);
}

void qCAnimatedMeshGoControllerCineBloc::UiSetAnimRef(const qCResourceRef& animation)
{
    // The old animation is let go before the reference is overwritten. An empty new reference just
    // clears it.
    m_oAnimation.Release();
    m_oAnimation = animation;
    if (!m_oAnimation.IsEmpty())
        m_oAnimation.Resolve();
}

void qCAnimatedMeshGoControllerCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    if (!m_oAnimation.IsEmpty())
        m_oAnimation.Resolve();
}

void qCAnimatedMeshGoControllerCineBloc::Deactivate()
{
    m_oAnimation.Release();
    qIDurationCineBloc::Deactivate();
}

// Does not release a mesh already held; call ReleaseControl first, as OnSceneChanged does.
void qCAnimatedMeshGoControllerCineBloc::TakeControl(qCAnimatedMeshGo* mesh)
{
    m_pMesh = mesh;
    if (mesh)
        mesh->SetController(this, true);
}

// Does nothing to a mesh when none is held, so OnStop and the destructor can both call it.
void qCAnimatedMeshGoControllerCineBloc::ReleaseControl()
{
    if (m_pMesh)
        m_pMesh->SetController(this, false);
    m_pMesh = nullptr;
}

void qCAnimatedMeshGoControllerCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    // This and the returns below come before TakeControl, so a block that cannot play neither
    // moves nor controls the mesh.
    if (m_oAnimation.IsEmpty())
        return;
    m_oAnimation.Resolve();
    // A placeholder animation in the default archive poses nothing.
    if (IsDefaultArchiveName(m_oAnimation.GetFolder()))
        return;
    auto* mesh = static_cast<qCAnimatedMeshGo*>(m_pTarget.Get(GoPtrReason_Other));
    if (!mesh)
        return;
    if (qCGameObject* start = m_pStartTransform.Get(GoPtrReason_Other))
    {
        // Saved before the move, since OnStop needs the place the mesh had before the block.
        if (m_bRestoreTransform)
        {
            m_v3SavedPosition = mesh->GetWorldPosition();
            m_qSavedRotation = mesh->GetWorldRotation();
        }
        mesh->SetWorldPosition(start->GetWorldPosition());
        // Each direct change of the world transform is followed by a notice naming the part that
        // changed.
        mesh->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
        if (m_bApplyStartRotation)
        {
            mesh->SetWorldRotation(start->GetWorldRotation());
            mesh->NotifyWorldTransformChanged(qCGameObject::kTransformRotation);
        }
    }
    TakeControl(mesh);
}

void qCAnimatedMeshGoControllerCineBloc::OnUpdate(const qSTime& time)
{
    // Another controller may have taken the mesh since OnStart; this block then stops posing it.
    // The animation time is speed * time + start: at speed 2 and start 0.5, a total time of 3 s
    // plays 6.5 s.
    if (m_pMesh && m_pMesh->GetListener() == this)
        m_pMesh->PlayAnimAtTime(m_oAnimation.GetPointer(), m_fAnimSpeed * time.m_fTotal + m_fStartTime, m_bLoop);
}

void qCAnimatedMeshGoControllerCineBloc::OnStop(const qSTime& time)
{
    // Control goes back before the mesh is moved. The targets are read next and unresolved only at
    // the end, since the restore depends on both.
    ReleaseControl();
    auto* mesh = static_cast<qCAnimatedMeshGo*>(m_pTarget.GetTarget());
    if (mesh && m_pStartTransform.GetTarget() && m_bRestoreTransform)
    {
        mesh->SetWorldPosition(m_v3SavedPosition);
        mesh->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
        // The rotation is put back even if m_bApplyStartRotation was off and the start left it
        // alone.
        mesh->SetWorldRotation(m_qSavedRotation);
        mesh->NotifyWorldTransformChanged(qCGameObject::kTransformRotation);
    }
    m_pStartTransform.Unresolve();
    m_pTarget.Unresolve();
    qIDurationCineBloc::OnStop(time);
}

void qCAnimatedMeshGoControllerCineBloc::OnSceneChanged()
{
    m_pStartTransform._Reresolve();
    if (!m_pTarget._Reresolve())
        return;
    auto* mesh = static_cast<qCAnimatedMeshGo*>(m_pTarget.GetTarget());
    // Still the same mesh: control stays as it is, without a release and a new take.
    if (mesh == m_pMesh)
        return;
    ReleaseControl();
    TakeControl(mesh);
}

// Draws the whole path of the animation's first track, not the point at localTime, which is
// unused.
void qCAnimatedMeshGoControllerCineBloc::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context,
                                                   f32 localTime)
{
    (void)localTime;
    const qCAnimation* animation = m_oAnimation.Get();
    const auto* mesh = dynamic_cast<const qCAnimatedMeshGo*>(m_pTarget.PeekTarget());
    // The speed is a divisor below, so 0 is refused here; the cast gives null for a target of
    // another class.
    if (!animation || !animation->IsLoaded() || animation->GetTrackCount() == 0 || m_fAnimSpeed == 0.0f || !mesh)
        return;
    const f32 d = m_fDuration, s = m_fAnimSpeed, t0 = m_fStartTime;
    const f32 span = s * d - t0;
    // About two samples per second and ten more: duration 4, speed 1 and start 0 give 18.
    const f32 wanted = std::trunc((d / s - t0) * 2.0f) + 10.0f;
    // Written as negated comparisons so that a NaN is refused too.
    if (!(span > 0.0f) || !(wanted >= 1.0f))
        return;
    // Capped while still a float, so a huge count cannot overflow the conversion.
    const u32 n = u32(std::min(wanted, f32(kMaxPathSamples)));
    const qCAnimationTrack& track = animation->GetTrack(0);
    const qCQuaternion rotation = mesh->GetRotation();
    const qCVec3 position = mesh->GetPosition();
    std::vector<qCVec3> path;
    path.reserve(n);
    qSBoneTransform sample;
    for (u32 i = 0; i < n; ++i)
    {
        // i / n stays below 1, so the end of the span itself is not sampled. Times past the last
        // key are held at it.
        const f32 t = std::clamp(t0 + f32(i) / f32(n) * span, 0.0f, track.GetLastKeyTime());
        if (!track.Sample(t, sample, false))
            continue;
        // Turns the track's translation by the mesh's rotation and then adds its position; scale
        // is not applied.
        const qCVec3 p = rotation.Rotate(sample.m_v3Translation) + position;
        // Drops repeated points, such as those from a track standing still or held at its last
        // key.
        if (path.empty() || !(path.back() == p))
            path.push_back(p);
    }
    renderer.DrawPolyline({u32(path.size()), path.data()}, false, context.m_oDrawParams);
}
