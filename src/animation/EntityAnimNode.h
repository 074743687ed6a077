// The entity animation node components: the interface of what a player or a layer can mix, the
// base node component (links to the graphic component, the player and a start-time reference;
// activation places the start time and hands the node to its player), the animatic base that also
// runs a timeline in step with its animation, and the driver through which the entity graphic
// component evaluates its root component every frame.
#pragma once

#include "animation/Pose.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"
#include "game_framework/animation/AnimationPose.h"

class qCAnimGraphic3dObject;
class qCEntityCpnt3dGraphicObject;
class qCEntityCpnt3dNode;
class qCEntityCpntAnimPlayer;
class qIAnimNode;
struct qSTime;

// What an anim player or layer mixes.
class qIEntityCpntBlendable
{
public:
    virtual ~qIEntityCpntBlendable() = default;
    virtual qIAnimNode* GetAnimNode() = 0;
    // Became (or stopped being) the current input of its player or blended layer.
    virtual void OnBlendIn() {}
    virtual void OnBlendOut() {}
    // Once per frame after the owner's world pose, with the scaled frame time.
    virtual void OnPoseUpdated(const qSTime& time) { (void)time; }
};

class qIEntityCpntAnimNodeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qIEntityCpntAnimNodeSettings, 0x0FA98F69u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qIEntityCpntAnimNodeSettings();

    // The settings part, the three pickers and the blend duration (1.1 and later), the random
    // start flag (1.2 and later).
    bool Serialize(qISerializer& s) override;
    i32 GetOrderPriority() const override { return 1050; }
    bool GetDefaultAutoDeactivate() const override { return true; }
    bool GetBoolQuery() const override { return true; }

    qCEntityCpntPicker m_oGraphicObject;
    qCEntityCpntPicker m_oAnimaticPlayer;
    qCEntityCpntPicker m_oAnimaticStartTimeRef;
    bool m_bRandomStartTime = false;
    f32 m_fBlendDuration = 0.2f;
};

class qIEntityCpntAnimNode : public qIEntityCpnt, public qIEntityCpntBlendable
{
    Q_META_CLASS(qIEntityCpntAnimNode, 0x0FA98F67u)

public:
    qIEntityCpntAnimNode() = default;
    qIEntityCpntAnimNode(const qIEntityCpntAnimNode&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Places the start time, then hands the node to its player.
    void OnActivate() override;
    void OnDeactivate() override {}

    virtual f32 GetTime() const { return 0.0f; }
    virtual f32 GetDuration() const { return 0.0f; }
    // Whether advancing by elapsed reaches the end.
    virtual bool IsFinished(f32 elapsed) const
    {
        (void)elapsed;
        return false;
    }
    virtual bool IsLooping() const { return true; }
    virtual bool IsReversed() const { return false; }
    virtual void SetTime(f32 time) { (void)time; }

    void OnBlendIn() override { m_bBlendedIn = true; }
    void OnBlendOut() override { m_bBlendedIn = false; }

    const qIEntityCpntAnimNodeSettings* GetNodeSettings() const;
    qCEntityCpnt3dGraphicObject* GetGraphicCpnt() const { return m_pGraphicCpnt; }
    // The linked graphic component's skinned drawable; null when none.
    qCAnimGraphic3dObject* GetAnimatedGraphic() const;
    qCEntityCpntAnimPlayer* GetPlayer() const { return m_pPlayer; }
    qIEntityCpntAnimNode* GetStartTimeRef() const { return m_pStartTimeRef; }
    bool IsBlendedIn() const { return m_bBlendedIn; }

protected:
    qCEntityCpnt3dGraphicObject* m_pGraphicCpnt = nullptr;
    qCEntityCpntAnimPlayer* m_pPlayer = nullptr;
    qIEntityCpntAnimNode* m_pStartTimeRef = nullptr;
    bool m_bBlendedIn = false;
};

class qIEntityCpntAnimaticNodeSettings : public qIEntityCpntAnimNodeSettings
{
    Q_META_CLASS(qIEntityCpntAnimaticNodeSettings, 0x0FC1AD3Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The node settings part, then the timeline; 1.0 and 1.1 data hold an older copy of the
    // node members before it.
    bool Serialize(qISerializer& s) override;
    // Data from before this class existed records the node settings directly under the concrete
    // class: this class is read there as version 1.0.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    i32 GetOrderPriority() const override { return 1055; }
    // The timeline knows these settings while they are loaded, and is active.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The settings' check, then the timeline's and its blocs'.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    qCCinematic m_oCinematic;
};

class qIEntityCpntAnimaticNode : public qIEntityCpntAnimNode, public qIGameNamedEventReceiver
{
    Q_META_CLASS(qIEntityCpntAnimaticNode, 0x0FC1AD43u)

public:
    qIEntityCpntAnimaticNode() = default;
    // The timeline is copied by CopyFrom only.
    qIEntityCpntAnimaticNode(const qIEntityCpntAnimaticNode&) = delete;

