// qgeom animpose <skeleton> <animation> <time>: samples the animation on the skeleton and prints
// each bone's model position.
// qgeom animplay <skeleton> <first> <second> <blend time>: a cross-fade node plays the first
// animation looping, half a second later fades to the second (played once, its event at half its
// duration) over the blend time, and is stepped by 0.1 s until the second ends; each state notice
// (reason 1 replaced, 0 end) and event is printed as it fires.
// Files ending in ".ot" are object text, others object binary (the cooked copies).
#include "GeomCommands.h"

#include "animation/AnimBlendNode.h"
#include "animation/Animation.h"
#include "kernel/files/File.h"
#include "meta/Serializable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool IsTextPath(const char* path)
{
    const size_t n = std::strlen(path);
    return n >= 3 && std::strcmp(path + n - 3, ".ot") == 0;
}

bool LoadObject(qISerializable& object, const char* path, const char* what)
{
    if (!LoadObjectFromFile(&object, FromPosixPath(path), !IsTextPath(path)))
    {
        std::fprintf(stderr, "qgeom: '%s' holds no readable %s\n", path, what);
        return false;
    }
    return true;
}

bool ParseTime(const char* text, f32& out)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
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
    std::vector<std::unique_ptr<qCAnimation>> m_vAnimations;
    std::vector<std::string> m_vNames;

    bool LoadSkeleton(const char* path) { return LoadObject(m_oSkeleton, path, "skeleton"); }
    qCAnimationPtr LoadAnimation(const char* path)
    {
        auto animation = std::make_unique<qCAnimation>();
        if (!LoadObject(*animation, path, "animation"))
            return qCAnimationPtr();
        animation->m_uLoaded = 1;
        m_vAnimations.push_back(std::move(animation));
        const char* slash = std::strrchr(path, '/');
        std::string name(slash ? slash + 1 : path);
        name = name.substr(0, name.find('.'));
        m_vNames.push_back(name);
        return qCAnimationPtr(m_vAnimations.back().get());
    }
    const char* NameOf(const qCAnimation* animation) const
    {
        for (size_t i = 0; i < m_vAnimations.size(); ++i)
            if (m_vAnimations[i].get() == animation)
                return m_vNames[i].c_str();
        return "?";
    }
};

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
    SampleWorldPose(qCSkeletonPtr(&files.m_oSkeleton), animation, time, pose);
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
    const qCAnimationPtr second = first ? files.LoadAnimation(argv[2]) : qCAnimationPtr();
    if (!second)
        return 1;

    qSPlayPrinter printer;
    printer.m_pFiles = &files;
    printer.m_pSecond = second.Get();
    qCAnimBlendNode node;
    node.SetSkeleton(qCSkeletonPtr(&files.m_oSkeleton));
    node.m_oStateDelegate = qCAnimBlendNode::StateDelegate::FromFunction<&qSPlayPrinter::OnState>(&printer);
    node.m_oEventDelegate = qCAnimBlendNode::EventDelegate::FromFunction<&qSPlayPrinter::OnEvent>(&printer);
    node.Play(qSAnimPlayRequest(qSAnimPlayRequest(true, qSRootMotion::None, 0.0f, 1.0f, qSAnimPlayRequest::kNoEvent),
                                first),
              0.0f);
    qSTime step;
    step.Advance(0.1f);
    // Enough steps for any sample: the fade, then the second animation to its end.
    const u32 limit = 5 + u32((blend + second->GetDuration()) / 0.1f) + 10;
    for (u32 i = 1; i <= limit && !printer.m_bSecondEnded; ++i)
    {
        printer.m_fClock = 0.1f * f32(i);
        if (i == 5)
            node.Play(qSAnimPlayRequest(qSAnimPlayRequest(false, qSRootMotion::None, 0.0f, 1.0f,
                                                          0.5f * second->GetDuration()),
                                        second),
                      blend);
        i32 wraps = 0;
        node.Advance(step, wraps);
    }
    return printer.m_bSecondEnded ? 0 : 1;
}
