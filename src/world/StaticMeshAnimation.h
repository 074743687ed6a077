// The animation operations that every static mesh game object offers, on its geometry component's
// graphic object: play a request, an animation reference or a file name (with the warnings when
// nothing can play), play from a time or backwards, show one time, stop; and the animated mesh's
// saved state taken from and given back to the graphic object's blend node.
#pragma once

#include "animation/AnimBlendNode.h"
#include "kernel/text/String.h"
#include "resources/ResourceRef.h"

class qCAnimGraphic3dObject;
class qCAnimatedMeshGoState;
class qCGraphic3dObject;

// The graphic object as an animated one with a skeleton, else null.
qCAnimGraphic3dObject* GetAnimatedGraphicObject(qCGraphic3dObject* object);

// Nothing without an animation. Warnings: "Anim '{0}' had error while loading", "Can't play anim
// '{0}', no graphic object", "Can't play anim '{0}', graphic object is not animated".
void PlayAnimationRequest(qCGraphic3dObject* object, const qSAnimPlayRequest& request, f32 blendTime);
// The animation through the library; the template's play values.
void PlayAnimationRef(qCGraphic3dObject* object, const qCResourceRef& animation, const qSAnimPlayRequest& requestTemplate,
                      f32 blendTime);
// "Anim '{0}' could not be loaded" when the file name forms no resource path.
void PlayAnimationByName(qCGraphic3dObject* object, const qCTStringRef<>& fileName,
                         const qSAnimPlayRequest& requestTemplate, f32 blendTime);
// Backwards (speed not above 0) the time counts from the end.
void PlayAnimationFromTime(qCGraphic3dObject* object, const qCAnimationPtr& animation, f32 time, bool loop, f32 speed);
// The pose held at time (speed 0).
void ShowAnimationAtTime(qCGraphic3dObject* object, const qCAnimationPtr& animation, f32 time, bool loop);
void StopAnimation(qCGraphic3dObject* object);

// The playing animation's path, time and speed (the defaults when nothing plays).
void SaveAnimationState(qCGraphic3dObject* object, qCAnimatedMeshGoState& state);
// Plays the state's animation once from its time at its speed. An animation that fails to load
// plays nothing and is reported, naming it.
void RestoreAnimationState(qCGraphic3dObject* object, const qCAnimatedMeshGoState& state);
