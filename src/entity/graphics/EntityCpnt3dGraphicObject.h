// The entity 3D graphic component, as far as its animation goes: four phases per frame (advance
// and evaluate the local pose on a worker, tell the local-pose listeners on the main thread,
// compute the world pose on a worker, then hand the pose to the graphic object and run the
// root-motion listeners and the world-pose hooks on the main thread), its speed factor and its
// node scale. A phase of one component touches only that component's own pose records.
#pragma once

#include "entity/EntityCpnt3dNode.h"
#include "game_framework/animation/AnimationPose.h"
#include "render/MaterialOverride.h"

class qCEntityCpnt3dGraphicObjectSettings;
class qCGraphic3dObject;
class qCVec4ShaderParam;

struct qSTime;

class qCEntityCpnt3dGraphicObject : public qCEntityCpnt3dNode
{
    Q_META_CLASS(qCEntityCpnt3dGraphicObject, 0x0FA74025u)

public:
    using LocalPoseListener = qCTDelegate<void(const qSAnimLocalPose&)>;
    using RootMotionListener = qCTDelegate<void(const qCMatrix4&)>;
    // Called on the main thread with the world pose at the end of the last phase, after the
    // drawable took it and the root-motion listeners ran: a hook may replace bone matrices (a
    // ragdoll poses its bones from its bodies), and the drawable is handed what the hooks left.
    using WorldPoseHook = qCTDelegate<void(qSAnimWorldPose&)>;
    // The smallest magnitude of a scale axis.
    static constexpr f32 kMinScale = 0.001f;

    qCEntityCpnt3dGraphicObject();
    ~qCEntityCpnt3dGraphicObject() override;

    // The scale node under the 3D node's, the drawable of the running profile's geometry on it
    // and one override per material slot (EntityCpnt3dGraphicObjectDrawable.cpp).
    void Init(qCEntity* entity) override;
    // Leaves the animation steps, drops the drawable and the scale node, then the 3D node's clean-up.
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The node's binding, then the colour value feeds "u_color".
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // The node's activation; then, skinned or animating the node with a linked root, the tree is
    // posed once, started and its steps joined (priority kAnimStepsPriority).
    void OnActivate() override;
    void OnDeactivate() override;

    // The animation code makes the driver of a linked root component: it calls SetAnimation and
    // is owned by this component until its links go.
    using AnimDriverMaker = qIEntityAnimNode* (*)(qCEntityCpnt3dGraphicObject* cpnt, qIEntityCpnt* root);
    static void SetAnimDriverMaker(AnimDriverMaker maker);
    static constexpr i32 kAnimStepsPriority = 300;
    qIEntityCpnt* GetAnimRootCpnt() const { return m_pAnimRootCpnt; }
    bool AnimatesNode() const { return m_bAnimateNode; }
    // Skinned or animating its node, with an animation node component linked.
    bool IsAnimated() const { return (m_bSkinned || m_bAnimateNode) && m_pAnimRootCpnt; }

    const qCEntityCpnt3dGraphicObjectSettings* GetGraphicSettings() const;
    qCBasic3dGraphNode& GetScaleNode() { return m_oScaleNode; }
    qCGraphic3dObject* GetDrawable() const { return m_pDrawable; }
    bool IsSkinned() const { return m_bSkinned; }
    const qCTVector<qCMaterialOverride>& GetOverrides() const { return m_vOverrides; }
    const qCTVector<qCMaterialOverride>& GetExtraOverrides() const { return m_vExtraOverrides; }
    // One "u_color" per main override, owned by its override's set.
    const qCTVector<qCVec4ShaderParam*>& GetColorParams() const { return m_vColorParams; }
    void _OnColor(const qCEntityValueUnion& value);
    // Every "u_color" takes the colour and is marked set; nothing without the colour parameter.
    void SetShaderColor(const qCColor& color);
    // The value's Color payload, as above.
    void SetShaderColor(const qCEntityValueUnion& value) { SetShaderColor(value.GetColor()); }

