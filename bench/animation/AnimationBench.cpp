// Sampling a pose and turning it into bone world matrices every frame: 60 bones in a chain of
// 6-bone limbs, four animations of 30 keys per track. The engine's play node, lerp node and
// cross-fade node against a plain loop written here (binary search, lerp and nlerp, matrix, parent
// product: the least work the job needs) and against Cal3D doing the same with its mixer
// (CalMixer::blendCycle, then updateAnimation and updateSkeleton, which runs
// CalSkeleton::calculateState). Each iteration is one frame of 1/60 s.
#include "animation/AnimBlendNode.h"
#include "animation/AnimNode.h"

#include <benchmark/benchmark.h>

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Builds one synthetic skeleton and its animations from KeyOf and poses them by several routes, so
// the routes can be timed on equal data. Data() holds the engine-side objects in one static that
// the engine benchmarks share; the reference loop copies its tracks out of it, and qSCal3dModel
// calls KeyOf and ParentOf again to fill Cal3D's own types. Each benchmark does its setup before
// the timed loop, so an iteration covers only advancing time by kFrame, sampling, and building the
// bones' final transforms.
constexpr u32 kBones = 60;
constexpr u32 kKeys = 30;
constexpr u32 kAnimations = 4;
constexpr f32 kDuration = 1.0f;
constexpr f32 kFrame = 1.0f / 60.0f;

// A parent's index is lower than its child's: bone 7 gives 7 % 6 == 1 and hangs from bone 0, bone
// 8 gives 2 and hangs from bone 7. The skeleton setup and the Cal3D setup both walk bones by index
// and count on the parent having been handled already.
u32 ParentOf(u32 bone)
{
    // Ten limbs of six bones hanging from bone 0.
    if (bone == 0)
        return qCBone::kNoParent;
    return bone % 6 == 1 ? 0 : bone - 1;
}

// The key of bone b at key k of animation a: deterministic, smooth enough to look like motion.
qSBoneTransform KeyOf(u32 a, u32 b, u32 k)
{
    qSBoneTransform t;
    // The phase makes one full turn from key 0 to key 29, so the last key repeats the first pose
    // and a looping animation has no jump. The animation shifts it by a radian and the bone by a
    // tenth of one, which keeps tracks from being copies of each other.
    const f32 phase = f32(k) / f32(kKeys - 1) * 6.2831853f + f32(a) + 0.1f * f32(b);
    t.m_v3Translation = qCVec3(0.1f * std::sin(phase), b == 0 ? 0.0f : 0.5f, 0.05f * std::cos(phase));
    qCVec3 axis;
    // The vector can't have zero length, whatever the bone: sine and cosine squared add up to 1,
    // and 0.3 squared brings the length to about 1.04 before normalising.
    qCVec3(std::sin(f32(b)), std::cos(f32(b)), 0.3f).GetNormalized(axis);
    t.m_qRotation.SetFromAxisAngle(0.6f * std::sin(phase), axis);
    return t;
}

struct qSBenchData
{
    qCSkeleton m_oSkeleton;
    qCAnimation m_aAnimations[kAnimations];

