// Game-object components that carry animations for their owners: a dictionary of named
// animations, and an animation used as a movement track (its single track's key translations
// form the path), and a geometry component with an animation. None updates per frame: the owners
// read them.
#pragma once

#include "animation/AnimDictionary.h"
#include "game_objects/GoBone.h"
#include "game_objects/GoComponent.h"
#include "game_objects/GoCptGeometry.h"

class qCAnimGraphic3dObject;

class qCGoCptAnimDic : public qCGoComponent
{
    Q_META_CLASS(qCGoCptAnimDic, 0x02D2F952u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The component's part, then the dictionary embedded.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    const qCAnimationPtr& FindAnimation(const qCTStringRef<>& name) const { return m_oAnimDic.FindAnimation(name); }
    qCAnimDictionnaryEntry& AddEntry(const qCTStringRef<>& name) { return m_oAnimDic.AddEntry(name); }

    qCAnimDictionnary m_oAnimDic;
};

class qCGoCptAnimTrack : public qCGoComponent
{
    Q_META_CLASS(qCGoCptAnimTrack, 0x004EBB8Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The component's part, then the animation reference; the loop flag is edited, not stored.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    // Entering resolves the animation; leaving releases it.
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The path through the keys' translations of a single-track animation.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    qSBoneTransform m_oTrackTransform;
    qCTResourceRef<qCAnimation> m_rAnimation;
    u32 m_uRuntime = 0;
    bool m_bLoop = false;
};

class qCGoCptGeometryAnim : public qCGoCptGeometry
{
    Q_META_CLASS(qCGoCptGeometryAnim, 0x004EB918u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The geometry's part, the animation reference, then (from 1.1) the flag.
    bool Serialize(qISerializer& s) override;
    // Files of the old name "qCGoCptGeometryAnm" load as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    static void _RegisterMembers(qIMetaClass* meta);

    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;

    // The bone's model-space matrix in the current pose; false without a skeleton, the bone, or
    // the bone in the pose.
    bool GetBoneModelMatrix(const qCTStringRef<>& boneName, qCMatrix4& out) const;
    // The same times the node's world matrix; false also without a node.
    bool GetBoneWorldMatrix(const qCTStringRef<>& boneName, qCMatrix4& out) const;
    void SetNodeRotation(const qCQuaternion& rotation);
    void SetNodePosition(const qCVec3& position);
    bool IsAnimated() const;
    qCAnimGraphic3dObject* GetAnimatedObject() const;
    // Both only while the animated object exists and is in a scene graph: the request goes to
    // its player (false otherwise); the speed is kept here and handed to the player.
    bool PlayAnimation(const qCAnimationPtr& animation, f32 blendTime, bool loop);
    void SetPlaySpeed(f32 speed);
    static void LabelStaticAnimation(qCAnimation& animation);

    qCTResourceRef<qCAnimation> m_rAnimation;
    u32 m_uRuntime = 0;
    bool m_bFlag = false;
    f32 m_fPlaySpeed = 1.0f;
};

// Bone records of game objects find their bone on the first geometry component of the target
// whose animated skeleton has it (its current pose need not hold it).
i32 FindGoBoneOnGeometry(qCGameObject* target, const qCTStringRef<qChar>& boneName, const qIGoBoneSource** skeleton);
