// The saved state of an animated mesh: the animation playing when the state was taken, its time
// and speed, besides the static mesh's state.
#pragma once

#include "animation/AnimBlendNode.h"
#include "animation/Animation.h"
#include "game_objects/GoStateStaticMesh.h"
#include "resources/ResourceRef.h"
#include "world/StaticMeshGo.h"

class qCAnimatedMeshGoState : public qCGoStateStaticMesh
{
    Q_META_CLASS(qCAnimatedMeshGoState, 0x0000B80Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCAnimatedMeshGoState() = default;
    qCAnimatedMeshGoState(const qCAnimatedMeshGoState&) = default;
    qCAnimatedMeshGoState& operator=(const qCAnimatedMeshGoState&) = default;

    // The static mesh state, the animation, its time, the highlight flag, then (from 1.1) the
    // speed; files of 1.0 keep speed 1.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCTResourceRef<qCAnimation> m_rrAnim;
    f32 m_fCurAnimTime = 0.0f;
    f32 m_fCurAnimSpeed = 1.0f;
    // Stored and restored; the game object neither sets nor reads it.
    bool m_bHilightActive = false;
};

class qCAnimGraphic3dObject;

// Told nothing by the object itself; one observer can be registered for game code to find.
class qIAnimatedMeshListener
{
public:
    virtual ~qIAnimatedMeshListener() = default;
};

// A static mesh whose skinned geometry plays one animation: on start (looping, at the initial
// speed) or through its script methods, with the animation's time and speed kept in its state.
class qCAnimatedMeshGo : public qCStaticMeshGO
{
    Q_META_CLASS(qCAnimatedMeshGo, 0x06B3FF5Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The static mesh, then the animation reference, the initial speed and the play-on-start flag.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    // Entering resolves the animation; leaving releases it.
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The bones' paths through the whole animation, while the object shows its debug drawing.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The animation playing is dropped: a moved prop shows its rest pose.
    void ReapplyTransform() override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;

    void Sc_PlayAnimationOnce() { PlayHeld(false); }
    void Sc_PlayAnimationLoop() { PlayHeld(true); }
    void Sc_SetCurAnimSpeed(f32 speed);

    void PlayAnimationRequest(const qSAnimPlayRequest& request, f32 blendTime);
    void PlayAnimationRef(const qCResourceRef& animation, const qSAnimPlayRequest& requestTemplate, f32 blendTime);
    void PlayAnimationByName(const qCTStringRef<>& fileName, const qSAnimPlayRequest& requestTemplate, f32 blendTime);
    void PlayAnimationFromTime(const qCAnimationPtr& animation, f32 time, bool loop, f32 speed);
    void ShowAnimationAtTime(const qCAnimationPtr& animation, f32 time, bool loop);
    void StopAnimation();
    void SetCurAnimSpeed(f32 speed) { Sc_SetCurAnimSpeed(speed); }
    // On stores the listener; off clears it only when it is the stored one.
    void SetListener(qIAnimatedMeshListener* listener, bool on);
    qIAnimatedMeshListener* GetListener() const { return m_pListener; }
    // The listener is the bloc that controls the mesh: taking sets it, releasing clears it only
    // when it names that bloc.
    void SetController(qIAnimatedMeshListener* bloc, bool take) { SetListener(bloc, take); }
    void PlayAnimAtTime(const qCAnimationPtr& animation, f32 time, bool loop) { ShowAnimationAtTime(animation, time, loop); }

    // The geometry's graphic object when it is animated with a skeleton, else null.
    qCAnimGraphic3dObject* GetAnimatedObject();
    f32 GetCurAnimSpeed() const { return m_fCurAnimSpeed; }

    qCTResourceRef<qCAnimation> m_rAnimation;
    f32 m_fInitialSpeed = 1.0f;
    bool m_bPlayOnStart = false;

private:
    void PlayHeld(bool loop);

    f32 m_fCurAnimSpeed = 1.0f;
    qIAnimatedMeshListener* m_pListener = nullptr; // not owned
};
