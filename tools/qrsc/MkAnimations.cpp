// qrsc mkanims <root>: writes the sample skeleton and animations into the root's "Animations"
// archive as object text through the engine's own writers; the cook step turns the animations into
// the binary copies the game reads. "Sample.skel.ot" holds three bones standing on +Y: "Root",
// "rig:Spine" (the name with a namespace prefix) and "Tip". "Idle.anim.ot" sways the spine,
// "Walk.anim.ot" swings spine and tip over 1 s ("WalkF2A2.anim.ot" the same keys quantised),
// "Run.anim.ot" moves the root 3 units along +Z in 0.6 s for root motion. A file is written only
// when its text changes.
#include "animation/Animation.h"
#include "kernel/files/File.h"
#include "render/Skeleton.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/SerializableText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// MakeSampleAnimations calls these two as a pair around the writers: the start follows
// SetResourceRoots, and the stop runs whether or not the writes succeeded.
void StartToolResources();
void StopToolResources();

namespace
{
constexpr f32 kDegree = 3.14159265f / 180.0f;

// Returns true when the file holds the object's text, whether it was just written or already
// matched. A file that cannot be read counts as different and is written again.
bool WriteText(qISerializable& object, const std::string& folder, const char* file)
{
    qCTString<qChar> text;
    if (!SaveObjectToTextString(&object, text))
    {
        std::fprintf(stderr, "qrsc mkanims: %s cannot be written as text\n", file);
        return false;
    }
    // Plain concatenation, so the folder has to end in "/".
    const std::string path = folder + file;
    const qCTString<> enginePath = FromPosixPath(path.c_str());
    const qCFilePath target(enginePath);
    qCTVector<u8> existing;
    // The lengths are compared before the bytes, so memcmp never runs past the shorter buffer.
    if (FileExists(target) && ReadBinaryFile(target, existing) && existing.GetCount() == text.GetLength() &&
        std::memcmp(existing.GetData(), text.GetData(), text.GetLength()) == 0)
    {
        std::printf("%s: up to date\n", path.c_str());
        return true;
    }
    if (!WriteBinaryFile(target, text.GetData(), text.GetLength()))
    {
        std::fprintf(stderr, "qrsc mkanims: %s cannot be written\n", path.c_str());
        return false;
    }
    std::printf("%s: written\n", path.c_str());
    return true;
}

// Builds one bone key: an offset from the parent bone plus an optional turn about an axis, given
// in degrees and passed on in radians (20 becomes about 0.349).
qSBoneTransform Key(f32 x, f32 y, f32 z, const qCVec3& axis = {1.0f, 0.0f, 0.0f}, f32 degrees = 0.0f)
{
    qSBoneTransform t;
    t.m_v3Translation = qCVec3(x, y, z);
    // At 0 degrees the axis is ignored and the rotation stays as qSBoneTransform constructs it.
    if (degrees != 0.0f)
        t.m_qRotation.SetFromAxisAngle(degrees * kDegree, axis);
    return t;
}

// One track per bone: the times and, per time, each bone's key.
struct qSSampleTrack
{
    // Has to be the skeleton's full bone name, so the spine's track carries the "rig:" prefix too.
    // The pointer is not owned; the callers pass string literals.
    const char* m_pName;
    // Key k belongs to entry k of the times handed to WriteAnimation, which all tracks of an
    // animation share, so both lists need the same count.
    qCTVector<qSBoneTransform> m_vKeys;
};

// The duration is passed apart from the times and is not derived from them; each caller keeps it
// equal to its last key's time, as in 4 * 0.25 = 1 s for the walk.
bool WriteAnimation(const std::string& folder, const char* file, const char* label, f32 duration,
                    const qCTVector<f32>& times, const std::vector<qSSampleTrack>& tracks, u32 storage)
{
    qCAnimation animation;
    animation.m_sLabel.Assign(label);
    for (const qSSampleTrack& sample : tracks)
    {
        qCAnimationTrack& track = animation.AddTrack(qCTStringRef<>(sample.m_pName), false);
        track.Assign(times, sample.m_vKeys);
    }
    animation.SetDuration(duration);
    animation.SetStorageMode(storage);
    for (const qCAnimationTrack& track : animation.m_vTracks)
        track.ComputeBox(animation.m_oBox);
    return WriteText(animation, folder, file);
}

bool WriteSkeleton(const std::string& folder)
{
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    if (!skeleton)
        return false;
    // The two name lists run in parallel: the bone name keeps its namespace prefix, the skin name
    // drops it.
    const char* names[3] = {"Root", "rig:Spine", "Tip"};
    const char* skinNames[3] = {"Root", "Spine", "Tip"};
    for (u32 i = 0; i < 3; ++i)
    {
        qCBone& bone = skeleton->AddBone(qCTStringRef<>(names[i]));
        bone.m_sSkinName.Assign(skinNames[i]);
        // A parent stands before its child in the list. The root needs its own constant, since i -
        // 1 would wrap round at 0.
        bone.m_uParent = i == 0 ? qCBone::kNoParent : i - 1;
        qCMatrix4 local;
        // Each later bone sits 1 unit above its parent, which puts the spine at 1 and the tip at 2
        // in the rest pose.
        if (i > 0)
            local.SetTranslation(qCVec3(0.0f, 1.0f, 0.0f));
        bone.SetLocalBind(local);
    }
    // A second pass, begun once every bone has its parent and local bind; list order handles a
    // parent before its child.
    for (qCBone& bone : skeleton->m_vBones)
    {
        bone.ComputeModelBind();
        bone.ComputeInverseBind();
    }
    skeleton->Finalize();
    return WriteText(*skeleton, folder, "Sample.skel.ot");
}

bool WriteAnimations(const std::string& folder)
{
    const qCVec3 x(1.0f, 0.0f, 0.0f);
    const qCVec3 z(0.0f, 0.0f, 1.0f);
    bool ok = true;
    {
        qCTVector<f32> times;
        std::vector<qSSampleTrack> tracks;
        tracks.push_back({"Root", {}});
        tracks.push_back({"rig:Spine", {}});
        tracks.push_back({"Tip", {}});
        // 20 degrees sideways: every half second of a sway moves the body by pixels even far away.
        const f32 sway[3] = {0.0f, 20.0f, 0.0f};
        for (u32 k = 0; k < 3; ++k)
        {
            times.Append(f32(k));
            tracks[0].m_vKeys.Append(Key(0.0f, 0.0f, 0.0f));
            tracks[1].m_vKeys.Append(Key(0.0f, 1.0f, 0.0f, z, sway[k]));
            tracks[2].m_vKeys.Append(Key(0.0f, 1.0f, 0.0f));
        }
        // The call stands left of "&& ok", so a failed file does not keep the later ones from
        // being written, yet still makes the result false.
        ok = WriteAnimation(folder, "Idle.anim.ot", "Idle", 2.0f, times, tracks, qCAnimationTrack::kStoragePlain) && ok;
    }
    {
        qCTVector<f32> times;
        std::vector<qSSampleTrack> tracks;
        tracks.push_back({"Root", {}});
        tracks.push_back({"rig:Spine", {}});
        tracks.push_back({"Tip", {}});
        // The first and last keys are equal, so the walk repeats without a jump. The tip adds half
        // the spine's angle to what it inherits: at 0.25 s the spine leans 20 degrees and the tip
        // 30 in all.
        const f32 swing[5] = {0.0f, 20.0f, 0.0f, -20.0f, 0.0f};
        // The root rises at both extremes of the swing and is down whenever the body is upright.
        const f32 bob[5] = {0.0f, 0.05f, 0.0f, 0.05f, 0.0f};
        for (u32 k = 0; k < 5; ++k)
        {
            times.Append(0.25f * f32(k));
            tracks[0].m_vKeys.Append(Key(0.0f, bob[k], 0.0f));
            tracks[1].m_vKeys.Append(Key(0.0f, 1.0f, 0.0f, x, swing[k]));
            tracks[2].m_vKeys.Append(Key(0.0f, 1.0f, 0.0f, x, 0.5f * swing[k]));
        }
        ok = WriteAnimation(folder, "Walk.anim.ot", "Walk", 1.0f, times, tracks, qCAnimationTrack::kStoragePlain) && ok;
        // Same keys and same "Walk" label; just the file name and the storage mode differ.
        ok = WriteAnimation(folder, "WalkF2A2.anim.ot", "Walk", 1.0f, times, tracks, qCAnimationTrack::kStorageF2A2) &&
             ok;
    }
    {
        qCTVector<f32> times;
        std::vector<qSSampleTrack> tracks;
        tracks.push_back({"Root", {}});
        tracks.push_back({"rig:Spine", {}});
        tracks.push_back({"Tip", {}});
        const f32 swing[5] = {0.0f, 35.0f, 0.0f, -35.0f, 0.0f};
        for (u32 k = 0; k < 5; ++k)
        {
            times.Append(0.15f * f32(k));
            // Unlike the swing, the root does not return to its start: 4 * 0.75 = 3 units in 4 *
            // 0.15 = 0.6 s, a steady 5 units a second.
            tracks[0].m_vKeys.Append(Key(0.0f, 0.0f, 0.75f * f32(k)));
            tracks[1].m_vKeys.Append(Key(0.0f, 1.0f, 0.0f, x, swing[k]));
            tracks[2].m_vKeys.Append(Key(0.0f, 1.0f, 0.0f, x, 0.5f * swing[k]));
        }
        ok = WriteAnimation(folder, "Run.anim.ot", "Run", 0.6f, times, tracks, qCAnimationTrack::kStoragePlain) && ok;
    }
    return ok;
}
} // namespace

