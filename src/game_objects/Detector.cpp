/*
 * Tests whether target objects lie in an oriented volume and turns changes of the answer into
 * signals. Game start, scripts and restored state switch detection by joining or leaving the step,
 * and that membership is the on/off state. On a pass, GameUpdateDetector gets the answer from
 * IsDetected, which runs IsInside on the targets, and compares it with the one kept in
 * m_bDetected. The volume test uses a cached position and axes, which must follow the placed
 * transform. Nothing is detected until the targets are resolved.
 */
#include "game_objects/Detector.h"
#include "maths/DebugDrawFlags.h"

#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCDetectorGo, qCPosRotGo, MetaClassOption_NoCopy, &qCDetectorGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoStateDetectorGo, qIGoState, MetaClassOption_None, &FillActiveGoState<qCGoStateDetectorGo>)

void qCDetectorGo::_RegisterMembers(qIMetaClass* meta)
{
    // Serialize picks its layout by this minor version, so a new stored field needs a higher
    // kVersionMinor and its own branch there.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detector"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    RegisterMetaMethod<qCDetectorGo>(meta, 0x0646B0A1, "Sc_EnableDetection"_qs, &qCDetectorGo::Sc_EnableDetection);
    RegisterMetaMethod<qCDetectorGo>(meta, 0x0646B0A3, "Sc_DisableDetection"_qs, &qCDetectorGo::Sc_DisableDetection);
    RegisterMetaMethod<qCDetectorGo>(meta, 0x0646B0A4, "Sc_ContainsTarget"_qs, &qCDetectorGo::Sc_ContainsTarget);
    RegisterMetaMethod<qCDetectorGo>(meta, 0x0646B0A5, "Sc_GetFirstTarget"_qs, &qCDetectorGo::Sc_GetFirstTarget);
}

qCDetectorGo::qCDetectorGo()
{
    m_oTargets.SetOwner(this);
}

qCDetectorGo::~qCDetectorGo()
{
    m_oStep.Leave<Step>(this);
}

bool qCDetectorGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !s.SerializeBool(m_bDetectOnStart, "m_bDetectOnStart"))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // Saving and releasing use the current layout; only a real read follows the stored minor
    // version.
    const u32 minor = reading ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor;
    if (reading && minor == 0)
    {
        // These floats are read only to move past them, or the fields after them would be misread.
        for (u32 i = 0; i < 6; ++i)
        {
            f32 dropped = 0.0f;
            if (!s.SerializeFloat(dropped, "legacy"))
                return false;
        }
    }
    if (reading && minor <= 2)
    {
        // Minor versions 0 to 2 hold one target, which becomes a list entry. Their data has no
        // m_bAllTargets, but with a single target both modes give the same answer.
        qCTGoPtrImpl<qCGameObject> legacy(this, 3);
        if (!legacy.Serialize(s))
            return false;
        m_oTargets.Append(legacy.GetPath());
    }
    if (!SerializeGameCallSignal(s, m_oTargetEntersSignal) || !SerializeGameCallSignal(s, m_oTargetIsInSignal) ||
        !SerializeGameCallSignal(s, m_oTargetLeavesSignal))
        return false;
    if (minor >= 1 && !m_oExtent.Serialize(s))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bAutoDeactivate, "m_bAutoDeactivate"))
        return false;
    if (minor >= 3 && (!s.SerializeObject(m_oTargets, "m_oTargets") || !s.SerializeBool(m_bAllTargets, "m_bAllTargets")))
        return false;
    if (reading)
        m_oTargets.SetOwner(this);
    return true;
}

void qCDetectorGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    StartSignals(GetScene(), {&m_oTargetEntersSignal, &m_oTargetIsInSignal, &m_oTargetLeavesSignal});
    RefreshDetectionTransform();
    m_oTargets.ResolveAll();
}

void qCDetectorGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    SignalsSceneChanged({&m_oTargetEntersSignal, &m_oTargetIsInSignal, &m_oTargetLeavesSignal});
    m_oTargets.ReresolveAll();
}

void qCDetectorGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    StopSignals({&m_oTargetEntersSignal, &m_oTargetIsInSignal, &m_oTargetLeavesSignal});
    m_oTargets.UnresolveAll();
}

void qCDetectorGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    CheckSignals(pass, report, this, {&m_oTargetEntersSignal, &m_oTargetIsInSignal, &m_oTargetLeavesSignal});
}

void qCDetectorGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // OnGameStop clears the filter, so without a provider it stays null and the volume alone
    // decides.
    if (s_pfnFilterProvider)
        m_pTargetFilter = s_pfnFilterProvider(this);
    // A membership left from an earlier game is given up, so the flag and the step agree.
    m_oStep.Leave<Step>(this);
    RefreshDetectionTransform();
    if (m_bDetectOnStart)
        m_oStep.Join<Step>(this);
}

void qCDetectorGo::OnGameStop()
{
    m_oStep.Leave<Step>(this);
    m_pTargetFilter = nullptr;
    qCPosRotGo::OnGameStop();
}

void qCDetectorGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    m_v3DetectionPosition = position;
}

void qCDetectorGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    m_qDetectionRotation = rotation;
    // The axes derive from the rotation; left alone, IsInside would go on testing the old
    // orientation.
    ComputeAxes();
}

void qCDetectorGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = qCMatrix4();
    for (u32 axis = 0; axis < 3; ++axis)
        out.m_m4Transform.SetRow(axis, m_av3Axes[axis]);
    out.m_m4Transform.SetTranslation(m_v3DetectionPosition);
    m_oExtent.GetLocalBounds(&out.m_b3Box);
}

void qCDetectorGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    const qCGameScene* scene = GetScene();
    if (!(scene && scene->GetSceneParameter() > 1) && !m_bDetected)
        return;
    if (!qIDebugDrawFlags::IsOn(qDebugDrawFlagId::Detector) && !params.m_abRequests[0] && !params.m_abRequests[1])
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    // Without the third request the volume is orange whatever its state. With it, grey means off,
    // green detected and yellow on but not detected.
    if (!params.m_abRequests[2])
        draw.m_oColor = qCColor(1.0f, 0.6f, 0.0f, 1.0f);
    else if (!m_oStep.IsMember())
        draw.m_oColor = qCColor(0.5f, 0.5f, 0.5f, 1.0f);
    else if (m_bDetected)
        draw.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    else
        draw.m_oColor = qCColor(1.0f, 1.0f, 0.0f, 1.0f);
    qCOBox3 frame;
    GetDebugBox(frame);
    draw.m_v3CullPosition = m_v3DetectionPosition;
    m_oExtent.Draw(*renderer, frame.m_m4Transform, draw);
}

qIMetaClass* qCDetectorGo::GetSaveStateClass() const
{
    return qCGoStateDetectorGo::GetStaticMetaClass();
}

void qCDetectorGo::SaveState(qIGoState* state)
{
    static_cast<qCGoStateDetectorGo*>(state)->m_bActive = m_oStep.IsMember();
}

void qCDetectorGo::LoadState(qIGoState* state)
{
    if (static_cast<const qCGoStateDetectorGo*>(state)->m_bActive)
        m_oStep.Join<Step>(this);
    else
        m_oStep.Leave<Step>(this);
}

bool qCDetectorGo::IsInside(qCGameObject* target) const
{
    if (!target)
        return false;
    const qCVec3 offset = target->GetWorldPosition() - m_v3DetectionPosition;
    // The dot products with the axes turn the world offset into the volume's own frame. After a
    // quarter turn about Z, axis 0 is (0, 1, 0), so an offset of (0, 2, 0) becomes (2, 0, 0).
    const qCVec3 local(offset.Dot(m_av3Axes[0]), offset.Dot(m_av3Axes[1]), offset.Dot(m_av3Axes[2]));
    if (!m_oExtent.Contains(local))
        return false;
    return !m_pTargetFilter || m_pTargetFilter(const_cast<qCDetectorGo*>(this), target);
}

bool qCDetectorGo::IsDetected() const
{
    if (!m_oTargets.IsResolved())
        return false;
    // The loop ends at the first target that settles the answer: one inside when any will do, one
    // outside when all are needed. A null target counts as outside. Running off the end returns
    // the mode itself, so an empty resolved list gives false for any and true for all.
    for (u32 i = 0; i < m_oTargets.GetCount(); ++i)
    {
        const bool inside = IsInside(m_oTargets[i].GetTarget());
        if (!m_bAllTargets && inside)
            return true;
        if (m_bAllTargets && !inside)
            return false;
    }
    return m_bAllTargets;
}

void qCDetectorGo::GameUpdateDetector(const qSTime&)
{
    if (!m_oStep.IsMember())
        return;
    const bool detected = IsDetected();
    // m_bDetected still holds the previous pass's answer here. Starting from false, the answers
    // no, yes, yes, no fire nothing, then enters and is-in, then is-in, then leaves.
    if (detected && m_bDetected)
        FireSignal(m_oTargetIsInSignal, this);
    else if (detected)
    {
        FireSignal(m_oTargetEntersSignal, this);
        FireSignal(m_oTargetIsInSignal, this);
        // Only an entry switches detection off. The flag still becomes true below and outlives the
        // membership, so enabling again with the targets still inside fires is-in without enters.
        if (m_bAutoDeactivate)
            m_oStep.Leave<Step>(this);
    }
    else if (m_bDetected)
        FireSignal(m_oTargetLeavesSignal, this);
    m_bDetected = detected;
}

void qCDetectorGo::Sc_EnableDetection()
{
    m_oStep.Join<Step>(this);
}

void qCDetectorGo::Sc_DisableDetection()
{
    m_oStep.Leave<Step>(this);
}

qCTypedPtr qCDetectorGo::Sc_GetFirstTarget() const
{
    // This is the first target in list order, whether or not it is inside. An unresolved or empty
    // list, or a null first target, gives an empty pointer.
    if (!m_oTargets.IsResolved() || m_oTargets.GetCount() == 0)
        return qCTypedPtr();
    qCGameObject* target = m_oTargets[0].GetTarget();
    return target ? qCTypedPtr(target, target->GetMetaClass()) : qCTypedPtr();
}

void qCDetectorGo::RefreshDetectionTransform()
{
    m_v3DetectionPosition = GetPosition();
    m_qDetectionRotation = GetRotation();
    ComputeAxes();
}

void qCDetectorGo::ComputeAxes()
{
    // Each axis is a local unit vector turned by the quaternion, which must have unit length for
    // the axes to have it too. With x = y = 0 and z = w = 0.7071 they come out as (0, 1, 0), (-1,
    // 0, 0) and (0, 0, 1).
    const f32 x = m_qDetectionRotation.m_fX, y = m_qDetectionRotation.m_fY, z = m_qDetectionRotation.m_fZ,
              w = m_qDetectionRotation.m_fW;
    m_av3Axes[0] = qCVec3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
    m_av3Axes[1] = qCVec3(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
    m_av3Axes[2] = qCVec3(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
}
