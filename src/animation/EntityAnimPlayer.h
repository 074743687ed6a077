// The anim player component, which cross-fades the node components handed over to it, and the anim
// layer component, which mixes a base and a layer node component by lerp or additively, optionally
// per bone.
#pragma once

#include "animation/AnimNode.h"
#include "animation/EntityAnimNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "meta/EnumMetaClass.h"

class qCEntityCpntAnimPlayerSettings : public qIEntityCpntAnimNodeSettings
{
    Q_META_CLASS(qCEntityCpntAnimPlayerSettings, 0x0FA9ACB9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 900; }
    // The older class name reads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
};

class qCEntityCpntAnimPlayer : public qIEntityCpntAnimNode
{
    Q_META_CLASS(qCEntityCpntAnimPlayer, 0x0FA9ACB7u)

public:
    qCEntityCpntAnimPlayer() = default;
    // The copy keeps the working pose but starts without inputs: the source's inputs blend into
    // the source only, and each node frees its own layers.
    qCEntityCpntAnimPlayer(const qCEntityCpntAnimPlayer& other);
    qCEntityCpntAnimPlayer& operator=(const qCEntityCpntAnimPlayer&) = delete;

    // Forgets the current input without telling it and drops every layer.
    void UnbindPersistentData() override;

    qIAnimNode* GetAnimNode() override { return &m_oBlend; }
    // The current input is pushed at once and blended in.
    void OnBlendIn() override;
    void OnBlendOut() override;
    void OnPoseUpdated(const qSTime& time) override;

    // Blended in: input's node fades in over fade seconds and becomes the current input (the
    // previous one blends out). Otherwise it is only recorded as current.
    void SetCurrentInput(qIEntityCpntBlendable* input, f32 fade);
    // input's node leaves the blend; the current input blends out and is forgotten.
    void RemoveInput(qIEntityCpntBlendable* input);

    qIEntityCpntBlendable* GetCurrentInput() const { return m_pCurrentInput; }
    qCAnimMultiBlendNode& GetBlendNode() { return m_oBlend; }

private:
    qIEntityCpntBlendable* m_pCurrentInput = nullptr;
    qCAnimMultiBlendNode m_oBlend;
};

enum qSEntityCpntAnimLayerNodeMode : u32
{
    AnimLayerMode_Layer = 0,
    AnimLayerMode_Additive = 1,
};
Q_META_ENUM(qSEntityCpntAnimLayerNodeMode, 0x1508E408u)

class qCEntityCpntAnimLayerNodeSettings : public qIEntityCpntAnimNodeSettings
{
    Q_META_CLASS(qCEntityCpntAnimLayerNodeSettings, 0x0FA9B8FFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCEntityCpntAnimLayerNodeSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 900; }

    u32 m_eMode = AnimLayerMode_Layer;
    bool m_bUseBoneMask = false;
    qCTString<qChar> m_sMaskText;
    qCTVector<qCTString<qChar>> m_vBoneNames;
    qCTVector<f32> m_vBoneWeights;
    bool m_bUseWeightSwitch = true;
    f32 m_fWeightBlendDuration = 0.2f;
    qCEntityCpntValuePicker m_oWeightSwitch;
    qCEntityCpntValuePicker m_oWeight;
    qCEntityCpntPicker m_oBaseNode;
    qCEntityCpntPicker m_oLayerNode;
    qCEntityCpntValuePicker m_oLayerWeight;
};

class qCEntityCpntAnimLayerNode : public qIEntityCpntAnimNode
{
    Q_META_CLASS(qCEntityCpntAnimLayerNode, 0x0FA9B8FDu)

public:
    qCEntityCpntAnimLayerNode();
    // The inputs are wired into the lerp and add nodes when the links resolve: a copy takes the
    // pickers and bone weights and starts with fresh nodes and no inputs, as an unresolved one.
    qCEntityCpntAnimLayerNode(const qCEntityCpntAnimLayerNode& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;

    // The add node in additive mode, else the lerp node.
    qIAnimNode* GetAnimNode() override;
    void OnBlendIn() override;
    void OnBlendOut() override;
    void OnPoseUpdated(const qSTime& time) override;

    const qCEntityCpntAnimLayerNodeSettings* GetLayerSettings() const;
    qIEntityCpntAnimNode* GetBaseInput() const { return m_pBase; }
    qIEntityCpntAnimNode* GetLayerInput() const { return m_pLayer; }
    qCAnimAutoLerpNode& GetLerpNode() { return m_oLerp; }
    qCAnimAddNode& GetAddNode() { return m_oAdd; }
    const qCTVector<f32>& GetBoneWeights() const { return m_vBoneWeights; }

    void _OnWeightSwitch(const qCEntityValueUnion& value);
    void _OnWeight(const qCEntityValueUnion& value);
    void _OnLayerWeight(const qCEntityValueUnion& value);

private:
    bool HasInputs() const { return m_pBase && m_pLayer; }
    void SetupBoneMask();

    qIEntityCpntAnimNode* m_pBase = nullptr;
    qIEntityCpntAnimNode* m_pLayer = nullptr;
    qCAnimAutoLerpNode m_oLerp;
    qCAnimAddNode m_oAdd;
    qCEntityCpntValuePickerRt m_oWeightSwitch;
    qCEntityCpntValuePickerRt m_oWeight;
    qCEntityCpntValuePickerRt m_oLayerWeight;
    qCTVector<f32> m_vBoneWeights;
};
