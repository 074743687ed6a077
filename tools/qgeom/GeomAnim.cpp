// qgeom animpose <skeleton> <animation> <time>: samples the animation on the skeleton and prints
// each bone's model position.
// qgeom animplay <skeleton> <first> <second> <blend time>: a cross-fade node plays the first
// animation looping, half a second later fades to the second (played once, its event at half its
// duration) over the blend time, and is stepped by 0.1 s until the second ends; each state notice
// (reason 1 replaced, 0 end) and event is printed as it fires.
// Files ending in ".ot" are object text, others object binary (the cooked copies).
// qgeom animsamples <root>: writes "Meshes\SkinnedCapsule.ogeo", a lit capsule standing on the
// sample skeleton of "Animations\Sample.skel.ot" (written by the resource tool's mkanims) from 0 to
// 2 along +Y, each vertex weighted between the two bones nearest its height.
#include "GeomCommands.h"

#include "animation/AnimBlendNode.h"
#include "animation/Animation.h"
#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/VertexLayers.h"
#include "resources/GlobalResourceRef.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Only the last three characters count, and the match is case-sensitive: "Sample.skel.ot" is text,
// "Sample.skel.OT" is binary. The length test comes first because path + n - 3 would point before
// the string for a shorter path.
bool IsTextPath(const char* path)
{
    const size_t n = std::strlen(path);
    return n >= 3 && std::strcmp(path + n - 3, ".ot") == 0;
}

// Picks the file format from the path's ending, so a text file under another ending is read as
// binary. The argument what serves the message alone.
bool LoadObject(qISerializable& object, const char* path, const char* what)
{
    if (!LoadObjectFromFile(&object, FromPosixPath(path), !IsTextPath(path)))
    {
        std::fprintf(stderr, "qgeom: '%s' holds no readable %s\n", path, what);
        return false;
    }
    return true;
}

// Accepts the text only when strtod consumes all of it: "1.5" passes, "1.5s" stops at the 's' and
// is refused, and so is an empty string. Negative times are accepted. On failure out keeps its old
// value.
bool ParseTime(const char* text, f32& out)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
    // too.
    if (end == text || *end != '\0' || !(value >= -1e6 && value <= 1e6))
    {
        std::fprintf(stderr, "qgeom: '%s' is not a time in seconds\n", text);
        return false;
    }
    out = f32(value);
    return true;
}

// Loaded objects live here; the counted pointers never free them.
struct qSAnimFiles
{
    qCSkeleton m_oSkeleton;
    // Each animation has its own allocation, so the pointers already handed out stay valid when a
    // later load makes the vector grow.
    std::vector<std::unique_ptr<qCAnimation>> m_vAnimations;
    // Parallel to m_vAnimations: entry i names animation i, so both vectors must grow together.
    std::vector<std::string> m_vNames;

    bool LoadSkeleton(const char* path) { return LoadObject(m_oSkeleton, path, "skeleton"); }
    // Returns a null pointer when the file cannot be read; LoadObject has then printed the
    // message, and neither vector has changed.
    qCAnimationPtr LoadAnimation(const char* path)
    {
        auto animation = std::make_unique<qCAnimation>();
        if (!LoadObject(*animation, path, "animation"))
            return qCAnimationPtr();
        animation->m_uLoaded = 1;
        m_vAnimations.push_back(std::move(animation));
        // The printed name is what follows the last '/' up to the first dot, so
        // "Animations/Walk.anim.ot" becomes "Walk". Without a dot, find returns npos and substr
        // keeps the whole name.
        const char* slash = std::strrchr(path, '/');
        std::string name(slash ? slash + 1 : path);
        name = name.substr(0, name.find('.'));
        m_vNames.push_back(name);
        return qCAnimationPtr(m_vAnimations.back().get());
    }
    // Looks the animation up by address, not by name, so one file loaded twice counts as two
    // animations. The returned text belongs to m_vNames and must be used before another load
    // changes that vector.
    const char* NameOf(const qCAnimation* animation) const
    {
        for (size_t i = 0; i < m_vAnimations.size(); ++i)
            if (m_vAnimations[i].get() == animation)
                return m_vNames[i].c_str();
        return "?";
    }
};

