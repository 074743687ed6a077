// Animatics: an animation paired with a timeline whose blocs fire in step with it, a play speed and
// a reverse flag. Groups hold interchangeable alternates with weights; playing a group picks one
// at random by weight. Stored weight sets can replace a group's run-time weights. The set that
// owns groups and the player that plays them keep their least forms here.
#pragma once

#include "animation/AnimBlendNode.h"
#include "animation/Animation.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"
#include "kernel/containers/Delegate.h"
#include "resources/ResourceRef.h"

class qCAnimaticsGroup;
class qCAnimaticsGroupProbabilities;
class qCAnimaticsSet;

class qCAnimatic : public qISerializable
{
    Q_META_CLASS(qCAnimatic, 0x0681AF8Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCAnimatic() = default;
    qCAnimatic(const qCTStringRef<>& folder, const qCTStringRef<>& file);
    qCAnimatic(const qCAnimatic&) = delete;
    // The reference (not its resource), a copy of the timeline, speed and reverse flag.
    qCAnimatic& operator=(const qCAnimatic& other);

    // The animation's path, the timeline (1.1+), the speed (1.3+), the reverse flag (1.4+).
    bool Serialize(qISerializer& s) override;
    // "qCAnimRefWithEvents" reads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The animation's file name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    virtual void AppendDisplayName(qCTString<qChar>& out) const;

    // The loaded animation's duration; 0 when none is loaded.
    f32 GetDuration() const;
    // Activates the timeline and, for a non-empty reference, loads the animation (true).
    bool Acquire(const u32* flags = nullptr);
    // Drops the animation and deactivates the timeline.
    void Release();
    // A held animation is released and the new path loaded in its place.
    void SetAnimationPath(const qSResourcePath& path);
    bool IsReversed() const { return m_bRevertAnimation; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTResourceRef<qCAnimation> m_oAnimation;
    qCCinematic m_oCinematic;
    f32 m_fPlaySpeed = 1.0f;
    bool m_bRevertAnimation = false;

protected:
    // The text after the animation path's last "\".
    qCTString<qChar> GetFileName() const;
};

class qCAlternateAnimatic : public qCAnimatic
{
    Q_META_CLASS(qCAlternateAnimatic, 0x0681AF8Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCAlternateAnimatic() = default;
    // A meta copy is a new default alternate of no group.
    qCAlternateAnimatic(const qCAlternateAnimatic&) : qCAnimatic() {}
    qCAlternateAnimatic& operator=(const qCAlternateAnimatic& other);

    // The animatic, then the stored weight.
    bool Serialize(qISerializer& s) override;
    // "<group>(<file>)".
    void GetClassLabel(qCTString<qChar>& out) const override;
    // "<group>:<file>".
    void AppendDisplayName(qCTString<qChar>& out) const override;

    qCAnimaticsGroup* GetGroup() const { return m_pGroup; }
    // The owning group's stored weight of this alternate (0 outside a group).
    f32 _Ui_GetDefaultProbability() const;
    void _Ui_SetDefaultProbability(f32 value);

    f32 m_fProbability = 1.0f;
    qCAnimaticsGroup* m_pGroup = nullptr; // not owned

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCAnimaticsGroup : public qISerializable
{
    Q_META_CLASS(qCAnimaticsGroup, 0x0681AF8Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr u32 kNotFound = 0xFFFFFFFFu;

    qCAnimaticsGroup() = default;
    // A full copy of the alternates, the name and the blend-in duration; not attached to a set.
    qCAnimaticsGroup(const qCAnimaticsGroup& other) : qISerializable() { *this = other; }
    // CopyFrom, then the name and blend-in duration.
    qCAnimaticsGroup& operator=(const qCAnimaticsGroup& other);
    ~qCAnimaticsGroup() override;

    // The name, the alternates, the blend-in duration, the stored weights (1.1+); reading starts
    // from an empty group and sets the run-time weights to the stored ones.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }

    qCAlternateAnimatic* AddAlternate();
    qCAlternateAnimatic* DuplicateAlternateAt(u32 index);
    void RemoveAlternateAt(u32 index);
    void Clear();
    void CopyFrom(const qCAnimaticsGroup& other, const u32* flags = nullptr);
    // Loads every alternate's animation and activates its timeline, or the reverse.
    void Activate();
    void Deactivate();
    bool IsActive() const { return m_bActive; }

    // A random alternate by the run-time weights; the group must hold one.
    u32 PickAlternateIndex() const;
    qCAlternateAnimatic* PickAlternate() const { return m_vpAlternates[PickAlternateIndex()]; }

    void ResetProbabilities() { m_vfProbabilities = m_vfDefaultProbabilities; }
    void SetProbabilities(const qCTVector<f32>& weights) { m_vfProbabilities = weights; }
    void SetProbability(u32 index, f32 weight) { m_vfProbabilities[index] = weight; }
    void SetDefaultProbability(u32 index, f32 weight) { m_vfDefaultProbabilities[index] = weight; }
    void SetBlendInDuration(f32 seconds) { m_fBlendInDuration = seconds; }

    u32 IndexOfAlternate(const qCAlternateAnimatic* alternate) const;
    bool ContainsAlternate(const qCAlternateAnimatic* alternate) const { return IndexOfAlternate(alternate) != kNotFound; }
    qCAlternateAnimatic* FindAlternateByReference(const qSResourcePath& path) const;
    qCAlternateAnimatic* FindAlternateByAnimation(const qCAnimation* animation) const;
    qCAlternateAnimatic* FindAlternateByCinematic(const qCCinematic* cinematic) const;
    bool ContainsCinematic(const qCCinematic* cinematic) const { return FindAlternateByCinematic(cinematic) != nullptr; }
    // Every alternate's timeline in order until the visitor answers 1 (then 1); else 0.
    template <class F>
    i32 ForEachCinematic(F&& visitor) const
    {
        for (qCAlternateAnimatic* alternate : m_vpAlternates)
            if (visitor(alternate->m_oCinematic) == 1)
                return 1;
        return 0;
    }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<qChar> m_sName;
    f32 m_fBlendInDuration = 0.2f;
    qCTVector<qCAlternateAnimatic*> m_vpAlternates; // owned
    qCTVector<f32> m_vfDefaultProbabilities;
    qCTVector<f32> m_vfProbabilities;
    qCTVector<qCAnimaticsGroupProbabilities*> m_vpProbabilityOverrides; // not owned
    qCAnimaticsSet* m_pSet = nullptr;                                   // not owned
    bool m_bActive = false;

private:
    void ActivateAlternate(qCAlternateAnimatic& alternate, const u32* flags);
};

class qCExternalAnimaticsGroup : public qCAnimaticsGroup
{
    Q_META_CLASS(qCExternalAnimaticsGroup, 0x0D27CA53u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCExternalAnimaticsGroup() = default;
    // Copies register under no id.
    qCExternalAnimaticsGroup(const qCExternalAnimaticsGroup& other) : qCAnimaticsGroup(other) {}
    qCExternalAnimaticsGroup& operator=(const qCExternalAnimaticsGroup& other)
    {
        qCAnimaticsGroup::operator=(other);
        return *this;
    }

    // Groups of version 1.0 and 1.1 stored where an external group is expected read as one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    i32 m_iExternalId = -1;
};

class qCAnimaticsGroupProbabilities : public qISerializable
{
    Q_META_CLASS(qCAnimaticsGroupProbabilities, 0x07883D1Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCAnimaticsGroupProbabilities() = default;
    qCAnimaticsGroupProbabilities(const qCAnimaticsGroupProbabilities&) = delete;
    ~qCAnimaticsGroupProbabilities() override { Detach(); }

    // The weights, then the paths.
    bool Serialize(qISerializer& s) override;

    void Attach(qCAnimaticsGroup* group);
    // Attach, then the weights start as the group's stored ones.
    void AttachAndInit(qCAnimaticsGroup* group);
    void Detach();
    // The group's run-time weights become these.
    void Apply() const;
    f32 GetSum() const;
    // The share of index in the sum; 1 / count when the sum is about 0.
    f32 GetProbability(u32 index) const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCAnimaticsGroup* m_pGroup = nullptr;
    qCTVector<f32> m_vfValues;
    qCTVector<qSResourcePath> m_voPaths;
};

// The catalogue a player plays from: internal groups it owns and stores, and external groups
// registered at run time under ids -2, -3... Every alternate's timeline is bound to the set's
// owner context, sees the list of all the set's timelines, and sends its named events to the set,
// which passes them to its owner's handler.
class qCAnimaticsSet : public qISerializable, public qIGameNamedEventReceiver
{
    Q_META_CLASS(qCAnimaticsSet, 0x0681AF8Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr i32 kNoGroup = -1;

    using NamedEventHandler = qCTDelegate<void(const qCGameNamedEvent&)>;

    qCAnimaticsSet() = default;
    qCAnimaticsSet(const qCAnimaticsSet&) = delete;
    qCAnimaticsSet& operator=(const qCAnimaticsSet&) = delete;
    ~qCAnimaticsSet() override;

    // The internal groups as object references; reading deletes the groups held before.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad& loader) override;
    bool NeedsPostLoad() const override { return true; }
    // Passed to the owner's handler when one is bound.
    void OnNamedEvent(const qCGameNamedEvent& event) override;

    void Activate();
    void Deactivate();
    bool IsActive() const { return m_bActive; }
    void SetContext(qIGameScene* context, void* data);
    void ClearContext() { SetContext(nullptr, nullptr); }
    bool HasContext() const { return m_pContext != nullptr; }

    qCAnimaticsGroup* InsertGroup(u32 index);
    qCAnimaticsGroup* AddGroup() { return InsertGroup(m_vpInternalGroups.GetCount()); }
    void DeleteGroupAt(u32 index);
    void DeleteGroup(qCAnimaticsGroup* group);
    void SetGroupCount(u32 count);
    void DeleteAllInternalGroups();

    // The group's new id (-2, -3...); its timelines join the list.
    i32 AddExternalGroup(qCExternalAnimaticsGroup* group);
    void RemoveExternalGroup(qCExternalAnimaticsGroup* group);
    bool HasExternalId(i32 id) const { return GetExternalGroup(id) != nullptr; }

    qCAnimaticsGroup* GetInternalGroup(u32 index) const { return m_vpInternalGroups[index]; }
    qCExternalAnimaticsGroup* GetExternalGroup(i32 id) const;
    // 0 and above: an internal group by position; -2 and below: an external one by id.
    qCAnimaticsGroup* GetGroup(i32 index) const;
    i32 GetGroupIndex(const qCAnimaticsGroup* group) const;
    qCAnimaticsGroup* FindGroupOfAlternate(const qCAlternateAnimatic* alternate) const;
    bool FindGroupIndexOfAlternate(const qCAlternateAnimatic* alternate, i32* index = nullptr) const;
    qCAlternateAnimatic* FindAlternateByReference(const qSResourcePath& path) const;
    qCAlternateAnimatic* FindAlternateByAnimation(const qCAnimation* animation) const;
    qCAlternateAnimatic* FindAlternateByCinematic(const qCCinematic* cinematic) const;
    // Every internal group's timelines in order until the visitor answers 1 (then 1); else 0.
    template <class F>
    i32 ForEachInternalCinematic(F&& visitor) const
    {
        for (qCAnimaticsGroup* group : m_vpInternalGroups)
            if (group && group->ForEachCinematic(visitor) == 1)
                return 1;
        return 0;
    }

    // Every alternate's timeline gets the context, the list view and this set as receiver.
    void RebindCinematics();
    void RebuildCinematicList();
    void ClearCinematicList();
    void SetCinematicsTransform(const qCMatrix4& transform);

    qCTVector<qCAnimaticsGroup*> m_vpInternalGroups;         // owned
    qCTVector<qCExternalAnimaticsGroup*> m_vpExternalGroups; // not owned
    qCTVector<i32> m_viExternalIds;
    i32 m_iNextExternalId = -2;
    bool m_bActive = false;
    NamedEventHandler m_oNamedEventHandler;
    qCTVector<qCCinematic*> m_vpCinematics; // not owned
    qIGameScene* m_pContext = nullptr;
    void* m_pContextData = nullptr;

private:
    template <class F>
    void ForEachGroup(F&& visit) const
    {
        for (qCAnimaticsGroup* group : m_vpInternalGroups)
            if (group)
                visit(*group);
        for (qCExternalAnimaticsGroup* group : m_vpExternalGroups)
            if (group)
                visit(*group);
    }
    void ForgetCinematicsOf(const qCAnimaticsGroup& group);
};

// The caller's play parameters.
struct qSAnimaticPlayParams
{
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    bool m_bLoop = true;
    qSRootMotion m_eRootMotion = qSRootMotion::None;
    f32 m_fStartTime = 0.0f;
    f32 m_fSpeed = 1.0f;
    f32 m_fEventTime = qSAnimPlayRequest::kNoEvent;
};

// A play request naming the animatic to play.
struct qSAnimaticRequest
{
    qSAnimPlayRequest m_oRequest;
    qCAnimatic* m_pAnimatic = nullptr;
};

// The parameters' fields, with the speed times the animatic's own.
qSAnimaticRequest MakePlayRequest(const qSAnimaticPlayParams& params, qCAnimatic* animatic);

// Cross-fades animatics through a blend node and keeps each one's timeline on its animation's
// time.
class qCAnimaticBlender
{
public:
    void Play(const qSAnimaticRequest& request, f32 blendTime);
    // Fades from a frozen copy of the current output, which is returned for the caller to edit.
    qSLocalPose& PlayRebased(const qSAnimaticRequest& request, f32 blendTime);
    void Jump(const qSAnimaticRequest& request);
    void Start(const qSAnimaticRequest& request);
    void Stop();
    void SetSpeed(f32 speed) { m_oNode.SetSpeed(speed); }
    void Update(const qSTime& time);

    f32 GetCurrentDuration() const { return m_pCurrent ? m_pCurrent->GetDuration() : 0.0f; }
    // The time in the animatic's own direction.
    f32 GetCurrentTime() const;
    bool IsFinished(f32 elapsed) const;

    qCAnimatic* m_pPrevious = nullptr; // not owned
    qCAnimatic* m_pCurrent = nullptr;  // not owned
    qCAnimBlendNode m_oNode;

private:
    void Switch(qCAnimatic* animatic);
    void RestartCinematic(qCAnimatic& animatic, f32 time, bool loop);
};

// Plays the groups of its own set on one skeleton: a group play picks an alternate by weight and
// cross-fades to it; with loop on, each alternate's end chains the next pick of the same group.
class qCAnimaticsPlayer : public qISerializable
{
    Q_META_CLASS(qCAnimaticsPlayer, 0x072509CAu)

public:
    static constexpr f32 kGroupBlend = 3.402823466e+38f;

    using EventHandler = qCTDelegate<void(qCAnimaticsGroup*, qCAnimation*)>;
    using RootMotionHandler = qCTDelegate<void(const qCVec3&, const qCQuaternion&)>;

    qCAnimaticsPlayer();
    qCAnimaticsPlayer(const qCAnimaticsPlayer&) = delete;
    qCAnimaticsPlayer& operator=(const qCAnimaticsPlayer&) = delete;

    // The set, embedded.
    bool Serialize(qISerializer& s) override;

    void Activate() { m_oAnimaticSet.Activate(); }
    void Deactivate() { m_oAnimaticSet.Deactivate(); }
    void SetContext(qIGameScene* context, void* data) { m_oAnimaticSet.SetContext(context, data); }
    void ClearContext() { m_oAnimaticSet.ClearContext(); }
    void SetGroupCount(u32 count) { m_oAnimaticSet.SetGroupCount(count); }
    i32 AddExternalGroup(qCExternalAnimaticsGroup* group);
    i32 RegisterExternalGroup(qCExternalAnimaticsGroup* group) { return m_oAnimaticSet.AddExternalGroup(group); }
    void RemoveExternalGroup(qCExternalAnimaticsGroup* group);
    void RemoveAllExternalGroups();

    // Captures the root's position when root motion starts while a group plays.
    void SetPlayParams(const qSAnimaticPlayParams& params);
    void PlayAnimatic(qCAlternateAnimatic* alternate, f32 blendTime);
    qCAlternateAnimatic* PlayFromGroup(qCAnimaticsGroup* group, f32 blendTime);
    qCAlternateAnimatic* PlayGroup(qCExternalAnimaticsGroup* group, const qSAnimaticPlayParams& params, f32 blendTime);
    qCAlternateAnimatic* PlayExternalGroup(qCExternalAnimaticsGroup* group, const qSAnimaticPlayParams& params)
    {
        return PlayGroup(group, params, kGroupBlend);
    }
    qCAlternateAnimatic* PlayExternalGroupById(i32 id, const qSAnimaticPlayParams& params);
    qCAlternateAnimatic* PlayGroupIndex(i32 index, const qSAnimaticPlayParams& params, f32 blendTime);
    qCAlternateAnimatic* PlayGroupIndexIfNotEmpty(i32 index, const qSAnimaticPlayParams& params, f32 blendTime);
    qCAlternateAnimatic* PlayCurrentGroup(f32 blendTime);
    qCAlternateAnimatic* PlayCurrentGroupWith(const qSAnimaticPlayParams& params, f32 blendTime);
    void PlayAlternate(qCAlternateAnimatic* alternate, const qSAnimaticPlayParams& params);
    qCAlternateAnimatic* PlayByReference(const qSResourcePath& path, const qSAnimaticPlayParams& params);
    void JumpToAnimatic(qCAlternateAnimatic* alternate, const qSAnimaticPlayParams& params);
    void StartAnimatic(qCAlternateAnimatic* alternate, const qSAnimaticPlayParams& params);
    void Stop();
    void SetSpeed(f32 speed);
    void Update(const qSTime& time) { m_oBlender.Update(time); }

    i32 GetCurrentGroupIndex() const { return m_iCurrentGroup; }
    qCAnimaticsGroup* GetCurrentGroup() const { return m_oAnimaticSet.GetGroup(m_iCurrentGroup); }
    f32 GetCurrentDuration() const { return m_oBlender.GetCurrentDuration(); }
    f32 GetCurrentTime() const { return m_oBlender.GetCurrentTime(); }
    void SetCurrentCinematicTransform(const qCMatrix4& transform);
    const qSAnimaticPlayParams& GetPlayParams() const { return m_oParams; }
    const qCVec3& GetRootTranslation() const { return m_v3RootTranslation; }
    const qCQuaternion& GetRootRotation() const { return m_qRootRotation; }

    // The blend node's event: tells the owner, then chains the next pick of a looping group.
    void _OnAnimationEvent(qCAnimation* animation, f32 time);

    qCAnimaticsSet m_oAnimaticSet;
    qCAnimaticBlender m_oBlender;
    EventHandler m_oEventHandler;
    RootMotionHandler m_oRootMotionHandler;

private:
    qCAlternateAnimatic* PickAndPlay(qCAnimaticsGroup* group, f32 blendTime);
    // The first bone without a parent in the node's skeleton; -1 without one.
    i32 RootBone() const;

    i32 m_iCurrentGroup = qCAnimaticsSet::kNoGroup;
    qSAnimaticPlayParams m_oParams;
    qCVec3 m_v3RootTranslation{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRootRotation;
};