    // The four phases, as the array steps call them.
    static void _AnimUpdate0LocalPoseMt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    static void _AnimUpdate1LocalPoseSt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    static void _AnimUpdate2WorldPoseMt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    static void _AnimUpdate3WorldPoseSt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    // All four on one thread.
    static void _AnimUpdateFull(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    // The array steps' members.
    void AnimUpdate0(const qSTime& time) { _AnimUpdate0LocalPoseMt(this, time); }
    void AnimUpdate1(const qSTime& time) { _AnimUpdate1LocalPoseSt(this, time); }
    void AnimUpdate2(const qSTime& time) { _AnimUpdate2WorldPoseMt(this, time); }
    void AnimUpdate3(const qSTime& time) { _AnimUpdate3WorldPoseSt(this, time); }
    void AnimUpdateFull(const qSTime& time) { _AnimUpdateFull(this, time); }

    // Joins the post-update phase's animation steps keyed {priority, this class's type id}, by the
    // scene's animation switch: off, the full update at p with batch size 1; on, the four phases
    // at p + 3 (workers), p + 2 (only with local-pose listeners), p + 1 (workers, only when the
    // node is not animated) and p, with the scene's batch size. Leaving uses what joining
    // remembered.
    void _RegisterAnimSteps(i32 priority);
    void _UnregisterAnimSteps(i32 priority);
    bool AreAnimStepsRegistered() const { return m_bStepsRegistered; }

    void SetSpeedFactor(f32 factor) { m_fSpeedFactor = factor; }
    f32 GetSpeedFactor() const { return m_fSpeedFactor; }
    // Each axis below kMinScale in magnitude becomes +-kMinScale (0 counts as positive).
    void SetScale(const qCVec3& scale);
    void SetUniformScale(f32 scale) { SetScale(qCVec3(scale, scale, scale)); }

    // Shows or hides the drawable at once; a derived component may fade over fadeMs.
    virtual void Show(u32 fadeMs);
    virtual void Hide(u32 fadeMs);
    static constexpr u32 kShowHideFadeMs = 300;
    void ShowWithFade()
    {
        m_bVisibilityRequest = true;
        Show(kShowHideFadeMs);
    }
    void HideWithFade()
    {
        m_bVisibilityRequest = false;
        Hide(kShowHideFadeMs);
    }
    bool IsVisibilityRequested() const { return m_bVisibilityRequest; }

    // Not owned; the animation code sets them up.
    void SetAnimation(qIEntityAnimNode* root, qIAnimatedGraphicObject* graphic, bool staticPose)
    {
        m_pAnimRoot = root;
        m_pGraphicObject = graphic;
        m_bStaticPose = staticPose;
    }
    // With a drawable, the reference's node becomes the scale node the drawable hangs on, and a
    // bone of the skinned geometry's skeleton by name places it there. Parts are not named.
    bool FindPartAndBone(qSEntity3dNodeLocatorRt& ref, const qCTStringRef<qChar>& name) override;
    // The drawable's current pose of the bone, the skeleton's bind pose while it has none.
    bool GetBoneMatrix(i32 bone, qCMatrix4& out) const override;

    const qSAnimLocalPose& GetLocalPose() const { return m_oLocalPose; }
    const qSAnimWorldPose& GetWorldPose() const { return m_oWorldPose; }

    qCTVector<qSDelegate> m_vLocalPoseListeners;
    qCTVector<qSDelegate> m_vWorldPoseHooks;
    qCTVector<qSDelegate> m_vRootMotionListeners;

private:
    void ReleaseDrawable();
    // Animate node: the evaluated root's position, rotation and scale on the 3D node.
    void TakeRootTransform(const qIEntityAnimNode& evaluated);

    qCBasic3dGraphNode m_oScaleNode;
    bool m_bSkinned = false;
    bool m_bAnimateNode = false;
    qCGraphic3dObject* m_pDrawable = nullptr;
    bool m_bVisibilityRequest = false;
    qCTVector<qCMaterialOverride> m_vOverrides;
    qCTVector<qCMaterialOverride> m_vExtraOverrides;
    qCTVector<qCVec4ShaderParam*> m_vColorParams;
    qCEntityCpntValuePickerRt m_oColorRt;

    qIEntityCpnt* m_pAnimRootCpnt = nullptr;
    qIEntityAnimNode* m_pAnimDriver = nullptr; // owned
    qIEntityAnimNode* m_pAnimRoot = nullptr;
    qIAnimatedGraphicObject* m_pGraphicObject = nullptr;
    bool m_bStaticPose = false;
    f32 m_fSpeedFactor = 1.0f;
    qSAnimLocalPose m_oLocalPose;
    qSAnimWorldPose m_oWorldPose;
    bool m_bStepsRegistered = false;
    i32 m_iStepsPriority = 0;
    bool m_bStepsMultithreaded = false;
    bool m_bLocalPoseStep = false;
    bool m_bWorldPoseStep = false;
};
