// The four-direction animatic components: one locomotion set (front, back, left, right) steered by
// a direction value, or a slow and a fast set blended by a weight value. Both run their timeline in
// step like every animatic node.
#pragma once

#include "animation/AnimNode.h"
#include "animation/Animation.h"
#include "animation/EntityAnimNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "resources/ResourceRef.h"

using qCAnimationRef = qCTResourceRef<qCAnimation>;

class qCEntityCpntQuadDirAnimaticSettings : public qIEntityCpntAnimaticNodeSettings
{
    Q_META_CLASS(qCEntityCpntQuadDirAnimaticSettings, 0x0FAD84CAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;
    enum EDirection : u32
    {
        Front,
        Back,
        Left,
        Right,
        DirectionCount,
    };

    qCEntityCpntQuadDirAnimaticSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 900; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    f32 m_fSpeed = 1.0f;
    qCEntityCpntValuePicker m_oSpeed;
    qCEntityCpntValuePicker m_oAngle;
    bool m_bLoop = true;
    f32 m_fTurnRate = 6.2831855f;
    qCAnimationRef m_arAnimations[DirectionCount];
    f32 m_fStored = 0.0f; // stored with the settings, read by nothing
};

class qCEntityCpntQuadDirAnimatic : public qIEntityCpntAnimaticNode
{
    Q_META_CLASS(qCEntityCpntQuadDirAnimatic, 0x0FAD84C7u)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;

    qIAnimNode* GetAnimNode() override { return &m_oNode; }
    // No turning on entry: the direction snaps to the angle value.
    void OnBlendIn() override;
    f32 GetTime() const override { return m_oNode.GetTime(); }
    void SetTime(f32 time) override;
    bool IsFinished(f32 elapsed) const override;
    bool IsLooping() const override;
    bool IsReversed() const override { return m_oSpeedValue.GetFloat() < 0.0f; }

    qCAnimQuadDirBlendNode& GetNode() { return m_oNode; }
    void _OnAngle(const qCEntityValueUnion& value);
    void _OnSpeed(const qCEntityValueUnion& value);

private:
    const qCEntityCpntQuadDirAnimaticSettings* GetQuadSettings() const;
    bool IsReady() const;

    qCEntityCpntValuePickerRt m_oAngleValue;
    qCEntityCpntValuePickerRt m_oSpeedValue;
    qCAnimQuadDirBlendNode m_oNode;
};

class qCEntityCpntQuadDirTwoSpeedAnimaticSettings : public qIEntityCpntAnimaticNodeSettings
{
    Q_META_CLASS(qCEntityCpntQuadDirTwoSpeedAnimaticSettings, 0x0FB0A4ECu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kAnimationCount = 8; // slow front, back, left, right, then fast
    static constexpr u32 kFastFront = 4;

    qCEntityCpntQuadDirTwoSpeedAnimaticSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 900; }
    // The timeline spans one cycle of the loaded fast front animation.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oSpeed;
    qCEntityCpntValuePicker m_oAngle;
    qCEntityCpntValuePicker m_oFastWeight;
    bool m_bLoop = true;
    f32 m_fTurnRate = 6.2831855f;
    f32 m_fSpeedBlendDuration = 0.2f;
    qCAnimationRef m_arAnimations[kAnimationCount];
    f32 m_afStored[2] = {}; // stored with the settings, read by nothing
};

class qCEntityCpntQuadDirTwoSpeedAnimatic : public qIEntityCpntAnimaticNode
{
    Q_META_CLASS(qCEntityCpntQuadDirTwoSpeedAnimatic, 0x0FB0A4EFu)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;

    qIAnimNode* GetAnimNode() override { return &m_oNode; }
    void OnBlendIn() override;
    // The fast set's time; setting it keeps the slow set in phase.
    f32 GetTime() const override { return m_oNode.m_oSecondSpeed.GetTime(); }
    void SetTime(f32 time) override;
    bool IsFinished(f32 elapsed) const override;
    bool IsLooping() const override;
    bool IsReversed() const override { return m_oSpeedValue.GetFloat() < 0.0f; }

    qCAnimQuadDirTwoSpeedBlendNode& GetNode() { return m_oNode; }
    void _OnRateValue(const qCEntityValueUnion& value) { m_oNode.m_fTimeFactor = value.GetFloat(); }
    void _OnDirectionValue(const qCEntityValueUnion& value) { m_oNode.SetTargetDirection(value.GetFloat()); }
    void _OnSpeedBlendValue(const qCEntityValueUnion& value) { m_oNode.m_fTargetWeight = value.GetFloat(); }

private:
    const qCEntityCpntQuadDirTwoSpeedAnimaticSettings* GetTwoSpeedSettings() const;
    bool IsReady() const;

    qCEntityCpntValuePickerRt m_oSpeedValue;
    qCEntityCpntValuePickerRt m_oAngleValue;
    qCEntityCpntValuePickerRt m_oFastWeightValue;
    qCAnimQuadDirTwoSpeedBlendNode m_oNode;
};