// Receives the blend node's notices. The handlers are static and take the printer as their first
// parameter, which is the pointer bound to the delegates in GeomAnimPlay. The play loop sets the
// clock and reads m_bSecondEnded to know when to stop.
struct qSPlayPrinter
{
    const qSAnimFiles* m_pFiles = nullptr;
    f32 m_fClock = 0.0f;
    bool m_bSecondEnded = false;
    const qCAnimation* m_pSecond = nullptr;

    static void OnState(qSPlayPrinter* self, qCAnimation* animation, f32 time, u32 reason)
    {
        std::printf("%.1f state %s at %.2f reason %u\n", double(self->m_fClock), self->m_pFiles->NameOf(animation),
                    double(time), reason);
        // Both conditions are needed: a notice about the first animation must not stop the loop,
        // nor must one saying that the second was replaced.
        if (animation == self->m_pSecond && reason == qCAnimBlendNode::Reason_End)
            self->m_bSecondEnded = true;
    }
    static void OnEvent(qSPlayPrinter* self, qCAnimation* animation, f32 time)
    {
        std::printf("%.1f event %s at %.2f\n", double(self->m_fClock), self->m_pFiles->NameOf(animation), double(time));
    }
};
} // namespace

int GeomAnimPose(int argc, char** argv)
{
    f32 time = 0.0f;
    if (argc != 3 || !ParseTime(argv[2], time))
    {
        std::fprintf(stderr, "usage: qgeom animpose <skeleton> <animation> <time>\n");
        return 2;
    }
    qSAnimFiles files;
    if (!files.LoadSkeleton(argv[0]))
        return 1;
    const qCAnimationPtr animation = files.LoadAnimation(argv[1]);
    if (!animation)
        return 1;
    qSWorldPose pose;
    qCSkeleton::SampleWorldPose(qCSkeletonPtr(&files.m_oSkeleton), animation, time, pose);
    // The sampling call's outcome is judged by the pose's size alone. One matrix per bone is also
    // what lets the loop below use the same index for matrices and bones.
    if (pose.m_vMatrices.GetCount() != files.m_oSkeleton.GetBoneCount())
    {
        std::fprintf(stderr, "qgeom: the animation gives no pose on this skeleton\n");
        return 1;
    }
    for (u32 i = 0; i < pose.m_vMatrices.GetCount(); ++i)
    {
        const qCVec3 p = pose.m_vMatrices[i].GetTranslation();
        std::printf("%s %.3f %.3f %.3f\n", files.m_oSkeleton.m_vBones[i].m_sName.CStr(), double(p.m_fX), double(p.m_fY),
                    double(p.m_fZ));
    }
    return 0;
}

int GeomAnimPlay(int argc, char** argv)
{
    f32 blend = 0.0f;
    if (argc != 4 || !ParseTime(argv[3], blend))
    {
        std::fprintf(stderr, "usage: qgeom animplay <skeleton> <first animation> <second animation> <blend time>\n");
        return 2;
    }
    qSAnimFiles files;
    if (!files.LoadSkeleton(argv[0]))
        return 1;
    const qCAnimationPtr first = files.LoadAnimation(argv[1]);
    // The second file is read only if the first one loaded, so one null check covers both and a
    // bad first file gives a single message.
    const qCAnimationPtr second = first ? files.LoadAnimation(argv[2]) : qCAnimationPtr();
    if (!second)
        return 1;

    // Declared after files and before node: locals are destroyed in reverse order, so the objects
    // the node's delegates and pointers refer to outlive it.
    qSPlayPrinter printer;
    printer.m_pFiles = &files;
    printer.m_pSecond = second.Get();
    qCAnimBlendNode node;
    node.SetSkeleton(qCSkeletonPtr(&files.m_oSkeleton));
    node.m_oStateDelegate = qCAnimBlendNode::StateDelegate::FromFunction<&qSPlayPrinter::OnState>(&printer);
    node.m_oEventDelegate = qCAnimBlendNode::EventDelegate::FromFunction<&qSPlayPrinter::OnEvent>(&printer);
    // The inner request holds the play settings, the outer one joins them to an animation. The
    // first animation loops, has no event and starts without a blend.
    node.Play(qSAnimPlayRequest(qSAnimPlayRequest(true, qSRootMotion::None, 0.0f, 1.0f, qSAnimPlayRequest::kNoEvent),
                                first),
              0.0f);
    qSTime step;
    step.Advance(0.1f);
    // Enough steps for any sample: the fade, then the second animation to its end.
    const u32 limit = 5 + u32((blend + second->GetDuration()) / 0.1f) + 10;
    // With a blend of 0.25 s and a second animation of 1 s, the limit is 5 + 12 + 10 = 27 steps.
    // The limit ends the loop even if the end notice does not come.
    for (u32 i = 1; i <= limit && !printer.m_bSecondEnded; ++i)
    {
        // Computed from the step number instead of being summed up, so rounding errors do not pile
        // up in the printed times. It is set before Play and Advance because either may fire
        // notices that print it.
        printer.m_fClock = 0.1f * f32(i);
        // Step 5 puts the clock at 0.5. Play comes before this step's Advance, so the same step
        // already moves the fade on.
        if (i == 5)
            node.Play(qSAnimPlayRequest(qSAnimPlayRequest(false, qSRootMotion::None, 0.0f, 1.0f,
                                                          0.5f * second->GetDuration()),
                                        second),
                      blend);
        i32 wraps = 0;
        node.Advance(step, wraps);
    }
    // Running out of steps before the second animation has ended counts as failure.
    return printer.m_bSecondEnded ? 0 : 1;
}