// Returns 0 on success, 2 when the root is null or cannot be resolved, and 1 when the folder or a
// file cannot be made.
int MakeSampleAnimations(const char* root)
{
    // With a null buffer realpath allocates the result, which is freed below once the string has
    // copied it. It fails for a path that does not exist.
    char* absolute = root ? ::realpath(root, nullptr) : nullptr;
    if (!absolute)
    {
        std::fprintf(stderr, "usage: qrsc mkanims <root> (an existing folder)\n");
        return 2;
    }
    const std::string folder = std::string(absolute) + "/";
    std::free(absolute);
    const std::string animations = folder + "Animations/";
    const qCTString<> animationsPath = FromPosixPath(animations.c_str());
    const qCFilePath animationsFolder(animationsPath);
    if (!FolderExists(animationsFolder) && !CreateFolderWithParents(animationsFolder, false))
    {
        std::fprintf(stderr, "qrsc mkanims: %s cannot be made\n", animations.c_str());
        return 1;
    }
    SetResourceRoots(FromPosixPath(folder.c_str()));
    StartToolResources();
    // If the skeleton fails, the animations are not tried. The result is kept in a variable so
    // that the resources are stopped before returning either way.
    const bool ok = WriteSkeleton(animations) && WriteAnimations(animations);
    StopToolResources();
    return ok ? 0 : 1;
}