    qSBenchData()
    {
        for (u32 b = 0; b < kBones; ++b)
        {
            qCBone& bone = m_oSkeleton.AddBone(qCTStringRef<>(("bone" + std::to_string(b)).c_str()));
            bone.m_uParent = ParentOf(b);
            bone.SetLocalBind(KeyOf(0, b, 0).GetMatrix());
        }
        // A second pass, run once all bones have their parent and local bind. Index order reaches
        // a parent before its children.
        for (qCBone& bone : m_oSkeleton.m_vBones)
        {
            bone.ComputeModelBind();
            bone.ComputeInverseBind();
        }
        m_oSkeleton.Finalize();
        for (u32 a = 0; a < kAnimations; ++a)
        {
            for (u32 b = 0; b < kBones; ++b)
            {
                // Tracks are added in bone order, and BM_ReferenceLoop reads GetTrack(b) as the
                // track of bone b; adding them in another order would give its bones the wrong
                // motion.
                qCAnimationTrack& track = m_aAnimations[a].AddTrack(m_oSkeleton.m_vBones[b].m_sName, false);
                // Key 0 falls at 0 s and key 29 at exactly kDuration, with 1/29 s (about 0.034 s)
                // between keys, so roughly two frames fall between neighbouring keys.
                for (u32 k = 0; k < kKeys; ++k)
                    track.AddKey(kDuration * f32(k) / f32(kKeys - 1), KeyOf(a, b, k));
            }
            m_aAnimations[a].SetDuration(kDuration);
            m_aAnimations[a].m_uLoaded = 1;
        }
    }
    // Points at a member of this object, so it is good only while the object lives; Data() keeps
    // it until the program ends.
    qCSkeletonPtr Skeleton() { return qCSkeletonPtr(&m_oSkeleton); }
    qCAnimationPtr Animation(u32 a) { return qCAnimationPtr(&m_aAnimations[a]); }
};

qSBenchData& Data()
{
    // Built on the first call. Benchmarks call Data() before their timed loop, so the building is
    // not measured.
    static qSBenchData s_Data;
    return s_Data;
}

qSTime Frame()
{
    qSTime t;
    t.Advance(kFrame);
    return t;
}

// ---- The plain reference loop

struct qSPlainTrack
{
    // Runs parallel to m_vKeys: entry i is the time of key i, in ascending order, as the binary
    // search needs.
    std::vector<f32> m_vTimes;
    std::vector<qSBoneTransform> m_vKeys;
};

// Needs at least one key. Times outside the keys are clamped to the first or last one, which
// leaves the search with times[lo] <= time < times[hi] and hence a divisor above zero.
void SamplePlain(const qSPlainTrack& track, f32 time, qSBoneTransform& out)
{
    const std::vector<f32>& times = track.m_vTimes;
    u32 lo = 0, hi = u32(times.size()) - 1;
    if (time <= times[0])
    {
        out = track.m_vKeys[0];
        return;
    }
    if (time >= times[hi])
    {
        out = track.m_vKeys[hi];
        return;
    }
    // Narrows to two neighbouring keys while keeping time between them. For 0.5 s over 30 keys,
    // (lo, hi) goes (0, 29), (14, 29), (14, 21), (14, 17), (14, 15), and the blend factor comes
    // out at 0.5.
    while (hi - lo > 1)
    {
        const u32 mid = (lo + hi) / 2;
        (times[mid] <= time ? lo : hi) = mid;
    }
    const f32 t = (time - times[lo]) / (times[hi] - times[lo]);
    qSBoneTransform::Blend(out, track.m_vKeys[lo], track.m_vKeys[hi], t);
}