namespace
{
// The capsule: radius 0.3, its axis from 0.3 to 1.7, so that it spans 0 to 2.
void BuildSkinnedCapsule(qSTriangleMesh& part)
{
    // The shape is first built around the origin: half axis 0.7 plus radius 0.3 reaches from -1 to
    // 1. The vertex loop then lifts it by 1.
    constexpr f32 kRadius = 0.3f;
    constexpr f32 kHalf = 0.7f;
    const qCColor white(1, 1, 1, 1);
    part.AddTube(kRadius, kHalf, 16, white);
    for (f32 y : {kHalf, -kHalf})
    {
        qCMatrix4 m;
        // Element 13 is row 3, column 1 of the matrix, its Y translation; it puts one sphere at
        // each end of the tube.
        m.GetData()[13] = y;
        part.AddTransformedSphere(m, kRadius, 16, 8, white);
    }
    for (qSVertex& v : part.m_vVertices)
    {
        const qCVec3 p = v.m_v3Position;
        // The nearest point on the capsule's inner axis; the normal points from there to the
        // vertex. At y = 0.9 the axis point is 0.7 and the normal leans up, at y = 0.2 it is 0.2
        // and the normal is horizontal. This works on the unlifted position, as kHalf is measured
        // from the origin.
        const f32 axis = p.m_fY > kHalf ? kHalf : (p.m_fY < -kHalf ? -kHalf : p.m_fY);
        qCVec3 n(p.m_fX, p.m_fY - axis, p.m_fZ);
        // A vertex on the axis itself has no direction to normalise, so it gets straight up or
        // down according to its half.
        if (!n.Normalize())
            n = qCVec3(0, p.m_fY >= 0 ? 1.0f : -1.0f, 0);
        v.m_v3Normal = n;
        v.m_v3Position.m_fY += 1.0f;
        // Uses the lifted height, so V runs from 0 at the bottom to 1 at the top.
        v.m_v2TexCoord = qCVec2(0.5f, v.m_v3Position.m_fY / 2.0f);
        v.m_cColor = white;
    }
    // Mesh bones 0 Root, 1 Spine, 2 Tip (the skin names of the sample skeleton).
    part.m_vNames.Append("Root"_qs);
    // The order of these names fixes the bone indices that the weights below store.
    part.m_vNames.Append("Spine"_qs);
    part.m_vNames.Append("Tip"_qs);
    // Fetched once all vertices exist: the loop writes m_vData[i] without resizing, so it relies
    // on one layer entry per vertex.
    auto* layer = static_cast<qCSkinning8VertexLayer*>(part.GetOrAddSkinningLayer());
    for (u32 i = 0; i < part.m_vVertices.GetCount(); ++i)
    {
        const f32 y = part.m_vVertices[i].m_v3Position.m_fY;
        // Keeps the weights within 0 to 1 should rounding put a vertex slightly outside the
        // capsule's span.
        const f32 clamped = y < 0.0f ? 0.0f : (y > 2.0f ? 2.0f : y);
        // The bones are taken to stand at heights 0, 1 and 2. Height 1.5 gives lower 1 and t 0.5,
        // half Spine and half Tip. Height 2 still gives lower 1, with t 1, so lower + 1 never
        // passes the last bone.
        const u8 lower = clamped < 1.0f ? 0 : 1;
        const f32 t = clamped - f32(lower);
        qSSkinningWeights8 w;
        w.m_auBones[0] = lower;
        w.m_auBones[1] = u8(lower + 1);
        w.m_afWeights[0] = 1.0f - t;
        w.m_afWeights[1] = t;
        layer->m_vData[i] = w;
    }
}

// The order matters: the settings path is built from GetResourceRoot(), so the roots are set
// first, and the database is opened with those settings last.
bool OpenAnimRoot(const std::string& folder)
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    BindAllGlobalReferences();
    RegisterLibraries();
    SetResourceRoots(FromPosixPath(folder.c_str()));
    qCIniFile settings;
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    return OpenResourceDatabase(&settings);
}