    // A copy of the settings' timeline, owned by this component and told its events.
    void Init(qCEntity* entity) override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    f32 GetTime() const override { return m_oCinematic.m_fDuration; }
    f32 GetDuration() const override { return m_oCinematic.m_fDuration; }
    void SetTime(f32 time) override { m_oCinematic.GetPlayer().m_fCurTime = time; }

    // The timeline plays from the animation's time.
    void OnBlendIn() override;
    void OnBlendOut() override;
    // The timeline follows the animation's time.
    void OnPoseUpdated(const qSTime& time) override;
    // Events of the timeline's blocs go to the entity.
    void OnNamedEvent(const qCGameNamedEvent& event) override;

    qCCinematic& GetCinematic() { return m_oCinematic; }
    const qCBasicFloatRampCineBloc* GetMoveRamp() const { return m_pMoveRamp; }

    // The entity or the graphic component moved: the timeline's reference matrix follows.
    void _OnEntityPosition(const qCVec3&) { CopyGraphicTransform(); }
    void _OnEntityRotation(const qCQuaternion&) { CopyGraphicTransform(); }
    void _OnGraphicTransform(qCEntityCpnt3dNode*) { CopyGraphicTransform(); }

protected:
    void CopyGraphicTransform();
    // The move ramp's rise between the two timeline times goes to the root-motion listeners.
    void EmitMoveRamp(f32 before, f32 after) const;

    qCCinematic m_oCinematic;
    qCBasicFloatRampCineBloc* m_pMoveRamp = nullptr; // a bloc of m_oCinematic

private:
    void AddTransformListeners();
    void RemoveTransformListeners();

    qCEntityCpnt3dGraphicObject* m_pListenedGraphic = nullptr; // whose transform list holds ours
    bool m_bEntityListened = false;
};

// Installs the driver maker of the entity graphic component (done once at start-up).
void InstallEntityAnimDriver();

// What the entity graphic component evaluates for its root node component: the root's node into
// a local pose, the skinned drawable's skeleton into a world pose that the drawable then shows.
class qCEntityAnimDriver : public qIEntityAnimNode, public qIAnimatedGraphicObject, public qIAnimSkeleton
{
public:
    qCEntityAnimDriver(qCEntityCpnt3dGraphicObject* cpnt, qIEntityCpntAnimNode* root);
    ~qCEntityAnimDriver() override;

    void Advance(f32 dt, f32 total) override;
    void Evaluate(qSAnimLocalPose& out, bool blend) override;
    // The root's OnPoseUpdated.
    void FinishFrame(f32 dt, f32 total) override;
    void GetRootTransform(qCVec3& position, qCQuaternion& rotation, qCVec3& scale) const override;
    // The root blends in unless it already is; stopping blends it out.
    void Start() override;
    void Stop() override;

    const qIAnimSkeleton* GetSkeleton() const override;
    void SetBounds(const qCVec3&, const qCVec3&) override {}
    bool TakeRefreshRequest() override { return false; }
    void QueueRefresh() override {}
    void ApplyPose(const qSAnimWorldPose& pose) override;
    void ReturnToBindPose() override;
    void ComputeWorldPose(const qSAnimLocalPose& local, qSAnimWorldPose& out) const override;

    const qSLocalPose& GetLocalPose() const { return m_oLocal; }

private:
    qCEntityCpnt3dGraphicObject* m_pCpnt;
    qIEntityCpntAnimNode* m_pRoot;
    qCAnimGraphic3dObject* m_pGraphic;
    mutable qSLocalPose m_oLocal;
    mutable qSWorldPose m_oWorld;
};