void BM_ReferenceLoop(benchmark::State& state)
{
    qSBenchData& data = Data();
    std::vector<qSPlainTrack> tracks(kBones);
    for (u32 b = 0; b < kBones; ++b)
    {
        const qCAnimationTrack& source = data.m_aAnimations[0].GetTrack(b);
        tracks[b].m_vTimes.assign(source.m_vTimes.begin(), source.m_vTimes.end());
        tracks[b].m_vKeys.assign(source.m_vKeys.begin(), source.m_vKeys.end());
    }
    // The skeleton's own order, used by the matrix pass below; world[p] has to be written before a
    // child multiplies by it.
    std::vector<u32> order(data.m_oSkeleton.m_vHierarchyOrder.begin(), data.m_oSkeleton.m_vHierarchyOrder.end());
    std::vector<qSBoneTransform> local(kBones);
    std::vector<qCMatrix4> world(kBones);
    f32 time = 0.0f;
    for (auto _ : state)
    {
        time += kFrame;
        // One subtraction is enough to wrap, because a frame is far shorter than the animation.
        if (time > kDuration)
            time -= kDuration;
        for (u32 b = 0; b < kBones; ++b)
            SamplePlain(tracks[b], time, local[b]);
        for (u32 b : order)
        {
            const qCMatrix4 m = local[b].GetMatrix();
            const u32 p = ParentOf(b);
            if (p == qCBone::kNoParent)
                world[b] = m;
            else
                world[b].SetProduct(world[p], m);
        }
        // Exposes the matrices' address, and the clobber then makes the compiler treat that memory
        // as read; without the two it could drop the work.
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceLoop);

void BM_PlayNode(benchmark::State& state)
{
    qSBenchData& data = Data();
    qCAnimPlayNode node;
    node.SetSkeleton(data.Skeleton());
    node.SetAnimation(data.Animation(0));
    qSLocalPose local;
    qSWorldPose world;
    const qSTime frame = Frame();
    for (auto _ : state)
    {
        // Time moves first, then the pose is sampled at the new time into local, then the pose
        // becomes world matrices. Both pose objects are reused from frame to frame.
        node.Update(frame);
        node.Evaluate(local, false);
        ComputeBoneWorldMatrices(local, world, data.m_oSkeleton);
        benchmark::DoNotOptimize(world.m_vMatrices.GetData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayNode);

void BM_LerpNode(benchmark::State& state)
{
    qSBenchData& data = Data();
    qCAnimPlayNode first, second;
    first.SetSkeleton(data.Skeleton());
    first.SetAnimation(data.Animation(0));
    second.SetSkeleton(data.Skeleton());
    second.SetAnimation(data.Animation(1));
    qCAnimLerpNode lerp;
    // The lerp node gets the addresses of two locals. They are declared before it, so they are
    // destroyed after it.
    lerp.SetChildren(&first, &second);
    // Matches the 0.6 and 0.4 that RunCal3d gives its two cycles.
    lerp.m_fWeight = 0.4f;
    qSLocalPose local;
    qSWorldPose world;
    const qSTime frame = Frame();
    for (auto _ : state)
    {
        // Only the lerp node is driven from here; the loop never updates the two children itself.
        lerp.Update(frame);
        lerp.Evaluate(local, false);
        ComputeBoneWorldMatrices(local, world, data.m_oSkeleton);
        benchmark::DoNotOptimize(world.m_vMatrices.GetData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LerpNode);

// Always fading: a new animation is requested every 0.25 s with a 0.25 s blend.
void BM_CrossFadeNode(benchmark::State& state)
{
    qSBenchData& data = Data();
    qCAnimBlendNode node;
    node.SetSkeleton(data.Skeleton());
    // Starts animation 0 with no blend before timing begins, so the first timed frame already has
    // something playing.
    node.Play(qSAnimPlayRequest(qSAnimPlayRequest(), data.Animation(0)), 0.0f);
    qSWorldPose world;
    const qSTime frame = Frame();
    u32 frameIndex = 0;
    for (auto _ : state)
    {
        // 15 frames of 1/60 s make 0.25 s, as long as the blend, so one fade ends as the next
        // begins. Frame 15 asks for animation 1, frame 30 for 2, frame 45 for 3 and frame 60 for 0
        // again.
        if (++frameIndex % 15 == 0)
            node.Play(qSAnimPlayRequest(qSAnimPlayRequest(), data.Animation((frameIndex / 15) % kAnimations)), 0.25f);
        i32 wraps = 0;
        node.Advance(frame, wraps);
        ComputeBoneWorldMatrices(node.GetOutput(), world, data.m_oSkeleton);
        benchmark::DoNotOptimize(world.m_vMatrices.GetData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossFadeNode);

// ---- Cal3D: the same skeleton and tracks built in code

struct qSCal3dModel
{
    CalCoreModel m_oCore{"bench"};
    int m_aAnimations[kAnimations] = {};
    CalModel* m_pModel = nullptr;

    qSCal3dModel()
    {
        qSBenchData& data = Data();
        CalCoreSkeleton* skeleton = new CalCoreSkeleton();
        for (u32 b = 0; b < kBones; ++b)
        {
            CalCoreBone* bone = new CalCoreBone(data.m_oSkeleton.m_vBones[b].m_sName.CStr());
            const qSBoneTransform bind = KeyOf(0, b, 0);
            bone->setTranslation(CalVector(bind.m_v3Translation.m_fX, bind.m_v3Translation.m_fY,
                                           bind.m_v3Translation.m_fZ));
            bone->setRotation(CalQuaternion(bind.m_qRotation.m_fX, bind.m_qRotation.m_fY, bind.m_qRotation.m_fZ,
                                            bind.m_qRotation.m_fW));
            bone->setCoreSkeleton(skeleton);
            const u32 parent = ParentOf(b);
            // Cal3D marks a root bone with parent id -1.
            bone->setParentId(parent == qCBone::kNoParent ? -1 : int(parent));
            const int id = skeleton->addCoreBone(bone);
            // Links are made by hand in both directions: calculateState starts at the listed root
            // bones and goes down through child ids, so a bone left out of both lists would not be
            // computed. The parent's index serves as its Cal3D id because bones are added in index
            // order.
            if (parent == qCBone::kNoParent)
                skeleton->getVectorRootCoreBoneId().push_back(id);
            else
                skeleton->getCoreBone(int(parent))->addChildId(id);
            skeleton->mapCoreBoneName(id, bone->getName());
        }
        skeleton->calculateState();
        m_oCore.setCoreSkeleton(skeleton);
        for (u32 a = 0; a < kAnimations; ++a)
        {
            CalCoreAnimation* animation = new CalCoreAnimation();
            animation->setDuration(kDuration);
            for (u32 b = 0; b < kBones; ++b)
            {
                CalCoreTrack* track = new CalCoreTrack();
                track->create();
                track->setCoreBoneId(int(b));
                for (u32 k = 0; k < kKeys; ++k)
                {
                    const qSBoneTransform key = KeyOf(a, b, k);
                    CalCoreKeyframe* frame = new CalCoreKeyframe();
                    frame->create();
                    frame->setTime(kDuration * f32(k) / f32(kKeys - 1));
                    frame->setTranslation(
                        CalVector(key.m_v3Translation.m_fX, key.m_v3Translation.m_fY, key.m_v3Translation.m_fZ));
                    frame->setRotation(
                        CalQuaternion(key.m_qRotation.m_fX, key.m_qRotation.m_fY, key.m_qRotation.m_fZ, key.m_qRotation.m_fW));
                    track->addCoreKeyframe(frame);
                }
                animation->addCoreTrack(track);
            }
            m_aAnimations[a] = m_oCore.addCoreAnimation(animation);
        }
        // Created last, since the instance builds its skeleton from the core model's, which must
        // be complete by then.
        m_pModel = new CalModel(&m_oCore);
    }
    // The destructor's body runs before members are destroyed, so the model goes before the core
    // model it was built on.
    ~qSCal3dModel() { delete m_pModel; }
};

void RunCal3d(benchmark::State& state, u32 cycles)
{
    qSCal3dModel cal;
    CalMixer* mixer = cal.m_pModel->getMixer();
    // The weights add up to 1 for two cycles, and the zero delay applies them at once instead of
    // fading in. The count must not exceed kAnimations, the size of the id array.
    for (u32 c = 0; c < cycles; ++c)
        mixer->blendCycle(cal.m_aAnimations[c], c == 0 ? 0.6f : 0.4f, 0.0f);
    CalSkeleton* skeleton = cal.m_pModel->getSkeleton();
    for (auto _ : state)
    {
        mixer->updateAnimation(kFrame);
        mixer->updateSkeleton();
        benchmark::DoNotOptimize(skeleton->getVectorBone().data());
        benchmark::ClobberMemory();
    }
}

void BM_Cal3dOneCycle(benchmark::State& state)
{
    RunCal3d(state, 1);
}
BENCHMARK(BM_Cal3dOneCycle);

void BM_Cal3dTwoCycles(benchmark::State& state)
{
    RunCal3d(state, 2);
}
BENCHMARK(BM_Cal3dTwoCycles);
} // namespace
