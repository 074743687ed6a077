/*
 * Plays, poses, stops, saves and restores animations on a mesh's graphic object. Playing by file
 * name resolves a reference, playing by reference fetches the animation, and both end in
 * PlayAnimationRequest, which starts it or logs why it can't. Showing a pose, stopping, saving and
 * restoring go to the animation tree directly and silently do nothing when the object has no
 * skeleton.
 */
#include "world/StaticMeshAnimation.h"

#include "animation/AnimGraphic3dObject.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "world/AnimatedMeshGo.h"

#include <cfloat>

namespace
{
void Warn(const qChar* format, const qCTString<>& name)
{
    qCTString<> text;
    FormatText(text, format, name);
    // The finished text is passed as an argument, so a percent sign in an animation's name is not
    // read as a format code.
    qLogWarn("%s", text.CStr());
}

qCTString<> NameOf(const qCAnimation& animation)
{
    qCTString<> name;
    animation.GetClassLabel(name);
    return name;
}
} // namespace

qCAnimGraphic3dObject* GetAnimatedGraphicObject(qCGraphic3dObject* object)
{
    auto* animated = dynamic_cast<qCAnimGraphic3dObject*>(object);
    // A null object gives null here too, since dynamic_cast passes null through.
    return animated && animated->HasSkeleton() ? animated : nullptr;
}

void PlayAnimationRequest(qCGraphic3dObject* object, const qSAnimPlayRequest& request, f32 blendTime)
{
    const qCAnimation* animation = request.m_pAnimation.Get();
    if (!animation)
        return;
    // The first matching case wins: a missing animation is reported as such even when there is
    // also no graphic object. A request without an animation has already left silently.
    if (animation->IsMissing())
        Warn("Anim '{0}' had error while loading", NameOf(*animation));
    else if (!object)
        Warn("Can't play anim '{0}', no graphic object", NameOf(*animation));
    else if (qCAnimGraphic3dObject* animated = GetAnimatedGraphicObject(object))
        animated->m_oAnimTree.Play(request, blendTime);
    else
        Warn("Can't play anim '{0}', graphic object is not animated", NameOf(*animation));
}

void PlayAnimationRef(qCGraphic3dObject* object, const qCResourceRef& animation, const qSAnimPlayRequest& requestTemplate,
                      f32 blendTime)
{
    qCAnimationPtr held;
    GetAnimationLibrary().GetResource(animation, nullptr, held);
    // The request is rebuilt from the template with the fetched animation put in, so the caller's
    // template stays unchanged.
    PlayAnimationRequest(object, qSAnimPlayRequest(requestTemplate, held), blendTime);
}

void PlayAnimationByName(qCGraphic3dObject* object, const qCTStringRef<>& fileName,
                         const qSAnimPlayRequest& requestTemplate, f32 blendTime)
{
    qCResourceRef reference;
    if (!reference.SetFromPath(fileName))
    {
        // No animation exists yet to supply a label, so the warning shows the file name as given.
        Warn("Anim '{0}' could not be loaded", qCTString<>(fileName));
        return;
    }
    PlayAnimationRef(object, reference, requestTemplate, blendTime);
}

void PlayAnimationFromTime(qCGraphic3dObject* object, const qCAnimationPtr& animation, f32 time, bool loop, f32 speed)
{
    if (!animation)
        return;
    // With duration 2, time 0.5 and speed -1, playback starts at 1.5 and runs down towards 0.
    // Speed 0 also takes this branch and counts from the end.
    const f32 start = speed > 0.0f ? time : animation->GetDuration() - time;
    const qSAnimPlayRequest request(loop, qSRootMotion::None, start, speed, qSAnimPlayRequest::kNoEvent);
    PlayAnimationRequest(object, qSAnimPlayRequest(request, animation), 0.0f);
}

void ShowAnimationAtTime(qCGraphic3dObject* object, const qCAnimationPtr& animation, f32 time, bool loop)
{
    qCAnimGraphic3dObject* animated = GetAnimatedGraphicObject(object);
    if (!animated)
        return;
    const qSAnimPlayRequest request(loop, qSRootMotion::None, time, 0.0f, qSAnimPlayRequest::kNoEvent);
    animated->m_oAnimTree.Play(qSAnimPlayRequest(request, animation), 0.0f);
}

void StopAnimation(qCGraphic3dObject* object)
{
    if (qCAnimGraphic3dObject* animated = GetAnimatedGraphicObject(object))
        animated->m_oAnimTree.Stop();
}

void SaveAnimationState(qCGraphic3dObject* object, qCAnimatedMeshGoState& state)
{
    qCAnimGraphic3dObject* animated = GetAnimatedGraphicObject(object);
    const qCAnimation* current = animated ? animated->m_oAnimTree.GetCurrentAnimation() : nullptr;
    // The state is left untouched when nothing plays, so the caller's earlier values survive.
    if (!current)
        return;
    qCResourceRef path;
    current->GetReference(path);
    // The state keeps a reference instead of the animation itself; restoring looks it up in the
    // library again.
    state.m_rrAnim = path;
    state.m_fCurAnimTime = animated->m_oAnimTree.m_fCurrentTime;
    state.m_fCurAnimSpeed = animated->m_oAnimTree.m_oCurrentState.m_fSpeed;
}

void RestoreAnimationState(qCGraphic3dObject* object, const qCAnimatedMeshGoState& state)
{
    qCAnimGraphic3dObject* animated = GetAnimatedGraphicObject(object);
    if (state.m_rrAnim.IsEmpty() || !animated)
        return;
    qCAnimationPtr held;
    GetAnimationLibrary().GetResource(state.m_rrAnim, nullptr, held);
    // A state whose animation failed to load plays nothing; the rest of it is applied.
    if (!held || held->IsMissing())
        return;
    // The saved time is already a position in the animation, so it is used unconverted even for a
    // negative speed: time 1.5 at speed -1 resumes at 1.5. The request starts at speed 0 and the
    // saved speed is set afterwards. Looping is not among the values saved above, so playback is
    // requested without it.
    const qSAnimPlayRequest request(false, qSRootMotion::None, state.m_fCurAnimTime, 0.0f, qSAnimPlayRequest::kNoEvent);
    animated->m_oAnimTree.Play(qSAnimPlayRequest(request, held), 0.0f);
    animated->m_oAnimTree.SetSpeed(state.m_fCurAnimSpeed);
}
