// Game-object components that carry animations for their owners: a dictionary of named
// animations, and an animation used as a movement track (its single track's key translations
// form the path). Neither updates per frame: the owners read them.
#pragma once

#include "animation/AnimDictionary.h"
#include "game_objects/GoComponent.h"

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
