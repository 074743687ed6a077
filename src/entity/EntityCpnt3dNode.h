// The 3D node component: owns a scene-graph node and keeps it placed, either under a node of its
// entity (the entity's node, another 3D node component's, or a part or bone of a graphic object)
// at an offset, or under the scene's root at the world place a locator computes. It publishes the
// node's world position and facing, and shows or hides the node from a picked Bool value.
// Graphic objects, lights, texts and the like derive from it.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "render/scenegraph/SceneGraph.h"

class qCEntityCpnt3dNode;

struct qSEntityCpnt3dNodeAttachMode
{
    enum EType : u32
    {
        LocalAttach = 0,
        WorldAttach = 1,
    };
};
Q_META_ENUM(qSEntityCpnt3dNodeAttachMode::EType, 0x1348D626u)

class qCEntityCpnt3dNodeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpnt3dNodeSettings, 0x1349036Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // Owns every contained component and value picker; the parent accepts 3D node components only.
    qCEntityCpnt3dNodeSettings();

    // The base, the attach mode (from 1.1; a value past World attach fails the read), the parent,
    // the offset, the locator, the visibility, the update-every-frame flag (from 1.3).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1200; }
    // For settings classes that took this class as their parent: their data from before it
    // existed recorded qIEntityCpntSettings there, read as this class at 1.0.
    static bool UpgradeRecordedPlainParent(qSClassInfoUpgrade& record);

    qSEntityCpnt3dNodeAttachMode::EType m_eAttachMode = qSEntityCpnt3dNodeAttachMode::LocalAttach;
    qCEntity3dNodeCpntLocatorSettings m_oParent;
    qCEntity3dTransformPicker m_oOffset;
    bool m_bUpdateEveryFrame = false;
    qCEntity3dLocatorSettings m_oLocator;
    qCEntityCpntValuePicker m_oVisibility;
};

class qCEntityCpnt3dNode : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpnt3dNode, 0x13490AAFu)

public:
    static constexpr u32 kWorldPositionValueId = 0x13324D47u;
    static constexpr u32 kWorldForwardValueId = 0x13324D4Au;
    static constexpr u32 kHorizontalForwardValueId = 0x13324D4Du;
    static constexpr i32 kPostUpdatePriority = 290;

    using TransformListener = qCTDelegate<void(qCEntityCpnt3dNode*)>;

    qCEntityCpnt3dNode() { m_oNode.SetHeldByOwner(true); }
    // The node sits in the scene graph and the listeners in the entity's lists: never copied.
    qCEntityCpnt3dNode(const qCEntityCpnt3dNode&) = delete;
    ~qCEntityCpnt3dNode() override = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The base's, then the node hangs, disabled, under its parent (the scene's root in World attach).
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // World attach, a bone to follow, or the update-every-frame flag.
    virtual bool NeedsPostUpdate() const;
    // Places the node (from the locator in World attach, else offset, part and bone), brings its
    // world matrix up to date and tells the transform listeners.
    virtual void UpdateTransform();

    // What components with parts and bones (graphic objects) answer: the base has neither. With
    // a graphic object, ref's node becomes the object's and a found part or bone is written in.
    virtual bool FindPartAndBone(qSEntity3dNodeLocatorRt& ref, const qCTStringRef<qChar>& name);
    // The bone's matrix in the current pose (the default pose without one).
    virtual bool GetBoneMatrix(i32 bone, qCMatrix4& out) const;

    // The three values from the node's world matrix, to their listeners.
    void _PublishTransformValues();
    // Enabled while the visibility value is true and the entity's node is active.
    void _UpdateNodeEnabled();
    // The node's matrix in the entity's frame.
    void ComputeMatrixInEntity(qCMatrix4& out) const;

    const qCEntityCpnt3dNodeSettings* GetNodeSettings() const;
    qCBasic3dGraphNode& GetNode() { return m_oNode; }
    const qCBasic3dGraphNode& GetNode() const { return m_oNode; }
    const qSEntity3dNodeLocatorRt& GetParentRef() const { return m_oParentRef; }
    const qCEntity3dLocator& GetLocator() const { return m_oLocator; }
    // For the components that bind the node to another entity for a while.
    qCEntity3dLocator& GetLocator() { return m_oLocator; }
    qI3dGraphNode* GetSceneRoot() const { return m_pSceneRoot; }

    qCEntityValueListeners m_vWorldPositionListeners;
    qCEntityValueListeners m_vWorldForwardListeners;
    qCEntityValueListeners m_vHorizontalForwardListeners;
    qCTVector<qSDelegate> m_vTransformListeners;

    // The handlers: the visibility value or the entity's node changed, an offset value changed.
    void _OnVisibilityValue(const qCEntityValueUnion& value);
    void _OnEntityEnabled(bool enabled);
    void _OnOffsetChanged(const qCMatrix4& offset);

private:
    bool IsWorldAttach() const;

    qI3dGraphNode* m_pSceneRoot = nullptr;
    qCBasic3dGraphNode m_oNode;
    qCEntity3dLocator m_oLocator;
    qSEntity3dNodeLocatorRt m_oParentRef;
    qCEntity3dTransformListener m_oOffset;
    qCEntityCpntValuePickerRt m_oVisibility;
};
