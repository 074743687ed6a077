// The animation sample level's objects ("Game\Sample_Animation.level.ot", written by qrsc
// mklevels): an animated mesh showing the sample skinned capsule, told by a short timer to play
// Walk once; a bone attach object keeps a dummy on the capsule's "Tip" bone. The walk swings the
// tip away and brings it back to the rest pose at its last key; a detector around that point,
// switched on while the tip is away (three quarters into the walk), logs its line when the tip
// comes back. A second capsule walks on without end from the game's start, slowed so that two
// pictures a second or two apart show it in different poses.
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_objects/Detector.h"
#include "game_objects/DummyGo.h"
#include "game_objects/LocalTransformGo.h"
#include "world/AnimatedMeshGo.h"
#include "SampleTimeline.h"
#include "SampleEntities.h"
#include "SampleIds.h"

void AddAnimationSampleObjects(qCGameLevel& level);

namespace
{
// The animated mesh's script method "Sc_PlayAnimationOnce".
constexpr u32 kPlayAnimationOnceMethod = 0x06B3FF70u;

// The sample skeleton's tip stands 2 m above its root in the rest pose.
const qCVec3 kMeshPosition(-6.0f, 0.0f, 6.0f);
const qCVec3 kRestTip(-6.0f, 2.0f, 6.0f);
const qCVec3 kLoopingMeshPosition(-1.4f, 0.0f, -2.0f);

} // namespace

void AddAnimationSampleObjects(qCGameLevel& level)
{
    auto* mesh = AddObject<qCAnimatedMeshGo>(level, "SampleAnimatedMesh");
    mesh->SetPosition(kMeshPosition);
    mesh->GetGeometry().m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
    mesh->m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);

    auto* looping = AddObject<qCAnimatedMeshGo>(level, "SampleLoopingMesh");
    looping->SetPosition(kLoopingMeshPosition);
    looping->GetGeometry().m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
    looping->m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
    looping->m_bPlayOnStart = true;
    // A walk of 2.7 s: no plausible gap between two screenshots is a whole number of walks.
    looping->m_fInitialSpeed = 0.37f;

    AddObject<qCDummyGo>(level, "SampleTipDummy")->SetPosition(kMeshPosition);
    auto* attach = AddObject<qCBoneAttachGo>(level, "SampleTipAttach");
    attach->m_oBoneAttach.m_pTarget.SetPath(qCTStringRef<qChar>("SampleAnimatedMesh"));
    attach->m_oBoneAttach.m_sBoneName.Assign("Tip"_qs);
    attach->m_oBoneAttach.m_pAttached.SetPath(qCTStringRef<qChar>("SampleTipDummy"));

    auto* detector = AddObject<qCDetectorGo>(level, "SampleTipDetector");
    detector->SetPosition(kRestTip);
    detector->m_bDetectOnStart = false;
    detector->m_oExtent = qCExtentUnion::MakeSphere(0.03f);
    detector->m_oTargets.Append(qCTStringRef<qChar>("SampleTipDummy"));
    auto* reached = new qCLogGameCall();
    reached->m_sMsg = qCTStringRef<qChar>("Sample animation: the walk reached its last pose");
    reached->m_eLevel = qSLogLevel::Info;
    detector->m_oTargetEntersSignal.AddCall(reached, true);

    // Walk lasts 1 s and its tip passes the rest point half-way: the detector is switched on while
    // the tip is away, 0.7 s after the walk starts.
    AddTimedCall(level, "SampleWalkTimer", qSampleTimeline::kWalkStart, "SampleAnimatedMesh", kPlayAnimationOnceMethod);
    AddTimedCall(level, "SampleTipDetectorTimer", qSampleTimeline::kWalkTipAway, "SampleTipDetector",
              kEnableDetectionMethod);
}
