// Components working on one bone of the local pose the entity graphic component has just
// evaluated, before its world pose: the bone controller adds a transform given by entity values;
// the bone value reader publishes the bone's animated translation, rotation and scale.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/animation/AnimationPose.h"
#include "render/scenegraph/AttachPoint.h"

class qCEntityCpnt3dGraphicObject;

class qCEntityCpntAnimatedBoneControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntAnimatedBoneControllerSettings, 0x138129B2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntAnimatedBoneControllerSettings();

    // The settings part, the locator, the transform.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return 1200; }
    bool GetDefaultActive() const override { return true; }

    qCEntity3dNodeCpntLocatorSettings m_oLocator;
    qCEntity3dTransformPicker m_oTransform;
};

class qCEntityCpntAnimatedBoneValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntAnimatedBoneValueSettings, 0x14DFC708u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntAnimatedBoneValueSettings();

    // The settings part, then the locator.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1200; }
    bool GetDefaultActive() const override { return true; }

    qCEntity3dNodeCpntLocatorSettings m_oLocator;
};

// What both components share: the graphic component picked by the locator, where its bone is
// (node, animated object, the geometry's locator of that name, the bone's index, -1: none), and
// the local-pose listener joined while active. Not reflected: in the registry both components
// derive from qIEntityCpnt.
class qIEntityCpntAnimatedBone : public qIEntityCpnt
{
public:
    void OnActivate() override;
    void OnDeactivate() override;

    i32 GetBoneIndex() const { return m_oBone.m_iBone; }
    const qS3dObjectAttachPoint& GetBoneLocation() const { return m_oBone; }
    qCEntityCpnt3dGraphicObject* GetGraphicCpnt() const { return m_pGraphicCpnt; }
    // Works on the bone when the pose has it.
    void _OnLocalPose(const qSAnimLocalPose& pose);

protected:
    void ResolveBone(const qCEntity3dNodeCpntLocatorSettings& locator);
    void ForgetBone();
    virtual void OnBone(qCMatrix4& bone) = 0;

    qCEntityCpnt3dGraphicObject* m_pGraphicCpnt = nullptr;
    qS3dObjectAttachPoint m_oBone;
};

class qCEntityCpntAnimatedBoneController : public qIEntityCpntAnimatedBone
{
    Q_META_CLASS(qCEntityCpntAnimatedBoneController, 0x138129B0u)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    const qCEntity3dTransformListener& GetTransform() const { return m_oTransform; }

protected:
    // The transform's rotation before the bone's, its translation added, its rows' lengths
    // scaling the bone's.
    void OnBone(qCMatrix4& bone) override;

private:
    qCEntity3dTransformListener m_oTransform;
};

class qCEntityCpntAnimatedBoneValue : public qIEntityCpntAnimatedBone
{
    Q_META_CLASS(qCEntityCpntAnimatedBoneValue, 0x14DFC76Cu)

public:
    static constexpr u32 kTranslationValueId = 0x14DFC713u;
    static constexpr u32 kScaleValueId = 0x14DFC714u;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Received every frame; no value id reaches it.
    qCEntityValueListeners m_vRotationListeners;

protected:
    // Translation x, y; the rotation's Euler angles; scale x, y.
    void OnBone(qCMatrix4& bone) override;

private:
    qCEntityValueListeners m_vTranslationListeners;
    qCEntityValueListeners m_vScaleListeners;
};