// Builds the geometry in memory, has it validated, and writes it only if its bytes differ from the
// file on disk. The folder must end in '/', since file names are simply appended to it.
bool WriteSkinnedCapsule(const std::string& folder)
{
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    const std::string skeletonFile = folder + "Animations/Sample.skel.ot";
    if (!skeleton || !LoadObjectFromFile(skeleton.Get(), FromPosixPath(skeletonFile.c_str()), false))
    {
        std::fprintf(stderr, "qgeom: %s holds no readable skeleton (the resource tool's mkanims writes it)\n",
                     skeletonFile.c_str());
        return false;
    }
    qCMeshPtr mesh = CreateDynamicMesh();
    qCMeshBufferPtr buffer;
    const u32 flags = MeshBufferLoad_KeepCpuData;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    qCGeometryPtr geometry;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, geometry);
    if (!mesh || !buffer || !geometry)
        return false;
    BuildSkinnedCapsule(*buffer->m_oMeshSet.GetFirstMesh());
    // Must follow the building of the capsule, as the bounds come from its vertices.
    buffer->UpdateBounds();
    mesh->m_pMeshBuffer = buffer;
    mesh->m_sName = "SkinnedCapsule"_qs;
    GetMaterial(qCResourceRef("Materials"_qs, "Lit.mat.ot"_qs, qCMaterial::s_pMetaClass), mesh->m_pMaterial);
    geometry->AddMesh(mesh);
    geometry->m_pSkeleton = skeleton;
    qCTString<> reason;
    // Done once mesh and skeleton are both attached and before any output, so a refused geometry
    // leaves the existing file alone.
    if (!geometry->Validate(reason))
    {
        std::fprintf(stderr, "qgeom: the skinned capsule is refused: %s\n", reason.CStr());
        return false;
    }
    // Serialised to memory first: a failed save does not touch the target, and the bytes can be
    // compared with the old file.
    qCTVector<u8> bytes;
    if (!SaveObjectToBinaryBuffer(geometry.Get(), bytes))
        return false;
    const std::string path = folder + "Meshes/SkinnedCapsule.ogeo";
    const qCTString<> enginePath = FromPosixPath(path.c_str());
    const qCFilePath target(enginePath);
    qCTVector<u8> existing;
    // The sizes are compared before memcmp so that it cannot read past the shorter buffer. A match
    // leaves the file unwritten, which keeps its modification time.
    if (FileExists(target) && ReadBinaryFile(target, existing) && existing.GetCount() == bytes.GetCount() &&
        std::memcmp(existing.GetData(), bytes.GetData(), bytes.GetCount()) == 0)
    {
        std::printf("%s: up to date\n", path.c_str());
        return true;
    }
    if (!WriteBinaryFile(target, bytes.GetData(), bytes.GetCount()))
    {
        std::fprintf(stderr, "qgeom: %s cannot be written\n", path.c_str());
        return false;
    }
    std::printf("%s: written\n", path.c_str());
    return true;
}
} // namespace

int GeomAnimSamples(int argc, char** argv)
{
    if (argc != 1)
    {
        std::fprintf(stderr, "usage: qgeom animsamples <resource root>\n");
        return 2;
    }
    std::string folder(argv[0]);
    // The functions called below join paths by plain concatenation and need the closing slash.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (!OpenAnimRoot(folder))
    {
        std::fprintf(stderr, "qgeom: no resource database at %s\n", argv[0]);
        return 1;
    }
    // The result is kept so that the shutdown below runs after a failure too. The counted pointers
    // are locals of WriteSkinnedCapsule, so they are gone before the resources are unloaded.
    const bool ok = WriteSkinnedCapsule(folder);
    ReleaseAllGlobalReferences();
    UnloadAllResources();
    CloseResourceDatabase();
    return ok ? 0 : 1;
}
